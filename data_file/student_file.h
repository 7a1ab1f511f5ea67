// The data file that backs up a record list and restores it: one header
// line, then one line a record, the eight fields in record order separated
// by commas, texts in double quotes where they hold a comma or a quote. Its
// writer (data_file/student_file_writer.h) and its reader
// (data_file/student_file_reader.h) share these few facts about its form.

#ifndef RECORDS_APP_DATA_FILE_STUDENT_FILE_H_
#define RECORDS_APP_DATA_FILE_STUDENT_FILE_H_

#include <array>
#include <string_view>

namespace records_app {

// The first line, without its line end; the labels are GBK in the file.
inline constexpr std::string_view kStudentFileHeader =
    "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩";

// The header's labels, field by field, as a GBK file and a UTF-8 file hold
// them. A file saved by a spreadsheet in UTF-8 begins with these, or with
// the byte-order mark; the program itself writes only GBK.
inline constexpr std::array<std::string_view, 8> kGbkLabels = {
    "学号", "姓名", "年龄", "性别", "出生年月", "住址", "电话号码", "成绩",
};
inline constexpr std::array<std::u8string_view, 8> kUtf8Labels = {
    u8"学号",     u8"姓名", u8"年龄",     u8"性别",
    u8"出生年月", u8"住址", u8"电话号码", u8"成绩",
};
inline constexpr std::u8string_view kByteOrderMark = u8"\uFEFF";

inline constexpr char kFieldSeparator = ',';
inline constexpr char kQuote = '"';

// Scores beyond the float range are written, and read back, as these.
inline constexpr std::string_view kInfinity = "inf";
inline constexpr std::string_view kMinusInfinity = "-inf";

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_STUDENT_FILE_H_
