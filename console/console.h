// The one object through which the program talks to the user: a byte reader
// over the input with its own buffer, and a CR LF writer whose output is
// gathered in one fixed buffer and delivered before the reader waits for
// more input, or whenever that buffer is full.

#ifndef RECORDS_APP_CONSOLE_CONSOLE_H_
#define RECORDS_APP_CONSOLE_CONSOLE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_writer.h"
#include "system/byte_source.h"

namespace records_app {

// Where output bytes go. False when they could not be delivered.
class byte_sink {
 public:
  virtual ~byte_sink() = default;
  virtual bool write_all(std::string_view bytes) = 0;
};

class console : public text_writer {
 public:
  console(byte_source& in, byte_sink& out);
  ~console() override;
  console(const console&) = delete;
  console& operator=(const console&) = delete;

  // The next input byte (0 to 255) without taking it, or -1 at the end of the
  // input. Delivers all pending output before it waits for input.
  int peek() {
    if ((read_pos_ == read_end_ || output_failed_) && !refill()) return -1;
    return static_cast<unsigned char>(input_[read_pos_]);
  }

  // Takes the byte that peek() gave.
  void advance() { ++read_pos_; }

  // The input bytes at hand, refilling (and so delivering pending output)
  // when none are; empty at the end of the input. advance(n) takes n of
  // them.
  std::string_view buffered() {
    if (peek() < 0) return {};
    return {input_.data() + read_pos_, read_end_ - read_pos_};
  }
  void advance(std::size_t n) { read_pos_ += n; }

  // Delivers all pending output. False once any delivery has failed.
  bool flush();

  // True once output could not be delivered; reading then reports the end of
  // the input, so that a program whose user cannot see it stops.
  bool output_failed() const { return output_failed_; }

  // True when the input ended because it could not be read, not because it
  // was all read.
  bool input_failed() const { return input_failed_; }

  // True when the input was all read: reading met its end, not an error.
  bool input_ran_out() const { return input_ended_ && !input_failed_; }

 protected:
  // Copies the bytes into the output buffer, unless they were built in
  // place there (reserve_bytes); a piece too large for it goes out at once.
  void write_bytes(std::string_view bytes) override;
  char* reserve_bytes(std::size_t size) override;

 private:
  bool refill();
  void deliver();

  byte_source& in_;
  byte_sink& out_;
  std::vector<char> input_;
  std::size_t read_pos_ = 0;
  std::size_t read_end_ = 0;
  bool input_ended_ = false;
  bool input_failed_ = false;
  std::unique_ptr<char[]> output_;
  std::size_t output_size_ = 0;
  bool output_failed_ = false;
};

// The program's standard input and output as a source and a sink.
class standard_input : public byte_source {
 public:
  std::ptrdiff_t read_some(char* buffer, std::size_t size) override;
};

class standard_output : public byte_sink {
 public:
  bool write_all(std::string_view bytes) override;
};

// Standard input and output when they are a terminal: the same bytes on
// POSIX; a Windows console's characters, as UTF-8.
class terminal_keyboard : public byte_source {
 public:
  std::ptrdiff_t read_some(char* buffer, std::size_t size) override;
};

class terminal_screen : public byte_sink {
 public:
  bool write_all(std::string_view bytes) override;
};

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_CONSOLE_H_
