// The digits are worked out here rather than by printf: the table must round
// exact ties up (printf rounds them to even) and always writes three exponent
// digits, whatever the C library in use does.

#include "output/score_format.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace records_app {

namespace {

constexpr int kSignificantDigits = 6;

// Multiplies the number held in `digits` (decimal, least significant first)
// by a small factor.
void multiply(std::vector<int>& digits, int factor) {
  int carry = 0;
  for (int& digit : digits) {
    int product = digit * factor + carry;
    digit = product % 10;
    carry = product / 10;
  }
  for (; carry > 0; carry /= 10) digits.push_back(carry % 10);
}

// Text of a nonzero finite magnitude. A float is `mantissa` * 2^`exponent`,
// so its exact decimal expansion is finite: mantissa * 2^exponent itself, or
// mantissa * 5^-exponent with the point moved -exponent places left.
std::string format_magnitude(std::uint32_t mantissa, int exponent) {
  std::vector<int> digits;  // least significant first
  for (; mantissa > 0; mantissa /= 10) {
    digits.push_back(static_cast<int>(mantissa % 10));
  }
  int point_shift = 0;
  for (; exponent > 0; --exponent) multiply(digits, 2);
  for (; exponent < 0; ++exponent, ++point_shift) multiply(digits, 5);

  std::string text;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    text += static_cast<char>('0' + *it);
  }
  // Decimal exponent of the first digit.
  int decimal_exponent = static_cast<int>(text.size()) - 1 - point_shift;

  if (text.size() > kSignificantDigits) {
    bool round_up = text[kSignificantDigits] >= '5';
    text.resize(kSignificantDigits);
    if (round_up) {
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
