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
//   end. Empty lines are skipped, but counted.
// - Line 1 is the header, byte for byte.
// - Every other line has exactly eight fields, separated by commas. A field
//   may be quoted: '"' ... '"' with "" for a quote inside; a quote inside an
//   unquoted field, a byte after the closing quote and a quote left open at
//   the line's end break the line.
// - Number and age: an optional sign and decimal digits, within the signed
//   32-bit range. Texts: at most their field's capacity less one byte after
//   unquoting, no zero byte. Score: the whole field in the console's grammar
//   for a real number, or exactly "inf" or "-inf"; rounded once to a float.

#ifndef RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_
#define RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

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

struct file_fault {
  std::size_t line = 0;  // counted from 1, empty lines included
  file_fault_kind kind = file_fault_kind::header;
  record_field field = record_field::number;  // for file_fault_kind::field
};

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

 private:
  enum class quoting { none, unquoted, quoted, after_quote };
  enum class real_part { start, whole, fraction, exponent_sign, exponent };

  bool at_line_start() const;
  const char* whole_line(const char* p, const char* end);
  bool in_text_run() const;
  void text_run(const char* bytes, std::size_t n);
  void take_byte(char c);
  void line_byte(char c);
  void field_byte(char c);
  void end_field();
  void end_line();
  void start_field();
  void broken_quoting();
  void fail(file_fault_kind kind, record_field field = record_field::number);

  void integer_byte(char c);
  bool integer_value(std::int32_t& value) const;
  void text_byte(char c);
  void real_byte(char c);
  bool real_value(float& value) const;

  // Ordered by alignment, widest first, so that no padding is wasted.
  record_list& into_;
  decimal_digits digits_;  // the score's digits
  file_fault fault_;
  std::size_t line_ = 1;
  std::size_t header_matched_ = 0;
  std::size_t field_length_ = 0;  // bytes of the field being read
  std::int64_t magnitude_ = 0;    // number and age
  std::int64_t exponent_ = 0;     // score
  student_record record_;         // the line being read
  int field_ = 0;                 // its fields so far
  int first_wrong_ = kFieldCount;
  state state_ = state::reading;
  quoting quoting_ = quoting::none;
  real_part real_part_ = real_part::start;
  bool line_has_bytes_ = false;
  bool pending_cr_ = false;
  bool field_wrong_ = false;
  bool negative_ = false;
  bool any_digit_ = false;
  bool real_bad_ = false;
  bool exponent_negative_ = false;
  char head_[4] = {};  // the score's first bytes, to tell "inf" and "-inf"
};

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_STUDENT_FILE_READER_H_
