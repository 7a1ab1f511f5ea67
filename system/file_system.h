// The disk as the dialogues see it: where the working directory is, and
// files given a new content, whole where the file can be replaced and in
// place where it cannot. The real one is disk_file_system(); tests put one
// in memory in its place and make any step fail.

#ifndef RECORDS_APP_SYSTEM_FILE_SYSTEM_H_
#define RECORDS_APP_SYSTEM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "system/byte_source.h"

namespace records_app {

// How a new content for a file ended.
enum class commit_result {
  written,          // the whole new content is in place, on the disk
  failed_old_kept,  // a step failed; the old file is as it was
  failed_old_lost,  // a step failed after the old content was given up,
                    // or the new one may not survive a crash
};

// A new content for one file. A replacement dropped without a commit leaves
// the old file as it was, where the file is replaced whole.
class file_replacement {
 public:
  virtual ~file_replacement() = default;

  // Appends bytes. A failure is remembered and reported by commit().
  virtual void write(std::string_view bytes) = 0;

  // Puts the whole content in place of the old one, durably.
  virtual commit_result commit() = 0;
};

// A file opened by replace_file() or read_file(), or none and why.
template <typename File>
struct opened {
  std::unique_ptr<File> file;
  // With no file: another program kept it locked for longer than the wait,
  // where otherwise it cannot be opened at all.
  bool busy = false;
};

class file_system {
 public:
  virtual ~file_system() = default;

  // The working directory as an absolute path, or none.
  virtual std::optional<std::string> current_directory() = 0;

  // Starts giving the file at `path` a new content, which holds the file
  // against other programs until it is dropped. None when it cannot be
  // written: a directory, a read-only file or a FIFO without a reader of
  // that name, no file and no room for one, a link or file that the system
  // keeps from an editor's save (another user's, in a sticky directory),
  // or a file kept busy.
  virtual opened<file_replacement> replace_file(const std::string& path) = 0;

  // Opens the regular file at `path` for reading, from its start to its
  // end, held against a save by another program until the reader is
  // dropped. None when there is none, it cannot be read, it is no regular
  // file (a directory, a FIFO, a device), or it is kept busy.
  virtual opened<byte_source> read_file(const std::string& path) = 0;
};

// How the disk waits for another program's lock on a file: up to
// `milliseconds`, trying again every 20. A test gives its own clock (the
// milliseconds of one that only goes forward) or pause between two tries,
// to act as the other program meanwhile; none given, the system's serve.
struct lock_wait {
  std::uint64_t milliseconds = 5000;
  std::function<std::uint64_t()> clock;
  std::function<void(unsigned milliseconds)> pause;
};

// The real disk, waiting up to 5 seconds for a lock.
file_system& disk_file_system();

// The real disk, waiting for a lock as `wait` says.
std::unique_ptr<file_system> make_disk_file_system(lock_wait wait);

// The separator joined between the working directory and a file name in it.
// On Windows the path is then written with '/' throughout, which names the
// same place; on POSIX a backslash is part of a directory's name.
std::string file_path_in(std::string_view directory, std::string_view name);

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_FILE_SYSTEM_H_
