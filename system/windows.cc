// Windows side of the system interface. Paths are the narrow (ANSI code
// page) bytes the C runtime gives and takes, so a GBK directory name passes
// through unchanged on a Chinese system.

#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/platform.h"
#include "system/standard_streams.h"
#include "system/terminal.h"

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

namespace {
// Why the failed write of standard output failed, as for input.
DWORD output_system_error = 0;
int output_error = 0;

// The system's words for `system_error`, or the C runtime's for `error`.
const char* error_text(DWORD system_error, int error) {
  // The C runtime maps many system errors to EINVAL; the system's own text
  // says more.
  static char text[512];
  DWORD n = 0;
  if (system_error != 0) {
    n = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        system_error, 0, text, sizeof text, nullptr);
  }
  // The system's text ends in a line end of its own.
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' ||
                   text[n - 1] == ' ' || text[n - 1] == '.')) {
    --n;
  }
  if (n == 0) return std::strerror(error);
  text[n] = '\0';
  return text;
}
}  // namespace

bool write_standard_output(std::string_view bytes) {
  // write_all clears the system's error before each write.
  if (platform::write_all(1, bytes)) return true;
  output_system_error = GetLastError();
  output_error = errno;
  return false;
}

const char* standard_input_error() {
  return error_text(input_system_error, input_error);
}

const char* standard_output_error() {
  return error_text(output_system_error, output_error);
}

// A console's end of input is Ctrl+Z then Enter, and the Enter has ended the
// line; a pipe or a file shows nothing.
bool input_end_leaves_line_open() { return false; }

void write_standard_error(std::string_view bytes) {
  (void)platform::write_all(2, bytes);
}

namespace {

bool is_console(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}

// What ReadConsoleW gave and terminal_read has not yet handed on, as
// UTF-8; a high surrogate whose pair is still to come.
std::string typed;
std::size_t typed_pos = 0;
wchar_t held_surrogate = 0;
bool at_line_start = true;

}  // namespace

bool standard_input_is_terminal() { return is_console(STD_INPUT_HANDLE); }

bool standard_output_is_terminal() { return is_console(STD_OUTPUT_HANDLE); }

std::string terminal_charset() { return "UTF-8"; }

int terminal_columns() {
  // The console breaks its lines at the screen buffer's width.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0) {
    return 0;
  }
  return info.dwSize.X;
}

std::ptrdiff_t terminal_read(char* buffer, std::size_t size) {
  while (typed_pos == typed.size()) {
    wchar_t wide[1024];
    DWORD start = 0;
    if (held_surrogate != 0) {
      wide[0] = held_surrogate;
      held_surrogate = 0;
      start = 1;
    }
    DWORD n = 0;
    if (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), wide + start,
                     static_cast<DWORD>(std::size(wide)) - start, &n,
                     nullptr) == 0) {
      input_system_error = GetLastError();
      input_error = EIO;
      return -1;
    }
    n += start;
    if (n == 0) return 0;
    // As for the console's bytes: Ctrl+Z at the start of a line ends the
    // input, and anywhere else is an ordinary character.
    if (start == 0 && at_line_start && wide[0] == 0x1A) return 0;
    at_line_start = wide[n - 1] == L'\n';
    if (wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) {
      held_surrogate = wide[--n];
      if (n == 0) continue;
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n),
                                    nullptr, 0, nullptr, nullptr);
    typed.assign(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), typed.data(),
                        bytes, nullptr, nullptr);
    typed_pos = 0;
  }
  std::size_t n = typed.size() - typed_pos;
  if (n > size) n = size;
  typed.copy(buffer, n, typed_pos);
  typed_pos += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool terminal_write(std::string_view bytes) {
  // The terminal adapter writes whole characters, so no piece cuts one.
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    std::size_t piece =
        bytes.size() < kLargestStep ? bytes.size() : kLargestStep;
    // Not inside a character: back to the start of the one cut.
    while (piece < bytes.size() &&
           (static_cast<unsigned char>(bytes[piece]) & 0xC0) == 0x80) {
      --piece;
    }
    int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(),
                                   static_cast<int>(piece), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(piece),
                        wide.data(), size);
    const wchar_t* p = wide.data();
    auto left = static_cast<DWORD>(wide.size());
    while (left > 0) {
      DWORD written = 0;
      if (WriteConsoleW(console, p, left, &written, nullptr) == 0 ||
          written == 0) {
        output_system_error = GetLastError();
        output_error = EIO;
        return false;
      }
      p += written;
      left -= written;
    }
    bytes.remove_prefix(piece);
  }
  return true;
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

int open_for_writing(const std::string& path, bool& missing) {
  // Shared for deletion too, so that ReplaceFileW can put the new file in
  // place of this one while a save holds it open and locked.
  missing = false;
  std::wstring name = wide(path);
  HANDLE file =
      name.empty()
          ? INVALID_HANDLE_VALUE
          : CreateFileW(name.c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file),
                           _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

int create_for_writing(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY,
               _S_IREAD | _S_IWRITE);
}

