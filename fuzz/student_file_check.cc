#include "fuzz/student_file_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

struct read_result {
  student_file_reader::state state;
  file_fault fault;
  std::uint64_t digest;
};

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
  return {reader.current_state(), reader.fault(), digest_of(list)};
}

std::string describe(const read_result& r) {
  if (r.state != student_file_reader::state::fault) {
    return "state " + std::to_string(static_cast<int>(r.state));
  }
  return "fault at line " + std::to_string(r.fault.line) + ": " +
         what_of(r.fault);
}

std::string describe(const file_verdict& v) {
  if (v.good) return std::to_string(v.records.size()) + " records";
  return "fault at line " + std::to_string(v.line) + ": " + v.what;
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

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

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

}  // namespace

void check_student_file(std::string_view bytes) {
  file_verdict verdict = judge_file(bytes);

  // The reader agrees with the plain account, however the bytes arrive.
  read_result whole = read(bytes, {});
  bool agree = verdict.good
                   ? whole.state == student_file_reader::state::reading &&
                         whole.digest == digest_of(verdict.records)
                   : whole.state == student_file_reader::state::fault &&
                         whole.fault.line == verdict.line &&
                         what_of(whole.fault) == verdict.what;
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
        (part.state == student_file_reader::state::fault &&
         (part.fault.line != whole.fault.line ||
          what_of(part.fault) != what_of(whole.fault)))) {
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
    auto file = files.replace_file(kPath);
    if (write_student_file(*file, records) != commit_result::written ||
        files.files[kPath] != written) {
      fail("the program writes the records otherwise than their file form");
    }
  }
}

}  // namespace records_app::fuzz
