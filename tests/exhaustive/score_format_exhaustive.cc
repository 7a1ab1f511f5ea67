// Checks the score column's fast paths against its big-number path for
// every one of the 2^32 float bit patterns, on every processor the process
// may use. It takes about a minute where there are many and several on
// two, so its CTest test carries the label `exhaustive`, which the test
// presets leave out; .ci/run runs it, and so can anyone after changing
// output/score_format.cc:
//
//   ctest --test-dir build/release -L exhaustive
//
// Exit status 0 when every text agrees. The unit tests check a sample.

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "output/score_format.h"
#include "tests/support/usable_processors.h"

namespace {

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint64_t kSlice = std::uint64_t{1} << 24;

std::atomic<std::uint64_t> next_slice{0};
std::atomic<std::uint64_t> mismatches{0};

void check_slices() {
  for (;;) {
    std::uint64_t first = next_slice.fetch_add(kSlice);
    if (first >= kPatterns) return;
    for (std::uint64_t bits = first; bits < first + kSlice; ++bits) {
      float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      std::string fast = records_app::format_score(value);
      std::string exact = records_app::format_score_by_big_numbers(value);
      if (fast != exact && mismatches.fetch_add(1) < 20) {
        std::printf("0x%08llx: \"%s\", big numbers give \"%s\"\n",
                    static_cast<unsigned long long>(bits), fast.c_str(),
                    exact.c_str());
      }
    }
  }
}

}  // namespace

int main() {
  unsigned count = records_app::testing::usable_processors();
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(check_slices);
  for (std::thread& t : threads) t.join();
  std::printf("%llu of %llu float bit patterns differ\n",
              static_cast<unsigned long long>(mismatches.load()),
              static_cast<unsigned long long>(kPatterns));
  return mismatches.load() == 0 ? 0 : 1;
}
