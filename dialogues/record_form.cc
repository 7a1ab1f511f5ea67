#include "dialogues/record_form.h"

#include <cstddef>
#include <utility>

#include "dialogues/dialogue_texts.h"
#include "dialogues/read_field.h"

namespace records_app {

namespace {

template <record_field Field>
bool ask(console& con, student_record& record) {
  con.write(texts::texts_of(Field).form_prompt);
  return read_field_of<Field>(con, record);
}

// The fields in record order, each asked unless it stands before `first`.
// Written out, not looped over, so that each field is read by its own
// operation and its prompt is a fixed text, whose line end write() finds
// when the program is compiled (why is in bench/README.md).
template <std::size_t... Fields>
bool ask_from(console& con, student_record& record, std::size_t first,
              std::index_sequence<Fields...> /*fields*/) {
  return (
      (Fields < first || ask<static_cast<record_field>(Fields)>(con, record)) &&
      ...);
}

}  // namespace

dialogue_end record_form(console& con, student_record& record,
                         record_field first_field) {
  bool answered = ask_from(con, record, static_cast<std::size_t>(first_field),
                           std::make_index_sequence<kFieldCount>());
  return answered ? dialogue_end::done : dialogue_end::input_ended;
}

}  // namespace records_app
