// student_records: keeps a table of student records at the console.

#include "console/command_loop.h"
#include "console/console.h"
#include "system/system.h"

int main() {
  records_app::use_binary_standard_streams();
  records_app::standard_input in;
  records_app::standard_output out;
  records_app::console con(in, out);
  return records_app::command_loop(con);
}
