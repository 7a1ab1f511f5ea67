// POSIX side of the system interface.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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

std::optional<std::string> final_path(const std::string& path) {
  // As many links as the system itself follows before it gives ELOOP.
  constexpr int kMostLinks = 40;
  std::string current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // No file, or no link: opening works on this name itself.
      return current;
    }
    // The size lstat gives may be short (or 0, under /proc): a link that
    // fills the buffer is read again with more room.
    std::string target(static_cast<std::size_t>(st.st_size) + 256, '\0');
    for (;;) {
      ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
      if (n < 0) return std::nullopt;
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      if (target.size() >= (1u << 16)) return std::nullopt;
      target.resize(target.size() * 2);
    }
    if (target.empty()) return std::nullopt;
    // A relative link is relative to the directory that holds it.
    if (target[0] != '/') {
      target.insert(0, current.substr(0, current.rfind('/') + 1));
    }
    current = std::move(target);
  }
  return std::nullopt;
}

namespace {

// Writes wait for a FIFO's reader once it has one.
int blocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int open_for_writing(const std::string& path, bool& missing) {
  // O_NONBLOCK: a FIFO without a reader gives ENXIO instead of waiting.
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  missing = fd < 0 && errno == ENOENT;
  return fd < 0 ? -1 : blocking(fd);
}

int create_for_writing(const std::string& path) {
  int fd = ::open(path.c_str(),
                  O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  return fd < 0 ? -1 : blocking(fd);
}

bool may_replace(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

int create_temporary(const std::string& directory, std::string& path) {
  std::string pattern = directory + ".bkXXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return -1;
  path = pattern;
  return fd;
}

bool take_identity(int fd, int old_fd) {
  struct stat old_file;
  struct stat new_file;
  if (::fstat(old_fd, &old_file) != 0 || ::fstat(fd, &new_file) != 0) {
    return false;
  }
  // Only a change of owner needs the privilege; changing the group to one
  // of ours does not. The mode comes after, since fchown clears set-ID bits.
  if ((old_file.st_uid != new_file.st_uid ||
       old_file.st_gid != new_file.st_gid) &&
      ::fchown(fd, old_file.st_uid, old_file.st_gid) != 0) {
    return false;
  }
  return ::fchmod(fd, old_file.st_mode & 07777) == 0;
}

void give_new_file_mode(int fd) {
  // mkstemp makes the file private; give it the mode a newly created file
  // would have had. A file system without modes refuses, which is harmless.
  mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
}

bool replace(const std::string& from, const std::string& to,
             bool /*replacing*/) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool truncate(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  return !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0;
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

void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Fails harmlessly on a FIFO or a device, and where the file system
  // cannot do it.
  (void)::sync_file_range(fd, static_cast<off64_t>(offset),
                          static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)length;
#endif
}

bool sync(int fd) {
  // EINVAL: the file system cannot sync at all, which is no failed write.
  return ::fsync(fd) == 0 || errno == EINVAL;
}

bool close(int fd) { return ::close(fd) == 0; }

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

namespace {
sigset_t held_before;
struct sigaction broken_pipe_before;
}  // namespace

void hold_signals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int number : {SIGINT, SIGHUP, SIGTERM, SIGQUIT}) {
    sigaddset(&ending, number);
  }
  ::sigprocmask(SIG_BLOCK, &ending, &held_before);
}

// A signal that is pending is delivered before this returns, with its
// usual effect.
void release_signals() { ::sigprocmask(SIG_SETMASK, &held_before, nullptr); }

void hold_broken_pipe() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &broken_pipe_before);
}

void release_broken_pipe() {
  ::sigaction(SIGPIPE, &broken_pipe_before, nullptr);
}

#if !defined(MAP_ANONYMOUS) && defined(MAP_ANON)
#define MAP_ANONYMOUS MAP_ANON
#endif

void* map_huge_pages(std::size_t size, std::size_t huge_page) noexcept {
  // The system backs a huge page only where a whole aligned one lies in the
  // mapping, and mmap need align only to an ordinary page (newer Linux
  // kernels align a large mapping themselves, and then only the tail goes).
  // One huge page more is mapped, and what lies outside the aligned piece is
  // given back at once: it was never touched, and the mapping keeps no more
  // address space or commitment than the block itself.
  if (size > static_cast<std::size_t>(-1) - huge_page) return nullptr;
  std::size_t mapped = size + huge_page;
  void* start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  char* base = static_cast<char*>(start);
  std::size_t past = reinterpret_cast<std::uintptr_t>(base) % huge_page;
  std::size_t lead = past == 0 ? 0 : huge_page - past;
  char* pages = base + lead;
  if (lead > 0) ::munmap(base, lead);
  ::munmap(pages + size, mapped - lead - size);
#ifdef MADV_HUGEPAGE
  // Asked for before the first touch, which is when the pages are made.
  // Only a hint: where huge pages are off, or none is free, the kernel
  // gives ordinary pages, and the memory is the same.
  (void)::madvise(pages, size, MADV_HUGEPAGE);
#endif
  return pages;
}

void unmap_huge_pages(void* pages, std::size_t size) noexcept {
  ::munmap(pages, size);
}

std::size_t huge_page_alignment(std::size_t huge_page) noexcept {
  return huge_page;
}

// A backslash is a byte of a name like any other.
void use_one_separator(std::string& /*path*/) {}

}  // namespace platform

}  // namespace records_app

namespace records_app {

// A terminal's Ctrl+D ends the input where the cursor is, after the last
// prompt.
bool input_end_leaves_line_open() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace records_app
