// The one sequence of questions that fills every field of a record.

#ifndef RECORDS_APP_DIALOGUES_RECORD_FORM_H_
#define RECORDS_APP_DIALOGUES_RECORD_FORM_H_

#include "console/console.h"
#include "records/student_record.h"

namespace records_app {

// Asks for the fields from `first_step` (1 for the number, 2 for the name)
// to 8 (the score), in that order, overwriting each. Writes nothing before
// the first prompt or after the last answer. False when the input ended.
[[nodiscard]] bool record_form(console& con, student_record& record,
                               int first_step);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_RECORD_FORM_H_
