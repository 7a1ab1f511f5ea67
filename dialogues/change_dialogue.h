// The change command: finds one record by its number and asks for all of
// its fields again, or for the fields the user names one at a time.

#ifndef RECORDS_APP_DIALOGUES_CHANGE_DIALOGUE_H_
#define RECORDS_APP_DIALOGUES_CHANGE_DIALOGUE_H_

#include <string_view>

#include "console/console.h"
#include "records/record_list.h"

namespace records_app {

// 0 to 7 name the fields in record order; 8 is every other word.
inline constexpr int kUnknownField = 8;

// The field code of a word as read by read_command_word, compared whole
// after lowering 'A' to 'Z'.
int classify_field(std::string_view word);

// False when the input ended inside the dialogue.
[[nodiscard]] bool change_record(console& con, record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_CHANGE_DIALOGUE_H_