std::optional<file_identity> replaceable_identity(int fd) {
  // ReplaceFileW gives the new file the old one's attributes and security
  // (its ACL included), so there is no identity to read and give here.
  BY_HANDLE_FILE_INFORMATION info;
  if (is_disk_file(fd) &&
      GetFileInformationByHandle(handle_of(fd), &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      info.nNumberOfLinks == 1) {
    return file_identity{};
  }
  return std::nullopt;
}

int create_temporary(const std::string& directory, bool /*for_new_file*/,
                     std::string& path) {
  // A new file gets the directory's inherited security as it is created.
  unsigned seed = static_cast<unsigned>(GetCurrentProcessId()) * 7919u +
                  static_cast<unsigned>(GetTickCount());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        directory + "~bk" + std::to_string((seed + attempt) % 100000u);
    int fd = _open(candidate.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY,
                   _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

namespace {

// A pipe set to no-wait mode by another program, whose buffer is full: the
// write then succeeds with nothing written.
bool full_no_wait_pipe(int fd) {
  DWORD state = 0;
  return GetLastError() == ERROR_SUCCESS &&
         GetFileType(handle_of(fd)) == FILE_TYPE_PIPE &&
         GetNamedPipeHandleState(handle_of(fd), &state, nullptr, nullptr,
                                 nullptr, nullptr, 0) != 0 &&
         (state & PIPE_NOWAIT) != 0;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    unsigned int chunk = bytes.size() > kLargestStep
                             ? kLargestStep
                             : static_cast<unsigned int>(bytes.size());
    SetLastError(ERROR_SUCCESS);
    int n = _write(fd, bytes.data(), chunk);
    if (n <= 0) {
      // Waits as a blocking pipe would, for its reader to make room.
      if (full_no_wait_pipe(fd)) {
        Sleep(1);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool sync(int fd) { return _commit(fd) == 0; }

void start_writeback(int /*fd*/, std::uint64_t /*offset*/,
                     std::uint64_t /*length*/) {}

bool close(int fd) { return _close(fd) == 0; }

lock_state try_lock(int fd, bool exclusive) {
  OVERLAPPED whole = {};
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  if (LockFileEx(handle_of(fd), flags, 0, MAXDWORD, MAXDWORD, &whole) != 0) {
    return lock_state::locked;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION ? lock_state::busy
                                                : lock_state::none;
}

std::uint64_t monotonic_milliseconds() { return GetTickCount64(); }

void pause(unsigned milliseconds) { Sleep(milliseconds); }

bool names_file(const std::string& path, int fd) {
  std::wstring name = wide(path);
  if (name.empty()) return false;
  HANDLE named = CreateFileW(
      name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION at_path;
  BY_HANDLE_FILE_INFORMATION open_file;
  bool same = GetFileInformationByHandle(named, &at_path) != 0 &&
              GetFileInformationByHandle(handle_of(fd), &open_file) != 0 &&
              at_path.dwVolumeSerialNumber == open_file.dwVolumeSerialNumber &&
              at_path.nFileIndexHigh == open_file.nFileIndexHigh &&
              at_path.nFileIndexLow == open_file.nFileIndexLow;
  CloseHandle(named);
  return same;
}

bool unchanged(const std::string& /*path*/, const file_identity& /*identity*/) {
  return true;
}

bool take_flags(int /*fd*/, const file_identity& /*old*/) { return true; }

bool take_identity(int /*fd*/, const file_identity& /*old*/) {
  // ReplaceFileW keeps the old file's attributes and ACL on the new one.
  return true;
}

std::optional<std::uint32_t> read_mode(int /*fd*/) { return std::nullopt; }

void keep_mode(int /*fd*/, std::uint32_t /*mode*/) {}

bool name_temporary(int /*fd*/, const std::string& /*directory*/,
                    std::string& /*path*/) {
  // The temporary file has had its name from the start.
  return true;
}

bool sync_directory(const std::string& /*directory*/,
                    const std::string& /*renamed*/) {
  // A directory cannot be flushed here. A new file is moved in place with
  // MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk;
  // ReplaceFileW has no such flag, and its durability is the file
  // system's (NTFS journals the change).
  return true;
}

bool rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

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

bool truncate(int fd) { return _chsize_s(fd, 0) == 0; }

bool is_regular(int fd) { return is_disk_file(fd); }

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
void* map_block(std::size_t size, std::size_t /*huge_page*/) noexcept {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_block(void* pages, std::size_t /*size*/) noexcept {
  VirtualFree(pages, 0, MEM_RELEASE);
}

std::size_t block_alignment(std::size_t /*huge_page*/) noexcept {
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
