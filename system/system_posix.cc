// POSIX side of the system interface.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "system/system.h"

namespace records_app {

void use_binary_standard_streams() {}

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

static bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool write_standard_output(std::string_view bytes) {
  return write_all(STDOUT_FILENO, bytes);
}

std::optional<std::string> current_directory() {
  std::string path(256, '\0');
  for (;;) {
    if (::getcwd(path.data(), path.size()) != nullptr) {
      path.resize(std::char_traits<char>::length(path.c_str()));
      if (path.empty() || path[0] != '/') return std::nullopt;
      return path;
    }
    // A directory that was removed, or a path too long to be useful.
    if (errno != ERANGE || path.size() >= (1u << 16)) return std::nullopt;
    path.resize(path.size() * 2);
  }
}

std::string file_path_in(std::string_view directory, std::string_view name) {
  // The root '/' gives '//backup.txt': the separator is always added, as it
  // is on Windows for the root of a drive.
  std::string path(directory);
  path += '/';
  path += name;
  return path;
}

file_replacement::file_replacement(std::string path) : path_(std::move(path)) {}

file_replacement::~file_replacement() { discard(); }

bool file_replacement::open() {
  // A file-size limit must fail the write, not kill the program before it
  // can remove its temporary file and say so. The program writes no other
  // file, so the signal stays ignored.
  ::signal(SIGXFSZ, SIG_IGN);
  // The file itself must be writable, as it would have to be if it were
  // truncated in place: a directory or a read-only file of that name refuses.
  // A FIFO without a reader refuses too, instead of blocking.
  int probe =
      ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
  } else if (errno != ENOENT) {
    return false;
  }
  // The temporary's name is no longer than the report's, so that a path
  // that fits leaves room for it too.
  std::string pattern = path_.substr(0, path_.rfind('/') + 1) + ".bkXXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) return false;
  temp_path_ = pattern;
  // mkstemp makes the file private; give it the mode a newly created file
  // would have had. A file system without modes refuses, which is harmless.
  mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd_, 0666 & ~mask);
  return true;
}

void file_replacement::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= (1u << 16)) flush_buffer();
}

void file_replacement::flush_buffer() {
  if (!failed_ && !write_all(fd_, buffer_)) failed_ = true;
  buffer_.clear();
}

bool file_replacement::commit() {
  if (fd_ < 0) return false;
  flush_buffer();
  // EINVAL: the file system cannot sync at all, which is no failed write.
  if (::fsync(fd_) != 0 && errno != EINVAL) failed_ = true;
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  if (!failed_ && std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    failed_ = true;
  }
  if (failed_) {
    discard();
    return false;
  }
  temp_path_.clear();
  return true;
}

void file_replacement::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

}  // namespace records_app
