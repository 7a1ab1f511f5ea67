#include "data_file/field_judge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "data_file/student_file.h"
#include "util/short_copy.h"

namespace records_app {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Past this, no 32-bit number can be reached again; leading zeros add
// nothing, so the magnitude only has to stay above the range.
constexpr std::int64_t kMagnitudeCap = std::int64_t{1} << 40;

}  // namespace

std::span<char> text_of(student_record& r, record_field field) {
  switch (field) {
    case record_field::name:
      return r.name;
    case record_field::sex:
      return r.sex;
    case record_field::birthday:
      return r.birthday;
    case record_field::address:
      return r.address;
    case record_field::phone:
      return r.phone;
    case record_field::number:
    case record_field::age:
    case record_field::score:
      return {};
  }
  return {};
}

field_judge::field_judge(record_field field, file_encoding encoding,
                         student_record& into)
    : text_(integer_text{&into.number}), encoding_(encoding) {
  switch (field) {
    case record_field::number:
      break;
    case record_field::age:
      text_ = integer_text{&into.age};
      break;
    case record_field::score:
      text_ = real_text{&into.score};
      break;
    case record_field::name:
    case record_field::sex:
    case record_field::birthday:
    case record_field::address:
    case record_field::phone:
      text_ = plain_text{text_of(into, field)};
      break;
  }
}

void field_judge::take(const char* bytes, std::size_t n) {
  if (encoding_ == file_encoding::gbk) {
    take_gbk(bytes, n);
    return;
  }
  // Nothing after a byte that is not UTF-8 changes what is wrong; after a
  // character GBK lacks, only such a byte can.
  const char* p = bytes;
  const char* end = bytes + n;
  while (p != end && !not_utf8_) {
    if (utf8_.between_characters()) {
      // ASCII is the same in GBK.
      const char* run = p;
      while (p != end && static_cast<unsigned char>(*p) < 0x80) ++p;
      if (p != run) {
        if (!not_in_gbk_) take_gbk(run, static_cast<std::size_t>(p - run));
        continue;
      }
    }
    switch (utf8_.take(static_cast<unsigned char>(*p++))) {
      case utf8_to_gbk::step::more:
        break;
      case utf8_to_gbk::step::not_utf8:
        not_utf8_ = true;
        break;
      case utf8_to_gbk::step::not_in_gbk:
        not_in_gbk_ = true;
        break;
      case utf8_to_gbk::step::character:
        if (!not_in_gbk_) take_gbk(utf8_.gbk(), utf8_.gbk_size());
        break;
    }
  }
}

void field_judge::take_gbk(const char* bytes, std::size_t n) {
  if (auto* t = std::get_if<plain_text>(&text_)) {
    take_text(*t, bytes, n);
  } else if (auto* i = std::get_if<integer_text>(&text_)) {
    take_integer(*i, bytes, n);
  } else {
    take_real(std::get<real_text>(text_), bytes, n);
  }
}

std::optional<file_fault_cause> field_judge::verdict() {
  if (encoding_ != file_encoding::gbk) {
    // A UTF-16 file's text is UTF-8 here only where its code units were.
    if (not_utf8_ || !utf8_.between_characters()) {
      return encoding_ == file_encoding::utf16 ? file_fault_cause::not_utf16
                                               : file_fault_cause::not_utf8;
    }
    if (not_in_gbk_) return file_fault_cause::not_in_gbk;
  }
  if (auto* t = std::get_if<plain_text>(&text_)) return text_verdict(*t);
  if (auto* i = std::get_if<integer_text>(&text_)) return integer_verdict(*i);
  return real_verdict(std::get<real_text>(text_));
}

std::size_t field_judge::length() const {
  const auto* t = std::get_if<plain_text>(&text_);
  return t == nullptr ? 0 : t->length;
}

std::size_t field_judge::limit() const {
  const auto* t = std::get_if<plain_text>(&text_);
  return t == nullptr ? 0 : t->text.size() - 1;
}

