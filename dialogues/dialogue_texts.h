// The fixed texts of the record dialogues: the entry form's prompts, the
// create, add, change, delete, search, save and backup dialogues' questions
// and messages, and the field menu that change and search share.

#ifndef RECORDS_APP_DIALOGUES_DIALOGUE_TEXTS_H_
#define RECORDS_APP_DIALOGUES_DIALOGUE_TEXTS_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "data_file/file_fault.h"
#include "data_file/student_file.h"
#include "records/record_field.h"

namespace records_app::texts {

// What the dialogues say about one field of a record.
struct field_texts {
  // The word that names the field in the field menus, in lower case.
  std::string_view word;
  // The entry form's prompt.
  std::string_view form_prompt;
  // The field's line of the field menu, after the menu's lead (the first
  // line) or kMenuIndent (every other line).
  std::string_view menu_line;
  // The question for the field's new value in a change.
  std::string_view new_value_prompt;
  // The question for the value searched for.
  std::string_view search_prompt;
};

// Every field's texts, in the order of the record: the order the entry form
// asks them in and the field menu lists them in.
inline constexpr auto kFieldTexts = std::to_array<field_texts>({
    {"number", "学号->", "学号请输入[number].\n", "请输入新的学号->",
     "请输入要查询的学号->"},
    {"name", "姓名->", "姓名请输入[name].\n", "请输入新的姓名->",
     "请输入要查询的姓名->"},
    {"age", "年龄->", "年龄请输入[age].\n", "请输入新的年龄->",
     "请输入要查询的年龄->"},
    {"sex", "性别->", "性别请输入[sex].\n", "请输入新的性别->",
     "请输入要查询的性别->"},
    {"birthday", "出生年月[比如1994-11-11]->", "出生年月请输入[birthday].\n",
     "请输入新的出生日期->", "请输入要查询的出生日期->"},
    {"address", "住址->", "住址请输入[address]\n", "请输入新的地址->",
     "请输入要查询的地址->"},
    {"phone", "电话号码 / 手机号码->", "电话号码  /  手机号码请输入[phone]\n",
     "请输入新的电话号码  /  手机号码->",
     "请输入要查询的电话号码  /  手机号码->"},
    {"score", "成绩->", "成绩请输入[score]\n", "请输入新的成绩->",
     "请输入要查询的成绩->"},
});
static_assert(kFieldTexts.size() == kFieldCount);

inline constexpr const field_texts& texts_of(record_field field) {
  return kFieldTexts[static_cast<std::size_t>(field)];
}

// The field menu: the lead, then the fields' lines, the later ones behind an
// indent as wide as the lead, then kChoicePrompt. The change and the search
// dialogues give it different leads.
inline constexpr std::string_view kChangeMenuLead = "需要修改,";
inline constexpr std::string_view kSearchMenuLead = "需要查询,";
inline constexpr std::string_view kMenuIndent = "         ";

// A question answered yes or no: the question, then the choices and the
// prompt, and the message for any other number, after which the prompt is
// not written again.
inline constexpr std::string_view kYesNoChoices = "输入1确定,输入0取消\n";
// The same words as the command prompt.
inline constexpr std::string_view kYesNoPrompt = "请输入操作指令->";
inline constexpr std::string_view kYesNoWrongAnswer =
    "您的输入有误,请重新输入.\n";

// Creating a list.
inline constexpr std::string_view kRecreateQuestion =
    "是否重新创建数据库?[温馨提示]重新创建数据库,原有数据将会全部消失\n";
inline constexpr std::string_view kRecreateCancelled = "已经取消.\n";
inline constexpr std::string_view kRecreating = "数据库重新创建.\n";
inline constexpr std::string_view kCreateTitle = "创建[学生管理系统]数据库\n";
inline constexpr std::string_view kCreateNumberHint = "学号:编号为0退出\n";
inline constexpr std::string_view kCreateCancelled = "已经取消创建数据库\n";

// A list must exist before records are added or changed.
inline constexpr std::string_view kAddNeedsList =
    "请先创建数据库,再增加记录.\n";
inline constexpr std::string_view kChangeNeedsList =
    "请先创建数据库,再进行记录修改.\n";
inline constexpr std::string_view kCreateHint =
    "输入\"creat\"操作指令创建数据库->";

// No memory was left for another record.
inline constexpr std::string_view kNoMemory = "内存不足,无法增加记录.\n";

// Changing a record.
inline constexpr std::string_view kChangeWhichNumber = "请输入要修改的编号->";
inline constexpr std::string_view kChangeNoSuchNumber =
    "并没有这个编号,请重新输入->";
inline constexpr std::string_view kChangeFound = "已找到该数据.\n";
inline constexpr std::string_view kChangeAllOrPart =
    "您需要修改全部数据,还是部分数据?\n";
inline constexpr std::string_view kChangeChoices =
    "修改全部数据输入[1]  /  修改部分数据输入[2]->";
inline constexpr std::string_view kChangeDone = "数据更新成功.\n";
inline constexpr std::string_view kFieldWrong = "输入有误,请重新输入.\n";
inline constexpr std::string_view kChangeGoOn =
    "数据更新成功,还需要继续更新数据吗?[是,输入1 / 否,输入0]\n";
inline constexpr std::string_view kChoicePrompt = "请输入相关操作指令->";

// Deleting a record.
inline constexpr std::string_view kDeleteWhichNumber = "需要删除哪个学号->";
inline constexpr std::string_view kDeleteEmptyList =
    "数据库为空,请先创建数据库[提示:creat命令可以创建一个新的数据库]\n";
inline constexpr std::string_view kDeleteNoSuchRecord =
    "当前数据库并没有这个记录.\n";

// Searching.
inline constexpr std::string_view kSearchNeedsList =
    "请先创建数据库,再进行记录查询.\n";
// The number of records found, in decimal, stands between these two.
inline constexpr std::string_view kFoundBefore = "共找到";
inline constexpr std::string_view kFoundAfter = "条记录.\n";
inline constexpr std::string_view kNothingFound = kDeleteNoSuchRecord;

// Saving the report.
inline constexpr std::string_view kSaveQuestion =
    "请输入要保存的位置.输入1自动保存,输入0手动设置存储位置\n";
inline constexpr std::string_view kReportName = "backup.txt";
inline constexpr std::string_view kCannotOpen = "文件无法打开.\n";
inline constexpr std::string_view kWriteFailed =
    "文件写入失败,原有备份未改动.\n";
// A file written in place has lost its old content by the time a write fails.
inline constexpr std::string_view kWriteFailedInPlace =
    "文件写入失败,备份文件可能已不完整.\n";
// The path of the file stands between these two.
inline constexpr std::string_view kSavedBefore = "备份成功.备份文件位于";
inline constexpr std::string_view kSavedAfter = "\n";

// Backing up and restoring the list; the messages about the file are the
// report's.
inline constexpr std::string_view kBackupQuestion =
    "输入1备份数据库,输入2从备份恢复数据库,输入0取消\n";
inline constexpr std::string_view kBackupPrompt = kChoicePrompt;
inline constexpr std::string_view kDataFileName = "students.csv";
inline constexpr std::string_view kRestoreQuestion =
    "是否用备份替换当前数据库?[温馨提示]原有数据将会全部消失\n";
inline constexpr std::string_view kRestoreCancelled = kRecreateCancelled;
// The number of records restored stands between these two.
inline constexpr std::string_view kRestoredBefore = "恢复成功,共";
inline constexpr std::string_view kRestoredAfter = "条记录.\n";
// A damaged file: the line's number and what is wrong in it stand between
// these three.
inline constexpr std::string_view kDamagedBefore = "备份文件第";
inline constexpr std::string_view kDamagedBetween = "行的";
inline constexpr std::string_view kDamagedAfter = "有误,没有恢复任何记录.\n";
inline constexpr std::string_view kDamagedHeader = "表头";
inline constexpr std::string_view kDamagedFieldCount = "项数";

// Why a file was refused: the line after the one that names the fault, by
// cause, in the order of file_fault_cause. A number stands between two
// pieces: the line's fields after the count's first piece; the text's most
// bytes and then its bytes between the length's pieces.
inline constexpr std::string_view kHeaderCauseBefore = "第1行应为:";
inline constexpr auto kHeaderCauseBytes = [] {
  std::array<char, kHeaderCauseBefore.size() + kStudentFileHeader.size() + 1>
      out{};
  std::size_t at = 0;
  for (char c : kHeaderCauseBefore) out[at++] = c;
  for (char c : kStudentFileHeader) out[at++] = c;
  out[at] = '\n';
  return out;
}();
inline constexpr auto kFaultCauses =
    std::to_array<std::array<std::string_view, 3>>({
        {std::string_view(kHeaderCauseBytes.data(), kHeaderCauseBytes.size())},
        {"应为8项,该行有", "项.\n"},
        {"引号有误.\n"},
        {"不是有效的UTF-8编码.\n"},
        {"含有GBK编码中没有的字符.\n"},
        {"应为整数.\n"},
        {"超出范围,应在-2147483648到2147483647之间.\n"},
        {"含有零字节.\n"},
        {"最多", "个字节,该项有", "个字节.\n"},
        {"应为数字.\n"},
        {"引号没有结束,单元格内不能换行.\n"},
        {"不是有效的UTF-16编码.\n"},
    });
static_assert(kFaultCauses.size() == kFaultCauseCount);

// Another program (another run saving or restoring) holds the file for
// longer than a save or a restore waits for it; nothing was changed.
inline constexpr std::string_view kFileBusy =
    "文件正被另一个程序使用,请稍后再试.\n";

}  // namespace records_app::texts

#endif  // RECORDS_APP_DIALOGUES_DIALOGUE_TEXTS_H_
