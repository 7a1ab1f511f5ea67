// A decimal number rounded once to the nearest float: the rule by which a
// score is read, whether typed at the console or read from a data file.

#ifndef RECORDS_APP_RECORDS_DECIMAL_NUMBER_H_
#define RECORDS_APP_RECORDS_DECIMAL_NUMBER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace records_app {

// 10^0 to 10^19, every power of ten that a 64-bit unsigned integer holds.
inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) {
    powers[i] = powers[i - 1] * 10;
  }
  return powers;
}();

// A decimal number's significant digits and where its point stands:
// value = 0.d1d2d3... * 10^point. More digits than a float could ever need
// are kept; any nonzero digit after them only decides a rounding, so a
// single '1' stands for all of them.
struct decimal_digits {
  static constexpr std::size_t kKept = 200;
  std::string digits;
  std::int64_t point = 0;
  bool more_nonzero = false;

  void add(int c, bool before_point) {
    if (digits.empty() && c == '0') {
      if (!before_point) --point;
      return;
    }
    if (before_point) ++point;
    if (digits.size() < kKept) {
      digits.push_back(static_cast<char>(c));
    } else if (c != '0') {
      more_nonzero = true;
    }
  }
};

// Where a reader stops growing an exponent: any larger one means the same,
// and it is beyond any count of digits a stream could hold, so that a huge
// exponent cancelled by as many digits still gives the right value.
inline constexpr std::int64_t kExponentLimit = 100'000'000'000'000'000;

// Rounds the decimal value times 10^exponent once, straight to the nearest
// float, overflowing to infinity.
float to_float(const decimal_digits& d, std::int64_t exponent, bool negative);

// The short decimals that every typed score and every score a backup writes
// are: an optional sign, then digits with at most one point and no
// exponent, whose digits read as one integer m are at most 2^24, with at
// most 10 of them after the point. The value is m / 10^k. Both m and 10^k
// are floats exactly (10^10 = 2^10 * 5^10, and 5^10 is below 2^24), so the
// one float division, which IEEE 754 rounds correctly, gives the nearest
// float to the exact quotient: the value to_float gives for the same digits
// (tests/exhaustive/read_real_exhaustive.cc checks every m and k). The sign
// is applied after, as to_float does, so "-0" is -0.
//
// Reads from `p` up to the first byte that is neither a digit nor the first
// point, or up to `end`, and gives where it stopped, with `value` set.
// Gives nullptr, `value` untouched, when there is no digit or the number
// lies outside that domain; the caller then reads it the exact way.
const char* read_short_decimal(const char* p, const char* end, float& value);

}  // namespace records_app

#endif  // RECORDS_APP_RECORDS_DECIMAL_NUMBER_H_
