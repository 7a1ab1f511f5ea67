#include "console/text_writer.h"

#include <cstdint>
#include <cstring>

namespace records_app {

namespace {

// Whether any byte of `word` is a line end: a byte is zero in word ^
// 0x0a0a... exactly where it is one.
template <typename Word>
bool has_line_end(Word word) {
  constexpr auto kOnes = static_cast<Word>(0x0101010101010101);
  constexpr auto kHighs = static_cast<Word>(0x8080808080808080);
  auto x = static_cast<Word>(word ^ static_cast<Word>(kOnes * '\n'));
  return static_cast<Word>((x - kOnes) & ~x & kHighs) != 0;
}

// Whether a short text holds a line end, looked at in words, the last one
// overlapping the one before it; most texts are short prompts.
bool short_text_has_line_end(std::string_view text) {
  auto word_at = [&text](auto word, std::size_t at) {
    std::memcpy(&word, text.data() + at, sizeof word);
    return has_line_end(word);
  };
  std::size_t n = text.size();
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) {
      if (word_at(std::uint64_t{}, at)) return true;
    }
    return word_at(std::uint64_t{}, n - 8);
  }
  if (n >= 4)
    return word_at(std::uint32_t{}, 0) || word_at(std::uint32_t{}, n - 4);
  return text.find('\n') != std::string_view::npos;
}

}  // namespace

void text_writer::write(std::string_view text) {
  constexpr std::size_t kShortText = 64;
  if (text.size() <= kShortText && !short_text_has_line_end(text)) {
    if (!text.empty()) write_bytes(text);
    return;
  }
  for (;;) {
    const void* line_end =
        text.empty() ? nullptr : std::memchr(text.data(), '\n', text.size());
    if (line_end == nullptr) {
      if (!text.empty()) write_bytes(text);
      return;
    }
    auto length = static_cast<std::size_t>(static_cast<const char*>(line_end) -
                                           text.data());
    write_bytes(text.substr(0, length));
    write_bytes("\r\n");
    text.remove_prefix(length + 1);
  }
}

char* text_writer::room(std::size_t /*size*/) { return scratch_; }

}  // namespace records_app
