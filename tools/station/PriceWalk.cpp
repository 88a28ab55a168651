#include "tools/station/PriceWalk.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLevels = 16;            // time scales of 1, 2, 4, ... 32768 steps
constexpr double kSpread = 0.05;       // the path's reach around the reference, as a share of it
constexpr int kMinReachTicks = 12;     // cheap instruments still move by whole ticks
constexpr int kLookBack = 64;          // steps searched back for the last trade
constexpr double kTradeShare = 0.7;

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t InstrumentKey(uint32_t nSeed, std::string_view id) {
    uint64_t h = Mix(0x5EEDull << 32 | nSeed);
    for (unsigned char c : id) h = Mix(h ^ c);
    return h;
}

double Unit(uint64_t bits) { return (double)(bits >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)

// Noise of one scale at one knot, in [-1, 1).
double Knot(uint64_t key, int level, int64_t knot) {
    return 2.0 * Unit(Mix(key ^ Mix((uint64_t)level * 0xD1B54A32D192ED03ull ^ (uint64_t)knot))) - 1.0;
}

// The path's offset from the reference at a step, in [-1, 1]: each scale is a line between
// knots a scale apart, weighted by the square root of its length as a walk's spread grows.
double Offset(uint64_t key, int64_t step) {
    double sum = 0, weights = 0;
    for (int level = 0; level < kLevels; ++level) {
        const int64_t span = int64_t(1) << level;
        const int64_t knot = step >= 0 ? step / span : -((-step + span - 1) / span);
        const double frac = (double)(step - knot * span) / (double)span;
        const double weight = std::sqrt((double)span);
        sum += weight * (Knot(key, level, knot) * (1 - frac) + Knot(key, level, knot + 1) * frac);
        weights += weight;
    }
    return sum / weights;
}

int32_t PriceAt(uint64_t key, int32_t ref, int32_t tick, int64_t step) {
    tick = std::max(1, tick);
    ref = std::max(ref, tick);
    const double reach = std::max(kSpread * ref, (double)kMinReachTicks * tick);
    const double raw = ref + reach * Offset(key, step);
    const int32_t price = std::max<int64_t>(1, std::llround(raw / tick)) * tick;
    int32_t lower, upper;
    WalkLimits(ref, tick, lower, upper);
    return std::clamp(price, lower, upper);
}

bool TradesAt(uint64_t key, int64_t step) { return Unit(Mix(key ^ Mix((uint64_t)step ^ 0x7EADull << 48))) < kTradeShare; }

}  // namespace

void WalkLimits(int32_t nRef, int32_t nTick, int32_t& nLower, int32_t& nUpper) {
    const int32_t tick = std::max(1, nTick);
    const int32_t ref = std::max(nRef, tick);
    const int32_t limit = std::max(tick, (int32_t)(ref * 0.08));
    nUpper = (ref + limit) / tick * tick;
    nLower = std::max(tick, (ref - limit + tick - 1) / tick * tick);
}

bool WalkTrades(uint32_t nSeed, std::string_view instrumentId, int64_t nStep) {
    return TradesAt(InstrumentKey(nSeed, instrumentId), nStep);
}

int32_t WalkPrice(uint32_t nSeed, std::string_view instrumentId, int32_t nRef, int32_t nTick, int64_t nStep) {
    const uint64_t key = InstrumentKey(nSeed, instrumentId);
    for (int64_t step = nStep; step > nStep - kLookBack; --step) {
        if (TradesAt(key, step)) return PriceAt(key, nRef, nTick, step);
    }
    return PriceAt(key, nRef, nTick, nStep);
}
