// Copying short pieces of bytes, as texts and answers mostly are, for the
// console's buffers and the data file's fields alike.

#ifndef RECORDS_APP_UTIL_SHORT_COPY_H_
#define RECORDS_APP_UTIL_SHORT_COPY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace records_app {

// Copies `n` bytes from `in` to `out`, which do not overlap, in memcpy's
// order of arguments. Most pieces read and written are a few dozen bytes:
// they are copied in words, the last one overlapping the one before it,
// which costs less than a call to copy them; only `n` bytes are read and
// written.
inline void copy_short(char* out, const char* in, std::size_t n) {
  auto copy_word = [in, out](auto word, std::size_t at) {
    std::memcpy(&word, in + at, sizeof word);
    std::memcpy(out + at, &word, sizeof word);
  };
  if (n > 32) {
    std::memcpy(out, in, n);
  } else if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) {
      copy_word(std::uint64_t{}, at);
    }
    copy_word(std::uint64_t{}, n - 8);
  } else if (n >= 4) {
    copy_word(std::uint32_t{}, 0);
    copy_word(std::uint32_t{}, n - 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  }
}

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_SHORT_COPY_H_
