/*
 * Builds the full path of a file and gives none when it outgrows the length limit.
 */
#include "dialogues/file_location.h"

namespace records_app {

std::optional<std::string> path_in(const std::string& directory,
                                   std::string_view name) {
  std::string path = file_path_in(directory, name);
  // Exactly kLongestPath bytes still pass: 259 is accepted, 260 gives none.
  if (path.size() > kLongestPath) return std::nullopt;
  return path;
}

std::optional<std::string> path_in_working_directory(file_system& files,
                                                     std::string_view name) {
  std::optional<std::string> directory = files.current_directory();
  if (!directory) return std::nullopt;
  return path_in(*directory, name);
}

}  // namespace records_app
