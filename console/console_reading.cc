#include "console/console_reading.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "console/reading_texts.h"
#include "records/decimal_number.h"
#include "util/byte_scan.h"
#include "util/short_copy.h"

namespace records_app {

namespace {

// Whitespace is the bytes 9 to 13 and 32: one test of a bit in a mask, with
// no branch on the byte.
bool is_space(int c) {
  constexpr std::uint64_t kSpaces = 0x1'0000'3e00;
  return static_cast<unsigned>(c) <= ' ' && ((kSpaces >> c) & 1) != 0;
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return is_space(static_cast<unsigned char>(c)); }
bool is_digit(char c) { return is_digit(static_cast<unsigned char>(c)); }

// The first byte of `chunk` that is no whitespace, or chunk.size().
std::size_t space_end(std::string_view chunk) {
  std::size_t i = 0;
  while (i < chunk.size() && is_space(chunk[i])) ++i;
  return i;
}

// The first whitespace byte of `chunk`, or chunk.size(). Every whitespace
// byte is below 0x21, and the bytes of a token seldom are (a control byte
// below it that is no whitespace belongs to the token). Made part of each
// reader (as skip_space is): it is called for every answer, and a call
// would cost about as much as the work.
[[gnu::always_inline]] inline std::size_t token_end(std::string_view chunk) {
  const char* begin = chunk.data();
  const char* end = find_byte_below<0x21>(begin, begin + chunk.size(),
                                          [](char c) { return is_space(c); });
  return static_cast<std::size_t>(end - begin);
}

// Skips whitespace, a buffer at a time. False when the input ended before
// a token.
[[gnu::always_inline]] inline bool skip_space(console& con) {
  std::string_view chunk = con.buffered();
  // Most often one byte parts an answer from the one before it.
  if (chunk.size() >= 2 && is_space(chunk[0]) && !is_space(chunk[1])) {
    con.advance(1);
    return true;
  }
  for (; !chunk.empty(); chunk = con.buffered()) {
    std::size_t end = space_end(chunk);
    con.advance(end);
    if (end < chunk.size()) return true;
  }
  return false;
}

// Takes what is left of the current token.
void discard_token(console& con) {
  for (std::string_view chunk = con.buffered(); !chunk.empty();
       chunk = con.buffered()) {
    std::size_t end = token_end(chunk);
    con.advance(end);
    if (end < chunk.size()) return;
  }
}

void refuse_number(console& con) {
  discard_token(con);
  con.write(texts::kNotANumber);
}

// The fast paths below read a number over the buffered bytes when the whole
// of it, and the byte that ends it, are at hand. They take nothing and give
// false otherwise (a number cut by the buffer's edge, no number at all, or
// for reals a form they leave to the exact path); the byte-at-a-time
// reading then does the work, with the same result.

// The count of decimal digits that `word` begins with (eight bytes in
// memory order), from 0 to 8, and their value. A byte is a digit when it
// less '0' is at most 9: the lowest byte for which that fails is flagged
// exactly (a borrow or carry from it may flag bytes above, never below).
std::size_t leading_digits(std::uint64_t word, std::uint64_t& value) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t x = word - kOnes * '0';
  std::uint64_t not_digit = (x | (x + kOnes * 0x76)) & kHighs;
  std::size_t count =
      not_digit == 0
          ? 8
          : static_cast<std::size_t>(std::countr_zero(not_digit)) / 8;
  if (count == 0) {
    value = 0;
    return 0;
  }
  // The digits moved to the top, zeros below them as leading zeros, then
  // joined in pairs, fours and eights.
  x <<= 8 * (8 - count);
  x = (x * 10 + (x >> 8)) & 0x00ff00ff00ff00ff;
  x = (x * 100 + (x >> 16)) & 0x0000ffff0000ffff;
  value = (x * 10'000 + (x >> 32)) & 0xffffffff;
  return count;
}

// A sign and digits, as read_integer takes them. Eight digits are taken a
// time where eight bytes are at hand.
bool integer_at_hand(console& con, std::int32_t& result) {
  std::string_view chunk = con.buffered();
  std::size_t i = chunk[0] == '+' || chunk[0] == '-' ? 1 : 0;
  std::size_t first_digit = i;
  // Unsigned arithmetic wraps, modulo 2^64 and then, cast, modulo 2^32,
  // which is the rule for values beyond the signed range.
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= chunk.size()) {
      std::uint64_t word;
      std::memcpy(&word, chunk.data() + i, 8);
      std::uint64_t digits;
      std::size_t count = leading_digits(word, digits);
      value = value * kPowersOfTen[count] + digits;
      i += count;
      if (count < 8) break;
    }
  }
  for (; i < chunk.size() && is_digit(chunk[i]); ++i) {
    value = value * 10u + static_cast<std::uint64_t>(chunk[i] - '0');
  }
  if (i == first_digit || i == chunk.size()) return false;
  auto low = static_cast<std::uint32_t>(value);
  if (chunk[0] == '-') low = 0u - low;
  con.advance(i);
  result = static_cast<std::int32_t>(low);
  return true;
}

