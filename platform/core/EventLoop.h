#pragma once
// The process's one event loop (the GUI thread's message queue). The application object runs
// it; tests and nested loops pump it through these calls.
#include <functional>

#include "platform/core/Types.h"

namespace platform {

// Creates the GUI application object when none exists yet (tests, tools).
LIRANO_EXPORT void EnsureApplication();
// Handles what is queued now, then returns (waits up to maxWaitMs for a first event).
LIRANO_EXPORT void ProcessPendingEvents(int maxWaitMs = 0);
// Pumps until done() holds or timeoutMs passes; returns done().
LIRANO_EXPORT bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
LIRANO_EXPORT bool IsGuiThread();

}  // namespace platform
