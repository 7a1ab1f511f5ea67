// The few things the program needs from the operating system. Everything that
// differs between POSIX and Windows lives behind this header, in
// system_posix.cc and system_windows.cc.

#ifndef RECORDS_APP_SYSTEM_SYSTEM_H_
#define RECORDS_APP_SYSTEM_SYSTEM_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace records_app {

// Puts standard input and output in binary mode, so that no CR is added to or
// removed from what passes through them.
void use_binary_standard_streams();

// Reads up to `size` bytes of standard input. Gives the count, 0 at the end of
// the input and -1 on a read error; returns as soon as any bytes are there.
std::ptrdiff_t read_standard_input(char* buffer, std::size_t size);

// Writes all of `bytes` to standard output. False when the write failed.
bool write_standard_output(std::string_view bytes);

// The current working directory as an absolute path, or none.
std::optional<std::string> current_directory();

// The separator joined between the working directory and a file name in it.
// On Windows the path is then written with '/' throughout, which names the
// same place; on POSIX a backslash is part of a directory's name.
std::string file_path_in(std::string_view directory, std::string_view name);

// Writes a new content for the file at `path` without ever damaging the one
// there: the bytes go to a temporary file in the same directory, which is
// flushed to disk and renamed over `path` only when complete. A replacement
// that is not committed removes its temporary file.
class file_replacement {
 public:
  explicit file_replacement(std::string path);
  ~file_replacement();
  file_replacement(const file_replacement&) = delete;
  file_replacement& operator=(const file_replacement&) = delete;

  // Checks that `path` may be written (it is not a directory or a read-only
  // file) and creates the temporary file. False when either fails.
  bool open();

  // Appends bytes. Failures are remembered and reported by commit().
  void write(std::string_view bytes);

  // Writes what is buffered, flushes the file to disk, closes it and renames
  // it over `path`. False when any step failed; the earlier file then stays.
  bool commit();

 private:
  void flush_buffer();
  void discard();

  std::string path_;
  std::string temp_path_;
  std::string buffer_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_SYSTEM_H_
