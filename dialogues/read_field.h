// Reading one field of a record with the reading operation of its type.

#ifndef RECORDS_APP_DIALOGUES_READ_FIELD_H_
#define RECORDS_APP_DIALOGUES_READ_FIELD_H_

#include "console/console.h"
#include "records/record_field.h"
#include "records/student_record.h"

namespace records_app {

// Reads the next answer into `field` of `record`. False when the input ended;
// the field is then as it was.
[[nodiscard]] bool read_field(console& con, student_record& record,
                              record_field field);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_READ_FIELD_H_
