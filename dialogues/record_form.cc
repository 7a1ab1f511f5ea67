#include "dialogues/record_form.h"

#include "dialogues/dialogue_texts.h"
#include "dialogues/read_field.h"

namespace records_app {

dialogue_end record_form(console& con, student_record& record,
                         record_field first_field) {
  for (int f = static_cast<int>(first_field); f < kFieldCount; ++f) {
    auto field = static_cast<record_field>(f);
    con.write(texts::texts_of(field).form_prompt);
    if (!read_field(con, record, field)) return dialogue_end::input_ended;
  }
  return dialogue_end::done;
}

}  // namespace records_app
