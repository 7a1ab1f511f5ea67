/*
 * Writes the file form of the record table through a file_text_writer, then returns the result of
 * the commit.
 */
#include "output/report.h"

#include "output/file_text_writer.h"
#include "output/record_table.h"

namespace records_app {

commit_result write_report(file_replacement& file, const record_list& records) {
  file_text_writer writer(file);
  print_record_table(writer, records, table_form::file);
  return file.commit();
}

}  // namespace records_app
