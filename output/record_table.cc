#include "output/record_table.h"

#include <optional>
#include <string>

#include "output/output_texts.h"
#include "output/row_batches.h"
#include "output/table_row.h"
#include "output/table_rows.h"

namespace records_app {

std::string record_row(const student_record& record) {
  char row[kLongestRow + kRowSlack];
  char* end = put_row(row, record);
  *end++ = '\n';
  return {row, end};
}

void print_record_table(text_writer& out, const record_list& records,
                        table_form form) {
  if (records.list_is_empty()) {
    if (form == table_form::console) out.write(texts::kEmptyList);
  } else {
    out.write(texts::kTableHeader);
    static_assert(has_no_line_end(texts::kTableRule));
    out.write_plain(texts::kTableRule);
    if (form == table_form::file) out.write_plain("\r\n");
    // A long table's rows are formatted by helper threads where the machine
    // has the processors. Both ways build every row with put_row and hand
    // the rows on in list order, so the bytes are the same; the threads
    // only take the formatting off the thread that writes.
    std::optional<batch_plan> plan = plan_batches(records.size());
    if (!plan || !write_rows_in_batches(out, records, *plan)) {
      write_rows(out, records.begin(), records.size());
    }
    out.write_plain(texts::kTableRule);
  }
}

}  // namespace records_app
