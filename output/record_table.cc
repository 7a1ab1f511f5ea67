/*
 * Lays out records as a text table: top, one row a record and closing rule go to a text_writer in
 * that order, each row formatted in space reserved from the writer.
 */
#include "output/record_table.h"

#include <string>

#include "output/output_texts.h"
#include "output/table_row.h"

namespace records_app {

// print_row reserves a row and its slack in one call, so a format grown past the largest piece
// must fail to build.
static_assert(kLongestRow + kRowSlack <= text_writer::kLargestPiece);

namespace record_table_internal {

void write_table_top(text_writer& out, table_form form) {
  out.write(texts::kTableHeader);
  out.write(texts::kTableRule);
  if (form == table_form::file) out.write("\n");
}

void write_table_bottom(text_writer& out) { out.write(texts::kTableRule); }

}  // namespace record_table_internal

void print_row(text_writer& out, const student_record& record) {
  // The row and its line end, built in place and handed on as two pieces.
  char* row = out.reserve(kLongestRow + kRowSlack);
  char* end = format_row(row, record);
  out.commit(row, end);
  // Past the committed row but still inside the reservation, so the slack must cover two bytes.
  end[0] = '\r';
  end[1] = '\n';
  out.commit(end, end + 2);
}

void print_rows(text_writer& out, record_list::const_iterator first,
                std::size_t count) {
  // The list's end is not checked: `count` must not exceed the records from `first` on.
  for (; count != 0; --count, ++first) print_row(out, *first);
}

std::string record_row(const student_record& record) {
  char row[kLongestRow + kRowSlack];
  char* end = format_row(row, record);
  *end++ = '\n';
  return {row, end};
}

void print_record_table(text_writer& out, const record_list& records,
                        table_form form) {
  if (records.list_is_empty()) {
    if (form == table_form::console) out.write(texts::kEmptyList);
    return;
  }
  record_table_internal::write_table_top(out, form);
  print_rows(out, records.begin(), records.size());
  record_table_internal::write_table_bottom(out);
}

}  // namespace records_app
