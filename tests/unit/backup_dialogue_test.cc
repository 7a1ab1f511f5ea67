// The backup command over a file system in memory: the file it writes, every
// way backing up and restoring can fail, and the question before records in
// use are replaced.

#include "dialogues/backup_dialogue.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/record_table.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/sample_record.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::add_sample_record;
using testing::crlf;
using testing::file_step;
using testing::memory_file_system;
using testing::memory_sink;
using testing::memory_source;

// Ends without a line break, so what the dialogue says next follows directly on the same line.
const std::string kQuestion = crlf(
    "输入1备份数据库,输入2从备份恢复数据库,输入0取消\n请输入相关操作指令->");
const std::string kConfirm = crlf(
    "是否用备份替换当前数据库?[温馨提示]原有数据将会全部消失\n"
    "输入1确定,输入0取消\n请输入操作指令->");
const std::string kPath = "/home/u/class1/students.csv";
const std::string kHeader =
    "学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩\r\n";
const std::string kCannotOpen = crlf("文件无法打开.\n");
// No line end belongs to the rule: in the table the first row follows its last dash directly.
const std::string kRule(80, '-');

record_list two_records() {
  record_list records;
  add_sample_record(records, 1, "Li", 88.5f);
  add_sample_record(records, 2, "Wang", 60.0f);
  return records;
}

// Has to stand below kHeader, since the constants of one source file are initialised in the order
// they are defined. The score 60.0f is expected as "60", without a fraction.
const std::string kFileOfTwo = kHeader +
                               "1,Li,20,M,2000-01-01,Road,123,88.5\r\n"
                               "2,Wang,20,M,2000-01-01,Road,123,60\r\n";

// Stands for the whole list in comparisons: a record lost, added, doubled or out of order changes
// the vector.
std::vector<int> numbers_of(const record_list& records) {
  std::vector<int> numbers;
  for (const student_record& r : records) numbers.push_back(r.number);
  return numbers;
}

// The console table of a list, as show writes it.
std::string table_of(const record_list& records) {
  std::string out = crlf(
      "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\n");
  out += kRule;
  // The rows come from record_row itself, so a comparison with this table checks which records are
  // shown and in what order, not how a row is laid out.
  for (const student_record& r : records) out += crlf(record_row(r));
  return out + kRule;
}

struct backup_result {
  dialogue_end end;
  std::string output;  // after the question
};

// Runs one whole dialogue on `input`, whose answers are separated by blanks: "2 1" picks restoring
// and then confirms it. The first question is checked here and cut off, so a test compares just
// what follows it. Changes to `records` and `files` stay visible to the caller.
backup_result backup(const std::string& input, record_list& records,
                     memory_file_system& files) {
  memory_source in(input);
  memory_sink out;
  dialogue_end end;
  {
    // The console lives in this block alone, so whatever it writes up to its destruction is in
    // `out` before the output is compared.
    console con(in, out);
    end = backup_records(con, records, files);
  }
  EXPECT_EQ(out.bytes().substr(0, kQuestion.size()), kQuestion);
  // substr throws for a start past the end. When the output is shorter than the question, the
  // check above has failed already and the rest is taken as empty.
  return {end,
          out.bytes().substr(std::min(kQuestion.size(), out.bytes().size()))};
}

TEST(BackUp, WritesEveryRecordAndNamesThePath) {
  memory_file_system files;
  record_list records = two_records();
  backup_result r = backup("1", records, files);
  EXPECT_EQ(r.end, dialogue_end::done);
  EXPECT_EQ(r.output, crlf("备份成功.备份文件位于" + kPath + "\n"));
  // If no file was written, the lookup makes an empty one, and the comparison fails as an ordinary
  // mismatch.
  EXPECT_EQ(files.files[kPath], kFileOfTwo);
  EXPECT_EQ(numbers_of(records), (std::vector<int>{1, 2}));
}

