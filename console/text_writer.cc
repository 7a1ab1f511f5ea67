#include "console/text_writer.h"

#include <cstddef>

#include "system/byte_scan.h"

namespace records_app {

void text_writer::write(std::string_view text) {
  // Most texts are short prompts with no line end, or one at their end: a
  // scan a word at a time finds it, past every byte of GBK text (all at
  // least 0x40), blanks, punctuation and digits, which are above 0x0A.
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const char* line_end =
        find_byte_below<'\n' + 1>(p, end, [](char c) { return c == '\n'; });
    if (line_end != p) {
      write_bytes({p, static_cast<std::size_t>(line_end - p)});
    }
    if (line_end == end) return;
    write_bytes("\r\n");
    p = line_end + 1;
  }
}

char* text_writer::room(std::size_t /*size*/) { return scratch_; }

}  // namespace records_app
