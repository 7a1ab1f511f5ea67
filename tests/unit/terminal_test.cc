#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/command_loop.h"
#include "app/start_options.h"
#include "console/terminal_input.h"
#include "console/terminal_output.h"
#include "console/terminal_texts.h"
#include "tests/support/memory_file_system.h"
#include "tests/unit/session.h"
#include "util/gbk_table.h"
#include "util/gbk_to_unicode.h"
#include "util/put_utf8.h"

namespace records_app {
namespace {

using testing::memory_sink;
using testing::memory_source;

// The literals of this file are GBK; u8 ones stay UTF-8.
std::string utf8(std::u8string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// A terminal `width` columns wide, which tests may resize.
struct screen {
  explicit screen(int width, screen_kind kind = screen_kind::utf8_terminal)
      : width(width), out(sink, kind, [this] { return this->width; }) {}
  int width;
  memory_sink sink;
  terminal_output out;
};

TEST(GbkToUnicode, EveryTwoByteCodeOfTheTableComesBackToItsCharacter) {
  int codes = 0;
  for (char32_t code_point = 0x80; code_point <= 0xFFFF; ++code_point) {
    std::uint16_t code = gbk_code(code_point);
    if (code < 0x100) continue;
    ++codes;
    ASSERT_EQ(gbk_code_point(static_cast<unsigned char>(code >> 8),
                             static_cast<unsigned char>(code & 0xFF)),
              code_point)
        << std::hex << code;
  }
  EXPECT_EQ(codes, 21791);
  EXPECT_EQ(gbk_code_point(0xA1, 0x20), 0u);  // no trail byte
  EXPECT_EQ(gbk_code_point(0xA2, 0xA0), 0u);  // a hole in the table
}

TEST(TerminalOutput, GbkBecomesUtf8AndACharacterCutBetweenWritesComesWhole) {
  screen s(80);
  ASSERT_TRUE(s.out.write_all("\xD1"));  // the first byte of 学
  EXPECT_EQ(s.sink.bytes(), "");
  ASSERT_TRUE(s.out.write_all("\xA7 ok\x80\r\n"));
  EXPECT_EQ(s.sink.bytes(), utf8(u8"学 ok€\r\n"));
  // A lead byte with no character after it, and 0xFF, show as U+FFFD; the
  // byte after a lone lead is read afresh.
  ASSERT_TRUE(s.out.write_all("\xA1\r\xFF"));
  EXPECT_EQ(s.sink.bytes(), utf8(u8"学 ok€\r\n\uFFFD\r\uFFFD"));
}

TEST(TerminalOutput, AGbkTerminalAndWhatIsNoTerminalGetTheBytesUnchanged) {
  const std::string bytes("\xD1\xA7\t\x80\xFF\xA1\r\n\0end\xD1", 13);
  for (screen_kind kind :
       {screen_kind::gbk_terminal, screen_kind::not_a_terminal}) {
    screen s(80, kind);
    ASSERT_TRUE(s.out.write_all(bytes));
    ASSERT_TRUE(s.out.write_all("\xA7"));
    EXPECT_EQ(s.sink.bytes(), bytes + "\xA7");
  }
  // Not a terminal: no line end is added however wide the window.
  screen wide(200, screen_kind::not_a_terminal);
  std::string line(300, 'x');
  ASSERT_TRUE(wide.out.write_all(line));
  EXPECT_EQ(wide.sink.bytes(), line);
}

TEST(TerminalOutput, AWideTerminalBreaksLinesWhereThe80ColumnConsoleWould) {
  const std::string rule(80, '-');
  struct {
    int width;
    std::string written;
    std::string shown;
  } cases[] = {
      // The table's rule has no line end: the row starts the next line.
      {120, rule + "1  x\r\n" + rule + "ok->",
       rule + "\r\n1  x\r\n" + rule + "\r\nok->"},
      // A line of 80 that ends there gets no second line end.
      {120, rule + "\r\n", rule + "\r\n"},
      // A two-byte character that would stand in columns 80 and 81.
      {100, std::string(79, 'a') + "\xD1\xA7",
       std::string(79, 'a') + "\r\n" + utf8(u8"学")},
      {100, std::string(78, 'a') + "\xD1\xA7" + "b",
       std::string(78, 'a') + utf8(u8"学") + "\r\nb"},
      // Tabs to the next multiple of eight, as the console's.
      {132, "\t\t" + std::string(64, '*') + "\tx",
       "\t\t" + std::string(64, '*') + "\r\n\tx"},
      // At 80 columns and below the terminal breaks lines itself.
      {80, rule + "1", rule + "1"},
      {60, rule + "1", rule + "1"},
      {0, rule + "1", rule + "1"},  // width unknown
  };
  for (const auto& c : cases) {
    screen s(c.width);
    ASSERT_TRUE(s.out.write_all(c.written));
    EXPECT_EQ(s.sink.bytes(), c.shown) << c.width << " " << c.written;
  }
}

TEST(TerminalOutput, FollowsAResizeAndTheCursorAcrossWrites) {
  screen s(80);
  const std::string rule(80, '-');
  ASSERT_TRUE(s.out.write_all(rule));
  s.width = 132;
  ASSERT_TRUE(s.out.write_all("1"));
  EXPECT_EQ(s.sink.bytes(), rule + "\r\n1");
}

TEST(TerminalOutput, TheEchoOfALineLeavesTheCursorAtTheStartOfARow) {
  screen s(120);
  ASSERT_TRUE(s.out.write_all(std::string(70, 'q') + "->"));
  EXPECT_EQ(s.out.open_line(), std::string(70, 'q') + "->");
  // Twenty bytes typed, and Enter: the next 80 columns fit one row.
  s.out.echoed(std::string(20, 'a') + "\n");
  EXPECT_EQ(s.out.open_line(), "");
  ASSERT_TRUE(s.out.write_all(std::string(80, '-') + "x"));
  EXPECT_EQ(s.sink.bytes(),
            std::string(70, 'q') + "->" + std::string(80, '-') + "\r\nx");
  // Typed bytes with no line end (Ctrl+D after them) move the cursor on.
  screen t(120);
  ASSERT_TRUE(t.out.write_all(std::string(70, 'q')));
  t.out.echoed(std::string(10, 'a'));
  ASSERT_TRUE(t.out.write_all("bc"));
  EXPECT_EQ(t.sink.bytes(), std::string(70, 'q') + "\r\nbc");
}

TEST(ScreenForCharset, TheLocalesCharacterSetsAsTheCLibraryNamesThem) {
  struct {
    const char* charset;
    screen_kind kind;
    bool known;
  } cases[] = {
      {"UTF-8", screen_kind::utf8_terminal, true},
      {"utf8", screen_kind::utf8_terminal, true},
      {"ANSI_X3.4-1968", screen_kind::utf8_terminal, true},  // C, POSIX
      {"", screen_kind::utf8_terminal, true},
      {"GBK", screen_kind::gbk_terminal, true},
      {"GB18030", screen_kind::gbk_terminal, true},
      {"GB2312", screen_kind::gbk_terminal, true},
      {"gbk", screen_kind::gbk_terminal, true},
      {"ISO-8859-1", screen_kind::utf8_terminal, false},
      {"EUC-JP", screen_kind::utf8_terminal, false},
  };
  for (const auto& c : cases) {
    bool known = !c.known;
    EXPECT_EQ(screen_for_charset(c.charset, known), c.kind) << c.charset;
    EXPECT_EQ(known, c.known) << c.charset;
  }
}

// Everything `typed` gives, `chunk` bytes a read of the terminal.
std::string read_all(terminal_input& in) {
  std::string got;
  char buffer[64];
  for (std::ptrdiff_t n; (n = in.read_some(buffer, sizeof buffer)) > 0;) {
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(TerminalInput, Utf8BecomesGbkWhereverTheReadsCutIt) {
  const std::string typed = utf8(u8"张三 €20\r\n学号->\n");
  for (std::size_t chunk : {1u, 2u, 5u, 4096u}) {
    memory_source keyboard(typed, chunk);
    screen s(80);
    terminal_input in(keyboard, true, s.out);
    EXPECT_EQ(read_all(in),
              "张三 \x80"
              "20\r\n学号->\n")
        << chunk;
    EXPECT_EQ(s.sink.bytes(), "");  // nothing refused, nothing said
  }
}

TEST(TerminalInput, BytesThatAreNotUtf8PassUnchanged) {
  struct {
    std::string typed;
  } cases[] = {
      {"\xD5\xC5\xC8\xFD\n"},  // 张三 from a GBK terminal
      {"\xFF\xFE\x80\n"},
      {"a\xE5\xBC"},               // cut short by the end of the input
      {"\xC0\xAF\xED\xA0\x80\n"},  // overlong, a surrogate
  };
  for (const auto& c : cases) {
    memory_source keyboard(c.typed, 1);
    screen s(80);
    terminal_input in(keyboard, true, s.out);
    EXPECT_EQ(read_all(in), c.typed);
  }
  // A GBK terminal's bytes are never looked at.
  memory_source keyboard(std::string("\xE2\x82\xAC\xF0\x9F\x98\x80\n"));
  screen s(80, screen_kind::gbk_terminal);
  terminal_input in(keyboard, false, s.out);
  EXPECT_EQ(read_all(in), std::string("\xE2\x82\xAC\xF0\x9F\x98\x80\n"));
}

TEST(TerminalInput, ALineWithACharacterGbkLacksIsRefusedAndAskedAgain) {
  for (std::u8string_view line :
       {u8"\U00020000\n", u8"李\U0001F600四\n", u8"ok \u00A0\r\n"}) {
    // A terminal gives a line a read.
    for (std::size_t chunk : {utf8(line).size(), std::size_t{4096}}) {
      memory_source keyboard(utf8(line) + utf8(u8"李四\n"), chunk);
      screen s(80);
      ASSERT_TRUE(s.out.write_all("\r\n姓名->"));
      terminal_input in(keyboard, true, s.out);
      EXPECT_EQ(read_all(in), "李四\n");
      EXPECT_EQ(s.sink.bytes(),
                utf8(u8"\r\n姓名->输入中有GBK编码里没有的字符,请重新输入\r\n"
                     u8"姓名->"));
    }
  }
}

// The same session on a pipe and on a UTF-8 terminal: once the terminal's
// UTF-8 is GBK again, the bytes are the same.
TEST(TerminalInput, ASessionOnATerminalMeansThePipesBytes) {
  const std::string session =
      "creat\n1 张三 20 男 2000-01-01 北京路 138 88.5\n"
      "2 欧阳小红 19 女 2001-12-31 上海市浦东新区 021-5555 95\n0\n"
      "show\nsearch\nhelp\nquit\n";
  std::string piped;
  {
    memory_source in(session);
    memory_sink out;
    testing::memory_file_system files;
    {
      console con(in, out);
      command_loop(con, files);
    }
    piped = out.bytes();
  }
  std::string typed;  // the session as a UTF-8 terminal sends it
  for (std::size_t i = 0; i < session.size(); ++i) {
    auto lead = static_cast<unsigned char>(session[i]);
    if (lead < 0x80) {
      typed += session[i];
      continue;
    }
    char32_t code_point =
        gbk_code_point(lead, static_cast<unsigned char>(session[++i]));
    char bytes[kLongestUtf8];
    typed.append(bytes, put_utf8(code_point, bytes));
  }
  memory_source keyboard(typed, 7);
  screen s(80);
  testing::memory_file_system files;
  {
    terminal_input in(keyboard, true, s.out);
    console con(in, s.out);
    command_loop(con, files);
  }
  // Back to GBK: every character of the output is one GBK has.
  std::string shown;
  utf8_to_gbk converter;
  for (char c : s.sink.bytes()) {
    ASSERT_NE(converter.take(static_cast<unsigned char>(c)),
              utf8_to_gbk::step::not_in_gbk);
    if (converter.between_characters()) {
      shown.append(converter.gbk(), converter.gbk_size());
    }
  }
  EXPECT_EQ(shown, piped);
}

TEST(StartOptions, TheFirstOptionDecidesAndDashDashEndsThem) {
  struct {
    std::vector<const char*> arguments;
    start_action action;
    std::string_view refused;
  } cases[] = {
      {{}, start_action::run, ""},
      {{"--help"}, start_action::help, ""},
      {{"-h", "--bogus"}, start_action::help, ""},
      {{"--version"}, start_action::version, ""},
      {{"-V"}, start_action::version, ""},
      {{"ignored", "--bogus"}, start_action::bad_option, "--bogus"},
      {{"-x", "--help"}, start_action::bad_option, "-x"},
      {{"-"}, start_action::run, ""},
      {{"--", "--bogus"}, start_action::run, ""},
      {{"-", "--version"}, start_action::version, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"student_records"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string_view refused;
    EXPECT_EQ(
        read_start_options(static_cast<int>(argv.size()), argv.data(), refused),
        c.action);
    EXPECT_EQ(refused, c.refused);
  }
}

}  // namespace
}  // namespace records_app
