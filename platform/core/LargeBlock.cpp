#include "platform/core/LargeBlock.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/MemoryPoison.h"

namespace platform {
namespace {

constexpr size_t kLargeBlockHugePage = 2 << 20;
// Blocks are carved from the memory kept in pieces of this, where each took whole huge pages: a
// start's tables of a few hundred kilobytes each left most of theirs unused (34 MiB for 18 MB).
constexpr size_t kGranule = 64 << 10;

size_t RoundToHugePages(size_t n) { return (n + kLargeBlockHugePage - 1) / kLargeBlockHugePage * kLargeBlockHugePage; }
size_t RoundToGranules(size_t n) { return (n + kGranule - 1) / kGranule * kGranule; }

// The bytes past what was asked for, and a block given back, are poisoned: an overrun or a use
// after the free is caught as in the ordinary allocator's blocks.
void Unmap(void* block, size_t size) {
    UnpoisonMemory(block, size);  // the addresses may be mapped again by anyone
    munmap(block, size);
}

// The blocks handed out, by address, and the memory kept for the next ones in pieces, each as
// long as it runs on in the address space: the start builds one table set after another (stocks,
// then futures) and again on a new login, and memory touched once costs nothing the second time.
// Any thread may give a block back.
class CBlockMappings {
public:
    // `size` bytes (whole granules) from the smallest kept piece that holds them, or null.
    void* Reuse(size_t size) {
        std::lock_guard<std::mutex> guard(m_Lock);
        size_t best = m_Kept.size();
        for (size_t i = 0; i < m_Kept.size(); ++i) {
            const size_t have = m_Kept[i].second;
            if (have >= size && (best == m_Kept.size() || have < m_Kept[best].second)) best = i;
        }
        if (best == m_Kept.size()) return nullptr;
        auto& [piece, have] = m_Kept[best];
        char* block = static_cast<char*>(piece);
        if (have > size) {
            piece = block + size;
            have -= size;
        } else {
            m_Kept.erase(m_Kept.begin() + (long)best);
        }
        m_nKeptBytes -= size;
        if (!Note(block, size)) {
            KeepLocked(block, size);
            return nullptr;
        }
        return block;
    }
    bool Note(void* block, size_t size) {
        try {
            m_Live.emplace(block, LiveBlock { size, 1 });
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_nLargest = std::max(m_nLargest, size);
        return true;
    }
    // One more owner of a live block of at least `bytes`; false when `block` begins none.
    bool Share(const void* block, size_t bytes) {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto it = m_Live.find(const_cast<void*>(block));
        if (it == m_Live.end() || it->second.size < bytes) return false;
        ++it->second.owners;
        return true;
    }
    // A block of `size` at the head of a fresh mapping of `mapped`, whose rest is kept (as far
    // as the limit leaves room) for the next blocks.
    bool NoteFresh(void* block, size_t size, size_t mapped) {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!Note(block, size)) return false;
        if (mapped > size) KeepLocked(static_cast<char*>(block) + size, mapped - size);
        return true;
    }
    // Kept for reuse while the kept ones stay under their limit, else unmapped; a block with
    // another owner stays his.
    void GiveBack(void* block) {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto it = m_Live.find(block);
        if (it == m_Live.end()) return;  // not one of ours: nothing safe to do
        if (--it->second.owners > 0) return;
        const size_t size = it->second.size;
        m_Live.erase(it);
        KeepLocked(block, size);
    }
    // Memory just prepared, kept (as far as the limit leaves room) for the next blocks at once.
    void Keep(void* block, size_t size) {
        std::lock_guard<std::mutex> guard(m_Lock);
        KeepLocked(block, size);
    }
    size_t KeptBytes() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_nKeptBytes;
    }
    // What is kept from now on, at most; what is kept beyond it now is unmapped, from the ends
    // of the longest pieces.
    void LimitKept(size_t limit) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_nKeepLimit = limit;
        std::sort(m_Kept.begin(), m_Kept.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        while (m_nKeptBytes > m_nKeepLimit && !m_Kept.empty()) {
            auto& [block, size] = m_Kept.back();
            const size_t cut = std::min(size, m_nKeptBytes - m_nKeepLimit);
            Unmap(static_cast<char*>(block) + size - cut, cut);
            m_nKeptBytes -= cut;
            if ((size -= cut) == 0) m_Kept.pop_back();
        }
    }
    // The largest block handed out so far.
    size_t Largest() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_nLargest;
    }
    static constexpr size_t kKeepBytes = 48 << 20;

private:
    // Joined to a kept piece it continues or that continues it; what the limit leaves no room
    // for is unmapped.
    void KeepLocked(void* block, size_t size) {
        const size_t room = m_nKeptBytes < m_nKeepLimit ? m_nKeepLimit - m_nKeptBytes : 0;
        if (size > room) {
            Unmap(static_cast<char*>(block) + room, size - room);
            size = room;
        }
        if (size == 0) return;
        PoisonMemory(block, size);
        char* begin = static_cast<char*>(block);
        char* end = begin + size;
        for (size_t i = 0; i < m_Kept.size();) {
            char* p = static_cast<char*>(m_Kept[i].first);
            if (p + m_Kept[i].second == begin || end == p) {
                begin = std::min(begin, p);
                end = std::max(end, p + m_Kept[i].second);
                m_Kept.erase(m_Kept.begin() + (long)i);
                continue;
            }
            ++i;
        }
        try {
            m_Kept.emplace_back(begin, (size_t)(end - begin));
            m_nKeptBytes += size;
        } catch (const std::bad_alloc&) {
            Unmap(begin, (size_t)(end - begin));  // the pieces joined go with it
            RecountKept();
        }
    }
    void RecountKept() {
        m_nKeptBytes = 0;
        for (const auto& piece : m_Kept) m_nKeptBytes += piece.second;
    }

