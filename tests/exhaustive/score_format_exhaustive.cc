// Checks the score column's text for every one of the 2^32 float bit
// patterns, on every processor the process may use. Each pattern's text is
// worked out by the big-number path, which must give a text for every
// value; wherever the fast paths give one too, the two must be the same.
// put_score is the fast paths' text, or the big numbers' where they give
// none, so every text the table can show is checked. It takes minutes, so
// its CTest test carries the label `exhaustive`, which the test presets
// leave out; .ci/run runs it, and so can anyone after changing
// output/score_format.cc:
//
//   ctest --test-dir build/release -L exhaustive
//
// Exit status 0 when every text agrees. The unit tests check a sample.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "output/score_format.h"
#include "tests/support/usable_processors.h"

namespace {

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint64_t kSlice = std::uint64_t{1} << 24;

std::atomic<std::uint64_t> next_slice{0};
std::atomic<std::uint64_t> mismatches{0};
std::atomic<std::uint64_t> by_fast_paths{0};

void check_slices() {
  std::uint64_t fast_count = 0;
  for (;;) {
    std::uint64_t first = next_slice.fetch_add(kSlice);
    if (first >= kPatterns) break;
    for (std::uint64_t bits = first; bits < first + kSlice; ++bits) {
      float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      char fast[records_app::kScoreRoom];
      char exact[records_app::kScoreRoom];
      std::size_t exact_length =
          records_app::put_score_by_big_numbers(value, exact);
      std::size_t fast_length =
          records_app::put_score_by_fast_paths(value, fast);
      if (exact_length < 6 || exact_length > records_app::kLongestScore) {
        if (mismatches.fetch_add(1) < 20) {
          std::printf("0x%08llx: big numbers give %zu bytes\n",
                      static_cast<unsigned long long>(bits), exact_length);
        }
        continue;
      }
      if (fast_length == 0) continue;
      ++fast_count;
      if ((fast_length != exact_length ||
           std::memcmp(fast, exact, exact_length) != 0) &&
          mismatches.fetch_add(1) < 20) {
        std::printf("0x%08llx: \"%.*s\", big numbers give \"%.*s\"\n",
                    static_cast<unsigned long long>(bits),
                    static_cast<int>(fast_length), fast,
                    static_cast<int>(exact_length), exact);
      }
    }
  }
  by_fast_paths += fast_count;
}

}  // namespace

int main() {
  unsigned count = records_app::testing::usable_processors();
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(check_slices);
  for (std::thread& t : threads) t.join();
  std::printf(
      "%llu of %llu float bit patterns differ (%llu by the fast paths, the "
      "rest by the big numbers alone)\n",
      static_cast<unsigned long long>(mismatches.load()),
      static_cast<unsigned long long>(kPatterns),
      static_cast<unsigned long long>(by_fast_paths.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
