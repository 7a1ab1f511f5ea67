// Memory in whole huge pages, for the large blocks of a long list of records.
// Touching memory costs a page fault per page; a huge page takes one fault
// where ordinary pages take 512, and the list of records is most of what the
// program touches.

#ifndef RECORDS_APP_SYSTEM_HUGE_PAGES_H_
#define RECORDS_APP_SYSTEM_HUGE_PAGES_H_

#include <cstddef>

namespace records_app {

// The huge page of x86-64, and of arm64 with 4 KiB pages. Where the system's
// is another size, or it has none, the memory is ordinary pages.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// `size` bytes of zeros, a multiple of kHugePageSize, aligned to
// block_alignment() and, where the system takes such a request, marked
// for huge pages. Gives nullptr when memory has run out.
void* map_block(std::size_t size) noexcept;

// Gives back what map_block gave, with the size it was asked for.
void unmap_block(void* pages, std::size_t size) noexcept;

// What map_block aligns to: kHugePageSize where the system backs
// memory with huge pages, its own allocation unit where it has none, and
// operator new's after use_plain_allocation().
std::size_t block_alignment() noexcept;

// From this call on, map_block takes its memory from operator new
// (nothrow) instead of the system, so that a test that replaces
// operator new can make it fail like any other allocation. For the rest of
// the process: called before the first block is mapped, so that every block
// is given back the way it was taken.
void use_plain_allocation() noexcept;

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_HUGE_PAGES_H_
