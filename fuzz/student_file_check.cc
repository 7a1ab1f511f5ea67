#include "fuzz/student_file_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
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

[[noreturn]] void fail(const char* rule, const std::string& detail = "") {
  std::fprintf(stderr, "student file check failed: %s\n", rule);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

const char kPath[] = "/home/u/class1/students.csv";

template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
  return {field, N};
}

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
  switch (fault.kind) {
    case file_fault_kind::header:
      return "header";
    case file_fault_kind::field_count:
      return "count";
    case file_fault_kind::field:
      return std::to_string(static_cast<int>(fault.field));
  }
  return "?";
}

std::string why_of(const file_fault& fault) {
  return kWhys[static_cast<int>(fault.cause)];
}

struct read_result {
  student_file_reader::state state;
  file_fault fault;
  file_encoding encoding;
  std::uint64_t digest;
};

bool same_fault(const file_fault& a, const file_fault& b) {
  return a.line == b.line && a.kind == b.kind && a.field == b.field &&
         a.cause == b.cause && a.count == b.count && a.limit == b.limit;
}

// Reads `bytes` in pieces of the sizes in `pieces`, cycled; one piece of
// everything when it is empty.
read_result read(std::string_view bytes,
                 const std::vector<std::size_t>& sizes) {
  record_list list;
  student_file_reader reader(list);
  std::size_t at = 0;
  std::size_t k = 0;
  bool going = true;
  while (going && at < bytes.size()) {
    std::size_t n = sizes.empty() ? bytes.size() : sizes[k++ % sizes.size()];
    going = reader.take(bytes.substr(at, n));
    at += n;
  }
  if (going) reader.finish();
  if (reader.current_state() == student_file_reader::state::reading &&
      at < bytes.size()) {
    fail("the reader stopped while it was still reading");
  }
  return {reader.current_state(), reader.fault(), reader.encoding(),
          digest_of(list)};
}

std::string describe(const read_result& r) {
  if (r.state != student_file_reader::state::fault) {
    return "state " + std::to_string(static_cast<int>(r.state));
  }
  return "fault at line " + std::to_string(r.fault.line) + ": " +
         what_of(r.fault) + ", " + why_of(r.fault) + " " +
         std::to_string(r.fault.count) + "/" + std::to_string(r.fault.limit) +
         (r.encoding == file_encoding::utf8 ? " (UTF-8)" : " (GBK)");
}

std::string describe(const file_verdict& v) {
  std::string encoding = v.utf8 ? " (UTF-8)" : " (GBK)";
  if (v.good) return std::to_string(v.records.size()) + " records" + encoding;
  return "fault at line " + std::to_string(v.line) + ": " + v.what + ", " +
         v.why + " " + std::to_string(v.count) + "/" + std::to_string(v.limit) +
         encoding;
}

// The records a list in use holds before the restore.
void fill_in_use(record_list& records) {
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
    if (backup_command(con, records, files) != dialogue_end::done) {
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
            : std::string(texts::kFieldTexts[std::stoi(verdict.what)].label);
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
  if ((r.encoding == file_encoding::utf8) != verdict.utf8) return false;
  if (verdict.good) {
    return r.state == student_file_reader::state::reading &&
           r.digest == digest_of(verdict.records);
  }
  return r.state == student_file_reader::state::fault &&
         r.fault.line == verdict.line && what_of(r.fault) == verdict.what &&
         why_of(r.fault) == verdict.why && r.fault.count == verdict.count &&
         r.fault.limit == verdict.limit;
}

// The file our backup writes for a good file's records, turned into UTF-8
// by the table (when its texts are GBK), with the byte-order mark and
// without: it restores to the same records.
void check_utf8_round_trip(const file_verdict& verdict) {
  std::optional<std::string> utf8 = gbk_to_utf8(file_of(verdict.records));
  if (!utf8) return;
  for (const std::string& file : {*utf8, std::string("\xEF\xBB\xBF") + *utf8}) {
    read_result r = read(file, {});
    file_verdict again = judge_file(file);
    if (r.state != student_file_reader::state::reading ||
        r.encoding != file_encoding::utf8 ||
        r.digest != digest_of(verdict.records) || !agrees(r, again)) {
      fail("our backup, in UTF-8, does not restore the same records",
           describe(r) + "\nrules:  " + describe(again));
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
        (part.state == student_file_reader::state::fault &&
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
    student_file_reader reader(records);
    reader.take(bytes);
    reader.finish();
    auto file = files.replace_file(kPath).file;
    if (write_student_file(*file, records) != commit_result::written ||
        files.files[kPath] != written) {
      fail("the program writes the records otherwise than their file form");
    }
    check_utf8_round_trip(verdict);
  }
}

}  // namespace

void check_student_file(std::string_view bytes) {
  check_file(bytes);
  // The same file as a spreadsheet saves it in UTF-8, with the byte-order
  // mark and without: GBK turned into UTF-8 where it is GBK, every other
  // byte as it was.
  std::string utf8 = *gbk_to_utf8(bytes, true);
  check_file(utf8);
  check_file("\xEF\xBB\xBF" + utf8);
}

}  // namespace records_app::fuzz
