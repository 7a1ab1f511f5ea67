#include "dialogues/delete_dialogue.h"

#include <optional>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"

namespace records_app {

dialogue_end delete_record(console& con, record_list& records) {
  // The number is asked for first, also when there is nothing to delete.
  con.write(texts::kDeleteWhichNumber);
  std::optional<std::int32_t> number = read_integer(con);
  if (!number) return dialogue_end::input_ended;
  if (records.list_is_empty()) {
    con.write(texts::kDeleteEmptyList);
  } else if (!records.remove_record(*number)) {
    con.write(texts::kDeleteNoSuchRecord);
  }
  return dialogue_end::done;
}

}  // namespace records_app
