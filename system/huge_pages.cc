/*
 * Hands out zeroed blocks from the system or from operator new, as one process-wide flag says;
 * mapping, release and alignment all read it, so a block must be released under the setting it was
 * mapped under.
 */
#include "system/huge_pages.h"

#include <cstring>
#include <new>

#include "system/platform.h"

namespace records_app {

namespace {

// Not atomic, so it is set before other threads call in here.
bool plain_allocation = false;

}  // namespace

void* map_block(std::size_t size) noexcept {
  if (plain_allocation) {
    void* pages = ::operator new(size, std::nothrow);
    // operator new leaves the bytes indeterminate, and callers count on zeros.
    if (pages != nullptr) std::memset(pages, 0, size);
    return pages;
  }
  return platform::map_block(size, kHugePageSize);
}

void unmap_block(void* pages, std::size_t size) noexcept {
  if (plain_allocation) {
    ::operator delete(pages);
  } else {
    platform::unmap_block(pages, size);
  }
}

std::size_t block_alignment() noexcept {
  return plain_allocation ? __STDCPP_DEFAULT_NEW_ALIGNMENT__
                          : platform::block_alignment(kHugePageSize);
}

void use_plain_allocation() noexcept { plain_allocation = true; }

}  // namespace records_app
