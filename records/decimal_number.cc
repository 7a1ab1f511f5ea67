#include "records/decimal_number.h"

#include <algorithm>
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

}  // namespace records_app
