// Where the files the dialogues write lie: in the working directory.

#ifndef RECORDS_APP_DIALOGUES_FILE_LOCATION_H_
#define RECORDS_APP_DIALOGUES_FILE_LOCATION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "system/file_system.h"

namespace records_app {

// The longest path a file of the program may have.
inline constexpr std::size_t kLongestPath = 259;

// The path of `name` in `directory`, or none when it would be too long.
std::optional<std::string> path_in(const std::string& directory,
                                   std::string_view name);

// The path of `name` in the working directory; none when that directory is
// unknown or the path would be too long.
std::optional<std::string> path_in_working_directory(file_system& files,
                                                     std::string_view name);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_FILE_LOCATION_H_
