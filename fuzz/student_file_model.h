// A second, plain account of the data file's rules, written from their
// description: the whole file is split into lines and fields first and each
// field is then judged on its own. The reader in records/ does the same a
// byte at a time; the fuzz targets compare the two.

#ifndef RECORDS_APP_FUZZ_STUDENT_FILE_MODEL_H_
#define RECORDS_APP_FUZZ_STUDENT_FILE_MODEL_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/session_model.h"

namespace records_app::fuzz {

struct file_verdict {
  bool good = false;
  // For a bad file: the line, and "header", "count" or the field's index
  // (0 to 7) as text.
  std::size_t line = 0;
  std::string what;
  std::vector<model_record> records;
};

file_verdict judge_file(std::string_view bytes);

// The file the program must write for `records`.
std::string file_of(const std::vector<model_record>& records);

}  // namespace records_app::fuzz

#endif  // RECORDS_APP_FUZZ_STUDENT_FILE_MODEL_H_
