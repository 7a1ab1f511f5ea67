// The real disk. A file is saved the way careful editors save one: where a
// new file renamed over the old one keeps everything that writing into it
// would keep (the same file behind a link, its owner, group and mode, its
// extended attributes and ACLs, its inode flags, no other name for it),
// the bytes go to a new file in the same directory, which on Linux has no
// name until it is complete, is given the old file's identity after its
// last write, is flushed to disk and renamed over the old one only then;
// the directory is flushed after the rename. A failure leaves the old file
// as it was. Elsewhere (a hard link, a FIFO or device, an owner or an
// attribute that cannot be kept, a directory that takes no new file or no
// rename, a file changed by another program while the save ran) the file
// is truncated and written in place, as an editor's save would. No link
// is followed and no file opened that the system keeps from such a save
// (another user's, in a sticky directory).
//
// An existing file is locked for the whole of a save (exclusively) and of
// a read (shared), so that another copy of the program never mixes its
// save into this one or reads half of it.

#include <cstdint>
#include <optional>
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
// How often a save or a read looks again while it waits for another
// program's lock on its file.
constexpr unsigned kLockRetryMilliseconds = 20;

// Buffered, checked writes into one open file, which it closes.
class file_writer {
 public:
  explicit file_writer(int fd) : fd_(fd) {}
  ~file_writer() { abandon(); }
  file_writer(const file_writer&) = delete;
  file_writer& operator=(const file_writer&) = delete;

  int fd() const { return fd_; }

  void write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kWriteBufferSize) flush_buffer();
  }

  // Closes the file, with nothing more written.
  void abandon() {
    if (fd_ >= 0) platform::close(fd_);
    fd_ = -1;
  }

  // Writes what is left. False when any write since the start failed.
  bool complete() {
    if (fd_ < 0) return false;
    flush_buffer();
    return !failed_;
  }

  // Flushes the file to the disk. False when this or any step since the
  // start failed.
  bool sync() {
    if (fd_ < 0) return false;
    if (!platform::sync(fd_)) failed_ = true;
    return !failed_;
  }

  // Closes the file. False when this or any step since the start failed.
  bool close() {
    if (fd_ < 0) return false;
    if (!platform::close(fd_)) failed_ = true;
    fd_ = -1;
    return !failed_;
  }

  // Flushes the file to the disk and closes it.
  bool finish() { return sync() && close(); }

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

// Whether signals are held now, by one held_signals.
bool signals_held = false;

// Signals that would end the process wait while a save is under way, from
// the making of a temporary file to its rename or removal, or from the
// emptying of a file written in place to the end of its writing, so that
// none leaves a temporary file behind or the file half written. A hold
// taken while another is held adds nothing; the first one's release ends it.
class held_signals {
 public:
  explicit held_signals(bool wanted = true) : held_(wanted && !signals_held) {
    if (held_) {
      platform::hold_signals();
      signals_held = true;
    }
  }
  ~held_signals() { release(); }
  held_signals(held_signals&& other) noexcept
      : held_(std::exchange(other.held_, false)) {}
  held_signals(const held_signals&) = delete;
  held_signals& operator=(const held_signals&) = delete;
  held_signals& operator=(held_signals&&) = delete;

  // A signal that came meanwhile takes effect here.
  void release() {
    if (held_) {
      signals_held = false;
      platform::release_signals();
    }
    held_ = false;
  }

 private:
  bool held_;
};

// Writing into the file itself, which was emptied first: a failure leaves
// only what was written so far. A reader of a FIFO that goes away makes the
// writes fail rather than end the process. The file keeps the mode it had,
// set-ID bits included.
class in_place : public file_replacement {
 public:
  in_place(int fd, std::optional<std::uint32_t> mode, held_signals held)
      : held_(std::move(held)), file_(fd), mode_(mode) {
    platform::hold_broken_pipe();
  }
  ~in_place() override {
    file_.abandon();
    release();
  }
  in_place(const in_place&) = delete;
  in_place& operator=(const in_place&) = delete;

  void write(std::string_view bytes) override { file_.write(bytes); }

  commit_result commit() override {
    if (file_.complete() && mode_) platform::keep_mode(file_.fd(), *mode_);
    bool written = file_.finish();
    release();
    return written ? commit_result::written : commit_result::failed_old_lost;
  }

 private:
  void release() {
    if (holding_) platform::release_broken_pipe();
    holding_ = false;
    held_.release();
  }

  held_signals held_;
  file_writer file_;
  std::optional<std::uint32_t> mode_;
  bool holding_ = true;
};

