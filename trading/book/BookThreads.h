#pragma once
// Tests: the order book's background threads (the writer of the lists' files, the send record's
// flusher) held to work only while another thread waits for them, so that every change of the
// trade folder comes in the same order at every run of a test. A release build has no such mode.
#include <atomic>

#ifdef LIRANO_TEST_HOOKS
inline std::atomic<bool> g_bBookThreadsStepped { false };
inline bool BookThreadsStepped() { return g_bBookThreadsStepped.load(std::memory_order_acquire); }
#else
constexpr bool BookThreadsStepped() { return false; }
#endif
