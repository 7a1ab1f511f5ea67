// The search command over an in-memory console: each field's comparison,
// what is listed and what is said when nothing is found.

#include "dialogues/search_dialogue.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/record_table.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::crlf;
using testing::memory_sink;
using testing::memory_source;

const std::string kMenu = crlf(
    "需要查询,学号请输入[number].\n"
    "         姓名请输入[name].\n"
    "         年龄请输入[age].\n"
    "         性别请输入[sex].\n"
    "         出生年月请输入[birthday].\n"
    "         住址请输入[address]\n"
    "         电话号码  /  手机号码请输入[phone]\n"
    "         成绩请输入[score]\n"
    "请输入相关操作指令->");
const std::string kRule(80, '-');
const std::string kHeader =
    crlf("学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\n");

// Checks no length and adds no terminating zero: the text must be shorter than the field, whose
// remaining bytes must already be zero.
void put(char* field, const std::string& text) {
  text.copy(field, text.size());
}

// Birthday and address are the same in every record, so a birthday search can find all five and an
// address search tests only the comparison.
void add(record_list& records, int number, const std::string& name, int age,
         const std::string& sex, const std::string& phone, float score) {
  student_record* r = records.append_record();
  r->number = number;
  put(r->name, name);
  r->age = age;
  put(r->sex, sex);
  put(r->birthday, "2000-01-01");
  put(r->address, "Road");
  put(r->phone, phone);
  r->score = score;
}

// Five records; several share a value in each field.
record_list five_records() {
  // The order matters, as the tests name records by their index from 0. Records 1 and 2 hold -0
  // and 0, which compare equal though their bits differ.
  record_list records;
  add(records, 1, "Li", 20, "M", "123", 88.5f);
  add(records, 2, "Wang", 19, "F", "456", -0.0f);
  add(records, 1, "Li", 21, "F", "789", 0.0f);
  add(records, 3, "欧阳小明", 20, "男", "123",
      std::numeric_limits<float>::infinity());
  add(records, -4, "Zhao", -1, "M", "000", 88.5f);
  return records;
}

struct search_result {
  dialogue_end end;
  std::string output;
};

// Returns the whole output, menus included, because a wrong field word makes the menu appear again
// and the tests count on seeing each one.
search_result search(const std::string& input, const record_list& records) {
  memory_source in(input);
  memory_sink out;
  dialogue_end end;
  {
    console con(in, out);
    end = search_records(con, records);
  }
  return {end, out.bytes()};
}

// What a search that finds the records at `rows` (indices into the list)
// writes after the value's prompt.
std::string found(const record_list& records, std::vector<int> rows) {
  // Pointers gathered in list order let `rows` be used as indices. They stay valid because the
  // list is not changed meanwhile.
  std::vector<const student_record*> all;
  for (const student_record& r : records) all.push_back(&r);
  std::string out = crlf("共找到" + std::to_string(rows.size()) + "条记录.\n") +
                    kHeader + kRule;
  // Rows come from the program's own record_row, so these tests check which records are listed and
  // in what order, not how a row is laid out.
  for (int i : rows) out += crlf(record_row(*all[i]));
  return out + kRule;
}

