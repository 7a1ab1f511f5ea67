// The saved command: writes the record table into backup.txt in the working
// directory, for people to read.

#ifndef RECORDS_APP_DIALOGUES_SAVE_DIALOGUE_H_
#define RECORDS_APP_DIALOGUES_SAVE_DIALOGUE_H_

#include "console/console.h"
#include "dialogues/dialogue_end.h"
#include "records/record_list.h"
#include "system/file_system.h"

namespace records_app {

[[nodiscard]] dialogue_end save_report(console& con, const record_list& records,
                                       file_system& files);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_SAVE_DIALOGUE_H_
