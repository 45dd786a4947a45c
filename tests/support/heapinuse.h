// The bytes the process's heap has handed out and not taken back, for tests
// that show a block is freed: glibc's count (the main arena and the blocks
// it maps on their own), or the sanitizer allocator's own count in a
// sanitizer build, where glibc's allocator is not used.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTROVAN_TEST_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTROVAN_TEST_SANITIZER_HEAP 1
#endif
#endif

#ifdef KESTROVAN_TEST_SANITIZER_HEAP
// The sanitizer runtime's count (declared here: not every compiler installs
// its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace KestrovanTest {

inline size_t heapBytesInUse() {
#ifdef KESTROVAN_TEST_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace KestrovanTest
