// The one sequence of questions that fills every field of a record.

#ifndef RECORDS_APP_DIALOGUES_RECORD_FORM_H_
#define RECORDS_APP_DIALOGUES_RECORD_FORM_H_

#include "console/console.h"
#include "dialogues/dialogue_end.h"
#include "records/record_field.h"
#include "records/student_record.h"

namespace records_app {

// Asks for the fields from `first_field` to the score, in record order,
// overwriting each. Writes nothing before the first prompt or after the last
// answer.
[[nodiscard]] dialogue_end record_form(console& con, student_record& record,
                                       record_field first_field);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_RECORD_FORM_H_
