/*
 * Turns a field chosen at run time into the matching compile-time reader, and passes on its
 * result, which is false when the input ended.
 */
#include "dialogues/read_field.h"

namespace records_app {

bool read_field(console& con, student_record& record, record_field field) {
  using enum record_field;
  switch (field) {
    case number:
      return read_field_of<number>(con, record);
    case name:
      return read_field_of<name>(con, record);
    case age:
      return read_field_of<age>(con, record);
    case sex:
      return read_field_of<sex>(con, record);
    case birthday:
      return read_field_of<birthday>(con, record);
    case address:
      return read_field_of<address>(con, record);
    case phone:
      return read_field_of<phone>(con, record);
    case score:
      return read_field_of<score>(con, record);
  }
  // Only a value that no case lists gets here.
  return false;
}

}  // namespace records_app
