// Turns a UTF-16 data file, after its byte-order mark, into UTF-8, the form
// in which the reader frames its lines and fields and turns each field into
// GBK. The separators, the quote and the line ends are single code units,
// so they come out as the same single bytes.
//
// What is not UTF-16, a surrogate without its pair or an odd byte at the
// file's end, comes out as the byte 0xFF, which UTF-8 never holds: the
// field that holds it is then not valid, and no other byte makes one so.

#ifndef RECORDS_APP_DATA_FILE_UTF16_DECODER_H_
#define RECORDS_APP_DATA_FILE_UTF16_DECODER_H_

#include <cstddef>
#include <cstdint>

namespace records_app {

class utf16_decoder {
 public:
  explicit utf16_decoder(bool big_endian) : big_endian_(big_endian) {}

  // The most bytes decode() writes for `n` bytes in: three for each code
  // unit, and the ones a cut unit left from before.
  static constexpr std::size_t most_out(std::size_t n) { return n / 2 * 3 + 6; }

  // Decodes [p, p + n) into `out`, which has room for most_out(n) bytes; a
  // unit or a pair cut by the end waits for the next bytes. Gives the
  // bytes written.
  std::size_t decode(const char* p, std::size_t n, char* out);

  // The end of the file: what is left over is not UTF-16.
  std::size_t finish(char* out);

 private:
  std::size_t code_unit(std::uint16_t unit, char* out);

  bool big_endian_;
  bool has_byte_ = false;  // the first byte of a unit cut by the end
  unsigned char byte_ = 0;
  std::uint16_t high_ = 0;  // a high surrogate waiting for its pair
};

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_UTF16_DECODER_H_
