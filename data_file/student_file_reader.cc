#include "data_file/student_file_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "data_file/field_judge.h"
#include "data_file/field_splitter.h"
#include "data_file/student_file.h"
#include "data_file/utf16_decoder.h"
#include "records/student_record.h"
#include "util/byte_scan.h"
#include "util/utf8_to_gbk.h"

namespace records_app {

namespace {

// The file is read this much at a time, so that a long file needs no more
// memory than its records; a UTF-16 file is decoded a slice at a time.
constexpr std::size_t kReadSize = 1 << 16;
constexpr std::size_t kUtf16Slice = 1 << 14;

enum class byte_order_mark { none, utf8, utf16_little, utf16_big };

byte_order_mark mark_of(std::string_view first_bytes) {
  if (first_bytes.starts_with(kUtf8Mark)) return byte_order_mark::utf8;
  if (first_bytes.starts_with(kUtf16LittleMark)) {
    return byte_order_mark::utf16_little;
  }
  if (first_bytes.starts_with(kUtf16BigMark)) return byte_order_mark::utf16_big;
  return byte_order_mark::none;
}

std::size_t mark_size(byte_order_mark mark) {
  switch (mark) {
    case byte_order_mark::none:
      return 0;
    case byte_order_mark::utf8:
      return kUtf8Mark.size();
    case byte_order_mark::utf16_little:
    case byte_order_mark::utf16_big:
      return kUtf16LittleMark.size();
  }
  return 0;
}

// Whether a header field is `label` in `encoding`: a UTF-8 field, or a
// UTF-16 one decoded to UTF-8, is turned into GBK first, as every field is.
bool is_label(std::string_view field, std::string_view label,
              file_encoding encoding) {
  if (encoding == file_encoding::gbk) return field == label;
  char gbk[16];
  std::size_t n = utf8_text_to_gbk(field.data(), field.data() + field.size(),
                                   gbk, sizeof gbk);
  return n <= sizeof gbk && std::string_view(gbk, n) == label;
}

// Line 1 split by one separator and matched against the labels, in each
// encoding the file may be in.
class header_match {
 public:
  explicit header_match(char separator) : splitter_(separator) {}

  void allow(bool gbk, file_encoding other) {
    as_gbk_ = gbk;
    other_ = other;
  }

  void take(const char* p, const char* end) { splitter_.take(p, end, *this); }
  void end_line() { splitter_.end_line(*this); }

  // After end_line(): the encoding in which line 1 is the header, if any.
  std::optional<file_encoding> encoding() const {
    if (fields_ < kFieldCount + (index_ ? 1 : 0)) return std::nullopt;
    if (as_gbk_) return file_encoding::gbk;
    if (as_other_) return other_;
    return std::nullopt;
  }
  char separator() const { return splitter_.separator(); }
  bool index() const { return index_; }

  void field_bytes(const char* p, std::size_t n) {
    if (field_.length + n <= sizeof field_.kept) {
      std::memcpy(field_.kept + field_.length, p, n);
    }
    field_.length += n;
  }

  void end_field() {
    const std::size_t length = field_.length;
    if (fields_ == 0 && length == 0) {
      index_ = true;
    } else {
      std::size_t column = fields_ - (index_ ? 1 : 0);
      bool kept = length <= sizeof field_.kept;
      std::string_view text(field_.kept, kept ? length : 0);
      if (column < kFieldLabels.size()) {
        std::string_view label = kFieldLabels[column];
        as_gbk_ = as_gbk_ && kept && is_label(text, label, file_encoding::gbk);
        as_other_ = as_other_ && kept && is_label(text, label, other_);
      } else if (length != 0) {
        as_gbk_ = false;
        as_other_ = false;
      }
    }
    ++fields_;
    field_ = header_field();
  }

  void broken(bool /*open*/) {
    as_gbk_ = false;
    as_other_ = false;
  }

 private:
  field_splitter splitter_;
  std::size_t fields_ = 0;
  struct header_field {
    std::size_t length = 0;
    char kept[16] = {};  // more than any label takes in any encoding
  };
  header_field field_;
  file_encoding other_ = file_encoding::utf8;
  bool as_gbk_ = true;
  bool as_other_ = true;
  bool index_ = false;
};

// One line past the header as it is split: its fields so far and the
// first wrong one, and the record it makes.
struct line_state {
  std::size_t fields = 0;  // ended so far, the index included
  std::size_t filled = 0;  // columns up to the last non-empty one
  int first_wrong = kFieldCount;
  file_fault_cause wrong_cause = file_fault_cause::not_labels;
  std::size_t wrong_length = 0;
  std::size_t wrong_limit = 0;
  bool has_bytes = false;  // an empty line is only counted
  student_record record;
};

// The field of that line being split.
struct field_state {
  bool filled = false;               // it has a byte once unquoted
  std::optional<field_judge> judge;  // for a column of the record
};

class file_lines {
 public:
  explicit file_lines(record_list& into) : into_(into) {}

