/*
 * Builds a new list from typed records, or adds one record to a list that exists. creat_command
 * asks before discarding records, and recreate then lets create_database fill a separate list that
 * takes the old one's place only when the dialogue ends as done. add_record works on the list
 * itself and takes its new record out again if the input ends inside the form.
 */
#include "dialogues/create_dialogue.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/record_form.h"
#include "dialogues/yes_no_question.h"
#include "output/record_table.h"

namespace records_app {

namespace {

// Asked once a record, the number opening it.
std::optional<std::int32_t> ask_number(console& con) {
  con.write(texts::kCreateNumberHint);
  con.write(texts::texts_of(record_field::number).form_prompt);
  return read_integer(con);
}

// Runs create_database and, once it has ended, puts its list in `records`.
dialogue_end recreate(console& con, record_list& records) {
  record_list created;
  if (create_database(con, created) == dialogue_end::input_ended) {
    return dialogue_end::input_ended;
  }
  // Running out of memory also ends as done, so a shortened list is moved in too. A 0 as the very
  // first number gives an empty list.
  records = std::move(created);
  return dialogue_end::done;
}

}  // namespace

dialogue_end creat_command(console& con, record_list& records) {
  if (records.list_is_empty()) return recreate(con, records);
  switch (ask_yes_no(con, texts::kRecreateQuestion)) {
    case yes_no::yes:
      con.write(texts::kRecreating);
      return recreate(con, records);
    case yes_no::no:
      con.write(texts::kRecreateCancelled);
      return dialogue_end::done;
    case yes_no::input_ended:
      break;
  }
  return dialogue_end::input_ended;
}

dialogue_end create_database(console& con, record_list& created) {
  con.write(texts::kCreateTitle);
  std::optional<std::int32_t> number = ask_number(con);
  if (!number) return dialogue_end::input_ended;
  if (*number == 0) {
    con.write(texts::kCreateCancelled);
    return dialogue_end::done;
  }
  // Each pass handles the number read before it and reads the next one at its end, so 0 never
  // becomes a record.
  while (*number != 0) {
    student_record* record = created.append_record();
    if (record == nullptr) {
      // The records read so far are kept and shown.
      con.write(texts::kNoMemory);
      break;
    }
    record->number = *number;
    // The form starts at the name because the number has already been asked for.
    if (record_form(con, *record, record_field::name) ==
        dialogue_end::input_ended) {
      // The unfinished record is still in `created` here; recreate drops that list, so it does not
      // reach the one in use.
      return dialogue_end::input_ended;
    }
    number = ask_number(con);
    if (!number) return dialogue_end::input_ended;
  }
  print_record_table(con, created, table_form::console);
  return dialogue_end::done;
}

dialogue_end add_record(console& con, record_list& records) {
  if (records.list_is_empty()) {
    con.write(texts::kAddNeedsList);
    con.write(texts::kCreateHint);
    return dialogue_end::done;
  }
  // Appended before anything is asked, so a lack of memory shows before the user has typed a whole
  // record.
  student_record* record = records.append_record();
  if (record == nullptr) {
    con.write(texts::kNoMemory);
    return dialogue_end::done;
  }
  if (record_form(con, *record, record_field::number) ==
      dialogue_end::input_ended) {
    // Nothing else is appended while the form runs, so the last record is still the unfinished
    // one.
    records.remove_last();
    return dialogue_end::input_ended;
  }
  return dialogue_end::done;
}

}  // namespace records_app
