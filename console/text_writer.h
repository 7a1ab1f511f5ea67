// Writing texts with CR LF line ends, to the console or to a file.

#ifndef RECORDS_APP_CONSOLE_TEXT_WRITER_H_
#define RECORDS_APP_CONSOLE_TEXT_WRITER_H_

#include <string_view>

namespace records_app {

// Every line end ('\n') of a text goes out as CR LF; every other byte goes out
// unchanged. A derived writer decides where the bytes go.
class text_writer {
 public:
  virtual ~text_writer() = default;

  void write(std::string_view text);

 protected:
  virtual void write_bytes(std::string_view bytes) = 0;
};

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_TEXT_WRITER_H_
