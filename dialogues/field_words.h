// The words that name a record's fields in the field menus.

#ifndef RECORDS_APP_DIALOGUES_FIELD_WORDS_H_
#define RECORDS_APP_DIALOGUES_FIELD_WORDS_H_

#include <optional>
#include <string_view>

#include "records/record_field.h"

namespace records_app {

// The field a word as read by read_command_word names, compared whole after
// lowering 'A' to 'Z'; none for every other word.
std::optional<record_field> classify_field(std::string_view word);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_FIELD_WORDS_H_
