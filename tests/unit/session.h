// Runs the program's dialogues over an in-memory console.

#ifndef RECORDS_APP_TESTS_UNIT_SESSION_H_
#define RECORDS_APP_TESTS_UNIT_SESSION_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "system/byte_source.h"
#include "tests/support/line_ends.h"

namespace records_app::testing {

// Gives its bytes `chunk` at a time, as a pipe or a typing user might.
class memory_source : public byte_source {
 public:
  explicit memory_source(std::string bytes, std::size_t chunk = 1 << 16)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::ptrdiff_t read_some(char* buffer, std::size_t size) override;
  std::size_t reads() const { return reads_; }

  // After its bytes, every read fails instead of finding the end.
  void fail_after_bytes() { fail_ = true; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  bool fail_ = false;
  std::size_t pos_ = 0;
  std::size_t reads_ = 0;
};

// Keeps what is written; fails every write once `limit` bytes are reached.
class memory_sink : public byte_sink {
 public:
  explicit memory_sink(std::size_t limit = std::string::npos) : limit_(limit) {}
  bool write_all(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }
  std::size_t writes() const { return writes_; }

 private:
  std::string bytes_;
  std::size_t limit_;
  std::size_t writes_ = 0;
};

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_UNIT_SESSION_H_
