// A second, plain account of the data file's rules, written from their
// description: the whole file is split into lines and fields first and each
// field is then judged on its own. The reader in data_file/ does the same a
// byte at a time; the fuzz targets compare the two.

#ifndef RECORDS_APP_FUZZ_STUDENT_FILE_MODEL_H_
#define RECORDS_APP_FUZZ_STUDENT_FILE_MODEL_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/session_model.h"

namespace records_app::fuzz {

struct file_verdict {
  bool good = false;
  // What the fields are turned from, "gbk", "utf-8" or "utf-16"; known
  // unless the header is bad.
  std::string encoding = "gbk";
  // For a bad file: the line, and "header", "count" or the field's index
  // (0 to 7) as text; why, as one of the words below; the number of fields
  // or the text's bytes, and the text's most bytes.
  std::size_t line = 0;
  std::string what;
  std::string why;
  std::size_t count = 0;
  std::size_t limit = 0;
  std::vector<model_record> records;
};

// The causes, in the order of the reader's file_fault_cause.
inline constexpr const char* kWhys[] = {
    "header",     "count",       "quoting",      "not utf-8",
    "not in gbk", "not integer", "out of range", "zero byte",
    "too long",   "not number",  "open quote",   "not utf-16",
};

file_verdict judge_file(std::string_view bytes);

// The file the program must write for `records`.
std::string file_of(const std::vector<model_record>& records);

// Another way a spreadsheet or a script saves the same records: the
// separator, the line end, an index column (pandas' empty label, or R's
// quoted one), and the encoding, "gbk", "utf-8" or "utf-16le"/"utf-16be"
// (these two with the byte-order mark).
struct file_form {
  char separator = ',';
  std::string line_end = "\r\n";
  std::string index;  // "", "pandas" or "r"
  std::string encoding = "gbk";
};
std::optional<std::string> file_of(const std::vector<model_record>& records,
                                   const file_form& form);

// UTF-8 as UTF-16 with its byte-order mark; a byte that is not UTF-8 is
// kept as a lone surrogate, which no UTF-16 holds.
std::string utf16_of(std::string_view utf8, bool big_endian);

// GBK bytes as UTF-8, by the program's table; none when a byte is not
// GBK. With `keep`, such a byte is kept as it is instead.
std::optional<std::string> gbk_to_utf8(std::string_view gbk, bool keep = false);

}  // namespace records_app::fuzz

#endif  // RECORDS_APP_FUZZ_STUDENT_FILE_MODEL_H_
