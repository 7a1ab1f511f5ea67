#include "dialogues/delete_dialogue.h"

#include <optional>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"

namespace records_app {

bool delete_record(console& con, record_list& records) {
  // The number is asked for first, also when there is nothing to delete.
  con.write(texts::kDeleteWhichNumber);
  std::optional<std::int32_t> number = read_integer(con);
  if (!number) return false;
  if (records.list_is_empty()) {
    con.write(texts::kDeleteEmptyList);
  } else if (!records.remove_record(*number)) {
    con.write(texts::kDeleteNoSuchRecord);
  }
  return true;
}

}  // namespace records_app
