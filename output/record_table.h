// The one format in which records are shown: a header, a rule, one
// fixed-width row a record and a closing rule.

#ifndef RECORDS_APP_OUTPUT_RECORD_TABLE_H_
#define RECORDS_APP_OUTPUT_RECORD_TABLE_H_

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

// One row with its line end: every column left-aligned and filled with
// blanks to its width (the score right-aligned), nothing cut.
std::string record_row(const student_record& record);

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_RECORD_TABLE_H_
