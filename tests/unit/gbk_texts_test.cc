// A build that lost the GBK execution character set would write UTF-8 and
// still pass every test that compares texts built the same way; this one
// pins the bytes.

#include <string_view>

#include <gtest/gtest.h>

#include "app/app_texts.h"

namespace records_app {
namespace {

TEST(GbkTexts, LiteralsAreGbkBytes) {
  EXPECT_EQ(std::string_view("学"), "\xD1\xA7");
  EXPECT_EQ(std::string_view("∩"), "\xA1\xC9");
  EXPECT_EQ(texts::kCommandPrompt,
            "\xC7\xEB\xCA\xE4\xC8\xEB\xB2\xD9\xD7\xF7\xD6\xB8\xC1\xEE->");
}

}  // namespace
}  // namespace records_app
