// The field menus, and the words that name a record's fields in them.

#ifndef RECORDS_APP_DIALOGUES_FIELD_WORDS_H_
#define RECORDS_APP_DIALOGUES_FIELD_WORDS_H_

#include <optional>
#include <string_view>

#include "console/console.h"
#include "records/record_field.h"

namespace records_app {

// Writes the field menu that `lead` opens: a line for each field, then the
// prompt for a field word.
void write_field_menu(console& con, std::string_view lead);

// The field a word as read by read_command_word names, compared whole after
// lowering 'A' to 'Z'; none for every other word.
std::optional<record_field> classify_field(std::string_view word);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_FIELD_WORDS_H_
