// What the reader of a data file says about the first line that breaks its
// rules: which line, what in it, and why.

#ifndef RECORDS_APP_DATA_FILE_FILE_FAULT_H_
#define RECORDS_APP_DATA_FILE_FILE_FAULT_H_

#include <cstddef>

#include "records/record_field.h"

namespace records_app {

// Where: what the message names as wrong in the line.
enum class file_fault_place {
  header,       // line 1 is not the header
  field_count,  // a line that does not split into exactly eight fields
  field,        // the first wrong field of a line
};

// Why: the first rule that the line, or its wrong field, breaks.
enum class file_fault_cause {
  not_labels,        // line 1 is not the eight labels
  not_eight_fields,  // `count` fields, not eight
  quoting,           // a quote out of place
  not_utf8,          // in a UTF-8 file, a field that is not UTF-8
  not_in_gbk,        // in a UTF-8 or UTF-16 file, a character that GBK lacks
  not_integer,       // number or age: not a sign and digits
  out_of_range,      // number or age: outside the signed 32-bit range
  zero_byte,         // a text with a zero byte
  too_long,          // a text of `count` bytes, more than `limit`
  not_number,        // a score that is not a number
  open_quote,        // a quote still open where the line ends
  not_utf16,         // in a UTF-16 file, a field that is not UTF-16
};
inline constexpr int kFaultCauseCount = 12;

struct file_fault {
  std::size_t line = 0;  // counted from 1, empty lines included
  file_fault_place place = file_fault_place::header;
  record_field field = record_field::number;  // for file_fault_place::field
  file_fault_cause cause = file_fault_cause::not_labels;
  // For field_count, the line's fields; for too_long, the text's bytes and
  // its most bytes.
  std::size_t count = 0;
  std::size_t limit = 0;
};

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_FILE_FAULT_H_
