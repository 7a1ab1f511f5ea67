// student_records: keeps a table of student records at the console.

#include <string>

#include "app/command_loop.h"
#include "console/console.h"
#include "system/file_system.h"
#include "system/standard_streams.h"

int main() {
  records_app::set_up_process();
  records_app::standard_input in;
  records_app::standard_output out;
  records_app::console con(in, out);
  int status = records_app::command_loop(con, records_app::disk_file_system());
  if (con.input_ran_out() && !con.output_failed() &&
      records_app::input_end_leaves_line_open()) {
    // So that the shell's prompt starts a line of its own.
    con.write("\n");
    con.flush();
  }
  // Standard output is the user's dialogue; what went wrong goes beside it.
  if (con.output_failed()) {
    records_app::write_standard_error(
        std::string("student_records: cannot write standard output: ") +
        records_app::standard_output_error() + "\n");
  } else if (con.input_failed()) {
    records_app::write_standard_error(
        std::string("student_records: cannot read standard input: ") +
        records_app::standard_input_error() + "\n");
  }
  return status;
}
