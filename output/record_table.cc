#include "output/record_table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "output/output_texts.h"
#include "output/score_format.h"

namespace records_app {

namespace {

// Room for the longest row: both numbers with a sign and ten digits, every
// text field full, the longest score and the line end (CR LF).
constexpr std::size_t kLongestNumber = 11;
constexpr std::size_t kLongestRow =
    2 * kLongestNumber + sizeof(student_record::name) +
    sizeof(student_record::sex) + sizeof(student_record::birthday) +
    sizeof(student_record::address) + sizeof(student_record::phone) +
    kLongestScore + 2;
// A column is written with fixed-size copies that may reach this far past
// the row's end; later columns overwrite what lies past each one.
constexpr std::size_t kRowSlack = 64;
static_assert(kRowSlack >= kScoreRoom - kLongestScore);
static_assert(kLongestRow + kRowSlack <= text_writer::kLargestPiece);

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

// The length of a text field: its bytes up to the first zero byte. Eight
// bytes are looked at a time; the values are mostly short.
template <std::size_t N>
std::size_t text_length(const char (&field)[N]) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    for (; i + 8 <= N; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, field + i, 8);
      // The lowest flag marks the first zero byte (a borrow may set flags
      // above it, never below).
      std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
      if (zeros != 0) {
        return i + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
      }
    }
  }
  while (i < N && field[i] != '\0') ++i;
  return i;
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

// Writes one row without its line end into `out`, which has room for
// kLongestRow + kRowSlack bytes; gives its end. A row holds no line end of
// its own (a text field holds a token, never whitespace), so it needs no
// scan for one.
char* put_row(char* out, const student_record& record) {
  out = put_padded<8>(out, record.number);
  out = put_padded<8>(out, record.name);
  out = put_padded<8>(out, record.age);
  out = put_padded<8>(out, record.sex);
  out = put_padded<12>(out, record.birthday);
  out = put_padded<12>(out, record.address);
  out = put_padded<12>(out, record.phone);
  return out + put_score(record.score, out);
}

}  // namespace

std::string record_row(const student_record& record) {
  char row[kLongestRow + kRowSlack];
  char* end = put_row(row, record);
  *end++ = '\n';
  return {row, end};
}

void print_record_table(text_writer& out, const record_list& records,
                        table_form form) {
  if (records.list_is_empty()) {
    if (form == table_form::console) out.write(texts::kEmptyList);
  } else {
    out.write(texts::kTableHeader);
    static_assert(has_no_line_end(texts::kTableRule));
    out.write_plain(texts::kTableRule);
    if (form == table_form::file) out.write_plain("\r\n");
    for (const student_record& record : records) {
      // The row and its line end, built in place and handed on as two
      // pieces.
      char* row = out.reserve(kLongestRow + kRowSlack);
      char* end = put_row(row, record);
      out.commit(row, end);
      end[0] = '\r';
      end[1] = '\n';
      out.commit(end, end + 2);
    }
    out.write_plain(texts::kTableRule);
  }
}

}  // namespace records_app
