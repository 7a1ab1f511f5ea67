// Writes a record list as the data file (data_file/student_file.h), which
// data_file/student_file_reader.h reads back to the same records.

#ifndef RECORDS_APP_DATA_FILE_STUDENT_FILE_WRITER_H_
#define RECORDS_APP_DATA_FILE_STUDENT_FILE_WRITER_H_

#include <string>

#include "records/record_list.h"
#include "records/student_record.h"
#include "system/file_system.h"

namespace records_app {

// Writes the header and one line a record into `file`, each line ending in
// CR LF, and commits it.
[[nodiscard]] commit_result write_student_file(file_replacement& file,
                                               const record_list& records);

// One record's line with its CR LF: integers in decimal, texts up to their
// first zero byte (in quotes, with each quote doubled, where they hold a
// comma or a quote), the score as the shortest text that reads back as the
// same float.
void append_student_line(std::string& line, const student_record& record);

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_STUDENT_FILE_WRITER_H_
