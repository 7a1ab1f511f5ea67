#include "console/command_loop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::crlf;
using testing::memory_sink;
using testing::memory_source;

struct run_result {
  int status;
  std::string output;
};

run_result run(const std::string& input) {
  memory_source in(input);
  memory_sink out;
  int status;
  {
    console con(in, out);
    status = command_loop(con);
  }
  return {status, out.bytes()};
}

TEST(ClassifyCommand, ComparesWholeWordsAfterLoweringAsciiLetters) {
  struct {
    const char* word;
    command_code code;
  } cases[] = {
      {"creat", command_code::creat},    {"CREAT", command_code::creat},
      {"Creat", command_code::creat},    {"add", command_code::add},
      {"chANge", command_code::change},  {"del", command_code::del},
      {"search", command_code::search},  {"show", command_code::show},
      {"saved", command_code::saved},    {"backup", command_code::backup},
      {"QUIT", command_code::quit},      {"help", command_code::help},
      {"create", command_code::unknown}, {"creat1", command_code::unknown},
      {"show2", command_code::unknown},  {"save", command_code::unknown},
      {"sho", command_code::unknown},    {"\xC9\xFA", command_code::unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_command(c.word), c.code) << c.word;
  }
}

TEST(CommandLoop, ExitStatusTellsWhereTheInputEnded) {
  struct {
    const char* input;
    int status;
  } cases[] = {
      {"", 0},           // at the first prompt
      {"help show", 0},  // at the command prompt
      {"quit", 0},
      {"add", 0},    // add on an empty list asks nothing
      {"creat", 1},  // inside the create dialogue
      {"creat 1 Li", 1},
      {"del", 1},
      {"saved", 1},
      {"creat 0 change", 0},  // change asks nothing on an empty list
      {"creat 1 a 2 b c d e 3 0 change", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.input).status, c.status) << c.input;
  }
}

TEST(CommandLoop, QuitEndsTheRunAndIgnoresTheRest) {
  run_result r = run("xyz quit show");
  std::string tail =
      crlf("输入有误,请重新输入\n请输入操作指令->感谢使用o(∩_∩)o 哈哈\n");
  ASSERT_GE(r.output.size(), tail.size());
  EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
  EXPECT_EQ(r.status, 0);
}

TEST(CommandLoop, HelpIsTheBannerWithoutTipAndFirstPrompt) {
  std::string banner = run("").output;
  std::string first_prompt = "请输入操作指令.比如[creat] ->";
  std::string tip =
      crlf("温馨提示:第一次进入\"学生信息管理系统\"请先创建数据库\n");
  std::string help =
      banner.substr(0, banner.size() - first_prompt.size() - tip.size());
  EXPECT_EQ(run("help").output, banner + help + "请输入操作指令->");
}

}  // namespace
}  // namespace records_app

namespace records_app {
namespace {

// A session whose input ends inside a dialogue must leave nothing half-made
// in the list: not a record partly added, partly changed or partly created.
TEST(CommandLoop, InputEndingInsideADialogueLeavesNoHalfMadeRecord) {
  const std::string one_record = "creat 1 Li 20 M 2000 Road 123 88.5 0 ";
  struct {
    std::string input;
    std::vector<std::string> names;  // the list afterwards
  } cases[] = {
      {one_record, {"Li"}},
      {one_record + "add 2 Wang 19", {"Li"}},
      {one_record + "change 1 1 9 Zhao 30", {"Li"}},
      {one_record + "creat 1 2 Wang 19 F", {"Li"}},
      {"creat 1 Li 20 M 2000 Road 123 88.5 2 Wang", {}},
  };
  for (const auto& c : cases) {
    memory_source in(c.input);
    memory_sink out;
    record_list records;
    console con(in, out);
    command_loop(con, records);
    std::vector<std::string> names;
    for (const student_record& r : records) names.emplace_back(r.name);
    EXPECT_EQ(names, c.names) << c.input;
    if (!records.list_is_empty()) {
      EXPECT_EQ(records.find_record(1)->age, 20) << c.input;
    }
  }
}

}  // namespace
}  // namespace records_app