namespace {

// A UTF-8 text turned into GBK by the same table, straight into the
// record: false when it is too long or not turned at all.
bool utf8_text_fits(std::string_view utf8, std::span<char> text) {
  std::size_t room = text.size() - 1;
  return utf8_text_to_gbk(utf8.data(), utf8.data() + utf8.size(), text.data(),
                          room) <= room;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

}  // namespace

template <file_encoding Encoding, int Column>
bool field_judge::good_field(const whole_fields& fields, student_record& into) {
  constexpr auto kField = static_cast<record_field>(Column);
  std::string_view f(fields.at[Column], fields.size[Column]);
  if constexpr (kField == record_field::number || kField == record_field::age) {
    // A number is ASCII, the same in GBK; any other is left to the general
    // reading.
    if (Encoding != file_encoding::gbk && !is_ascii(f)) return false;
    integer_text t{kField == record_field::number ? &into.number : &into.age};
    take_integer(t, f.data(), f.size());
    return !integer_verdict(t);
  } else if constexpr (kField == record_field::score) {
    if (Encoding != file_encoding::gbk && !is_ascii(f)) return false;
    return !real_value(f.data(), f.size(), into.score);
  } else {
    // The caller's split leaves no zero byte in a whole field. The record
    // was all zero bytes: a text that fits is terminated.
    std::span<char> text = text_of(into, kField);
    if constexpr (Encoding == file_encoding::gbk) {
      if (text_cause(false, f.size(), text.size())) return false;
      copy_short(text.data(), f.data(), f.size());
      return true;
    } else {
      return utf8_text_fits(f, text);
    }
  }
}

template <file_encoding Encoding, int... Columns>
bool field_judge::good_fields_as(
    const whole_fields& fields, student_record& into,
    std::integer_sequence<int, Columns...> /*columns*/) {
  return (good_field<Encoding, Columns>(fields, into) && ...);
}

bool field_judge::good_fields(const whole_fields& fields,
                              file_encoding encoding, student_record& into) {
  constexpr auto kColumns = std::make_integer_sequence<int, kFieldCount>();
  return encoding == file_encoding::gbk
             ? good_fields_as<file_encoding::gbk>(fields, into, kColumns)
             : good_fields_as<file_encoding::utf8>(fields, into, kColumns);
}

void field_judge::take_integer(integer_text& t, const char* bytes,
                               std::size_t n) {
  std::size_t i = 0;
  if (t.length == 0 && n > 0 && (bytes[0] == '+' || bytes[0] == '-')) {
    t.negative = bytes[0] == '-';
    i = 1;
  }
  for (; i < n; ++i) {
    char c = bytes[i];
    if (is_digit(c)) {
      t.any_digit = true;
      t.magnitude = std::min(kMagnitudeCap, t.magnitude * 10 + (c - '0'));
    } else {
      t.bad = true;
    }
  }
  t.length += n;
}

std::optional<file_fault_cause> field_judge::integer_verdict(integer_text& t) {
  if (t.bad || !t.any_digit) return file_fault_cause::not_integer;
  std::int64_t v = t.negative ? -t.magnitude : t.magnitude;
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return file_fault_cause::out_of_range;
  }
  *t.value = static_cast<std::int32_t>(v);
  return std::nullopt;
}

// Kept while the whole text fits, counted always.
void field_judge::take_text(plain_text& t, const char* bytes, std::size_t n) {
  if (std::memchr(bytes, '\0', n) != nullptr) t.zero_byte = true;
  if (t.length + n < t.text.size()) {
    std::memcpy(t.text.data() + t.length, bytes, n);
  }
  t.length += n;
}

std::optional<file_fault_cause> field_judge::text_verdict(const plain_text& t) {
  return text_cause(t.zero_byte, t.length, t.text.size());
}

std::optional<file_fault_cause> field_judge::text_cause(bool zero_byte,
                                                        std::size_t length,
                                                        std::size_t size) {
  if (zero_byte) return file_fault_cause::zero_byte;
  // The record was all zero bytes: a text that fits is terminated.
  if (length >= size) return file_fault_cause::too_long;
  return std::nullopt;
}

void field_judge::take_real(real_text& t, const char* bytes, std::size_t n) {
  if (t.length + n <= real_text::kShort) {
    std::memcpy(t.head + t.length, bytes, n);
    t.length += n;
    return;
  }
  if (t.length <= real_text::kShort) {
    // The score has outgrown the head: from here on it is read as it comes.
    t.reading.emplace(real_reading{});
    for (std::size_t i = 0; i < t.length; ++i) t.reading->take(t.head[i]);
  }
  for (std::size_t i = 0; i < n; ++i) t.reading->take(bytes[i]);
  t.length += n;
}

std::optional<file_fault_cause> field_judge::real_verdict(real_text& t) {
  if (t.length <= real_text::kShort)
    return real_value(t.head, t.length, *t.value);
  std::optional<float> value = t.reading->value();
  if (!value) return file_fault_cause::not_number;
  *t.value = *value;
  return std::nullopt;
}

std::optional<file_fault_cause> field_judge::real_value(const char* bytes,
                                                        std::size_t n,
                                                        float& value) {
  // The short decimals every backup writes, read at once: the value is the
  // same as the reading's (records/decimal_number.h tells why).
  const char* end = bytes + n;
  if (read_short_decimal(bytes, end, value) == end) return std::nullopt;
  std::string_view text(bytes, n);
  if (text == kInfinity) {
    value = std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (text == kMinusInfinity) {
    value = -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  real_reading reading;
  for (char c : text) reading.take(c);
  std::optional<float> read = reading.value();
  if (!read) return file_fault_cause::not_number;
  value = *read;
  return std::nullopt;
}

void field_judge::real_reading::take(char c) {
  if (bad) return;
  switch (at) {
    case part::start:
      at = part::whole;
      if (c == '+' || c == '-') {
        negative = c == '-';
        return;
      }
      [[fallthrough]];
    case part::whole:
    case part::fraction:
      if (is_digit(c)) {
        digits.add(c, at == part::whole);
        any_digit = true;
        return;
      }
      if (c == '.' && at == part::whole) {
        at = part::fraction;
        return;
      }
      break;
    case part::exponent_sign:
      at = part::exponent;
      if (c == '+' || c == '-') {
        exponent_negative = c == '-';
        return;
      }
      [[fallthrough]];
    case part::exponent:
      // Digits or nothing: "1e" and "2E+" are read as 1 and 2.
      if (is_digit(c)) {
        if (exponent < kExponentLimit) exponent = exponent * 10 + (c - '0');
      } else {
        bad = true;
      }
      return;
  }
  // An exponent is taken only after a digit.
  if ((c == 'e' || c == 'E') && any_digit) {
    at = part::exponent_sign;
    return;
  }
  bad = true;
}

std::optional<float> field_judge::real_reading::value() const {
  if (bad || !any_digit) return std::nullopt;
  return to_float(digits, exponent_negative ? -exponent : exponent, negative);
}

}  // namespace records_app
