/*
 * Filters and prints in one pass, calling the predicate once per record, in list order.
 */
#include "output/selected_table.h"

#include "output/output_texts.h"
#include "output/record_table.h"

namespace records_app {

void print_selected_table(
    text_writer& out, const record_list& records,
    const std::function<bool(const student_record&)>& selected) {
  out.write(texts::kTableHeader);
  out.write(texts::kTableRule);
  for (const student_record& record : records) {
    if (selected(record)) out.write(record_row(record));
  }
  // With no record accepted, the header and both rules still appear.
  out.write(texts::kTableRule);
}

}  // namespace records_app
