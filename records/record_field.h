// The eight fields of a record by position, so that a dialogue can ask for
// any of them through one table.

#ifndef RECORDS_APP_RECORDS_RECORD_FIELD_H_
#define RECORDS_APP_RECORDS_RECORD_FIELD_H_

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

}  // namespace records_app

#endif  // RECORDS_APP_RECORDS_RECORD_FIELD_H_
