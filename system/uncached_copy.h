// Copies into memory that another processor reads next, past this
// processor's cache. Bytes written the ordinary way stay in the writer's
// cache; once another processor has read them, writing over them again
// takes each line back from it, one at a time, and on a virtual machine
// that costs more than making the bytes. Stores that go straight to memory
// (non-temporal stores) take no line into the cache and leave none behind.

#ifndef RECORDS_APP_SYSTEM_UNCACHED_COPY_H_
#define RECORDS_APP_SYSTEM_UNCACHED_COPY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace records_app {

// Copies `size` bytes from `from`, 16-byte aligned, to `to`. Straight to
// memory where the processor has such stores and `to` and `size` are
// multiples of 16 bytes; otherwise as memcpy does. Before another thread
// is told of the bytes, finish_uncached_copies() must be called.
inline void uncached_copy(char* to, const char* from, std::size_t size) {
#if defined(__SSE2__)
  if (reinterpret_cast<std::uintptr_t>(to) % 16 == 0 && size % 16 == 0) {
    for (std::size_t i = 0; i < size; i += 16) {
      _mm_stream_si128(
          reinterpret_cast<__m128i*>(to + i),
          _mm_load_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    return;
  }
#endif
  std::memcpy(to, from, size);
}

// Orders the copies before every later store: such stores are not kept in
// order with the others, and a mutex's release does not wait for them.
inline void finish_uncached_copies() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace records_app

#endif  // RECORDS_APP_SYSTEM_UNCACHED_COPY_H_
