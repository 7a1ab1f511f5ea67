// The question that asks whether to go on with a step that cannot be undone,
// such as discarding the records in use.

#ifndef RECORDS_APP_DIALOGUES_YES_NO_QUESTION_H_
#define RECORDS_APP_DIALOGUES_YES_NO_QUESTION_H_

#include <string_view>

#include "console/console.h"

namespace records_app {

enum class yes_no { yes, no, input_ended };

// Writes `question`, then the choices and the prompt, and reads numbers
// until one is 1 (yes) or 0 (no); any other number is told wrong and read
// again.
[[nodiscard]] yes_no ask_yes_no(console& con, std::string_view question);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_YES_NO_QUESTION_H_
