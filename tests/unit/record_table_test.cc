#include "output/record_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/text_writer.h"
#include "records/record_list.h"
#include "records/student_record.h"
#include "tests/support/captured_writer.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::captured_writer;

template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
  // A text must be shorter than the array, because the zero byte needs a place: an array of 12
  // takes at most 11 bytes. A longer text fails the test without ending it and leaves the field
  // unwritten.
  if (text.size() >= N) {
    ADD_FAILURE() << "fixture text of " << text.size() << " bytes";
    return;
  }
  std::copy(text.begin(), text.end(), field);
  field[text.size()] = '\0';
}

// The texts are views, so what they point at must live until make has copied it; literals and
// kLongestName do.
struct fields {
  std::int32_t number;
  std::string_view name;
  std::int32_t age;
  std::string_view sex;
  std::string_view birthday;
  std::string_view address;
  std::string_view phone;
  float score;
};

student_record make(const fields& f) {
  student_record r;
  r.number = f.number;
  set_text(r.name, f.name);
  r.age = f.age;
  set_text(r.sex, f.sex);
  set_text(r.birthday, f.birthday);
  set_text(r.address, f.address);
  set_text(r.phone, f.phone);
  r.score = f.score;
  return r;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

const fields kExample = {1, "Li", 20, "M", "2000-01-01", "Road", "123", 88.5f};
// Four columns of 8 bytes, three of 12 and a right-aligned score of 6 give 74 bytes before the
// line end: "Li" gets six blanks after it, "88.5" two before it.
const char kExampleRow[] =
    "1       Li      20      M       2000-01-01  Road        123           "
    "88.5\n";

// 25 two-byte characters and one byte: the most a name holds.
const std::string kLongestName = [] {
  // 25 * 2 + 1 = 51 bytes, counting on an execution character set in which this character takes
  // two bytes.
  std::string name;
  for (int i = 0; i < 25; ++i) name += "学";
  return name + "A";
}();

struct row_case {
  const char* what;
  student_record record;
  std::string row;
};

TEST(RecordRow, ColumnsAreMinimumWidthsInBytes) {
  // "Li" and its zero byte fill indexes 0 to 2, so the filling starts at 3; for the one-letter sex
  // it starts at 2. A row that read the whole array would show the X or Y bytes.
  student_record after_zero = make(kExample);
  // Bytes behind the terminating zero are no part of the text.
  std::fill(after_zero.name + 3, std::end(after_zero.name), 'X');
  std::fill(after_zero.sex + 2, std::end(after_zero.sex), 'Y');

  // A width only pads: "Alexander" has 9 bytes in a column of 8, so the age follows with no blank.
  // Scores are expected with a three-digit exponent and as 1.#INF, where standard C formatting
  // would allow e+06 and inf.
  const std::vector<row_case> cases = {
      {"the usual row", make(kExample), kExampleRow},
      {"eight-byte name, no blank before the age",
       make({2, "学生信息", 19, "女", "1999-12-31", "北京路", "13800138000",
             90.0f}),
       "2       学生信息19      女      1999-12-31  北京路      13800138000  "
       "   90\n"},
      {"longer values push the row right, nothing cut",
       make({123456789, "Alexander", 100, "unknown", "2000-01-01T00",
             "123456789012", "+86-138-0013-8000", 1.5e6f}),
       "123456789Alexander100     unknown 2000-01-01T00123456789012"
       "+86-138-0013-80001.5e+006\n"},
      {"negative numbers", make({-5, "Wang", -1, "M", "-", "-", "-", -3.0f}),
       "-5      Wang    -1      M       -           -           -           "
       "    -3\n"},
      {"the extreme numbers",
       make({std::numeric_limits<std::int32_t>::min(), "Min",
             std::numeric_limits<std::int32_t>::max(), "X", "a", "b", "c",
             -kInfinity}),
       "-2147483648Min     2147483647X       a           b           c       "
       "    -1.#INF\n"},
      {"the longest name",
       make(
           {3, kLongestName, 21, "男", "2000-01-01", "Road", "123", kInfinity}),
       "3       " + kLongestName +
           "21      男      2000-01-01  Road        123         1.#INF\n"},
      {"a record with nothing typed yet", student_record{},
       // Number, name, age and sex, then three empty 12-byte columns.
       "0       "
       "        "
       "0       "
       "        " +
           std::string(36, ' ') + "     0\n"},
      {"bytes after the zero byte", after_zero, kExampleRow},
  };
  for (const row_case& c : cases) {
    EXPECT_EQ(record_row(c.record), c.row) << c.what;
  }
}

// The header brings its own CR LF, so the expected tables add none between it and the first rule.
const char kHeader[] =
    "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\r\n";
const std::string kRule(80, '-');

struct table_case {
  const char* what;
  std::vector<fields> records;
  table_form form;
  std::string bytes;
};

TEST(PrintRecordTable, ConsoleAndFileForms) {
  const fields second = {-2, "Wu", 18, "F", "May2001", "Hill", "9", 100.0f};
  const std::string rows =
      "-2      Wu      18      F       May2001     Hill        9           "
      "   100\r\n"
      "1       Li      20      M       2000-01-01  Road        123           "
      "88.5\r\n";
  const std::vector<table_case> cases = {
      {"empty list, console", {}, table_form::console, "内容为空!\r\n"},
      {"empty list, file", {}, table_form::file, ""},
      // The first row stands right behind the first rule; what is written
      // next stands behind the closing rule.
      {"console, in list order",
       {second, kExample},
       table_form::console,
       kHeader + kRule + rows + kRule},
      {"file",
       {second, kExample},
       table_form::file,
       kHeader + kRule + "\r\n" + rows + kRule},
  };
  for (const table_case& c : cases) {
    record_list list;
    for (const fields& f : c.records) *list.append_record() = make(f);
    captured_writer out;
    print_record_table(out, list, c.form);
    EXPECT_EQ(out.bytes(), c.bytes) << c.what;
  }
}

// Rows are built in place in the console's output buffer; a table of many
// buffers is the same bytes as its rows one by one, in order. Row by row,
// each buffer is filled before it is delivered.
TEST(PrintRecordTable, ATableLongerThanTheWritersBuffer) {
  record_list list;
  std::string rows;
  for (int i = 0; i < 5000; ++i) {
    fields f = kExample;
    f.number = i * 7919;
    f.score = static_cast<float>(i) / 8.0f;
    if (i % 3 == 0) f.name = kLongestName;
    student_record* r = list.append_record();
    *r = make(f);
    std::string row = record_row(*r);
    row.pop_back();  // the '\n', written as CR LF
    rows.append(row).append("\r\n");
  }
  ASSERT_GT(rows.size(), 400'000u);
  testing::memory_source in("");
  testing::memory_sink table_out;
  {
    console con(in, table_out);
    print_record_table(con, list, table_form::console);
  }
  EXPECT_EQ(table_out.bytes(), kHeader + kRule + rows + kRule);

  testing::memory_sink rows_out;
  {
    console con(in, rows_out);
    print_rows(con, list.begin(), list.size());
  }
  EXPECT_EQ(rows_out.bytes(), rows);
  EXPECT_LE(rows_out.writes(), rows.size() / (1 << 16) + 1);  // buffers full
}

// A search's table holds the rows of the records it accepts, in list order,
// built in place like the others; none accepted still gives its frame.
TEST(PrintSelectedTable, TheAcceptedRowsInListOrder) {
  record_list list;
  std::vector<std::string> rows;
  for (int i = 0; i < 3000; ++i) {
    fields f = kExample;
    f.number = i;
    f.score = static_cast<float>(i) / 4.0f;
    student_record* r = list.append_record();
    *r = make(f);
    std::string row = record_row(*r);
    row.pop_back();
    rows.push_back(row + "\r\n");
  }
  // Numbers run from 0 to 2999, so 1 accepts every record, 3 accepts 1000 of them, and 1000
  // accepts just 0, 1000 and 2000.
  struct {
    int every;  // 0: none
  } cases[] = {{1}, {3}, {1000}, {0}};
  for (const auto& c : cases) {
    std::string expected = kHeader + kRule;
    // With a step of 0 the index would never advance, so that case must skip the loop; the
    // expected text is then the header and two rules.
    for (int i = 0; c.every != 0 && i < 3000; i += c.every) {
      expected += rows[static_cast<std::size_t>(i)];
    }
    expected += kRule;
    testing::memory_source in("");
    testing::memory_sink out;
    {
      console con(in, out);
      print_selected_table(con, list, [&](const student_record& r) {
        // The test for 0 comes first because the remainder by zero is undefined.
        return c.every != 0 && r.number % c.every == 0;
      });
    }
    EXPECT_EQ(out.bytes(), expected) << c.every;
  }
}

}  // namespace
}  // namespace records_app
