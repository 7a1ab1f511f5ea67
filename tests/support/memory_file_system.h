// A file system in memory, for the dialogues' tests and the fuzz target. Any
// one step of a replacement can be made to fail: opening it, its n-th write,
// the flush to disk, the close, or the rename over the old file.

#ifndef RECORDS_APP_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define RECORDS_APP_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "system/file_system.h"

namespace records_app::testing {

enum class file_step { none, open, write, flush, close, rename };

class memory_file_system : public file_system {
 public:
  // The working directory; none for one that cannot be determined.
  std::optional<std::string> directory = std::string("/home/u/class1");

  // The files, by path.
  std::map<std::string, std::string> files;

  // Makes `step` fail in every later replacement; for file_step::write the
  // `nth` write (from 1) fails.
  void fail_at(file_step step, std::size_t nth = 1) {
    failing_ = step;
    nth_write_ = nth;
  }

  // Replacements opened and not yet committed or dropped.
  int open_replacements() const { return open_; }

  std::optional<std::string> current_directory() override { return directory; }
  std::unique_ptr<file_replacement> replace_file(
      const std::string& path) override;

 private:
  class replacement;

  file_step failing_ = file_step::none;
  std::size_t nth_write_ = 0;
  int open_ = 0;
};

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
