// The rows of the record table, written one after the other.

#ifndef RECORDS_APP_OUTPUT_TABLE_ROWS_H_
#define RECORDS_APP_OUTPUT_TABLE_ROWS_H_

#include <cstddef>

#include "console/text_writer.h"
#include "records/record_list.h"

namespace records_app {

// Writes `count` rows, each with its CR LF, from the record at `first` on.
void write_rows(text_writer& out, record_list::const_iterator first,
                std::size_t count);

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_TABLE_ROWS_H_
