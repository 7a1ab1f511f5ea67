#include "fuzz/student_file_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "data_file/student_file_reader.h"
#include "data_file/student_file_writer.h"
#include "dialogues/backup_dialogue.h"
#include "dialogues/dialogue_texts.h"
#include "fuzz/session_model.h"
#include "fuzz/student_file_model.h"
#include "records/record_list.h"
#include "system/byte_source.h"
#include "tests/support/line_ends.h"
#include "tests/support/memory_file_system.h"

namespace records_app::fuzz {

namespace {

// Never returns, so code after a check may rely on the rule. The flush comes first because abort
// need not write out buffered output.
[[noreturn]] void fail(const char* rule, const std::string& detail = "") {
  std::fprintf(stderr, "student file check failed: %s\n", rule);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

const char kPath[] = "/home/u/class1/students.csv";

// Gives the whole array, with the bytes after the zero; record_digest cuts the text there. A field
// filled to its last byte is still not read past its end.
template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
  return {field, N};
}

// Must pass the fields as the digest_of for model records does, or equal lists would get different
// digests.
std::uint64_t digest_of(const record_list& records) {
  list_digest digest(records.size());
  for (const student_record& r : records) {
    digest.add(record_digest(r.number, text_of(r.name), r.age, text_of(r.sex),
                             text_of(r.birthday), text_of(r.address),
                             text_of(r.phone), r.score));
  }
  return digest.value();
}

std::string what_of(const file_fault& fault) {
  switch (fault.place) {
    case file_fault_place::header:
      return "header";
    case file_fault_place::field_count:
      return "count";
    case file_fault_place::field:
      return std::to_string(static_cast<int>(fault.field));
  }
  return "?";
}

std::string why_of(const file_fault& fault) {
  // kWhys is indexed by the cause's value, so the two must keep the same order.
  return kWhys[static_cast<int>(fault.cause)];
}

struct read_result {
  file_read_state state;
  file_fault fault;
  file_encoding encoding;
  std::uint64_t digest;
};

bool same_fault(const file_fault& a, const file_fault& b) {
  return a.line == b.line && a.place == b.place && a.field == b.field &&
         a.cause == b.cause && a.count == b.count && a.limit == b.limit;
}

std::string name_of(file_encoding encoding) {
  switch (encoding) {
    case file_encoding::gbk:
      return "gbk";
    case file_encoding::utf8:
      return "utf-8";
    case file_encoding::utf16:
      return "utf-16";
  }
  return "?";
}

// A file that gives its bytes in pieces of the sizes in `sizes`, cycled;
// one piece of everything when it is empty.
class pieces_source : public byte_source {
 public:
  pieces_source(std::string_view bytes, const std::vector<std::size_t>& sizes)
      : bytes_(bytes), sizes_(sizes) {}
  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    std::size_t n =
        sizes_.empty() ? bytes_.size() : sizes_[k_++ % sizes_.size()];
    n = std::min({n, size, bytes_.size()});
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t k_ = 0;
};

read_result read(std::string_view bytes,
                 const std::vector<std::size_t>& sizes) {
  record_list list;
  pieces_source file(bytes, sizes);
  file_reading reading = read_student_file(file, list);
  return {reading.state, reading.fault, reading.encoding, digest_of(list)};
}

std::string describe(const read_result& r) {
  if (r.state != file_read_state::fault) {
    return "state " + std::to_string(static_cast<int>(r.state)) + " (" +
           name_of(r.encoding) + ")";
  }
  return "fault at line " + std::to_string(r.fault.line) + ": " +
         what_of(r.fault) + ", " + why_of(r.fault) + " " +
         std::to_string(r.fault.count) + "/" + std::to_string(r.fault.limit) +
         " (" + name_of(r.encoding) + ")";
}

std::string describe(const file_verdict& v) {
  std::string encoding = " (" + v.encoding + ")";
  if (v.good) return std::to_string(v.records.size()) + " records" + encoding;
  return "fault at line " + std::to_string(v.line) + ": " + v.what + ", " +
         v.why + " " + std::to_string(v.count) + "/" + std::to_string(v.limit) +
         encoding;
}

// The records a list in use holds before the restore.
void fill_in_use(record_list& records) {
  // Records with values of their own make a change to the list show in its digest. As the list is
  // not empty, the dialogue also has to ask before it replaces it.
  student_record* r = records.append_record();
  r->number = 99;
  std::memcpy(r->name, "in use", 6);
  r->score = 1.5f;
  records.append_record()->number = -1;
}

class collecting_sink : public byte_sink {
 public:
  bool write_all(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class string_source : public byte_source {
 public:
  explicit string_source(std::string_view bytes) : bytes_(bytes) {}
  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    // Once the bytes are used up this is 0, which is returned as the end of the input.
    std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

using testing::crlf;

// The restore dialogue over the file: on a fault the list in use is
// untouched and the fault is named; otherwise the file's records replace it.
void check_restore(std::string_view bytes, const file_verdict& verdict,
                   std::size_t read_chunk) {
  testing::memory_file_system files;
  files.files[kPath] = std::string(bytes);
  files.read_chunk = read_chunk;
  record_list records;
  fill_in_use(records);
  std::uint64_t before = digest_of(records);
  string_source in("2 1");
  collecting_sink out;
  {
    console con(in, out);
    if (backup_records(con, records, files) != dialogue_end::done) {
      fail("the restore did not run to its end");
    }
  }
  std::string asked =
      crlf(texts::kBackupQuestion) + std::string(texts::kBackupPrompt);
  if (out.bytes().compare(0, asked.size(), asked) != 0) {
    fail("the restore did not begin with the backup question");
  }
  std::string told = out.bytes().substr(asked.size());
  if (!verdict.good) {
    if (digest_of(records) != before) {
      fail("a file with a fault changed the list in use", describe(verdict));
    }
    std::string what =
        verdict.what == "header" ? std::string(texts::kDamagedHeader)
        : verdict.what == "count"
            ? std::string(texts::kDamagedFieldCount)
            : std::string(kFieldLabels[std::stoul(verdict.what)]);
    std::string expected =
        std::string(texts::kDamagedBefore) + std::to_string(verdict.line) +
        std::string(texts::kDamagedBetween) + what + crlf(texts::kDamagedAfter);
    // The line that says why, with the numbers between its pieces.
    std::size_t cause = 0;
    while (verdict.why != kWhys[cause]) ++cause;
    const auto& pieces = texts::kFaultCauses[cause];
    const std::size_t numbers[] = {
        verdict.why == "too long" ? verdict.limit : verdict.count,
        verdict.count};
    expected += crlf(pieces[0]);
    for (std::size_t i = 1; i < pieces.size() && !pieces[i].empty(); ++i) {
      expected += std::to_string(numbers[i - 1]) + crlf(pieces[i]);
    }
    if (told != expected) fail("the fault is told wrongly", describe(verdict));
    return;
  }
  if (digest_of(records) != digest_of(verdict.records)) {
    fail("the restored list is not the file's records", describe(verdict));
  }
  std::string restored = std::string(texts::kRestoredBefore) +
                         std::to_string(verdict.records.size());
  std::size_t at = told.find(restored);
  if (at == std::string::npos) fail("the restore is not reported");
}

// Whether the reader's result is the plain account's verdict.
bool agrees(const read_result& r, const file_verdict& verdict) {
  if (name_of(r.encoding) != verdict.encoding) return false;
  if (verdict.good) {
    return r.state == file_read_state::read &&
           r.digest == digest_of(verdict.records);
  }
  return r.state == file_read_state::fault && r.fault.line == verdict.line &&
         what_of(r.fault) == verdict.what && why_of(r.fault) == verdict.why &&
         r.fault.count == verdict.count && r.fault.limit == verdict.limit;
}

// The file our backup writes for a good file's records, rewritten as a
// spreadsheet or a script saves it: in UTF-8 with the byte-order mark and
// without, in UTF-16 of either order, with a tab or a semicolon, with each
// line end, with an index column: it restores to the same records.
void check_round_trips(const file_verdict& verdict) {
  auto form = [](char separator, std::string line_end, std::string index,
                 std::string encoding) {
    return file_form{separator, std::move(line_end), std::move(index),
                     std::move(encoding)};
  };
  const std::vector<std::pair<file_form, std::string>> forms = {
      {form(',', "\r\n", "", "utf-8"), ""},
      {form(',', "\r\n", "", "utf-8"), "\xEF\xBB\xBF"},
      {form(',', "\r\n", "", "utf-16le"), ""},
      {form(',', "\r\n", "", "utf-16be"), ""},
      {form('\t', "\r\n", "", "utf-16le"), ""},
      {form('\t', "\r\n", "", "gbk"), ""},
      {form(';', "\r\n", "", "gbk"), ""},
      {form(',', "\n", "", "gbk"), ""},
      {form(',', "\r", "", "gbk"), ""},
      {form(',', "\r\r\n", "", "gbk"), ""},
      {form(',', "\r\n", "pandas", "gbk"), ""},
      {form(',', "\r\n", "r", "utf-8"), ""},
  };
  for (const auto& [form, mark] : forms) {
    std::optional<std::string> body = file_of(verdict.records, form);
    if (!body) continue;  // a text that is not GBK has no UTF form
    std::string file = mark + *body;
    read_result r = read(file, {});
    file_verdict again = judge_file(file);
    if (r.state != file_read_state::read ||
        r.digest != digest_of(verdict.records) || !agrees(r, again)) {
      fail("our backup, saved another way, does not restore the same records",
           "form " + form.encoding + " " + std::string(1, form.separator) +
               " " + form.index + "\nreader: " + describe(r) +
               "\nrules:  " + describe(again));
    }
  }
}

void check_file(std::string_view bytes) {
  file_verdict verdict = judge_file(bytes);

  // The reader agrees with the plain account, however the bytes arrive.
  read_result whole = read(bytes, {});
  bool agree = agrees(whole, verdict);
  if (!agree) {
    fail("the reader and the file's rules disagree",
         "reader: " + describe(whole) + "\nrules:  " + describe(verdict));
  }
  std::size_t seed = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  for (const std::vector<std::size_t>& sizes :
       {std::vector<std::size_t>{1},
        std::vector<std::size_t>{seed % 7 + 2, 1, 3},
        std::vector<std::size_t>{4096}}) {
    read_result part = read(bytes, sizes);
    if (part.state != whole.state || part.digest != whole.digest ||
        part.encoding != whole.encoding ||
        (part.state == file_read_state::fault &&
         !same_fault(part.fault, whole.fault))) {
      fail("the reader gives another result for the same bytes in pieces",
           describe(part) + " against " + describe(whole));
    }
  }

  check_restore(bytes, verdict, seed % 5 + 1);

  // What was read is written back in the program's own form and reads back
  // to the same.
  if (verdict.good) {
    std::string written = file_of(verdict.records);
    file_verdict again = judge_file(written);
    if (!again.good || digest_of(again.records) != digest_of(verdict.records)) {
      fail("records read do not read back the same once written");
    }
    testing::memory_file_system files;
    record_list records;
    pieces_source source(bytes, {});
    read_student_file(source, records);
    auto file = files.replace_file(kPath).file;
    if (write_student_file(*file, records) != commit_result::written ||
        files.files[kPath] != written) {
      fail("the program writes the records otherwise than their file form");
    }
    check_round_trips(verdict);
  }
}

// `bytes` with every `from` turned into `to` and back.
std::string swapped(std::string_view bytes, char from, char to) {
  std::string out(bytes);
  for (char& c : out) {
    if (c == from) {
      c = to;
    } else if (c == to) {
      c = from;
    }
  }
  return out;
}

// `bytes` with each LF, and the CR before it, as `line_end`.
std::string with_line_ends(std::string_view bytes, std::string_view line_end) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;
    }
    if (bytes[i] == '\n') {
      out += line_end;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

}  // namespace

void check_student_file(std::string_view bytes) {
  check_file(bytes);
  // The same file as a spreadsheet saves it in UTF-8, with the byte-order
  // mark and without, and in UTF-16: GBK turned into UTF-8 where it is GBK,
  // every other byte as it was (in UTF-16, as a lone surrogate).
  std::string utf8 = *gbk_to_utf8(bytes, true);
  check_file(utf8);
  check_file("\xEF\xBB\xBF" + utf8);
  check_file(utf16_of(utf8, false));
  check_file(utf16_of(utf8, true));
  // With the tab or the semicolon for the comma, and each line end.
  check_file(swapped(bytes, ',', '\t'));
  check_file(swapped(bytes, ',', ';'));
  for (const char* line_end : {"\r", "\n", "\r\n", "\r\r\n"}) {
    check_file(with_line_ends(bytes, line_end));
  }
}

}  // namespace records_app::fuzz
