#include "data_file/student_file_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "data_file/student_file.h"
#include "util/byte_scan.h"
#include "util/short_copy.h"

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

// The signed 32-bit value of a sign and a magnitude, if it is in range.
bool int32_value(bool negative, std::int64_t magnitude, std::int32_t& value) {
  std::int64_t v = negative ? -magnitude : magnitude;
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(v);
  return true;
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

// A text field ended by a comma, into `text` (all zero bytes, so the text
// is terminated already): copied from a GBK file, turned into GBK from a
// UTF-8 file. The byte-at-a-time reading takes the same bytes: no quote and
// no zero byte, valid UTF-8 all in GBK, fewer than the array holds.
template <file_encoding Encoding>
const char* text_field_at(const char* p, const char* end,
                          std::span<char> text) {
  const char* stop = special_byte(p, end);
  if (stop == end || *stop != kFieldSeparator) return nullptr;
  std::size_t room = text.size() - 1;
  if constexpr (Encoding == file_encoding::gbk) {
    auto n = static_cast<std::size_t>(stop - p);
    if (n > room) return nullptr;
    copy_short(text.data(), p, n);
  } else {
    if (utf8_text_to_gbk(p, stop, text.data(), room) > room) return nullptr;
  }
  return stop + 1;
}

// A number or an age ended by a comma: a sign, digits and nothing else,
// within the signed 32-bit range, as integer_byte and int32_value take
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
  return int32_value(negative, magnitude, value) ? p + 1 : nullptr;
}

// The fields of a plain line [p, end) of a file in `Encoding` into `r`,
// which is all zero bytes. False when the line is not plain; `r` is then
// dropped, whatever was put in it. The score, the rest of the line, must
// be a short decimal, as our own backup writes every score of two decimals.
template <file_encoding Encoding>
bool plain_line(const char* p, const char* end, student_record& r) {
  p = integer_field_at(p, end, r.number);
  if (p != nullptr) p = text_field_at<Encoding>(p, end, r.name);
  if (p != nullptr) p = integer_field_at(p, end, r.age);
  if (p != nullptr) p = text_field_at<Encoding>(p, end, r.sex);
  if (p != nullptr) p = text_field_at<Encoding>(p, end, r.birthday);
  if (p != nullptr) p = text_field_at<Encoding>(p, end, r.address);
  if (p != nullptr) p = text_field_at<Encoding>(p, end, r.phone);
  return p != nullptr && read_short_decimal(p, end, r.score) == end;
}

// The header's labels are its own line's fields.
constexpr bool header_is_the_labels() {
  std::string_view rest = kStudentFileHeader;
  for (std::size_t i = 0; i < kGbkLabels.size(); ++i) {
    if (!rest.starts_with(kGbkLabels[i])) return false;
    rest.remove_prefix(kGbkLabels[i].size());
    if (i + 1 == kGbkLabels.size()) break;
    if (!rest.starts_with(kFieldSeparator)) return false;
    rest.remove_prefix(1);
  }
  return rest.empty();
}
static_assert(header_is_the_labels());

// Whether `c` may stand at `at` in `label`: the label goes on with it.
template <typename Label>
bool label_goes_on(const Label& label, std::size_t at, char c) {
  return at < label.size() && static_cast<char>(label[at]) == c;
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
  bool plain = encoding_ == file_encoding::gbk
                   ? plain_line<file_encoding::gbk>(p, line_end, *added)
                   : plain_line<file_encoding::utf8>(p, line_end, *added);
  if (!plain) {
    into_.remove_last();
    return nullptr;
  }
  ++line_;
  return lf + 1;
}

// The byte-order mark of a UTF-8 file is dropped; the bytes of a start that
// only looked like one are the header's.
void student_file_reader::byte_order_mark(const char*& p, const char* end) {
  while (!mark_settled_ && p != end) {
    if (static_cast<char>(kByteOrderMark[mark_matched_]) == *p) {
      ++p;
      if (++mark_matched_ == static_cast<int>(kByteOrderMark.size())) {
        mark_settled_ = true;
        has_mark_ = true;
      }
      continue;
    }
    settle_mark();
  }
}

void student_file_reader::settle_mark() {
  mark_settled_ = true;
  for (int i = 0; i < mark_matched_ && state_ == state::reading; ++i) {
    take_byte(static_cast<char>(kByteOrderMark[i]));
  }
}

