// The messages with which reading refuses an answer and asks again.
// The source is UTF-8; the compiler writes every literal as GBK bytes.

#ifndef RECORDS_APP_CONSOLE_READING_TEXTS_H_
#define RECORDS_APP_CONSOLE_READING_TEXTS_H_

#include <string_view>

namespace records_app::texts {

inline constexpr std::string_view kNotANumber = "输入有误,请输入数字->";
// The field's limit in bytes, in decimal, stands between these two.
inline constexpr std::string_view kTooLongBefore = "输入过长,最多";
inline constexpr std::string_view kTooLongAfter = "个字节,请重新输入->";

}  // namespace records_app::texts

#endif  // RECORDS_APP_CONSOLE_READING_TEXTS_H_
