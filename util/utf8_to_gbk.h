// Turns the UTF-8 of a data file saved that way into the GBK that the
// program's texts are in, by the one table of util/gbk_table.h. Valid
// UTF-8 is the standard's: no overlong form, no surrogate, nothing past
// U+10FFFF, no sequence cut short.

#ifndef RECORDS_APP_UTIL_UTF8_TO_GBK_H_
#define RECORDS_APP_UTIL_UTF8_TO_GBK_H_

#include <cstddef>
#include <cstdint>

#include "util/gbk_table.h"

namespace records_app {

// Reads UTF-8 a byte at a time and gives each character's GBK bytes.
class utf8_to_gbk {
 public:
  enum class step {
    more,        // a character goes on
    character,   // one character is complete; its GBK bytes are in gbk()
    not_utf8,    // the byte cannot stand here
    not_in_gbk,  // a character GBK lacks is complete
  };

  step take(unsigned char byte) {
    if (needed_ == 0) return first_byte(byte);
    if (byte < low_ || byte > high_) return step::not_utf8;
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    low_ = 0x80;
    high_ = 0xBF;
    if (--needed_ > 0) return step::more;
    return character(gbk_code(code_point_));
  }

  // The GBK bytes of the character completed last: one or two.
  const char* gbk() const { return gbk_; }
  std::size_t gbk_size() const { return gbk_size_; }

  // False while a character is unfinished: at a text's end it is not UTF-8.
  bool between_characters() const { return needed_ == 0; }

 private:
  step first_byte(unsigned char byte) {
    if (byte < 0x80) {
      code_point_ = byte;
      return character(byte);
    }
    // The lead byte tells how many bytes follow, and the second byte's
    // range keeps out overlong forms, surrogates and code points past
    // U+10FFFF.
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      code_point_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      code_point_ = byte & 0x0Fu;
      if (byte == 0xE0) low_ = 0xA0;
      if (byte == 0xED) high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      code_point_ = byte & 0x07u;
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;
    } else {
      return step::not_utf8;
    }
    return step::more;
  }

  step character(std::uint16_t code) {
    if (code_point_ >= 0x80 && code == 0) return step::not_in_gbk;
    if (code < 0x100) {
      gbk_[0] = static_cast<char>(code);
      gbk_size_ = 1;
    } else {
      gbk_[0] = static_cast<char>(code >> 8);
      gbk_[1] = static_cast<char>(code & 0xFF);
      gbk_size_ = 2;
    }
    return step::character;
  }

  char32_t code_point_ = 0;
  int needed_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
  char gbk_[2] = {};
  std::size_t gbk_size_ = 0;
};

// The UTF-8 text [p, end) as GBK into `out`, which has room for `room`
// bytes: the number of bytes written, or nothing (`room` + 1) when the text
// is not valid UTF-8, holds a character GBK lacks or needs more room.
inline std::size_t utf8_text_to_gbk(const char* p, const char* end, char* out,
                                    std::size_t room) {
  std::size_t n = 0;
  utf8_to_gbk converter;
  for (; p != end; ++p) {
    auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80 && converter.between_characters()) {
      if (n == room) return room + 1;
      out[n++] = *p;
      continue;
    }
    utf8_to_gbk::step step = converter.take(byte);
    if (step == utf8_to_gbk::step::more) continue;
    if (step != utf8_to_gbk::step::character ||
        room - n < converter.gbk_size()) {
      return room + 1;
    }
    for (std::size_t i = 0; i < converter.gbk_size(); ++i) {
      out[n++] = converter.gbk()[i];
    }
  }
  return converter.between_characters() ? n : room + 1;
}

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_UTF8_TO_GBK_H_
