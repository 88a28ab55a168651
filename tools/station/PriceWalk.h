#pragma once
// The simulators' price path: where an instrument trades at a step of the feed (the station
// steps once a second, a step is the wall-clock second) is a pure function of the seed, the
// instrument's id, its reference price and tick and the step. The station shows it and the
// simulated broker fills at it, so the two agree for the same seed without talking.
//
// The path sums smoothed noise at sixteen time scales from a second to half a day, so it
// wanders like a day's market, moves at most a tick or two a second on a liquid contract and
// stays within 8% of the reference price; about seven steps in ten trade.
#include <cstdint>
#include <string_view>

// The price at a step, in whole ticks of the instrument's scaled units: the price of the last
// step up to this one that traded.
int32_t WalkPrice(uint32_t nSeed, std::string_view instrumentId, int32_t nRef, int32_t nTick, int64_t nStep);
// The day's price limits the path keeps within, on whole ticks: about 8% either side of the
// reference.
void WalkLimits(int32_t nRef, int32_t nTick, int32_t& nLower, int32_t& nUpper);
// Whether the instrument trades at the step.
bool WalkTrades(uint32_t nSeed, std::string_view instrumentId, int64_t nStep);
