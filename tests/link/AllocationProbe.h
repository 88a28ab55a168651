#pragma once
#include <cstddef>

// The largest single operator new of the process since the last reset.
void ResetLargestAllocation();
size_t LargestAllocation();
// The bytes of the process in memory now.
size_t ResidentBytes();
