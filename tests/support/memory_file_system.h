// A file system in memory, for the dialogues' tests and the fuzz target. Any
// one step of a replacement can be made to fail: opening it, its n-th write,
// the flush to disk, the close, the rename over the old file, or the flush
// of the directory after the rename. A file can be kept busy, as another
// program's lock keeps it. Files and links have owners, and a directory can
// be sticky and writable by all, as /tmp is: there the system keeps a
// planted link and another user's file from a save, as Linux does under
// Debian's fs.protected_* settings.

#ifndef RECORDS_APP_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define RECORDS_APP_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "system/file_system.h"

namespace records_app::testing {

enum class file_step {
  none,
  open,
  write,
  flush,
  close,
  rename,
  sync_directory,
  read
};

class memory_file_system : public file_system {
 public:
  // The working directory; none for one that cannot be determined.
  std::optional<std::string> directory = std::string("/home/u/class1");

  // The files, by path.
  std::map<std::string, std::string> files;

  // Paths that name something other than a regular file.
  std::set<std::string> not_regular;

  // Paths of files that another program holds locked for longer than a
  // save or a read waits: neither can be had.
  std::set<std::string> held_elsewhere;

  // Who the program runs as, and the owner of each file, link and sticky
  // directory by path; a file or link not listed is the user's.
  std::string user = "u";
  std::map<std::string, std::string> owners;

  // Symbolic links, by path, each to the path it names.
  std::map<std::string, std::string> links;

  // Directories (without the final '/') that are sticky and writable by
  // all. A link in one is followed only when the user or the directory's
  // owner owns it; another user's file in one is opened for a save only
  // when the directory's owner owns it.
  std::set<std::string> sticky;

  // With true, a replacement truncates the old file and writes into it, as
  // the disk does where a file cannot be replaced whole: a failure then
  // leaves what was written so far.
  bool in_place = false;

  // Makes `step` fail in every later replacement or read; for
  // file_step::write the `nth` write (from 1) fails, for file_step::read the
  // `nth` read.
  void fail_at(file_step step, std::size_t nth = 1) {
    failing_ = step;
    nth_ = nth;
  }

  // Replacements opened and not yet committed or dropped.
  int open_replacements() const { return open_; }

  std::optional<std::string> current_directory() override { return directory; }
  opened<file_replacement> replace_file(const std::string& path) override;
  opened<byte_source> read_file(const std::string& path) override;

  // The size of each read a reader gives at most.
  std::size_t read_chunk = 1 << 16;

 private:
  class replacement;
  class reader;

  // The path that `path` leads to through its links, or none for a link
  // that is not followed.
  std::optional<std::string> followed(std::string path) const;
  // Whether a save may open the file at `path`.
  bool may_save_into(const std::string& path) const;
  std::string owner_of(const std::string& path) const;

  file_step failing_ = file_step::none;
  std::size_t nth_ = 0;
  int open_ = 0;
};

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
