// The data file's reader: which files it takes, what it makes of them, and
// which line, which fault and which cause it names for every file it
// refuses. Every case is read whole and in pieces of every small size,
// which must agree.

#include "data_file/student_file_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_file/student_file.h"
#include "system/byte_source.h"

namespace records_app {
namespace {

const std::string kHeader = "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩";
const std::string kLine = "1,Li,20,M,2000-01-01,Road,123,88.5";

std::string bytes_of(std::u8string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

const std::string kUtf8Header =
    bytes_of(u8"学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩");
const std::string kMark = "\xEF\xBB\xBF";
const std::vector<std::string> kUtf8Labels = {
    bytes_of(u8"学号"),     bytes_of(u8"姓名"),     bytes_of(u8"年龄"),
    bytes_of(u8"性别"),     bytes_of(u8"出生年月"), bytes_of(u8"住址"),
    bytes_of(u8"电话号码"), bytes_of(u8"成绩")};

struct read_result {
  file_read_state state;
  file_fault fault;
  file_encoding encoding;
  std::vector<student_record> records;
};

bool same_fault(const file_fault& a, const file_fault& b) {
  return a.line == b.line && a.place == b.place && a.field == b.field &&
         a.cause == b.cause && a.count == b.count && a.limit == b.limit;
}

// A file that gives its bytes at most `piece` at a time.
class pieces_source : public byte_source {
 public:
  pieces_source(std::string_view bytes, std::size_t piece)
      : bytes_(bytes), piece_(piece) {}
  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    std::size_t n = std::min({size, piece_, bytes_.size()});
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

read_result read_in_pieces(const std::string& bytes, std::size_t piece) {
  record_list list;
  pieces_source file(bytes, piece);
  file_reading reading = read_student_file(file, list);
  return {reading.state,
          reading.fault,
          reading.encoding,
          {list.begin(), list.end()}};
}

std::string describe(const read_result& r) {
  if (r.state == file_read_state::fault) {
    return "fault at line " + std::to_string(r.fault.line) + " kind " +
           std::to_string(static_cast<int>(r.fault.place)) + " field " +
           std::to_string(static_cast<int>(r.fault.field)) + " cause " +
           std::to_string(static_cast<int>(r.fault.cause)) + " count " +
           std::to_string(r.fault.count);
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
    bool agree =
        r.state == whole.state && r.records.size() == whole.records.size() &&
        (r.state != file_read_state::fault ||
         same_fault(r.fault, whole.fault)) &&
        (r.state != file_read_state::read || r.encoding == whole.encoding);
    for (std::size_t i = 0; agree && i < r.records.size(); ++i) {
      agree = same(r.records[i], whole.records[i]);
    }
    EXPECT_TRUE(agree) << "pieces of " << piece << ": " << describe(r)
                       << ", whole: " << describe(whole);
  }
  return whole;
}

// The fault as the restore message names it, and a short word for its
// cause: the count of fields after 项, the most bytes and the bytes after
// 长.
std::string named(const read_result& r) {
  static const char* const kLabels[] = {"学号",     "姓名", "年龄",     "性别",
                                        "出生年月", "住址", "电话号码", "成绩"};
  static const char* const kCauses[] = {"头",  "项",   "引号",   "UTF8",
                                        "GBK", "整数", "范围",   "零",
                                        "长",  "数字", "未结束", "UTF16"};
  static_assert(std::size(kCauses) == kFaultCauseCount);
  if (r.state != file_read_state::fault) return "no fault";
  std::string what = r.fault.place == file_fault_place::header ? "表头"
                     : r.fault.place == file_fault_place::field_count
                         ? "项数"
                         : kLabels[static_cast<int>(r.fault.field)];
  std::string cause = kCauses[static_cast<int>(r.fault.cause)];
  if (r.fault.cause == file_fault_cause::not_eight_fields) {
    cause += std::to_string(r.fault.count);
  }
  if (r.fault.cause == file_fault_cause::too_long) {
    cause +=
        std::to_string(r.fault.limit) + "/" + std::to_string(r.fault.count);
  }
  return std::to_string(r.fault.line) + what + " " + cause;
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

TEST(StudentFileReader, NamesTheFirstBadLineWhatIsWrongAndWhy) {
  const std::string h = kHeader + "\r\n";
  const std::string ok = kLine + "\r\n";
  struct {
    std::string bytes;
    const char* fault;
  } cases[] = {
      // The header: the eight labels, once split and unquoted.
      {"", "1表头 头"},
      {"\r\n" + h + ok, "1表头 头"},
      {",,,,,,,\r\n" + h + ok, "1表头 头"},   // never skipped as blank
      {"学生名单\r\n" + h + ok, "1表头 头"},  // a title row
      {kHeader + ",备注\r\n", "1表头 头"},    // a ninth label
      {kHeader + ",\" \"\r\n", "1表头 头"},
      {"学号;姓名,年龄,性别,出生年月,住址,电话号码,成绩\r\n", "1表头 头"},
      {"学号\t姓名,年龄,性别,出生年月,住址,电话号码,成绩\r\n", "1表头 头"},
      {"\"学号,姓名\",年龄,性别,出生年月,住址,电话号码,成绩\r\n", "1表头 头"},
      {"\"学号\"x" + h.substr(4), "1表头 头"},
      {"\"学号" + h.substr(4), "1表头 头"},
      {kHeader + " \r\n" + ok, "1表头 头"},
      {kHeader + "\r备注\r\n", "2项数 项1"},  // a lone CR ends a line
      {kHeader.substr(0, 10), "1表头 头"},
      {"学号\r\n", "1表头 头"},
      {"学号,姓名,年龄,性别,出生年月,住址,电话号码\r\n", "1表头 头"},
      // A byte-order mark makes the file UTF-8: GBK labels are wrong then.
      {kMark + h, "1表头 头"},
      {kMark, "1表头 头"},
      {kMark + "\r\n" + kUtf8Header, "1表头 头"},
      {"\xEF\xBB" + h, "1表头 头"},  // a mark cut short is the header's
      // All eight labels in one encoding.
      {bytes_of(u8"学号") + h.substr(4), "1表头 头"},
      // Not eight fields, whatever the fields hold; empty ones past the
      // eighth that end the line are not counted.
      {h + "1,Li,20,M,2000-01-01,Road,123\r\n", "2项数 项7"},
      {h + "1,A,1,M,,,\r\n", "2项数 项7"},
      {h + "1,A,1,M,b,a,p,1,,x,,\r\n", "2项数 项10"},
      {h + ok + kLine + ",x\r\n", "3项数 项9"},
      {h + ok + kLine + ",\"\",\" \"\r\n", "3项数 项10"},
      {h + "x,y\r\n", "2项数 项2"},
      {h + with_field(0, "x") + ",9\r\n", "2项数 项9"},
      {h + ",,,,,,,,x\r\n", "2项数 项9"},
      // Each field wrong, and the first of several wrong ones.
      {h + with_field(0, "x") + "\r\n", "2学号 整数"},
      {h + with_field(1, std::string(52, 'n')) + "\r\n", "2姓名 长51/52"},
      {h + with_field(2, "1.5") + "\r\n", "2年龄 整数"},
      {h + with_field(3, std::string(10, 's')) + "\r\n", "2性别 长9/10"},
      {h +
           with_field(4, std::string("19\0"
                                     "94",
                                     5)) +
           "\r\n",
       "2出生年月 零"},
      {h + with_field(5, std::string(50, 'a')) + "\r\n", "2住址 长49/50"},
      {h + with_field(5, std::string(60, 'a') + std::string(1, '\0')) + "\r\n",
       "2住址 零"},  // a zero byte before the length
      {h + with_field(6, std::string(1, '\0')) + "\r\n", "2电话号码 零"},
      {h + with_field(6, padded("\"", 300, ',', "\"")) + "\r\n",
       "2电话号码 长49/300"},
      {h + with_field(7, "abc") + "\r\n", "2成绩 数字"},
      {h + "1,Li,x,M,2000-01-01,Road,123,y\r\n", "2年龄 整数"},
      {h + "1,,2,,,,,\r\n", "2成绩 数字"},  // empty texts are texts
      {h + "1,,2,,,,,,,\r\n", "2成绩 数字"},
      // Numbers: a sign and digits, nothing else, in the 32-bit range.
      {h + with_field(0, "") + "\r\n", "2学号 整数"},
      {h + with_field(0, "+") + "\r\n", "2学号 整数"},
      {h + with_field(0, "-") + "\r\n", "2学号 整数"},
      {h + with_field(0, " 1") + "\r\n", "2学号 整数"},
      {h + with_field(0, "1 ") + "\r\n", "2学号 整数"},
      {h + with_field(0, "--1") + "\r\n", "2学号 整数"},
      {h + with_field(0, "1e3") + "\r\n", "2学号 整数"},
      {h + with_field(0, "99999999999x") + "\r\n", "2学号 整数"},
      {h + with_field(0, "2147483648") + "\r\n", "2学号 范围"},
      {h + with_field(2, "-2147483649") + "\r\n", "2年龄 范围"},
      {h + with_field(2, "4294967316") + "\r\n", "2年龄 范围"},  // no wrapping
      {h + with_field(2, "99999999999999999999999999") + "\r\n", "2年龄 范围"},
      // Scores: the console's grammar over the whole field, or inf, -inf.
      {h + with_field(7, "") + "\r\n", "2成绩 数字"},
      {h + with_field(7, ".") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "+") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "e5") + "\r\n", "2成绩 数字"},
      {h + with_field(7, ".e5") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "1.2.3") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "1e5x") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "1e+-5") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "1e5e5") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "1-") + "\r\n", "2成绩 数字"},
      {h + with_field(7, " 1") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "+inf") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "INF") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "inf ") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "infinity") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "nan") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "in") + "\r\n", "2成绩 数字"},
      {h + with_field(7, "88.5\r1") + "\r\n", "3项数 项1"},
      // Quoting, checked before anything else in the field.
      {h + with_field(1, "L\"i") + "\r\n", "2姓名 引号"},
      {h + with_field(1, "\"Li\"x") + "\r\n", "2姓名 引号"},
      {h + with_field(1, "\"Li\" ") + "\r\n", "2姓名 引号"},
      {h + with_field(1, "\"Li") + "\r\n", "2姓名 未结束"},  // closed by none
      {h + with_field(0, "1x\"") + "\r\n", "2学号 引号"},
      {h + with_field(1, std::string(60, 'n') + "\"") + "\r\n", "2姓名 引号"},
      {h + "x," + with_field(1, "\"Li\"x").substr(2) + "\r\n", "2学号 整数"},
      {h + "1,\"Li\r\nx\",20,M,2000-01-01,Road,123,88.5\r\n", "2姓名 未结束"},
      {h + "1,\"Li\rx\",20,M,2000-01-01,Road,123,88.5\r\n", "2姓名 未结束"},
      {h + "1,Li,20,M,2000-01-01,Road,123,\"88.5", "2成绩 未结束"},
      {h + kLine + ",\"x\"y\r\n", "2项数 引号"},  // broken past the eighth
      {h + kLine + ",\"x\r\n", "2项数 未结束"},
      {h + kLine + ",,\"x\r\n", "2项数 未结束"},
      {h + "1,Li,x,M,2000-01-01,\"Road\"x\r\n", "2年龄 整数"},
      {h + "1,Li,20,M," + std::string(50, 'b') + ",\"Road\"x\r\n",
       "2出生年月 长49/50"},
      {h + ",,\"\r\n", "2学号 整数"},  // broken, so not blank
      // Empty lines and blank rows count in the line number.
      {h + "\r\n" + ok + "\n\r\n" + with_field(3, "") + ",x\r\n", "6项数 项9"},
      {h + ok + ok + "\n,,,,,,,\n" + with_field(7, "x"), "6成绩 数字"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(named(read(c.bytes)), c.fault)
        << ::testing::PrintToString(c.bytes);
  }
}

