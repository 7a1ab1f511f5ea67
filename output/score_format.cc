// The digits are worked out here rather than by printf: the table must round
// exact ties up (printf rounds them to even) and always writes three exponent
// digits, whatever the C library in use does.

#include "output/score_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/decimal_number.h"

namespace records_app {

namespace {

constexpr int kSignificantDigits = 6;

// An exact non-negative integer in base 10^9, least significant limb first.
// A float's exact value needs at most 112 decimal digits (13 limbs).
struct big_decimal {
  static constexpr std::uint32_t kBase = 1'000'000'000;
  std::array<std::uint32_t, 16> limbs{};
  std::size_t size = 0;

  // `factor` stays below 2^31, so a limb times it plus a carry fits in 64
  // bits.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
      std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
      limbs[i] = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    for (; carry > 0; carry /= kBase) {
      limbs[size++] = static_cast<std::uint32_t>(carry % kBase);
    }
  }

  // The leading digits: the top limb, then the next one with its leading
  // zeros. Gives their count; `total` is told the count of all digits.
  std::size_t leading_digits(char* out, int& total) const {
    std::size_t n = 0;
    for (std::uint32_t top = limbs[size - 1]; top > 0; top /= 10) {
      out[n++] = static_cast<char>('0' + top % 10);
    }
    std::reverse(out, out + n);
    total = static_cast<int>(n + 9 * (size - 1));
    if (size > 1) {
      std::uint32_t next = limbs[size - 2];
      for (std::size_t i = 9; i-- > 0; next /= 10) {
        out[n + i] = static_cast<char>('0' + next % 10);
      }
      n += 9;
    }
    return n;
  }
};

// A short text built in place; a score never needs more than 16 bytes. The
// pieces are a few bytes each: copied byte by byte, which costs less than a
// call to copy them.
struct short_text {
  char bytes[kLongestScore];
  std::size_t size = 0;

