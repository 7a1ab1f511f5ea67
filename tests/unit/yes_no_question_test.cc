/*
 * Runs ask_yes_no on in-memory input and output, with a new console for each case, and checks the
 * answer, the exact bytes written and the input left unread.
 */
#include "dialogues/yes_no_question.h"

#include <string>

#include <gtest/gtest.h>

#include "console/reading_texts.h"
#include "dialogues/dialogue_texts.h"
#include "tests/unit/session.h"

namespace records_app {
namespace {

using testing::crlf;

TEST(YesNoQuestion, OneIsYesZeroIsNoAnyOtherNumberIsAskedAgain) {
  const std::string wrong = crlf(texts::kYesNoWrongAnswer);
  // Expected byte for byte, without the crlf step the wrong-answer text goes through.
  const std::string not_a_number(texts::kNotANumber);
  struct question_case {
    std::string input;
    yes_no answer;
    std::string after_prompt;  // what follows the prompt
    // For "0 1" this is " 1": the separator after the number stays unread too.
    std::string left;          // the input the question did not take
  } cases[] = {
      {"1", yes_no::yes, "", ""},
      {"0 1", yes_no::no, "", " 1"},
      {"  +1\n", yes_no::yes, "", "\n"},
      {"2 -1 10 0", yes_no::no, wrong + wrong + wrong, ""},
      {"x 1", yes_no::yes, not_a_number, ""},
      {"", yes_no::input_ended, "", ""},
      {"7", yes_no::input_ended, wrong, ""},
      {"01", yes_no::yes, "", ""},
  };
  for (const question_case& c : cases) {
    testing::memory_source in(c.input);
    testing::memory_sink out;
    std::string left;
    {
      // The inner block destroys the console before out.bytes() is compared.
      console con(in, out);
      EXPECT_EQ(ask_yes_no(con, "Q?\n"), c.answer) << c.input;
      for (int b = con.peek(); b >= 0; b = con.peek()) {
        left += static_cast<char>(b);
        con.advance();
      }
    }
    // Choices and prompt are expected once, however many retries: "2 -1 10 0" adds just three
    // wrong-answer texts.
    EXPECT_EQ(out.bytes(), "Q?\r\n" + crlf(texts::kYesNoChoices) +
                               std::string(texts::kYesNoPrompt) +
                               c.after_prompt)
        << c.input;
    EXPECT_EQ(left, c.left) << c.input;
  }
}

}  // namespace
}  // namespace records_app
