#include "dialogues/read_field.h"

#include <algorithm>
#include <optional>

#include "console/console_reading.h"

namespace records_app {

namespace {

// read_text gathers a token in a buffer of its own before it stores it: every
// text field must fit in that buffer.
static_assert(
    std::max({sizeof(student_record::name), sizeof(student_record::sex),
              sizeof(student_record::birthday), sizeof(student_record::address),
              sizeof(student_record::phone)}) <= kLongestTextField);

bool read_into(console& con, std::int32_t& target) {
  std::optional<std::int32_t> value = read_integer(con);
  if (value) target = *value;
  return value.has_value();
}

bool read_into(console& con, float& target) {
  std::optional<float> value = read_real(con);
  if (value) target = *value;
  return value.has_value();
}

}  // namespace

bool read_field(console& con, student_record& record, record_field field) {
  switch (field) {
    case record_field::number:
      return read_into(con, record.number);
    case record_field::name:
      return read_text(con, record.name);
    case record_field::age:
      return read_into(con, record.age);
    case record_field::sex:
      return read_text(con, record.sex);
    case record_field::birthday:
      return read_text(con, record.birthday);
    case record_field::address:
      return read_text(con, record.address);
    case record_field::phone:
      return read_text(con, record.phone);
    case record_field::score:
      return read_into(con, record.score);
  }
  return false;
}

}  // namespace records_app
