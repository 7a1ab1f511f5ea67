// One student's record: the eight fields the table lists.

#ifndef RECORDS_APP_RECORDS_STUDENT_RECORD_H_
#define RECORDS_APP_RECORDS_STUDENT_RECORD_H_

#include <cstdint>

namespace records_app {

// Text fields hold the bytes as typed followed by a zero byte, so each holds
// at most its size less one. A new record has every byte zero.
struct student_record {
  std::int32_t number = 0;
  char name[52] = {};
  std::int32_t age = 0;
  char sex[10] = {};
  char birthday[50] = {};
  char address[50] = {};
  char phone[50] = {};
  float score = 0.0f;
};

}  // namespace records_app

#endif  // RECORDS_APP_RECORDS_STUDENT_RECORD_H_
