// What the program writes, as a terminal should get it. The program's
// bytes are GBK, drawn for a console of 80 columns: a UTF-8 terminal gets
// them in UTF-8, and a terminal wider than 80 columns gets a line end
// where that console's line would have filled, so the screens look the
// same on any width. What is not a terminal gets the bytes unchanged.

#ifndef RECORDS_APP_CONSOLE_TERMINAL_OUTPUT_H_
#define RECORDS_APP_CONSOLE_TERMINAL_OUTPUT_H_

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace records_app {

// How the bytes reach what standard output is.
enum class screen_kind {
  not_a_terminal,  // a pipe, a file, a device: every byte unchanged
  gbk_terminal,    // shows GBK itself
  utf8_terminal,   // shows UTF-8
};

// What a character set named by the C library (nl_langinfo(CODESET)) means
// for the terminal: the GB sets show GBK as it is; UTF-8, and ASCII, which
// cannot show Chinese at all, take UTF-8. `known` is false for any other
// set, which gets UTF-8 too.
screen_kind screen_for_charset(std::string_view charset, bool& known);

// The width of the console the screens are drawn for.
inline constexpr int kScreenColumns = 80;

class terminal_output : public byte_sink {
 public:
  // `columns` gives the terminal's width now, or 0 when it cannot tell.
  terminal_output(byte_sink& screen, screen_kind kind,
                  std::function<int()> columns);

  bool write_all(std::string_view bytes) override;

  // What the terminal showed of the bytes typed at it (as GBK): its echo
  // moves the cursor as output would, and a line end leaves it at the
  // start of a row.
  void echoed(std::string_view typed);

  // The bytes of the line written last, from its start (no more than a
  // screen's width or so): the question before the cursor.
  const std::string& open_line() const { return open_line_; }

 private:
  void step(unsigned char byte);
  // Ends the row first where `width` more columns would pass column 80 of
  // a wider terminal.
  void start_row_for(int width);
  void put_ascii(unsigned char byte);
  // A character of `width` columns whose GBK is `width` bytes at `raw`.
  void put_character(char32_t code_point, const char* raw, int width);
  // A byte that is no character.
  void put_unknown(unsigned char byte);
  void keep_line(std::string_view bytes);

  byte_sink& screen_;
  screen_kind kind_;
  std::function<int()> columns_;
  bool wrap_ = false;
  // The cursor's column as the 80-column console counts it: one per ASCII
  // byte, two per GBK character.
  int column_ = 0;
  // The first byte of a two-byte character whose second byte is still to
  // come.
  unsigned char lead_ = 0;
  std::string out_;
  std::string open_line_;
};

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_TERMINAL_OUTPUT_H_
