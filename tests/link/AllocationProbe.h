#pragma once
#include <cstddef>

// The largest single operator new of the process since the last reset.
void ResetLargestAllocation();
size_t LargestAllocation();
