// Writing texts with CR LF line ends, to the console or to a file.

#ifndef RECORDS_APP_CONSOLE_TEXT_WRITER_H_
#define RECORDS_APP_CONSOLE_TEXT_WRITER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace records_app {

// True when `text` holds no line end, so that text_writer::write_plain may
// take it; meant for static_assert on the fixed texts written that way.
consteval bool has_no_line_end(std::string_view text) {
  return text.find('\n') == std::string_view::npos;
}

// Every line end ('\n') of a text goes out as CR LF; every other byte goes out
// unchanged. The bytes are gathered in one fixed buffer and handed on a
// buffer at a time; a derived writer decides where they go.
class text_writer {
 public:
  static constexpr std::size_t kBufferSize = 1 << 16;

  text_writer();
  virtual ~text_writer() = default;
  text_writer(const text_writer&) = delete;
  text_writer& operator=(const text_writer&) = delete;

  void write(std::string_view text);

  // Bytes that hold no line end, taken as they are without a scan for one.
  void write_plain(std::string_view bytes) {
    if (bytes.size() <= kBufferSize - used_) {
      if (bytes.empty()) return;  // its data() may be null
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      write_plain_slowly(bytes);
    }
  }

  // Room for `size` bytes (at most kBufferSize), to be written in place and
  // then taken by commit(end), `end` being one past the last byte written.
  // Nothing is translated: what is written there goes out as it is.
  char* reserve(std::size_t size) {
    if (size > kBufferSize - used_) deliver();
    return buffer_.get() + used_;
  }
  void commit(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.get());
  }

  // Hands every pending byte to write_bytes.
  void deliver();

 protected:
  // Takes bytes in the order written; called with the buffer's content, or
  // with a piece too large for the buffer straight from the caller.
  virtual void write_bytes(std::string_view bytes) = 0;

 private:
  void write_plain_slowly(std::string_view bytes);

  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_TEXT_WRITER_H_
