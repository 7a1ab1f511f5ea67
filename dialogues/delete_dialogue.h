// The del command: removes the first record with the number typed.

#ifndef RECORDS_APP_DIALOGUES_DELETE_DIALOGUE_H_
#define RECORDS_APP_DIALOGUES_DELETE_DIALOGUE_H_

#include "console/console.h"
#include "dialogues/dialogue_end.h"
#include "records/record_list.h"

namespace records_app {

[[nodiscard]] dialogue_end delete_record(console& con, record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_DELETE_DIALOGUE_H_
