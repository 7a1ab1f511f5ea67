// student_records: keeps a table of student records at the console.

#include "app/command_loop.h"
#include "console/console.h"
#include "system/file_system.h"
#include "system/standard_streams.h"

int main() {
  records_app::set_up_process();
  records_app::standard_input in;
  records_app::standard_output out;
  records_app::console con(in, out);
  return records_app::command_loop(con, records_app::disk_file_system());
}
