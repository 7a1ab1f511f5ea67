#include "console/text_writer.h"

#include <cstdint>

namespace records_app {

namespace {

// Whether any byte of `word` is a line end: a byte is zero in word ^
// 0x0a0a... exactly where it is one.
template <typename Word>
bool has_line_end(Word word) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101);
  constexpr Word kHighs = static_cast<Word>(0x8080808080808080);
  Word x = word ^ static_cast<Word>(kOnes * '\n');
  return static_cast<Word>((x - kOnes) & ~x & kHighs) != 0;
}

// Copies `n` bytes to `out` in words, the last one overlapping the one
// before it, when none of them is a line end; false otherwise, with some
// of them copied. `out` has room for n rounded up to eight.
bool copy_without_line_end(const char* in, std::size_t n, char* out) {
  auto copy_word = [&](auto word, std::size_t at) {
    std::memcpy(&word, in + at, sizeof word);
    std::memcpy(out + at, &word, sizeof word);
    return !has_line_end(word);
  };
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) {
      if (!copy_word(std::uint64_t{}, at)) return false;
    }
    return copy_word(std::uint64_t{}, n - 8);
  }
  if (n >= 4) {
    return copy_word(std::uint32_t{}, 0) && copy_word(std::uint32_t{}, n - 4);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (in[i] == '\n') return false;
    out[i] = in[i];
  }
  return true;
}

}  // namespace

text_writer::text_writer() : buffer_(new char[kBufferSize]) {}

void text_writer::write(std::string_view text) {
  if (text.empty()) return;  // its data() may be null
  // Most texts are prompts without a line end: copied in words, with no
  // scan of their own.
  constexpr std::size_t kShortText = 128;
  if (text.size() <= kShortText && text.size() + 8 <= kBufferSize - used_ &&
      copy_without_line_end(text.data(), text.size(), buffer_.get() + used_)) {
    used_ += text.size();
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