// A text with a comma or a quote is wrapped in quotes and its own quotes are doubled: a single
// quote becomes four. Blanks and tabs alone need none. Scores take the shorter of the plain and
// the exponent form: 1e+05 has five characters against six for 100000, while 1500000 ties with
// 1.5e+06 at seven and stays plain. 123456789 has no exact float, so the nearest one, 123456792,
// is written.
TEST(BackUp, TextsQuotedWhereNeededAndScoresAtTheirShortest) {
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    std::string name;
    float score;
    std::string line;
  } cases[] = {
      {"a,b", 88.5f, "\"a,b\",20,M,2000-01-01,Road,123,88.5"},
      {"say\"hi\"", 1e-05f, "\"say\"\"hi\"\"\",20,M,2000-01-01,Road,123,1e-05"},
      {"\"", 1500000.0f, "\"\"\"\",20,M,2000-01-01,Road,123,1500000"},
      {"", 1e+05f, ",20,M,2000-01-01,Road,123,1e+05"},
      {" a\tb ", 1e+38f, " a\tb ,20,M,2000-01-01,Road,123,1e+38"},
      {"欧阳", -0.0f, "欧阳,20,M,2000-01-01,Road,123,-0"},
      {"x", inf, "x,20,M,2000-01-01,Road,123,inf"},
      {"x", -inf, "x,20,M,2000-01-01,Road,123,-inf"},
      {"x", 123456789.0f, "x,20,M,2000-01-01,Road,123,123456792"},
      {"x", 0.1f, "x,20,M,2000-01-01,Road,123,0.1"},
      {"x", 1e-45f, "x,20,M,2000-01-01,Road,123,1e-45"},
  };
  for (const auto& c : cases) {
    memory_file_system files;
    record_list records;
    // The smallest int is spelled as a difference because 2147483648 does not fit an int, so its
    // negated literal would have a wider type.
    add_sample_record(records, -2147483647 - 1, c.name, c.score);
    backup("1", records, files);
    EXPECT_EQ(files.files[kPath], kHeader + "-2147483648," + c.line + "\r\n")
        << c.name;
  }
}

// A backup of nothing would overwrite the last good one. The message also shows the order of the
// checks: with the path looked up first, the missing directory would give kCannotOpen instead.
TEST(BackUp, AnEmptyListTouchesNoFile) {
  memory_file_system files;
  files.files[kPath] = "good backup";
  files.directory = std::nullopt;  // checked first, whatever the path
  record_list records;
  backup_result r = backup("1", records, files);
  EXPECT_EQ(r.output, crlf("内容为空!\n"));
  EXPECT_EQ(files.files[kPath], "good backup");
}

TEST(BackUp, AnswersOtherThanOneOrTwoTouchNothing) {
  // 0, 3 and -1 end the dialogue without a word. "x" is not a number, so the console asks again
  // and then takes the 0.
  for (const char* answer : {"0", "3", "-1", "x 0"}) {
    memory_file_system files;
    files.fail_at(file_step::open);  // any attempt would show
    record_list records = two_records();
    backup_result r = backup(answer, records, files);
    std::string expected = answer[0] == 'x' ? "输入有误,请输入数字->" : "";
    EXPECT_EQ(r.output, expected) << answer;
    EXPECT_EQ(r.end, dialogue_end::done);
    EXPECT_TRUE(files.files.empty()) << answer;
    EXPECT_EQ(numbers_of(records), (std::vector<int>{1, 2}));
  }
}

TEST(BackUp, NoPathWithoutAWorkingDirectoryOrPast259Bytes) {
  // "/" and 238 letters, then "/students.csv": 252 bytes.
  std::string base = "/" + std::string(238, 'a');
  struct {
    std::optional<std::string> directory;
    bool usable;
  } cases[] = {
      {std::nullopt, false},
      {base + std::string(7, 'b'), true},   // 259 bytes
      {base + std::string(8, 'b'), false},  // 260 bytes
  };
  for (const auto& c : cases) {
    for (const char* answer : {"1", "2"}) {
      memory_file_system files;
      files.directory = c.directory;
      // The file is there for the path that is too long as well, so a refused restore is due to
      // the path and not to a missing file.
      if (c.directory) files.files[*c.directory + "/students.csv"] = kFileOfTwo;
      record_list records;
      // Backing up needs records, or it would stop at the empty list. Restoring starts from an
      // empty list, so that no confirmation is asked and "2" is the whole input.
      if (answer[0] == '1') records = two_records();
      backup_result r = backup(answer, records, files);
      if (!c.usable) {
        EXPECT_EQ(r.output, kCannotOpen) << answer;
        EXPECT_EQ(records.size(), answer[0] == '1' ? 2u : 0u);
        continue;
      }
      std::string path = *c.directory + "/students.csv";
      // Guards the arithmetic of the cases: 239 bytes of base, 7 more letters and 13 for
      // "/students.csv" make 259, the longest path accepted.
      ASSERT_EQ(path.size(), 259u);
      if (answer[0] == '1') {
        EXPECT_EQ(r.output, crlf("备份成功.备份文件位于" + path + "\n"));
      } else {
        EXPECT_EQ(numbers_of(records), (std::vector<int>{1, 2}));
      }
    }
  }
}

