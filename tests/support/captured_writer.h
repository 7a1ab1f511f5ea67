// A text writer that keeps every byte as it would reach the console or a
// file, for tests of what is written.

#ifndef RECORDS_APP_TESTS_SUPPORT_CAPTURED_WRITER_H_
#define RECORDS_APP_TESTS_SUPPORT_CAPTURED_WRITER_H_

#include <string>
#include <string_view>

#include "console/text_writer.h"

namespace records_app::testing {

class captured_writer : public text_writer {
 public:
  const std::string& bytes() const { return bytes_; }

 protected:
  void write_bytes(std::string_view bytes) override { bytes_.append(bytes); }

 private:
  std::string bytes_;
};

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_CAPTURED_WRITER_H_
