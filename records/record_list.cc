#include "records/record_list.h"

#include <algorithm>
#include <new>

namespace records_app {

student_record* record_list::append_record() {
  // The one place the program meets an allocation failure: deque's
  // push_back leaves the list as it was when it throws.
  try {
    records_.emplace_back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &records_.back();
}

void record_list::remove_last() { records_.pop_back(); }

std::deque<student_record>::iterator record_list::first_with(
    std::int32_t number) {
  return std::find_if(
      records_.begin(), records_.end(),
      [number](const student_record& r) { return r.number == number; });
}

student_record* record_list::find_record(std::int32_t number) {
  auto it = first_with(number);
  return it == records_.end() ? nullptr : &*it;
}

bool record_list::remove_record(std::int32_t number) {
  auto it = first_with(number);
  if (it == records_.end()) return false;
  records_.erase(it);
  return true;
}

void record_list::replace_records(record_list& other) {
  records_.swap(other.records_);
  other.records_.clear();
  other.records_.shrink_to_fit();
}

}  // namespace records_app
