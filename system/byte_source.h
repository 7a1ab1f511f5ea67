// Where bytes are read from, in order, to their end: standard input, a file,
// or memory in tests.

#ifndef RECORDS_APP_SYSTEM_BYTE_SOURCE_H_
#define RECORDS_APP_SYSTEM_BYTE_SOURCE_H_

#include <cstddef>

namespace records_app {

class byte_source {
 public:
  virtual ~byte_source() = default;

  // Up to `size` bytes; 0 at the end of the bytes, -1 on a read error.
  virtual std::ptrdiff_t read_some(char* buffer, std::size_t size) = 0;
};

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_BYTE_SOURCE_H_
