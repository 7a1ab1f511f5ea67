// One row of the record table, built in place: the code that every way of
// listing the table shares, so that each gives the same bytes.

#ifndef RECORDS_APP_OUTPUT_TABLE_ROW_H_
#define RECORDS_APP_OUTPUT_TABLE_ROW_H_

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/score_format.h"
#include "records/student_record.h"
#include "util/byte_scan.h"

namespace records_app {

namespace table_row_internal {

inline constexpr std::size_t kLongestNumber = 11;

// Widths are minimums in bytes: a longer value pushes the row to the right.
// The value is copied, then `Width` blanks behind it, both of a size fixed
// at compile time, so that no copy depends on the value's length; what lies
// past the column's end is overwritten by the next column.
template <std::size_t Width>
char* put_padded(char* out, std::int32_t value) {
  char* end = std::to_chars(out, out + kLongestNumber, value).ptr;
  std::memset(end, ' ', Width);
  return std::max(end, out + Width);
}

// The length of a text field: its bytes up to the first zero byte, the one
// byte below 1.
template <std::size_t N>
std::size_t text_length(const char (&field)[N]) {
  return static_cast<std::size_t>(
      find_byte_below<1>(field, field + N, every_byte{}) - field);
}

// A text field's whole array is copied, zero byte and what follows it
// included, and then blanked from its end.
template <std::size_t Width, std::size_t N>
char* put_padded(char* out, const char (&field)[N]) {
  static_assert(N >= Width);
  std::size_t length = text_length(field);
  std::memcpy(out, field, N);
  std::memset(out + length, ' ', Width);
  return out + std::max(length, Width);
}

}  // namespace table_row_internal

// Room for the longest row: both numbers with a sign and ten digits, every
// text field full, the longest score and the line end (CR LF).
inline constexpr std::size_t kLongestRow =
    2 * table_row_internal::kLongestNumber + sizeof(student_record::name) +
    sizeof(student_record::sex) + sizeof(student_record::birthday) +
    sizeof(student_record::address) + sizeof(student_record::phone) +
    kLongestScore + 2;
// A column is written with fixed-size copies that may reach this far past
// the row's end; later columns overwrite what lies past each one.
inline constexpr std::size_t kRowSlack = 64;
static_assert(kRowSlack >= kScoreRoom - kLongestScore);

// Writes one row without its line end into `out`, which has room for
// kLongestRow + kRowSlack bytes; gives its end. A row holds no line end of
// its own (a text field holds a token, never whitespace), so it needs no
// scan for one.
inline char* format_row(char* out, const student_record& record) {
  using table_row_internal::put_padded;
  out = put_padded<8>(out, record.number);
  out = put_padded<8>(out, record.name);
  out = put_padded<8>(out, record.age);
  out = put_padded<8>(out, record.sex);
  out = put_padded<12>(out, record.birthday);
  out = put_padded<12>(out, record.address);
  out = put_padded<12>(out, record.phone);
  return out + put_score(record.score, out);
}

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_TABLE_ROW_H_
