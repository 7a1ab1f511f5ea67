// Memory in whole huge pages, for the large blocks of a long list of records.
// Touching memory costs a page fault per page; a huge page takes one fault
// where ordinary pages take 512, and the list of records is most of what the
// program touches.
//
// The two calls are alone in huge_pages.cc, so that a test executable can
// link its own in their place and make one fail, as the out-of-memory tests
// do (tests/support/replaced_new.cc).

#ifndef RECORDS_APP_SYSTEM_HUGE_PAGES_H_
#define RECORDS_APP_SYSTEM_HUGE_PAGES_H_

#include <cstddef>

namespace records_app {

// The huge page of x86-64, and of arm64 with 4 KiB pages. Where the system's
// is another size, or it has none, the memory is ordinary pages.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// `size` bytes of zeros, a multiple of kHugePageSize. On a POSIX system they
// are aligned to kHugePageSize and, where the system takes such a request
// (Linux's madvise), marked for huge pages; on Windows they are ordinary
// pages, aligned to those. Gives nullptr when memory has run out.
void* map_huge_pages(std::size_t size) noexcept;

// Gives back what map_huge_pages gave, with the size it was asked for.
void unmap_huge_pages(void* pages, std::size_t size) noexcept;

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_HUGE_PAGES_H_
