#include "data_file/student_file_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "data_file/student_file.h"
#include "system/byte_scan.h"
#include "system/short_copy.h"

namespace records_app {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The whole array of a text field, its zero byte included.
std::span<char> text_field(student_record& r, int field) {
  switch (static_cast<record_field>(field)) {
    case record_field::name:
      return r.name;
    case record_field::sex:
      return r.sex;
    case record_field::birthday:
      return r.birthday;
    case record_field::address:
      return r.address;
    default:
      return r.phone;
  }
}

// Past this, no 32-bit number can be reached again; leading zeros add
// nothing, so the magnitude only has to stay above the range.
constexpr std::int64_t kMagnitudeCap = std::int64_t{1} << 40;

// The fast path below reads a whole line at once when its line end is in
// the buffer and the line is plain: no quote, eight fields, each of them
// good, the score a short decimal. The helpers give nullptr (or false) for
// anything else, and the line is then read byte by byte from its start, so
// that every fault is named exactly as before. On a plain line both ways
// take the same bytes for the same fields, so they give the same record.

bool is_special(char c) {
  return c == kFieldSeparator || c == kQuote || c == '\0';
}

// The first comma, quote or zero byte in [p, end), or end: the bytes that
// end a text or leave it to the byte-at-a-time reading. All three are below
// 0x2D, and few bytes of a text are (a blank or another low byte is kept).
const char* special_byte(const char* p, const char* end) {
  static_assert(kFieldSeparator < 0x2D && kQuote < 0x2D);
  return find_byte_below<0x2D>(p, end, is_special);
}

// A text field ended by a comma, copied into `text` (all zero bytes, so
// the text is terminated already). The byte-at-a-time reading takes the
// same bytes: no quote and no zero byte, fewer than the array holds.
const char* text_field_at(const char* p, const char* end,
                          std::span<char> text) {
  const char* stop = special_byte(p, end);
  if (stop == end || *stop != kFieldSeparator) return nullptr;
  auto n = static_cast<std::size_t>(stop - p);
  if (n >= text.size()) return nullptr;
  copy_short(text.data(), p, n);
  return stop + 1;
}

// A number or an age ended by a comma: a sign, digits and nothing else,
// within the signed 32-bit range, as integer_byte and integer_value take
// it. A magnitude past 2^31 is out of the range for good (leading zeros
// add nothing), so the field is then left to the byte-at-a-time reading
// to refuse; below it, no step can overflow.
const char* integer_field_at(const char* p, const char* end,
                             std::int32_t& value) {
  constexpr std::int64_t kLargestMagnitude = std::int64_t{1} << 31;
  bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  const char* first_digit = p;
  std::int64_t magnitude = 0;
  for (; p != end && is_digit(*p); ++p) {
    if (magnitude > kLargestMagnitude) return nullptr;
    magnitude = magnitude * 10 + (*p - '0');
  }
  if (p == first_digit || p == end || *p != kFieldSeparator) return nullptr;
  std::int64_t v = negative ? -magnitude : magnitude;
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return nullptr;
  }
  value = static_cast<std::int32_t>(v);
  return p + 1;
}

// The score, the rest of the line, when it is a short decimal, as our own
// backup writes every score of two decimals.
bool score_field_at(const char* p, const char* end, float& value) {
  float score = 0.0f;
  if (read_short_decimal(p, end, score) != end) return false;
  value = score;
  return true;
}

// The fields of a plain line [p, end) into `r`, which is all zero bytes.
// False when the line is not plain.
bool plain_line(const char* p, const char* end, student_record& r) {
  p = integer_field_at(p, end, r.number);
  if (p != nullptr) p = text_field_at(p, end, r.name);
  if (p != nullptr) p = integer_field_at(p, end, r.age);
  if (p != nullptr) p = text_field_at(p, end, r.sex);
  if (p != nullptr) p = text_field_at(p, end, r.birthday);
  if (p != nullptr) p = text_field_at(p, end, r.address);
  if (p != nullptr) p = text_field_at(p, end, r.phone);
  return p != nullptr && score_field_at(p, end, r.score);
}

}  // namespace

student_file_reader::student_file_reader(record_list& into) : into_(into) {}

bool student_file_reader::at_line_start() const {
  return line_ > 1 && !line_has_bytes_ && !pending_cr_;
}

