#include "console/terminal_input.h"

#include <cstring>

#include "console/terminal_texts.h"

namespace records_app {

namespace {
// A terminal gives one line a read; a line longer than this comes in
// pieces, each converted as it comes.
constexpr std::size_t kRawSize = 1 << 12;
}  // namespace

terminal_input::terminal_input(byte_source& keyboard, bool utf8,
                               terminal_output& screen)
    : keyboard_(keyboard), utf8_(utf8), screen_(screen), raw_(kRawSize) {}

std::ptrdiff_t terminal_input::read_some(char* buffer, std::size_t size) {
  while (ready_pos_ == ready_.size()) {
    if (ended_) return 0;
    ready_.clear();
    ready_pos_ = 0;
    line_start_ = 0;
    // The question is what was written last, before the answer's echo.
    std::string question = screen_.open_line();
    std::ptrdiff_t n = keyboard_.read_some(raw_.data(), raw_.size());
    if (n < 0) return -1;
    if (n == 0) {
      // A character cut short by the end is not UTF-8: its bytes pass.
      pass_pending();
      if (refusing_) end_line();
      ended_ = true;
      continue;
    }
    if (!refusing_) question_ = std::move(question);
    convert(raw_.data(), static_cast<std::size_t>(n));
    screen_.echoed(ready_);
  }
  std::size_t n = ready_.size() - ready_pos_;
  if (n > size) n = size;
  std::memcpy(buffer, ready_.data() + ready_pos_, n);
  ready_pos_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

void terminal_input::convert(const char* bytes, std::size_t size) {
  if (!utf8_) {
    // A GBK terminal types the program's own bytes: no line is refused.
    ready_.append(bytes, size);
    return;
  }
  for (std::size_t i = 0; i < size; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80 && pending_.empty()) {
      if (!refusing_) ready_ += static_cast<char>(byte);
      if (byte == '\n') end_line();
      continue;
    }
    take(byte);
  }
}

void terminal_input::take(unsigned char byte) {
  for (;;) {
    pending_ += static_cast<char>(byte);
    switch (converter_.take(byte)) {
      case utf8_to_gbk::step::more:
        return;
      case utf8_to_gbk::step::character:
        if (!refusing_) ready_.append(converter_.gbk(), converter_.gbk_size());
        pending_.clear();
        return;
      case utf8_to_gbk::step::not_in_gbk:
        // The whole line goes: what was typed of it so far, and the rest.
        refusing_ = true;
        ready_.resize(line_start_);
        pending_.clear();
        return;
      case utf8_to_gbk::step::not_utf8:
        break;
    }
    // The bytes before this one pass as they are, and this one is read
    // afresh: alone, or as the start of a character.
    converter_ = utf8_to_gbk();
    pending_.pop_back();
    if (pending_.empty()) {
      if (!refusing_) ready_ += static_cast<char>(byte);
      return;
    }
    pass_pending();
    if (byte < 0x80) {
      if (!refusing_) ready_ += static_cast<char>(byte);
      if (byte == '\n') end_line();
      return;
    }
  }
}

void terminal_input::pass_pending() {
  if (!refusing_) ready_ += pending_;
  pending_.clear();
  converter_ = utf8_to_gbk();
}

void terminal_input::end_line() {
  if (refusing_) {
    refusing_ = false;
    // The line's echo has ended its row; the question is asked again
    // below the message.
    screen_.echoed("\n");
    std::string again(texts::kNotInGbk);
    again += "\r\n";
    again += question_;
    (void)screen_.write_all(again);
  }
  line_start_ = ready_.size();
}

}  // namespace records_app