// A UTF-8 file: each field turned into GBK once unquoted, then judged as in
// a GBK file. Not UTF-8 anywhere in the field comes before a character GBK
// lacks, and both before the field's own rule.
TEST(StudentFileReader, NamesWhatIsWrongInAUtf8File) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  struct {
    int field;
    std::string value;
    const char* fault;
  } cases[] = {
      {1, "\xC3", "2姓名 UTF8"},  // cut short at the field's end
      {1, "\xC3x", "2姓名 UTF8"},
      {1, "\"\xC3\"", "2姓名 UTF8"},
      {1, "\xE5\xAD", "2姓名 UTF8"},
      {1, "\x80", "2姓名 UTF8"},          // a lone continuation byte
      {1, "\xC0\xAF", "2姓名 UTF8"},      // overlong
      {1, "\xE0\x80\xAF", "2姓名 UTF8"},  // overlong
      {1, "\xF0\x80\x80\xAF", "2姓名 UTF8"},
      {1, "\xED\xA0\x80", "2姓名 UTF8"},      // a surrogate
      {1, "\xF4\x90\x80\x80", "2姓名 UTF8"},  // past U+10FFFF
      {1, "\xF5\x80\x80\x80", "2姓名 UTF8"},
      {1, "\xFF", "2姓名 UTF8"},
      {1, "张三", "2姓名 UTF8"},  // GBK in a UTF-8 file
      {1, emoji, "2姓名 GBK"},
      {1, "\xEE\x80\x80", "2姓名 GBK"},  // private use, U+E000
      {1, bytes_of(u8"\uFEFF"), "2姓名 GBK"},
      {1, bytes_of(u8"\u00C5"), "2姓名 GBK"},
      {1, emoji + "\xC3", "2姓名 UTF8"},  // not UTF-8 comes first
      {1, std::string(60, 'x') + emoji, "2姓名 GBK"},
      {1, emoji + std::string(1, '\0'), "2姓名 GBK"},
      {0, "1\xFF", "2学号 UTF8"},
      {0, emoji, "2学号 GBK"},
      {0, bytes_of(u8"\uFF11"), "2学号 整数"},  // a full-width 1
      {7, emoji, "2成绩 GBK"},
      {7, bytes_of(u8"88\u00B75"), "2成绩 数字"},
      // Lengths are those of the GBK.
      {1, bytes_of(u8"欧阳欧阳欧阳欧阳欧阳欧阳欧阳欧阳欧阳欧阳欧阳欧阳欧阳"),
       "2姓名 长51/52"},
      {5, bytes_of(u8"路路路路路路路路路路路路路路路路路路路路路路路路路"),
       "2住址 长49/50"},
      {3, bytes_of(u8"男女男女男"), "2性别 长9/10"},
      {4, std::string(1, '\0'), "2出生年月 零"},  // U+0000
      {0, "\"1\"x", "2学号 引号"},
      {6, "\"" + emoji + "\"\"", "2电话号码 未结束"},
  };
  for (const auto& c : cases) {
    for (const std::string& header : {kUtf8Header, kMark + kUtf8Header}) {
      std::string file = header + "\r\n" + with_field(c.field, c.value);
      EXPECT_EQ(named(read(file)), c.fault) << ::testing::PrintToString(file);
    }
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
  ASSERT_EQ(first.state, file_read_state::read);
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
    EXPECT_EQ(r.state, file_read_state::read) << file;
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
      {"a;b\t", "a;b\t"},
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
  if (a.state == file_read_state::fault && !same_fault(a.fault, b.fault)) {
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

using field_pools = std::vector<std::vector<std::string>>;

// Lines of fields from `pools` in a file of `header`: each without quotes
// reads as the same line with its fields quoted, whether it is good or
// which fault it has: the lines read at once give what the byte-at-a-time
// reading gives. The fields are the edges of each field's rule, first one
// at a time and then mixed.
void check_plain_lines_against_quoted(const std::string& header,
                                      const field_pools& pools) {
  const std::vector<std::string> good = {"1",          "Li",   "20",  "M",
                                         "2000-01-01", "Road", "123", "88.5"};
  auto check = [&header](const std::vector<std::string>& fields) {
    std::string line = fields[0];
    for (std::size_t f = 1; f < fields.size(); ++f) line += "," + fields[f];
    // The line in the middle of a file, its LF in the buffer, and last.
    std::string before = header + "\r\n" + kLine + "\n";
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
                                             "12 "};
  auto texts = [](std::size_t capacity) {
    return std::vector<std::string>{"",
                                    "Li",
                                    "张三",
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
                                           "88.5 "};
  const field_pools gbk = {integers,  texts(52), integers,  texts(10),
                           texts(50), texts(50), texts(50), scores};
  check_plain_lines_against_quoted(kHeader, gbk);
  // In a UTF-8 file, the texts' edges are those of their GBK.
  auto utf8_texts = [](std::size_t capacity) {
    std::string wide;  // two bytes of GBK each
    while (wide.size() < 3 * (capacity / 2)) wide += bytes_of(u8"路");
    std::vector<std::string> pool = {"",
                                     "Li",
                                     bytes_of(u8"张三"),
                                     bytes_of(u8"€x"),
                                     std::string("a\0b", 3),
                                     "\xC3",
                                     "\xC3\xA9\xE5\xAD",
                                     "\xF0\x9F\x98\x80",
                                     "\xED\xA0\x80",
                                     std::string(capacity - 1, 'x'),
                                     std::string(capacity, 'x')};
    for (std::size_t cut : {3u, 6u}) pool.push_back(wide.substr(cut));
    pool.push_back(wide.substr(3) + "x");
    pool.push_back(wide);
    return pool;
  };
  std::vector<std::string> utf8_integers = integers;
  utf8_integers.push_back(bytes_of(u8"\uFF11"));
  utf8_integers.push_back("1\xFF");
  std::vector<std::string> utf8_scores = scores;
  utf8_scores.push_back("\xF0\x9F\x98\x80");
  const field_pools utf8 = {utf8_integers,  utf8_texts(52), utf8_integers,
                            utf8_texts(10), utf8_texts(50), utf8_texts(50),
                            utf8_texts(50), utf8_scores};
  check_plain_lines_against_quoted(kUtf8Header, utf8);
  check_plain_lines_against_quoted(kMark + kUtf8Header, utf8);
}

// One sheet of a class, each text as GBK and as UTF-8.
struct sheet_text {
  std::string gbk;
  std::string utf8;
};
#define SHEET_TEXT(text) \
  sheet_text { text, bytes_of(u8##text) }

const std::vector<std::vector<sheet_text>> kSheet = {
    {SHEET_TEXT("20190001"), SHEET_TEXT("张三"), SHEET_TEXT("18"),
     SHEET_TEXT("男"), SHEET_TEXT("2001-09-01"), SHEET_TEXT("北京市海淀区1号"),
     SHEET_TEXT("013800138000"), SHEET_TEXT("88.5")},
    {SHEET_TEXT("2"), SHEET_TEXT("欧阳,\"小明\""), SHEET_TEXT("-0"),
     SHEET_TEXT("女"), SHEET_TEXT(""), SHEET_TEXT("喆堃镕路€"),
     SHEET_TEXT("+86 138"), SHEET_TEXT("1e39")},
    {SHEET_TEXT("3"), SHEET_TEXT("Li"), SHEET_TEXT("20"), SHEET_TEXT("M"),
     SHEET_TEXT("May 2000"), SHEET_TEXT(" a\tb "), SHEET_TEXT(""),
     SHEET_TEXT("-inf")},
};

// How a spreadsheet or a script may save the sheet.
struct sheet_form {
  bool utf8 = false;
  bool mark = false;
  bool quote_all = false;
  int trailing = 0;  // empty fields after the eighth, header included
  bool blank_rows = false;
  const char* line_end = "\r\n";
  bool last_line_end = true;
  char separator = ',';
  int index = 0;  // 1: pandas' index column, empty label; 2: R's, quoted
  int utf16 = 0;  // 1: UTF-16 little-endian, 2: big-endian, with the mark
};

std::string quoted(const std::string& text, bool always, char separator) {
  if (!always &&
      text.find_first_of(std::string{separator, '"'}) == std::string::npos) {
    return text;
  }
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// UTF-8 as UTF-16 after the byte-order mark, surrogate pairs past U+FFFF.
std::string utf16_of(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&out, big_endian](std::uint32_t u) {
    char high = static_cast<char>(u >> 8);
    char low = static_cast<char>(u & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1   ? lead
                       : n == 2 ? lead & 0x1Fu
                       : n == 3 ? lead & 0x0Fu
                                : lead & 0x07u;
    for (std::size_t k = 1; k < n; ++k) {
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += n;
  }
  return out;
}

std::string sheet_file(const sheet_form& form) {
  std::vector<std::string> labels(kFieldLabels.begin(), kFieldLabels.end());
  if (form.utf8) labels = kUtf8Labels;
  const char sep = form.separator;
  std::size_t row = 0;
  auto line = [&](const std::vector<std::string>& fields) {
    std::string out;
    if (form.index == 1) out += row == 0 ? "" : std::to_string(row - 1);
    if (form.index == 2) {
      out += '"';
      if (row != 0) out += std::to_string(row);
      out += '"';
    }
    ++row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0 || form.index != 0) out += sep;
      out += quoted(fields[i], form.quote_all, sep);
    }
    for (int i = 0; i < form.trailing; ++i) {
      out += form.quote_all ? std::string{sep, '"', '"'} : std::string{sep};
    }
    return out;
  };
  std::vector<std::string> lines = {line(labels)};
  const std::vector<std::string> blank(8, "");
  for (const auto& r : kSheet) {
    if (form.blank_rows) lines.push_back(line(blank));
    std::vector<std::string> fields;
    for (const sheet_text& t : r) fields.push_back(form.utf8 ? t.utf8 : t.gbk);
    lines.push_back(line(fields));
  }
  if (form.blank_rows) {
    lines.push_back(line(blank));
    if (form.index == 0) lines.push_back("");
    lines.push_back(line(blank));
  }
  std::string file;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    file += lines[i];
    if (i + 1 < lines.size() || form.last_line_end) file += form.line_end;
  }
  if (form.utf16 != 0) return utf16_of(file, form.utf16 == 2);
  return form.mark ? kMark + file : file;
}

file_encoding encoding_of(const sheet_form& form) {
  if (form.utf16 != 0) return file_encoding::utf16;
  return form.utf8 ? file_encoding::utf8 : file_encoding::gbk;
}

// Whatever way the sheet is saved, the same records come back as from its
// GBK form without quotes.
TEST(StudentFileReader, EveryWayOfSavingASheetGivesTheSameRecords) {
  read_result plain = read(sheet_file({}));
  ASSERT_EQ(plain.state, file_read_state::read) << describe(plain);
  ASSERT_EQ(plain.records.size(), kSheet.size());
  EXPECT_EQ(plain.encoding, file_encoding::gbk);
  EXPECT_STREQ(plain.records[1].name, "欧阳,\"小明\"");
  EXPECT_STREQ(plain.records[1].address, "喆堃镕路\x80");
  std::vector<sheet_form> forms;
  for (bool utf8 : {false, true}) {
    for (bool mark : {false, true}) {
      if (mark && !utf8) continue;
      for (bool quote_all : {false, true}) {
        for (int trailing : {0, 1, 3}) {
          for (bool blank_rows : {false, true}) {
            for (const char* line_end : {"\r\n", "\n"}) {
              for (bool last_line_end : {false, true}) {
                forms.push_back({utf8, mark, quote_all, trailing, blank_rows,
                                 line_end, last_line_end});
              }
            }
          }
        }
      }
    }
  }
  // The decoder, the separator, the line end and the index column, each
  // with the others.
  for (int encoding = 0; encoding < 4; ++encoding) {
    for (char separator : {',', '\t', ';'}) {
      for (const char* line_end : {"\r\n", "\n", "\r", "\r\r\n"}) {
        for (int index : {0, 1, 2}) {
          for (bool blank_rows : {false, true}) {
            sheet_form form;
            form.utf8 = encoding != 0;
            form.mark = encoding == 1;
            form.utf16 = encoding >= 2 ? encoding - 1 : 0;
            form.separator = separator;
            form.line_end = line_end;
            form.index = index;
            form.blank_rows = blank_rows;
            form.quote_all = blank_rows && index == 2;
            form.trailing = separator == ';' ? 1 : 0;
            forms.push_back(form);
          }
        }
      }
    }
  }
  for (const sheet_form& form : forms) {
    std::string file = sheet_file(form);
    read_result r = read(file);
    EXPECT_TRUE(same_result(r, plain))
        << ::testing::PrintToString(file) << describe(r);
    EXPECT_EQ(r.encoding, encoding_of(form));
  }
}

// The rules that tell the forms apart, and the faults each of them brings:
// the line, the field and the cause as in any file.
TEST(StudentFileReader, NamesWhatIsWrongInEachForm) {
  const std::string tab_header =
      "学号\t姓名\t年龄\t性别\t出生年月\t住址\t电话号码\t成绩";
  const std::string tab_line = "1\tLi\t20\tM\t2000-01-01\tRoad\t123\t88.5";
  const std::string h = kHeader + "\r\n";
  const std::string u = kUtf8Header + "\r\n";
  auto utf16 = [](const std::string& text) { return utf16_of(text, false); };
  // A UTF-16 file with `units` (little-endian bytes) in line 2's name.
  auto utf16_name = [](const std::string& units) {
    std::string head = utf16_of(bytes_of(u8"学号,姓名,年龄,性别,出生年月,"
                                         u8"住址,电话号码,成绩\r\n1,L"),
                                false);
    std::string tail = utf16_of(",20,M,b,a,p,1\r\n", false).substr(2);
    return head + units + tail;
  };
  struct {
    std::string bytes;
    const char* fault;
  } cases[] = {
      // The separator is line 1's, one for the whole file; the other two
      // are bytes of a field.
      {tab_header + "\r\n" + tab_line + "\r\n", "no fault"},
      {tab_header + "\r\n" + kLine + "\r\n", "2项数 项1"},
      {h + tab_line + "\r\n", "2项数 项1"},
      {h + with_field(1, "a;b\tc") + "\r\n", "no fault"},
      {"学号;姓名;年龄;性别;出生年月;住址;电话号码;成绩\r\n"
       "1;\"L;i\";20;M;b,c;a;p;1,5\r\n",
       "2成绩 数字"},  // a decimal comma is not the console's grammar
      // Line ends: LF, CR LF, or a CR that no LF follows.
      {h + kLine + "\r" + kLine + "\n" + kLine + "\r\n" + kLine, "no fault"},
      {h + kLine + "\r\r\n" + with_field(0, "x") + "\r\r\n", "4学号 整数"},
      {kHeader + "\r" + kLine + "\rx", "3项数 项1"},
      // A quote still open where the line ends, and every other break.
      {h + "1,\"Li\r\n\",20,M,b,a,p,1\r\n", "2姓名 未结束"},
      {h + "1,\"Li\r\",20,M,b,a,p,1\r\n", "2姓名 未结束"},
      {h + "1,\"Li\"\"\r\n", "2姓名 未结束"},
      {h + "\"1\r\n", "2学号 未结束"},
      {h + "x,\"Li\r\n", "2学号 整数"},  // the first wrong field first
      {h + "1,\"Li\"x,20,M,b,a,p,1\r\n", "2姓名 引号"},
      // The index column: left out, never read; only its quoting counts,
      // as the number's.
      {"," + h + "x," + kLine + "\r\n", "no fault"},
      {"\"\"," + h + "\"7\"," + kLine + "\r\n", "no fault"},
      {"," + h + kLine + "\r\n", "2项数 项7"},
      {"," + h + "1,2," + kLine + "\r\n", "2项数 项9"},
      {"," + h + "\"1," + kLine + "\r\n", "2学号 未结束"},
      {"," + h + "1\"," + kLine + "\r\n", "2学号 引号"},
      {"," + h + "\"1\"x," + kLine + "\r\n", "2学号 引号"},
      {"," + h + "9,,,,,,,,\r\n9\r\n\r\n", "no fault"},  // blank rows
      {"," + h + "9,x," + kLine.substr(2) + "\r\n", "2学号 整数"},
      {",," + h, "1表头 头"},
      {"x," + h, "1表头 头"},
      {"\" \"," + h, "1表头 头"},
      // UTF-16: the mark decides, and only the mark.
      {utf16(u + kLine), "no fault"},
      {utf16_of(u + kLine, true), "no fault"},
      {utf16(u + kLine).substr(2), "1表头 头"},
      {"\xFF\xFE" + h, "1表头 头"},             // GBK after the mark
      {utf16(u + kLine) + "x", "2成绩 UTF16"},  // an odd byte at the end
      {utf16(u + kLine + ",") + "x", "2项数 项9"},
      {utf16_name(std::string("\x00\xD8", 2)), "2姓名 UTF16"},
      {utf16_name(std::string("\x00\xDC", 2)), "2姓名 UTF16"},
      {utf16_name(std::string("\x00\xDC\x00\xD8", 4)), "2姓名 UTF16"},
      {utf16_name(std::string("\x3D\xD8\x00\xDE", 4)), "2姓名 GBK"},
      {utf16_name(std::string("\x3D\xD8", 2)) + "x", "2姓名 UTF16"},
      {utf16_name(std::string("\x00\x00", 2)), "2姓名 零"},
      {utf16(u + "1,\"Li\r\n\",20,M,b,a,p,1\r\n"), "2姓名 未结束"},
      {utf16(u + with_field(1, std::string(52, 'n'))), "2姓名 长51/52"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(named(read(c.bytes)), c.fault)
        << ::testing::PrintToString(c.bytes);
  }
}

TEST(StudentFileReader, StopsAtTheFirstBadLine) {
  record_list list;
  std::string file = kHeader + "\r\n" + kLine + "\r\nbad\r\n" + kLine;
  pieces_source source(file, file.size());
  file_reading reading = read_student_file(source, list);
  EXPECT_EQ(reading.state, file_read_state::fault);
  EXPECT_EQ(reading.fault.line, 3u);
  // Nothing is taken after the fault.
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace records_app
