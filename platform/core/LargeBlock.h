#pragma once
// Memory for tables of a quarter megabyte and more that are filled at once (instrument tables,
// quote arrays, lookup rows, a reply kept for its cache file): mapped apart, 2 MiB aligned and
// advised for huge pages, so that the first touch costs one fault per 2 MiB instead of one per
// 4 KiB page, carved in 64 KiB pieces, and kept for the next table when given back (up to 48 MiB
// while the program starts, then as much as its largest block). Smaller requests go to the
// ordinary allocator.
#include <cstddef>
#include <new>
#include <vector>

#include "platform/core/Types.h"

namespace platform {

constexpr size_t kLargeBlockMin = 256 << 10;

// Null without memory. Like malloc's, the bytes are not cleared: a block given back is handed
// out again to a table of about its size.
LIRANO_EXPORT void* AllocateLargeBlock(size_t bytes);
// bytes as given to AllocateLargeBlock.
LIRANO_EXPORT void FreeLargeBlock(void* block, size_t bytes);

// The process's allocator keeps what buffers of up to 64 MiB give back for the next ones instead
// of handing it to the system, which maps it afresh at the next: each fresh page costs a fault
// when it is first touched. For a start (PrepareStartMemory), which ends it (EndStartMemory).
LIRANO_EXPORT void KeepFreedMemory();

// Maps memory for the next tables, as much as makes `bytes` with what is kept already, and
// touches it, on a thread of its own, so that the first tables of a fresh process find it ready:
// clearing fresh pages at their first touch is most of the building of the instrument tables at
// a start. Each huge page is kept for them as soon as it is written. Called as the program
// starts, long before the initial data arrives; a table that comes before the memory it needs
// maps its own.
LIRANO_EXPORT void PrepareLargeBlocks(size_t bytes);
// The same on the calling thread.
LIRANO_EXPORT void PrepareLargeBlocksNow(size_t bytes);
// The bytes kept for the next tables.
LIRANO_EXPORT size_t KeptLargeBlockBytes();
// The start is over: from now on what is given back is kept only up to the largest block handed
// out so far (the next reply of that size finds it ready), the rest is unmapped, and so is what
// is kept beyond that now. A start's preparation (PrepareLargeBlocks) raises the limit again.
LIRANO_EXPORT void KeepLargeBlocksForNextReply();

// A standard allocator on the two functions above.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > (size_t)-1 / sizeof(T)) throw std::bad_alloc();
        void* p = AllocateLargeBlock(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) { FreeLargeBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const { return true; }
};

template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

// A copy of some bytes in one such block (a vector of char would copy them one at a time).
class LIRANO_EXPORT CLargeBytes {
public:
    CLargeBytes() = default;
    CLargeBytes(const void* data, size_t size);  // std::bad_alloc without memory
    explicit CLargeBytes(size_t size);           // room for size bytes, not cleared (written through Writable)
    CLargeBytes(CLargeBytes&& other) noexcept;
    CLargeBytes& operator=(CLargeBytes&& other) noexcept;
    CLargeBytes(const CLargeBytes&) = delete;
    CLargeBytes& operator=(const CLargeBytes&) = delete;
    ~CLargeBytes();
    // Another owner of the block of `size` bytes that `data` begins, which one of these holds:
    // the block goes once both have let go. Empty when `data` begins no such block (a small one
    // is the ordinary allocator's).
    static CLargeBytes Share(const void* data, size_t size);

    const char* data() const { return m_pBytes ? m_pBytes : ""; }
    char* Writable() { return m_pBytes; }  // null when empty
    size_t size() const { return m_nSize; }

private:
    char* m_pBytes { nullptr };
    size_t m_nSize { 0 };
};

}  // namespace platform
