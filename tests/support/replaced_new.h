// The global operator new and delete, replaced so that a test can make an
// allocation fail; the huge pages of system/huge_pages.h are switched to
// operator new (use_plain_allocation) to fail with it. A test says through
// `allocation_failure` which allocations fail: operator new then throws
// std::bad_alloc, and the nothrow form and map_block give nullptr, as
// when memory has run out.

#ifndef RECORDS_APP_TESTS_SUPPORT_REPLACED_NEW_H_
#define RECORDS_APP_TESTS_SUPPORT_REPLACED_NEW_H_

#include <cstddef>

namespace records_app::testing {

// While `armed`, an allocation of at least `smallest` bytes fails, unless
// `exempt` is above 0 (a test's own bookkeeping). With `once`, the first
// refusal disarms, so that exactly one allocation fails; without it, every
// one does, as when memory has run out for good. `refused` counts them.
struct injected_failure {
  bool armed = false;
  bool once = false;
  std::size_t smallest = 0;
  int exempt = 0;
  int refused = 0;
};
extern injected_failure allocation_failure;

// Whether the allocation of `size` bytes now made fails, and counts it.
bool refuses_allocation(std::size_t size) noexcept;

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_REPLACED_NEW_H_
