#pragma once
// Memory an allocator of our own keeps but has not handed out: under AddressSanitizer it is
// poisoned, so that an overrun into it or a use after its free is caught as in malloc's blocks.
// Without the sanitizer both are nothing.
#include <cstddef>

#include "platform/core/Types.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

// Whether poisoned memory is checked: code may then copy what it would hand out in place into a
// block of its own, so that reading past it is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryChecked = true;
#else
constexpr bool kMemoryChecked = false;
#endif

// Whether such copies are made now: under the checker unless a test turns them off, so that the
// in-place path runs under the checker too.
LIRANO_EXPORT bool CopiesForChecking();
LIRANO_EXPORT void SetCopiesForChecking(bool bOn);

inline void PoisonMemory(void* p, size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_poison_memory_region(p, n);
#else
    (void)p, (void)n;
#endif
}

inline void UnpoisonMemory(void* p, size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(p, n);
#else
    (void)p, (void)n;
#endif
}

}  // namespace platform
