// POSIX side of the system interface: what every POSIX system has. The
// calls of Linux alone are in linux.cc.

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "system/grown_buffer.h"
#include "system/linux.h"
#include "system/platform.h"
#include "system/standard_streams.h"
#include "system/terminal.h"

namespace records_app {

void set_up_process() {
  // A file-size limit must fail the write, not kill the program before it
  // can remove its temporary file and say so.
  ::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// The errno of the last failed read of standard input.
int input_error = 0;

// Waits until the file of `ready`, opened without blocking, is ready for
// its events (POLLIN or POLLOUT) or has an error, which the next read or
// write then gives.
bool wait_for(pollfd ready) {
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
        wait_for({STDIN_FILENO, POLLIN, 0})) {
      continue;
    }
    input_error = errno;
    return -1;
  }
}

const char* standard_input_error() { return std::strerror(input_error); }

namespace {
// The errno of the failed write of standard output.
int output_error = 0;
}  // namespace

bool write_standard_output(std::string_view bytes) {
  if (platform::write_all(STDOUT_FILENO, bytes)) return true;
  output_error = errno;
  return false;
}

const char* standard_output_error() { return std::strerror(output_error); }

// A terminal's Ctrl+D ends the input where the cursor is, after the last
// prompt.
bool input_end_leaves_line_open() { return standard_input_is_terminal(); }

void write_standard_error(std::string_view bytes) {
  // Standard error may be a pipe whose reader has gone too: the run ends
  // with its own status all the same.
  platform::hold_broken_pipe();
  (void)platform::write_all(STDERR_FILENO, bytes);
  platform::release_broken_pipe();
}

bool standard_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

bool standard_output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

namespace {

// The character set named in the locale the environment asks for
// ("zh_CN.GBK@x" gives "GBK"), for a locale that is not installed.
std::string charset_in_name() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && name[0] != '\0') break;
  }
  if (name == nullptr) return {};
  std::string locale(name);
  std::size_t dot = locale.find('.');
  if (dot == std::string::npos) return {};
  return locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
}

}  // namespace

std::string terminal_charset() {
  // Only asked, never kept: the program's texts and reading go by bytes,
  // in the C locale.
  const char* now = ::setlocale(LC_CTYPE, nullptr);
  std::string before = now != nullptr ? now : "C";
  std::string charset;
  if (::setlocale(LC_CTYPE, "") != nullptr) {
    const char* name = ::nl_langinfo(CODESET);
    charset = name != nullptr ? name : "";
  } else {
    charset = charset_in_name();
  }
  ::setlocale(LC_CTYPE, before.c_str());
  return charset;
}

