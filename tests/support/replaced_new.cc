#include "tests/support/replaced_new.h"

#include <cstdlib>
#include <new>

#include "system/huge_pages.h"

namespace records_app::testing {

// Constant-initialised: allocations made before main consult it too.
constinit injected_failure allocation_failure;

bool refuses_allocation(std::size_t size) noexcept {
  injected_failure& f = allocation_failure;
  if (!f.armed || f.exempt > 0 || size < f.smallest) return false;
  if (f.once) f.armed = false;
  ++f.refused;
  return true;
}

}  // namespace records_app::testing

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

// The blocks of huge pages come from operator new as well, before main
// maps the first, so that they fail as it does.
namespace {
[[maybe_unused]] const bool plain_blocks =
    (records_app::use_plain_allocation(), true);
}  // namespace
