#include "platform/core/LargeBlock.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/MemoryPoison.h"

namespace platform {
namespace {

constexpr size_t kLargeBlockHugePage = 2 << 20;

size_t RoundToHugePages(size_t n) { return (n + kLargeBlockHugePage - 1) / kLargeBlockHugePage * kLargeBlockHugePage; }

// The bytes past what was asked for, and a block given back, are poisoned: an overrun or a use
// after the free is caught as in the ordinary allocator's blocks.
void Unmap(void* block, size_t size) {
    UnpoisonMemory(block, size);  // the addresses may be mapped again by anyone
    munmap(block, size);
}

// The mappings handed out, by address, and those given back, waiting for the next table that
// fits: the start builds one table set after another (stocks, then futures) and again on a new
// login, and memory touched once costs nothing the second time. Any thread may give one back.
class CBlockMappings {
public:
    // A kept mapping of at least `size` bytes and at most twice that, or null; *pMapped its size.
    void* Reuse(size_t size, size_t* pMapped) {
        std::lock_guard<std::mutex> guard(m_Lock);
        size_t best = m_Kept.size();
        for (size_t i = 0; i < m_Kept.size(); ++i) {
            const size_t have = m_Kept[i].second;
            if (have >= size && have <= 2 * size && (best == m_Kept.size() || have < m_Kept[best].second)) best = i;
        }
        if (best == m_Kept.size()) return nullptr;
        const auto kept = m_Kept[best];
        m_Kept.erase(m_Kept.begin() + (long)best);
        m_nKeptBytes -= kept.second;
        if (!Note(kept.first, kept.second)) {
            Unmap(kept.first, kept.second);
            return nullptr;
        }
        *pMapped = kept.second;
        return kept.first;
    }
    bool Note(void* block, size_t size) {
        try {
            m_Live.emplace(block, size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    bool NoteLocked(void* block, size_t size) {
        std::lock_guard<std::mutex> guard(m_Lock);
        return Note(block, size);
    }
    // Kept for reuse while the kept ones stay under their limit, else unmapped.
    void GiveBack(void* block) {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto it = m_Live.find(block);
        if (it == m_Live.end()) return;  // not one of ours: nothing safe to do
        const size_t size = it->second;
        m_Live.erase(it);
        if (m_nKeptBytes + size <= kKeepBytes) {
            try {
                m_Kept.emplace_back(block, size);
                m_nKeptBytes += size;
                PoisonMemory(block, size);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        Unmap(block, size);
    }

private:
    static constexpr size_t kKeepBytes = 32 << 20;
    std::mutex m_Lock;
    std::unordered_map<void*, size_t> m_Live;
    std::vector<std::pair<void*, size_t>> m_Kept;
    size_t m_nKeptBytes { 0 };
};

CBlockMappings& Mappings() {
    static CBlockMappings* mappings = new CBlockMappings;  // blocks may come back during static destruction
    return *mappings;
}

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlockMin) return std::malloc(bytes);
    if (bytes > SIZE_MAX - 2 * kLargeBlockHugePage) return nullptr;
    const size_t size = RoundToHugePages(bytes);
    size_t mapped = 0;
    if (void* kept = Mappings().Reuse(size, &mapped)) {
        UnpoisonMemory(kept, bytes);
        PoisonMemory((char*)kept + bytes, mapped - bytes);
        return kept;
    }
    // Mapped with a huge page of slack, then trimmed to an aligned start and a whole number of
    // huge pages.
    void* raw = mmap(nullptr, size + kLargeBlockHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = (uintptr_t)raw;
    const uintptr_t aligned = RoundToHugePages(start);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size + kLargeBlockHugePage;
    if (end > aligned + size) munmap((void*)(aligned + size), end - (aligned + size));
    // Only advice: without huge pages the block is the same memory in small pages.
    madvise((void*)aligned, size, MADV_HUGEPAGE);
    if (!Mappings().NoteLocked((void*)aligned, size)) {
        munmap((void*)aligned, size);
        return nullptr;
    }
    PoisonMemory((char*)aligned + bytes, size - bytes);
    return (void*)aligned;
}

void FreeLargeBlock(void* block, size_t bytes) {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlockMin) {
        std::free(block);
        return;
    }
    Mappings().GiveBack(block);
}

void KeepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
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