  void push(char c) { bytes[size++] = c; }
  void append(const char* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes[size + i] = from[i];
    size += n;
  }
  void append_zeros(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes[size + i] = '0';
    size += n;
  }
};

// The first significant digits of the integer `n`, as big_leading_digits
// gives them: into `digits`, at least seven when `n` has that many; gives
// their count and sets `decimal_exponent` to the exponent of the first.
std::size_t integer_leading_digits(std::uint64_t n, char* digits,
                                   int& decimal_exponent) {
  int count = 1;
  constexpr auto kPowers = static_cast<int>(kPowersOfTen.size());
  while (count < kPowers && n >= kPowersOfTen[count]) ++count;
  decimal_exponent = count - 1;
  int known = std::min(count, kSignificantDigits + 1);
  n /= kPowersOfTen[count - known];
  for (int i = known; i-- > 0; n /= 10) {
    digits[i] = static_cast<char>('0' + n % 10);
  }
  return static_cast<std::size_t>(known);
}

// The first significant digits of mantissa * 2^exponent, exactly, worked
// out in big numbers, into `digits` (at least seven of them when the value
// has that many); gives their count and sets `decimal_exponent` to the
// exponent of the first. Rounding half up to six digits looks at the seventh
// digit alone, so the first seven, truncated, are all that is needed.
std::size_t big_leading_digits(std::uint32_t mantissa, int exponent,
                               char* digits, int& decimal_exponent) {
  big_decimal value;
  value.limbs[0] = mantissa;  // below 2^24, one limb
  value.size = 1;
  int point_shift = 0;
  // Powers taken in steps that keep each factor below 2^31: 2^30 and 5^13.
  for (; exponent >= 30; exponent -= 30) value.multiply(1u << 30);
  if (exponent > 0) value.multiply(1u << exponent);
  if (exponent < 0) point_shift = -exponent;
  for (; exponent <= -13; exponent += 13) value.multiply(1'220'703'125u);
  std::uint32_t power_of_five = 1;
  for (; exponent < 0; ++exponent) power_of_five *= 5;
  if (power_of_five != 1) value.multiply(power_of_five);

  // The top two limbs (ten digits at least) hold the first seven.
  int digit_count = 0;
  std::size_t known = value.leading_digits(digits, digit_count);
  decimal_exponent = digit_count - 1 - point_shift;
  return known;
}

// Writes the padded text of a value from 1/16 (2^23 * 2^-27) up to 2^23
// that is written without an exponent, as every score a user types is,
// straight into `out` (room for kScoreRoom bytes); gives its length, or 0,
// having written nothing, for any other value.
std::size_t put_plain_number(char* out, bool negative, std::uint32_t mantissa,
                             int exponent) {
  if (exponent >= 0 || exponent < -27 || mantissa < 1u << 23) return 0;
  // The value is integer + fraction / 2^shift, with integer below 2^23 (at
  // most seven digits) and shift at most 27. Scaled by 10^k, k = 8 less the
  // integer's digit count, it is integer * 10^k, exact, plus fraction *
  // 10^k / 2^shift, whose product stays below 2^27 * 10^8 < 2^54, so that
  // the shift floors it exactly. The sum is floor(value * 10^k): below
  // 10^8, and at least 6,250,000 (1/16 * 10^8), so seven or eight digits,
  // whose first seven are the exact value's first seven. Rounding half up
  // to six digits looks at the seventh alone, so they are all it needs.
  int shift = -exponent;
  std::uint64_t integer = mantissa >> shift;
  std::uint64_t fraction = mantissa & ((std::uint64_t{1} << shift) - 1);
  int k = 8;
  while (k > 0 && integer >= kPowersOfTen[8 - k]) --k;
  std::uint64_t scaled =
      integer * kPowersOfTen[k] + ((fraction * kPowersOfTen[k]) >> shift);
  if (scaled >= 10'000'000) {  // floor(floor(x) / 10) is floor(x / 10)
    scaled /= 10;
    --k;
  }
  // Six digits, rounded half up: the value is about six * 10^-decimals.
  auto six = static_cast<std::uint32_t>((scaled + 5) / 10);
  int decimals = k - 1;
  if (six == 1'000'000) {
    six = 100'000;
    --decimals;
  }
  if (decimals < 0) return 0;  // 10^6 and above take an exponent
  for (; decimals > 0 && six % 10 == 0; --decimals) six /= 10;

  // The length is known before a byte is written: the digits go straight
  // to their places, from the last one back, behind the blanks.
  int count = 1;
  for (std::uint32_t power : {10u, 100u, 1'000u, 10'000u, 100'000u}) {
    count += six >= power ? 1 : 0;
  }
  int length =
      decimals >= count ? 2 + decimals : count + (decimals > 0 ? 1 : 0);
  length += negative ? 1 : 0;
  int padded = std::max(length, 6);
  std::memset(out, ' ', 8);
  char* p = out + padded;
  for (int i = 0; i < decimals; ++i, six /= 10) {
    *--p = static_cast<char>('0' + six % 10);
  }
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + six % 10);
    six /= 10;
  } while (six > 0);
  if (negative) *--p = '-';
  return static_cast<std::size_t>(padded);
}

// Appends the text of a nonzero finite magnitude from its first `known`
// significant digits (all of them, or at least seven), the first of which
// stands at 10^decimal_exponent: rounded half up to six, trailing zeros
// removed, with or without an exponent as "%g" chooses.
void append_magnitude(short_text& out, char* digits, std::size_t known,
                      int decimal_exponent) {
  std::size_t length = std::min<std::size_t>(known, kSignificantDigits);
  if (known > kSignificantDigits && digits[kSignificantDigits] >= '5') {
    std::size_t i = length;
    for (; i > 0 && digits[i - 1] == '9'; --i) digits[i - 1] = '0';
    if (i > 0) {
      ++digits[i - 1];
    } else {
      // 999999 carried into a new digit: a power of ten.
      digits[0] = '1';
      length = 1;
      ++decimal_exponent;
    }
  }
  while (length > 1 && digits[length - 1] == '0') --length;

  if (decimal_exponent >= -4 && decimal_exponent < kSignificantDigits) {
    if (decimal_exponent < 0) {
      out.append("0.", 2);
      out.append_zeros(static_cast<std::size_t>(-decimal_exponent - 1));
      out.append(digits, length);
      return;
    }
    auto integer_digits = static_cast<std::size_t>(decimal_exponent) + 1;
    if (length <= integer_digits) {
      out.append(digits, length);
      out.append_zeros(integer_digits - length);
      return;
    }
    out.append(digits, integer_digits);
    out.push('.');
    out.append(digits + integer_digits, length - integer_digits);
    return;
  }

  out.push(digits[0]);
  if (length > 1) {
    out.push('.');
    out.append(digits + 1, length - 1);
  }
  out.push('e');
  out.push(decimal_exponent < 0 ? '-' : '+');
  // Always three exponent digits; a float's never need more.
  int magnitude = decimal_exponent < 0 ? -decimal_exponent : decimal_exponent;
  out.push(static_cast<char>('0' + magnitude / 100));
  out.push(static_cast<char>('0' + magnitude / 10 % 10));
  out.push(static_cast<char>('0' + magnitude % 10));
}

// Copies `text` behind the blanks that pad it to 6 characters, into `out`
// (room for kScoreRoom bytes); gives the padded length. Copies of a fixed
// size: blanks, then the whole of `text` behind them.
std::size_t put_padded(const short_text& text, char* out) {
  std::size_t padding = text.size < 6 ? 6 - text.size : 0;
  std::memset(out, ' ', 6);
  std::memcpy(out + padding, text.bytes, sizeof text.bytes);
  return padding + text.size;
}

// A float's fields: the value is (-1)^negative * mantissa * 2^exponent.
struct float_parts {
  bool negative;
  int biased_exponent;
  std::uint32_t fraction;
};

// The text is the one printf gives for the row format's score directive,
// which receives the float promoted to double, as every float argument of a
// variadic call is. That promotion is exact, so the float's own bits are the
// exact value to round.
float_parts parts_of(float value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  return {(bits >> 31) != 0, static_cast<int>((bits >> 23) & 0xff),
          bits & 0x7fffff};
}

}  // namespace

