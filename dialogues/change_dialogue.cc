#include "dialogues/change_dialogue.h"

#include <array>
#include <optional>
#include <string>

#include "console/console_reading.h"
#include "console/lower_case.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/read_field.h"
#include "dialogues/record_form.h"

namespace records_app {

namespace {

// In the order they are compared; a word's position is its field code.
constexpr std::array<std::string_view, 8> kFieldWords = {
    "number", "name", "age", "sex", "birthday", "address", "phone", "score",
};

// Asks for numbers until one is in the list. None when the input ended.
student_record* look_up(console& con, record_list& records) {
  con.write(texts::kChangeWhichNumber);
  for (;;) {
    std::optional<std::int32_t> number = read_integer(con);
    if (!number) return nullptr;
    if (student_record* found = records.find_record(*number)) return found;
    con.write(texts::kChangeNoSuchNumber);
  }
}

bool change_all(console& con, student_record& record) {
  // Filled aside, so that an input ending half-way changes nothing.
  student_record changed = record;
  if (!record_form(con, changed, 1)) return false;
  record = changed;
  con.write(texts::kChangeDone);
  return true;
}

bool change_fields(console& con, student_record& record) {
  for (;;) {
    for (std::string_view line : texts::kFieldMenu) con.write(line);
    std::optional<std::string> word = read_command_word(con);
    if (!word) return false;
    int field = classify_field(*word);
    if (field == kUnknownField) {
      con.write(texts::kFieldWrong);
      continue;
    }
    con.write(texts::kNewValuePrompts[field]);
    if (!read_field(con, record, static_cast<record_field>(field))) {
      return false;
    }
    con.write(texts::kChangeGoOn);
    con.write(texts::kChoicePrompt);
    std::optional<std::int32_t> again = read_integer(con);
    if (!again) return false;
    if (*again != 1) return true;
  }
}

}  // namespace

int classify_field(std::string_view word) {
  std::string lowered = lower_case(word);
  for (std::size_t i = 0; i < kFieldWords.size(); ++i) {
    if (lowered == kFieldWords[i]) return static_cast<int>(i);
  }
  return kUnknownField;
}

bool change_record(console& con, record_list& records) {
  if (records.list_is_empty()) {
    con.write(texts::kChangeNeedsList);
    con.write(texts::kCreateHint);
    return true;
  }
  // The record found stays the one being changed, even when its number
  // changes on the way.
  student_record* record = look_up(con, records);
  if (record == nullptr) return false;
  con.write(texts::kChangeFound);
  con.write(texts::kChangeAllOrPart);
  con.write(texts::kChangeChoices);
  std::optional<std::int32_t> choice = read_integer(con);
  if (!choice) return false;
  if (*choice == 1) return change_all(con, *record);
  if (*choice == 2) return change_fields(con, *record);
  return true;
}

}  // namespace records_app