// A short decimal wholly in the buffer (records/decimal_number.h): every
// score typed. It must end in the buffer, and not in an exponent, which
// only the exact path reads.
bool real_at_hand(console& con, float& result) {
  std::string_view chunk = con.buffered();
  const char* end = chunk.data() + chunk.size();
  float value = 0.0f;
  const char* stop = read_short_decimal(chunk.data(), end, value);
  if (stop == nullptr || stop == end || *stop == 'e' || *stop == 'E') {
    return false;
  }
  con.advance(static_cast<std::size_t>(stop - chunk.data()));
  result = value;
  return true;
}

}  // namespace

std::optional<std::string> read_command_word(console& con) {
  if (!skip_space(con)) return std::nullopt;
  std::string word;
  for (std::string_view chunk = con.buffered(); !chunk.empty();
       chunk = con.buffered()) {
    std::size_t room = kCommandWordLimit - word.size();
    std::size_t end = token_end(chunk.substr(0, room));
    word.append(chunk.data(), end);
    con.advance(end);
    if (end < chunk.size() || word.size() == kCommandWordLimit) break;
  }
  return word;
}

bool read_text(console& con, std::span<char> field) {
  // A token that is not wholly at hand is gathered aside, so that a refused
  // answer leaves the field untouched.
  constexpr std::size_t kLongestField = kLongestTextField;
  char token[kLongestField];
  std::size_t limit = std::min(field.size() - 1, kLongestField);
  for (;;) {
    if (!skip_space(con)) return false;
    // The token ends at the first whitespace byte, or at the end of the
    // input. Most often it ends in the buffer and fits: copied at once.
    std::string_view chunk = con.buffered();
    std::size_t end = token_end(chunk);
    if (end < chunk.size() && end <= limit) {
      copy_short(field.data(), chunk.data(), end);
      field[end] = '\0';
      con.advance(end);
      return true;
    }
    std::size_t length = 0;
    bool too_long = false;
    for (; !chunk.empty(); chunk = con.buffered()) {
      end = token_end(chunk);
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

bool read_integer_into(console& con, std::int32_t& value) {
  for (;;) {
    if (!skip_space(con)) return false;
    if (integer_at_hand(con, value)) return true;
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
    std::uint32_t digits = 0;
    for (c = con.peek(); is_digit(c); c = con.peek()) {
      digits = digits * 10u + static_cast<std::uint32_t>(c - '0');
      con.advance();
    }
    if (negative) digits = 0u - digits;
    value = static_cast<std::int32_t>(digits);
    return true;
  }
}

bool read_real_into(console& con, float& value) {
  for (;;) {
    if (!skip_space(con)) return false;
    if (real_at_hand(con, value)) return true;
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
        if (exponent < kExponentLimit) exponent = exponent * 10 + (c - '0');
        con.advance();
      }
      if (exponent_negative) exponent = -exponent;
    }
    value = to_float(d, exponent, negative);
    return true;
  }
}

}  // namespace records_app
