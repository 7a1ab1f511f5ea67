#include "output/record_table.h"

#include <algorithm>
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
// text field full, the longest score and the line end.
constexpr std::size_t kLongestNumber = 11;
constexpr std::size_t kLongestRow =
    2 * kLongestNumber + sizeof(student_record::name) +
    sizeof(student_record::sex) + sizeof(student_record::birthday) +
    sizeof(student_record::address) + sizeof(student_record::phone) +
    kLongestScore + 1;

// Widths are minimums in bytes: a longer value pushes the row to the right.
// The column is blanked first so that one copy of the value finishes it.
template <std::size_t Width>
char* put_padded(char* out, const char* value, std::size_t length) {
  std::memset(out, ' ', Width);
  std::memcpy(out, value, length);
  return out + (length < Width ? Width : length);
}

template <std::size_t Width>
char* put_padded(char* out, std::int32_t value) {
  char digits[kLongestNumber];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  return put_padded<Width>(out, digits,
                           static_cast<std::size_t>(result.ptr - digits));
}

// A text field is its bytes up to the first zero byte.
template <std::size_t Width, std::size_t N>
char* put_padded(char* out, const char (&field)[N]) {
  const void* end = std::memchr(field, '\0', N);
  std::size_t length =
      end == nullptr ? N : static_cast<const char*>(end) - field;
  return put_padded<Width>(out, field, length);
}

// Writes one row with its line end into `row`; gives its length.
std::size_t put_row(char (&row)[kLongestRow], const student_record& record) {
  char* out = row;
  out = put_padded<8>(out, record.number);
  out = put_padded<8>(out, record.name);
  out = put_padded<8>(out, record.age);
  out = put_padded<8>(out, record.sex);
  out = put_padded<12>(out, record.birthday);
  out = put_padded<12>(out, record.address);
  out = put_padded<12>(out, record.phone);
  out += put_score(record.score, out);
  *out++ = '\n';
  return static_cast<std::size_t>(out - row);
}

}  // namespace

std::string record_row(const student_record& record) {
  char row[kLongestRow];
  return {row, put_row(row, record)};
}

void print_record_table(text_writer& out, const record_list& records,
                        table_form form) {
  if (records.list_is_empty()) {
    if (form == table_form::console) out.write(texts::kEmptyList);
    return;
  }
  out.write(texts::kTableHeader);
  out.write(texts::kTableRule);
  if (form == table_form::file) out.write("\n");
  char row[kLongestRow];
  for (const student_record& record : records) {
    out.write(std::string_view(row, put_row(row, record)));
  }
  out.write(texts::kTableRule);
}

}  // namespace records_app
