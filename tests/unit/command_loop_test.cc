#include "app/command_loop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/memory_file_system.h"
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

run_result run(const std::string& input, bool read_fails = false) {
  memory_source in(input);
  if (read_fails) in.fail_after_bytes();
  memory_sink out;
  testing::memory_file_system files;
  int status;
  {
    console con(in, out);
    status = command_loop(con, files);
  }
  return {status, out.bytes()};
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

TEST(CommandLoop, AReadErrorEndsTheRunWithStatus1AndTheSameOutput) {
  // Wherever it happens, at the command prompt or inside a dialogue; the
  // user sees what the end of the input would have shown.
  for (const char* input :
       {"", "help show", "add", "creat", "creat 1 Li", "saved"}) {
    run_result ended = run(input);
    run_result failed = run(input, /*read_fails=*/true);
    EXPECT_EQ(failed.status, 1) << input;
    EXPECT_EQ(failed.output, ended.output) << input;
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
    testing::memory_file_system files;
    record_list records;
    console con(in, out);
    command_loop(con, files, records);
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
