#include "console/console.h"

#include "system/standard_streams.h"
#include "system/terminal.h"
#include "util/short_copy.h"

namespace records_app {

namespace {
// Large enough that piped input and output cost few system calls. Output is
// delivered once the buffer is full, even while no read waits.
constexpr std::size_t kInputBufferSize = 1 << 16;
constexpr std::size_t kOutputBufferSize = 1 << 16;
static_assert(kOutputBufferSize >= text_writer::kLargestPiece);

}  // namespace

console::console(byte_source& in, byte_sink& out)
    : in_(in),
      out_(out),
      input_(kInputBufferSize),
      output_(new char[kOutputBufferSize]) {}

console::~console() { flush(); }

bool console::refill() {
  // Whatever was written must be visible before the reader waits.
  flush();
  if (input_ended_ || output_failed_) return false;
  std::ptrdiff_t n = in_.read_some(input_.data(), input_.size());
  if (n <= 0) {
    input_ended_ = true;
    input_failed_ = n < 0;
    return false;
  }
  read_pos_ = 0;
  read_end_ = static_cast<std::size_t>(n);
  return true;
}

void console::write_bytes(std::string_view bytes) {
  char* end = output_.get() + output_size_;
  if (bytes.data() == end) {  // built in place by reserve_bytes()
    output_size_ += bytes.size();
    return;
  }
  if (bytes.size() > kOutputBufferSize - output_size_) {
    deliver();
    if (bytes.size() >= kOutputBufferSize) {
      // A piece this large goes on at once, not through the buffer.
      if (!output_failed_ && !out_.write_all(bytes)) output_failed_ = true;
      return;
    }
    end = output_.get();
  }
  copy_short(end, bytes.data(), bytes.size());
  output_size_ += bytes.size();
}

char* console::reserve_bytes(std::size_t size) {
  if (size > kOutputBufferSize - output_size_) deliver();
  return output_.get() + output_size_;
}

void console::deliver() {
  if (output_size_ == 0) return;
  // Once a delivery failed, nothing more is tried: the run is ending.
  if (!output_failed_ && !out_.write_all({output_.get(), output_size_})) {
    output_failed_ = true;
  }
  output_size_ = 0;
}

bool console::flush() {
  deliver();
  return !output_failed_;
}

std::ptrdiff_t standard_input::read_some(char* buffer, std::size_t size) {
  return read_standard_input(buffer, size);
}

bool standard_output::write_all(std::string_view bytes) {
  return write_standard_output(bytes);
}

std::ptrdiff_t terminal_keyboard::read_some(char* buffer, std::size_t size) {
  return terminal_read(buffer, size);
}

bool terminal_screen::write_all(std::string_view bytes) {
  return terminal_write(bytes);
}

}  // namespace records_app