    struct LiveBlock {
        size_t size;
        int owners;
    };
    std::mutex m_Lock;
    std::unordered_map<void*, LiveBlock> m_Live;
    std::vector<std::pair<void*, size_t>> m_Kept;
    size_t m_nKeptBytes { 0 };
    size_t m_nKeepLimit { kKeepBytes };  // a start's preparation, then what the next reply needs
    size_t m_nLargest { 0 };
};

// Mapped with a huge page of slack, then trimmed to an aligned start and a whole number of huge
// pages; null without memory.
void* MapHugePages(size_t size) {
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

CBlockMappings& Mappings() {
    static CBlockMappings* mappings = new CBlockMappings;  // blocks may come back during static destruction
    return *mappings;
}

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlockMin) return std::malloc(bytes);
    if (bytes > SIZE_MAX - 2 * kLargeBlockHugePage) return nullptr;
    const size_t size = RoundToGranules(bytes);
    if (void* kept = Mappings().Reuse(size)) {
        UnpoisonMemory(kept, bytes);
        PoisonMemory((char*)kept + bytes, size - bytes);
        return kept;
    }
    const size_t mapped = RoundToHugePages(size);
    void* block = MapHugePages(mapped);
    if (!block) return nullptr;
    if (!Mappings().NoteFresh(block, size, mapped)) {
        munmap(block, mapped);
        return nullptr;
    }
    PoisonMemory((char*)block + bytes, size - bytes);
    return block;
}

void PrepareLargeBlocksNow(size_t bytes) {
    CBlockMappings& mappings = Mappings();
    mappings.LimitKept(std::max(bytes, CBlockMappings::kKeepBytes));
    // What is kept already needs no second mapping (a second start in the same process).
    const size_t kept = mappings.KeptBytes();
    if (kept >= bytes) return;
    const size_t size = RoundToHugePages(bytes - kept);
    void* block = MapHugePages(size);
    if (!block) return;
    // Written once a small page: the system clears each page at its first touch, here instead of
    // in the first table's build. Each huge page is kept as soon as it is written, so that a
    // table that comes before the rest is ready takes what is.
    for (size_t from = 0; from < size; from += kLargeBlockHugePage) {
        char* page = static_cast<char*>(block) + from;
        for (size_t at = 0; at < kLargeBlockHugePage; at += 4096) static_cast<volatile char*>(page)[at] = 0;
        mappings.Keep(page, kLargeBlockHugePage);
    }
}

void PrepareLargeBlocks(size_t bytes) {
    try {
        std::thread(&PrepareLargeBlocksNow, bytes).detach();
    } catch (const std::system_error&) {
        // Only a head start: the tables map their memory as they need it.
    }
}

size_t KeptLargeBlockBytes() { return Mappings().KeptBytes(); }

void KeepLargeBlocksForNextReply() {
    CBlockMappings& mappings = Mappings();
    mappings.LimitKept(mappings.Largest());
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

CLargeBytes::CLargeBytes(size_t size) {
    if (size == 0) return;
    m_pBytes = static_cast<char*>(AllocateLargeBlock(size));
    if (!m_pBytes) throw std::bad_alloc();
    m_nSize = size;
}

CLargeBytes CLargeBytes::Share(const void* data, size_t size) {
    CLargeBytes shared;
    if (size < kLargeBlockMin || !data || !Mappings().Share(data, RoundToGranules(size))) return shared;
    shared.m_pBytes = static_cast<char*>(const_cast<void*>(data));
    shared.m_nSize = size;
    return shared;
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
