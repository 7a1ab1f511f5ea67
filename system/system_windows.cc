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

#include "system/system.h"

namespace records_app {

void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::ptrdiff_t read_standard_input(char* buffer, std::size_t size) {
  unsigned int chunk =
      size > (1u << 20) ? (1u << 20) : static_cast<unsigned int>(size);
  int n = _read(0, buffer, chunk);
  return n < 0 ? -1 : n;
}

static bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    unsigned int chunk = bytes.size() > (1u << 20)
                             ? (1u << 20)
                             : static_cast<unsigned int>(bytes.size());
    int n = _write(fd, bytes.data(), chunk);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool write_standard_output(std::string_view bytes) {
  return write_all(1, bytes);
}

std::optional<std::string> current_directory() {
  char* path = _getcwd(nullptr, 0);
  if (path == nullptr) return std::nullopt;
  std::string result(path);
  std::free(path);
  if (result.empty()) return std::nullopt;
  return result;
}

std::string file_path_in(std::string_view directory, std::string_view name) {
  // Both separators name the same place here, so the whole path is written
  // with '/'; the root of a drive, 'C:\', gives 'C://backup.txt'.
  std::string path(directory);
  path += '\\';
  path += name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

file_replacement::file_replacement(std::string path) : path_(std::move(path)) {}

file_replacement::~file_replacement() { discard(); }

bool file_replacement::open() {
  int probe = _open(path_.c_str(), _O_WRONLY | _O_BINARY);
  if (probe >= 0) {
    _close(probe);
  } else if (errno != ENOENT) {
    return false;
  }
  // The temporary's name is no longer than the report's, so that a path
  // that fits leaves room for it too.
  std::string directory = path_.substr(0, path_.rfind('/') + 1);
  unsigned seed = static_cast<unsigned>(GetCurrentProcessId()) * 7919u +
                  static_cast<unsigned>(GetTickCount());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        directory + "~bk" + std::to_string((seed + attempt) % 100000u);
    fd_ = _open(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                _S_IREAD | _S_IWRITE);
    if (fd_ >= 0) {
      temp_path_ = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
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
  if (_commit(fd_) != 0) failed_ = true;
  if (_close(fd_) != 0) failed_ = true;
  fd_ = -1;
  if (!failed_ &&
      MoveFileExA(temp_path_.c_str(), path_.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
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
    _close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    _unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

}  // namespace records_app
