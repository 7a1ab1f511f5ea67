// The data file that backs up a record list and restores it: one header
// line, then one line a record, the eight fields in record order separated
// by commas, texts in double quotes where they hold a comma or a quote. Its
// writer (data_file/student_file_writer.h) and its reader
// (data_file/student_file_reader.h) share these few facts about its form.

#ifndef RECORDS_APP_DATA_FILE_STUDENT_FILE_H_
#define RECORDS_APP_DATA_FILE_STUDENT_FILE_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "records/record_field.h"

namespace records_app {

// The separator the program writes. A file saved by a spreadsheet or a
// script may use a tab or a semicolon instead; line 1 tells which.
inline constexpr char kFieldSeparator = ',';
inline constexpr auto kFieldSeparators =
    std::to_array<char>({kFieldSeparator, '\t', ';'});
inline constexpr char kQuote = '"';

namespace internal {
inline constexpr std::size_t kHeaderSize = [] {
  std::size_t n = kFieldLabels.size() - 1;
  for (std::string_view label : kFieldLabels) n += label.size();
  return n;
}();
inline constexpr std::array<char, kHeaderSize> kHeaderBytes = [] {
  std::array<char, kHeaderSize> out{};
  std::size_t at = 0;
  for (std::string_view label : kFieldLabels) {
    if (at != 0) out[at++] = kFieldSeparator;
    for (char c : label) out[at++] = c;
  }
  return out;
}();
}  // namespace internal

// The first line, without its line end: the labels, GBK as the program
// writes it.
inline constexpr std::string_view kStudentFileHeader = {
    internal::kHeaderBytes.data(), internal::kHeaderBytes.size()};

// The byte-order marks that tell a file's encoding before its first line.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// Scores beyond the float range are written, and read back, as these.
inline constexpr std::string_view kInfinity = "inf";
inline constexpr std::string_view kMinusInfinity = "-inf";

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_STUDENT_FILE_H_
