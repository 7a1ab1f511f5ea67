/*
 * Selects one member of both records by field and compares it, the texts through one template
 * bounded by their array size.
 */
#include "records/same_value.h"

#include <cstring>

namespace records_app {

namespace {

template <std::size_t N>
bool same_text(const char (&a)[N], const char (&b)[N]) {
  // Stops after N bytes even when no zero byte is found, so neither array is overrun.
  return std::strncmp(a, b, N) == 0;
}

}  // namespace

bool same_value(const student_record& a, const student_record& b,
                record_field field) {
  switch (field) {
    case record_field::number:
      return a.number == b.number;
    case record_field::name:
      return same_text(a.name, b.name);
    case record_field::age:
      return a.age == b.age;
    case record_field::sex:
      return same_text(a.sex, b.sex);
    case record_field::birthday:
      return same_text(a.birthday, b.birthday);
    case record_field::address:
      return same_text(a.address, b.address);
    case record_field::phone:
      return same_text(a.phone, b.phone);
    case record_field::score:
      // A NaN score equals nothing, itself included.
      return a.score == b.score;
  }
  // Reached only by a value outside the enumerators, such as 8 cast to record_field.
  return false;
}

}  // namespace records_app
