// The way back from GBK to Unicode, for the terminal: made once, at its
// first use, from the one table of util/gbk_table.h, so that the two
// directions cannot disagree.

#ifndef RECORDS_APP_UTIL_GBK_TO_UNICODE_H_
#define RECORDS_APP_UTIL_GBK_TO_UNICODE_H_

#include <cstddef>

namespace records_app {

// The code point of the two-byte GBK code `lead` `trail` (lead 0x81-0xFE,
// trail 0x40-0xFE), or 0 when the table has no character of that code.
char32_t gbk_code_point(unsigned char lead, unsigned char trail);

// The single byte 0x80 is the euro sign; every other byte from 0x80 on
// starts a two-byte code.
inline constexpr char32_t kGbkEuroSign = 0x20AC;

// Writes the UTF-8 of `code_point` (below U+10000) to `out`, which has room
// for three bytes, and gives the count.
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
  out[0] = static_cast<char>(0xE0 | (code_point >> 12));
  out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 3;
}

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_GBK_TO_UNICODE_H_
