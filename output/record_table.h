// The one format in which records are shown: a header, a rule, one
// fixed-width row a record and a closing rule. Every way of listing it, the
// whole list or a search's matches, builds its rows in place with format_row
// (output/table_row.h), so each gives the same bytes.

#ifndef RECORDS_APP_OUTPUT_RECORD_TABLE_H_
#define RECORDS_APP_OUTPUT_RECORD_TABLE_H_

#include <cstddef>
#include <string>

#include "console/text_writer.h"
#include "records/record_list.h"
#include "records/student_record.h"

namespace records_app {

// The console's first rule has no line end, so the first row follows it on
// the same line; the report file's has one. Neither closing rule has one.
enum class table_form { console, file };

// Writes the table of `records`. An empty list has no table: the console
// form writes the empty-list line instead, and the file form nothing.
void print_record_table(text_writer& out, const record_list& records,
                        table_form form);

// Writes the console form of the table of the records of `records` that
// `selected(record)` accepts, in list order: header, rule, their rows,
// rule, even when none is accepted. The records are not copied, so a search
// over a long list needs no memory of its own.
template <typename Selected>
void print_selected_table(text_writer& out, const record_list& records,
                          const Selected& selected);

// Writes `count` rows, each with its CR LF, from the record at `first` on.
void print_rows(text_writer& out, record_list::const_iterator first,
                std::size_t count);

// Writes the row of `record` with its CR LF, built in place in `out`.
void print_row(text_writer& out, const student_record& record);

// One row with its line end ('\n'): every column left-aligned and filled
// with blanks to its width (the score right-aligned), nothing cut.
std::string record_row(const student_record& record);

namespace record_table_internal {

// The header and the first rule of the table in `form`.
void write_table_top(text_writer& out, table_form form);
// The closing rule.
void write_table_bottom(text_writer& out);

}  // namespace record_table_internal

template <typename Selected>
void print_selected_table(text_writer& out, const record_list& records,
                          const Selected& selected) {
  record_table_internal::write_table_top(out, table_form::console);
  for (const student_record& record : records) {
    if (selected(record)) print_row(out, record);
  }
  record_table_internal::write_table_bottom(out);
}

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_RECORD_TABLE_H_
