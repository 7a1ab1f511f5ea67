// The report file: the record table, for people to read. The program never
// reads it back.

#ifndef RECORDS_APP_OUTPUT_REPORT_H_
#define RECORDS_APP_OUTPUT_REPORT_H_

#include "records/record_list.h"
#include "system/file_system.h"

namespace records_app {

// Writes the file form of the table of `records` into `file` and commits it;
// an empty list gives an empty file.
[[nodiscard]] commit_result write_report(file_replacement& file,
                                         const record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_REPORT_H_
