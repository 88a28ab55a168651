/*
 * A relaxed atomic switch that counts only in checked builds: elsewhere CopiesForChecking stays
 * false whatever was set.
 */
#include "platform/core/MemoryPoison.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> g_bCopiesForChecking { kMemoryChecked };
}  // namespace

bool CopiesForChecking() { return kMemoryChecked && g_bCopiesForChecking.load(std::memory_order_relaxed); }

void SetCopiesForChecking(bool bOn) { g_bCopiesForChecking.store(bOn, std::memory_order_relaxed); }

}  // namespace platform
