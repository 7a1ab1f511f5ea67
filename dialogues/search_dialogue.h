// The search command: lists the records whose field, named by a field word,
// holds the value typed.

#ifndef RECORDS_APP_DIALOGUES_SEARCH_DIALOGUE_H_
#define RECORDS_APP_DIALOGUES_SEARCH_DIALOGUE_H_

#include "console/console.h"
#include "dialogues/dialogue_end.h"
#include "records/record_list.h"

namespace records_app {

// Never changes the list.
[[nodiscard]] dialogue_end search_records(console& con,
                                          const record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_SEARCH_DIALOGUE_H_