// Reads the line at `p` at once when it is plain and its LF is before
// `end`, and gives the byte after the LF; nullptr, with nothing changed,
// otherwise.
const char* student_file_reader::whole_line(const char* p, const char* end) {
  const char* lf = static_cast<const char*>(
      std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (lf == nullptr) return nullptr;
  // A CR directly before the LF belongs to the line end; an empty line is
  // left to the byte-at-a-time reading, which only counts it.
  const char* line_end = lf != p && lf[-1] == '\r' ? lf - 1 : lf;
  if (line_end == p) return nullptr;
  // A list with no room for the record: the slow path tells a bad line
  // from no memory.
  student_record* added = into_.append_record();
  if (added == nullptr) return nullptr;
  if (!plain_line(p, line_end, *added)) {
    into_.remove_last();
    return nullptr;
  }
  ++line_;
  return lf + 1;
}

bool student_file_reader::take(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p != end && state_ == state::reading) {
    if (at_line_start()) {
      if (const char* next = whole_line(p, end)) {
        p = next;
        continue;
      }
    }
    // Most bytes of a file stand in texts: a run of them up to the next
    // byte that quoting or a line end gives a meaning goes in at once.
    if (in_text_run()) {
      const char* stop = std::find_if(p, end, [](char c) {
        return c == kFieldSeparator || c == kQuote || c == '\r' || c == '\n';
      });
      if (stop != p) {
        text_run(p, static_cast<std::size_t>(stop - p));
        p = stop;
        continue;
      }
    }
    take_byte(*p++);
  }
  return state_ == state::reading;
}

bool student_file_reader::in_text_run() const {
  if (pending_cr_ || line_ == 1 || !line_has_bytes_) return false;
  if (quoting_ != quoting::unquoted && quoting_ != quoting::quoted) {
    return false;
  }
  if (field_ >= kFieldCount || field_wrong_) return true;
  auto f = static_cast<record_field>(field_);
  return f != record_field::number && f != record_field::age &&
         f != record_field::score;
}

void student_file_reader::text_run(const char* bytes, std::size_t n) {
  if (field_ < kFieldCount && !field_wrong_) {
    std::span<char> text = text_field(record_, field_);
    if (field_length_ + n >= text.size() ||
        std::memchr(bytes, '\0', n) != nullptr) {
      field_wrong_ = true;
    } else {
      std::memcpy(text.data() + field_length_, bytes, n);
    }
  }
  field_length_ += n;
}

bool student_file_reader::finish() {
  if (state_ != state::reading) return false;
  if (pending_cr_) {
    pending_cr_ = false;
    line_byte('\r');
  }
  // A last line without its line end is a line all the same; an empty file
  // has no header.
  if (state_ == state::reading && (line_has_bytes_ || line_ == 1)) end_line();
  return state_ == state::reading;
}

void student_file_reader::fail(file_fault_kind kind, record_field field) {
  state_ = state::fault;
  fault_.line = line_;
  fault_.kind = kind;
  fault_.field = field;
}

void student_file_reader::take_byte(char c) {
  if (c == '\n') {
    // The CR before it, if any, is part of the line end.
    pending_cr_ = false;
    end_line();
    return;
  }
  if (pending_cr_) {
    // A CR that no LF follows is a byte of the line.
    pending_cr_ = false;
    line_byte('\r');
    if (state_ != state::reading) return;
  }
  if (c == '\r') {
    pending_cr_ = true;
    return;
  }
  line_byte(c);
}

void student_file_reader::line_byte(char c) {
  if (!line_has_bytes_) {
    line_has_bytes_ = true;
    if (line_ > 1) start_field();
  }
  if (line_ == 1) {
    if (header_matched_ == kStudentFileHeader.size() ||
        kStudentFileHeader[header_matched_] != c) {
      fail(file_fault_kind::header);
      return;
    }
    ++header_matched_;
    return;
  }
  switch (quoting_) {
    case quoting::none:
      if (c == kQuote) {
        quoting_ = quoting::quoted;
        return;
      }
      quoting_ = quoting::unquoted;
      break;
    case quoting::unquoted:
      if (c == kQuote) {
        broken_quoting();
        return;
      }
      break;
    case quoting::quoted:
      if (c == kQuote) {
        quoting_ = quoting::after_quote;
        return;
      }
      field_byte(c);
      return;
    case quoting::after_quote:
      if (c == kQuote) {
        // A doubled quote stands for one.
        quoting_ = quoting::quoted;
        field_byte(c);
        return;
      }
      if (c != kFieldSeparator) {
        broken_quoting();
        return;
      }
      break;
  }
  if (c == kFieldSeparator) {
    end_field();
    // Past the eighth field, only that there are more counts.
    if (field_ < kFieldCount) ++field_;
    start_field();
    return;
  }
  field_byte(c);
}

void student_file_reader::broken_quoting() {
  // The split stops here: past the eighth field the count is wrong, within
  // them the first wrong field so far, this one at the latest.
  if (field_ >= kFieldCount) {
    fail(file_fault_kind::field_count);
    return;
  }
  fail(file_fault_kind::field,
       static_cast<record_field>(std::min(first_wrong_, field_)));
}

