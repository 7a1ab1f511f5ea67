#include "dialogues/record_form.h"

#include "dialogues/dialogue_texts.h"
#include "dialogues/read_field.h"
#include "records/record_field.h"

namespace records_app {

bool record_form(console& con, student_record& record, int first_step) {
  for (int step = first_step; step <= kFieldCount; ++step) {
    con.write(texts::kFormPrompts[step - 1]);
    if (!read_field(con, record, static_cast<record_field>(step - 1))) {
      return false;
    }
  }
  return true;
}

}  // namespace records_app
