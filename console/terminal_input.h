// What is typed at a terminal, as the reading rules should get it: GBK.
// A UTF-8 terminal's characters are turned into their GBK bytes; bytes
// that are not UTF-8 pass unchanged (a GBK terminal under a locale that
// says otherwise). A line that holds a character GBK lacks is refused
// whole: it never reaches the reading rules, and the terminal is told so
// and asked the same question again.

#ifndef RECORDS_APP_CONSOLE_TERMINAL_INPUT_H_
#define RECORDS_APP_CONSOLE_TERMINAL_INPUT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "console/terminal_output.h"
#include "system/byte_source.h"
#include "util/utf8_to_gbk.h"

namespace records_app {

class terminal_input : public byte_source {
 public:
  // `keyboard` gives the terminal's bytes, UTF-8 when `utf8`; `screen` is
  // where the program writes, told of each line's echo and given the
  // refusals.
  terminal_input(byte_source& keyboard, bool utf8, terminal_output& screen);

  std::ptrdiff_t read_some(char* buffer, std::size_t size) override;

 private:
  void convert(const char* bytes, std::size_t size);
  void take(unsigned char byte);
  void end_line();
  void pass_pending();

  byte_source& keyboard_;
  bool utf8_;
  terminal_output& screen_;
  std::vector<char> raw_;
  // Converted bytes not yet handed on, from ready_pos_.
  std::string ready_;
  std::size_t ready_pos_ = 0;
  // Where the line being typed starts in ready_.
  std::size_t line_start_ = 0;
  utf8_to_gbk converter_;
  // The bytes of the character being read, as they came.
  std::string pending_;
  // The line being read holds a character GBK lacks.
  bool refusing_ = false;
  // The question the refused line answered, to be asked again.
  std::string question_;
  bool ended_ = false;
};

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_TERMINAL_INPUT_H_
