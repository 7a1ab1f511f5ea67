// Reads the data file (data_file/student_file.h) back into a record list,
// strictly: a file that breaks any rule gives no record at all, and the
// first line that breaks one is named.
//
// The reader is pure: bytes in, records out, no console and no file, so that
// a dialogue can feed it a file a buffer at a time and a fuzzer any bytes at
// all. Its writer lives beside it, in data_file/student_file_writer.h.
//
// The rules:
// - Lines end at LF; a CR directly before the LF belongs to the line end, a
//   CR anywhere else is a byte of the line. The last line may lack its line
//   end.
// - Every line is split into fields at commas. A field may be quoted: '"'
//   ... '"' with "" for a quote inside; a quote inside an unquoted field, a
//   byte after the closing quote and a quote left open at the line's end
//   break the line.
// - Line 1 is the header: its first eight fields, unquoted, are the eight
//   labels, and any field past them is empty. The labels are GBK, or UTF-8
//   in a file that is UTF-8: one that begins with the byte-order mark, which
//   is dropped, or whose header has the UTF-8 labels.
// - A line whose fields are all empty (an empty line, ",,,,,,,") is
//   skipped, but counted. Every other line has eight fields, and any past
//   them are empty.
// - In a UTF-8 file each field is turned into GBK once unquoted, before it
//   is judged; one that is not UTF-8, or holds a character GBK lacks, is
//   wrong.
// - Number and age: an optional sign and decimal digits, within the signed
//   32-bit range. Texts: at most their field's capacity less one byte after
//   unquoting, no zero byte. Score: the whole field in the console's grammar
//   for a real number, or exactly "inf" or "-inf"; rounded once to a float.

#ifndef RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_
#define RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/utf8_to_gbk.h"
#include "records/decimal_number.h"
#include "records/record_field.h"
#include "records/record_list.h"
#include "records/student_record.h"

namespace records_app {

// What is wrong with the first line that breaks the rules.
enum class file_fault_kind {
  header,       // line 1 is not the header
  field_count,  // a line that does not split into exactly eight fields
  field,        // the first wrong field of a line
};

// Why: the first rule that the line, or its wrong field, breaks.
enum class file_fault_cause {
  header,        // line 1 is not the eight labels
  field_count,   // `count` fields, not eight
  quoting,       // a quote out of place, or one left open
  not_utf8,      // in a UTF-8 file, a field that is not UTF-8
  not_in_gbk,    // in a UTF-8 file, a character that GBK lacks
  not_integer,   // number or age: not a sign and digits
  out_of_range,  // number or age: outside the signed 32-bit range
  zero_byte,     // a text with a zero byte
  too_long,      // a text of `count` bytes, more than `limit`
  not_number,    // a score that is not a number
};
inline constexpr int kFaultCauseCount = 10;

struct file_fault {
  std::size_t line = 0;  // counted from 1, empty lines included
  file_fault_kind kind = file_fault_kind::header;
  record_field field = record_field::number;  // for file_fault_kind::field
  file_fault_cause cause = file_fault_cause::header;
  // For field_count, the line's fields; for too_long, the text's bytes and
  // its most bytes.
  std::size_t count = 0;
  std::size_t limit = 0;
};

enum class file_encoding { gbk, utf8 };

class student_file_reader {
 public:
  enum class state { reading, fault, no_memory };

  // Appends each record read to `into`. The caller keeps `into` apart from
  // the list in use, and drops it unless the whole file is read.
  explicit student_file_reader(record_list& into);

  // Takes the next bytes of the file. False once the file is known to be
  // bad or no memory is left for a record: the rest need not be given.
  bool take(std::string_view bytes);

  // The end of the file, which settles its last line. False as take().
  bool finish();

  state current_state() const { return state_; }
  // The fault, once current_state() is state::fault.
  const file_fault& fault() const { return fault_; }
  // What the file's fields are turned from, known once line 1 is read.
  file_encoding encoding() const { return encoding_; }

 private:
  enum class quoting { none, unquoted, quoted, after_quote };
  enum class real_part { start, whole, fraction, exponent_sign, exponent };

  void byte_order_mark(const char*& p, const char* end);
  void settle_mark();
  bool at_line_start() const;
  const char* whole_line(const char* p, const char* end);
  bool in_text_run() const;
  void text_run(const char* bytes, std::size_t n);
  void take_byte(char c);
  void line_byte(char c);
  void field_byte(char c);
  void gbk_byte(char c);
  void header_byte(char c);
  void end_field();
  void end_header_field();
  void end_line();
  void end_header();
  void start_field();
  void broken_quoting();
  void fail_first_wrong();
  bool field_is_wrong(file_fault_cause& cause);
  void fail(file_fault_kind kind, file_fault_cause cause,
            record_field field = record_field::number);

  void integer_byte(char c);
  void text_bytes(const char* bytes, std::size_t n);
  void real_byte(char c);
  bool real_value(float& value) const;

  // Ordered by alignment, widest first, so that no padding is wasted.
  record_list& into_;
  decimal_digits digits_;  // the score's digits
  file_fault fault_;
  std::size_t line_ = 1;
  std::size_t field_ = 0;         // the fields of the line so far
  std::size_t filled_ = 0;        // the fields up to the last non-empty one
  std::size_t field_length_ = 0;  // bytes of the field, as GBK
  std::size_t wrong_length_ = 0;  // the first wrong field's
  std::int64_t magnitude_ = 0;    // number and age
  std::int64_t exponent_ = 0;     // score
  student_record record_;         // the line being read
  utf8_to_gbk utf8_;              // the field's UTF-8, in a UTF-8 file
  int first_wrong_ = kFieldCount;
  file_fault_cause wrong_cause_ = file_fault_cause::header;
  state state_ = state::reading;
  file_encoding encoding_ = file_encoding::gbk;
  quoting quoting_ = quoting::none;
  real_part real_part_ = real_part::start;
  int mark_matched_ = 0;  // bytes of a byte-order mark at the start
  bool mark_settled_ = false;
  bool has_mark_ = false;
  bool header_gbk_ = true;   // line 1 so far is the GBK labels
  bool header_utf8_ = true;  // or the UTF-8 labels
  bool line_has_bytes_ = false;
  bool pending_cr_ = false;
  bool field_filled_ = false;  // a byte once unquoted
  bool not_utf8_ = false;
  bool not_in_gbk_ = false;
  bool zero_byte_ = false;
  bool negative_ = false;
  bool any_digit_ = false;
  bool integer_bad_ = false;
  bool real_bad_ = false;
  bool exponent_negative_ = false;
  char head_[4] = {};  // the score's first bytes, to tell "inf" and "-inf"
};

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_
