// The record the dialogue tests fill their lists with.

#ifndef RECORDS_APP_TESTS_SUPPORT_SAMPLE_RECORD_H_
#define RECORDS_APP_TESTS_SUPPORT_SAMPLE_RECORD_H_

#include <string_view>

#include "records/record_list.h"

namespace records_app::testing {

// Appends a record of the given number, name and score; the rest is always
// the same: 20, "M", "2000-01-01", "Road", "123". Its row in a data file:
// number,name,20,M,2000-01-01,Road,123,score.
inline void add_sample_record(record_list& records, int number,
                              std::string_view name, float score) {
  student_record* r = records.append_record();
  r->number = number;
  name.copy(r->name, name.size());
  r->age = 20;
  std::string_view("M").copy(r->sex, 1);
  std::string_view("2000-01-01").copy(r->birthday, 10);
  std::string_view("Road").copy(r->address, 4);
  std::string_view("123").copy(r->phone, 3);
  r->score = score;
}

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_SAMPLE_RECORD_H_
