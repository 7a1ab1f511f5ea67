// A long table's rows formatted by helper threads, batch by batch, while the
// calling thread hands the finished batches on in order.

#ifndef RECORDS_APP_OUTPUT_ROW_BATCHES_H_
#define RECORDS_APP_OUTPUT_ROW_BATCHES_H_

#include <cstddef>
#include <optional>

#include "console/text_writer.h"
#include "records/record_list.h"

namespace records_app {

struct batch_plan {
  // Helper threads that format, at most kMostFormatters.
  std::size_t formatters = 0;
  // Buffers, each holding one batch between its formatting and its
  // writing, at most kMostBuffers; at least `formatters` keeps them busy.
  std::size_t buffers = 0;
  // Bytes of each buffer.
  std::size_t buffer_size = 0;
  // Rows a batch covers; the rows that do not fit in its buffer are
  // formatted by the calling thread, after the batch.
  std::size_t batch_rows = 0;

  static constexpr std::size_t kMostFormatters = 8;
  static constexpr std::size_t kMostBuffers = 10;
};

// How a table of `rows` rows is listed on this machine: none when it is so
// short, or the machine has so few processors, that threads would not pay.
std::optional<batch_plan> plan_batches(std::size_t rows);

// Writes the rows of every record of `records` in order, each with its CR
// LF, the same bytes as write_rows, formatted by helper threads as `plan`
// says. False, with nothing written, when no buffer or thread could be had.
bool write_rows_in_batches(text_writer& out, const record_list& records,
                           const batch_plan& plan);

}  // namespace records_app

#endif  // RECORDS_APP_OUTPUT_ROW_BATCHES_H_
