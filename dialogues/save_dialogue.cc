#include "dialogues/save_dialogue.h"

#include <memory>
#include <optional>
#include <string>

#include "console/console_reading.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/file_location.h"
#include "output/output_texts.h"
#include "output/report.h"

namespace records_app {

dialogue_end save_report(console& con, const record_list& records,
                         file_system& files) {
  con.write(texts::kSaveQuestion);
  std::optional<std::int32_t> answer = read_integer(con);
  if (!answer) return dialogue_end::input_ended;
  if (*answer != 1) return dialogue_end::done;

  std::optional<std::string> path =
      path_in_working_directory(files, texts::kReportName);
  std::unique_ptr<file_replacement> file =
      path ? files.replace_file(*path) : nullptr;
  if (file == nullptr) {
    con.write(texts::kCannotOpen);
    return dialogue_end::done;
  }
  commit_result result = write_report(*file, records);
  if (result == commit_result::failed_old_kept) {
    con.write(texts::kWriteFailed);
  } else if (result == commit_result::failed_old_lost) {
    con.write(texts::kWriteFailedInPlace);
  } else if (records.list_is_empty()) {
    // An empty list leaves an empty report.
    con.write(texts::kEmptyList);
  } else {
    con.write(texts::kSavedBefore);
    con.write(*path);
    con.write(texts::kSavedAfter);
  }
  return dialogue_end::done;
}

}  // namespace records_app
