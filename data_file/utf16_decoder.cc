/*
 * Turns UTF-16 bytes of either byte order into UTF-8, one piece at a time. decode() pairs bytes
 * into units, and code_unit() pairs surrogates into characters. A piece may end inside a unit or a
 * pair, so the odd byte and the high surrogate wait in the object for the next call. Pieces must
 * therefore come in order, with finish() after the last.
 */
#include "data_file/utf16_decoder.h"

#include <bit>
#include <cstring>

#include "util/put_utf8.h"

namespace records_app {

namespace {

// A byte that no UTF-8 text holds, so a bad unit cannot pass for a character.
constexpr char kNotUtf16 = '\xFF';

bool is_high(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::size_t utf16_decoder::code_unit(std::uint16_t unit, char* out) {
  std::size_t n = 0;
  if (high_ != 0) {
    if (is_low(unit)) {
      // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      char32_t cp = 0x10000 + ((char32_t{high_} - 0xD800) << 10) +
                    (char32_t{unit} - 0xDC00);
      high_ = 0;
      return put_utf8(cp, out);
    }
    // The held high surrogate has no partner: it is marked, and `unit` is still handled below, so
    // one call can write four bytes.
    out[n++] = kNotUtf16;
    high_ = 0;
  }
  if (is_high(unit)) {
    high_ = unit;
    return n;
  }
  if (is_low(unit)) {
    out[n++] = kNotUtf16;
    return n;
  }
  return n + put_utf8(unit, out + n);
}

std::size_t utf16_decoder::decode(const char* p, std::size_t n, char* out) {
  std::size_t written = 0;
  std::size_t i = 0;
  if (has_byte_ && n > 0) {
    auto second = static_cast<unsigned char>(p[0]);
    auto unit = static_cast<std::uint16_t>(big_endian_ ? byte_ << 8 | second
                                                       : second << 8 | byte_);
    written += code_unit(unit, out);
    has_byte_ = false;
    i = 1;
  }
  for (; i + 1 < n; i += 2) {
    // Four ASCII units at once: their high bytes are zero and their low
    // bytes below 0x80, whichever the order.
    if (high_ == 0 && i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      // In a word loaded little-endian, the lowest mask byte tests p[i]: 0xFF where the high byte
      // comes first, 0x80 where the low one does.
      std::uint64_t mask =
          big_endian_ ? 0x80FF80FF80FF80FF : 0xFF80FF80FF80FF80;
      if constexpr (std::endian::native == std::endian::little) {
        if ((word & mask) == 0) {
          std::size_t low = big_endian_ ? 1 : 0;
          for (std::size_t k = 0; k < 4; ++k)
            out[written + k] = p[i + 2 * k + low];
          written += 4;
          // With the loop's own 2, this passes the eight bytes read.
          i += 6;
          continue;
        }
      }
    }
    auto first = static_cast<unsigned char>(p[i]);
    auto second = static_cast<unsigned char>(p[i + 1]);
    auto unit = static_cast<std::uint16_t>(big_endian_ ? first << 8 | second
                                                       : second << 8 | first);
    // Most units of a sheet are ASCII: a byte each.
    if (unit < 0x80 && high_ == 0) {
      out[written++] = static_cast<char>(unit);
      continue;
    }
    written += code_unit(unit, out + written);
  }
  if (i < n) {
    has_byte_ = true;
    byte_ = static_cast<unsigned char>(p[i]);
  }
  return written;
}

std::size_t utf16_decoder::finish(char* out) {
  std::size_t n = 0;
  // A high surrogate and an odd byte may both be left, giving two marks.
  if (high_ != 0) out[n++] = kNotUtf16;
  if (has_byte_) out[n++] = kNotUtf16;
  high_ = 0;
  has_byte_ = false;
  return n;
}

}  // namespace records_app