TEST(SearchRecords, EachFieldComparedByItsType) {
  record_list records = five_records();
  // Some values are chosen for their conversion: 4294967316 is 2^32 + 20, so it wraps to age 20;
  // 1e39 is beyond the largest float and becomes infinity, which record 3 holds; floats near 88.5
  // lie about 0.0000076 apart, so 88.5000001 rounds to 88.5.
  struct {
    const char* input;
    const char* prompt;
    std::vector<int> rows;  // none: nothing found
  } cases[] = {
      {"number 1", "请输入要查询的学号->", {0, 2}},
      {"NUMBER +3", "请输入要查询的学号->", {3}},
      {"number 7", "请输入要查询的学号->", {}},
      {"name Li", "请输入要查询的姓名->", {0, 2}},
      {"Name 欧阳小明", "请输入要查询的姓名->", {3}},
      {"name L", "请输入要查询的姓名->", {}},  // no prefix match
      {"name Lii", "请输入要查询的姓名->", {}},
      {"age 20", "请输入要查询的年龄->", {0, 3}},
      {"age -1", "请输入要查询的年龄->", {4}},
      {"age 4294967316", "请输入要查询的年龄->", {0, 3}},  // wraps to 20
      {"sex F", "请输入要查询的性别->", {1, 2}},
      {"sex 男", "请输入要查询的性别->", {3}},
      {"birthday 2000-01-01", "请输入要查询的出生日期->", {0, 1, 2, 3, 4}},
      {"address road", "请输入要查询的地址->", {}},  // bytes, case kept
      {"phone 123", "请输入要查询的电话号码  /  手机号码->", {0, 3}},
      {"phone 0", "请输入要查询的电话号码  /  手机号码->", {}},
      {"score 88.50", "请输入要查询的成绩->", {0, 4}},
      {"score 0", "请输入要查询的成绩->", {1, 2}},  // 0 equals -0
      {"score -0", "请输入要查询的成绩->", {1, 2}},
      {"score 1e39", "请输入要查询的成绩->", {3}},
      {"score 88.5000001", "请输入要查询的成绩->", {0, 4}},  // same float
      {"score 88.51", "请输入要查询的成绩->", {}},
  };
  for (const auto& c : cases) {
    search_result r = search(c.input, records);
    std::string after = c.rows.empty() ? crlf("当前数据库并没有这个记录.\n")
                                       : found(records, c.rows);
    EXPECT_EQ(r.output, kMenu + c.prompt + after) << c.input;
    EXPECT_EQ(r.end, dialogue_end::done);
  }
}

TEST(SearchRecords, WrongFieldWordsGiveTheMenuAgain) {
  record_list records = five_records();
  // 'phonenumber' is read as 'phonenumb' and 'er'.
  search_result r = search("names phonenumber xyz\x01 age 19", records);
  std::string wrong = crlf("输入有误,请重新输入.\n");
  EXPECT_EQ(r.output, kMenu + wrong + kMenu + wrong + kMenu + wrong + kMenu +
                          wrong + kMenu + "请输入要查询的年龄->" +
                          found(records, {1}));
}

TEST(SearchRecords, WrongValuesAreAskedForAgain) {
  record_list records = five_records();
  // A refused value is asked for again without the menu, so the field already chosen stands.
  search_result r = search("age x 19", records);
  EXPECT_EQ(r.output, kMenu + "请输入要查询的年龄->" + "输入有误,请输入数字->" +
                          found(records, {1}));
  // The ten letters are one byte over the limit and are dropped whole: the next value read is F,
  // not a leftover j.
  r = search("sex abcdefghij F", records);
  EXPECT_EQ(r.output, kMenu + "请输入要查询的性别->" +
                          "输入过长,最多9个字节,请重新输入->" +
                          found(records, {1, 2}));
}

TEST(SearchRecords, AnEmptyListAsksNothing) {
  // The typed words would find a record in a filled list; here not even the menu is written.
  search_result r = search("name Li", record_list());
  EXPECT_EQ(r.output, crlf("请先创建数据库,再进行记录查询.\n"
                           "输入\"creat\"操作指令创建数据库->"));
  EXPECT_EQ(r.end, dialogue_end::done);
}

TEST(SearchRecords, InputEndingInsideEndsTheDialogue) {
  record_list records = five_records();
  // The input runs out, in turn, before any field word, at the value's prompt, after a refused
  // field word, at the prompt again, and after a refused value.
  for (const char* input : {"", "name", "nam", "score", "age x"}) {
    EXPECT_EQ(search(input, records).end, dialogue_end::input_ended) << input;
  }
}

}  // namespace
}  // namespace records_app
