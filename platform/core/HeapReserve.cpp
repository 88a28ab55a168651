#include "platform/core/HeapReserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/LargeBlock.h"
#include "platform/core/MemoryPoison.h"

namespace platform {
namespace {

// Each piece well under the largest block KeepFreedMemory has the allocator take from its heap.
// All are given back once written: given back one by one as they were written, a cold start took
// 20 to 40 ms longer to its requests.
constexpr size_t kPiece = 16u << 20;

using Pieces = std::vector<std::pair<char*, size_t>>;

// nBytes of the heap in pieces, as far as there is memory.
Pieces TakePieces(size_t nBytes) {
    Pieces pieces;
    for (size_t taken = 0; taken < nBytes;) {
        const size_t size = std::min(nBytes - taken, kPiece);
        auto* piece = static_cast<char*>(std::malloc(size));
        if (!piece) break;
        pieces.emplace_back(piece, size);
        taken += size;
    }
    return pieces;
}

// Every page written once, then given back to the heap, which keeps them for the next blocks.
// The whole huge pages inside a piece are advised as such: one fault clears each, where on a
// virtual machine a small page costs a fault at its first touch even after the kernel filled the
// page tables ahead (MADV_POPULATE_WRITE).
void TouchAndGiveBack(const Pieces& pieces) {
    constexpr uintptr_t kHugePage = 2u << 20;
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    for (const auto& [piece, size] : pieces) {
        const uintptr_t first = ((uintptr_t)piece + kHugePage - 1) / kHugePage * kHugePage;
        const uintptr_t end = ((uintptr_t)piece + size) / kHugePage * kHugePage;
        if (end > first) madvise((void*)first, end - first, MADV_HUGEPAGE);  // only advice
        for (size_t i = 0; i < size; i += page) static_cast<volatile char*>(piece)[i] = 0;
    }
    for (const auto& piece : pieces) std::free(piece.first);
}

}  // namespace

void ReserveHeap(size_t nBytes) {
    if (kMemoryChecked || nBytes == 0) return;
    // The pieces come from the heap, which keeps what is given back for the next blocks.
    KeepFreedMemory();
    TouchAndGiveBack(TakePieces(nBytes));
}

void ShareOneHeap() {
    if (!kMemoryChecked) mallopt(M_ARENA_MAX, 1);
}

namespace {

// Whether the start's heap is taken and kept: a later start in the process finds it so, until
// the start ends.
std::atomic<bool> g_bStartHeapTaken { false };

// After the start: blocks of up to 4 MiB from the heap, larger ones mapped apart, and no more
// than 8 MiB free at the heap's end before it is given back (the largest reply is 3 to 4 MiB).
constexpr int kMmapAfterStart = 4 << 20, kTrimAfterStart = 8 << 20;

}  // namespace

void PrepareStartMemory(size_t nHeapBytes, size_t nLargeBytes) {
    KeepFreedMemory();
    Pieces pieces;
    if (!kMemoryChecked && nHeapBytes > 0 && !g_bStartHeapTaken.exchange(true)) {
        ShareOneHeap();
        // Taken here, from the heap every thread now shares: a thread's own first block could
        // come from an arena that some thread made before.
        pieces = TakePieces(nHeapBytes);
    }
    PrepareLargeBlocks(nLargeBytes);
    if (pieces.empty()) return;
    try {
        std::thread(&TouchAndGiveBack, pieces).detach();
    } catch (const std::system_error&) {
        for (const auto& piece : pieces) std::free(piece.first);  // only a head start
    }
}

void EndStartMemory() {
    KeepLargeBlocksForNextReply();
    if (kMemoryChecked) return;
    mallopt(M_MMAP_THRESHOLD, kMmapAfterStart);
    mallopt(M_TRIM_THRESHOLD, kTrimAfterStart);
    // The threads keep sharing the one heap: the allocator fixes how many arenas there may be when
    // a thread first takes one, and a later M_ARENA_MAX changes nothing.
    // All that is free goes back now, the heap's end too: the replies' blocks are the large
    // blocks' own, and the start's head start left up to the threshold free there.
    malloc_trim(0);
    g_bStartHeapTaken = false;
}

}  // namespace platform
