// Finding the first byte of a kind in a run of bytes, eight bytes at a time:
// the console's tokens, the data file's fields and the table's text fields
// all end at bytes that are rare in them and lie below some limit, so that
// most words hold none and are passed at once.

#ifndef RECORDS_APP_UTIL_BYTE_SCAN_H_
#define RECORDS_APP_UTIL_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace records_app {

// The place (0 to 7, in memory order) of the first byte of `word` below
// `Limit`, or 8 when there is none; `word` is eight bytes loaded in little-
// endian order. flags_below gives a flag (the byte's top bit) at that byte
// and perhaps at others above it, and none at all when there is no such
// byte.
//
// Why the lowest flag is exact: word - Limit * 0x0101... subtracts Limit
// from each byte, and a byte that is below Limit borrows from the byte
// above it. Take the first byte below Limit. Every byte before it is at
// least Limit: no borrow reaches or leaves any of them, so each of them
// becomes its own value less Limit, at most its value, and keeps its top bit
// clear when its value has it clear (& ~word clears it where the value has
// it set). The first byte below Limit gets no borrow either, and becomes
// 256 - (Limit - value), whose top bit is set as Limit is at most 0x80; its
// value is below 0x80, so ~word keeps the flag. Above it a borrow may flag
// bytes that are not below Limit: only the lowest flag is exact.
template <unsigned Limit>
constexpr std::uint64_t flags_below(std::uint64_t word) {
  static_assert(Limit >= 1 && Limit <= 0x80);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  return (word - kOnes * Limit) & ~word & kHighs;
}

template <unsigned Limit>
constexpr std::size_t first_byte_below(std::uint64_t word) {
  return static_cast<std::size_t>(std::countr_zero(flags_below<Limit>(word))) /
         8;
}

// The first byte in [begin, end) that is below `Limit` and for which
// `stops` holds, or end. `stops` is asked only about bytes below Limit; one
// for which it does not hold is passed like any other, and the scan goes on
// from the byte after it, so that no borrow from it counts. Reads no byte
// outside [begin, end): the last bytes, fewer than eight, one by one.
template <unsigned Limit, typename Stops>
[[gnu::always_inline]] inline const char* find_byte_below(const char* begin,
                                                          const char* end,
                                                          Stops stops) {
  auto n = static_cast<std::size_t>(end - begin);
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, begin + i, 8);
      std::uint64_t flags = flags_below<Limit>(word);
      if (flags == 0) {
        i += 8;
        continue;
      }
      i += static_cast<std::size_t>(std::countr_zero(flags)) / 8;
      if (stops(begin[i])) return begin + i;
      ++i;
    }
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(begin[i]) < Limit && stops(begin[i])) {
      return begin + i;
    }
  }
  return end;
}

// Any byte below `Limit` stops.
struct every_byte {
  constexpr bool operator()(char /*c*/) const { return true; }
};

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_BYTE_SCAN_H_
