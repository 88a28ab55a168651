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
    // The smallest kept mapping of at least `size` bytes (whole huge pages), or null; *pMapped
    // its size. One of more than twice that is split: the rest stays kept.
    void* Reuse(size_t size, size_t* pMapped) {
        std::lock_guard<std::mutex> guard(m_Lock);
        size_t best = m_Kept.size();
        for (size_t i = 0; i < m_Kept.size(); ++i) {
            const size_t have = m_Kept[i].second;
            if (have >= size && (best == m_Kept.size() || have < m_Kept[best].second)) best = i;
        }
        if (best == m_Kept.size()) return nullptr;
        auto kept = m_Kept[best];
        if (kept.second > 2 * size) {
            m_Kept[best] = { (char*)kept.first + size, kept.second - size };
            kept.second = size;
        } else {
            m_Kept.erase(m_Kept.begin() + (long)best);
        }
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
            m_Live.emplace(block, LiveBlock { size, 1 });
        } catch (const std::bad_alloc&) {
            return false;
        }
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
    bool NoteLocked(void* block, size_t size) {
        std::lock_guard<std::mutex> guard(m_Lock);
        return Note(block, size);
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
    // A fresh mapping of whole huge pages, kept as far as the limit leaves room (blocks given
    // back meanwhile count), the rest unmapped.
    void Keep(void* block, size_t size) {
        std::lock_guard<std::mutex> guard(m_Lock);
        const size_t room = m_nKeptBytes < m_nKeepLimit ? (m_nKeepLimit - m_nKeptBytes) / kLargeBlockHugePage * kLargeBlockHugePage : 0;
        if (size > room) {
            munmap((char*)block + room, size - room);
            size = room;
        }
        if (size > 0) KeepLocked(block, size);
    }
    size_t KeptBytes() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_nKeptBytes;
    }
    // What is kept from now on, at most; what is kept beyond it now is unmapped, the largest
    // pieces first.
    void LimitKept(size_t limit) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_nKeepLimit = limit;
        std::sort(m_Kept.begin(), m_Kept.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        while (m_nKeptBytes > m_nKeepLimit && !m_Kept.empty()) {
            auto& [block, size] = m_Kept.back();
            // Whole huge pages of the largest piece's end go, or all of it.
            const size_t over = m_nKeptBytes - m_nKeepLimit;
            const size_t cut = (over + kLargeBlockHugePage - 1) / kLargeBlockHugePage * kLargeBlockHugePage;
            if (cut >= size) {
                Unmap(block, size);
                m_nKeptBytes -= size;
                m_Kept.pop_back();
                continue;
            }
            Unmap((char*)block + size - cut, cut);
            size -= cut;
            m_nKeptBytes -= cut;
        }
    }
    // The largest block handed out so far.
    size_t Largest() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_nLargest;
    }
    void NoteSize(size_t size) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_nLargest = std::max(m_nLargest, size);
    }
    static constexpr size_t kKeepBytes = 48 << 20;

private:
    void KeepLocked(void* block, size_t size) {
        if (m_nKeptBytes + size <= m_nKeepLimit) {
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
    const size_t size = RoundToHugePages(bytes);
    Mappings().NoteSize(size);
    size_t mapped = 0;
    if (void* kept = Mappings().Reuse(size, &mapped)) {
        UnpoisonMemory(kept, bytes);
        PoisonMemory((char*)kept + bytes, mapped - bytes);
        return kept;
    }
    void* block = MapHugePages(size);
    if (!block) return nullptr;
    if (!Mappings().NoteLocked(block, size)) {
        munmap(block, size);
        return nullptr;
    }
    PoisonMemory((char*)block + bytes, size - bytes);
    return block;
}

void PrepareLargeBlocksNow() {
    Mappings().LimitKept(CBlockMappings::kKeepBytes);
    // What is kept already needs no second mapping (a second start in the same process).
    const size_t kept = Mappings().KeptBytes();
    if (kept >= CBlockMappings::kKeepBytes) return;
    const size_t size = (CBlockMappings::kKeepBytes - kept) / kLargeBlockHugePage * kLargeBlockHugePage;
    if (size == 0) return;
    void* block = MapHugePages(size);
    if (!block) return;
    // Written once a small page: the system clears each page at its first touch, here instead of
    // in the first table's build.
    for (size_t at = 0; at < size; at += 4096) static_cast<volatile char*>(block)[at] = 0;
    Mappings().Keep(block, size);
}

void PrepareLargeBlocks() {
    try {
        std::thread(&PrepareLargeBlocksNow).detach();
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
    if (size < kLargeBlockMin || !data || !Mappings().Share(data, RoundToHugePages(size))) return shared;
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
