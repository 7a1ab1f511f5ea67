// student_records: keeps a table of student records at the console.

#include <string>
#include <string_view>

#include "app/command_loop.h"
#include "app/start_options.h"
#include "app/usage_texts.h"
#include "console/console.h"
#include "console/terminal_input.h"
#include "console/terminal_output.h"
#include "system/file_system.h"
#include "system/standard_streams.h"
#include "system/terminal.h"

namespace records_app {
namespace {

// Standard output is the user's dialogue; what went wrong goes beside it.
void report_failure(const console& con) {
  if (con.output_failed()) {
    write_standard_error(
        std::string("student_records: cannot write standard output: ") +
        standard_output_error() + "\n");
  } else if (con.input_failed()) {
    write_standard_error(
        std::string("student_records: cannot read standard input: ") +
        standard_input_error() + "\n");
  }
}

// How the terminal shows text, from the locale's character set; one line
// on standard error where that set is none the program knows.
screen_kind terminal_kind() {
  std::string charset = terminal_charset();
  bool known = true;
  screen_kind kind = screen_for_charset(charset, known);
  if (!known) {
    write_standard_error("student_records: the terminal's character set " +
                         charset +
                         " is neither UTF-8 nor GBK; writing "
                         "UTF-8\n");
  }
  return kind;
}

// The run, from the command line to the exit status.
int run(int argc, const char* const* argv) {
  set_up_process();
  std::string_view option;
  start_action action = read_start_options(argc, argv, option);
  if (action == start_action::bad_option) {
    write_standard_error("student_records: unknown option '" +
                         std::string(option) +
                         "'; see student_records --help\n");
    return 2;
  }

  // A pipe or a file gets the program's bytes as they are; only a terminal
  // gets them converted.
  bool input_is_terminal = standard_input_is_terminal();
  bool output_is_terminal = standard_output_is_terminal();
  screen_kind kind = input_is_terminal || output_is_terminal
                         ? terminal_kind()
                         : screen_kind::not_a_terminal;
  standard_input plain_input;
  standard_output plain_output;
  terminal_keyboard keyboard;
  terminal_screen screen;
  terminal_output shown(
      output_is_terminal ? static_cast<byte_sink&>(screen) : plain_output,
      output_is_terminal ? kind : screen_kind::not_a_terminal,
      output_is_terminal ? terminal_columns : nullptr);
  terminal_input typed(keyboard, kind == screen_kind::utf8_terminal, shown);
  byte_source& in =
      input_is_terminal ? static_cast<byte_source&>(typed) : plain_input;
  byte_sink& out = input_is_terminal || output_is_terminal
                       ? static_cast<byte_sink&>(shown)
                       : plain_output;
  console con(in, out);

  if (action != start_action::run) {
    con.write(action == start_action::help
                  ? texts::kUsage
                  : std::string_view("student_records " STUDENT_RECORDS_VERSION
                                     "\n"));
    if (con.flush()) return 0;
    report_failure(con);
    return 1;
  }

  int status = command_loop(con, disk_file_system());
  if (con.input_ran_out() && !con.output_failed() &&
      input_end_leaves_line_open()) {
    // So that the shell's prompt starts a line of its own.
    con.write("\n");
    con.flush();
  }
  report_failure(con);
  return status;
}

}  // namespace
}  // namespace records_app

int main(int argc, char** argv) { return records_app::run(argc, argv); }
