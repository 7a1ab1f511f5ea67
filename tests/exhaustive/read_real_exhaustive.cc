// Checks the fast path for short decimals (read_short_decimal, which both
// the console and the data file's reader take) against the exact path over
// its whole domain: every mantissa from 0 to 2^24 with 0 to 10 digits after
// the point. Each decimal is read by read_real as typed, then again with
// "e0" behind it, which sends it down the exact path, on every processor
// the process may use. Optimised, it takes about half a minute on two
// processors, so it runs with the other tests of the release and windows
// builds. The sanitize build leaves it out: instrumented it takes many
// minutes, and this is arithmetic on values the unit tests already run
// under the sanitizers.
//
// Exit status 0 when every value agrees. The unit tests check a sample.

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/console_reading.h"
#include "tests/support/usable_processors.h"
#include "tests/unit/session.h"

namespace {

constexpr std::uint64_t kMantissas = (std::uint64_t{1} << 24) + 1;
constexpr int kMostDecimals = 10;
constexpr std::uint64_t kSlice = 1 << 18;
constexpr std::uint64_t kSlicesPerCount = (kMantissas + kSlice - 1) / kSlice;

std::atomic<std::uint64_t> next_slice{0};
std::atomic<std::uint64_t> mismatches{0};
std::atomic<std::uint64_t> checked{0};

// `mantissa` with the point `decimals` digits from its end: 5 and 3 give
// "0.005".
void append_decimal(std::string& out, std::uint64_t mantissa, int decimals) {
  char digits[24];
  auto count = static_cast<int>(
      std::to_chars(digits, digits + sizeof digits, mantissa).ptr - digits);
  int total = std::max(count, decimals + 1);
  for (int i = 0; i < total; ++i) {
    if (decimals > 0 && i == total - decimals) out.push_back('.');
    int from_end = total - i;
    out.push_back(from_end > count ? '0' : digits[count - from_end]);
  }
}

void check_slices() {
  using records_app::console;
  for (;;) {
    std::uint64_t slice = next_slice.fetch_add(1);
    if (slice >= kSlicesPerCount * (kMostDecimals + 1)) return;
    int decimals = static_cast<int>(slice / kSlicesPerCount);
    std::uint64_t first = slice % kSlicesPerCount * kSlice;
    std::uint64_t last = std::min(first + kSlice, kMantissas);
    std::string input;
    for (std::uint64_t m = first; m < last; ++m) {
      std::size_t start = input.size();
      append_decimal(input, m, decimals);
      std::size_t length = input.size() - start;
      input.push_back(' ');
      input.append(input, start, length);
      input.append("e0\n");
    }
    records_app::testing::memory_source in(input);
    records_app::testing::memory_sink out;
    console con(in, out);
    for (std::uint64_t m = first; m < last; ++m) {
      std::optional<float> fast = records_app::read_real(con);
      std::optional<float> exact = records_app::read_real(con);
      if (!fast || !exact) {
        std::printf("input ended early at %llu, %d decimals\n",
                    static_cast<unsigned long long>(m), decimals);
        mismatches.fetch_add(1);
        break;
      }
      if (std::bit_cast<std::uint32_t>(*fast) !=
              std::bit_cast<std::uint32_t>(*exact) &&
          mismatches.fetch_add(1) < 20) {
        std::printf("%llu with %d decimals: %a, the exact path gives %a\n",
                    static_cast<unsigned long long>(m), decimals, *fast,
                    *exact);
      }
    }
    checked.fetch_add(last - first);
  }
}

}  // namespace

int main() {
  unsigned count = records_app::testing::usable_processors();
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(check_slices);
  for (std::thread& t : threads) t.join();
  std::printf("%llu of %llu decimals differ\n",
              static_cast<unsigned long long>(mismatches.load()),
              static_cast<unsigned long long>(checked.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
