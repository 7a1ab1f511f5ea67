// Running out of memory while a record is appended. The global operator new
// is replaced (tests/support/replaced_new.h) by one that can be told to
// refuse a single allocation, which is why these tests are an executable of
// their own.

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_loop.h"
#include "console/console.h"
#include "records/record_list.h"
#include "system/byte_source.h"
#include "system/huge_pages.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/replaced_new.h"
#include "tests/unit/session.h"

namespace {

// Armed once at a time: the next allocation of at least `smallest` bytes
// fails, unless exempt (the test's own bookkeeping), and only that one.
records_app::testing::injected_failure& failure =
    records_app::testing::allocation_failure;

}  // namespace

namespace records_app {
namespace {

using testing::crlf;

// Makes the next allocation of at least `smallest` bytes fail, for as long
// as the object lives.
class failing_allocation {
 public:
  explicit failing_allocation(std::size_t smallest = 0) {
    failure.armed = true;
    failure.once = true;
    failure.smallest = smallest;
    failure.refused = 0;
  }
  ~failing_allocation() {
    failure.armed = false;
    failure.smallest = 0;
  }
  failing_allocation(const failing_allocation&) = delete;
  failing_allocation& operator=(const failing_allocation&) = delete;
  bool refused() const { return failure.refused > 0; }
};

// Gives one piece of input per read. The read that gives the piece
// `failing` arms a failing allocation, so that it falls on what the program
// does with the token that piece ends; every later read disarms it.
class scripted_source : public byte_source {
 public:
  scripted_source(std::vector<std::string> pieces, std::size_t failing)
      : pieces_(std::move(pieces)), failing_(failing) {}

