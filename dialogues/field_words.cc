/*
 * Writes the field menu from kFieldTexts and turns a typed word back into its field through the
 * same table.
 */
#include "dialogues/field_words.h"

#include "dialogues/dialogue_texts.h"
#include "util/find_word.h"

namespace records_app {

void write_field_menu(console& con, std::string_view lead) {
  for (const texts::field_texts& field : texts::kFieldTexts) {
    con.write(&field == texts::kFieldTexts.data() ? lead : texts::kMenuIndent);
    con.write(field.menu_line);
  }
  con.write(texts::kChoicePrompt);
}

std::optional<record_field> classify_field(std::string_view word) {
  const texts::field_texts* found = find_word(texts::kFieldTexts, word);
  if (found == nullptr) return std::nullopt;
  // The table is in record_field order, so the offset is the field's value: "age" gives 2.
  return static_cast<record_field>(found - texts::kFieldTexts.data());
}

}  // namespace records_app
