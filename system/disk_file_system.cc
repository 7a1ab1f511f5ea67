// The real disk. A file is replaced without ever damaging the one there: the
// bytes go to a temporary file in the same directory, which is flushed to
// disk and renamed over the old one only when complete.

#include <utility>

#include "system/file_system.h"
#include "system/platform.h"

namespace records_app {

namespace {

// Writes are gathered so that a large table costs few system calls.
constexpr std::size_t kWriteBufferSize = 1 << 16;

class disk_replacement : public file_replacement {
 public:
  disk_replacement(std::string path, std::string temp_path, int fd)
      : path_(std::move(path)), temp_path_(std::move(temp_path)), fd_(fd) {}
  ~disk_replacement() override { discard(); }
  disk_replacement(const disk_replacement&) = delete;
  disk_replacement& operator=(const disk_replacement&) = delete;

  void write(std::string_view bytes) override {
    buffer_.append(bytes);
    if (buffer_.size() >= kWriteBufferSize) flush_buffer();
  }

  commit_result commit() override {
    if (fd_ < 0) return commit_result::failed_old_kept;
    flush_buffer();
    if (!platform::sync(fd_)) failed_ = true;
    if (!platform::close(fd_)) failed_ = true;
    fd_ = -1;
    if (!failed_ && !platform::rename_over(temp_path_, path_)) failed_ = true;
    if (failed_) {
      discard();
      return commit_result::failed_old_kept;
    }
    temp_path_.clear();
    return commit_result::written;
  }

 private:
  void flush_buffer() {
    if (!failed_ && !platform::write_all(fd_, buffer_)) failed_ = true;
    buffer_.clear();
  }

  void discard() {
    if (fd_ >= 0) {
      platform::close(fd_);
      fd_ = -1;
    }
    if (!temp_path_.empty()) {
      platform::remove(temp_path_);
      temp_path_.clear();
    }
  }

  std::string path_;
  std::string temp_path_;
  int fd_;
  std::string buffer_;
  bool failed_ = false;
};

class disk_reader : public file_reader {
 public:
  explicit disk_reader(int fd) : fd_(fd) {}
  ~disk_reader() override { platform::close(fd_); }
  disk_reader(const disk_reader&) = delete;
  disk_reader& operator=(const disk_reader&) = delete;

  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    return platform::read_some(fd_, buffer, size);
  }

 private:
  int fd_;
};

class disk : public file_system {
 public:
  std::optional<std::string> current_directory() override {
    return platform::working_directory();
  }

  std::unique_ptr<file_replacement> replace_file(
      const std::string& path) override {
    // The file itself must be writable, as it would have to be if it were
    // truncated in place.
    if (!platform::may_write(path)) return nullptr;
    std::string temp_path;
    int fd = platform::create_temporary(path.substr(0, path.rfind('/') + 1),
                                        temp_path);
    if (fd < 0) return nullptr;
    return std::make_unique<disk_replacement>(path, std::move(temp_path), fd);
  }

  std::unique_ptr<file_reader> read_file(const std::string& path) override {
    int fd = platform::open_regular_file(path);
    if (fd < 0) return nullptr;
    return std::make_unique<disk_reader>(fd);
  }
};

}  // namespace

file_system& disk_file_system() {
  static disk the_disk;
  return the_disk;
}

}  // namespace records_app