  std::ptrdiff_t read_some(char* buffer, std::size_t size) override {
    failure.armed = next_ == failing_;
    failure.once = true;
    if (failure.armed) failure.refused = 0;
    if (next_ == pieces_.size()) return 0;
    const std::string& piece = pieces_[next_++];
    if (piece.size() > size) std::abort();  // pieces are short
    piece.copy(buffer, piece.size());
    return static_cast<std::ptrdiff_t>(piece.size());
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t failing_;
  std::size_t next_ = 0;
};

// Collects the output without ever meeting the failing allocation.
class exempt_sink : public testing::memory_sink {
 public:
  bool write_all(std::string_view bytes) override {
    ++failure.exempt;
    bool written = memory_sink::write_all(bytes);
    --failure.exempt;
    return written;
  }
};

std::string name_of(int number) {
  std::string name = "n";
  name += std::to_string(number);
  return name;
}

void fill(student_record& record, int number) {
  record.number = number;
  std::snprintf(record.name, sizeof record.name, "n%d", number);
}

// Whether appending to a list that `existing` appends have made needs new
// memory. Whether it does depends on how the list keeps its records, and it
// is the same for every list made the same way; the sessions below use it to
// place the failure where an append will meet it.
bool append_needs_memory(int existing) {
  record_list list;
  for (int i = 0; i < existing; ++i) list.append_record();
  failing_allocation fails;
  return list.append_record() == nullptr && fails.refused();
}

// The first list size of at least `least` at which an append needs memory.
int failing_size(int least) {
  for (int existing = least; existing < 64; ++existing) {
    if (append_needs_memory(existing)) return existing;
  }
  return -1;
}

std::vector<int> numbers_of(const record_list& list) {
  std::vector<int> numbers;
  for (const student_record& r : list) numbers.push_back(r.number);
  return numbers;
}

TEST(AppendRecord, FailingAllocationLeavesTheListAsItWas) {
  int failures = 0;
  for (int existing = 0; existing < 40; ++existing) {
    SCOPED_TRACE(existing);
    record_list list;
    std::vector<int> before;
    for (int i = 1; i <= existing; ++i) {
      fill(*list.append_record(), i);
      before.push_back(i);
    }
    student_record* appended;
    bool refused;
    {
      failing_allocation fails;
      appended = list.append_record();
      refused = fails.refused();
    }
    if (refused) {
      ++failures;
      EXPECT_EQ(appended, nullptr);
      EXPECT_EQ(list.size(), static_cast<std::size_t>(existing));
      EXPECT_EQ(numbers_of(list), before);
      // The list stays usable: the next append, with memory, works.
      appended = list.append_record();
      ASSERT_NE(appended, nullptr);
      fill(*appended, 99);
      before.push_back(99);
      EXPECT_EQ(numbers_of(list), before);
    } else {
      // No memory was needed: the append is an ordinary one.
      ASSERT_NE(appended, nullptr);
      EXPECT_EQ(list.size(), static_cast<std::size_t>(existing) + 1);
      EXPECT_EQ(appended->number, 0);
      EXPECT_EQ(appended->name[0], '\0');
    }
    // Every record made before the failure is intact.
    for (const student_record& r : list) {
      if (r.number == 0 || r.number == 99) continue;
      EXPECT_EQ(std::string(r.name), name_of(r.number));
    }
  }
  // Forty appends must reach for memory at least once.
  EXPECT_GT(failures, 0);
}

// A long list, filled with every append that reaches for a block of at
// least `smallest` bytes failing once: each refusal leaves the list as it
// was, and the same append then works. The larger size is a block in huge
// pages, which only a long list takes.
TEST(AppendRecord, FailingBlockOfALongListLeavesTheListAsItWas) {
  constexpr int kRecords = 50'000;
  for (std::size_t smallest : {sizeof(student_record), kHugePageSize}) {
    SCOPED_TRACE(smallest);
    record_list list;
    std::vector<int> expected;
    int refusals = 0;
    for (int n = 1; n <= kRecords; ++n) {
      student_record* appended;
      bool refused;
      {
        failing_allocation fails(smallest);
        appended = list.append_record();
        refused = fails.refused();
      }
      if (refused) {
        ++refusals;
        ASSERT_EQ(appended, nullptr) << n;
        ASSERT_EQ(list.size(), expected.size()) << n;
        ASSERT_EQ(numbers_of(list), expected) << n;
        appended = list.append_record();
      }
      ASSERT_NE(appended, nullptr) << n;
      ASSERT_EQ(appended->number, 0) << n;
      fill(*appended, n);
      expected.push_back(n);
    }
    // Eleven megabytes of records take more than one block of each size.
    EXPECT_GE(refusals, 2);
    EXPECT_EQ(numbers_of(list), expected);
    for (const student_record& r : list) {
      ASSERT_EQ(std::string(r.name), name_of(r.number));
    }
  }
}

// A record typed as "N nN 20 M b c d 50", as the table lists it.
std::string row(int number) {
  char line[128];
  std::string name = name_of(number);
  std::snprintf(line, sizeof line, "%-8d%-8s%-8d%-8s%-12s%-12s%-12s%6g\n",
                number, name.c_str(), 20, "M", "b", "c", "d", 50.0);
  return line;
}

std::string answers(int number) {
  return std::to_string(number) + " " + name_of(number) + " 20 M b c d 50\n";
}

const std::string kRule(80, '-');
const std::string kHeader =
    "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\n";
const std::string kPrompt = "请输入操作指令->";
const std::string kNoMemory = "内存不足,无法增加记录.\n";
const std::string kAskNumber = "学号:编号为0退出\n学号->";
const std::string kFormFromName =
    "姓名->年龄->性别->出生年月[比如1994-11-11]->住址->"
    "电话号码 / 手机号码->成绩->";

std::string table(const std::vector<int>& numbers) {
  std::string text = kHeader + kRule;
  for (int n : numbers) text += row(n);
  return text + kRule;
}

// The creat dialogue for records 1 to `count`, up to the question for the
// next number.
std::string creat_input(int count) {
  std::string input = "creat\n";
  for (int n = 1; n <= count; ++n) input += answers(n);
  return input;
}

std::string creat_output(int count) {
  std::string output = "创建[学生管理系统]数据库\n" + kAskNumber;
  for (int n = 1; n <= count; ++n) output += kFormFromName + kAskNumber;
  return output;
}

std::vector<int> one_to(int count) {
  std::vector<int> numbers;
  for (int n = 1; n <= count; ++n) numbers.push_back(n);
  return numbers;
}

struct run_result {
  int status;
  std::string after_banner;
  std::vector<int> numbers;
  int refused;
};

// Runs the pieces as one session; the allocation that follows the reading
// of piece `failing` - 1's last token is refused.
run_result run(std::vector<std::string> pieces, std::size_t failing) {
  scripted_source in(std::move(pieces), failing);
  exempt_sink out;
  records_app::testing::memory_file_system files;
  record_list records;
  int status;
  {
    console con(in, out);
    status = command_loop(con, files, records);
  }
  failure.armed = false;
  const std::string first_prompt = "请输入操作指令.比如[creat] ->";
  std::size_t end = out.bytes().find(first_prompt);
  EXPECT_NE(end, std::string::npos);
  std::string rest = end == std::string::npos
                         ? out.bytes()
                         : out.bytes().substr(end + first_prompt.size());
  return {status, rest, numbers_of(records), failure.refused};
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(AddDialogue, OutOfMemoryKeepsTheListAndTheRunGoesOn) {
  int existing = failing_size(1);
  ASSERT_GT(existing, 0) << "no list size at which an append needs memory";
  // The "add" ends the first piece; the allocation after it fails. What
  // follows are commands, as no record is asked for.
  std::vector<std::string> pieces = {
      creat_input(existing) + "0\nadd", "\n",
      "show\nadd\n" + answers(existing + 1) + "show\nquit\n"};
  run_result r = run(pieces, 1);

  EXPECT_EQ(r.refused, 1);
  std::string expected = creat_output(existing) + table(one_to(existing)) +
                         kPrompt + kNoMemory + kPrompt +
                         table(one_to(existing)) + kPrompt + "学号->" +
                         kFormFromName + kPrompt + table(one_to(existing + 1)) +
                         kPrompt + "感谢使用o(∩_∩)o 哈哈\n";
  EXPECT_EQ(r.after_banner, crlf(expected));
  EXPECT_EQ(count_of(r.after_banner, crlf(kNoMemory)), 1u);
  EXPECT_EQ(r.numbers, one_to(existing + 1));
  EXPECT_EQ(r.status, 0);
}

TEST(CreatDialogue, OutOfMemoryKeepsTheRecordsMadeAndTheRunGoesOn) {
  // At least one record is made before the one that finds no memory.
  int made = failing_size(1);
  ASSERT_GT(made, 0) << "no list size at which an append needs memory";
  int refused_number = made + 1;
  // The number of the record that cannot be made ends the first piece; no
  // question about it follows, so what comes next are commands.
  std::vector<std::string> pieces = {
      creat_input(made) + std::to_string(refused_number), "\n",
      "show\nadd\n" + answers(refused_number) + "show\nquit\n"};
  run_result r = run(pieces, 1);

  EXPECT_EQ(r.refused, 1);
  std::string expected =
      creat_output(made) + kNoMemory + table(one_to(made)) + kPrompt +
      table(one_to(made)) + kPrompt + "学号->" + kFormFromName + kPrompt +
      table(one_to(refused_number)) + kPrompt + "感谢使用o(∩_∩)o 哈哈\n";
  EXPECT_EQ(r.after_banner, crlf(expected));
  EXPECT_EQ(count_of(r.after_banner, crlf(kNoMemory)), 1u);
  EXPECT_EQ(r.numbers, one_to(refused_number));
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace records_app
