// The change command: finds one record by its number and asks for all of
// its fields again, or for the fields the user names one at a time.

#ifndef RECORDS_APP_DIALOGUES_CHANGE_DIALOGUE_H_
#define RECORDS_APP_DIALOGUES_CHANGE_DIALOGUE_H_

#include "console/console.h"
#include "dialogues/dialogue_end.h"
#include "records/record_list.h"

namespace records_app {

[[nodiscard]] dialogue_end change_record(console& con, record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_CHANGE_DIALOGUE_H_