void student_file_reader::end_line() {
  if (line_ == 1) {
    if (header_matched_ != kStudentFileHeader.size()) {
      fail(file_fault_kind::header);
      return;
    }
  } else if (line_has_bytes_) {
    if (quoting_ == quoting::quoted) {
      // No line end can stand inside quotes.
      broken_quoting();
      return;
    }
    end_field();
    if (field_ != kFieldCount - 1) {
      fail(file_fault_kind::field_count);
      return;
    }
    if (first_wrong_ < kFieldCount) {
      fail(file_fault_kind::field, static_cast<record_field>(first_wrong_));
      return;
    }
    student_record* added = into_.append_record();
    if (added == nullptr) {
      state_ = state::no_memory;
      return;
    }
    *added = record_;
  }
  ++line_;
  line_has_bytes_ = false;
  field_ = 0;
  first_wrong_ = kFieldCount;
  record_ = student_record();
}

void student_file_reader::start_field() {
  quoting_ = quoting::none;
  field_wrong_ = false;
  field_length_ = 0;
  negative_ = false;
  any_digit_ = false;
  magnitude_ = 0;
  real_part_ = real_part::start;
  digits_.digits.clear();
  digits_.point = 0;
  digits_.more_nonzero = false;
  real_bad_ = false;
  exponent_negative_ = false;
  exponent_ = 0;
}

void student_file_reader::field_byte(char c) {
  if (field_ >= kFieldCount || field_wrong_) {
    ++field_length_;
    return;
  }
  switch (static_cast<record_field>(field_)) {
    case record_field::number:
    case record_field::age:
      integer_byte(c);
      break;
    case record_field::score:
      real_byte(c);
      break;
    default:
      text_byte(c);
      break;
  }
  ++field_length_;
}

void student_file_reader::end_field() {
  if (field_ >= kFieldCount) return;
  if (!field_wrong_) {
    switch (static_cast<record_field>(field_)) {
      case record_field::number:
        field_wrong_ = !integer_value(record_.number);
        break;
      case record_field::age:
        field_wrong_ = !integer_value(record_.age);
        break;
      case record_field::score:
        field_wrong_ = !real_value(record_.score);
        break;
      default:
        // The record was all zero bytes: the text is terminated already.
        break;
    }
  }
  if (field_wrong_) first_wrong_ = std::min(first_wrong_, field_);
}

void student_file_reader::integer_byte(char c) {
  if (field_length_ == 0 && (c == '+' || c == '-')) {
    negative_ = c == '-';
  } else if (is_digit(c)) {
    any_digit_ = true;
    magnitude_ = std::min(kMagnitudeCap, magnitude_ * 10 + (c - '0'));
  } else {
    field_wrong_ = true;
  }
}

bool student_file_reader::integer_value(std::int32_t& value) const {
  if (!any_digit_) return false;
  std::int64_t v = negative_ ? -magnitude_ : magnitude_;
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(v);
  return true;
}

void student_file_reader::text_byte(char c) {
  std::span<char> text = text_field(record_, field_);
  if (c == '\0' || field_length_ + 1 >= text.size()) {
    field_wrong_ = true;
    return;
  }
  text[field_length_] = c;
}

void student_file_reader::real_byte(char c) {
  if (field_length_ < sizeof head_) head_[field_length_] = c;
  if (real_bad_) return;
  switch (real_part_) {
    case real_part::start:
      real_part_ = real_part::whole;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
      [[fallthrough]];
    case real_part::whole:
      if (is_digit(c)) {
        digits_.add(c, true);
        any_digit_ = true;
        return;
      }
      if (c == '.') {
        real_part_ = real_part::fraction;
        return;
      }
      break;
    case real_part::fraction:
      if (is_digit(c)) {
        digits_.add(c, false);
        any_digit_ = true;
        return;
      }
      break;
    case real_part::exponent_sign:
      real_part_ = real_part::exponent;
      if (c == '+' || c == '-') {
        exponent_negative_ = c == '-';
        return;
      }
      [[fallthrough]];
    case real_part::exponent:
      // Digits or nothing: "1e" and "2E+" are read as 1 and 2.
      if (is_digit(c)) {
        if (exponent_ < kExponentLimit) exponent_ = exponent_ * 10 + (c - '0');
      } else {
        real_bad_ = true;
      }
      return;
  }
  // An exponent is taken only after a digit.
  if ((c == 'e' || c == 'E') && any_digit_) {
    real_part_ = real_part::exponent_sign;
    return;
  }
  real_bad_ = true;
}

bool student_file_reader::real_value(float& value) const {
  std::string_view head(head_, std::min(field_length_, sizeof head_));
  if (field_length_ == kInfinity.size() && head == kInfinity) {
    value = std::numeric_limits<float>::infinity();
    return true;
  }
  if (field_length_ == kMinusInfinity.size() && head == kMinusInfinity) {
    value = -std::numeric_limits<float>::infinity();
    return true;
  }
  if (real_bad_ || !any_digit_) return false;
  value =
      to_float(digits_, exponent_negative_ ? -exponent_ : exponent_, negative_);
  return true;
}

}  // namespace records_app
