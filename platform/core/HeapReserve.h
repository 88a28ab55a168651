#pragma once
// Memory of the ordinary allocator taken from the system ahead of need. The first write to each
// 4 KiB page of fresh memory traps into the kernel, and on a virtual machine such a trap can
// cost more than the work that wrote the page: a server whose records grow with every request
// (a simulated front's day of orders) takes them on its requests' path.
#include <cstddef>

#include "platform/core/Types.h"

namespace platform {

// Takes nBytes for the allocator now, every page of it written once, and has the allocator keep
// what it is given back instead of returning it to the system: the allocations that follow find
// their pages ready until that much is in use. For a program's start, before its threads; it
// does nothing under the memory checker, whose allocator is its own.
LIRANO_EXPORT void ReserveHeap(size_t nBytes);

// Has every thread take its blocks from the one heap instead of an arena of its own, whose pages
// are all fresh (the threads that build a start's first tables met a fault in each block). For a
// program with few threads, before its first: a thread that took an arena before keeps it, and
// later threads take turns between the arenas there are.
LIRANO_EXPORT void ShareOneHeap();

// The memory of a program's start, made ready while the program loads: until the start ends
// (EndStartMemory) the allocator keeps what is given back, every thread takes its blocks from the
// one heap (ShareOneHeap), nHeapBytes of it are taken from the system and nLargeBytes are mapped
// for large tables (PrepareLargeBlocks), all written on threads of their own (the large blocks
// ready huge page by huge page, the heap once all of it is written). For a program with few
// threads, as it starts.
LIRANO_EXPORT void PrepareStartMemory(size_t nHeapBytes, size_t nLargeBytes);

// The start is over (its first tables are built): what its preparation left unused and what was
// freed since goes back to the system, but for one large block as large as the largest handed
// out (the next reply of that size finds it ready); from now on freed memory goes back as the
// allocator gives it, a few megabytes kept at most.
LIRANO_EXPORT void EndStartMemory();

}  // namespace platform
