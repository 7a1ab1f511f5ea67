#include "output/row_batches.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

#include "output/table_row.h"
#include "output/table_rows.h"
#include "system/uncached_copy.h"

namespace records_app {

namespace {

constexpr std::size_t kNoBatch = static_cast<std::size_t>(-1);

// A buffer and the batch last formatted in it.
struct batch_buffer {
  char* bytes = nullptr;
  // Written by the formatter before it marks the batch formatted.
  std::size_t size = 0;
  std::size_t rows = 0;
  // The batch it holds, once formatted; under the listing's mutex.
  std::size_t batch = kNoBatch;
};

// Batch b covers the rows from b * batch_rows on and is formatted in buffer
// b % buffers. The formatters take the batches in order, each once its
// buffer is free, that is once batch b - buffers has been handed on; the
// calling thread hands them on in order. So each buffer has one user at a
// time, and every change of user goes through the mutex, which orders the
// buffer's bytes between them.
class batch_listing {
 public:
  batch_listing(const record_list& records, const batch_plan& plan,
                char* memory)
      : records_(records),
        plan_(plan),
        batches_((records.size() + plan.batch_rows - 1) / plan.batch_rows) {
    for (std::size_t i = 0; i < plan.buffers; ++i) {
      buffers_[i].bytes = memory + i * plan.buffer_size;
    }
  }

  // Stops the formatters and waits for them, on every path out.
  ~batch_listing() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    freed_.notify_all();
    for (std::size_t i = 0; i < started_; ++i) threads_[i].join();
  }

  batch_listing(const batch_listing&) = delete;
  batch_listing& operator=(const batch_listing&) = delete;

  // Starts up to plan.formatters threads; gives how many started. Those
  // that did start are enough to format every batch.
  std::size_t start() {
    for (; started_ < plan_.formatters; ++started_) {
      try {
        threads_[started_] = std::thread(&batch_listing::format_batches, this);
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    return started_;
  }

  // Writes the batches in order, as each is formatted, and after each the
  // rows that did not fit in its buffer.
  void hand_on(text_writer& out) {
    for (std::size_t batch = 0; batch < batches_; ++batch) {
      batch_buffer& buffer = buffers_[batch % plan_.buffers];
      {
        std::unique_lock lock(mutex_);
        formatted_.wait(lock, [&] { return buffer.batch == batch; });
      }
      if (buffer.size != 0) out.write_plain({buffer.bytes, buffer.size});
      std::size_t first = batch * plan_.batch_rows;
      std::size_t rows = std::min(plan_.batch_rows, records_.size() - first);
      if (buffer.rows < rows) {
        write_rows(out, records_.at(first + buffer.rows), rows - buffer.rows);
      }
      {
        std::lock_guard lock(mutex_);
        ++handed_on_;
      }
      // One more batch can be taken: one formatter is enough to take it.
      // If another, not waiting, takes it first, the one woken finds
      // nothing and waits again.
      freed_.notify_one();
    }
  }

 private:
  void format_batches() {
    for (;;) {
      std::size_t batch = 0;
      {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] {
          return stopping_ || next_batch_ == batches_ ||
                 next_batch_ < handed_on_ + plan_.buffers;
        });
        if (stopping_ || next_batch_ == batches_) return;
        batch = next_batch_++;
      }
      batch_buffer& buffer = buffers_[batch % plan_.buffers];
      format(batch, buffer);
      {
        std::lock_guard lock(mutex_);
        buffer.batch = batch;
      }
      formatted_.notify_one();
    }
  }

