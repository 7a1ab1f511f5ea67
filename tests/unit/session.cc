/*
 * Serves reads from one string and gathers writes in another, counting every call, failed ones
 * included.
 */
#include "tests/unit/session.h"

#include <algorithm>
#include <cstring>

namespace records_app::testing {

std::ptrdiff_t memory_source::read_some(char* buffer, std::size_t size) {
  ++reads_;
  if (fail_ && pos_ == bytes_.size()) return -1;
  std::size_t n = std::min({size, chunk_, bytes_.size() - pos_});
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool memory_sink::write_all(std::string_view bytes) {
  ++writes_;
  // Refused whole, never cut: with a limit of 10 and 8 bytes kept, a write of 3 leaves 8.
  if (bytes_.size() + bytes.size() > limit_) return false;
  bytes_.append(bytes);
  return true;
}

}  // namespace records_app::testing