TEST(Restore, IntoAnEmptyListAsksNothingAndShowsTheRecords) {
  memory_file_system files;
  files.files[kPath] = kFileOfTwo;
  record_list records;
  backup_result r = backup("2", records, files);
  EXPECT_EQ(r.end, dialogue_end::done);
  EXPECT_EQ(numbers_of(records), (std::vector<int>{1, 2}));
  // The table is built from the restored list, which is sound only because the numbers in it were
  // compared first.
  EXPECT_EQ(r.output, crlf("恢复成功,共2条记录.\n") + table_of(records));
  EXPECT_EQ(files.files[kPath], kFileOfTwo);
}

// A header alone is a valid backup, not a damaged one. The list has records in use, so the answer
// 1 is needed to confirm before they go.
TEST(Restore, AFileOfNoRecordsEmptiesTheList) {
  memory_file_system files;
  files.files[kPath] = kHeader;
  record_list records = two_records();
  backup_result r = backup("2 1", records, files);
  EXPECT_EQ(r.output, kConfirm + crlf("恢复成功,共0条记录.\n内容为空!\n"));
  EXPECT_TRUE(records.list_is_empty());
}

// An answer other than 0 or 1 brings the error line and another try, without the full question
// again: kConfirm is expected once even after two wrong answers.
TEST(Restore, TheQuestionBeforeRecordsInUseGo) {
  struct {
    const char* answers;
    const char* after;  // between the question and the outcome
    bool replaced;
  } cases[] = {
      {"2 0", "已经取消.\n", false},
      {"2 5 1", "您的输入有误,请重新输入.\n", true},
      {"2 5 -1 0",
       "您的输入有误,请重新输入.\n您的输入有误,请重新输入.\n"
       "已经取消.\n",
       false},
      {"2 1", "", true},
  };
  for (const auto& c : cases) {
    memory_file_system files;
    // The number 7 occurs in neither old record, so {7} proves that the list was replaced;
    // appending would give {1, 2, 7}.
    files.files[kPath] = kHeader + "7,New,20,M,2000-01-01,Road,123,1\r\n";
    record_list records = two_records();
    backup_result r = backup(c.answers, records, files);
    EXPECT_EQ(r.end, dialogue_end::done);
    if (c.replaced) {
      EXPECT_EQ(numbers_of(records), std::vector<int>{7}) << c.answers;
      EXPECT_EQ(r.output, kConfirm + crlf(c.after) +
                              crlf("恢复成功,共1条记录.\n") +
                              table_of(records));
    } else {
      EXPECT_EQ(numbers_of(records), (std::vector<int>{1, 2})) << c.answers;
      EXPECT_EQ(r.output, kConfirm + crlf(c.after));
    }
  }
}

TEST(Restore, InputEndingAtAQuestionChangesNothing) {
  // The input ends at the first question, at the confirmation, and after a refused answer to it.
  // The list must hold a record, or the confirmation would not be asked.
  for (const char* input : {"", "2", "2 5"}) {
    memory_file_system files;
    files.files[kPath] = kFileOfTwo;
    record_list records;
    add_sample_record(records, 9, "Old", 1.0f);
    EXPECT_EQ(backup(input, records, files).end, dialogue_end::input_ended)
        << input;
    EXPECT_EQ(numbers_of(records), std::vector<int>{9});
  }
}

TEST(Restore, AFileThatCannotBeReadChangesNothing) {
  struct {
    const char* what;
    void (*arrange)(memory_file_system&);
  } cases[] = {
      {"missing", [](memory_file_system& fs) { fs.files.clear(); }},
      {"not a regular file",
       [](memory_file_system& fs) { fs.not_regular.insert(kPath); }},
      {"first read fails",
       [](memory_file_system& fs) { fs.fail_at(file_step::read, 1); }},
      {"a later read fails",
       [](memory_file_system& fs) {
         fs.read_chunk = 10;
         // Three reads of at most 10 bytes give at most 30, less than the file holds, so the
         // fourth fails in the middle of the file, after part of it has been read.
         fs.fail_at(file_step::read, 4);
       }},
      {"another user's link in a sticky directory",
       [](memory_file_system& fs) {
         // The link's target is a good backup, so the refusal can come only from the link: its
         // owner "nobody" is neither the user "u" nor "root", who owns the directory.
         fs.files["/home/u/other.csv"] = fs.files[kPath];
         fs.files.erase(kPath);
         fs.links[kPath] = "/home/u/other.csv";
         fs.owners[kPath] = "nobody";
         fs.owners["/home/u/class1"] = "root";
         fs.sticky.insert("/home/u/class1");
       }},
  };
  for (const auto& c : cases) {
    memory_file_system files;
    files.files[kPath] = kFileOfTwo;
    c.arrange(files);
    record_list records;
    add_sample_record(records, 9, "Old", 1.0f);
    // The 1 would confirm the replacement, but the expected output holds no question: the file is
    // opened before anything is asked.
    backup_result r = backup("2 1", records, files);
    EXPECT_EQ(r.output, kCannotOpen) << c.what;
    EXPECT_EQ(numbers_of(records), std::vector<int>{9}) << c.what;
  }
}

