// The program's entry: the banner, then one command word after another until
// 'quit', each followed by the command prompt.

#ifndef RECORDS_APP_APP_COMMAND_LOOP_H_
#define RECORDS_APP_APP_COMMAND_LOOP_H_

#include "console/console.h"
#include "records/record_list.h"
#include "system/file_system.h"

namespace records_app {

// Runs the whole dialogue with the user and gives the exit status: 0 after
// 'quit' or when the input ends at the command prompt, 1 when it ends inside
// a dialogue or when output can no longer be delivered.
int command_loop(console& con, file_system& files);

// The same over a list the caller holds, so that it can be looked at after
// the run.
int command_loop(console& con, file_system& files, record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_APP_COMMAND_LOOP_H_
