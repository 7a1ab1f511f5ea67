#include "system/file_system.h"
#include "system/platform.h"

namespace records_app {

std::string file_path_in(std::string_view directory, std::string_view name) {
  // The separator is always added, so the root '/' gives '//backup.txt',
  // as the root of a drive does on Windows.
  std::string path(directory);
  path += '/';
  path += name;
  platform::use_one_separator(path);
  return path;
}

}  // namespace records_app
