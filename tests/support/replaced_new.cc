#include "tests/support/replaced_new.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "system/huge_pages.h"

namespace {

void* allocate(std::size_t size) noexcept {
  if (records_app::testing::refuses_allocation(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Kept out of line: inlined, GCC takes the free() in them for a mismatch with
// the operator new it knows.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size,
                                     const std::nothrow_t&) noexcept {
  return allocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size,
                                       const std::nothrow_t&) noexcept {
  return allocate(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p,
                                       const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p,
                                         const std::nothrow_t&) noexcept {
  std::free(p);
}

// In place of system/huge_pages.cc, which this executable then does not link.
// The blocks keep their alignment, though nothing in the tests needs it.
void* records_app::map_huge_pages(std::size_t size) noexcept {
  if (records_app::testing::refuses_allocation(size)) return nullptr;
  void* pages =
      ::operator new (size, std::align_val_t{kHugePageSize}, std::nothrow);
  if (pages != nullptr) std::memset(pages, 0, size);
  return pages;
}
void records_app::unmap_huge_pages(void* pages, std::size_t /*size*/) noexcept {
  ::operator delete (pages, std::align_val_t{kHugePageSize});
}
