/*
 * Reads one command word at a time, looks it up in a constant table and calls the matching handler
 * with a session that bundles the console, the list and the files. Handlers share one signature
 * and report through dialogue_end whether the input ended, which makes the loop return 1 at once.
 * The banner already ends with a prompt, so the loop writes its own only after a command.
 */
#include "app/command_loop.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_texts.h"
#include "app/screens.h"
#include "console/console_reading.h"
#include "dialogues/backup_dialogue.h"
#include "dialogues/change_dialogue.h"
#include "dialogues/create_dialogue.h"
#include "dialogues/delete_dialogue.h"
#include "dialogues/dialogue_end.h"
#include "dialogues/save_dialogue.h"
#include "dialogues/search_dialogue.h"
#include "output/record_table.h"
#include "util/find_word.h"

namespace records_app {

namespace {

// What a command works on.
struct session {
  console& con;
  record_list& records;
  file_system& files;
};

using handler = dialogue_end (*)(session&);

struct command {
  std::string_view word;
  handler run;  // nullptr for quit, which the loop handles itself
};

dialogue_end run_creat(session& s) { return creat_command(s.con, s.records); }
dialogue_end run_add(session& s) { return add_record(s.con, s.records); }
dialogue_end run_change(session& s) { return change_record(s.con, s.records); }
dialogue_end run_del(session& s) { return delete_record(s.con, s.records); }
dialogue_end run_show(session& s) {
  print_record_table(s.con, s.records, table_form::console);
  return dialogue_end::done;
}
dialogue_end run_saved(session& s) {
  return save_report(s.con, s.records, s.files);
}
dialogue_end run_search(session& s) { return search_records(s.con, s.records); }
dialogue_end run_help(session& s) {
  print_help(s.con);
  return dialogue_end::done;
}
dialogue_end run_backup(session& s) {
  return backup_records(s.con, s.records, s.files);
}

// In the order they are compared.
constexpr std::array<command, 10> kCommands = {{
    {"creat", run_creat},
    {"add", run_add},
    {"change", run_change},
    {"del", run_del},
    {"search", run_search},
    {"show", run_show},
    {"saved", run_saved},
    {"backup", run_backup},
    {"quit", nullptr},
    {"help", run_help},
}};

}  // namespace

// The list is local, so it is gone once the run returns.
int command_loop(console& con, file_system& files) {
  record_list records;
  return command_loop(con, files, records);
}

int command_loop(console& con, file_system& files, record_list& records) {
  session s{con, records, files};
  print_banner(con);
  for (;;) {
    // A word holds at most nine bytes and the rest stays in the input: "abcdefghijkl" is read as
    // "abcdefghi" and then "jkl", giving two unknown-command messages.
    std::optional<std::string> word = read_command_word(con);
    // Also taken once output has failed, since the console then reports the end of input; the
    // flush after the loop turns that case into status 1.
    if (!word) break;
    const command* found = find_word(kCommands, *word);
    if (found == nullptr) {
      con.write(texts::kUnknownCommand);
    } else if (found->run == nullptr) {
      con.write(texts::kFarewell);
      break;
    } else if (found->run(s) == dialogue_end::input_ended) {
      // The result can be ignored because the status is 1 either way.
      con.flush();
      return 1;
    }
    con.write(texts::kCommandPrompt);
  }
  // Input that could not be read ends the run as a failure, like output that
  // could not be written.
  return con.flush() && !con.input_failed() ? 0 : 1;
}

}  // namespace records_app
