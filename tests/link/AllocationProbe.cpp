// Counts the largest single allocation of the process and reads its resident memory, so that a
// test can show that a length claimed by a peer is not allocated before its bytes arrive.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "tests/link/AllocationProbe.h"

namespace {
std::atomic<size_t> g_nLargest { 0 };
}

void ResetLargestAllocation() { g_nLargest = 0; }
size_t LargestAllocation() { return g_nLargest; }

size_t ResidentBytes() {
    unsigned long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%lu %lu", &size, &resident) != 2) resident = 0;
    std::fclose(f);
    return (size_t)resident * (size_t)sysconf(_SC_PAGESIZE);
}

namespace {

void* Allocate(std::size_t n) {
    size_t seen = g_nLargest.load(std::memory_order_relaxed);
    while (n > seen && !g_nLargest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    return std::malloc(n ? n : 1);
}

}  // namespace

// Every form that frees through the operator delete below allocates here too (new (nothrow)
// included), so the memory checker sees matching pairs.
void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
