// The global operator new and delete, replaced so that a test can make an
// allocation fail; the huge pages of system/huge_pages.h are switched to
// operator new (use_plain_allocation) to fail with it. An executable that
// links replaced_new.cc defines refuses_allocation(), which says for each
// allocation whether it fails: operator new then throws std::bad_alloc, and
// the nothrow form and map_block give nullptr, as when memory has run
// out.

#ifndef RECORDS_APP_TESTS_SUPPORT_REPLACED_NEW_H_
#define RECORDS_APP_TESTS_SUPPORT_REPLACED_NEW_H_

#include <cstddef>

namespace records_app::testing {

bool refuses_allocation(std::size_t size) noexcept;

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_REPLACED_NEW_H_
