// Linux side of the calls that POSIX lacks (system/linux.h), and of the
// flushes, where Linux's fsync is what makes a file durable; plain stand-ins
// for every other POSIX system, which keeps no attributes or flags of a
// file in a save.

#include "system/linux.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "system/platform.h"

#if defined(__linux__)

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>

namespace records_app::platform {

namespace kernel {

bool read_attributes(int fd, const std::string& path,
                     std::vector<std::pair<std::string, std::string>>& out) {
  auto list = [&](char* names, std::size_t size) {
    return fd >= 0 ? ::flistxattr(fd, names, size)
                   : ::listxattr(path.c_str(), names, size);
  };
  auto get = [&](const char* name, void* value, std::size_t size) {
    return fd >= 0 ? ::fgetxattr(fd, name, value, size)
                   : ::getxattr(path.c_str(), name, value, size);
  };
  out.clear();
  std::string names;
  for (;;) {
    ssize_t size = list(nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.assign(static_cast<std::size_t>(size), '\0');
    size = list(names.data(), names.size());
    if (size >= 0) {
      names.resize(static_cast<std::size_t>(size));
      break;
    }
    // Another attribute came between the two calls.
    if (errno != ERANGE) return false;
  }
  for (std::size_t at = 0; at < names.size();) {
    std::string name(names.c_str() + at);
    at += name.size() + 1;
    std::string value;
    for (;;) {
      ssize_t size = get(name.c_str(), nullptr, 0);
      if (size < 0) return false;
      value.assign(static_cast<std::size_t>(size), '\0');
      size = get(name.c_str(), value.data(), value.size());
      if (size >= 0) {
        value.resize(static_cast<std::size_t>(size));
        break;
      }
      if (errno != ERANGE) return false;
    }
    out.emplace_back(std::move(name), std::move(value));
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

}  // namespace kernel

void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
  // Fails harmlessly on a FIFO or a device, and where the file system
  // cannot do it.
  (void)::sync_file_range(fd, static_cast<off64_t>(offset),
                          static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

bool sync(int fd) {
  // EINVAL: the file system cannot sync at all, which is no failed write.
  return ::fsync(fd) == 0 || errno == EINVAL;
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

}  // namespace kernel

void start_writeback(int /*fd*/, std::uint64_t /*offset*/,
                     std::uint64_t /*length*/) {}

bool sync(int fd) {
  // EINVAL: the file system cannot sync at all, which is no failed write.
  return ::fsync(fd) == 0 || errno == EINVAL;
}

}  // namespace records_app::platform

#endif
