// The digits are worked out here rather than by printf: the table must round
// exact ties up (printf rounds them to even) and always writes three exponent
// digits, whatever the C library in use does.

#include "output/score_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Text of a nonzero finite magnitude. A float is `mantissa` * 2^`exponent`,
// so its exact decimal expansion is finite: mantissa * 2^exponent itself, or
// mantissa * 5^-exponent with the point moved -exponent places left.
std::string format_magnitude(std::uint32_t mantissa, int exponent) {
  big_decimal value;
  value.limbs[0] = mantissa % big_decimal::kBase;
  value.limbs[1] = mantissa / big_decimal::kBase;
  value.size = value.limbs[1] != 0 ? 2 : 1;
  int point_shift = 0;
  // Powers taken in steps that keep each factor below 2^31: 2^30 and 5^13.
  for (; exponent >= 30; exponent -= 30) value.multiply(1u << 30);
  if (exponent > 0) value.multiply(1u << exponent);
  if (exponent < 0) point_shift = -exponent;
  for (; exponent <= -13; exponent += 13) value.multiply(1'220'703'125u);
  std::uint32_t power_of_five = 1;
  for (; exponent < 0; ++exponent) power_of_five *= 5;
  value.multiply(power_of_five);

  // Rounding half up to six digits looks at the seventh alone, so the top
  // two limbs (ten digits at least) are all that is needed.
  char digits[18];
  int digit_count = 0;
  std::size_t known = value.leading_digits(digits, digit_count);
  // Decimal exponent of the first digit.
  int decimal_exponent = digit_count - 1 - point_shift;
  std::string text(digits, std::min<std::size_t>(known, kSignificantDigits));

  if (known > kSignificantDigits) {
    if (digits[kSignificantDigits] >= '5') {
      int i = kSignificantDigits - 1;
      for (; i >= 0 && text[i] == '9'; --i) text[i] = '0';
      if (i >= 0) {
        ++text[i];
      } else {
        // 999999 carried into a new digit: a power of ten.
        text.assign(1, '1');
        ++decimal_exponent;
      }
    }
  }
  while (text.size() > 1 && text.back() == '0') text.pop_back();

  if (decimal_exponent >= -4 && decimal_exponent < kSignificantDigits) {
    if (decimal_exponent < 0) {
      std::string plain = "0.";
      plain.append(static_cast<std::size_t>(-decimal_exponent - 1), '0');
      plain.append(text);
      return plain;
    }
    std::size_t integer_digits = static_cast<std::size_t>(decimal_exponent) + 1;
    if (text.size() <= integer_digits) {
      return text + std::string(integer_digits - text.size(), '0');
    }
    return text.substr(0, integer_digits) + "." + text.substr(integer_digits);
  }

  std::string result = text.substr(0, 1);
  if (text.size() > 1) {
    result.push_back('.');
    result.append(text, 1);
  }
  result.append(decimal_exponent < 0 ? "e-" : "e+");
  std::string exponent_digits = std::to_string(
      decimal_exponent < 0 ? -decimal_exponent : decimal_exponent);
  // Always three exponent digits; a float's never need more.
  result.append(3 - std::min<std::size_t>(3, exponent_digits.size()), '0');
  result.append(exponent_digits);
  return result;
}

}  // namespace

std::string format_score(float value) {
  // Widening to double keeps the value exactly, so the float's own bits are
  // the exact value to round.
  auto bits = std::bit_cast<std::uint32_t>(value);
  bool negative = (bits >> 31) != 0;
  int biased_exponent = static_cast<int>((bits >> 23) & 0xff);
  std::uint32_t fraction = bits & 0x7fffff;

  std::string text;
  if (biased_exponent == 0xff) {
    text = fraction == 0 ? std::string_view("1.#INF")
                         : std::string_view("1.#QNAN");
  } else if (biased_exponent == 0 && fraction == 0) {
    text.assign(1, '0');
    negative = false;  // negative zero is written "0"
  } else if (biased_exponent == 0) {
    text = format_magnitude(fraction, -149);  // subnormal
  } else {
    text = format_magnitude(fraction | 0x800000, biased_exponent - 150);
  }
  if (negative) text.insert(0, 1, '-');
  if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
  return text;
}

}  // namespace records_app
