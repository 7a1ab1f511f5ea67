// The calls that differ between POSIX and Windows, one implementation of
// each in posix.cc and windows.cc. Only system/ uses this header.

#ifndef RECORDS_APP_SYSTEM_PLATFORM_H_
#define RECORDS_APP_SYSTEM_PLATFORM_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace records_app::platform {

// The working directory as an absolute path, or none.
std::optional<std::string> working_directory();

// True when `path` could be opened for writing, or does not exist yet: a
// directory or a read-only file of that name refuses, and so does a FIFO
// without a reader, instead of blocking.
bool may_write(const std::string& path);

// Creates a new, empty file in `directory` (which ends in '/') whose name is
// no longer than "backup.txt", so that a path that fits leaves room for it.
// Gives its descriptor and sets `path`, or gives -1.
int create_temporary(const std::string& directory, std::string& path);

bool write_all(int fd, std::string_view bytes);

// Flushes the file's content to the disk.
bool sync(int fd);

bool close(int fd);

// Puts `from` in place of `to`, replacing it.
bool rename_over(const std::string& from, const std::string& to);

void remove(const std::string& path);

// Opens a regular file for reading; -1 when it cannot be opened or is no
// regular file. Never blocks on a FIFO.
int open_regular_file(const std::string& path);

// Up to `size` bytes; 0 at the end, -1 on an error.
std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size);

}  // namespace records_app::platform

#endif  // RECORDS_APP_SYSTEM_PLATFORM_H_
