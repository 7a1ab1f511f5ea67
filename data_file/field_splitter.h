// Splits one line of a data file into its fields, by the separator that
// line 1 chose: a field may be quoted, '"' ... '"' with "" for a quote
// inside, and then holds separators as plain bytes. A quote inside an
// unquoted field and a byte after the closing quote break the line, and so
// does a quote still open where the line ends: line ends are found before
// any quoting, so that no cell holds one.
//
// The line's bytes go in, in pieces, and the sink hears of each field's
// bytes once unquoted, of each field's end, and of a break:
//   sink.field_bytes(const char* p, std::size_t n)   n > 0
//   sink.end_field()
//   sink.broken(bool open)   open: the quote was still open at the end

#ifndef RECORDS_APP_DATA_FILE_FIELD_SPLITTER_H_
#define RECORDS_APP_DATA_FILE_FIELD_SPLITTER_H_

#include <cstddef>
#include <cstring>

#include "data_file/student_file.h"
#include "util/byte_scan.h"

namespace records_app {

// The first `separator`, quote or byte for which `also` holds in [p, end),
// or end; `also` must hold for no byte from the quote (0x22) on, which a
// scan may pass unasked. Every separator and the quote lie below 0x3C, and
// most bytes of a text above the limit of its own separator.
template <typename Also>
[[gnu::always_inline]] inline const char* field_end(char separator,
                                                    const char* p,
                                                    const char* end,
                                                    Also also) {
  switch (separator) {
    case ',':
      return find_byte_below<',' + 1>(p, end, [also](char c) {
        return c == ',' || c == kQuote || also(c);
      });
    case '\t':
      return find_byte_below<kQuote + 1>(p, end, [also](char c) {
        return c == '\t' || c == kQuote || also(c);
      });
    default:
      return find_byte_below<';' + 1>(p, end, [separator, also](char c) {
        return c == separator || c == kQuote || also(c);
      });
  }
}

class field_splitter {
 public:
  explicit field_splitter(char separator) : separator_(separator) {}

  char separator() const { return separator_; }

  // The next bytes of the line, none of them a line end.
  template <typename Sink>
  void take(const char* p, const char* end, Sink& sink) {
    while (p != end) {
      switch (quoting_) {
        case quoting::none:
          if (*p == kQuote) {
            quoting_ = quoting::quoted;
            ++p;
            continue;
          }
          quoting_ = quoting::unquoted;
          [[fallthrough]];
        case quoting::unquoted: {
          const char* stop = unquoted_end(p, end);
          if (stop != p)
            sink.field_bytes(p, static_cast<std::size_t>(stop - p));
          p = stop;
          if (p == end) return;
          if (*p == kQuote) {
            break_line(sink);
            return;
          }
          next_field(sink);
          ++p;
          continue;
        }
        case quoting::quoted: {
          const auto* stop = static_cast<const char*>(
              std::memchr(p, kQuote, static_cast<std::size_t>(end - p)));
          if (stop == nullptr) stop = end;
          if (stop != p)
            sink.field_bytes(p, static_cast<std::size_t>(stop - p));
          p = stop;
          if (p == end) return;
          quoting_ = quoting::after_quote;
          ++p;
          continue;
        }
        case quoting::after_quote:
          if (*p == kQuote) {
            // A doubled quote stands for one.
            sink.field_bytes(p, 1);
            quoting_ = quoting::quoted;
            ++p;
            continue;
          }
          if (*p != separator_) {
            break_line(sink);
            return;
          }
          next_field(sink);
          ++p;
          continue;
        case quoting::broken:
          return;
      }
    }
  }

  // The line's end: its last field ends, unless a quote is still open. The
  // splitter is then ready for the next line.
  template <typename Sink>
  void end_line(Sink& sink) {
    if (quoting_ == quoting::quoted) {
      sink.broken(true);
    } else if (quoting_ != quoting::broken) {
      sink.end_field();
    }
    quoting_ = quoting::none;
  }

 private:
  enum class quoting { none, unquoted, quoted, after_quote, broken };

  template <typename Sink>
  void next_field(Sink& sink) {
    sink.end_field();
    quoting_ = quoting::none;
  }

  // A quote out of place, before the line's end.
  template <typename Sink>
  void break_line(Sink& sink) {
    quoting_ = quoting::broken;
    sink.broken(false);
  }

  // The first separator or quote in [p, end), or end.
  const char* unquoted_end(const char* p, const char* end) const {
    return field_end(separator_, p, end, [](char) { return false; });
  }

  char separator_;
  quoting quoting_ = quoting::none;
};

}  // namespace records_app

#endif  // RECORDS_APP_DATA_FILE_FIELD_SPLITTER_H_
