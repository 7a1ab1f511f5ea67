// The calls of the file interface that Linux has and POSIX does not:
// extended attributes, inode flags, unnamed temporary files, the rule for
// links in sticky directories and the flush of a whole file system.
// linux.cc makes them on Linux and gives plain stand-ins elsewhere, so that
// posix.cc is the same on every POSIX system. Only system/ uses this header.

#ifndef RECORDS_APP_SYSTEM_LINUX_H_
#define RECORDS_APP_SYSTEM_LINUX_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace records_app::platform::kernel {

// The file's extended attributes, by its descriptor or else (`fd` -1) its
// path: a file system without them has none. False when one cannot be read.
bool read_attributes(int fd, const std::string& path,
                     std::vector<std::pair<std::string, std::string>>& out);

bool set_attribute(int fd, const std::string& name, const std::string& value);
bool remove_attribute(int fd, const std::string& name);

// The inode flags (chattr's), where the file system has them: `has_flags`
// false and true given where it has none.
bool read_flags(int fd, bool& has_flags, std::uint32_t& flags);
bool set_flags(int fd, std::uint32_t flags);

// A new file with no name in `directory`, open for reading and writing, or
// -1 where the system or the file system has none.
int open_unnamed(const std::string& directory, mode_t mode);

// Gives the unnamed file `fd` the name `name`; false, with errno EEXIST
// when the name is taken.
bool link_unnamed(int fd, const char* name);

// True where the system follows a link in a sticky directory that all may
// write only for the link's owner or the directory's (Linux's
// fs.protected_symlinks); other systems follow every link.
bool protects_links();

// Flushes the whole file system that holds the open file `fd` to the disk,
// its directories included; false where it cannot, or there is no such
// call.
bool sync_file_system(int fd);

}  // namespace records_app::platform::kernel

#endif  // RECORDS_APP_SYSTEM_LINUX_H_
