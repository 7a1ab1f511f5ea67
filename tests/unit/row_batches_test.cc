#include "output/row_batches.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/text_writer.h"
#include "output/record_table.h"
#include "output/table_row.h"
#include "output/table_rows.h"
#include "records/record_list.h"
#include "records/student_record.h"
#include "tests/support/captured_writer.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::captured_writer;

template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
  ASSERT_LT(text.size(), N) << text;
  text.copy(field, text.size());
  field[text.size()] = '\0';
}

std::string repeated(std::string_view piece, std::size_t times,
                     std::string_view tail = "") {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text += tail;
}

using int_limits = std::numeric_limits<std::int32_t>;
using float_limits = std::numeric_limits<float>;

// Every shape a field takes in a row: empty, short, exactly its column's
// width, one byte past it, GBK, the most the field holds; numbers of every
// width and sign; scores of every form the score column writes.
const std::vector<std::int32_t> kNumbers = {0,
                                            1,
                                            -1,
                                            12345678,
                                            123456789,
                                            1234567890,
                                            int_limits::min(),
                                            int_limits::max()};
const std::vector<std::string> kNames = {"",
                                         "Li",
                                         "Zhangsan",
                                         "学生信息",
                                         "Alexander",
                                         "王",
                                         repeated("学", 25, "A")};
const std::vector<std::string> kSexes = {"", "男", "女", "M", "unknown!!"};
const std::vector<std::string> kTexts = {"",
                                         "2000-01-01",
                                         "123456789012",
                                         "2000-01-01T00",
                                         "上海市浦东新区世纪大道",
                                         repeated("路", 24, "x"),
                                         repeated("9", 49)};
const std::vector<float> kScores = {0.0f,
                                    -0.0f,
                                    88.5f,
                                    100.0f,
                                    99.99f,
                                    0.1f,
                                    -3.0f,
                                    1e-5f,
                                    123456.5f,
                                    999999.5f,
                                    1.5e6f,
                                    1e38f,
                                    float_limits::max(),
                                    float_limits::min(),
                                    -float_limits::min(),
                                    float_limits::denorm_min(),
                                    float_limits::infinity(),
                                    -float_limits::infinity(),
                                    float_limits::quiet_NaN()};

student_record longest_record() {
  student_record r;
  r.number = int_limits::min();
  set_text(r.name, kNames.back());
  r.age = int_limits::min();
  set_text(r.sex, "unknown!!");
  set_text(r.birthday, repeated("9", 49));
  set_text(r.address, repeated("路", 24, "x"));
  set_text(r.phone, repeated("9", 49));
  r.score = -float_limits::min();
  return r;
}

// Records of mixed shapes, drawn from the lists above, with a stretch of
// the longest rows that no batch buffer of the usual size holds whole.
std::vector<student_record> mixed_records(std::size_t count) {
  std::minstd_rand pick(20240601);
  auto any = [&pick](const auto& pool) -> const auto& {
    return pool[pick() % pool.size()];
  };
  std::vector<student_record> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    student_record& r = records[i];
    if (i >= 2000 && i < 3000) {
      r = longest_record();
      continue;
    }
    r.number = any(kNumbers);
    set_text(r.name, any(kNames));
    r.age = any(kNumbers);
    set_text(r.sex, any(kSexes));
    set_text(r.birthday, any(kTexts));
    set_text(r.address, any(kTexts));
    set_text(r.phone, any(kTexts));
    r.score = any(kScores);
  }
  return records;
}

record_list list_of(const std::vector<student_record>& records,
                    std::size_t count) {
  record_list list;
  for (std::size_t i = 0; i < count; ++i) *list.append_record() = records[i];
  return list;
}

std::string serial_rows(const record_list& list) {
  captured_writer out;
  write_rows(out, list.begin(), list.size());
  return out.bytes();
}

struct plan_case {
  const char* what;
  batch_plan plan;
};

// Compares the rows by hand, so that a failure names the first row that
// differs rather than printing megabytes.
void expect_same_rows(const std::string& got, const std::string& expected,
                      const std::string& what) {
  if (got == expected) return;
  auto differs =
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  ADD_FAILURE() << what << ": " << got.size() << " bytes, " << expected.size()
                << " expected, first difference in row "
                << std::count(expected.begin(), differs.second, '\n');
}

// The list's blocks reach their largest size after some thousands of
// records; 26,000 records span more than one of the largest blocks. A batch
// of one row starts at every record, so at every block's first one.
TEST(RowBatches, SameBytesAsTheSerialRows) {
  const std::vector<plan_case> plans = {
      {"as the program plans", {3, 5, 768 * 128, 768}},
      {"one buffer: formatting and writing take turns", {1, 1, 768 * 128, 768}},
      {"every formatter and buffer", {4, 8, 64 * 128, 64}},
      {"a row a batch", {2, 3, kLongestRow + kRowSlack, 1}},
      {"batches straddling block edges", {2, 6, 13 * 128, 13}},
      {"buffers too small for a row: all written by the caller",
       {2, 2, kLongestRow + kRowSlack - 1, 100}},
      {"room for one long row a batch", {3, 3, kLongestRow + kRowSlack, 5}},
  };
  const std::vector<student_record> records = mixed_records(26000);
  const record_list list = list_of(records, records.size());
  const std::string expected = serial_rows(list);
  for (const plan_case& c : plans) {
    captured_writer out;
    ASSERT_TRUE(write_rows_in_batches(out, list, c.plan)) << c.what;
    expect_same_rows(out.bytes(), expected, c.what);
  }
}

