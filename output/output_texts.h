// The fixed texts of the record table.

#ifndef RECORDS_APP_OUTPUT_OUTPUT_TEXTS_H_
#define RECORDS_APP_OUTPUT_OUTPUT_TEXTS_H_

#include <string_view>

namespace records_app::texts {

inline constexpr std::string_view kTableHeader =
    "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\n";
// The two literals join into one rule without a line end, unlike the header above; write_table_top
// adds the line end for the file form.
inline constexpr std::string_view kTableRule =
    "----------------------------------------"
    "----------------------------------------";
inline constexpr std::string_view kEmptyList = "内容为空!\n";

}  // namespace records_app::texts

#endif  // RECORDS_APP_OUTPUT_OUTPUT_TEXTS_H_
