// Writing texts with CR LF line ends, to the console or to a file.

#ifndef RECORDS_APP_CONSOLE_TEXT_WRITER_H_
#define RECORDS_APP_CONSOLE_TEXT_WRITER_H_

#include <cstddef>
#include <string_view>

namespace records_app {

// Every line end ('\n') of a text goes out as CR LF; every other byte goes out
// unchanged. A derived writer decides where the bytes go: it is handed them
// in pieces, in order, as they are written (each text's lines and their CR
// LF one by one), and may offer room where a piece can be built in place.
class text_writer {
 public:
  // The largest piece a writer must offer room for.
  static constexpr std::size_t kLargestPiece = 512;

  virtual ~text_writer() = default;

  // Inline, so that for a fixed text, as prompts and messages are, the
  // compiler finds its line end: a text with none, or with one at its end
  // alone, then costs no more than handing its pieces on.
  void write(std::string_view text) {
    std::size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) {
      if (!text.empty()) write_bytes(text);
      return;
    }
    if (line_end + 1 == text.size()) {
      write_bytes(text.substr(0, line_end));
      write_bytes("\r\n");
      return;
    }
    write_lines(text);
  }

  // Room for up to `size` bytes (at most kLargestPiece), where pieces are
  // built in place and then handed on by commit, one after the other, each
  // starting where the one before ended. Nothing is translated: what is
  // built there goes out as it is.
  char* reserve(std::size_t size) { return reserve_bytes(size); }
  void commit(const char* begin, const char* end) {
    write_bytes({begin, static_cast<std::size_t>(end - begin)});
  }

 protected:
  virtual void write_bytes(std::string_view bytes) = 0;

  // Where reserve builds, as write_bytes is where write goes: by default a
  // space of the writer's own, from which the pieces are copied on. A
  // writer with a buffer of its own may give room in it instead, and then
  // take a piece that already stands at its end without copying it.
  virtual char* reserve_bytes(std::size_t size);

 private:
  // Writes a text line by line, each line end as CR LF.
  void write_lines(std::string_view text);

  char scratch_[kLargestPiece];
};

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_TEXT_WRITER_H_
