// Command and field words are compared after lowering ASCII letters only;
// every other byte, GBK ones included, stays as it is.

#ifndef RECORDS_APP_CONSOLE_LOWER_CASE_H_
#define RECORDS_APP_CONSOLE_LOWER_CASE_H_

#include <string>
#include <string_view>

namespace records_app {

inline std::string lower_case(std::string_view word) {
  std::string lowered(word);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_LOWER_CASE_H_
