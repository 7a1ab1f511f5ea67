// Makes the pages of a block of memory while the caller goes on: a list that
// grows by large blocks has the next one's pages made on another processor,
// and not by the page faults of its first writes.

#ifndef RECORDS_APP_SYSTEM_PAGE_WARMER_H_
#define RECORDS_APP_SYSTEM_PAGE_WARMER_H_

#include <cstddef>
#include <thread>

namespace records_app {

class page_warmer {
 public:
  page_warmer() = default;
  ~page_warmer() { wait(); }
  page_warmer(const page_warmer&) = delete;
  page_warmer& operator=(const page_warmer&) = delete;

  // Starts making the pages of the `size` bytes at `pages`, which stay
  // mapped, and which nothing reads or writes, until wait() returns. Their
  // bytes are not changed. Waits for the warming before first. Does nothing
  // where the system cannot be asked to make pages, or no thread starts:
  // the pages are then made as they are touched, as they would have been.
  void warm(void* pages, std::size_t size) noexcept;

  // Returns once the warming started last, if any, is over.
  void wait() noexcept;

 private:
  std::thread thread_;
};

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_PAGE_WARMER_H_
