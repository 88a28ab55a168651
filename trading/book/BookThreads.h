#pragma once
// Tests: the order book's background threads (the writer of the lists' files, the send record's
// flusher) held to work only while another thread waits for them, so that every change of the
// trade folder comes in the same order at every run of a test. A release build has no such mode.
#include <atomic>

// StepBookThreads holds them so (or lets them run again): false in a build without the mode,
// whose tests that need it skip.
#ifdef LIRANO_TEST_HOOKS
inline std::atomic<bool> g_bBookThreadsStepped { false };
inline bool BookThreadsStepped() { return g_bBookThreadsStepped.load(std::memory_order_acquire); }
inline bool StepBookThreads(bool bStepped) {
    g_bBookThreadsStepped.store(bStepped, std::memory_order_release);
    return true;
}
#else
constexpr bool BookThreadsStepped() { return false; }
constexpr bool StepBookThreads(bool) { return false; }
#endif
