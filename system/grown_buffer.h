// The one way to read something of unknown size through a call that fills a
// buffer: getcwd, readlink and the extended attribute calls. Only system/
// uses this header.

#ifndef RECORDS_APP_SYSTEM_GROWN_BUFFER_H_
#define RECORDS_APP_SYSTEM_GROWN_BUFFER_H_

#include <errno.h>

#include <cstddef>
#include <optional>
#include <string>

namespace records_app::platform {

// What `fill(buffer, size)` puts into a buffer of `size` bytes, then of
// twice as many, until it fits with room to spare (a full buffer may have
// been cut short). `fill` gives the bytes it put there, or -1 with errno
// set: ERANGE for a buffer too small, which is then grown; any other error
// gives none, as does a content of a megabyte or more.
template <typename Fill>
std::optional<std::string> grown_until_it_fits(std::size_t size, Fill fill) {
  constexpr std::size_t kLargest = std::size_t{1} << 20;
  std::string buffer;
  for (;;) {
    buffer.resize(size);
    std::ptrdiff_t n = fill(buffer.data(), buffer.size());
    if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    if ((n < 0 && errno != ERANGE) || size >= kLargest) return std::nullopt;
    size *= 2;
  }
}

}  // namespace records_app::platform

#endif  // RECORDS_APP_SYSTEM_GROWN_BUFFER_H_
