#include "system/page_warmer.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <new>
#include <system_error>

namespace records_app {

void page_warmer::warm(void* pages, std::size_t size) noexcept {
  wait();
#ifdef MADV_POPULATE_WRITE
  // Linux 5.14 and later: the kernel makes the pages, writable, as a write
  // fault would, and leaves their bytes as they are. The thread touches no
  // byte itself, so it shares none with the caller. An older kernel refuses
  // the call, and the pages are made on first touch.
  try {
    thread_ = std::thread(
        [pages, size] { (void)::madvise(pages, size, MADV_POPULATE_WRITE); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
#else
  (void)pages;
  (void)size;
#endif
}

void page_warmer::wait() noexcept {
  if (thread_.joinable()) thread_.join();
}

}  // namespace records_app
