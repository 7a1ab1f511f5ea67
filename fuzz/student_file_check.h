// Reads one input as the data file students.csv and checks what must hold
// for any bytes at all; a broken rule is reported on standard error and ends
// the process with abort(), which the fuzzer records as a crash.

#ifndef RECORDS_APP_FUZZ_STUDENT_FILE_CHECK_H_
#define RECORDS_APP_FUZZ_STUDENT_FILE_CHECK_H_

#include <string_view>

namespace records_app::fuzz {

void check_student_file(std::string_view bytes);

}  // namespace records_app::fuzz

#endif  // RECORDS_APP_FUZZ_STUDENT_FILE_CHECK_H_
