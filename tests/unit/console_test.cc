#include "console/console.h"

#include <string>

#include <gtest/gtest.h>

#include "console/console_reading.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::memory_sink;
using testing::memory_source;

TEST(Console, WritesEachLineEndAsCrLfAndEveryOtherByteUnchanged) {
  memory_source in("");
  memory_sink out;
  {
    console con(in, out);
    con.write("a\nb\r\n\n");
    con.write(std::string("\0\xff\t", 3));
  }  // delivered at the end
  EXPECT_EQ(out.bytes(), std::string("a\r\nb\r\r\n\r\n\0\xff\t", 12));
}

// Short texts are copied eight bytes at a time, long ones in pieces; line
// ends anywhere in them, and texts that fill the buffer, change nothing.
TEST(Console, LineEndsAtEveryPlaceInTextsOfEveryLength) {
  memory_source in("");
  memory_sink out;
  std::string expected;
  {
    console con(in, out);
    for (std::size_t length :
         {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u, 32u, 33u, 64u, 65u, 127u,
          128u, 129u, 300u, 70'000u}) {
      for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
        std::string text(length, 'x');
        text[at] = '\n';
        if (length > 2) text[length - 2] = '\n';
        for (std::size_t i = 0; i < length; i += 7) text[i] = '\xb5';
        con.write(text);
        expected += testing::crlf(text);
      }
    }
  }
  EXPECT_EQ(out.bytes(), expected);
}

TEST(Console, DeliversEverythingWrittenBeforeItWaitsForInput) {
  // One byte a read, like a user typing: each prompt must be out before the
  // read that waits for its answer.
  memory_source in("1 2 3", 1);
  memory_sink out;
  console con(in, out);
  std::string seen;
  for (const char* prompt : {"one->", "two->", "three->"}) {
    con.write(prompt);
    std::size_t reads_before = in.reads();
    ASSERT_TRUE(read_integer(con).has_value());
    ASSERT_GT(in.reads(), reads_before);
    seen += prompt;
    // The prompt was delivered by the time the first read for it was made.
    EXPECT_EQ(out.bytes().substr(0, seen.size()), seen);
  }
}

TEST(Console, BuffersOutputWhileInputIsAtHand) {
  // Piped input: a whole session's answers in one read must not cost a
  // write per prompt.
  std::string input;
  for (int i = 0; i < 1000; ++i) input += "7 ";
  memory_source in(input);
  memory_sink out;
  {
    console con(in, out);
    for (int i = 0; i < 1000; ++i) {
      con.write("number->");
      ASSERT_TRUE(read_integer(con).has_value());
    }
  }
  EXPECT_EQ(out.bytes().size(), 8000u);
  EXPECT_LE(out.writes(), 2u);
}

TEST(Console, ReadingStopsOnceOutputCannotBeDelivered) {
  std::string input(1 << 20, 'x');
  memory_source in(input + " ", 4096);
  memory_sink out(/*limit=*/10);
  console con(in, out);
  con.write("more than ten bytes\n");
  EXPECT_FALSE(con.flush());
  EXPECT_TRUE(con.output_failed());
  EXPECT_FALSE(read_command_word(con).has_value());
  EXPECT_LE(in.reads(), 1u);
}

TEST(Console, TellsAReadErrorFromTheEndOfTheInput) {
  for (bool fails : {false, true}) {
    memory_source in("ab ");
    if (fails) in.fail_after_bytes();
    memory_sink out;
    console con(in, out);
    EXPECT_EQ(read_command_word(con), "ab");
    EXPECT_FALSE(con.input_failed());
    EXPECT_FALSE(read_command_word(con).has_value());
    EXPECT_EQ(con.input_failed(), fails);
    // Once ended, the input stays ended: nothing is read again.
    std::size_t reads = in.reads();
    EXPECT_EQ(con.peek(), -1);
    EXPECT_EQ(in.reads(), reads);
  }
}

}  // namespace
}  // namespace records_app
