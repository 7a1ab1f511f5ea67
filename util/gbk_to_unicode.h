// The way back from GBK to Unicode, for the terminal: made once, at its
// first use, from the one table of util/gbk_table.h, so that the two
// directions cannot disagree.

#ifndef RECORDS_APP_UTIL_GBK_TO_UNICODE_H_
#define RECORDS_APP_UTIL_GBK_TO_UNICODE_H_

namespace records_app {

// The code point of the two-byte GBK code `lead` `trail` (lead 0x81-0xFE,
// trail 0x40-0xFE), or 0 when the table has no character of that code.
char32_t gbk_code_point(unsigned char lead, unsigned char trail);

// The single byte 0x80 is the euro sign; every other byte from 0x80 on
// starts a two-byte code.
inline constexpr char32_t kGbkEuroSign = 0x20AC;

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_GBK_TO_UNICODE_H_
