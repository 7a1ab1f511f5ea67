#include "util/find_word.h"

#include <array>
#include <string_view>

#include <gtest/gtest.h>

#include "dialogues/field_words.h"

namespace records_app {
namespace {

struct entry {
  std::string_view word;
  int value;
};

// Only 'A' to 'Z' are lowered: a lowering by bit or by the C library would
// also turn '@' into '`', '[' into '{', or a GBK lead byte 0xC1 into 0xE1.
TEST(FindWord, ComparesWholeWordsAfterLoweringAsciiCapitalsOnly) {
  constexpr std::array<entry, 6> table = {{
      {"abc", 1},
      {"abd", 2},
      {"abc", 3},
      {"`", 4},
      {"{", 5},
      {"\xE1\xA7", 6},
  }};
  struct {
    std::string_view word;
    int value;  // 0 for none
  } cases[] = {
      {"abc", 1},  {"ABC", 1}, {"aBd", 2},      {"ab", 0},
      {"abcd", 0}, {"", 0},    {"abc ", 0},     {"`", 4},
      {"@", 0},    {"[", 0},   {"\xC1\xA7", 0}, {"\xE1\xA7", 6},
  };
  for (const auto& c : cases) {
    const entry* found = find_word(table, c.word);
    EXPECT_EQ(found == nullptr ? 0 : found->value, c.value) << c.word;
  }
}

TEST(ClassifyField, NamesAFieldOnlyByItsWholeWord) {
  EXPECT_EQ(classify_field("NAME"), record_field::name);
  EXPECT_EQ(classify_field("Score"), record_field::score);
  EXPECT_EQ(classify_field("birthday"), record_field::birthday);
  EXPECT_EQ(classify_field("names"), std::nullopt);
  EXPECT_EQ(classify_field("birthdays"), std::nullopt);
  EXPECT_EQ(classify_field("numb"), std::nullopt);
}

}  // namespace
}  // namespace records_app
