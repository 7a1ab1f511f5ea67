#include "console/console_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "console/reading_texts.h"
#include "records/decimal_number.h"

namespace records_app {

namespace {

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Skips whitespace. False when the input ended before a token.
bool skip_space(console& con) {
  for (;;) {
    int c = con.peek();
    if (c < 0) return false;
    if (!is_space(c)) return true;
    con.advance();
  }
}

// Takes what is left of the current token.
void discard_token(console& con) {
  for (int c = con.peek(); c >= 0 && !is_space(c); c = con.peek()) {
    con.advance();
  }
}

void refuse_number(console& con) {
  discard_token(con);
  con.write(texts::kNotANumber);
}

}  // namespace

std::optional<std::string> read_command_word(console& con) {
  if (!skip_space(con)) return std::nullopt;
  std::string word;
  for (int c = con.peek(); c >= 0 && !is_space(c); c = con.peek()) {
    if (word.size() == kCommandWordLimit) break;
    word.push_back(static_cast<char>(c));
    con.advance();
  }
  return word;
}

bool read_text(console& con, std::span<char> field) {
  // The token is gathered aside so that a refused answer leaves the field
  // untouched.
  constexpr std::size_t kLongestField = kLongestTextField;
  char token[kLongestField];
  std::size_t limit = std::min(field.size() - 1, kLongestField);
  for (;;) {
    if (!skip_space(con)) return false;
    // The token is taken a buffer at a time: it ends at the first
    // whitespace byte, or at the end of the input.
    std::size_t length = 0;
    bool too_long = false;
    for (std::string_view chunk = con.buffered(); !chunk.empty();
         chunk = con.buffered()) {
      std::size_t end = 0;
      while (end < chunk.size() &&
             !is_space(static_cast<unsigned char>(chunk[end]))) {
        ++end;
      }
      std::size_t take = std::min(end, limit - length);
      std::copy_n(chunk.data(), take, token + length);
      length += take;
      too_long = too_long || take < end;
      con.advance(end);
      if (end < chunk.size()) break;
    }
    if (!too_long) {
      std::copy(token, token + length, field.begin());
      field[length] = '\0';
      return true;
    }
    con.write(texts::kTooLongBefore);
    con.write(std::to_string(limit));
    con.write(texts::kTooLongAfter);
  }
}

std::optional<std::int32_t> read_integer(console& con) {
  for (;;) {
    if (!skip_space(con)) return std::nullopt;
    bool negative = false;
    int c = con.peek();
    if (c == '+' || c == '-') {
      negative = c == '-';
      con.advance();
    }
    if (!is_digit(con.peek())) {
      refuse_number(con);
      continue;
    }
    // Unsigned arithmetic wraps modulo 2^32, which is the rule for values
    // beyond the signed range.
    std::uint32_t value = 0;
    for (c = con.peek(); is_digit(c); c = con.peek()) {
      value = value * 10u + static_cast<std::uint32_t>(c - '0');
      con.advance();
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
  }
}

std::optional<float> read_real(console& con) {
  for (;;) {
    if (!skip_space(con)) return std::nullopt;
    bool negative = false;
    int c = con.peek();
    if (c == '+' || c == '-') {
      negative = c == '-';
      con.advance();
    }
    decimal_digits d;
    bool any_digit = false;
    for (c = con.peek(); is_digit(c); c = con.peek()) {
      d.add(c, true);
      any_digit = true;
      con.advance();
    }
    if (c == '.') {
      con.advance();
      for (c = con.peek(); is_digit(c); c = con.peek()) {
        d.add(c, false);
        any_digit = true;
        con.advance();
      }
    }
    if (!any_digit) {
      refuse_number(con);
      continue;
    }
    std::int64_t exponent = 0;
    if (c == 'e' || c == 'E') {
      // An 'e' and a sign that no digit follows are taken and ignored.
      con.advance();
      bool exponent_negative = false;
      c = con.peek();
      if (c == '+' || c == '-') {
        exponent_negative = c == '-';
        con.advance();
      }
      for (c = con.peek(); is_digit(c); c = con.peek()) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        con.advance();
      }
      if (exponent_negative) exponent = -exponent;
    }
    return to_float(d, exponent, negative);
  }
}

}  // namespace records_app
