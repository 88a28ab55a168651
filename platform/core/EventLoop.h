#pragma once
// The process's one event loop (the GUI thread's message queue). The application object runs
// it; tests and nested loops pump it through these calls.
#include <functional>

#include "platform/core/Types.h"

namespace platform {

// Creates the GUI application object when none exists yet (tests, tools), then runs the setups
// the layers registered; the program passes its own arguments.
LIRANO_EXPORT void EnsureApplication();
LIRANO_EXPORT void EnsureApplication(int& argc, char** argv);
// Handles what is queued now, then returns (waits up to maxWaitMs for a first event).
LIRANO_EXPORT void ProcessPendingEvents(int maxWaitMs = 0);
// Waits until something comes and handles what is queued then: one round of the loop of a
// program without windows that has nothing else to do (one wait, no timer of its own).
LIRANO_EXPORT void WaitForEvents();
// Pumps until done() holds or timeoutMs passes; returns done().
LIRANO_EXPORT bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
LIRANO_EXPORT bool IsGuiThread();
// A thread other than the application's GUI thread; false while no application exists.
LIRANO_EXPORT bool IsOffGuiThread();
// Window calls belong to the GUI thread. Called from another thread this logs the call, stops
// a debug build, and answers false so that the call is refused.
LIRANO_EXPORT bool CheckGuiThread(const char* call);

}  // namespace platform

namespace platform::detail {

// Work a higher layer wants done once the GUI application exists (the controls' classic look);
// registered at load time, run by EnsureApplication in the order registered.
LIRANO_EXPORT void AddApplicationSetup(void (*setup)());

// Held by every loop that pumps the queue (PumpUntil, modal loops, the application's loop):
// what is posted to windows is dispatched inside it, even while an outer PeekMessage keeps
// posted messages for its own caller.
struct LIRANO_EXPORT PumpScope {
    PumpScope();
    ~PumpScope();
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;
    static int Depth();
};

}  // namespace platform::detail
