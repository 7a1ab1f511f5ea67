#include "system/file_system.h"

namespace records_app {

std::string file_path_in(std::string_view directory, std::string_view name) {
  std::string path(directory);
#ifdef _WIN32
  // Both separators name the same place here, so the whole path is written
  // with '/'; the root of a drive, 'C:\', gives 'C://backup.txt'.
  path += '\\';
  path += name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#else
  // The root '/' gives '//backup.txt': the separator is always added, as it
  // is on Windows for the root of a drive.
  path += '/';
  path += name;
#endif
  return path;
}

}  // namespace records_app
