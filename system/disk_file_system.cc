// The real disk. A file is saved the way careful editors save one: where a
// new file renamed over the old one keeps everything that writing into it
// would keep (the same file behind a link, its owner, group and mode, no
// other name for it), the bytes go to a temporary file in the same
// directory, which is flushed to disk and renamed over the old one only when
// complete, so that a failure leaves the old file as it was. Elsewhere (a
// hard link, a FIFO or device, an owner that cannot be kept, a directory
// that takes no new file or no rename) the file is truncated and written in
// place, as opening it for writing would.

#include <cstdint>
#include <utility>

#include "system/file_system.h"
#include "system/platform.h"

namespace records_app {

namespace {

// Writes are gathered so that a large table costs few system calls.
constexpr std::size_t kWriteBufferSize = 1 << 16;
// Every this many bytes written, the disk is set to work on them, so that
// the final flush of a large file has little left to wait for.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

// Buffered, checked writes into one open file, which it closes.
class file_writer {
 public:
  explicit file_writer(int fd) : fd_(fd) {}
  ~file_writer() { abandon(); }
  file_writer(const file_writer&) = delete;
  file_writer& operator=(const file_writer&) = delete;

  void write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kWriteBufferSize) flush_buffer();
  }

  // Closes the file, with nothing more written.
  void abandon() {
    if (fd_ >= 0) platform::close(fd_);
    fd_ = -1;
  }

  // Writes what is left, flushes it to the disk and closes the file. False
  // when any step since the start failed.
  bool finish() {
    if (fd_ < 0) return false;
    flush_buffer();
    if (!platform::sync(fd_)) failed_ = true;
    if (!platform::close(fd_)) failed_ = true;
    fd_ = -1;
    return !failed_;
  }

 private:
  void flush_buffer() {
    if (!failed_ && !platform::write_all(fd_, buffer_)) failed_ = true;
    written_ += buffer_.size();
    buffer_.clear();
    if (!failed_ && written_ - written_back_ >= kWritebackStep) {
      platform::start_writeback(fd_, written_back_, written_ - written_back_);
      written_back_ = written_;
    }
  }

  int fd_;
  std::string buffer_;
  bool failed_ = false;
  std::uint64_t written_ = 0;
  std::uint64_t written_back_ = 0;
};

// Writing into the file itself, which was emptied first: a failure leaves
// only what was written so far. A reader of a FIFO that goes away makes the
// writes fail rather than end the process.
class in_place : public file_replacement {
 public:
  explicit in_place(int fd) : file_(fd) { platform::hold_broken_pipe(); }
  ~in_place() override {
    file_.abandon();
    release();
  }
  in_place(const in_place&) = delete;
  in_place& operator=(const in_place&) = delete;

  void write(std::string_view bytes) override { file_.write(bytes); }

  commit_result commit() override {
    bool written = file_.finish();
    release();
    return written ? commit_result::written : commit_result::failed_old_lost;
  }

 private:
  void release() {
    if (holding_) platform::release_broken_pipe();
    holding_ = false;
  }

  file_writer file_;
  bool holding_ = true;
};

// The open file `fd`, emptied for writing in place; -1 (and `fd` closed)
// when it cannot be emptied, or when `fd` is -1.
int emptied(int fd) {
  if (fd >= 0 && !platform::truncate(fd)) {
    platform::close(fd);
    return -1;
  }
  return fd;
}

// Opens `path` for writing in place, creating it when there is none, and
// empties it; or gives -1.
int open_in_place(const std::string& path) {
  bool missing = false;
  int fd = platform::open_for_writing(path, missing);
  if (fd < 0 && missing) fd = platform::create_for_writing(path);
  return emptied(fd);
}

// Copies the file at `from` into `path` in place: for a rename that was
// refused after the new content was complete.
commit_result copy_in_place(const std::string& from, const std::string& path) {
  int source = platform::open_regular_file(from);
  if (source < 0) return commit_result::failed_old_kept;
  int fd = open_in_place(path);
  if (fd < 0) {
    platform::close(source);
    return commit_result::failed_old_kept;
  }
  in_place target(fd);
  std::string chunk(kWriteBufferSize, '\0');
  bool read_failed = false;
  for (;;) {
    std::ptrdiff_t n = platform::read_some(source, chunk.data(), chunk.size());
    if (n <= 0) {
      read_failed = n < 0;
      break;
    }
    target.write({chunk.data(), static_cast<std::size_t>(n)});
  }
  platform::close(source);
  commit_result result = target.commit();
  return read_failed ? commit_result::failed_old_lost : result;
}