  void set_mark(byte_order_mark mark) {
    bool gbk = mark == byte_order_mark::none;
    file_encoding other =
        mark == byte_order_mark::none || mark == byte_order_mark::utf8
            ? file_encoding::utf8
            : file_encoding::utf16;
    for (header_match& h : header_) h.allow(gbk, other);
  }

  bool going() const { return result_.state == file_read_state::read; }
  const file_reading& result() const { return result_; }
  void set_state(file_read_state state) { result_.state = state; }

  // Decoded bytes of the file, in order.
  void take(const char* p, const char* end);
  // The end of the file, which settles its last line.
  void finish();

  // What the splitter says of a line past the header.
  void field_bytes(const char* p, std::size_t n);
  void end_field();
  void broken(bool open);

 private:
  bool whole_line(const char* p, const char* lf);
  void end_line();
  void end_header();
  void start_field();
  // The field being split, as a column of the record: -1 for the index.
  int column() const {
    return static_cast<int>(now_.fields) - (index_ ? 1 : 0);
  }
  void fail(file_fault_place place, file_fault_cause cause,
            record_field field = record_field::number);
  void fail_first_wrong();

  record_list& into_;
  file_reading result_;
  std::size_t line_ = 1;
  bool skip_lf_ = false;  // a CR ended the line: an LF right after is its
  std::array<header_match, 3> header_ = {header_match(kFieldSeparators[0]),
                                         header_match(kFieldSeparators[1]),
                                         header_match(kFieldSeparators[2])};
  field_splitter splitter_{kFieldSeparator};
  bool index_ = false;
  line_state now_;
  field_state field_;
};

void file_lines::take(const char* p, const char* end) {
  // The next LF, looked for again only once passed, so that a file of CR
  // line ends is not searched to its end for every line.
  const char* lf = nullptr;
  while (p != end && going()) {
    if (skip_lf_) {
      skip_lf_ = false;
      if (*p == '\n') {
        ++p;
        continue;
      }
    }
    if (lf == nullptr || lf < p) {
      lf = static_cast<const char*>(
          std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) lf = end;
    }
    if (lf != end && line_ > 1 && !now_.has_bytes && whole_line(p, lf)) {
      ++line_;
      p = lf + 1;
      continue;
    }
    const auto* stop = static_cast<const char*>(
        std::memchr(p, '\r', static_cast<std::size_t>(lf - p)));
    if (stop == nullptr) stop = lf;
    if (stop != p) {
      now_.has_bytes = true;
      if (line_ == 1) {
        for (header_match& h : header_) h.take(p, stop);
      } else {
        splitter_.take(p, stop, *this);
        if (!going()) return;
      }
    }
    if (stop == end) return;
    skip_lf_ = *stop == '\r';
    end_line();
    p = stop + 1;
  }
}

// Most lines are plain: eight fields, none quoted, every one good, no zero
// byte, the line ended by LF or CR LF. Such a line, whole in the buffer up to
// its LF at `lf`, is split at once and each field judged whole by the same
// rules, into the record appended for it. Anything else gives false with
// nothing changed, and the line is read the general way, which names what is
// wrong, or tells a bad line from no memory.
bool file_lines::whole_line(const char* p, const char* lf) {
  const char* end = lf != p && lf[-1] == '\r' ? lf - 1 : lf;
  if (end == p) return false;  // an empty line, only counted
  const char separator = splitter_.separator();
  field_judge::whole_fields fields;
  for (int column = index_ ? -1 : 0; column < kFieldCount; ++column) {
    // The field's end, or where the line stops being plain: a CR or a zero
    // byte.
    const char* stop = field_end(separator, p, end,
                                 [](char c) { return c == '\r' || c == '\0'; });
    bool last = column + 1 == kFieldCount;
    if (last ? stop != end : stop == end || *stop != separator) return false;
    if (column >= 0) {
      fields.at[column] = p;
      fields.size[column] = static_cast<std::size_t>(stop - p);
    }
    p = stop + 1;
  }
  student_record* added = into_.append_record();
  if (added == nullptr) return false;
  if (!field_judge::good_fields(fields, result_.encoding, *added)) {
    into_.remove_last();
    return false;
  }
  return true;
}

void file_lines::finish() {
  // A last line without its line end is a line all the same; an empty file
  // has no header.
  if (going() && (now_.has_bytes || line_ == 1)) end_line();
}

void file_lines::fail(file_fault_place place, file_fault_cause cause,
                      record_field field) {
  result_.state = file_read_state::fault;
  result_.fault.line = line_;
  result_.fault.place = place;
  result_.fault.field = field;
  result_.fault.cause = cause;
}

void file_lines::fail_first_wrong() {
  fail(file_fault_place::field, now_.wrong_cause,
       static_cast<record_field>(now_.first_wrong));
  if (now_.wrong_cause == file_fault_cause::too_long) {
    result_.fault.count = now_.wrong_length;
    result_.fault.limit = now_.wrong_limit;
  }
}

void file_lines::end_header() {
  for (header_match& h : header_) {
    h.end_line();
    std::optional<file_encoding> encoding = h.encoding();
    if (!encoding) continue;
    result_.encoding = *encoding;
    splitter_ = field_splitter(h.separator());
    index_ = h.index();
    return;
  }
  fail(file_fault_place::header, file_fault_cause::not_labels);
}

void file_lines::end_line() {
  if (line_ == 1) {
    end_header();
  } else if (now_.has_bytes) {
    splitter_.end_line(*this);
    if (!going()) return;
    std::size_t count = now_.fields - (index_ ? 1 : 0);
    // Empty fields that end a line past the eighth are as none.
    if (count > kFieldCount) {
      count = std::max<std::size_t>(now_.filled, kFieldCount);
    }
    if (now_.filled == 0) {
      // A line of empty fields only, as a spreadsheet writes an empty row.
    } else if (count != kFieldCount) {
      fail(file_fault_place::field_count, file_fault_cause::not_eight_fields);
      result_.fault.count = count;
    } else if (now_.first_wrong < kFieldCount) {
      fail_first_wrong();
    } else if (student_record* added = into_.append_record()) {
      *added = now_.record;
    } else {
      result_.state = file_read_state::no_memory;
    }
  }
  if (!going()) return;
  ++line_;
  now_ = line_state();
  start_field();
}

void file_lines::start_field() {
  field_ = field_state();
  int c = column();
  if (c >= 0 && c < kFieldCount && now_.first_wrong == kFieldCount) {
    field_.judge.emplace(static_cast<record_field>(c), result_.encoding,
                         now_.record);
  }
}

void file_lines::field_bytes(const char* p, std::size_t n) {
  field_.filled = true;
  if (field_.judge) field_.judge->take(p, n);
}

void file_lines::end_field() {
  int c = column();
  if (field_.filled && c >= 0) now_.filled = static_cast<std::size_t>(c) + 1;
  if (field_.judge) {
    if (std::optional<file_fault_cause> cause = field_.judge->verdict()) {
      now_.first_wrong = c;
      now_.wrong_cause = *cause;
      now_.wrong_length = field_.judge->length();
      now_.wrong_limit = field_.judge->limit();
    }
  }
  ++now_.fields;
  start_field();
}

// The split stops here: past the eighth field the count is wrong; within
// them the first wrong field so far, this one at the latest. A break in the
// index is the number's.
void file_lines::broken(bool open) {
  file_fault_cause cause =
      open ? file_fault_cause::open_quote : file_fault_cause::quoting;
  int c = std::max(column(), 0);
  if (c >= kFieldCount) {
    fail(file_fault_place::field_count, cause);
  } else if (now_.first_wrong < kFieldCount) {
    fail_first_wrong();
  } else {
    fail(file_fault_place::field, cause, static_cast<record_field>(c));
  }
}

}  // namespace

file_reading read_student_file(byte_source& file, record_list& into) {
  file_lines lines(into);
  char buffer[kReadSize];
  std::size_t have = 0;
  bool ended = false;
  // Enough of the first bytes to tell a byte-order mark.
  while (have < kUtf8Mark.size() && !ended) {
    std::ptrdiff_t n = file.read_some(buffer + have, sizeof buffer - have);
    if (n < 0) {
      lines.set_state(file_read_state::cannot_read);
      return lines.result();
    }
    ended = n == 0;
    have += static_cast<std::size_t>(n);
  }
  byte_order_mark mark = mark_of({buffer, have});
  lines.set_mark(mark);
  std::optional<utf16_decoder> utf16;
  if (mark == byte_order_mark::utf16_little) utf16.emplace(false);
  if (mark == byte_order_mark::utf16_big) utf16.emplace(true);
  char decoded[utf16_decoder::most_out(kUtf16Slice)];

  std::size_t start = mark_size(mark);
  for (;;) {
    const char* p = buffer + start;
    const char* end = buffer + have;
    if (!utf16) {
      lines.take(p, end);
    }
    while (utf16 && p != end && lines.going()) {
      std::size_t n = std::min(kUtf16Slice, static_cast<std::size_t>(end - p));
      std::size_t out = utf16->decode(p, n, decoded);
      lines.take(decoded, decoded + out);
      p += n;
    }
    if (!lines.going()) return lines.result();
    if (ended) break;
    std::ptrdiff_t n = file.read_some(buffer, sizeof buffer);
    // A file that cannot be read to its end is as good as none.
    if (n < 0) {
      lines.set_state(file_read_state::cannot_read);
      return lines.result();
    }
    start = 0;
    have = static_cast<std::size_t>(n);
    ended = n == 0;
  }
  if (utf16) {
    std::size_t out = utf16->finish(decoded);
    lines.take(decoded, decoded + out);
  }
  lines.finish();
  return lines.result();
}

}  // namespace records_app
