// The data file's reader: which files it takes, what it makes of them, and
// which line and which fault it names for every file it refuses. Every case
// is read whole and in pieces of every small size, which must agree.

#include "data_file/student_file_reader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace records_app {
namespace {

const std::string kHeader = "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩";
const std::string kLine = "1,Li,20,M,2000-01-01,Road,123,88.5";

struct read_result {
  student_file_reader::state state;
  file_fault fault;
  std::vector<student_record> records;
};

read_result read_in_pieces(const std::string& bytes, std::size_t piece) {
  record_list list;
  student_file_reader reader(list);
  bool going = true;
  for (std::size_t at = 0; going && at < bytes.size(); at += piece) {
    going = reader.take(std::string_view(bytes).substr(at, piece));
  }
  if (going) reader.finish();
  return {reader.current_state(), reader.fault(), {list.begin(), list.end()}};
}

std::string describe(const read_result& r) {
  if (r.state == student_file_reader::state::fault) {
    return "fault at line " + std::to_string(r.fault.line) + " kind " +
           std::to_string(static_cast<int>(r.fault.kind)) + " field " +
           std::to_string(static_cast<int>(r.fault.field));
  }
  return std::to_string(r.records.size()) + " records";
}

bool same(const student_record& a, const student_record& b) {
  return a.number == b.number && std::string(a.name) == b.name &&
         a.age == b.age && std::string(a.sex) == b.sex &&
         std::string(a.birthday) == b.birthday &&
         std::string(a.address) == b.address &&
         std::string(a.phone) == b.phone &&
         std::bit_cast<std::uint32_t>(a.score) ==
             std::bit_cast<std::uint32_t>(b.score);
}

// Reads `bytes` whole and in pieces of 1 to 9 bytes; every way must give
// the same.
read_result read(const std::string& bytes) {
  read_result whole = read_in_pieces(bytes, bytes.size() + 1);
  for (std::size_t piece = 1; piece <= 9; ++piece) {
    read_result r = read_in_pieces(bytes, piece);
    bool agree = r.state == whole.state &&
                 r.records.size() == whole.records.size() &&
                 (r.state != student_file_reader::state::fault ||
                  (r.fault.line == whole.fault.line &&
                   r.fault.kind == whole.fault.kind &&
                   r.fault.field == whole.fault.field));
    for (std::size_t i = 0; agree && i < r.records.size(); ++i) {
      agree = same(r.records[i], whole.records[i]);
    }
    EXPECT_TRUE(agree) << "pieces of " << piece << ": " << describe(r)
                       << ", whole: " << describe(whole);
  }
  return whole;
}

// The fault as the restore message names it.
std::string named(const read_result& r) {
  static const char* const kLabels[] = {"学号",     "姓名", "年龄",     "性别",
                                        "出生年月", "住址", "电话号码", "成绩"};
  if (r.state != student_file_reader::state::fault) return "no fault";
  std::string what = r.fault.kind == file_fault_kind::header ? "表头"
                     : r.fault.kind == file_fault_kind::field_count
                         ? "项数"
                         : kLabels[static_cast<int>(r.fault.field)];
  return std::to_string(r.fault.line) + what;
}

// `before`, `count` times `c`, then `after`.
std::string padded(const char* before, std::size_t count, char c,
                   const char* after) {
  std::string text = before;
  text.append(count, c);
  text.append(after);
  return text;
}

// kLine with field `i` (0 to 7) replaced.
std::string with_field(int i, const std::string& value) {
  std::vector<std::string> fields = {"1",          "Li",   "20",  "M",
                                     "2000-01-01", "Road", "123", "88.5"};
  fields[i] = value;
  std::string line = fields[0];
  for (int f = 1; f < 8; ++f) line += "," + fields[f];
  return line;
}

TEST(StudentFileReader, NamesTheFirstBadLineAndWhatIsWrong) {
  const std::string h = kHeader + "\r\n";
  const std::string ok = kLine + "\r\n";
  struct {
    std::string bytes;
    const char* fault;
  } cases[] = {
      // The header: line 1, byte for byte.
      {"", "1表头"},
      {"\r\n" + h + ok, "1表头"},
      {"\xEF\xBB\xBF" + h, "1表头"},
      {"\"学号\"" + h.substr(4), "1表头"},
      {kHeader + ",\r\n", "1表头"},
      {kHeader + " \r\n" + ok, "1表头"},
      {kHeader + "\r\r\n", "1表头"},  // a lone CR is a byte of the line
      {kHeader.substr(0, 10), "1表头"},
      {"学号\r\n", "1表头"},
      // Not eight fields, whatever the fields hold.
      {h + "1,Li,20,M,2000-01-01,Road,123\r\n", "2项数"},
      {h + ok + kLine + ",\r\n", "3项数"},
      {h + "x,y\r\n", "2项数"},
      {h + with_field(0, "x") + ",9\r\n", "2项数"},
      {h + "\r\r\n", "2项数"},  // one field, a CR
      {h + ",,,,,,,,\r\n", "2项数"},
      // Each field wrong, and the first of several wrong ones.
      {h + with_field(0, "x") + "\r\n", "2学号"},
      {h + with_field(1, std::string(52, 'n')) + "\r\n", "2姓名"},
      {h + with_field(2, "1.5") + "\r\n", "2年龄"},
      {h + with_field(3, std::string(10, 's')) + "\r\n", "2性别"},
      {h +
           with_field(4, std::string("19\0"
                                     "94",
                                     5)) +
           "\r\n",
       "2出生年月"},
      {h + with_field(5, std::string(50, 'a')) + "\r\n", "2住址"},
      {h + with_field(6, std::string(1, '\0')) + "\r\n", "2电话号码"},
      {h + with_field(7, "abc") + "\r\n", "2成绩"},
      {h + "1,Li,x,M,2000-01-01,Road,123,y\r\n", "2年龄"},
      {h + ",,,,,,,\r\n", "2学号"},
      {h + "1,,2,,,,,\r\n", "2成绩"},  // empty texts are texts
      // Numbers: a sign and digits, nothing else, in the 32-bit range.
      {h + with_field(0, "") + "\r\n", "2学号"},
      {h + with_field(0, "+") + "\r\n", "2学号"},
      {h + with_field(0, "-") + "\r\n", "2学号"},
      {h + with_field(0, " 1") + "\r\n", "2学号"},
      {h + with_field(0, "1 ") + "\r\n", "2学号"},
      {h + with_field(0, "--1") + "\r\n", "2学号"},
      {h + with_field(0, "1e3") + "\r\n", "2学号"},
      {h + with_field(0, "2147483648") + "\r\n", "2学号"},
      {h + with_field(2, "-2147483649") + "\r\n", "2年龄"},
      {h + with_field(2, "4294967316") + "\r\n", "2年龄"},  // no wrapping
      {h + with_field(2, "99999999999999999999999999") + "\r\n", "2年龄"},
      // Scores: the console's grammar over the whole field, or inf, -inf.
      {h + with_field(7, "") + "\r\n", "2成绩"},
      {h + with_field(7, ".") + "\r\n", "2成绩"},
      {h + with_field(7, "+") + "\r\n", "2成绩"},
      {h + with_field(7, "e5") + "\r\n", "2成绩"},
      {h + with_field(7, ".e5") + "\r\n", "2成绩"},
      {h + with_field(7, "1.2.3") + "\r\n", "2成绩"},
      {h + with_field(7, "1e5x") + "\r\n", "2成绩"},
      {h + with_field(7, "1e+-5") + "\r\n", "2成绩"},
      {h + with_field(7, "1e5e5") + "\r\n", "2成绩"},
      {h + with_field(7, "1-") + "\r\n", "2成绩"},
      {h + with_field(7, " 1") + "\r\n", "2成绩"},
      {h + with_field(7, "+inf") + "\r\n", "2成绩"},
      {h + with_field(7, "INF") + "\r\n", "2成绩"},
      {h + with_field(7, "inf ") + "\r\n", "2成绩"},
      {h + with_field(7, "infinity") + "\r\n", "2成绩"},
      {h + with_field(7, "nan") + "\r\n", "2成绩"},
      {h + with_field(7, "in") + "\r\n", "2成绩"},
      {h + with_field(7, "88.5\r") + "\r\n", "2成绩"},
      {h + kLine + "\r", "2成绩"},  // no LF: the CR is the score's
      // Quoting.
      {h + with_field(1, "L\"i") + "\r\n", "2姓名"},
      {h + with_field(1, "\"Li\"x") + "\r\n", "2姓名"},
      {h + with_field(1, "\"Li\" ") + "\r\n", "2姓名"},
      {h + with_field(1, "\"Li") + "\r\n", "2姓名"},  // closed by none
      {h + "x," + with_field(1, "\"Li\"x").substr(2) + "\r\n", "2学号"},
      {h + "1,\"Li\r\nx\",20,M,2000-01-01,Road,123,88.5\r\n", "2姓名"},
      {h + "1,Li,20,M,2000-01-01,Road,123,\"88.5", "2成绩"},
      {h + kLine + ",\"x\"y\r\n", "2项数"},  // broken past the eighth
      {h + kLine + ",\"x\r\n", "2项数"},
      {h + "1,Li,x,M,2000-01-01,\"Road\"x\r\n", "2年龄"},
      // Empty lines count in the line number.
      {h + "\r\n" + ok + "\n\r\n" + with_field(3, "") + ",\r\n", "6项数"},
      {h + ok + ok + "\n\n" + with_field(7, "x"), "6成绩"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(named(read(c.bytes)), c.fault)
        << ::testing::PrintToString(c.bytes);
  }
}

TEST(StudentFileReader, TakesOurOwnLinesAndASpreadsheetsAlike) {
  // CR LF or LF, quoted fields anywhere, empty lines, no final line end.
  std::string expected_bytes =
      kHeader + "\r\n" + kLine + "\r\n" + kLine + "\r\n";
  std::vector<std::string> files = {
      expected_bytes,
      kHeader + "\n" + kLine + "\n" + kLine,
      kHeader + "\r\n\r\n" + kLine + "\n\n\n" + kLine + "\r\n\r\n",
      kHeader +
          "\n\"1\",\"Li\",\"20\",\"M\",\"2000-01-01\",\"Road\","
          "\"123\",\"88.5\"\n" +
          "\"+0001\",Li,\"20\",M,\"2000-01-01\",Road,123,\"88.50\"\n",
  };
  read_result first = read(files[0]);
  ASSERT_EQ(first.state, student_file_reader::state::reading);
  ASSERT_EQ(first.records.size(), 2u);
  const student_record& r = first.records[0];
  EXPECT_EQ(r.number, 1);
  EXPECT_STREQ(r.name, "Li");
  EXPECT_EQ(r.age, 20);
  EXPECT_STREQ(r.sex, "M");
  EXPECT_STREQ(r.birthday, "2000-01-01");
  EXPECT_STREQ(r.address, "Road");
  EXPECT_STREQ(r.phone, "123");
  EXPECT_EQ(r.score, 88.5f);
  for (const std::string& file : files) {
    read_result other = read(file);
    ASSERT_EQ(other.records.size(), 2u) << file << describe(other);
    EXPECT_TRUE(same(other.records[0], r)) << file;
    EXPECT_TRUE(same(other.records[1], r)) << file;
  }
}

TEST(StudentFileReader, AFileOfNoRecords) {
  for (const std::string& file :
       {kHeader, kHeader + "\n", kHeader + "\r\n\r\n\n"}) {
    read_result r = read(file);
    EXPECT_EQ(r.state, student_file_reader::state::reading) << file;
    EXPECT_TRUE(r.records.empty());
  }
}

TEST(StudentFileReader, FieldsAtTheirLimits) {
  std::string name(51, 'n');
  std::string sex = "男女男女x";  // nine bytes of GBK and ASCII
  std::string other(49, 'o');
  std::string line = "-2147483648," + name + ",2147483647," + sex + "," +
                     other + "," + other + "," + other + ",1e-45";
  read_result r = read(kHeader + "\r\n" + line);
  ASSERT_EQ(r.records.size(), 1u) << describe(r);
  const student_record& got = r.records[0];
  EXPECT_EQ(got.number, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(got.name, name);
  EXPECT_EQ(got.age, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(got.sex, sex);
  EXPECT_EQ(got.birthday, other);
  EXPECT_EQ(got.phone, other);
  EXPECT_EQ(got.score, std::numeric_limits<float>::denorm_min());
}

TEST(StudentFileReader, TextsKeepEveryByteButTheQuoting) {
  struct {
    std::string field;
    std::string text;
  } cases[] = {
      {"\"Li,\"\"x\"\"\"", "Li,\"x\""},
      {"\"\"\"\"", "\""},
      {"\"\"", ""},
      {"\" a\tb \"", " a\tb "},
      {" a b ", " a b "},
      {"a\rb", "a\rb"},
      {"\"a\rb\"", "a\rb"},
      {padded("\"", 50, ',', "\""), std::string(50, ',')},
      // 51 bytes once unquoted, though 104 in the file.
      {std::string(104, '"'), std::string(51, '"')},
  };
  for (const auto& c : cases) {
    read_result r = read(kHeader + "\r\n" + with_field(1, c.field) + "\r\n");
    ASSERT_EQ(r.records.size(), 1u) << c.field << describe(r);
    EXPECT_EQ(std::string(r.records[0].name), c.text) << c.field;
  }
}

TEST(StudentFileReader, NumbersAndScores) {
  struct {
    std::string number;
    std::int32_t value;
  } numbers[] = {{"0", 0},
                 {"-0", 0},
                 {"+7", 7},
                 {"007", 7},
                 {"-007", -7},
                 {"\"12\"", 12},
                 {std::string(300, '0') + "5", 5}};
  for (const auto& c : numbers) {
    read_result r = read(kHeader + "\r\n" + with_field(0, c.number));
    ASSERT_EQ(r.records.size(), 1u) << c.number << describe(r);
    EXPECT_EQ(r.records[0].number, c.value) << c.number;
  }
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    std::string score;
    float value;
  } scores[] = {
      {"88.5", 88.5f},
      {"1e", 1.0f},
      {"2E+", 2.0f},
      {"3e-", 3.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-0", -0.0f},
      {"+1.5e3", 1500.0f},
      {"inf", inf},
      {"-inf", -inf},
      {"1e39", inf},
      {"-1e39", -inf},
      {"1e-46", 0.0f},
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},
      {"123456789", 123456792.0f},
      {"\"-2.5\"", -2.5f},
      {padded("1", 400, '0', "e-400"), 1.0f},
      {padded("0.", 400, '0', "1e401"), 1.0f},
  };
  for (const auto& c : scores) {
    read_result r = read(kHeader + "\r\n" + with_field(7, c.score));
    ASSERT_EQ(r.records.size(), 1u) << c.score << describe(r);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.records[0].score),
              std::bit_cast<std::uint32_t>(c.value))
        << c.score;
  }
}

// Every field quoted: the same fields, which are then read byte by byte,
// never as a plain line at once.
std::string quoted_fields(const std::string& line) {
  std::string out = "\"";
  for (char c : line)
    out += c == ',' ? std::string("\",\"") : std::string(1, c);
  return out + "\"";
}

bool same_result(const read_result& a, const read_result& b) {
  if (a.state != b.state || a.records.size() != b.records.size()) return false;
  if (a.state == student_file_reader::state::fault &&
      (a.fault.line != b.fault.line || a.fault.kind != b.fault.kind ||
       a.fault.field != b.fault.field)) {
    return false;
  }
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    // Every byte, the zero bytes after a text's end included.
    if (std::memcmp(&a.records[i], &b.records[i], sizeof(student_record)) !=
        0) {
      return false;
    }
  }
  return true;
}

