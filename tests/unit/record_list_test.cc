#include "records/record_list.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "system/huge_pages.h"

namespace records_app {
namespace {

std::vector<std::int32_t> numbers(const record_list& list) {
  std::vector<std::int32_t> out;
  for (const student_record& r : list) out.push_back(r.number);
  return out;
}

record_list list_of(std::vector<std::int32_t> numbers) {
  record_list list;
  for (std::int32_t n : numbers) list.append_record()->number = n;
  return list;
}

TEST(StudentRecord, ANewRecordIsAllZero) {
  record_list list;
  student_record* r = list.append_record();
  ASSERT_NE(r, nullptr);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(r);
  for (std::size_t i = 0; i < sizeof *r; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(RecordList, KeepsInsertionOrderAndRecordsStayPut) {
  record_list list;
  EXPECT_TRUE(list.list_is_empty());
  student_record* first = list.append_record();
  first->number = 3;
  for (int i = 0; i < 10000; ++i) list.append_record()->number = i;
  EXPECT_EQ(first, list.find_record(3));  // not moved by later appends
  EXPECT_EQ(list.size(), 10001u);
  EXPECT_EQ(numbers(list).front(), 3);
  EXPECT_EQ(numbers(list).back(), 9999);
}

TEST(RecordList, LookupsAndRemovalTakeTheFirstMatch) {
  record_list list = list_of({5, 1, 5, 2});
  list.find_record(5)->age = 1;
  EXPECT_EQ(list.find_record(5)->age, 1);
  EXPECT_EQ(list.find_record(7), nullptr);

  EXPECT_TRUE(list.remove_record(5));
  EXPECT_EQ(numbers(list), (std::vector<std::int32_t>{1, 5, 2}));
  EXPECT_EQ(list.find_record(5)->age, 0);  // the second 5 stays
  EXPECT_FALSE(list.remove_record(9));
  EXPECT_EQ(numbers(list), (std::vector<std::int32_t>{1, 5, 2}));
}

TEST(RecordList, RemovesFirstMiddleLastAndOnly) {
  struct {
    std::vector<std::int32_t> before;
    std::int32_t removed;
    std::vector<std::int32_t> after;
  } cases[] = {
      {{1, 2, 3}, 1, {2, 3}},
      {{1, 2, 3}, 2, {1, 3}},
      {{1, 2, 3}, 3, {1, 2}},
      {{4}, 4, {}},
  };
  for (const auto& c : cases) {
    record_list list = list_of(c.before);
    EXPECT_TRUE(list.remove_record(c.removed));
    EXPECT_EQ(numbers(list), c.after);
    EXPECT_EQ(list.list_is_empty(), c.after.empty());
  }
}

TEST(RecordList, MoveAssignmentTakesTheOtherListsRecords) {
  record_list list = list_of({1, 2, 3});
  record_list empty;
  list = std::move(empty);
  EXPECT_TRUE(list.list_is_empty());

  record_list fresh = list_of({9, 8});
  list = std::move(fresh);
  EXPECT_EQ(numbers(list), (std::vector<std::int32_t>{9, 8}));
  EXPECT_TRUE(fresh.list_is_empty());
}

// The index of the first record of each block, up to the second block of
// huge pages, from the class's own sizes.
std::vector<std::int32_t> block_starts() {
  std::vector<std::int32_t> starts;
  std::size_t start = 0;
  for (std::size_t b = 0; b <= record_list::kGrowingBlocks + 1; ++b) {
    starts.push_back(static_cast<std::int32_t>(start));
    start += record_list::block_capacity(b);
  }
  return starts;
}

// Records are kept in blocks of growing size, then in blocks of a huge page
// each: removals on both sides of every block edge (each moves every later
// record up across the edges) and appends keep the order, and a slot used
// again holds a zero record.
TEST(RecordList, KeepsOrderAcrossBlocksThroughRemovalsAndAppends) {
  std::vector<std::int32_t> starts = block_starts();
  const std::int32_t total = starts.back() + 100;
  record_list list;
  std::vector<std::int32_t> expected;
  for (std::int32_t n = 1; n <= total; ++n) {
    list.append_record()->number = n;
    expected.push_back(n);
  }
  // Record n stands at index n - 1: the last of a block and the first of
  // the next, from the last edge back, so that the earlier removals move
  // nothing across the edges still to come.
  for (auto edge = starts.rbegin(); edge != starts.rend(); ++edge) {
    for (std::int32_t removed : {*edge + 1, *edge}) {
      if (removed == 0) continue;
      EXPECT_TRUE(list.remove_record(removed)) << removed;
      std::erase(expected, removed);
    }
  }
  EXPECT_TRUE(list.remove_record(total));
  std::erase(expected, total);
  EXPECT_EQ(numbers(list), expected);
  EXPECT_EQ(list.size(), expected.size());
  while (list.size() > record_list::kFirstBlock - 1) {
    list.remove_last();
    expected.pop_back();
  }
  EXPECT_EQ(numbers(list), expected);
  for (std::int32_t n = 1; n <= starts.back() + 1; ++n) {
    student_record* r = list.append_record();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->number, 0);
    ASSERT_EQ(r->phone[0], '\0');
    r->number = -n;
    expected.push_back(-n);
  }
  EXPECT_EQ(numbers(list), expected);
  ASSERT_NE(list.find_record(-starts.back()), nullptr);
  EXPECT_EQ(list.find_record(-starts.back())->number, -starts.back());
  EXPECT_EQ(list.find_record(20), nullptr);  // taken back by remove_last
  while (!list.list_is_empty()) list.remove_last();
  EXPECT_EQ(numbers(list), std::vector<std::int32_t>{});
}

TEST(RecordList, MoveAssignmentGivesBackTheBlocksOfALongList) {
  record_list list;
  for (std::int32_t n = 1; n <= 30'000; ++n) list.append_record()->number = n;
  record_list fresh = list_of({7});
  list = std::move(fresh);
  EXPECT_EQ(numbers(list), (std::vector<std::int32_t>{7}));
  EXPECT_TRUE(fresh.list_is_empty());
  // The emptied list fills again from its first block.
  for (std::int32_t n = 1; n <= 30'000; ++n) fresh.append_record()->number = n;
  EXPECT_EQ(fresh.size(), 30'000u);
  EXPECT_EQ(fresh.find_record(30'000)->number, 30'000);
}

// A list filled to either side of each edge of its blocks, moved into a new
// list or over one that had records, keeps its records and fills on from
// there; the list moved from is left empty.
TEST(RecordList, MovedOrReplacedAtEachBlockEdge) {
  for (std::int32_t start : block_starts()) {
    for (std::int32_t size : {start - 1, start, start + 1}) {
      if (size < 0) continue;
      record_list list;
      std::vector<std::int32_t> expected;
      for (std::int32_t n = 1; n <= size; ++n) {
        list.append_record()->number = n;
        expected.push_back(n);
      }
      record_list moved(std::move(list));
      EXPECT_TRUE(list.list_is_empty());
      for (std::int32_t n = 1; n <= 20; ++n) {
        moved.append_record()->number = -n;
        expected.push_back(-n);
      }
      ASSERT_EQ(numbers(moved), expected) << size;
      record_list fresh = list_of({7});
      fresh = std::move(moved);
      EXPECT_TRUE(moved.list_is_empty());
      ASSERT_EQ(numbers(fresh), expected) << size;
      moved = std::move(fresh);
      moved.append_record()->number = 8;
      expected.push_back(8);
      ASSERT_EQ(numbers(moved), expected) << size;
    }
  }
}

// The memory of the large blocks: aligned as the system's huge pages need
// (Windows gives none, and aligns to its own unit), all zero and all
// writable, and apart from the next.
TEST(HugePages, AreAlignedZeroAndApart) {
  constexpr std::size_t kSize = 2 * kHugePageSize;
  void* first = map_block(kSize);
  void* second = map_block(kSize);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (void* pages : {first, second}) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % block_alignment(), 0u);
    auto* bytes = static_cast<unsigned char*>(pages);
    for (std::size_t i = 0; i < kSize; i += 4096) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[kSize - 1], 0);
    bytes[0] = 1;
    bytes[kSize - 1] = 2;
  }
  auto* a = static_cast<unsigned char*>(first);
  auto* b = static_cast<unsigned char*>(second);
  EXPECT_TRUE(a + kSize <= b || b + kSize <= a);
  EXPECT_EQ(a[0] + a[kSize - 1] + b[0] + b[kSize - 1], 6);
  unmap_block(first, kSize);
  unmap_block(second, kSize);
}

}  // namespace
}  // namespace records_app
