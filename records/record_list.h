// The ordered list of records that the messages call the database. Records
// stay in the order they were added; nothing sorts them. Numbers may repeat:
// every lookup takes the first record, in list order, with the number.

#ifndef RECORDS_APP_RECORDS_RECORD_LIST_H_
#define RECORDS_APP_RECORDS_RECORD_LIST_H_

#include <cstddef>
#include <cstdint>
#include <deque>

#include "records/student_record.h"

namespace records_app {

class record_list {
 public:
  bool list_is_empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }

  // Adds a record with every field zero at the end and gives it, to be
  // filled. Gives nullptr, with the list as it was, when no memory is left.
  // The record stays where it is while later records are appended.
  student_record* append_record();

  // Takes back the last record, as when a record being filled is abandoned.
  void remove_last();

  // The first record with `number`, or nullptr.
  student_record* find_record(std::int32_t number);

  // Removes the first record with `number`; the others keep their order.
  // False when there is none.
  bool remove_record(std::int32_t number);

  // Takes the records of `other`, which is left empty; the earlier records
  // are released.
  void replace_records(record_list& other);

  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

 private:
  std::deque<student_record>::iterator first_with(std::int32_t number);

  // A deque appends in constant time and never moves a record once made,
  // so a record being filled stays valid and no growth copies the list.
  std::deque<student_record> records_;
};

}  // namespace records_app

#endif  // RECORDS_APP_RECORDS_RECORD_LIST_H_