// The open file `fd` emptied, to be written in place; none (and `fd`
// closed) when it cannot be emptied, or when `fd` is -1.
std::unique_ptr<in_place> emptied(int fd) {
  if (fd < 0) return nullptr;
  // Read first: emptying a file clears its set-ID bits.
  std::optional<std::uint32_t> mode = platform::read_mode(fd);
  // A FIFO's or a device's writes leave no content behind to be cut
  // short, and a reader that stops reading must not keep Ctrl+C waiting.
  bool regular = platform::is_regular(fd);
  held_signals held(regular);
  if (regular && !platform::truncate(fd)) {
    platform::close(fd);
    return nullptr;
  }
  return std::make_unique<in_place>(fd, mode, std::move(held));
}

// Opens `path` for writing in place, creating it when there is none, and
// empties it; or gives none.
std::unique_ptr<in_place> open_in_place(const std::string& path) {
  bool missing = false;
  int fd = platform::open_for_writing(path, missing);
  if (fd < 0 && missing) fd = platform::create_for_writing(path);
  return emptied(fd);
}

// Opens the file at `path`, for writing or for reading, and locks it,
// waiting as `wait` says for another program's lock. Gives -1 when it
// cannot be opened (`missing` set when there is no file of that name) or
// stays locked (`busy` set).
int open_locked(const std::string& path, bool for_writing,
                const lock_wait& wait, bool& missing, bool& busy) {
  std::uint64_t deadline = wait.clock() + wait.milliseconds;
  missing = false;
  busy = false;
  for (;;) {
    int fd = for_writing ? platform::open_for_writing(path, missing)
                         : platform::open_regular_file(path);
    if (fd < 0) return -1;
    platform::lock_state state = platform::try_lock(fd, for_writing);
    // A save may have renamed a new file over this one while we waited:
    // then it is that one that counts, opened again. A lock on a file
    // that the path no longer names is never used.
    if (state == platform::lock_state::none ||
        (state == platform::lock_state::locked &&
         platform::names_file(path, fd))) {
      return fd;
    }
    platform::close(fd);
    if (wait.clock() >= deadline) {
      busy = true;
      return -1;
    }
    if (state == platform::lock_state::busy) wait.pause(kLockRetryMilliseconds);
  }
}

// A new file beside the old one, renamed over it when complete. It holds
// the old file, locked, from the start to the end.
class by_rename : public file_replacement {
 public:
  by_rename(std::string path, std::string directory, int old_fd,
            platform::file_identity old, std::string temp_path, int fd,
            held_signals held)
      : held_(std::move(held)),
        path_(std::move(path)),
        directory_(std::move(directory)),
        old_fd_(old_fd),
        old_(std::move(old)),
        temp_path_(std::move(temp_path)),
        file_(fd) {}
  ~by_rename() override {
    // Closed before it is removed, which Windows requires.
    file_.abandon();
    if (!temp_path_.empty()) platform::remove(temp_path_);
    if (old_fd_ >= 0) platform::close(old_fd_);
    held_.release();
  }
  by_rename(const by_rename&) = delete;
  by_rename& operator=(const by_rename&) = delete;

  void write(std::string_view bytes) override { file_.write(bytes); }

  commit_result commit() override {
    bool replacing = old_fd_ >= 0;
    if (!file_.complete()) return dropped(commit_result::failed_old_kept);
    // An identity that cannot be given is kept by writing in place.
    if (replacing && !platform::take_identity(file_.fd(), old_)) {
      return into_old_file();
    }
    // The content and the identity are on the disk before the rename.
    if (!file_.sync()) return dropped(commit_result::failed_old_kept);
    // Another program changed the file meanwhile (a chmod, a new link, an
    // attribute, another file in its place): writing in place keeps that.
    if (replacing && !platform::unchanged(path_, old_)) return into_old_file();
    if (!platform::name_temporary(file_.fd(), directory_, temp_path_)) {
      return into_old_file();
    }
    if (!file_.close()) return dropped(commit_result::failed_old_kept);
    if (!platform::replace(temp_path_, path_, replacing)) {
      // The rename was refused (the file is a mount point, or the
      // directory lets us create but not replace): the content is written
      // into the old file instead, as it would have been without a
      // temporary file.
      int source = platform::open_regular_file(temp_path_);
      if (source < 0) return dropped(commit_result::failed_old_kept);
      commit_result result = copy_into_old_file(source);
      // Closed before the temporary file is removed.
      platform::close(source);
      return dropped(result);
    }
    temp_path_.clear();
    // Until the directory is on the disk, a crash may bring back the old
    // file, or none.
    bool durable = platform::sync_directory(directory_, path_);
    held_.release();
    return durable ? commit_result::written : commit_result::failed_old_lost;
  }

