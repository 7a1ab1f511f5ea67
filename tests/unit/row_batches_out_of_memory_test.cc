// Running out of memory as a long table is listed in batches: the buffers,
// or a thread, cannot be had. The global operator new is replaced
// (tests/support/replaced_new.h), hence an executable of its own.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/text_writer.h"
#include "output/record_table.h"
#include "output/row_batches.h"
#include "output/table_rows.h"
#include "records/record_list.h"
#include "tests/support/replaced_new.h"
#include "tests/unit/session.h"

namespace {

// While armed, the allocation `countdown` from now on is refused (1: the
// next one), and then no other.
struct injected_failure {
  std::atomic<bool> armed{false};
  std::atomic<int> countdown{0};
  std::atomic<int> refused{0};
};
injected_failure failure;

}  // namespace

bool records_app::testing::refuses_allocation(std::size_t /*size*/) noexcept {
  if (failure.armed && --failure.countdown == 0) {
    failure.armed = false;
    ++failure.refused;
    return true;
  }
  return false;
}

namespace records_app {
namespace {

// Refuses the allocation `nth` from now on, for as long as the object lives.
class failing_allocation {
 public:
  explicit failing_allocation(int nth) {
    failure.refused = 0;
    failure.countdown = nth;
    failure.armed = true;
  }
  ~failing_allocation() { failure.armed = false; }
  failing_allocation(const failing_allocation&) = delete;
  failing_allocation& operator=(const failing_allocation&) = delete;
  bool refused() const { return failure.refused > 0; }
};

// Keeps what it is given in room reserved beforehand, so that it asks for
// no memory itself.
class reserved_writer : public text_writer {
 public:
  explicit reserved_writer(std::size_t size) { bytes_.reserve(size); }
  const std::string& bytes() const { return bytes_; }

 protected:
  void write_bytes(std::string_view bytes) override { bytes_.append(bytes); }

 private:
  std::string bytes_;
};

// The same for the console's output.
class reserved_sink : public byte_sink {
 public:
  explicit reserved_sink(std::size_t size) { bytes_.reserve(size); }
  bool write_all(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

record_list numbered_records(int count) {
  record_list list;
  for (int i = 0; i < count; ++i) {
    student_record* r = list.append_record();
    r->number = i * 7919 - 1000000;
    r->age = i % 100;
    r->score = static_cast<float>(i) / 4.0f;
  }
  return list;
}

std::string serial_rows(const record_list& list) {
  reserved_writer out(0);
  write_rows(out, list.begin(), list.size());
  return out.bytes();
}

// Each allocation of a batched listing refused in turn: with no buffer or
// no thread at all nothing is written, so that the caller writes every row
// itself; with fewer threads than planned every row is still written, in
// order.
TEST(RowBatchesOutOfMemory, EachAllocationRefusedInTurn) {
  const record_list list = numbered_records(6000);
  const std::string expected = serial_rows(list);
  const batch_plan plan = {3, 5, 768 * 128, 768};
  int refusals_that_stop_it = 0;
  int nth = 1;
  for (;; ++nth) {
    reserved_writer out(expected.size());
    bool batched = false;
    bool refused = false;
    {
      failing_allocation failing(nth);
      batched = write_rows_in_batches(out, list, plan);
      refused = failing.refused();
    }
    if (!refused) {
      EXPECT_TRUE(batched);
      EXPECT_TRUE(out.bytes() == expected);
      break;
    }
    if (batched) {
      EXPECT_TRUE(out.bytes() == expected) << "allocation " << nth;
    } else {
      EXPECT_EQ(out.bytes(), "") << "allocation " << nth;
      ++refusals_that_stop_it;
    }
  }
  // The buffers, then a thread at a time: without the buffers or the first
  // thread there is no batched listing; without a later thread there is.
  EXPECT_EQ(refusals_that_stop_it, 2);
  EXPECT_EQ(nth, 1 + 1 + static_cast<int>(plan.formatters));
}

// The whole table, whatever is refused: the rows the threads cannot
// format are written by the calling thread.
TEST(RowBatchesOutOfMemory, TheTableIsWholeWhateverIsRefused) {
  const record_list list = numbered_records(6000);
  const std::string rule(80, '-');
  const std::string expected =
      "学号\t姓名\t年龄\t性别\t出生年月    住址        号码\t       成绩\r\n" +
      rule + serial_rows(list) + rule;
  for (int nth = 1; nth <= 6; ++nth) {
    testing::memory_source in("");
    reserved_sink sink(expected.size());
    {
      console con(in, sink);
      failing_allocation failing(nth);
      print_record_table(con, list, table_form::console);
    }
    EXPECT_TRUE(sink.bytes() == expected) << "allocation " << nth;
  }
}

}  // namespace
}  // namespace records_app
