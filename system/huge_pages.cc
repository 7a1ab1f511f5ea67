#include "system/huge_pages.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <cstdint>
#include <limits>

namespace records_app {

#ifdef _WIN32

// Windows has no transparent huge pages: its large pages need the "lock
// pages in memory" privilege, which a user does not hold by default, and are
// locked in memory as soon as they are allocated. The blocks are ordinary
// pages, committed now and made on first touch; with no huge page to fit,
// they need no alignment past the system's own.
void* map_huge_pages(std::size_t size) noexcept {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmap_huge_pages(void* pages, std::size_t /*size*/) noexcept {
  VirtualFree(pages, 0, MEM_RELEASE);
}

#else

#if !defined(MAP_ANONYMOUS) && defined(MAP_ANON)
#define MAP_ANONYMOUS MAP_ANON
#endif

void* map_huge_pages(std::size_t size) noexcept {
  // The system backs a huge page only where a whole aligned one lies in the
  // mapping, and mmap need align only to an ordinary page (newer Linux
  // kernels align a large mapping themselves, and then only the tail goes).
  // One huge page more is mapped, and what lies outside the aligned piece is
  // given back at once: it was never touched, and the mapping keeps no more
  // address space or commitment than the block itself.
  if (size > std::numeric_limits<std::size_t>::max() - kHugePageSize) {
    return nullptr;
  }
  std::size_t mapped = size + kHugePageSize;
  void* start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  char* base = static_cast<char*>(start);
  std::size_t past = reinterpret_cast<std::uintptr_t>(base) % kHugePageSize;
  std::size_t lead = past == 0 ? 0 : kHugePageSize - past;
  char* pages = base + lead;
  if (lead > 0) ::munmap(base, lead);
  ::munmap(pages + size, mapped - lead - size);
#ifdef MADV_HUGEPAGE
  // Asked for before the first touch, which is when the pages are made.
  // Only a hint: where huge pages are off, or none is free, the kernel
  // gives ordinary pages, and the memory is the same.
  (void)::madvise(pages, size, MADV_HUGEPAGE);
#endif
  return pages;
}

void unmap_huge_pages(void* pages, std::size_t size) noexcept {
  ::munmap(pages, size);
}

#endif

}  // namespace records_app
