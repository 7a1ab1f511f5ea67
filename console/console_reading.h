// The four ways an answer is read. Input is a stream of tokens separated by
// whitespace (tab, line feed, vertical tab, form feed, carriage return and
// space); it is never read by lines, so several answers may share a line.
//
// Each operation gives a value, or nothing when the input has ended: the
// caller then ends the run. Wrong answers are settled here, for every
// dialogue: a token that is no number where a number is asked, or a text too
// long for its field, is discarded whole, a message asks again, and the next
// token is read.

#ifndef RECORDS_APP_CONSOLE_CONSOLE_READING_H_
#define RECORDS_APP_CONSOLE_CONSOLE_READING_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/console.h"

namespace records_app {

// The longest word read_command_word gives; the rest of a longer token is
// where the next read begins.
constexpr std::size_t kCommandWordLimit = 9;

// The next token, at most kCommandWordLimit bytes of it.
std::optional<std::string> read_command_word(console& con);

// The largest text field read_text can fill, zero byte included.
inline constexpr std::size_t kLongestTextField = 64;

// The next whole token, stored with a terminating zero byte in `field`. A
// token longer than field.size() - 1 bytes is refused and asked for again.
// False when the input ended; `field` is then left as it was.
[[nodiscard]] bool read_text(console& con, std::span<char> field);

// An optional '+' or '-' and decimal digits, up to the first byte that is not
// a digit, which stays in the input. Taken modulo 2^32 as a signed value.
// False, with `value` as it was, when the input ended.
[[nodiscard]] bool read_integer_into(console& con, std::int32_t& value);

// An optional sign, digits with an optional point and fraction, and an
// optional exponent; at least one digit before or after the point. The value
// is rounded once to the nearest float, overflowing to infinity. False, with
// `value` as it was, when the input ended.
[[nodiscard]] bool read_real_into(console& con, float& value);

// The same, as an optional value, made where it is used (inline; why is in
// bench/README.md).
inline std::optional<std::int32_t> read_integer(console& con) {
  std::int32_t value = 0;
  if (!read_integer_into(con, value)) return std::nullopt;
  return value;
}

inline std::optional<float> read_real(console& con) {
  float value = 0.0f;
  if (!read_real_into(con, value)) return std::nullopt;
  return value;
}

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_CONSOLE_READING_H_
