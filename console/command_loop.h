// The program's entry: the banner, then one command word after another until
// 'quit', each followed by the command prompt.

#ifndef RECORDS_APP_CONSOLE_COMMAND_LOOP_H_
#define RECORDS_APP_CONSOLE_COMMAND_LOOP_H_

#include <string_view>

#include "console/console.h"
#include "records/record_list.h"

namespace records_app {

enum class command_code {
  creat = 0,
  add = 1,
  change = 2,
  del = 3,
  search = 4,
  show = 5,
  saved = 6,
  backup = 7,
  quit = 8,
  unknown = 9,
  help = 10,
};

// The code of a word as read by read_command_word, compared whole after
// turning 'A' to 'Z' into 'a' to 'z'.
command_code classify_command(std::string_view word);

void print_banner(console& con);
void print_help(console& con);

// Runs the whole dialogue with the user and gives the exit status: 0 after
// 'quit' or when the input ends at the command prompt, 1 when it ends inside
// a dialogue or when output can no longer be delivered.
int command_loop(console& con);

// The same over a list the caller holds, so that it can be looked at after
// the run.
int command_loop(console& con, record_list& records);

}  // namespace records_app

#endif  // RECORDS_APP_CONSOLE_COMMAND_LOOP_H_