 private:
  // Ends the save with `result`: the new content is dropped.
  commit_result dropped(commit_result result) {
    file_.abandon();
    if (!temp_path_.empty()) platform::remove(temp_path_);
    temp_path_.clear();
    held_.release();
    return result;
  }

  // Writes the complete new content into the old file in place.
  commit_result into_old_file() {
    if (!platform::rewind(file_.fd())) {
      return dropped(commit_result::failed_old_kept);
    }
    return dropped(copy_into_old_file(file_.fd()));
  }

  // Copies the open file `source`, from where it is to its end, into the
  // file at the path, in place: into the old file, locked, while the path
  // still names it.
  commit_result copy_into_old_file(int source) {
    std::unique_ptr<in_place> target;
    if (old_fd_ >= 0 && platform::names_file(path_, old_fd_)) {
      target = emptied(std::exchange(old_fd_, -1));
    } else {
      target = open_in_place(path_);
    }
    if (target == nullptr) return commit_result::failed_old_kept;
    std::string chunk(kWriteBufferSize, '\0');
    bool read_failed = false;
    for (;;) {
      std::ptrdiff_t n =
          platform::read_some(source, chunk.data(), chunk.size());
      if (n <= 0) {
        read_failed = n < 0;
        break;
      }
      target->write({chunk.data(), static_cast<std::size_t>(n)});
    }
    commit_result result = target->commit();
    return read_failed ? commit_result::failed_old_lost : result;
  }

  held_signals held_;
  std::string path_;
  std::string directory_;
  int old_fd_;
  platform::file_identity old_;
  std::string temp_path_;
  file_writer file_;
};

// Starts a replacement of `path` by rename; `old_fd` is the old file,
// locked, with the identity `old`, or -1 when there is none. None (and
// `old_fd` left open) when no temporary file can be made or given the old
// file's flags.
std::unique_ptr<file_replacement> start_by_rename(const std::string& path,
                                                  int old_fd,
                                                  platform::file_identity old) {
  held_signals held;
  std::string temp_path;
  std::string directory = path.substr(0, path.rfind('/') + 1);
  int fd = platform::create_temporary(directory, old_fd < 0, temp_path);
  if (fd < 0) return nullptr;
  // Flags that change how the content is stored must come before it.
  if (old_fd >= 0 && !platform::take_flags(fd, old)) {
    platform::close(fd);
    if (!temp_path.empty()) platform::remove(temp_path);
    return nullptr;
  }
  return std::make_unique<by_rename>(path, std::move(directory), old_fd,
                                     std::move(old), std::move(temp_path), fd,
                                     std::move(held));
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
  explicit disk(lock_wait wait) : wait_(std::move(wait)) {
    if (!wait_.clock) wait_.clock = platform::monotonic_milliseconds;
    if (!wait_.pause) wait_.pause = platform::pause;
  }

  std::optional<std::string> current_directory() override {
    return platform::working_directory();
  }

  opened<file_replacement> replace_file(const std::string& link) override {
    opened<file_replacement> result;
    std::optional<std::string> path = platform::final_path(link);
    if (!path) return result;
    // The file itself must be writable, as it would have to be if it were
    // truncated in place.
    bool missing = false;
    int old_fd = open_locked(*path, true, wait_, missing, result.busy);
    if (old_fd < 0 && !missing) return result;
    std::optional<platform::file_identity> old =
        old_fd < 0 ? platform::file_identity{}
                   : platform::replaceable_identity(old_fd);
    if (old) {
      result.file = start_by_rename(*path, old_fd, std::move(*old));
      if (result.file != nullptr) return result;
    }
    result.file =
        emptied(old_fd >= 0 ? old_fd : platform::create_for_writing(*path));
    return result;
  }

  opened<byte_source> read_file(const std::string& path) override {
    opened<byte_source> result;
    bool missing = false;
    int fd = open_locked(path, false, wait_, missing, result.busy);
    if (fd >= 0) result.file = std::make_unique<disk_reader>(fd);
    return result;
  }

 private:
  lock_wait wait_;
};

}  // namespace

file_system& disk_file_system() {
  static disk the_disk{lock_wait{}};
  return the_disk;
}

std::unique_ptr<file_system> make_disk_file_system(lock_wait wait) {
  return std::make_unique<disk>(std::move(wait));
}

}  // namespace records_app
