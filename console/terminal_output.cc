#include "console/terminal_output.h"

#include <utility>

#include "util/find_word.h"
#include "util/gbk_to_unicode.h"
#include "util/put_utf8.h"

namespace records_app {

namespace {

// The character sets of the locales, as the C library spells them, in
// lower case: the comparison lowers the locale's.
struct charset_entry {
  std::string_view word;
  screen_kind kind;
};
constexpr charset_entry kCharsets[] = {
    {"gbk", screen_kind::gbk_terminal},
    {"gb18030", screen_kind::gbk_terminal},
    {"gb2312", screen_kind::gbk_terminal},
    {"euc-cn", screen_kind::gbk_terminal},
    {"cp936", screen_kind::gbk_terminal},
    {"utf-8", screen_kind::utf8_terminal},
    {"utf8", screen_kind::utf8_terminal},
    {"ansi_x3.4-1968", screen_kind::utf8_terminal},
    {"ascii", screen_kind::utf8_terminal},
    {"us-ascii", screen_kind::utf8_terminal},
    {"", screen_kind::utf8_terminal},
};

// U+FFFD, shown on a UTF-8 terminal for a byte that is no GBK character.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Long enough for any question; a longer line is not one.
constexpr std::size_t kLongestOpenLine = 1024;

}  // namespace

screen_kind screen_for_charset(std::string_view charset, bool& known) {
  const charset_entry* entry = find_word(kCharsets, charset);
  known = entry != nullptr;
  return known ? entry->kind : screen_kind::utf8_terminal;
}

terminal_output::terminal_output(byte_sink& screen, screen_kind kind,
                                 std::function<int()> columns)
    : screen_(screen), kind_(kind), columns_(std::move(columns)) {}

bool terminal_output::write_all(std::string_view bytes) {
  keep_line(bytes);
  if (kind_ == screen_kind::not_a_terminal) return screen_.write_all(bytes);
  // Read at every write, so that a resized window is followed.
  wrap_ = columns_ && columns_() > kScreenColumns;
  out_.clear();
  for (char c : bytes) step(static_cast<unsigned char>(c));
  return out_.empty() || screen_.write_all(out_);
}

void terminal_output::echoed(std::string_view typed) {
  keep_line(typed);
  unsigned char held = lead_;
  std::size_t end = typed.rfind('\n');
  if (end != std::string_view::npos) {
    column_ = 0;
    held = 0;
    typed.remove_prefix(end + 1);
  }
  // The terminal shows what is typed, not the program: only the cursor's
  // column is followed, and what the steps make is dropped (each write
  // sets its own wrap and starts a new output).
  wrap_ = false;
  lead_ = 0;
  for (char c : typed) step(static_cast<unsigned char>(c));
  if (lead_ != 0) column_ += 2;
  lead_ = held;
  out_.clear();
}

void terminal_output::keep_line(std::string_view bytes) {
  std::size_t end = bytes.rfind('\n');
  if (end != std::string_view::npos) {
    open_line_.assign(bytes.substr(end + 1));
  } else {
    open_line_.append(bytes);
  }
  if (open_line_.size() > kLongestOpenLine) open_line_.clear();
}

void terminal_output::step(unsigned char byte) {
  if (lead_ != 0) {
    unsigned char lead = lead_;
    lead_ = 0;
    if (char32_t code_point = gbk_code_point(lead, byte)) {
      const char raw[2] = {static_cast<char>(lead), static_cast<char>(byte)};
      put_character(code_point, raw, 2);
      return;
    }
    // No character: the lead byte stands alone, and this byte is read
    // afresh.
    put_unknown(lead);
  }
  if (byte < 0x80) {
    put_ascii(byte);
  } else if (byte == 0x80) {
    const char raw[1] = {static_cast<char>(byte)};
    put_character(kGbkEuroSign, raw, 1);
  } else if (byte == 0xFF) {
    put_unknown(byte);
  } else {
    lead_ = byte;
  }
}

void terminal_output::start_row_for(int width) {
  // What does not fit on the 80-column line starts the next.
  if (wrap_ && column_ + width > kScreenColumns) {
    out_ += "\r\n";
    column_ = 0;
  }
}

void terminal_output::put_ascii(unsigned char byte) {
  if (byte == '\r' || byte == '\n') {
    column_ = 0;
  } else if (byte == '\t') {
    start_row_for(1);
    column_ = (column_ / 8 + 1) * 8;
  } else if (byte == '\b') {
    if (column_ > 0) --column_;
  } else if (byte >= 0x20 && byte != 0x7F) {
    start_row_for(1);
    ++column_;
  }
  out_ += static_cast<char>(byte);
}

void terminal_output::put_character(char32_t code_point, const char* raw,
                                    int width) {
  start_row_for(width);
  column_ += width;
  if (kind_ == screen_kind::utf8_terminal) {
    char utf8[kLongestUtf8];
    out_.append(utf8, put_utf8(code_point, utf8));
  } else {
    out_.append(raw, static_cast<std::size_t>(width));
  }
}

void terminal_output::put_unknown(unsigned char byte) {
  const char raw[1] = {static_cast<char>(byte)};
  put_character(kReplacementCharacter, raw, 1);
}

}  // namespace records_app
