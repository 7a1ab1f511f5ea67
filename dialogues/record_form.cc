#include "dialogues/record_form.h"

#include "dialogues/dialogue_texts.h"
#include "dialogues/read_field.h"

namespace records_app {

dialogue_end record_form(console& con, student_record& record,
                         record_field first_field) {
  for (int i = static_cast<int>(first_field); i < kFieldCount; ++i) {
    con.write(texts::kFormPrompts[i]);
    if (!read_field(con, record, static_cast<record_field>(i))) {
      return dialogue_end::input_ended;
    }
  }
  return dialogue_end::done;
}

}  // namespace records_app
