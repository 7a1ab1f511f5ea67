// Reads the data file (data_file/student_file.h) back into a record list,
// strictly: a file that breaks any rule gives no record at all, and the
// first line that breaks one is named. Its writer lives beside it, in
// data_file/student_file_writer.h.
//
// The reading is three stages, as a log's framing is kept apart from its
// records:
// 1. Decode. The first bytes tell the encoding: the UTF-8 byte-order mark,
//    or UTF-16's, little- or big-endian (data_file/utf16_decoder.h), which
//    is dropped; without a mark, line 1 tells GBK from UTF-8.
// 2. Split. Lines end at LF, at CR LF, or at a CR no LF follows; the last
//    line may lack its line end. Each line is split into fields at the
//    separator line 1 chose (data_file/field_splitter.h).
// 3. Judge. Each field by its column's rule (data_file/field_judge.h), then
//    the line's record.
//
// The rules of the lines:
// - Line 1 is the header: its first eight fields, unquoted, are the eight
//   labels, and any field past them is empty. The separator, and for a
//   file without a mark the encoding (GBK first, then UTF-8), are the pair
//   that makes it so: the comma, the tab or the semicolon.
// - A header whose first field is empty, and the labels after it, as
//   pandas and R write an index, makes every line's first field an index:
//   it is left out before the line is judged, and only its quoting counts,
//   as the number's would.
// - A line whose fields are all empty (an empty line, ",,,,,,,") is
//   skipped, but counted. Every other line has eight fields, and any past
//   them are empty.

#ifndef RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_
#define RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_

#include "data_file/file_encoding.h"
#include "data_file/file_fault.h"
#include "records/record_list.h"
#include "system/byte_source.h"

namespace records_app {

enum class file_read_state {
  read,         // every line was good: the records are in the list
  fault,        // a line broke a rule
  no_memory,    // no memory was left for a record
  cannot_read,  // the file could not be read to its end
};

struct file_reading {
  file_read_state state = file_read_state::read;
  file_fault fault;  // for file_read_state::fault
  // What the file's fields were turned from, known once line 1 is read.
  file_encoding encoding = file_encoding::gbk;
};

// Reads `file` to its end, or to its first bad line, appending each record
// read to `into`. The caller keeps `into` apart from the list in use, and
// drops it unless the whole file is read.
file_reading read_student_file(byte_source& file, record_list& into);

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_
