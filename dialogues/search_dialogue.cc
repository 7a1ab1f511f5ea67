#include "dialogues/search_dialogue.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/field_words.h"
#include "dialogues/read_field.h"
#include "output/record_table.h"
#include "records/same_value.h"

namespace records_app {

namespace {

// Asks for a field word until one names a field. None when the input ended.
std::optional<record_field> ask_field(console& con) {
  for (;;) {
    write_field_menu(con, texts::kSearchMenuLead);
    std::optional<std::string> word = read_command_word(con);
    if (!word) return std::nullopt;
    if (std::optional<record_field> field = classify_field(*word)) {
      return field;
    }
    con.write(texts::kFieldWrong);
  }
}

}  // namespace

dialogue_end search_records(console& con, const record_list& records) {
  if (records.list_is_empty()) {
    con.write(texts::kSearchNeedsList);
    con.write(texts::kCreateHint);
    return dialogue_end::done;
  }
  std::optional<record_field> field = ask_field(con);
  if (!field) return dialogue_end::input_ended;
  // The value is read into a record of its own, by the field's own reading
  // operation, and compared field to field.
  student_record wanted;
  con.write(texts::texts_of(*field).search_prompt);
  if (!read_field(con, wanted, *field)) return dialogue_end::input_ended;

  auto matches = [&](const student_record& r) {
    return same_value(r, wanted, *field);
  };
  auto found = std::count_if(records.begin(), records.end(), matches);
  if (found == 0) {
    con.write(texts::kNothingFound);
    return dialogue_end::done;
  }
  con.write(texts::kFoundBefore);
  con.write(std::to_string(found));
  con.write(texts::kFoundAfter);
  print_selected_table(con, records, matches);
  return dialogue_end::done;
}

}  // namespace records_app
