#include "system/page_warmer.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "system/huge_pages.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace records_app {
namespace {

constexpr std::size_t kSize = 2 * kHugePageSize;

#if defined(MADV_POPULATE_WRITE)
// How many of the ordinary pages of the `size` bytes at `pages` are made.
std::size_t resident_pages(void* pages, std::size_t size) {
  std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in_core(size / page);
  if (::mincore(pages, size, in_core.data()) != 0) return 0;
  std::size_t count = 0;
  for (unsigned char c : in_core) count += c & 1;
  return count;
}
#endif

// The warming leaves every byte as it was, those written before it and the
// zeros never touched, and where the system makes pages on request, all of
// them are made once it is over.
TEST(PageWarmer, MakesThePagesAndKeepsTheirBytes) {
  auto* bytes = static_cast<unsigned char*>(map_huge_pages(kSize));
  ASSERT_NE(bytes, nullptr);
  std::memset(bytes + 100, 0x5a, 5000);
  {
    page_warmer warmer;
    warmer.warm(bytes, kSize);
    warmer.wait();
#if defined(MADV_POPULATE_WRITE)
    int probe = ::madvise(bytes, 4096, MADV_POPULATE_WRITE);
    if (probe == 0) {
      std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      EXPECT_EQ(resident_pages(bytes, kSize), kSize / page);
    }
#endif
  }
  for (std::size_t i = 0; i < kSize; ++i) {
    ASSERT_EQ(bytes[i], i >= 100 && i < 5100 ? 0x5a : 0) << i;
  }
  unmap_huge_pages(bytes, kSize);
}

// A warming waits for the one before; waiting with none started, or twice,
// returns at once; the destructor waits for the last.
TEST(PageWarmer, OneWarmingAtATime) {
  void* first = map_huge_pages(kSize);
  void* second = map_huge_pages(kSize);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  {
    page_warmer warmer;
    warmer.wait();
    warmer.warm(first, kSize);
    warmer.warm(second, kSize);
    warmer.wait();
    warmer.wait();
    warmer.warm(first, kSize);
  }
  unmap_huge_pages(first, kSize);
  unmap_huge_pages(second, kSize);
}

}  // namespace
}  // namespace records_app
