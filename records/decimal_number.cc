#include "records/decimal_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace records_app {

float to_float(const decimal_digits& d, std::int64_t exponent, bool negative) {
  float magnitude = 0.0f;
  if (!d.digits.empty()) {
    // The exponent of the value's first digit. The sum saturates, not an
    // addend: a huge exponent cancelled by as many digits is exact, and one
    // beyond them only has to stay huge.
    std::int64_t e = 0;
    if (__builtin_add_overflow(d.point, exponent, &e)) {
      e = exponent > 0 ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
    }
    if (e > 40) {
      magnitude = std::numeric_limits<float>::infinity();
    } else if (e >= -46) {
      std::string text = "0." + d.digits;
      if (d.more_nonzero) text += '1';
      text += 'e';
      text += std::to_string(e);
      auto [end, ec] =
          std::from_chars(text.data(), text.data() + text.size(), magnitude);
      (void)end;
      if (ec == std::errc::result_out_of_range) {
        magnitude = e > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
      }
    }
    // Below 10^-46 the value is under half the smallest subnormal: zero.
  }
  return negative ? -magnitude : magnitude;
}

namespace {

// The powers of ten that are floats exactly.
constexpr std::array<float, 11> kFloatPowersOfTen = {
    1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* read_short_decimal(const char* p, const char* end, float& value) {
  constexpr std::uint32_t kLargestMantissa = 1u << 24;
  constexpr std::size_t kMostDecimals = kFloatPowersOfTen.size() - 1;
  bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  std::uint32_t mantissa = 0;
  std::size_t digits = 0;
  std::size_t decimals = 0;
  bool point = false;
  for (; p != end; ++p) {
    if (is_digit(*p)) {
      // Once too large it is out of the domain for good; the value stops
      // growing before it could wrap.
      if (mantissa > kLargestMantissa) return nullptr;
      mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p - '0');
      ++digits;
      if (point) ++decimals;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || mantissa > kLargestMantissa || decimals > kMostDecimals) {
    return nullptr;
  }
  float magnitude = static_cast<float>(mantissa) / kFloatPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace records_app
