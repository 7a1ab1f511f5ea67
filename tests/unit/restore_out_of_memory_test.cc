// Running out of memory while a backup is restored: the list in use stays as
// it was and the user is told. The global operator new is replaced
// (tests/support/replaced_new.h) by one that, once armed, refuses every
// allocation large enough for a record, as when memory runs out while records
// are made; that is why these tests are an executable of their own.

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_file/student_file_reader.h"
#include "dialogues/backup_dialogue.h"
#include "system/huge_pages.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/replaced_new.h"
#include "tests/unit/session.h"

namespace {

// Armed for good: every allocation of at least `smallest` bytes fails.
records_app::testing::injected_failure& failure =
    records_app::testing::allocation_failure;

}  // namespace

namespace records_app {
namespace {

using testing::crlf;

const std::string kHeader =
    "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩\r\n";

// No memory is left for records, for as long as the object lives: every
// allocation of at least `smallest` bytes fails.
class failing_growth {
 public:
  explicit failing_growth(std::size_t smallest = sizeof(student_record)) {
    failure.smallest = smallest;
    failure.once = false;
    failure.refused = 0;
    failure.armed = true;
  }
  ~failing_growth() { failure.armed = false; }
  failing_growth(const failing_growth&) = delete;
  failing_growth& operator=(const failing_growth&) = delete;
  bool refused() const { return failure.refused > 0; }
};

std::string file_of(int records) {
  std::string file = kHeader;
  for (int i = 1; i <= records; ++i) {
    file += std::to_string(i) + ",Li,20,M,b,a,p,1\r\n";
  }
  return file;
}

// Gives its first bytes, then runs out of memory for the rest.
class running_out : public byte_source {
 public:
  running_out(std::string first, std::string rest)
      : parts_{std::move(first), std::move(rest)} {}
  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    if (next_ == 1) fails_.emplace();
    if (next_ == 2) return 0;
    const std::string& part = parts_[next_++];
    std::size_t n = std::min(size, part.size());
    std::memcpy(buffer, part.data(), n);
    return static_cast<std::ptrdiff_t>(n);
  }
  // Memory is plenty again; whether any was refused.
  bool stop_failing() {
    bool refused = fails_ && fails_->refused();
    fails_.reset();
    return refused;
  }

 private:
  std::string parts_[2];
  std::size_t next_ = 0;
  std::optional<failing_growth> fails_;
};

TEST(RestoreOutOfMemory, TheReaderStopsAndKeepsWhatItHad) {
  record_list list;
  running_out file(file_of(1), file_of(40).substr(kHeader.size()));
  file_reading reading = read_student_file(file, list);
  EXPECT_TRUE(file.stop_failing());
  EXPECT_EQ(reading.state, file_read_state::no_memory);
  EXPECT_GE(list.size(), 1u);  // the records read before it stay
  EXPECT_LT(list.size(), 41u);
}

// The short file runs out while the list's blocks still grow; the long one
// once the list takes blocks of huge pages, with thousands of records read.
TEST(RestoreOutOfMemory, TheDialogueSaysSoAndKeepsTheListInUse) {
  struct {
    int records;
    std::size_t smallest;
  } cases[] = {{40, sizeof(student_record)}, {30'000, kHugePageSize}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    testing::memory_file_system files;
    files.files["/home/u/class1/students.csv"] = file_of(c.records);
    record_list records;
    records.append_record()->number = 99;
    testing::memory_source in("2 1");
    testing::memory_sink out;
    bool refused;
    {
      console con(in, out);
      failing_growth fails(c.smallest);
      EXPECT_EQ(backup_records(con, records, files), dialogue_end::done);
      refused = fails.refused();
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(out.bytes(),
              crlf("输入1备份数据库,输入2从备份恢复数据库,输入0取消\n"
                   "请输入相关操作指令->内存不足,无法增加记录.\n"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.begin()->number, 99);
  }
}

}  // namespace
}  // namespace records_app
