// The fixed texts of the record table and the report file.

#ifndef RECORDS_APP_OUTPUT_OUTPUT_TEXTS_H_
#define RECORDS_APP_OUTPUT_OUTPUT_TEXTS_H_

#include <string_view>

namespace records_app::texts {

inline constexpr std::string_view kTableHeader =
    "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\n";
inline constexpr std::string_view kTableRule =
    "----------------------------------------"
    "----------------------------------------";
inline constexpr std::string_view kEmptyList = "内容为空!\n";

inline constexpr std::string_view kSaveQuestion =
    "请输入要保存的位置.输入1自动保存,输入0手动设置存储位置\n";
inline constexpr std::string_view kReportName = "backup.txt";
inline constexpr std::string_view kCannotOpen = "文件无法打开.\n";
inline constexpr std::string_view kWriteFailed =
    "文件写入失败,原有备份未改动.\n";
// The path of the report stands between these two.
inline constexpr std::string_view kSavedBefore = "备份成功.备份文件位于";
inline constexpr std::string_view kSavedAfter = "\n";

}  // namespace records_app::texts

#endif  // RECORDS_APP_OUTPUT_OUTPUT_TEXTS_H_
