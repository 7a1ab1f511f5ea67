// The GBK that every text of the program is written in, as a table from
// Unicode code points to GBK codes: the data file's reader turns a UTF-8
// file's fields into GBK with it, the same on every system. It is made by
// scripts/make-gbk-table, which says where its characters come from.

#ifndef RECORDS_APP_UTIL_GBK_TABLE_H_
#define RECORDS_APP_UTIL_GBK_TABLE_H_

#include <cstdint>

namespace records_app {

// The GBK code of a code point from U+0080 on: a two-byte code (lead byte
// 0x81-0xFE, the high byte of the value) or the single byte 0x80 for U+20AC;
// 0 when GBK lacks the character. Below U+0080, GBK is ASCII.
std::uint16_t gbk_code(char32_t code_point);

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_GBK_TABLE_H_