TEST(Restore, AFileHeldByAnotherProgramChangesNothing) {
  // Asked before any question, into an empty list or one in use.
  for (bool in_use : {false, true}) {
    memory_file_system files;
    // The content is valid, so being held is the one thing that stands in the way.
    files.files[kPath] = kFileOfTwo;
    files.held_elsewhere.insert(kPath);
    record_list records;
    if (in_use) add_sample_record(records, 9, "Old", 1.0f);
    backup_result r = backup("2 1", records, files);
    EXPECT_EQ(r.end, dialogue_end::done);
    EXPECT_EQ(r.output, crlf("文件正被另一个程序使用,请稍后再试.\n"));
    EXPECT_EQ(numbers_of(records),
              in_use ? std::vector<int>{9} : std::vector<int>{});
  }
}

// Takes a u8 literal so that the bytes are UTF-8 whatever character set the compiler uses for
// ordinary literals. Reading them through a char pointer is allowed for any type.
std::string repeated(std::u8string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out.append(reinterpret_cast<const char*>(text.data()), text.size());
  }
  return out;
}

// UTF-8 text of the Basic Multilingual Plane as UTF-16, little-endian.
std::string utf16le(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length, and the bytes after it add six bits each. For U+8DEF, the
    // bytes E8 B7 AF give 8, then 0x237, then 0x8DEF, written as EF 8D. The text must not end
    // inside a character, since the bytes that follow a lead are read unchecked.
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    unsigned unit = n == 1 ? lead : n == 2 ? lead & 0x1Fu : lead & 0x0Fu;
    for (std::size_t k = 1; k < n; ++k) {
      unit = unit << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
    i += n;
  }
  return out;
}

