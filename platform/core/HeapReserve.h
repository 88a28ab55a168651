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

}  // namespace platform
