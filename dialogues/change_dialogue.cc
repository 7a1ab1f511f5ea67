/*
 * Finds a record by number and changes it where it stands in the list. change_record hands the
 * record found to one of two ways of changing it: change_all works on a copy and stores it in one
 * step, while change_fields writes each new value straight into the record. Input that ends at any
 * question is passed up as input_ended.
 */
#include "dialogues/change_dialogue.h"

#include <array>
#include <optional>
#include <string>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/field_words.h"
#include "dialogues/read_field.h"
#include "dialogues/record_form.h"

namespace records_app {

namespace {

// Asks for numbers until one is in the list. None when the input ended.
student_record* look_up(console& con, record_list& records) {
  con.write(texts::kChangeWhichNumber);
  for (;;) {
    std::optional<std::int32_t> number = read_integer(con);
    if (!number) return nullptr;
    // Returns a pointer into the list, not a copy, so changes made through it are changes to the
    // list. A null result means only that the input ended, never that a number was not found.
    if (student_record* found = records.find_record(*number)) return found;
    con.write(texts::kChangeNoSuchNumber);
  }
}

dialogue_end change_all(console& con, student_record& record) {
  // Filled aside, so that an input ending half-way changes nothing.
  student_record changed = record;
  if (record_form(con, changed, record_field::number) ==
      dialogue_end::input_ended) {
    return dialogue_end::input_ended;
  }
  record = changed;
  con.write(texts::kChangeDone);
  return dialogue_end::done;
}

// Fields changed in earlier rounds stay changed when the input ends at a later question.
dialogue_end change_fields(console& con, student_record& record) {
  for (;;) {
    write_field_menu(con, texts::kChangeMenuLead);
    std::optional<std::string> word = read_command_word(con);
    if (!word) return dialogue_end::input_ended;
    std::optional<record_field> field = classify_field(*word);
    if (!field) {
      con.write(texts::kFieldWrong);
      // An unknown word brings the whole menu again, without the question whether to go on.
      continue;
    }
    con.write(texts::texts_of(*field).new_value_prompt);
    if (!read_field(con, record, *field)) return dialogue_end::input_ended;
    con.write(texts::kChangeGoOn);
    con.write(texts::kChoicePrompt);
    std::optional<std::int32_t> again = read_integer(con);
    if (!again) return dialogue_end::input_ended;
    // Any number but 1 ends the changes, not just the 0 that the question offers.
    if (*again != 1) return dialogue_end::done;
  }
}

}  // namespace

dialogue_end change_record(console& con, record_list& records) {
  // Without this check look_up would reject every number typed and ask until the input ended.
  if (records.list_is_empty()) {
    con.write(texts::kChangeNeedsList);
    con.write(texts::kCreateHint);
    return dialogue_end::done;
  }
  // The record found stays the one being changed, even when its number
  // changes on the way.
  student_record* record = look_up(con, records);
  if (record == nullptr) return dialogue_end::input_ended;
  con.write(texts::kChangeFound);
  con.write(texts::kChangeAllOrPart);
  con.write(texts::kChangeChoices);
  std::optional<std::int32_t> choice = read_integer(con);
  if (!choice) return dialogue_end::input_ended;
  if (*choice == 1) return change_all(con, *record);
  if (*choice == 2) return change_fields(con, *record);
  return dialogue_end::done;
}

}  // namespace records_app
