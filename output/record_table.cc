#include "output/record_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "output/output_texts.h"
#include "output/score_format.h"

namespace records_app {

namespace {

// Widths are minimums in bytes: a longer value pushes the row to the right.
void append_padded(std::string& row, std::string_view value,
                   std::size_t width) {
  row.append(value);
  if (value.size() < width) row.append(width - value.size(), ' ');
}

// A text field is its bytes up to the first zero byte.
template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
  return std::string_view(field, std::find(field, field + N, '\0') - field);
}

void append_padded(std::string& row, std::int32_t value, std::size_t width) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;  // eleven characters always suffice
  append_padded(row, std::string_view(digits, end - digits), width);
}

// Appends one row with its line end.
void append_row(std::string& row, const student_record& record) {
  append_padded(row, record.number, 8);
  append_padded(row, text_of(record.name), 8);
  append_padded(row, record.age, 8);
  append_padded(row, text_of(record.sex), 8);
  append_padded(row, text_of(record.birthday), 12);
  append_padded(row, text_of(record.address), 12);
  append_padded(row, text_of(record.phone), 12);
  row.append(format_score(record.score));
  row.push_back('\n');
}

}  // namespace

std::string record_row(const student_record& record) {
  std::string row;
  append_row(row, record);
  return row;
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
  // One buffer for all rows: a long table costs no allocation a row.
  std::string row;
  for (const student_record& record : records) {
    row.clear();
    append_row(row, record);
    out.write(row);
  }
  out.write(texts::kTableRule);
}

}  // namespace records_app
