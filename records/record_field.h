// The eight fields of a record by position, so that a dialogue can ask for
// any of them through one table, and their labels: the names that the
// data file's header, the restore's messages and the table's title use.

#ifndef RECORDS_APP_RECORDS_RECORD_FIELD_H_
#define RECORDS_APP_RECORDS_RECORD_FIELD_H_

#include <array>
#include <string_view>

#include "records/student_record.h"

namespace records_app {

// In the order of the record, the entry form and the table's columns.
enum class record_field {
  number = 0,
  name = 1,
  age = 2,
  sex = 3,
  birthday = 4,
  address = 5,
  phone = 6,
  score = 7,
};

inline constexpr int kFieldCount = 8;

// Each field's label, in the order of the record: the one list of them,
// from which the data file's header and its cause line are made.
inline constexpr auto kFieldLabels = std::to_array<std::string_view>({
    "学号",
    "姓名",
    "年龄",
    "性别",
    "出生年月",
    "住址",
    "电话号码",
    "成绩",
});
static_assert(kFieldLabels.size() == kFieldCount);

inline constexpr std::string_view label_of(record_field field) {
  return kFieldLabels[static_cast<std::size_t>(field)];
}

}  // namespace records_app

#endif  // RECORDS_APP_RECORDS_RECORD_FIELD_H_