bool student_file_reader::take(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  if (!mark_settled_) byte_order_mark(p, end);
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

// Texts of a GBK file, and any field past the eighth, whose bytes only
// count.
bool student_file_reader::in_text_run() const {
  if (pending_cr_ || line_ == 1 || !line_has_bytes_) return false;
  if (quoting_ != quoting::unquoted && quoting_ != quoting::quoted) {
    return false;
  }
  if (field_ >= kFieldCount) return true;
  if (encoding_ != file_encoding::gbk) return false;
  auto f = static_cast<record_field>(field_);
  return f != record_field::number && f != record_field::age &&
         f != record_field::score;
}

void student_file_reader::text_run(const char* bytes, std::size_t n) {
  field_filled_ = true;
  if (field_ < kFieldCount) text_bytes(bytes, n);
}

bool student_file_reader::finish() {
  if (state_ != state::reading) return false;
  if (!mark_settled_) settle_mark();
  if (state_ == state::reading && pending_cr_) {
    pending_cr_ = false;
    line_byte('\r');
  }
  // A last line without its line end is a line all the same; an empty file
  // has no header.
  if (state_ == state::reading && (line_has_bytes_ || line_ == 1)) end_line();
  return state_ == state::reading;
}

void student_file_reader::fail(file_fault_kind kind, file_fault_cause cause,
                               record_field field) {
  state_ = state::fault;
  fault_.line = line_;
  fault_.kind = kind;
  fault_.field = field;
  fault_.cause = cause;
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
    start_field();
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
    ++field_;
    start_field();
    return;
  }
  field_byte(c);
}

// Which line and which field a fault names, and why, is settled in the
// functions that follow: broken_quoting() when the quoting breaks the
// split, end_line() for a line split to its end, and field_is_wrong() for
// each field, whose checks run in their order.

void student_file_reader::broken_quoting() {
  // The split stops here: the header is wrong; past the eighth field the
  // count is; within them the first wrong field so far, this one at the
  // latest.
  if (line_ == 1) {
    fail(file_fault_kind::header, file_fault_cause::header);
  } else if (field_ >= kFieldCount) {
    fail(file_fault_kind::field_count, file_fault_cause::quoting);
  } else if (first_wrong_ < kFieldCount) {
    fail_first_wrong();
  } else {
    fail(file_fault_kind::field, file_fault_cause::quoting,
         static_cast<record_field>(field_));
  }
}

void student_file_reader::fail_first_wrong() {
  fail(file_fault_kind::field, wrong_cause_,
       static_cast<record_field>(first_wrong_));
  if (wrong_cause_ == file_fault_cause::too_long) {
    fault_.count = wrong_length_;
    fault_.limit = text_field(record_, first_wrong_).size() - 1;
  }
}

void student_file_reader::end_line() {
  if (line_ == 1) {
    end_header();
    if (state_ != state::reading) return;
  } else if (line_has_bytes_) {
    if (quoting_ == quoting::quoted) {
      // No line end can stand inside quotes.
      broken_quoting();
      return;
    }
    end_field();
    // Empty fields that end a line past the eighth are as none.
    std::size_t count = field_ + 1;
    if (count > kFieldCount) {
      count = std::max<std::size_t>(filled_, kFieldCount);
    }
    if (filled_ == 0) {
      // A line of empty fields only, as a spreadsheet writes an empty row.
    } else if (count != kFieldCount) {
      fail(file_fault_kind::field_count, file_fault_cause::field_count);
      fault_.count = count;
      return;
    } else if (first_wrong_ < kFieldCount) {
      fail_first_wrong();
      return;
    } else {
      student_record* added = into_.append_record();
      if (added == nullptr) {
        state_ = state::no_memory;
        return;
      }
      *added = record_;
    }
  }
  ++line_;
  line_has_bytes_ = false;
  field_ = 0;
  filled_ = 0;
  first_wrong_ = kFieldCount;
  record_ = student_record();
}

// The checks of field `field_` once it has ended, after its quoting, in
// their order: the first that fails is the cause.
bool student_file_reader::field_is_wrong(file_fault_cause& cause) {
  if (encoding_ == file_encoding::utf8) {
    if (not_utf8_ || !utf8_.between_characters()) {
      cause = file_fault_cause::not_utf8;
      return true;
    }
    if (not_in_gbk_) {
      cause = file_fault_cause::not_in_gbk;
      return true;
    }
  }
  switch (static_cast<record_field>(field_)) {
    case record_field::number:
    case record_field::age:
      if (integer_bad_ || !any_digit_) {
        cause = file_fault_cause::not_integer;
        return true;
      }
      if (!int32_value(negative_, magnitude_,
                       field_ == 0 ? record_.number : record_.age)) {
        cause = file_fault_cause::out_of_range;
        return true;
      }
      return false;
    case record_field::score:
      cause = file_fault_cause::not_number;
      return !real_value(record_.score);
    default:
      if (zero_byte_) {
        cause = file_fault_cause::zero_byte;
        return true;
      }
      cause = file_fault_cause::too_long;
      // The record was all zero bytes: a text that fits is terminated.
      return field_length_ >=
             text_field(record_, static_cast<int>(field_)).size();
  }
}

