// A code point written as UTF-8: for the terminal, and for a data file in
// UTF-16, which is read as UTF-8.

#ifndef RECORDS_APP_UTIL_PUT_UTF8_H_
#define RECORDS_APP_UTIL_PUT_UTF8_H_

#include <cstddef>

namespace records_app {

// The most bytes put_utf8 writes.
inline constexpr std::size_t kLongestUtf8 = 4;

// Writes the UTF-8 of `code_point` (at most U+10FFFF) to `out`, which has
// room for kLongestUtf8 bytes, and gives the count.
inline std::size_t put_utf8(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_PUT_UTF8_H_
