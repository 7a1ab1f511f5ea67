// Command words and field words are looked up in a table, compared whole
// after lowering ASCII letters only; every other byte, GBK ones included,
// stays as it is.

#ifndef RECORDS_APP_UTIL_FIND_WORD_H_
#define RECORDS_APP_UTIL_FIND_WORD_H_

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

// The first entry of `table`, in its order, whose `word` equals `word` once
// lowered; nullptr when none does. Table words are written in lower case.
template <typename Table>
auto find_word(const Table& table, std::string_view word)
    -> decltype(&*std::begin(table)) {
  std::string lowered = lower_case(word);
  for (const auto& entry : table) {
    if (entry.word == lowered) return &entry;
  }
  return nullptr;
}

}  // namespace records_app

#endif  // RECORDS_APP_UTIL_FIND_WORD_H_
