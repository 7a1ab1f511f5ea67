// Reading one field of a record with the reading operation of its type.

#ifndef RECORDS_APP_DIALOGUES_READ_FIELD_H_
#define RECORDS_APP_DIALOGUES_READ_FIELD_H_

#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "console/console_reading.h"
#include "records/record_field.h"
#include "records/student_record.h"

namespace records_app {

// read_text gathers a token in a buffer of its own before it stores it: every
// text field must fit in that buffer.
static_assert(
    std::max({sizeof(student_record::name), sizeof(student_record::sex),
              sizeof(student_record::birthday), sizeof(student_record::address),
              sizeof(student_record::phone)}) <= kLongestTextField);

// Reads the next answer into the field `Field` of `record`. False when the
// input ended; the field is then as it was. The entry form, which asks for
// the fields one after the other, calls these directly, with no choice to
// make at run time.
template <record_field Field>
[[nodiscard]] bool read_field_of(console& con, student_record& record) {
  using enum record_field;
  if constexpr (Field == number) return read_integer_into(con, record.number);
  if constexpr (Field == name) return read_text(con, record.name);
  if constexpr (Field == age) return read_integer_into(con, record.age);
  if constexpr (Field == sex) return read_text(con, record.sex);
  if constexpr (Field == birthday) return read_text(con, record.birthday);
  if constexpr (Field == address) return read_text(con, record.address);
  if constexpr (Field == phone) return read_text(con, record.phone);
  if constexpr (Field == score) return read_real_into(con, record.score);
}

// The same for a field chosen at run time.
[[nodiscard]] bool read_field(console& con, student_record& record,
                              record_field field);

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_READ_FIELD_H_