// A line without quotes reads as the same line with its fields quoted,
// whether it is good or which fault it has: the lines read at once give
// what the byte-at-a-time reading gives. The fields are the edges of each
// field's rule, first one at a time and then mixed.
TEST(StudentFileReader, PlainLinesReadAsTheirQuotedForm) {
  const std::vector<std::string> integers = {"0",
                                             "-0",
                                             "+7",
                                             "007",
                                             "2147483647",
                                             "-2147483648",
                                             "2147483648",
                                             "-2147483649",
                                             "00000000002147483647",
                                             "99999999999",
                                             "",
                                             "-",
                                             "+",
                                             "+-1",
                                             "1a",
                                             "12 ",
                                             "\r1"};
  auto texts = [](std::size_t capacity) {
    return std::vector<std::string>{"",
                                    "Li",
                                    "张三",
                                    "a\rb",
                                    " \t",
                                    std::string("a\0b", 3),
                                    std::string(capacity - 1, 'x'),
                                    std::string(capacity, 'x'),
                                    std::string(capacity - 2, 'x') + "中"};
  };
  const std::vector<std::string> scores = {"88.5",
                                           "0",
                                           "-0",
                                           "+.5",
                                           "5.",
                                           "16777216",
                                           "16777217",
                                           "1677721.6",
                                           "0.0000000001",
                                           "0.00000000001",
                                           "0000000000000016777216",
                                           "12.5e1",
                                           "1e",
                                           "inf",
                                           "-inf",
                                           "INF",
                                           ".",
                                           "-",
                                           "",
                                           "1.2.3",
                                           "1,5",
                                           "0x1",
                                           "88.5 ",
                                           "8\r"};
  const std::vector<std::vector<std::string>> pools = {
      integers,  texts(52), integers,  texts(10),
      texts(50), texts(50), texts(50), scores};
  const std::vector<std::string> good = {"1",          "Li",   "20",  "M",
                                         "2000-01-01", "Road", "123", "88.5"};
  auto check = [](const std::vector<std::string>& fields) {
    std::string line = fields[0];
    for (std::size_t f = 1; f < fields.size(); ++f) line += "," + fields[f];
    // The line in the middle of a file, its LF in the buffer, and last.
    std::string before = kHeader + "\r\n" + kLine + "\n";
    for (const std::string& after :
         {std::string("\r\n") + kLine, std::string()}) {
      read_result plain = read_in_pieces(before + line + after, 1 << 20);
      read_result quoted =
          read_in_pieces(before + quoted_fields(line) + after, 1 << 20);
      EXPECT_TRUE(same_result(plain, quoted))
          << line << ": " << describe(plain)
          << ", quoted: " << describe(quoted);
    }
  };
  for (std::size_t f = 0; f < pools.size(); ++f) {
    for (const std::string& value : pools[f]) {
      std::vector<std::string> fields = good;
      fields[f] = value;
      check(fields);
    }
  }
  // Seven and nine fields.
  check({good.begin(), good.end() - 1});
  std::vector<std::string> nine = good;
  nine.push_back("x");
  check(nine);
  // Mixed, by a fixed sequence of picks.
  std::uint32_t seed = 12345;
  for (int n = 0; n < 3000; ++n) {
    std::vector<std::string> fields;
    for (const auto& pool : pools) {
      seed = seed * 1664525u + 1013904223u;
      fields.push_back(pool[(seed >> 8) % pool.size()]);
    }
    check(fields);
  }
}

TEST(StudentFileReader, StopsAtTheFirstBadLine) {
  record_list list;
  student_file_reader reader(list);
  std::string file = kHeader + "\r\n" + kLine + "\r\nbad\r\n" + kLine;
  EXPECT_FALSE(reader.take(file));
  EXPECT_FALSE(reader.finish());
  EXPECT_EQ(reader.current_state(), student_file_reader::state::fault);
  EXPECT_EQ(reader.fault().line, 3u);
  // Nothing is taken after the fault.
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace records_app
