#include "util/gbk_to_unicode.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "util/gbk_table.h"

namespace records_app {

namespace {

constexpr std::size_t kLeads = 0xFE - 0x81 + 1;
constexpr std::size_t kTrails = 0xFE - 0x40 + 1;

using reverse_table = std::array<char16_t, kLeads * kTrails>;

// Every GBK character is in the Basic Multilingual Plane, so one pass over
// its code points finds them all.
reverse_table make_reverse_table() {
  reverse_table table{};
  for (char32_t code_point = 0x80; code_point <= 0xFFFF; ++code_point) {
    std::uint16_t code = gbk_code(code_point);
    if (code < 0x8140) continue;  // none, or the one-byte euro sign
    unsigned lead = code >> 8;
    unsigned trail = code & 0xFF;
    if (trail < 0x40 || trail > 0xFE) continue;
    table[(lead - 0x81) * kTrails + (trail - 0x40)] =
        static_cast<char16_t>(code_point);
  }
  return table;
}

}  // namespace

char32_t gbk_code_point(unsigned char lead, unsigned char trail) {
  if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
  static const reverse_table table = make_reverse_table();
  return table[(lead - 0x81u) * kTrails + (trail - 0x40u)];
}

}  // namespace records_app
