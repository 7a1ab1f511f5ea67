// The table from Unicode to GBK that UTF-8 data files are read by: every
// one of its 21,792 codes, reached from its character's UTF-8, and the
// characters it must not hold.

#include "util/gbk_table.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "util/utf8_to_gbk.h"

namespace records_app {
namespace {

std::string utf8_of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// `text` turned into GBK, or "none".
std::string gbk_of(const std::string& text) {
  char out[256];
  std::size_t n =
      utf8_text_to_gbk(text.data(), text.data() + text.size(), out, sizeof out);
  return n > sizeof out ? "none" : std::string(out, n);
}

TEST(GbkTable, EveryCodeComesBackFromItsCharactersUtf8) {
  std::set<std::uint16_t> codes;
  for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    std::uint16_t code = gbk_code(cp);
    if (code == 0) {
      if (cp < 0xD800 || cp > 0xDFFF) {
        ASSERT_EQ(gbk_of(utf8_of(cp)), "none")
            << std::hex << static_cast<std::uint32_t>(cp);
      }
      continue;
    }
    // One byte 0x80, or a lead byte and a trail byte of GBK's ranges.
    unsigned lead = code >> 8;
    unsigned trail = code & 0xFF;
    if (code != 0x80) {
      ASSERT_TRUE(lead >= 0x81 && lead <= 0xFE)
          << std::hex << static_cast<std::uint32_t>(cp);
      ASSERT_TRUE(trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
          << std::hex << static_cast<std::uint32_t>(cp);
    }
    ASSERT_TRUE(codes.insert(code).second) << "two characters for " << code;
    std::string bytes = code == 0x80 ? std::string("\x80")
                                     : std::string{static_cast<char>(lead),
                                                   static_cast<char>(trail)};
    ASSERT_EQ(gbk_of(utf8_of(cp)), bytes)
        << std::hex << static_cast<std::uint32_t>(cp);
  }
  EXPECT_EQ(codes.size(), 21792u);
  EXPECT_EQ(codes.count(0x80), 1u);
  for (char32_t cp : {0x10000u, 0x1F600u, 0x20000u, 0x10FFFFu}) {
    EXPECT_EQ(gbk_code(cp), 0) << std::hex << static_cast<std::uint32_t>(cp);
    EXPECT_EQ(gbk_of(utf8_of(cp)), "none")
        << std::hex << static_cast<std::uint32_t>(cp);
  }
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    EXPECT_EQ(gbk_of(utf8_of(cp)), std::string(1, static_cast<char>(cp)));
  }
}

// The compiler turns this file's texts into GBK by the C library's
// converter: the table agrees with it, the euro sign and the characters
// GB2312 lacks included.
TEST(GbkTable, AgreesWithTheCompilersGbk) {
  const std::u8string_view utf8 =
      u8"学号姓名年龄性别出生年月住址电话号码成绩喆堃镕€、。ü±×÷"
      u8"ＡＢＣ１２３αβγАБВ①②③〇丂亍乚丟龥";
  const std::string_view gbk =
      "学号姓名年龄性别出生年月住址电话号码成绩喆堃镕€、。ü±×÷"
      "ＡＢＣ１２３αβγАБВ①②③〇丂亍乚丟龥";
  EXPECT_EQ(gbk_of(std::string(reinterpret_cast<const char*>(utf8.data()),
                               utf8.size())),
            gbk);
}

}  // namespace
}  // namespace records_app
