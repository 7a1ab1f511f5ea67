/*
 * Prints the banner, then turns typed words into command codes and runs the matching dialogue on
 * one record list until quit or the end of input. classify_command maps word to code and
 * run_command maps code to action, so a new command needs an entry in both. A false from
 * run_command means the input ended midway, which gives status 1.
 */
#include "console/command_loop.h"

#include <array>

#include "console/console_reading.h"
#include "console/console_texts.h"
#include "console/lower_case.h"
#include "dialogues/change_dialogue.h"
#include "dialogues/create_dialogue.h"
#include "dialogues/delete_dialogue.h"
#include "output/record_table.h"
#include "output/report_file.h"
#include "records/record_list.h"

namespace records_app {

namespace {

struct command_word {
  std::string_view word;
  command_code code;
};

// In the order they are compared.
constexpr std::array<command_word, 10> kCommandWords = {{
    {"creat", command_code::creat},
    {"add", command_code::add},
    {"change", command_code::change},
    {"del", command_code::del},
    {"search", command_code::search},
    {"show", command_code::show},
    {"saved", command_code::saved},
    {"backup", command_code::backup},
    {"quit", command_code::quit},
    {"help", command_code::help},
}};

// The compiler's __DATE__ is the build date in the banner's own form,
// 'Mar  5 2024'.
constexpr std::string_view kBuildDate = __DATE__;

void print_screen(console& con) {
  for (std::string_view line : texts::kScreenHead) con.write(line);
  con.write(texts::kDateLineBefore);
  // __DATE__ pads a one-digit day with a space, so it is 11 characters wide on any day and the
  // frame's right edge stays in line.
  con.write(kBuildDate);
  con.write(texts::kDateLineAfter);
  for (std::string_view line : texts::kScreenCommands) con.write(line);
}

// Runs one command. False when the input ended inside its dialogue.
bool run_command(console& con, command_code code, record_list& records) {
  // There is no default, so a compiler can warn when a new command_code has no case here.
  switch (code) {
    case command_code::creat:
      return creat_command(con, records);
    case command_code::add:
      return add_record(con, records);
    case command_code::change:
      return change_record(con, records);
    case command_code::del:
      return delete_record(con, records);
    case command_code::show:
      print_record_table(con, records, table_form::console);
      return true;
    case command_code::saved:
      return save_report(con, records);
    case command_code::help:
      print_help(con);
      return true;
    case command_code::unknown:
      con.write(texts::kUnknownCommand);
      return true;
    case command_code::search:
    case command_code::backup:
    // command_loop handles quit before it calls this function.
    case command_code::quit:
      return true;
  }
  return true;
}

}  // namespace

command_code classify_command(std::string_view word) {
  // The table is in lower case, so 'QUIT' matches 'quit'; a prefix such as 'qu' gives unknown.
  std::string lowered = lower_case(word);
  for (const command_word& command : kCommandWords) {
    if (lowered == command.word) return command.code;
  }
  return command_code::unknown;
}

void print_banner(console& con) {
  print_screen(con);
  con.write(texts::kTip);
  // The loop prompts only after a command, so the prompt for the first word has to come from here.
  con.write(texts::kFirstPrompt);
}

void print_help(console& con) { print_screen(con); }

int command_loop(console& con) {
  record_list records;
  return command_loop(con, records);
}

int command_loop(console& con, record_list& records) {
  print_banner(con);
  for (;;) {
    std::optional<std::string> word = read_command_word(con);
    if (!word) break;
    command_code code = classify_command(*word);
    // Tested before run_command because quit must leave the loop without another prompt.
    if (code == command_code::quit) {
      con.write(texts::kFarewell);
      break;
    }
    if (!run_command(con, code, records)) {
      con.flush();
      return 1;
    }
    con.write(texts::kCommandPrompt);
  }
  // flush also reports earlier failed deliveries. After one, reading acts as if the input had
  // ended, so the loop stops and the status is 1.
  return con.flush() ? 0 : 1;
}

}  // namespace records_app
