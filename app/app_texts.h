// The fixed texts of the command loop and its screens: the banner and help
// screen, the command prompt, and the loop's own messages.
// The source is UTF-8; the compiler writes every literal as GBK bytes.

#ifndef RECORDS_APP_APP_APP_TEXTS_H_
#define RECORDS_APP_APP_APP_TEXTS_H_

#include <array>
#include <string_view>

namespace records_app::texts {

inline constexpr std::string_view kFrame =
    "\t\t*******************************************\n";

// The build date, in the form 'Mar  5 2024', stands between these two.
inline constexpr std::string_view kDateLineBefore = "\t\t*\t\t 时间:";
inline constexpr std::string_view kDateLineAfter = "\t  *\n";

// The help screen is these lines, the date line, and the lines below; the
// banner is the help screen followed by the tip and the first prompt.
inline constexpr std::array<std::string_view, 4> kScreenHead = {
    kFrame,
    "\t\t*学\t生\t信\t息\t管\t理*\n",
    kFrame,
    "\t\t*\t\t 作者:Zetur\t\t  *\n",
};
inline constexpr std::array<std::string_view, 12> kScreenCommands = {
    kFrame,
    "\t\t*\t\t 帮助[help]\t\t  *\n",
    "\t\t*[creat]\t 创建数据库\t\t  *\n",
    "\t\t*[add]\t\t 增加记录\t\t  *\n",
    "\t\t*[change]\t 修改记录\t\t  *\n",
    "\t\t*[del]\t\t 删除记录\t\t  *\n",
    "\t\t*[search]\t 查询记录\t\t  *\n",
    "\t\t*[show]\t\t 显示记录\t\t  *\n",
    "\t\t*[saved]\t保存数据库\t\t  *\n",
    "\t\t*[backup]\t备份数据库\t\t  *\n",
    "\t\t*[quit]\t\t   退出\t\t\t  *\n",
    kFrame,
};

inline constexpr std::string_view kTip =
    "温馨提示:第一次进入\"学生信息管理系统\"请先创建数据库\n";
inline constexpr std::string_view kFirstPrompt =
    "请输入操作指令.比如[creat] ->";
inline constexpr std::string_view kCommandPrompt = "请输入操作指令->";
inline constexpr std::string_view kUnknownCommand = "输入有误,请重新输入\n";
inline constexpr std::string_view kFarewell = "感谢使用o(∩_∩)o 哈哈\n";

}  // namespace records_app::texts

#endif  // RECORDS_APP_APP_APP_TEXTS_H_
