/*
 * Puts a question once and reads numbers until one settles it.
 */
#include "dialogues/yes_no_question.h"

#include <cstdint>
#include <optional>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"

namespace records_app {

yes_no ask_yes_no(console& con, std::string_view question) {
  con.write(question);
  con.write(texts::kYesNoChoices);
  con.write(texts::kYesNoPrompt);
  for (;;) {
    std::optional<std::int32_t> answer = read_integer(con);
    if (!answer) return yes_no::input_ended;
    if (*answer == 1) return yes_no::yes;
    if (*answer == 0) return yes_no::no;
    // Only this line is repeated, not the question: the answers 5, 7, 1 draw it twice and then
    // give yes.
    con.write(texts::kYesNoWrongAnswer);
  }
}

}  // namespace records_app
