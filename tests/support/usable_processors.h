// How many processors this process may run on: those of its affinity mask,
// which a machine's share (taskset, a container's CPU set) narrows, where
// std::thread::hardware_concurrency() counts every processor of the machine.
// 1 where the system does not say.

#ifndef RECORDS_APP_TESTS_SUPPORT_USABLE_PROCESSORS_H_
#define RECORDS_APP_TESTS_SUPPORT_USABLE_PROCESSORS_H_

#include <bit>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace records_app::testing {

inline unsigned usable_processors() {
  int count = 0;
#if defined(_WIN32)
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask,
                             &system_mask)) {
    count = std::popcount(static_cast<unsigned long long>(process_mask));
  }
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
#endif
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace records_app::testing

#endif  // RECORDS_APP_TESTS_SUPPORT_USABLE_PROCESSORS_H_