int terminal_columns() {
  winsize size = {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::ptrdiff_t terminal_read(char* buffer, std::size_t size) {
  return read_standard_input(buffer, size);
}

bool terminal_write(std::string_view bytes) {
  return write_standard_output(bytes);
}

namespace platform {

std::optional<std::string> working_directory() {
  // None for a directory that was removed, or a path too long to be useful.
  std::optional<std::string> path = grown_until_it_fits(
      256, [](char* buffer, std::size_t size) -> std::ptrdiff_t {
        if (::getcwd(buffer, size) == nullptr) return -1;
        return static_cast<std::ptrdiff_t>(
            std::char_traits<char>::length(buffer));
      });
  if (!path || path->empty() || (*path)[0] != '/') return std::nullopt;
  return path;
}

namespace {

// The directory that holds the file at `path`, ending in '/'.
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// Whether the kernel would let this process follow the link at `path`,
// whose lstat is `link`: where it protects links (Linux's
// fs.protected_symlinks), a link in a sticky directory that all may write
// is followed only by the link's owner, or where the link's owner owns the
// directory too.
bool may_follow(const std::string& path, const struct stat& link) {
  if (link.st_uid == ::geteuid() || !kernel::protects_links()) return true;
  struct stat directory;
  if (::stat(directory_of(path).c_str(), &directory) != 0) return false;
  if ((directory.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) {
    return true;
  }
  return directory.st_uid == link.st_uid;
}

}  // namespace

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
    // A link that opening the name would refuse to follow is refused here
    // too, so that no other user's link can lead a save elsewhere.
    if (!may_follow(current, st)) return std::nullopt;
    // The size lstat gives may be short (or 0, under /proc).
    std::optional<std::string> target = grown_until_it_fits(
        static_cast<std::size_t>(st.st_size) + 1,
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
          return ::readlink(current.c_str(), buffer, size);
        });
    if (!target || target->empty()) return std::nullopt;
    // A relative link is relative to the directory that holds it.
    if ((*target)[0] != '/') target->insert(0, directory_of(current));
    current = std::move(*target);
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
  struct stat st;
  missing = ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
  if (missing) return -1;
  // O_CREAT, though the file is there: only an open that may create applies
  // the rules for another user's file in a sticky directory (Linux's
  // fs.protected_regular and fs.protected_fifos), and the save must be
  // refused wherever they refuse an editor's save. Should the file go
  // between the two calls, an empty one of ours takes its place, which the
  // save then writes. O_NONBLOCK: a FIFO without a reader gives ENXIO
  // instead of waiting.
  return create_for_writing(path);
}

int create_for_writing(const std::string& path) {
  int fd = ::open(path.c_str(),
                  O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  return fd < 0 ? -1 : blocking(fd);
}

lock_state try_lock(int fd, bool exclusive) {
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
    return lock_state::locked;
  }
  return errno == EWOULDBLOCK || errno == EINTR ? lock_state::busy
                                                : lock_state::none;
}

std::uint64_t monotonic_milliseconds() {
  timespec now = {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void pause(unsigned milliseconds) {
  timespec wait = {};
  wait.tv_sec = static_cast<decltype(wait.tv_sec)>(milliseconds / 1000);
  wait.tv_nsec =
      static_cast<decltype(wait.tv_nsec)>(milliseconds % 1000) * 1000000;
  // A signal that interrupts it only makes the wait shorter.
  ::nanosleep(&wait, nullptr);
}

bool names_file(const std::string& path, int fd) {
  struct stat named;
  struct stat open_file;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open_file) == 0 &&
         named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

namespace {

// What stat gives of the identity of the file `fd`, or of the file at
// `path` with `fd` -1.
bool read_status(int fd, const std::string& path, file_identity& identity) {
  struct stat st;
  if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(path.c_str(), &st)) != 0) {
    return false;
  }
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.mode = st.st_mode;
  identity.owner = st.st_uid;
  identity.group = st.st_gid;
  identity.links = st.st_nlink;
  return true;
}

// Random letters for a temporary file's name.
std::string random_name_part() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t state = 0;
  timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  state = state * 6364136223846793005u + 1442695040888963407u +
          static_cast<std::uint64_t>(now.tv_nsec) +
          static_cast<std::uint64_t>(::getpid());
  std::string part;
  std::uint64_t bits = state;
  for (int i = 0; i < 6; ++i) {
    part += kLetters[bits % (sizeof kLetters - 1)];
    bits /= sizeof kLetters - 1;
  }
  return part;
}

// Calls `make` on names ".bkXXXXXX" in `directory` until it takes one, as
// mkstemp would, and sets `path` to it; `make` gives false, with errno
// EEXIST, for a name that is taken. False when no name is taken.
template <typename Make>
bool make_with_free_name(const std::string& directory, std::string& path,
                         Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = directory + ".bk" + random_name_part();
    if (make(candidate.c_str())) {
      path = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// A new file of a free name in `directory`, created with `mode` and
// O_EXCL, as mkstemp would but with the mode a new file gets.
int create_named(const std::string& directory, mode_t mode, std::string& path) {
  int fd = -1;
  make_with_free_name(directory, path, [&](const char* name) {
    fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    return fd >= 0;
  });
  return fd;
}

}  // namespace

std::optional<file_identity> replaceable_identity(int fd) {
  file_identity identity;
  if (read_status(fd, {}, identity) && S_ISREG(identity.mode) &&
      identity.links == 1 &&
      kernel::read_attributes(fd, {}, identity.attributes) &&
      kernel::read_flags(fd, identity.has_flags, identity.flags)) {
    return identity;
  }
  return std::nullopt;
}

bool unchanged(const std::string& path, const file_identity& identity) {
  // The flags are not looked at again: that would take the file opened.
  file_identity now;
  now.has_flags = identity.has_flags;
  now.flags = identity.flags;
  return read_status(-1, path, now) &&
         kernel::read_attributes(-1, path, now.attributes) && now == identity;
}

int create_temporary(const std::string& directory, bool for_new_file,
                     std::string& path) {
  // A new file gets what creating it would give: the umask applies, or the
  // directory's default ACL, which the kernel gives as it creates it.
  mode_t mode = for_new_file ? 0666 : 0600;
  path.clear();
  int fd = kernel::open_unnamed(directory, mode);
  // Refused by the file system or the kernel: a named file instead.
  return fd >= 0 ? fd : create_named(directory, mode, path);
}

bool name_temporary(int fd, const std::string& directory, std::string& path) {
  if (!path.empty()) return true;
  return make_with_free_name(directory, path, [&](const char* name) {
    return kernel::link_unnamed(fd, name);
  });
}

bool take_flags(int fd, const file_identity& old) {
  if (!old.has_flags) return true;
  bool has_flags = false;
  std::uint32_t flags = 0;
  if (!kernel::read_flags(fd, has_flags, flags)) return false;
  if (has_flags && flags == old.flags) return true;
  if (!kernel::set_flags(fd, old.flags)) return false;
  // A flag the file system keeps to itself may not have been taken.
  return kernel::read_flags(fd, has_flags, flags) && has_flags &&
         flags == old.flags;
}

bool take_identity(int fd, const file_identity& old) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  // Only a change of owner needs the privilege; changing the group to one
  // of ours does not.
  if ((old.owner != st.st_uid || old.group != st.st_gid) &&
      ::fchown(fd, old.owner, old.group) != 0) {
    return false;
  }
  // The attributes the new file was given as it was made (a default ACL)
  // go, and the old file's come; one the new file has already (its
  // security label, say) is left as it is.
  std::vector<std::pair<std::string, std::string>> now;
  if (!kernel::read_attributes(fd, {}, now)) return false;
  for (const auto& [name, value] : now) {
    bool kept = false;
    for (const auto& attribute : old.attributes) {
      kept = kept || attribute.first == name;
    }
    if (!kept && !kernel::remove_attribute(fd, name)) return false;
  }
  for (const auto& attribute : old.attributes) {
    bool same = false;
    for (const auto& present : now) same = same || present == attribute;
    if (!same &&
        !kernel::set_attribute(fd, attribute.first, attribute.second)) {
      return false;
    }
  }
  // Last, since writing, fchown and an ACL clear set-ID bits.
  if (::fchmod(fd, old.mode & 07777) != 0 || ::fstat(fd, &st) != 0) {
    return false;
  }
  return (st.st_mode & 07777) == (old.mode & 07777);
}

std::optional<std::uint32_t> read_mode(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return st.st_mode;
}

void keep_mode(int fd, std::uint32_t mode) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & 07777) == (mode & 07777)) {
    return;
  }
  // Refused unless the file is ours, as chmod would be.
  (void)::fchmod(fd, mode & 07777);
}

