#include "platform/core/HeapReserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/MemoryPoison.h"

namespace platform {
namespace {

// The largest block the allocator can be told to take from its heap rather than map on its own.
constexpr size_t kLargestHeapBlock = 32u << 20;

}  // namespace

void ReserveHeap(size_t nBytes) {
    if (kMemoryChecked || nBytes == 0) return;
    // Blocks up to the largest come from the heap, where a block given back is kept for the next
    // one, and the heap is never trimmed: no page, once written, is handed back to the system.
    mallopt(M_MMAP_THRESHOLD, (int)kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    std::vector<char*> pieces;
    for (size_t taken = 0; taken < nBytes;) {
        const size_t size = std::min(nBytes - taken, kLargestHeapBlock / 2);
        auto* piece = static_cast<char*>(std::malloc(size));
        if (!piece) break;
        pieces.push_back(piece);
        taken += size;
        // The kernel fills the page tables in one call where it can; otherwise a write to each page.
        const uintptr_t first = ((uintptr_t)piece + page - 1) / page * page;
        const uintptr_t end = ((uintptr_t)piece + size) / page * page;
        if (end <= first || madvise((void*)first, end - first, MADV_POPULATE_WRITE) != 0) {
            for (size_t i = 0; i < size; i += page) static_cast<volatile char*>(piece)[i] = 0;
        }
    }
    for (char* piece : pieces) std::free(piece);
}

}  // namespace platform