TEST(Restore, ADamagedFileNamesItsLineAndWhyAndChangesNothing) {
  const std::string good = "1,Li,20,M,2000-01-01,Road,123,88.5\r\n";
  // kHeader has the encoding of ordinary literals; this one is always UTF-8, for the cases whose
  // rows hold UTF-8 bytes. The cast is needed because a u8 literal consists of char8_t in C++20.
  const std::string utf8_header = reinterpret_cast<const char*>(
      u8"学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩\r\n");
  // The fault line, then the line that says why.
  struct {
    // A std::string, as some cases contain zero bytes. Those are built with an explicit length,
    // because a conversion from a plain literal would stop at the first zero.
    std::string file;
    const char* message;
  } cases[] = {
      {"",
       "备份文件第1行的表头有误,没有恢复任何记录.\n"
       "第1行应为:学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩\n"},
      {good,
       "备份文件第1行的表头有误,没有恢复任何记录.\n"
       "第1行应为:学号,姓名,年龄,性别,出生年月,住址,电话号码,成绩\n"},
      {kHeader + good + "\r\n1,2\r\n",
       "备份文件第4行的项数有误,没有恢复任何记录.\n应为8项,该行有2项.\n"},
      {kHeader + "1,A,1,M,b,a,p,1,,x,,\r\n",
       "备份文件第2行的项数有误,没有恢复任何记录.\n应为8项,该行有10项.\n"},
      {kHeader + "1,A,1,M,b,a,p,1,\"x\r\n",
       "备份文件第2行的项数有误,没有恢复任何记录.\n"
       "引号没有结束,单元格内不能换行.\n"},
      {kHeader + "x,Li,20,M,b,a,p,1\r\n",
       "备份文件第2行的学号有误,没有恢复任何记录.\n应为整数.\n"},
      {kHeader + "1," + std::string(52, 'n') + ",20,M,b,a,p,1\r\n",
       "备份文件第2行的姓名有误,没有恢复任何记录.\n"
       "最多51个字节,该项有52个字节.\n"},
      {kHeader + "1,Li,,M,b,a,p,1\r\n",
       "备份文件第2行的年龄有误,没有恢复任何记录.\n应为整数.\n"},
      {kHeader + "1,Li,2147483648,M,b,a,p,1\r\n",
       "备份文件第2行的年龄有误,没有恢复任何记录.\n"
       "超出范围,应在-2147483648到2147483647之间.\n"},
      {kHeader + "1,Li,20,\"M\"x,b,a,p,1\r\n",
       "备份文件第2行的性别有误,没有恢复任何记录.\n引号有误.\n"},
      {kHeader + "1,Li,20,M,b" + std::string(1, '\0') + ",a,p,1\r\n",
       "备份文件第2行的出生年月有误,没有恢复任何记录.\n含有零字节.\n"},
      {kHeader + "1,Li,20,M,b,a\"b,p,1\r\n",
       "备份文件第2行的住址有误,没有恢复任何记录.\n引号有误.\n"},
      // 25 characters, 75 bytes of UTF-8, 50 of GBK.
      {utf8_header + "1,Li,20,M,b," + repeated(u8"路", 25) + ",p,1\r\n",
       "备份文件第2行的住址有误,没有恢复任何记录.\n"
       "最多49个字节,该项有50个字节.\n"},
      {kHeader + "1,Li,20,M,b,a,\"p,1\r\n",
       "备份文件第2行的电话号码有误,没有恢复任何记录.\n"
       "引号没有结束,单元格内不能换行.\n"},
      // A cell with a line break, from any spreadsheet.
      {kHeader + "1,Li,20,M,b,\"a\r\nb\",p,1\r\n",
       "备份文件第2行的住址有误,没有恢复任何记录.\n"
       "引号没有结束,单元格内不能换行.\n"},
      // UTF-16 with its byte-order mark: a surrogate without its pair.
      {std::string("\xFF\xFE") + utf16le(utf8_header) +
           utf16le("1,Li,20,M,b,") + std::string("\x00\xD8", 2) +
           utf16le(",p,1\r\n"),
       "备份文件第2行的住址有误,没有恢复任何记录.\n不是有效的UTF-16编码.\n"},
      {kHeader + good + good + "1,Li,20,M,b,a,p,1.#INF",
       "备份文件第4行的成绩有误,没有恢复任何记录.\n应为数字.\n"},
      {utf8_header + "1,Li,20,M,b,a\xC3,p,1\r\n",
       "备份文件第2行的住址有误,没有恢复任何记录.\n不是有效的UTF-8编码.\n"},
      {utf8_header + "1,Li\xF0\x9F\x98\x80,20,M,b,a,p,1\r\n",
       "备份文件第2行的姓名有误,没有恢复任何记录.\n"
       "含有GBK编码中没有的字符.\n"},
  };
  for (const auto& c : cases) {
    // A list in use would bring the confirmation. As the input is just "2", a question asked
    // before the file is checked would show in the output and change how the dialogue ends.
    for (bool empty_list : {true, false}) {
      memory_file_system files;
      files.files[kPath] = c.file;
      record_list records;
      if (!empty_list) add_sample_record(records, 9, "Old", 1.0f);
      // The fault is told before any question.
      backup_result r = backup("2", records, files);
      EXPECT_EQ(r.end, dialogue_end::done);
      EXPECT_EQ(r.output, crlf(c.message)) << c.file;
      EXPECT_EQ(records.size(), empty_list ? 0u : 1u);
    }
  }
}

TEST(Restore, ReadsTheFileAPieceAtATime) {
  // Many records, given by the file system in odd pieces, and one record
  // whose line crosses every piece's end somewhere.
  std::string file = kHeader;
  for (int i = 0; i < 5000; ++i) {
    // For 12 the row is 12,"N,""12",20,M,b,a,p,12.5 and the name read back is N,"12. The comma and
    // the doubled quote inside the cell show whether the parser keeps its state from one piece to
    // the next.
    file += std::to_string(i) + ",\"N,\"\"" + std::to_string(i) +
            "\",20,M,b,a,p," + std::to_string(i) + ".5\r\n";
  }
  // Pieces of 1 byte separate every CR from its LF and every doubled quote; 7 shifts the cuts from
  // row to row; the largest exceeds the whole file, which has less than 200,000 bytes.
  for (std::size_t chunk : {1u, 7u, 4096u, 1u << 20}) {
    memory_file_system files;
    files.files[kPath] = file;
    files.read_chunk = chunk;
    record_list records;
    backup("2", records, files);
    // Stops the test here on a wrong count, so that the loop below does not report thousands of
    // follow-up failures.
    ASSERT_EQ(records.size(), 5000u) << chunk;
    int i = 0;
    for (const student_record& r : records) {
      ASSERT_EQ(r.number, i) << chunk;
      ASSERT_EQ(std::string(r.name), "N,\"" + std::to_string(i));
      // Exact comparison is right here: a float holds each value up to 4999.5 without rounding.
      ASSERT_EQ(r.score, static_cast<float>(i) + 0.5f);
      ++i;
    }
  }
}

}  // namespace
}  // namespace records_app
