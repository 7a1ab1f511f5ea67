#include "records/record_list.h"

#include <vector>

#include <gtest/gtest.h>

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

TEST(RecordList, ReplaceTakesTheOtherListsRecords) {
  record_list list = list_of({1, 2, 3});
  record_list empty;
  list.replace_records(empty);
  EXPECT_TRUE(list.list_is_empty());

  record_list fresh = list_of({9, 8});
  list.replace_records(fresh);
  EXPECT_EQ(numbers(list), (std::vector<std::int32_t>{9, 8}));
  EXPECT_TRUE(fresh.list_is_empty());
}

// Records are kept in blocks of growing size: removals and appends across
// their edges keep the order, and a slot used again holds a zero record.
TEST(RecordList, KeepsOrderAcrossBlocksThroughRemovalsAndAppends) {
  record_list list;
  std::vector<std::int32_t> expected;
  for (std::int32_t n = 1; n <= 20'000; ++n) {
    list.append_record()->number = n;
    expected.push_back(n);
  }
  for (std::int32_t removed : {1, 16, 17, 48, 49, 4000, 12'345, 20'000}) {
    EXPECT_TRUE(list.remove_record(removed));
    std::erase(expected, removed);
  }
  EXPECT_EQ(numbers(list), expected);
  EXPECT_EQ(list.size(), expected.size());
  while (list.size() > 15) {
    list.remove_last();
    expected.pop_back();
  }
  EXPECT_EQ(numbers(list), expected);
  for (std::int32_t n = 1; n <= 5'000; ++n) {
    student_record* r = list.append_record();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->number, 0);
    ASSERT_EQ(r->phone[0], '\0');
    r->number = -n;
    expected.push_back(-n);
  }
  EXPECT_EQ(numbers(list), expected);
  ASSERT_NE(list.find_record(-5'000), nullptr);
  EXPECT_EQ(list.find_record(-5'000)->number, -5'000);
  EXPECT_EQ(list.find_record(20), nullptr);  // taken back by remove_last
  while (!list.list_is_empty()) list.remove_last();
  EXPECT_EQ(numbers(list), std::vector<std::int32_t>{});
}

}  // namespace
}  // namespace records_app