  // The batch's rows, as many as the buffer surely holds: a row starts only
  // where the longest row and the slack behind it still fit. They are made
  // in a staging area that stays in this processor's cache, and go on to
  // the buffer, which the calling thread reads, kStage bytes at a time past
  // the cache (system/uncached_copy.h): measured, rows made straight in a
  // buffer that another thread had read took two to three times as long.
  void format(std::size_t batch, batch_buffer& buffer) const {
    constexpr std::size_t kStage = 4096;
    alignas(16) char stage[kStage + kLongestRow + kRowSlack];
    std::size_t first = batch * plan_.batch_rows;
    std::size_t rows = std::min(plan_.batch_rows, records_.size() - first);
    record_list::const_iterator record = records_.at(first);
    std::size_t copied = 0;  // bytes in the buffer
    std::size_t staged = 0;  // bytes in the staging area, after those
    std::size_t done = 0;
    for (; done < rows &&
           plan_.buffer_size - copied - staged >= kLongestRow + kRowSlack;
         ++done, ++record) {
      char* end = put_row(stage + staged, *record);
      end[0] = '\r';
      end[1] = '\n';
      staged = static_cast<std::size_t>(end + 2 - stage);
      if (staged >= kStage) {
        uncached_copy(buffer.bytes + copied, stage, kStage);
        copied += kStage;
        staged -= kStage;
        std::memcpy(stage, stage + kStage, staged);
      }
    }
    std::memcpy(buffer.bytes + copied, stage, staged);
    finish_uncached_copies();
    buffer.size = copied + staged;
    buffer.rows = done;
  }

  const record_list& records_;
  const batch_plan plan_;
  const std::size_t batches_;
  std::array<batch_buffer, batch_plan::kMostBuffers> buffers_;
  std::array<std::thread, batch_plan::kMostFormatters> threads_;
  std::size_t started_ = 0;

  std::mutex mutex_;
  // A batch was formatted: the calling thread waits for that.
  std::condition_variable formatted_;
  // A batch was handed on, or the listing stops: the formatters wait.
  std::condition_variable freed_;
  // Under the mutex: the next batch to be taken by a formatter, the
  // batches handed on, and whether the listing stops.
  std::size_t next_batch_ = 0;
  std::size_t handed_on_ = 0;
  bool stopping_ = false;
};

}  // namespace

std::optional<batch_plan> plan_batches(std::size_t rows) {
  // Below this many rows, starting and joining the threads costs about what
  // they save: measured, the batched listing of 2,000 rows took longer than
  // the serial one, and from about 4,000 rows on it took less.
  constexpr std::size_t kShortestBatched = 4096;
  // Beyond six formatters the writing is what takes the time. Measured on
  // a machine of fifteen processors, where a row took a formatter about
  // 300 ns: to a pipe, three kept the reader waiting, six were as fast as
  // it, and eight no faster.
  constexpr std::size_t kFormatters = 6;
  // A batch's rows are at least 76 bytes each and mostly 80 to 90: they
  // fill most of a buffer of 128 bytes a row, and a batch stays below the
  // 64 KiB from which the console passes a piece on unbuffered. Measured,
  // such batches went faster to a pipe and to a file than batches above
  // 64 KiB. All the buffers together hold at most 768 KiB.
  constexpr std::size_t kBatchRows = 768;
  constexpr std::size_t kBufferSize = kBatchRows * 128;

  static const unsigned processors = std::thread::hardware_concurrency();
  // One formatter took longer than the serial listing: the two threads
  // wait on each other for every batch, and waking a thread costs about
  // as much as formatting a batch. Two or more keep the writer busy.
  std::size_t formatters =
      std::min<std::size_t>(kFormatters, processors > 0 ? processors - 1 : 0);
  if (rows < kShortestBatched || formatters < 2) return std::nullopt;
  batch_plan plan;
  plan.formatters = formatters;
  // Two batches ready beyond those being formatted keep the writer from
  // waiting for each next one.
  plan.buffers = formatters + 2;
  plan.buffer_size = kBufferSize;
  plan.batch_rows = kBatchRows;
  return plan;
}

bool write_rows_in_batches(text_writer& out, const record_list& records,
                           const batch_plan& plan) {
  if (plan.formatters == 0 || plan.formatters > batch_plan::kMostFormatters ||
      plan.buffers == 0 || plan.buffers > batch_plan::kMostBuffers ||
      plan.batch_rows == 0) {
    return false;
  }
  // Buffers that start on a cache line take the copies past the cache
  // whole.
  constexpr std::size_t kLine = 64;
  std::unique_ptr<char[]> memory(
      new (std::nothrow) char[plan.buffers * plan.buffer_size + kLine]);
  if (!memory) return false;
  char* aligned =
      memory.get() +
      (kLine - reinterpret_cast<std::uintptr_t>(memory.get()) % kLine) % kLine;
  batch_listing listing(records, plan, aligned);
  if (listing.start() == 0) return false;
  listing.hand_on(out);
  return true;
}

}  // namespace records_app
