#include "dialogues/field_words.h"

#include <array>

#include "console/find_word.h"

namespace records_app {

namespace {

struct field_word {
  std::string_view word;
  record_field field;
};

constexpr std::array<field_word, kFieldCount> kFieldWords = {{
    {"number", record_field::number},
    {"name", record_field::name},
    {"age", record_field::age},
    {"sex", record_field::sex},
    {"birthday", record_field::birthday},
    {"address", record_field::address},
    {"phone", record_field::phone},
    {"score", record_field::score},
}};

}  // namespace

std::optional<record_field> classify_field(std::string_view word) {
  const field_word* found = find_word(kFieldWords, word);
  if (found == nullptr) return std::nullopt;
  return found->field;
}

}  // namespace records_app
