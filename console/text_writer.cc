#include "console/text_writer.h"

namespace records_app {

text_writer::text_writer() : buffer_(new char[kBufferSize]) {}

void text_writer::write(std::string_view text) {
  if (text.empty()) return;  // its data() may be null
  // Most texts are short prompts: copied in one pass, with each line end
  // made CR LF on the way.
  constexpr std::size_t kShortText = 128;
  if (text.size() <= kShortText && 2 * text.size() <= kBufferSize - used_) {
    char* out = buffer_.get() + used_;
    for (char c : text) {
      if (c == '\n') *out++ = '\r';
      *out++ = c;
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
    return;
  }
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
