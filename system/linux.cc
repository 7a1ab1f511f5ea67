// Linux side of the calls that POSIX lacks (system/linux.h) and of the
// early start of writeback; plain stand-ins for every other POSIX system,
// which keeps no attributes or flags of a file in a save.

#include "system/linux.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "system/grown_buffer.h"
#include "system/platform.h"

#if defined(__linux__)

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>

namespace records_app::platform {

namespace kernel {

bool read_attributes(int fd, const std::string& path,
                     std::vector<std::pair<std::string, std::string>>& out) {
  auto list = [&](char* names, std::size_t size) -> std::ptrdiff_t {
    return fd >= 0 ? ::flistxattr(fd, names, size)
                   : ::listxattr(path.c_str(), names, size);
  };
  out.clear();
  // Most files have no attribute or a few short ones: one call each.
  constexpr std::size_t kFirstRoom = 256;
  std::optional<std::string> names = grown_until_it_fits(kFirstRoom, list);
  if (!names) return errno == ENOTSUP;
  for (std::size_t at = 0; at < names->size();) {
    std::string name(names->c_str() + at);
    at += name.size() + 1;
    auto get = [&](char* value, std::size_t room) -> std::ptrdiff_t {
      return fd >= 0 ? ::fgetxattr(fd, name.c_str(), value, room)
                     : ::getxattr(path.c_str(), name.c_str(), value, room);
    };
    std::optional<std::string> value = grown_until_it_fits(kFirstRoom, get);
    if (!value) return false;
    out.emplace_back(std::move(name), std::move(*value));
  }
  return true;
}

bool set_attribute(int fd, const std::string& name, const std::string& value) {
  return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0;
}

bool remove_attribute(int fd, const std::string& name) {
  return ::fremovexattr(fd, name.c_str()) == 0;
}

bool read_flags(int fd, bool& has_flags, std::uint32_t& flags) {
  int value = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &value) == 0) {
    has_flags = true;
    flags = static_cast<std::uint32_t>(value);
    return true;
  }
  has_flags = false;
  return errno == ENOTTY || errno == ENOTSUP || errno == EINVAL ||
         errno == ENOSYS;
}

bool set_flags(int fd, std::uint32_t flags) {
  int value = static_cast<int>(flags);
  return ::ioctl(fd, FS_IOC_SETFLAGS, &value) == 0;
}

int open_unnamed(const std::string& directory, mode_t mode) {
  return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

bool link_unnamed(int fd, const char* name) {
  // Linking an unnamed file by its descriptor takes a privilege; through
  // /proc it takes none.
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) ==
             0 ||
         ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}

bool protects_links() {
  // Taken as on, Debian's default, where it cannot be read.
  int fd = ::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char value = '1';
  bool read = ::read(fd, &value, 1) == 1;
  ::close(fd);
  return !read || value != '0';
}

bool sync_file_system(int fd) { return ::syncfs(fd) == 0; }

}  // namespace kernel

void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
  // Fails harmlessly on a FIFO or a device, and where the file system
  // cannot do it.
  (void)::sync_file_range(fd, static_cast<off64_t>(offset),
                          static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace records_app::platform

#else  // Another POSIX system: a save keeps no attributes or flags.

namespace records_app::platform {

namespace kernel {

bool read_attributes(int /*fd*/, const std::string& /*path*/,
                     std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  return true;
}

bool set_attribute(int /*fd*/, const std::string& /*name*/,
                   const std::string& /*value*/) {
  errno = ENOTSUP;
  return false;
}

bool remove_attribute(int /*fd*/, const std::string& /*name*/) {
  errno = ENOTSUP;
  return false;
}

bool read_flags(int /*fd*/, bool& has_flags, std::uint32_t& /*flags*/) {
  has_flags = false;
  return true;
}

bool set_flags(int /*fd*/, std::uint32_t /*flags*/) {
  errno = ENOTSUP;
  return false;
}

int open_unnamed(const std::string& /*directory*/, mode_t /*mode*/) {
  errno = ENOTSUP;
  return -1;
}

bool link_unnamed(int /*fd*/, const char* /*name*/) {
  errno = ENOTSUP;
  return false;
}

bool protects_links() { return false; }

bool sync_file_system(int /*fd*/) {
  errno = ENOSYS;
  return false;
}

}  // namespace kernel

void start_writeback(int /*fd*/, std::uint64_t /*offset*/,
                     std::uint64_t /*length*/) {}

}  // namespace records_app::platform

#endif
