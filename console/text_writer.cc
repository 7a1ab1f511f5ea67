#include "console/text_writer.h"

namespace records_app {

text_writer::text_writer() : buffer_(new char[kBufferSize]) {}

void text_writer::write(std::string_view text) {
  if (text.empty()) return;  // its data() may be null
  for (;;) {
    const void* line_end = std::memchr(text.data(), '\n', text.size());
    if (line_end == nullptr) {
      write_plain(text);
      return;
    }
    auto length = static_cast<std::size_t>(static_cast<const char*>(line_end) -
                                           text.data());
    write_plain(text.substr(0, length));
    write_plain("\r\n");
    text.remove_prefix(length + 1);
  }
}

void text_writer::write_plain_slowly(std::string_view bytes) {
  deliver();
  if (bytes.size() >= kBufferSize) {
    // A piece this large goes on at once, not through the buffer.
    write_bytes(bytes);
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void text_writer::deliver() {
  if (used_ == 0) return;
  std::size_t size = used_;
  used_ = 0;
  write_bytes({buffer_.get(), size});
}

}  // namespace records_app
