#include "dialogues/create_dialogue.h"

#include <optional>

#include "console/console_reading.h"
#include "console/console_texts.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/record_form.h"
#include "output/record_table.h"

namespace records_app {

namespace {

std::optional<std::int32_t> ask_number(console& con) {
  con.write(texts::kCreateNumberHint);
  con.write(texts::kFormPrompts[0]);
  return read_integer(con);
}

// Runs create_database and, once it has ended, puts its list in `records`.
bool recreate(console& con, record_list& records) {
  record_list created;
  if (!create_database(con, created)) return false;
  records.replace_records(created);
  return true;
}

}  // namespace

bool creat_command(console& con, record_list& records) {
  if (records.list_is_empty()) return recreate(con, records);
  con.write(texts::kRecreateQuestion);
  con.write(texts::kRecreateChoices);
  con.write(texts::kCommandPrompt);
  for (;;) {
    std::optional<std::int32_t> answer = read_integer(con);
    if (!answer) return false;
    if (*answer == 0) {
      con.write(texts::kRecreateCancelled);
      return true;
    }
    if (*answer == 1) {
      con.write(texts::kRecreating);
      return recreate(con, records);
    }
    con.write(texts::kRecreateWrongAnswer);
  }
}

bool create_database(console& con, record_list& created) {
  con.write(texts::kCreateTitle);
  std::optional<std::int32_t> number = ask_number(con);
  if (!number) return false;
  if (*number == 0) {
    con.write(texts::kCreateCancelled);
    return true;
  }
  while (*number != 0) {
    student_record* record = created.append_record();
    if (record == nullptr) {
      // The records read so far are kept and shown.
      con.write(texts::kNoMemory);
      break;
    }
    record->number = *number;
    if (!record_form(con, *record, 2)) return false;
    number = ask_number(con);
    if (!number) return false;
  }
  print_record_table(con, created, table_form::console);
  return true;
}

bool add_record(console& con, record_list& records) {
  if (records.list_is_empty()) {
    con.write(texts::kAddNeedsList);
    con.write(texts::kCreateHint);
    return true;
  }
  student_record* record = records.append_record();
  if (record == nullptr) {
    con.write(texts::kNoMemory);
    return true;
  }
  if (!record_form(con, *record, 1)) {
    records.remove_last();
    return false;
  }
  return true;
}

}  // namespace records_app
