#pragma once
// An instrument of the station and its market as a quote shows it.
#include <cstdint>

#include "platform/core/Types.h"
#include "tools/station/IndexFigures.h"

// An instrument of the station's tables: a stock by its index in Stocks(), a futures contract
// by its index in Contracts().
struct StationQuoteKey {
    bool stock;
    int index;
    bool operator<(const StationQuoteKey& o) const { return stock != o.stock ? stock : index < o.index; }
    bool operator==(const StationQuoteKey& o) const { return stock == o.stock && index == o.index; }
};

// A stock's big trades of one side so far, counted as the client counts them (the block of
// its quote record).
struct StationBigOrderBlock {
    WORD count { 0 };
    float amount { 0 };
    float volume { 0 };
};
// The client's big-order levels: 0 to 4 by a trade's value, 5 by its lots.
constexpr int kBigOrderLevels = 6;
struct StationBigOrders {
    StationBigOrderBlock sell, buy;
};

// What a trade of `lots` at `price` counts for at a big-order level, as the client counts it
// (levels 0 to 4: its value above 50, 100, 200, 300 or 500; level 5: its amount when it is 500
// lots or more); below 0 when it is no big order.
double BigOrderValue(int level, int32_t lots, int32_t price, int32_t amountDiff);

// One instrument's market, in the client's units: prices scaled by the divisor, volumes in
// lots, amounts in ten thousand yuan.
struct StationQuote {
    int32_t ref { 0 };         // previous close or settlement
    int32_t open { 0 }, high { 0 }, low { 0 }, last { 0 };
    int32_t volume { 0 };
    double amount { 0 };
    int32_t bid[5] {}, bidVolume[5] {}, ask[5] {}, askVolume[5] {};
    int32_t outerVolume { 0 }, innerVolume { 0 }, lastVolume { 0 };
    int32_t openInterest { 0 }, prevOpenInterest { 0 }, openInterestChange { 0 };
    int32_t longOpen { 0 }, longClose { 0 }, shortOpen { 0 }, shortClose { 0 };
    int32_t time { 0 };        // futures: the clock; stocks: the point of the stock day
    int32_t upperLimit { 0 }, lowerLimit { 0 };  // the day's price limits (futures)
    int32_t fiveMinutesAgo { 0 };  // the price five minutes before
    IndexFigures figures;      // an index's market figures of the minute
    BYTE side { 0 };           // 0x10 sold, 0x20 bought, 0 none (the push's item flags)
    StationBigOrders bigOrders[kBigOrderLevels];  // stocks, by the client's level
    int date { 0 };            // the trading day (yyyymmdd)
    int32_t trades { 0 };      // of the day so far
    bool traded { false };     // since the feed's step before
};
