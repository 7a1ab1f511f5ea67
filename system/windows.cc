// Windows side of the system interface. Paths are the narrow (ANSI code
// page) bytes the C runtime gives and takes, so a GBK directory name passes
// through unchanged on a Chinese system.

#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/platform.h"
#include "system/standard_streams.h"

namespace records_app {

namespace {
// The C runtime takes counts as unsigned int; larger pieces go in steps.
constexpr unsigned int kLargestStep = 1u << 20;
}  // namespace

void set_up_process() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

// Why the last read of standard input failed: the system's error code, or
// the C runtime's errno where the system gave none.
DWORD input_system_error = 0;
int input_error = 0;

// A pipe in no-wait mode has no data yet: wait on its handle for more.
bool wait_for_input() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return false;
  if (WaitForSingleObject(input, INFINITE) == WAIT_FAILED) return false;
  // A pipe's handle may be signalled while it is still empty; this keeps
  // such a wait from turning into a busy loop.
  Sleep(1);
  return true;
}

}  // namespace

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
  unsigned int chunk =
      size > kLargestStep ? kLargestStep : static_cast<unsigned int>(size);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    int n = _read(0, buffer, chunk);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    DWORD system_error = GetLastError();
    int error = errno;
    bool would_block = error == EAGAIN || system_error == ERROR_NO_DATA;
    if (would_block && wait_for_input()) continue;
    input_system_error = system_error;
    input_error = error;
    return -1;
  }
}

const char* standard_input_error() {
  // The C runtime maps many system errors to EINVAL; the system's own text
  // says more.
  static char text[512];
  DWORD n = 0;
  if (input_system_error != 0) {
    n = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        input_system_error, 0, text, sizeof text, nullptr);
  }
  // The system's text ends in a line end of its own.
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' ||
                   text[n - 1] == ' ' || text[n - 1] == '.')) {
    --n;
  }
  if (n == 0) return std::strerror(input_error);
  text[n] = '\0';
  return text;
}

bool write_standard_output(std::string_view bytes) {
  return platform::write_all(1, bytes);
}

namespace platform {

std::optional<std::string> working_directory() {
  char* path = _getcwd(nullptr, 0);
  if (path == nullptr) return std::nullopt;
  std::string result(path);
  std::free(path);
  if (result.empty()) return std::nullopt;
  return result;
}

std::optional<std::string> final_path(const std::string& path) {
  // The name itself: a symbolic link on Windows takes a privilege to make,
  // and is not followed here.
  return path;
}

int open_for_writing(const std::string& path, bool& missing) {
  int fd = _open(path.c_str(), _O_WRONLY | _O_BINARY);
  missing = fd < 0 && errno == ENOENT;
  return fd;
}

int create_for_writing(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY,
               _S_IREAD | _S_IWRITE);
}

namespace {

HANDLE handle_of(int fd) {
  // The C runtime keeps the handle as an integer; this is its documented use.
  return reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      _get_osfhandle(fd));
}

bool is_disk_file(int fd) {
  return GetFileType(handle_of(fd)) == FILE_TYPE_DISK;
}

// The ANSI code page's bytes as UTF-16, for the calls that only take that.
std::wstring wide(const std::string& path) {
  int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (size <= 0) return {};
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, result.data(), size);
  result.resize(static_cast<std::size_t>(size) - 1);
  return result;
}

}  // namespace

bool may_replace(int fd) {
  BY_HANDLE_FILE_INFORMATION info;
  return is_disk_file(fd) &&
         GetFileInformationByHandle(handle_of(fd), &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         info.nNumberOfLinks == 1;
}

int create_temporary(const std::string& directory, std::string& path) {
  unsigned seed = static_cast<unsigned>(GetCurrentProcessId()) * 7919u +
                  static_cast<unsigned>(GetTickCount());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        directory + "~bk" + std::to_string((seed + attempt) % 100000u);
    int fd =
        _open(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
              _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    unsigned int chunk = bytes.size() > kLargestStep
                             ? kLargestStep
                             : static_cast<unsigned int>(bytes.size());
    int n = _write(fd, bytes.data(), chunk);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool sync(int fd) { return _commit(fd) == 0; }

void start_writeback(int /*fd*/, std::uint64_t /*offset*/,
                     std::uint64_t /*length*/) {}

bool close(int fd) { return _close(fd) == 0; }

bool take_identity(int /*fd*/, int /*old_fd*/) {
  // ReplaceFileW gives the new file the old one's attributes and security.
  return true;
}

void give_new_file_mode(int /*fd*/) {
  // A new file gets the directory's inherited security as it is created.
}

bool replace(const std::string& from, const std::string& to, bool replacing) {
  if (replacing) {
    std::wstring old_file = wide(to);
    std::wstring new_file = wide(from);
    if (old_file.empty() || new_file.empty()) return false;
    return ReplaceFileW(old_file.c_str(), new_file.c_str(), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
  }
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool truncate(int fd) { return !is_disk_file(fd) || _chsize_s(fd, 0) == 0; }

void remove(const std::string& path) { _unlink(path.c_str()); }

int open_regular_file(const std::string& path) {
  int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return -1;
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
  return fd;
}

std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size) {
  unsigned int chunk =
      size > kLargestStep ? kLargestStep : static_cast<unsigned int>(size);
  return _read(fd, buffer, chunk);
}

namespace {

// Set while no save holds the console's control events.
HANDLE released = nullptr;

// Runs on a thread of its own for each event: it waits for the save, and
// then lets the usual handling (ending the process) go on.
BOOL WINAPI wait_for_release(DWORD /*event*/) {
  WaitForSingleObject(released, INFINITE);
  return FALSE;
}

}  // namespace

void hold_signals() {
  if (released == nullptr) {
    released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (released == nullptr) return;
  } else {
    ResetEvent(released);
  }
  SetConsoleCtrlHandler(wait_for_release, TRUE);
}

void release_signals() {
  if (released == nullptr) return;
  SetConsoleCtrlHandler(wait_for_release, FALSE);
  SetEvent(released);
}

// Windows has no SIGPIPE: a write to a pipe whose reader has gone fails.
void hold_broken_pipe() {}
void release_broken_pipe() {}

// Windows has no transparent huge pages: its large pages need the "lock
// pages in memory" privilege, which a user does not hold by default, and are
// locked in memory as soon as they are allocated. The blocks are ordinary
// pages, committed now and made on first touch; with no huge page to fit,
// they need no alignment past the system's own.
void* map_huge_pages(std::size_t size, std::size_t /*huge_page*/) noexcept {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_huge_pages(void* pages, std::size_t /*size*/) noexcept {
  VirtualFree(pages, 0, MEM_RELEASE);
}

std::size_t huge_page_alignment(std::size_t /*huge_page*/) noexcept {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwAllocationGranularity;
}

// Both separators name the same place, so the whole path is written with
// '/'; the root of a drive, 'C:\', then gives 'C://backup.txt'.
void use_one_separator(std::string& path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
}

}  // namespace platform

}  // namespace records_app

namespace records_app {

// A console's end of input is Ctrl+Z then Enter, and the Enter has ended the
// line; a pipe or a file shows nothing.
bool input_end_leaves_line_open() { return false; }

}  // namespace records_app
