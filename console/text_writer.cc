/*
 * Breaks texts with inner line ends into pieces for write_bytes, and lends default building room.
 */
#include "console/text_writer.h"

#include <cstddef>
#include <cstring>

namespace records_app {

void text_writer::write_lines(std::string_view text) {
  for (;;) {
    const void* line_end =
        text.empty() ? nullptr : std::memchr(text.data(), '\n', text.size());
    if (line_end == nullptr) {
      if (!text.empty()) write_bytes(text);
      return;
    }
    auto length = static_cast<std::size_t>(static_cast<const char*>(line_end) -
                                           text.data());
    // "a\n\nb" gives "a", CR LF, an empty piece, CR LF, "b".
    write_bytes(text.substr(0, length));
    write_bytes("\r\n");
    text.remove_prefix(length + 1);
  }
}

// Each call returns the same room, so commit a piece before reserving again.
char* text_writer::reserve_bytes(std::size_t /*size*/) { return scratch_; }

}  // namespace records_app
