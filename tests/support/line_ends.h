// Line ends as the console writes them, for the texts a test expects.

#ifndef RECORDS_APP_TESTS_SUPPORT_LINE_ENDS_H_
#define RECORDS_APP_TESTS_SUPPORT_LINE_ENDS_H_

#include <string>
#include <string_view>

namespace records_app::testing {

// A text as the console writes it: every '\n' as CR LF.
inline std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_LINE_ENDS_H_
