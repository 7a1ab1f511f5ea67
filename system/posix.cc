// POSIX side of the system interface.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/platform.h"
#include "system/standard_streams.h"

namespace records_app {

void set_up_process() {
  // A file-size limit must fail the write, not kill the program before it
  // can remove its temporary file and say so.
  ::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// The errno of the last failed read of standard input.
int input_error = 0;

// Waits until standard input, opened without blocking, has something to
// read: input, its end or an error, which the next read then gives.
bool wait_for_input() {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    if (::poll(&input, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for_input()) {
      continue;
    }
    input_error = errno;
    return -1;
  }
}

const char* standard_input_error() { return std::strerror(input_error); }

bool write_standard_output(std::string_view bytes) {
  return platform::write_all(STDOUT_FILENO, bytes);
}

namespace platform {

std::optional<std::string> working_directory() {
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

bool may_write(const std::string& path) {
  int probe =
      ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
    return true;
  }
  return errno == ENOENT;
}

int create_temporary(const std::string& directory, std::string& path) {
  std::string pattern = directory + ".bkXXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return -1;
  path = pattern;
  // mkstemp makes the file private; give it the mode a newly created file
  // would have had. A file system without modes refuses, which is harmless.
  mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  return fd;
}

bool write_all(int fd, std::string_view bytes) {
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

bool sync(int fd) {
  // EINVAL: the file system cannot sync at all, which is no failed write.
  return ::fsync(fd) == 0 || errno == EINVAL;
}

bool close(int fd) { return ::close(fd) == 0; }

bool rename_over(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void remove(const std::string& path) { ::unlink(path.c_str()); }

int open_regular_file(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace platform

}  // namespace records_app
