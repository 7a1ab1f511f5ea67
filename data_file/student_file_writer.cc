/*
 * Turns records into comma-separated lines and hands them to a file replacement.
 * append_student_line builds one line from the helpers above it, which only add to the end of the
 * string they are given. write_student_file sends the header and then the records through one
 * reused string, and commits after the last line.
 */
#include "data_file/student_file_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data_file/student_file.h"

namespace records_app {

namespace {

void append_integer(std::string& line, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  // to_chars writes no zero byte; result.ptr marks the end.
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  line.append(digits, result.ptr);
}

template <std::size_t N>
void append_text(std::string& line, const char (&field)[N]) {
  // A field filled to its last byte has no zero byte; the search stops at N and the whole array is
  // the text.
  const void* end = std::memchr(field, '\0', N);
  std::string_view text(
      field, end == nullptr ? N : static_cast<const char*>(end) - field);
  constexpr char kQuoted[] = {kFieldSeparator, kQuote};
  if (text.find_first_of(std::string_view(kQuoted, sizeof kQuoted)) ==
      std::string_view::npos) {
    line.append(text);
    return;
  }
  line.push_back(kQuote);
  // The text a"b comes out as "a""b", so a lone quote can only be the closing one.
  for (char c : text) {
    if (c == kQuote) line.push_back(kQuote);
    line.push_back(c);
  }
  line.push_back(kQuote);
}

void append_score(std::string& line, float value) {
  // to_chars writes "inf" and "-inf" too; they are named here because the
  // reader takes exactly these.
  if (std::isinf(value)) {
    line.append(value > 0 ? kInfinity : kMinusInfinity);
    return;
  }
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  line.append(text, result.ptr);
}

}  // namespace

void append_student_line(std::string& line, const student_record& record) {
  append_integer(line, record.number);
  line.push_back(kFieldSeparator);
  append_text(line, record.name);
  line.push_back(kFieldSeparator);
  append_integer(line, record.age);
  line.push_back(kFieldSeparator);
  append_text(line, record.sex);
  line.push_back(kFieldSeparator);
  append_text(line, record.birthday);
  line.push_back(kFieldSeparator);
  append_text(line, record.address);
  line.push_back(kFieldSeparator);
  append_text(line, record.phone);
  line.push_back(kFieldSeparator);
  append_score(line, record.score);
  line.append("\r\n");
}

commit_result write_student_file(file_replacement& file,
                                 const record_list& records) {
  std::string line(kStudentFileHeader);
  line.append("\r\n");
  file.write(line);
  for (const student_record& record : records) {
    line.clear();
    append_student_line(line, record);
    file.write(line);
  }
  return file.commit();
}

}  // namespace records_app
