// The usage text of --help, in English and Chinese. The source is UTF-8;
// the compiler writes the literal as GBK bytes, which a terminal gets in
// its own encoding, as it gets every text of the program.

#ifndef RECORDS_APP_APP_USAGE_TEXTS_H_
#define RECORDS_APP_APP_USAGE_TEXTS_H_

#include <string_view>

namespace records_app::texts {

inline constexpr std::string_view kUsage =
    "Usage: student_records [--help | --version]\n"
    "用法:student_records [--help | --version]\n"
    "\n"
    "Keeps a table of student records at the console, in Simplified Chinese.\n"
    "Type help at its prompt for the commands, quit to leave.\n"
    "在控制台里管理学生信息。在提示符后输入 help 查看命令,输入 quit 退出。\n"
    "\n"
    "Files, in the working directory:\n"
    "  backup.txt    the record table, written by the saved command\n"
    "  students.csv  the records, kept and restored by the backup command\n"
    "文件(都在当前工作目录):\n"
    "  backup.txt    saved 命令保存的记录表\n"
    "  students.csv  backup 命令备份和恢复的记录\n"
    "\n"
    "The screens are drawn for 80 columns, and look so on a wider terminal.\n"
    "On a terminal the texts are shown in its encoding (UTF-8 or GBK);\n"
    "pipes and files always get GBK.\n"
    "屏幕按 80 列排版,更宽的终端上也一样显示。在终端上文字按终端的编码\n"
    "(UTF-8 或 GBK)显示;管道和文件得到的总是 GBK。\n"
    "\n"
    "Manual: man student_records (Windows: doc\\student_records.txt)\n"
    "使用手册:man -L zh_CN "
    "student_records(Windows:doc\\zh_CN\\student_records.txt)\n";

}  // namespace records_app::texts

#endif  // RECORDS_APP_APP_USAGE_TEXTS_H_