// Lists that end at, just before and just after a batch's edge.
TEST(RowBatches, ListsEndingAroundABatchEdge) {
  const std::vector<plan_case> plans = {
      {"as the program plans", {3, 5, 768 * 128, 768}},
      {"one buffer", {1, 1, 13 * 128, 13}},
  };
  const std::vector<student_record> records = mixed_records(3 * 768 + 1);
  for (std::size_t size :
       {1, 12, 13, 14, 767, 768, 769, 2 * 768, 3 * 768 + 1}) {
    const record_list list = list_of(records, size);
    const std::string expected = serial_rows(list);
    for (const plan_case& c : plans) {
      captured_writer out;
      ASSERT_TRUE(write_rows_in_batches(out, list, c.plan)) << c.what;
      expect_same_rows(
          out.bytes(), expected,
          std::string(c.what) + ", " + std::to_string(size) + " records");
    }
  }
}

TEST(RowBatches, APlanThatCannotWorkWritesNothing) {
  record_list list = list_of(mixed_records(10), 10);
  const std::vector<plan_case> plans = {
      {"no formatter", {0, 2, 1024, 8}},
      {"too many formatters", {batch_plan::kMostFormatters + 1, 2, 1024, 8}},
      {"no buffer", {2, 0, 1024, 8}},
      {"too many buffers", {2, batch_plan::kMostBuffers + 1, 1024, 8}},
      {"no row a batch", {2, 2, 1024, 0}},
  };
  for (const plan_case& c : plans) {
    captured_writer out;
    EXPECT_FALSE(write_rows_in_batches(out, list, c.plan)) << c.what;
    EXPECT_EQ(out.bytes(), "") << c.what;
  }
}

// The whole table through the console, on whichever path this machine
// takes for it.
TEST(RowBatches, ALongTableThroughTheConsole) {
  record_list list = list_of(mixed_records(20000), 20000);
  testing::memory_source in("");
  testing::memory_sink sink;
  {
    console con(in, sink);
    print_record_table(con, list, table_form::console);
  }
  const std::string rule(80, '-');
  EXPECT_TRUE(sink.bytes() ==
              "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       "
              "成绩\r\n" +
                  rule + serial_rows(list) + rule);
}

TEST(RowBatches, ShortTablesAreWrittenSerially) {
  EXPECT_FALSE(plan_batches(0));
  EXPECT_FALSE(plan_batches(4095));
  // A long one only where the machine has the processors for it; the
  // buffers stay small beside a list of that length.
  if (std::optional<batch_plan> plan = plan_batches(1'000'000)) {
    EXPECT_GE(plan->formatters, 2u);
    EXPECT_LE(plan->formatters, batch_plan::kMostFormatters);
    EXPECT_GE(plan->buffers, plan->formatters);
    EXPECT_LE(plan->buffers, batch_plan::kMostBuffers);
    EXPECT_LE(plan->buffers * plan->buffer_size, std::size_t{1} << 20);
  }
}

// Throws from the write that would take the byte at `limit`.
class failing_writer : public text_writer {
 public:
  explicit failing_writer(std::size_t limit) : limit_(limit) {}
  std::size_t written() const { return written_; }

 protected:
  void write_bytes(std::string_view bytes) override {
    if (written_ + bytes.size() > limit_) throw std::runtime_error("full");
    written_ += bytes.size();
  }

 private:
  std::size_t limit_;
  std::size_t written_ = 0;
};

// A writer that gives up halfway leaves no formatter running: a thread
// still joinable when the listing is left would end the process.
TEST(RowBatches, AWriterThatThrowsStopsTheFormatters) {
  record_list list = list_of(mixed_records(14000), 14000);
  const std::string expected = serial_rows(list);
  const batch_plan plan = {3, 4, 64 * 128, 64};
  for (std::size_t limit : {std::size_t{0}, std::size_t{100000},
                            expected.size() / 2, expected.size() - 1}) {
    failing_writer out(limit);
    EXPECT_THROW(write_rows_in_batches(out, list, plan), std::runtime_error)
        << limit;
    EXPECT_LE(out.written(), limit);
  }
  // And the next listing starts afresh.
  captured_writer out;
  ASSERT_TRUE(write_rows_in_batches(out, list, plan));
  EXPECT_TRUE(out.bytes() == expected);
}

}  // namespace
}  // namespace records_app
