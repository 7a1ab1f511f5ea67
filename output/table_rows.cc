#include "output/table_rows.h"

#include "output/table_row.h"

namespace records_app {

static_assert(kLongestRow + kRowSlack <= text_writer::kLargestPiece);

void write_rows(text_writer& out, record_list::const_iterator first,
                std::size_t count) {
  for (; count != 0; --count, ++first) {
    // The row and its line end, built in place and handed on as two
    // pieces.
    char* row = out.reserve(kLongestRow + kRowSlack);
    char* end = put_row(row, *first);
    out.commit(row, end);
    end[0] = '\r';
    end[1] = '\n';
    out.commit(end, end + 2);
  }
}

}  // namespace records_app
