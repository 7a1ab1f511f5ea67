#include "console/text_writer.h"

#include <cstdint>

namespace records_app {

namespace {

// Whether any of the eight bytes of `word` is a line end: a byte is zero
// in word ^ 0x0a0a... exactly where it is one.
bool has_line_end(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t x = word ^ (kOnes * '\n');
  return ((x - kOnes) & ~x & kHighs) != 0;
}

}  // namespace

text_writer::text_writer() : buffer_(new char[kBufferSize]) {}

void text_writer::write(std::string_view text) {
  if (text.empty()) return;  // its data() may be null
  // Most texts are short prompts: copied in one pass, eight bytes at a
  // time where no line end stands among them, each line end made CR LF on
  // the way.
  constexpr std::size_t kShortText = 128;
  if (text.size() <= kShortText && 2 * text.size() + 8 <= kBufferSize - used_) {
    char* out = buffer_.get() + used_;
    const char* in = text.data();
    const char* end = in + text.size();
    for (; end - in >= 8; in += 8, out += 8) {
      std::uint64_t word;
      std::memcpy(&word, in, 8);
      std::memcpy(out, &word, 8);
      if (has_line_end(word)) break;
    }
    for (; in < end; ++in) {
      if (*in == '\n') *out++ = '\r';
      *out++ = *in;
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
