#include "console/text_writer.h"

namespace records_app {

void text_writer::write(std::string_view text) {
  for (;;) {
    std::size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) {
      if (!text.empty()) write_bytes(text);
      return;
    }
    write_bytes(text.substr(0, line_end));
    write_bytes("\r\n");
    text.remove_prefix(line_end + 1);
  }
}

}  // namespace records_app