void student_file_reader::end_header() {
  if (quoting_ == quoting::quoted) {
    broken_quoting();
    return;
  }
  end_field();
  bool all_labels = field_ + 1 >= kFieldCount;
  // A file with the byte-order mark is UTF-8 whatever follows it; one
  // without is UTF-8 when its labels are.
  bool good =
      all_labels && (has_mark_ ? header_utf8_ : header_gbk_ || header_utf8_);
  if (!good) {
    fail(file_fault_kind::header, file_fault_cause::header);
    return;
  }
  encoding_ =
      has_mark_ || !header_gbk_ ? file_encoding::utf8 : file_encoding::gbk;
}

void student_file_reader::start_field() {
  quoting_ = quoting::none;
  field_filled_ = false;
  field_length_ = 0;
  utf8_ = utf8_to_gbk();
  not_utf8_ = false;
  not_in_gbk_ = false;
  zero_byte_ = false;
  negative_ = false;
  any_digit_ = false;
  integer_bad_ = false;
  magnitude_ = 0;
  real_part_ = real_part::start;
  digits_.digits.clear();
  digits_.point = 0;
  digits_.more_nonzero = false;
  real_bad_ = false;
  exponent_negative_ = false;
  exponent_ = 0;
}

// A byte of the field once unquoted.
void student_file_reader::field_byte(char c) {
  field_filled_ = true;
  if (line_ == 1) {
    header_byte(c);
    return;
  }
  if (field_ >= kFieldCount) return;
  if (encoding_ == file_encoding::gbk) {
    gbk_byte(c);
    return;
  }
  // Nothing after a byte that is not UTF-8 changes what is wrong.
  if (not_utf8_) return;
  switch (utf8_.take(static_cast<unsigned char>(c))) {
    case utf8_to_gbk::step::more:
      return;
    case utf8_to_gbk::step::not_utf8:
      not_utf8_ = true;
      return;
    case utf8_to_gbk::step::not_in_gbk:
      not_in_gbk_ = true;
      return;
    case utf8_to_gbk::step::character:
      if (not_in_gbk_) return;
      for (std::size_t i = 0; i < utf8_.gbk_size(); ++i) {
        gbk_byte(utf8_.gbk()[i]);
      }
      return;
  }
}

// A byte of the field as GBK, judged by the field's rule.
void student_file_reader::gbk_byte(char c) {
  switch (static_cast<record_field>(field_)) {
    case record_field::number:
    case record_field::age:
      integer_byte(c);
      break;
    case record_field::score:
      real_byte(c);
      break;
    default:
      text_bytes(&c, 1);
      return;
  }
  ++field_length_;
}

// Line 1 is matched against the labels of both encodings, a byte at a time.
void student_file_reader::header_byte(char c) {
  if (field_ < kFieldCount) {
    header_gbk_ =
        header_gbk_ && label_goes_on(kGbkLabels[field_], field_length_, c);
    header_utf8_ =
        header_utf8_ && label_goes_on(kUtf8Labels[field_], field_length_, c);
  }
  ++field_length_;
}

// Each label whole, and any field past them empty.
void student_file_reader::end_header_field() {
  if (field_ < kFieldCount) {
    header_gbk_ = header_gbk_ && field_length_ == kGbkLabels[field_].size();
    header_utf8_ = header_utf8_ && field_length_ == kUtf8Labels[field_].size();
  } else if (field_filled_) {
    header_gbk_ = false;
    header_utf8_ = false;
  }
}

void student_file_reader::end_field() {
  if (line_ == 1) {
    end_header_field();
    return;
  }
  if (field_filled_) filled_ = field_ + 1;
  if (field_ >= kFieldCount) return;
  file_fault_cause cause = file_fault_cause::header;
  if (first_wrong_ == kFieldCount && field_is_wrong(cause)) {
    first_wrong_ = static_cast<int>(field_);
    wrong_cause_ = cause;
    wrong_length_ = field_length_;
  }
}

void student_file_reader::integer_byte(char c) {
  if (field_length_ == 0 && (c == '+' || c == '-')) {
    negative_ = c == '-';
  } else if (is_digit(c)) {
    any_digit_ = true;
    magnitude_ = std::min(kMagnitudeCap, magnitude_ * 10 + (c - '0'));
  } else {
    integer_bad_ = true;
  }
}

// Bytes of a text: kept while they fit, counted always.
void student_file_reader::text_bytes(const char* bytes, std::size_t n) {
  std::span<char> text = text_field(record_, static_cast<int>(field_));
  if (std::memchr(bytes, '\0', n) != nullptr) zero_byte_ = true;
  if (field_length_ + n < text.size()) {
    std::memcpy(text.data() + field_length_, bytes, n);
  }
  field_length_ += n;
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
    case real_part::fraction:
      if (is_digit(c)) {
        digits_.add(c, real_part_ == real_part::whole);
        any_digit_ = true;
        return;
      }
      if (c == '.' && real_part_ == real_part::whole) {
        real_part_ = real_part::fraction;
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
