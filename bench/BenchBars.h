#pragma once
// Bars of a seeded random walk for the benches: the same bars at every run.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "market/KLineBar.h"

// n bars from firstTime, step seconds apart; with bMovingInterest the open interest walks too
// (one more draw a bar), otherwise it stays at 50,000.
inline std::vector<KLineBar> RandomWalkBars(int n, uint32_t seed, int64_t firstTime, int64_t step, bool bMovingInterest) {
    std::vector<KLineBar> v((size_t)n);
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 16) % 1000);
    };
    int32_t close = 350000;
    for (int i = 0; i < n; ++i) {
        KLineBar& b = v[(size_t)i];
        b.time = (int32_t)(firstTime + i * step);
        b.open = close + (next() - 500) * 2;
        close = std::max(1000, b.open + (next() - 500) * 3);
        b.close = close;
        b.high = std::max(b.open, b.close) + next();
        b.low = std::min(b.open, b.close) - next();
        b.volume = 1000 + next() * 7;
        b.openInterest = bMovingInterest ? 50000 + next() : 50000;
    }
    return v;
}
