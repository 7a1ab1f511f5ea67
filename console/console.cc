#include "console/console.h"

#include "system/system.h"

namespace records_app {

namespace {
// Large enough that piped input costs few system calls. Output is delivered
// once text_writer's buffer is full, even while no read waits.
constexpr std::size_t kInputBufferSize = 1 << 16;
}  // namespace

console::console(byte_source& in, byte_sink& out)
    : in_(in), out_(out), input_(kInputBufferSize) {}

console::~console() { flush(); }

bool console::refill() {
  // Whatever was written must be visible before the reader waits.
  flush();
  if (input_ended_ || output_failed_) return false;
  std::ptrdiff_t n = in_.read_some(input_.data(), input_.size());
  if (n <= 0) {
    input_ended_ = true;
    return false;
  }
  read_pos_ = 0;
  read_end_ = static_cast<std::size_t>(n);
  return true;
}

void console::write_bytes(std::string_view bytes) {
  // Once a delivery failed, nothing more is tried: the run is ending.
  if (!output_failed_ && !out_.write_all(bytes)) output_failed_ = true;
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

}  // namespace records_app
