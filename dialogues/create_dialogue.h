// The two ways records come into being: 'creat' builds a whole new list,
// 'add' appends one record to an existing one.

#ifndef RECORDS_APP_DIALOGUES_CREATE_DIALOGUE_H_
#define RECORDS_APP_DIALOGUES_CREATE_DIALOGUE_H_

#include "console/console.h"
#include "dialogues/dialogue_end.h"
#include "records/record_list.h"

namespace records_app {

// The creat command: asks whether to discard a list that exists, then runs
// create_database and puts its result in `records`.
[[nodiscard]] dialogue_end creat_command(console& con, record_list& records);

// Reads records, each opened by its number, until the number 0; shows the
// table of what was read and gives it in `created`.
[[nodiscard]] dialogue_end create_database(console& con, record_list& created);

// The add command: appends one record, asked for in full, to a list that
// exists.
[[nodiscard]] dialogue_end add_record(console& con, record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_CREATE_DIALOGUE_H_
