/*
 * Asks whether to save, has write_working_file write the report and tells the outcome; only the
 * end of the input gives anything but done.
 */
#include "dialogues/save_dialogue.h"

#include <optional>
#include <string>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/file_writing.h"
#include "output/output_texts.h"
#include "output/report.h"

namespace records_app {

dialogue_end save_report(console& con, const record_list& records,
                         file_system& files) {
  con.write(texts::kSaveQuestion);
  std::optional<std::int32_t> answer = read_integer(con);
  if (!answer) return dialogue_end::input_ended;
  // Every number but 1 declines, 0 and 2 alike.
  if (*answer != 1) return dialogue_end::done;

  std::optional<std::string> path =
      write_working_file(con, files, texts::kReportName, write_report, records);
  // write_working_file has already told the reason, so a failed write ends the dialogue as done.
  if (!path) return dialogue_end::done;
  if (records.list_is_empty()) {
    // An empty list leaves an empty report.
    con.write(texts::kEmptyList);
  } else {
    say_written(con, *path);
  }
  return dialogue_end::done;
}

}  // namespace records_app
