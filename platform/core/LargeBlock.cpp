#include "platform/core/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr size_t kLargeBlockHugePage = 2 << 20;

size_t RoundToHugePages(size_t n) { return (n + kLargeBlockHugePage - 1) / kLargeBlockHugePage * kLargeBlockHugePage; }

// The sanitizers guard the edges of what the ordinary allocator hands out; a mapping of our
// own would hide an overrun from them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLargeBlockMappings = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLargeBlockMappings = false;
#else
constexpr bool kLargeBlockMappings = true;
#endif
#else
constexpr bool kLargeBlockMappings = true;
#endif

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (!kLargeBlockMappings || bytes < kLargeBlockMin) return std::calloc(1, bytes);
    if (bytes > SIZE_MAX - 2 * kLargeBlockHugePage) return nullptr;
    // Mapped with a huge page of slack, then trimmed to an aligned start and a whole number of
    // huge pages.
    const size_t size = RoundToHugePages(bytes);
    void* raw = mmap(nullptr, size + kLargeBlockHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = (uintptr_t)raw;
    const uintptr_t aligned = RoundToHugePages(start);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size + kLargeBlockHugePage;
    if (end > aligned + size) munmap((void*)(aligned + size), end - (aligned + size));
    // Only advice: without huge pages the block is the same memory in small pages.
    madvise((void*)aligned, size, MADV_HUGEPAGE);
    return (void*)aligned;
}

void FreeLargeBlock(void* block, size_t bytes) {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (!kLargeBlockMappings || bytes < kLargeBlockMin) {
        std::free(block);
        return;
    }
    munmap(block, RoundToHugePages(bytes));
}

CLargeBytes::CLargeBytes(const void* data, size_t size) {
    if (size == 0) return;
    m_pBytes = static_cast<char*>(AllocateLargeBlock(size));
    if (!m_pBytes) throw std::bad_alloc();
    std::memcpy(m_pBytes, data, size);
    m_nSize = size;
}

CLargeBytes::CLargeBytes(CLargeBytes&& other) noexcept
    : m_pBytes(std::exchange(other.m_pBytes, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)) {}

CLargeBytes& CLargeBytes::operator=(CLargeBytes&& other) noexcept {
    if (this == &other) return *this;
    FreeLargeBlock(m_pBytes, m_nSize);
    m_pBytes = std::exchange(other.m_pBytes, nullptr);
    m_nSize = std::exchange(other.m_nSize, 0);
    return *this;
}

CLargeBytes::~CLargeBytes() { FreeLargeBlock(m_pBytes, m_nSize); }

}  // namespace platform
