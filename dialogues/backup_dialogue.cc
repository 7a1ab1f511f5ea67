/*
 * Asks for a number, then either writes the list to the data file or loads that file into a
 * separate list that takes the place of the current one. A failed read comes back as a
 * read_outcome, which also tells who speaks: for `reported` the message is already on the console,
 * while for `cannot_read` and `busy` restore writes it. The question about replacing the records
 * comes after the read, so a file that cannot be restored never leads to it.
 */
#include "dialogues/backup_dialogue.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/console_reading.h"
#include "data_file/student_file_reader.h"
#include "data_file/student_file_writer.h"
#include "dialogues/dialogue_texts.h"
#include "dialogues/file_location.h"
#include "dialogues/file_writing.h"
#include "dialogues/yes_no_question.h"
#include "output/output_texts.h"
#include "output/record_table.h"

namespace records_app {

namespace {

void back_up(console& con, const record_list& records, file_system& files) {
  // An empty list never overwrites a good backup.
  if (records.list_is_empty()) {
    con.write(texts::kEmptyList);
    return;
  }
  std::optional<std::string> path = write_working_file(
      con, files, texts::kDataFileName, write_student_file, records);
  // No path means write_working_file has already written the reason, so nothing is added here.
  if (path) say_written(con, *path);
}

// The line that says why: its pieces, with the fault's numbers between.
void write_cause(console& con, const file_fault& fault) {
  const auto& pieces = texts::kFaultCauses[static_cast<int>(fault.cause)];
  // The numbers in the order the pieces need them. A too_long fault with limit 20 and count 25
  // gives "最多20个字节,该项有25个字节."; a line of 7 fields uses only the first number, the count:
  // "应为8项,该行有7项."
  const std::size_t numbers[] = {
      fault.cause == file_fault_cause::too_long ? fault.limit : fault.count,
      fault.count};
  con.write(pieces[0]);
  // A cause with fewer than three pieces leaves the rest empty, which ends the loop. With three
  // pieces at most, i - 1 stays within the two numbers.
  for (std::size_t i = 1; i < pieces.size() && !pieces[i].empty(); ++i) {
    con.write(std::to_string(numbers[i - 1]));
    con.write(pieces[i]);
  }
}

void report_fault(console& con, const file_fault& fault) {
  con.write(texts::kDamagedBefore);
  con.write(std::to_string(fault.line));
  con.write(texts::kDamagedBetween);
  switch (fault.place) {
    case file_fault_place::header:
      con.write(texts::kDamagedHeader);
      break;
    case file_fault_place::field_count:
      con.write(texts::kDamagedFieldCount);
      break;
    case file_fault_place::field:
      con.write(label_of(fault.field));
      break;
  }
  con.write(texts::kDamagedAfter);
  write_cause(con, fault);
}

enum class read_outcome { read, cannot_read, busy, reported };

// Reads the data file into `restored`; says what went wrong, if anything.
read_outcome read_backup(console& con, file_system& files,
                         record_list& restored) {
  std::optional<std::string> path =
      path_in_working_directory(files, texts::kDataFileName);
  opened<byte_source> opened;
  if (path) opened = files.read_file(*path);
  // One check covers both a path that could not be formed and a file that did not open.
  if (opened.file == nullptr) {
    return opened.busy ? read_outcome::busy : read_outcome::cannot_read;
  }
  file_reading reading = read_student_file(*opened.file, restored);
  switch (reading.state) {
    case file_read_state::read:
      return read_outcome::read;
    case file_read_state::cannot_read:
      return read_outcome::cannot_read;
    case file_read_state::fault:
      report_fault(con, reading.fault);
      return read_outcome::reported;
    case file_read_state::no_memory:
      con.write(texts::kNoMemory);
      return read_outcome::reported;
  }
  return read_outcome::reported;
}

dialogue_end restore(console& con, record_list& records, file_system& files) {
  record_list restored;
  switch (read_backup(con, files, restored)) {
    case read_outcome::read:
      break;
    case read_outcome::cannot_read:
      con.write(texts::kCannotOpen);
      return dialogue_end::done;
    case read_outcome::busy:
      con.write(texts::kFileBusy);
      return dialogue_end::done;
    case read_outcome::reported:
      return dialogue_end::done;
  }
  // The records in use go only when the user agrees.
  if (!records.list_is_empty()) {
    switch (ask_yes_no(con, texts::kRestoreQuestion)) {
      case yes_no::yes:
        break;
      case yes_no::no:
        con.write(texts::kRestoreCancelled);
        return dialogue_end::done;
      case yes_no::input_ended:
        return dialogue_end::input_ended;
    }
  }
  // Nothing before this point changes `records`, so each earlier return leaves the list in use as
  // it was.
  records = std::move(restored);
  con.write(texts::kRestoredBefore);
  // Counted from `records`, since `restored` has been moved from.
  con.write(std::to_string(records.size()));
  con.write(texts::kRestoredAfter);
  print_record_table(con, records, table_form::console);
  return dialogue_end::done;
}

}  // namespace

dialogue_end backup_records(console& con, record_list& records,
                            file_system& files) {
  con.write(texts::kBackupQuestion);
  con.write(texts::kBackupPrompt);
  std::optional<std::int32_t> answer = read_integer(con);
  if (!answer) return dialogue_end::input_ended;
  // Any number other than 1 or 2, not just the 0 offered, falls through and ends the dialogue with
  // nothing done.
  if (*answer == 1) back_up(con, records, files);
  if (*answer == 2) return restore(con, records, files);
  return dialogue_end::done;
}

}  // namespace records_app