bool replace(const std::string& from, const std::string& to,
             bool /*replacing*/) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool truncate(int fd) { return ::ftruncate(fd, 0) == 0; }

bool is_regular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // A terminal or pipe left without blocking by another program: its
      // queue is full, and the write waits as a blocking one would.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
          wait_for({fd, POLLOUT, 0})) {
        continue;
      }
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

bool sync_directory(const std::string& directory, const std::string& renamed) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    bool synced = sync(fd);
    return ::close(fd) == 0 && synced;
  }
  if (errno != EACCES) return false;
  // A directory we may write in but not read: its whole file system is
  // flushed instead, through the file just renamed into it.
  fd = ::open(renamed.c_str(),
              O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    fd = ::open(renamed.c_str(),
                O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return false;
  struct stat file;
  struct stat folder;
  bool synced = ::fstat(fd, &file) == 0 &&
                ::stat(directory.c_str(), &folder) == 0 &&
                file.st_dev == folder.st_dev && kernel::sync_file_system(fd);
  return ::close(fd) == 0 && synced;
}

bool rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool close(int fd) { return ::close(fd) == 0; }

void remove(const std::string& path) { ::unlink(path.c_str()); }

int open_regular_file(const std::string& path) {
  // Looked at before it is opened: opening a device is the device's own
  // act (a tape rewinds), and opening a FIFO wakes its writer.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // Without O_NONBLOCK, opening a FIFO put there since would wait for a
  // writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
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
  // Every signal whose default action ends the process: all of them, the
  // real-time ones included, but those that stop, continue or are ignored
  // by default, those that cannot be blocked, and the faults that a bad
  // instruction raises, which must not wait.
  sigset_t ending;
  sigfillset(&ending);
  for (int number : {SIGKILL, SIGSTOP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGCHLD,
                     SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH}) {
    sigdelset(&ending, number);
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
  // A write's SIGPIPE that waits among held signals goes as if ignored.
  sigset_t pending;
  if (::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    timespec no_wait = {};
    (void)::sigtimedwait(&broken_pipe, nullptr, &no_wait);
  }
  ::sigaction(SIGPIPE, &broken_pipe_before, nullptr);
}

#if !defined(MAP_ANONYMOUS) && defined(MAP_ANON)
#define MAP_ANONYMOUS MAP_ANON
#endif

void* map_block(std::size_t size, std::size_t huge_page) noexcept {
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

void unmap_block(void* pages, std::size_t size) noexcept {
  ::munmap(pages, size);
}

std::size_t block_alignment(std::size_t huge_page) noexcept {
  return huge_page;
}

// A backslash is a byte of a name like any other.
void use_one_separator(std::string& /*path*/) {}

}  // namespace platform

}  // namespace records_app
