// The backup command: writes the list into the data file students.csv in
// the working directory, or puts the records of that file in its place.

#ifndef RECORDS_APP_DIALOGUES_BACKUP_DIALOGUE_H_
#define RECORDS_APP_DIALOGUES_BACKUP_DIALOGUE_H_

#include "console/console.h"
#include "dialogues/dialogue_end.h"
#include "records/record_list.h"
#include "system/file_system.h"

namespace records_app {

// A restore reads the whole file into a list of its own first: the list in
// use changes only when every line of the file is good, the memory suffices
// and the user agrees.
[[nodiscard]] dialogue_end backup_records(console& con, record_list& records,
                                          file_system& files);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_BACKUP_DIALOGUE_H_
