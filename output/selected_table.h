// The record table of some records of a list only: those a search found.

#ifndef RECORDS_APP_OUTPUT_SELECTED_TABLE_H_
#define RECORDS_APP_OUTPUT_SELECTED_TABLE_H_

#include <functional>

#include "console/text_writer.h"
#include "records/record_list.h"
#include "records/student_record.h"

namespace records_app {

// Writes the console form of the table of the records of `records` that
// `selected` accepts, in list order: header, rule, their rows, rule. The
// records are not copied, so a search over a long list needs no memory of
// its own.
void print_selected_table(
    text_writer& out, const record_list& records,
    const std::function<bool(const student_record&)>& selected);

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_SELECTED_TABLE_H_
