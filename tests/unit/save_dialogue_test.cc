// The saved command over a file system in memory: every way a save can fail,
// and what the user is told.

#include "dialogues/save_dialogue.h"

#include <string>

#include <gtest/gtest.h>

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

// Checked at the start of every session's output and then cut off, so the tests below compare just
// what follows the question.
const std::string kQuestion =
    crlf("请输入要保存的位置.输入1自动保存,输入0手动设置存储位置\n");
const std::string kPath = "/home/u/class1/backup.txt";
const std::string kRule(80, '-');

record_list one_record() {
  record_list records;
  add_sample_record(records, 1, "Li", 88.5f);
  return records;
}

// No line end follows the closing rule, so a stray CR LF at the end of the file fails the
// comparison.
const std::string kReportOfOneRecord =
    crlf(
        "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\n") +
    kRule + "\r\n" +
    "1       Li      20      M       2000-01-01  Road        123           "
    "88.5\r\n" +
    kRule;

struct save_result {
  dialogue_end end;
  std::string output;  // after the question
};

// Runs one dialogue with `input` as all the user ever types; the caller looks in `files` for what
// it left there.
save_result save(const std::string& input, const record_list& records,
                 memory_file_system& files) {
  memory_source in(input);
  memory_sink out;
  dialogue_end end;
  {
    // The console has a block of its own so that it is destroyed before `out` is read, and
    // whatever it writes up to then is counted.
    console con(in, out);
    end = save_report(con, records, files);
  }
  EXPECT_EQ(out.bytes().substr(0, kQuestion.size()), kQuestion);
  // If the output is shorter than the question, the check above fails and this substr throws
  // std::out_of_range, so no result comes back.
  return {end, out.bytes().substr(kQuestion.size())};
}

TEST(SaveReport, WritesTheTableAndNamesThePath) {
  memory_file_system files;
  save_result r = save("1", one_record(), files);
  EXPECT_EQ(r.end, dialogue_end::done);
  EXPECT_EQ(r.output, crlf("备份成功.备份文件位于" + kPath + "\n"));
  EXPECT_EQ(files.files[kPath], kReportOfOneRecord);
}

TEST(SaveReport, AnEmptyListLeavesAnEmptyFile) {
  memory_file_system files;
  // Seeded so that the test shows the old content going even though there is nothing to write.
  files.files[kPath] = "old";
  save_result r = save("1", record_list(), files);
  EXPECT_EQ(r.output, crlf("内容为空!\n"));
  EXPECT_EQ(files.files[kPath], "");
}

TEST(SaveReport, AnswersOtherThanOneTouchNothing) {
  // The x brings one request for a number, and the 0 after it is then taken as the answer, so that
  // case ends without a save too.
  for (const char* answer : {"0", "2", "-1", "x 0"}) {
    memory_file_system files;
    files.fail_at(file_step::open);  // any attempt would show
    save_result r = save(answer, one_record(), files);
    std::string expected = answer[0] == 'x' ? "输入有误,请输入数字->" : "";
    EXPECT_EQ(r.output, expected) << answer;
    EXPECT_TRUE(files.files.empty()) << answer;
  }
}

TEST(SaveReport, InAStickyDirectoryOnlyTheUsersOwnLinksAndFilesAreUsed) {
  // The working directory is like /tmp, root's; a link of another user's
  // leads to a file of the user's elsewhere, or to a name not yet taken.
  const std::string kTarget = "/home/u/precious";
  // `owner` is that of the entry at kPath, so of the link itself and not of its target. In a
  // sticky directory an entry of u or of root, the directory's owner, is used and one of nobody is
  // refused; without the sticky bit, nobody's link is followed.
  struct {
    const char* what;
    bool link;
    const char* owner;
    bool sticky;
    bool saved;
  } cases[] = {
      {"another user's link", true, "nobody", true, false},
      {"the user's own link", true, "u", true, true},
      {"the directory owner's link", true, "root", true, true},
      {"another user's link, no sticky directory", true, "nobody", false, true},
      {"another user's file", false, "nobody", true, false},
      {"the directory owner's file", false, "root", true, true},
  };
  for (const auto& c : cases) {
    for (bool target_exists : {true, false}) {
      // A plain file at kPath is its own target, so having no file yet is a case for links alone.
      if (!c.link && !target_exists) continue;
      SCOPED_TRACE(std::string(c.what) +
                   (target_exists ? "" : ", to no file yet"));
      memory_file_system files;
      files.owners["/home/u/class1"] = "root";
      if (c.sticky) files.sticky.insert("/home/u/class1");
      std::string written = c.link ? kTarget : kPath;
      if (c.link) files.links[kPath] = kTarget;
      files.owners[kPath] = c.owner;
      if (target_exists) files.files[written] = "old";
      save_result r = save("1", one_record(), files);
      EXPECT_EQ(r.output, crlf(c.saved ? "备份成功.备份文件位于" + kPath + "\n"
                                       : "文件无法打开.\n"));
      if (c.saved) {
        EXPECT_EQ(files.files[written], kReportOfOneRecord);
      } else if (target_exists) {
        EXPECT_EQ(files.files[written], "old");
      } else {
        // Looked up with count, as operator[] would itself create the entry.
        EXPECT_EQ(files.files.count(written), 0u);
      }
      // The link stays either way: a save writes through it and does not replace it.
      EXPECT_EQ(files.links.count(kPath), c.link ? 1u : 0u);
    }
  }
}

TEST(SaveReport, NoPathWithoutAWorkingDirectoryOrPast259Bytes) {
  // "/" and 238 letters, then "/backup.txt": 250 bytes; each extra letter
  // adds one.
  std::string base = "/" + std::string(238, 'a');
  // The whole path counts: 239 + 9 + 11 bytes make 259 and are saved, 239 + 10 + 11 make 260 and
  // get the same message as no working directory.
  struct {
    std::optional<std::string> directory;
    bool saved;
  } cases[] = {
      {std::nullopt, false},
      {base + std::string(9, 'b'), true},    // 259 bytes
      {base + std::string(10, 'b'), false},  // 260 bytes
  };
  for (const auto& c : cases) {
    memory_file_system files;
    files.directory = c.directory;
    save_result r = save("1", one_record(), files);
    if (c.saved) {
      std::string path = *c.directory + "/backup.txt";
      ASSERT_EQ(path.size(), 259u);
      EXPECT_EQ(r.output, crlf("备份成功.备份文件位于" + path + "\n"));
      EXPECT_EQ(files.files[path], kReportOfOneRecord);
    } else {
      EXPECT_EQ(r.output, crlf("文件无法打开.\n"));
      EXPECT_TRUE(files.files.empty());
    }
  }
}

TEST(SaveReport, InputEndingAtTheQuestionEndsTheDialogue) {
  memory_file_system files;
  // Empty input is not taken as an answer: it gives input_ended, and no file is made.
  EXPECT_EQ(save("", one_record(), files).end, dialogue_end::input_ended);
  EXPECT_TRUE(files.files.empty());
}

}  // namespace
}  // namespace records_app
