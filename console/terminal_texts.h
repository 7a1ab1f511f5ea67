// The terminal's own message: an answer with a character that GBK, the
// program's one encoding, cannot hold. The source is UTF-8; the compiler
// writes the literal as GBK bytes.

#ifndef RECORDS_APP_CONSOLE_TERMINAL_TEXTS_H_
#define RECORDS_APP_CONSOLE_TERMINAL_TEXTS_H_

#include <string_view>

namespace records_app::texts {

// Followed by CR LF and the question again.
inline constexpr std::string_view kNotInGbk =
    "输入中有GBK编码里没有的字符,请重新输入";

}  // namespace records_app::texts

#endif  // RECORDS_APP_CONSOLE_TERMINAL_TEXTS_H_