std::size_t put_score_by_fast_paths(float value, char* out) {
  float_parts parts = parts_of(value);
  if (parts.biased_exponent == 0 || parts.biased_exponent == 0xff) return 0;
  std::uint32_t mantissa = parts.fraction | 0x800000;
  int exponent = parts.biased_exponent - 150;
  std::size_t length =
      put_plain_number(out, parts.negative, mantissa, exponent);
  if (length > 0 || exponent < 0 || exponent > 40) return length;

  // An integer below 2^64: 2^40 times a 24-bit mantissa. Exact.
  char digits[18];
  int decimal_exponent = 0;
  std::size_t known = integer_leading_digits(
      std::uint64_t{mantissa} << exponent, digits, decimal_exponent);
  short_text text;
  if (parts.negative) text.push('-');
  append_magnitude(text, digits, known, decimal_exponent);
  return put_padded(text, out);
}

std::size_t put_score_by_big_numbers(float value, char* out) {
  float_parts parts = parts_of(value);
  short_text text;
  if (parts.negative && (parts.biased_exponent != 0 || parts.fraction != 0)) {
    text.push('-');
  }
  if (parts.biased_exponent == 0xff) {
    if (parts.fraction == 0) {
      text.append("1.#INF", 6);
    } else {
      text.append("1.#QNAN", 7);
    }
  } else if (parts.biased_exponent == 0 && parts.fraction == 0) {
    text.push('0');  // negative zero is written "0"
  } else {
    // A subnormal is fraction * 2^-149; a normal number has the implicit
    // leading bit.
    bool subnormal = parts.biased_exponent == 0;
    std::uint32_t mantissa =
        subnormal ? parts.fraction : parts.fraction | 0x800000;
    int exponent = subnormal ? -149 : parts.biased_exponent - 150;
    char digits[18];
    int decimal_exponent = 0;
    std::size_t known =
        big_leading_digits(mantissa, exponent, digits, decimal_exponent);
    append_magnitude(text, digits, known, decimal_exponent);
  }
  return put_padded(text, out);
}

std::size_t put_score(float value, char* out) {
  std::size_t length = put_score_by_fast_paths(value, out);
  return length > 0 ? length : put_score_by_big_numbers(value, out);
}

std::string format_score(float value) {
  char text[kScoreRoom];
  return {text, put_score(value, text)};
}

std::string format_score_by_big_numbers(float value) {
  char text[kScoreRoom];
  return {text, put_score_by_big_numbers(value, text)};
}

}  // namespace records_app
