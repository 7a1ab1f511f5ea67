// Whether two records hold the same value in one field, as a search compares
// them.

#ifndef RECORDS_APP_RECORDS_SAME_VALUE_H_
#define RECORDS_APP_RECORDS_SAME_VALUE_H_

#include "records/record_field.h"
#include "records/student_record.h"

namespace records_app {

// Integers compare as integers, texts as their bytes up to the first zero
// byte, scores as floats, so that 0 equals -0.
bool same_value(const student_record& a, const student_record& b,
                record_field field);

}  // namespace records_app

#endif  // RECORDS_APP_RECORDS_SAME_VALUE_H_
