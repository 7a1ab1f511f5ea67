// The rule of each field of a data file's line, stated once: a field's text
// goes in as the line is split, in pieces of any size, and the judge gives
// the field's value, stored into the record, or the first check it fails.
//
// The checks, in their order:
// - In a UTF-8 file, and a UTF-16 one (whose text reaches the judge as
//   UTF-8), the text is turned into GBK by the program's table: it must be
//   valid, and every character must be in GBK.
// - Number and age: an optional sign and decimal digits, within the signed
//   32-bit range.
// - Texts: no zero byte, and at most their array's size less one byte.
// - Score: the whole field in the console's grammar for a real number, or
//   exactly "inf" or "-inf"; rounded once to a float.

#ifndef RECORDS_APP_DATA_FILE_FIELD_JUDGE_H_
#define RECORDS_APP_DATA_FILE_FIELD_JUDGE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "data_file/file_encoding.h"
#include "data_file/file_fault.h"
#include "records/decimal_number.h"
#include "records/record_field.h"
#include "records/student_record.h"
#include "util/utf8_to_gbk.h"

namespace records_app {

// The whole array of a text field, its zero byte included; empty for the
// number fields.
std::span<char> text_of(student_record& r, record_field field);

class field_judge {
 public:
  // Field `field` of a line read into `into`, from a file in `encoding`.
  field_judge(record_field field, file_encoding encoding, student_record& into);

  // The next bytes of the field, unquoted.
  void take(const char* bytes, std::size_t n);

  // The cause of the first check that fails, or none, with the value
  // stored into the record.
  std::optional<file_fault_cause> verdict();

  // For a text that is too long: its bytes as GBK, and its most.
  std::size_t length() const;
  std::size_t limit() const;

  // A plain line's eight fields at once, by the same rules, for a line
  // read whole: true when every one is good, the values stored into a
  // record that was all zero bytes. The fields hold no zero byte: the
  // caller leaves such a line to the general reading. False may also mean
  // only that a UTF-8 number or score is not ASCII; the caller then reads
  // the line the general way, which names the cause.
  struct whole_fields {
    // Left unset until split, as there is one a line.
    const char* at[kFieldCount];
    std::size_t size[kFieldCount];
  };
  static bool good_fields(const whole_fields& fields, file_encoding encoding,
                          student_record& into);

 private:
  // Number and age.
  struct integer_text {
    std::int32_t* value;
    std::size_t length = 0;
    std::int64_t magnitude = 0;
    bool negative = false;
    bool any_digit = false;
    bool bad = false;
  };
  // Name, sex, birthday, address and phone: the bytes go straight into the
  // record's array, which is all zero bytes, while they fit.
  struct plain_text {
    std::span<char> text;
    std::size_t length = 0;
    bool zero_byte = false;
  };
  // The score's reading in the console's grammar, a byte at a time.
  struct real_reading {
    enum class part { start, whole, fraction, exponent_sign, exponent };
    decimal_digits digits;
    std::int64_t exponent = 0;
    part at = part::start;
    bool negative = false;
    bool any_digit = false;
    bool bad = false;
    bool exponent_negative = false;

    void take(char c);
    std::optional<float> value() const;
  };
  // A score is kept whole while it is short, and read at its end; only a
  // longer one is read as it comes.
  struct real_text {
    static constexpr std::size_t kShort = 24;
    float* value;
    std::size_t length = 0;
    char head[kShort] = {};
    std::optional<real_reading> reading = std::nullopt;  // once long
  };

  template <file_encoding Encoding, int Column>
  static bool good_field(const whole_fields& fields, student_record& into);
  template <file_encoding Encoding, int... Columns>
  static bool good_fields_as(const whole_fields& fields, student_record& into,
                             std::integer_sequence<int, Columns...> columns);

  void take_gbk(const char* bytes, std::size_t n);
  static void take_integer(integer_text& t, const char* bytes, std::size_t n);
  static void take_text(plain_text& t, const char* bytes, std::size_t n);
  static void take_real(real_text& t, const char* bytes, std::size_t n);
  static std::optional<file_fault_cause> integer_verdict(integer_text& t);
  static std::optional<file_fault_cause> text_verdict(const plain_text& t);
  static std::optional<file_fault_cause> text_cause(bool zero_byte,
                                                    std::size_t length,
                                                    std::size_t size);
  static std::optional<file_fault_cause> real_verdict(real_text& t);
  // The score rule over a whole text, the short ones read at once.
  static std::optional<file_fault_cause> real_value(const char* bytes,
                                                    std::size_t n,
                                                    float& value);

  std::variant<integer_text, plain_text, real_text> text_;
  utf8_to_gbk utf8_;
  file_encoding encoding_;
  bool not_utf8_ = false;
  bool not_in_gbk_ = false;
};

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_FIELD_JUDGE_H_
