#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/core/HeapReserve.h"

namespace {

// The sanitizers' allocators are their own: what the heap keeps is theirs to decide.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapIsTheSanitizers = true;
#else
constexpr bool kHeapIsTheSanitizers = false;
#endif

// Whether every whole page of the block is in memory: written once, it costs no fault when touched.
bool HeapBlockResident(const void* p, size_t size) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    const uintptr_t first = ((uintptr_t)p + page - 1) / page * page;
    const uintptr_t end = ((uintptr_t)p + size) / page * page;
    std::vector<unsigned char> pages((end - first) / page);
    if (pages.empty() || mincore((void*)first, end - first, pages.data()) != 0) return false;
    for (unsigned char in : pages)
        if (!(in & 1)) return false;
    return true;
}

TEST(HeapReserveTest, TheStartsHeapIsWrittenAheadAndGivenToTheNextBlocks) {
    if (kHeapIsTheSanitizers) GTEST_SKIP() << "the sanitizer's allocator is its own";
    // Larger than any block the tests before gave back, so that only the prepared memory holds it.
    constexpr size_t kPrepared = 48u << 20, kBlock = 40u << 20;
    platform::PrepareStartMemory(kPrepared, 0);
    // The pages are written on a thread: the block is taken until it finds them given back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool resident = false;
    while (!resident && std::chrono::steady_clock::now() < deadline) {
        void* block = std::malloc(kBlock);
        ASSERT_NE(block, nullptr);
        resident = HeapBlockResident(block, kBlock);
        std::free(block);
        if (!resident) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(resident);
}

}  // namespace
