#include "platform/core/HeapReserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/LargeBlock.h"
#include "platform/core/MemoryPoison.h"

namespace platform {
namespace {

// Each piece well under the largest block KeepFreedMemory has the allocator take from its heap.
constexpr size_t kPiece = 16u << 20;

}  // namespace

void ReserveHeap(size_t nBytes) {
    if (kMemoryChecked || nBytes == 0) return;
    // The pieces come from the heap, which keeps what is given back for the next blocks.
    KeepFreedMemory();
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    std::vector<char*> pieces;
    for (size_t taken = 0; taken < nBytes;) {
        const size_t size = std::min(nBytes - taken, kPiece);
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
