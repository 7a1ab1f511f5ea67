// How a save that fails is told, the same for both files the program
// writes: the report (saved, answered 1) and the data file (backup,
// answered 1), over a file system in memory that fails one step.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dialogues/backup_dialogue.h"
#include "dialogues/save_dialogue.h"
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

// One of the two files: where it is, the question its command asks, and
// the command itself.
struct saved_file {
  const char* name;
  std::string path;
  std::string question;
  std::function<dialogue_end(console&, record_list&, file_system&)> command;
};

const saved_file kFiles[] = {
    {"report", "/home/u/class1/backup.txt",
     crlf("请输入要保存的位置.输入1自动保存,输入0手动设置存储位置\n"),
     [](console& con, record_list& records, file_system& files) {
       return save_report(con, records, files);
     }},
    {"data file", "/home/u/class1/students.csv",
     crlf("输入1备份数据库,输入2从备份恢复数据库,输入0取消\n"
          "请输入相关操作指令->"),
     [](console& con, record_list& records, file_system& files) {
       return backup_records(con, records, files);
     }},
};

// Two records: each file is then written in three pieces or more.
record_list two_records() {
  record_list records;
  for (int number : {1, 2}) add_sample_record(records, number, "Li", 88.5f);
  return records;
}

// What the command writes after its question, answered 1.
std::string save(const saved_file& file, memory_file_system& files) {
  memory_source in("1");
  memory_sink out;
  record_list records = two_records();
  {
    console con(in, out);
    EXPECT_EQ(file.command(con, records, files), dialogue_end::done);
  }
  EXPECT_EQ(out.bytes().substr(0, file.question.size()), file.question);
  return out.bytes().substr(file.question.size());
}

// The file's whole new content, from a save that works.
std::string new_content(const saved_file& file) {
  memory_file_system files;
  save(file, files);
  return files.files[file.path];
}

// What is left at the path after a failed save.
enum class left { old, new_content, nothing, some };

constexpr char kCannotOpen[] = "文件无法打开.\n";
constexpr char kBusy[] = "文件正被另一个程序使用,请稍后再试.\n";
constexpr char kOldKept[] = "文件写入失败,原有备份未改动.\n";
constexpr char kMayBeIncomplete[] = "文件写入失败,备份文件可能已不完整.\n";

TEST(FileWriting, EachFailureIsToldAndLeavesWhatItSays) {
  struct {
    const char* what;
    file_step step;
    std::size_t nth;
    bool in_place;
    bool held;
    bool exists;
    const char* message;
    left after;
  } cases[] = {
      {"cannot open", file_step::open, 1, false, false, true, kCannotOpen,
       left::old},
      {"first write", file_step::write, 1, false, false, true, kOldKept,
       left::old},
      {"third write", file_step::write, 3, false, false, true, kOldKept,
       left::old},
      {"flush", file_step::flush, 1, false, false, true, kOldKept, left::old},
      {"close", file_step::close, 1, false, false, true, kOldKept, left::old},
      {"rename", file_step::rename, 1, false, false, true, kOldKept, left::old},
      {"write in place", file_step::write, 2, true, false, true,
       kMayBeIncomplete, left::some},
      {"directory not made durable", file_step::sync_directory, 1, false, false,
       true, kMayBeIncomplete, left::new_content},
      // Held past the wait for it, whole or in place, with or without a
      // file there.
      {"held", file_step::none, 1, false, true, true, kBusy, left::old},
      {"held, in place", file_step::none, 1, true, true, true, kBusy,
       left::old},
      {"held, no file", file_step::none, 1, false, true, false, kBusy,
       left::nothing},
      {"held, in place, no file", file_step::none, 1, true, true, false, kBusy,
       left::nothing},
  };
  for (const saved_file& file : kFiles) {
    std::string written = new_content(file);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(file.name) + ": " + c.what);
      memory_file_system files;
      files.in_place = c.in_place;
      if (c.exists) files.files[file.path] = "old content";
      if (c.held) files.held_elsewhere.insert(file.path);
      files.fail_at(c.step, c.nth);
      EXPECT_EQ(save(file, files), crlf(c.message));
      EXPECT_EQ(files.open_replacements(), 0);
      switch (c.after) {
        case left::old:
          EXPECT_EQ(files.files[file.path], "old content");
          break;
        case left::new_content:
          EXPECT_EQ(files.files[file.path], written);
          break;
        case left::nothing:
          EXPECT_EQ(files.files.count(file.path), 0u);
          break;
        case left::some:
          EXPECT_NE(files.files[file.path], "old content");
          EXPECT_NE(files.files[file.path], written);
          break;
      }
    }
  }
}

}  // namespace
}  // namespace records_app