// Signals that would end the process wait from the making of a temporary
// file to its rename or removal, so that none leaves it behind.
class held_signals {
 public:
  held_signals() { platform::hold_signals(); }
  ~held_signals() { release(); }
  held_signals(held_signals&& other) noexcept
      : held_(std::exchange(other.held_, false)) {}
  held_signals(const held_signals&) = delete;
  held_signals& operator=(const held_signals&) = delete;
  held_signals& operator=(held_signals&&) = delete;

  // A signal that came meanwhile takes effect here.
  void release() {
    if (held_) platform::release_signals();
    held_ = false;
  }

 private:
  bool held_ = true;
};

// A new file beside the old one, renamed over it when complete.
class by_rename : public file_replacement {
 public:
  by_rename(std::string path, bool replacing, std::string temp_path, int fd,
            held_signals held)
      : held_(std::move(held)),
        path_(std::move(path)),
        replacing_(replacing),
        temp_path_(std::move(temp_path)),
        file_(fd) {}
  ~by_rename() override {
    // Closed before it is removed, which Windows requires.
    file_.abandon();
    if (!temp_path_.empty()) platform::remove(temp_path_);
    held_.release();
  }
  by_rename(const by_rename&) = delete;
  by_rename& operator=(const by_rename&) = delete;

  void write(std::string_view bytes) override { file_.write(bytes); }

  commit_result commit() override {
    if (temp_path_.empty()) return commit_result::failed_old_kept;
    commit_result result = commit_result::failed_old_kept;
    if (file_.finish()) {
      if (platform::replace(temp_path_, path_, replacing_)) {
        temp_path_.clear();
        held_.release();
        return commit_result::written;
      }
      // The rename was refused (the file is a mount point, or the directory
      // lets us create but not replace): the content is written into the
      // old file instead, as it would have been without a temporary file.
      result = copy_in_place(temp_path_, path_);
    }
    platform::remove(temp_path_);
    temp_path_.clear();
    held_.release();
    return result;
  }

 private:
  held_signals held_;
  std::string path_;
  bool replacing_;
  std::string temp_path_;
  file_writer file_;
};

// Starts a replacement of `path` by rename; `old_fd` is the old file, or -1
// when there is none. None when no temporary file can be made or given what
// the old file has.
std::unique_ptr<file_replacement> start_by_rename(const std::string& path,
                                                  int old_fd) {
  held_signals held;
  std::string temp_path;
  int fd = platform::create_temporary(path.substr(0, path.rfind('/') + 1),
                                      temp_path);
  if (fd < 0) return nullptr;
  if (old_fd < 0) {
    platform::give_new_file_mode(fd);
  } else if (!platform::take_identity(fd, old_fd)) {
    platform::close(fd);
    platform::remove(temp_path);
    return nullptr;
  }
  return std::make_unique<by_rename>(path, old_fd >= 0, std::move(temp_path),
                                     fd, std::move(held));
}

class disk_reader : public byte_source {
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
      const std::string& link) override {
    std::optional<std::string> path = platform::final_path(link);
    if (!path) return nullptr;
    // The file itself must be writable, as it would have to be if it were
    // truncated in place.
    bool missing = false;
    int old_fd = platform::open_for_writing(*path, missing);
    if (old_fd < 0 && !missing) return nullptr;
    if (old_fd < 0 || platform::may_replace(old_fd)) {
      std::unique_ptr<file_replacement> replacement =
          start_by_rename(*path, old_fd);
      if (replacement != nullptr) {
        if (old_fd >= 0) platform::close(old_fd);
        return replacement;
      }
    }
    int fd =
        emptied(old_fd >= 0 ? old_fd : platform::create_for_writing(*path));
    if (fd < 0) return nullptr;
    return std::make_unique<in_place>(fd);
  }

  std::unique_ptr<byte_source> read_file(const std::string& path) override {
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
