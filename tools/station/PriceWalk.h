#pragma once
// The simulators' market: whether, where and how much an instrument trades at each trading
// second is a pure function of the seed, the instrument and the second. The station shows it
// and the simulated brokers fill orders at it, so that they agree for the same seed without
// talking.
//
// A trading day's prices walk from its previous close: the reference price for the day shown
// when the tables were made (the day before it ends at the reference instead, being the close it
// stands for), the close of the day before for each later one. Smoothed noise at sixteen time scales
// of trading seconds, from one second to half a day, which moves a liquid contract a tick or two
// a second and a day by a few percent, within the day's limits; a futures product's months by the
// same noise, each from its own reference. The walk counts trading seconds, so the breaks and the
// nights do not move it. Each day trades about its instrument's ordinary
// volume, more after the opening and before the close, a few large lots among many small ones.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/station/TradingCalendar.h"

class CStationInitialData;
struct StationContract;
struct StationStock;

// What the walk needs of an instrument.
struct MarketInstrument {
    std::string id;              // its name: "rb2605", a stock's market byte and code
    std::string walkName;        // of the noise its prices walk by; empty: its own
    int32_t ref { 1 };           // the previous close or settlement, scaled
    int32_t tick { 1 };
    TradingSchedule schedule;
    double dayLots { 1 };        // lots of an ordinary day
    double tradeShare { 0.7 };   // the share of its trading seconds that trade
    bool index { false };        // a stock market's index
    bool openInterest { false }; // its trades open and close positions
    int32_t prevOpenInterest { 0 };
    double lotYuan { 1 };        // yuan a lot trades for at a price of one scaled unit
    int32_t bookLots { 1 };      // lots an order of its book holds, about
    uint32_t seed { 0 };
    int referenceDate { 0 };     // yyyymmdd of the day the reference price is the previous close of
    bool alwaysOpen { false };   // it trades outside its sessions too
};

// tTables: the moment the reference prices are of (the tables' making): the day shown then is
// the one they are the previous close of.
MarketInstrument StockMarketInstrument(const StationStock& stock, uint32_t nSeed, time_t tTables, bool bAlwaysOpen);
MarketInstrument ContractMarketInstrument(const StationContract& contract, uint32_t nSeed, time_t tTables,
                                          bool bAlwaysOpen);

// One trading second's trade.
struct WalkTrade {
    int32_t price { 0 };
    int32_t lots { 0 };
    double interestUnit { 0 };  // in [0, 1): how it changes the open interest
};

// The walk of one trading day of an instrument. Trading seconds count by their index in the
// day (CTradingDay::Minute). Not for two threads at once: it keeps the noise it last read.
class CDayWalk {
public:
    CDayWalk(const MarketInstrument& instrument, const CTradingDay& day);

    // The trade of the trading second at index nIndex, in the session minute nSession (-1 none),
    // if it trades.
    bool TradeAt(int64_t nIndex, int nSession, WalkTrade* pTrade);
    bool Trades(int64_t nIndex) const;
    int32_t PriceOf(int64_t nIndex);
    // The price of the last trade at or before t, on the day; its first trade's before it.
    int32_t LastPriceAt(time_t t);
    const CTradingDay& Day() const { return m_Day; }
    // The day's previous close, which its quote's reference shows.
    int32_t Reference() const { return m_nReference; }

    static constexpr int kLevels = 16;

private:
    double Offset(int64_t nStep);

    const MarketInstrument& m_In;
    const CTradingDay& m_Day;
    uint64_t m_nKey { 0 };         // its trades' draws
    uint64_t m_nWalkKey { 0 };     // its prices' noise
    int64_t m_nBase { 0 };         // the noise's step of the day's first trading second
    int64_t m_nCloseIndex { 0 };   // the index of its sessions' last second
    double m_dAnchor { 0 }, m_dAnchorOffset { 0 }, m_dReach { 0 };
    int32_t m_nReference { 0 };
    int32_t m_nLower { 0 }, m_nUpper { 0 };
    double m_dLotsPerShape { 0 };
    int m_nSessionMinutes { 0 };
    // The noise of each scale at the knots around the step last read.
    int64_t m_Knot[kLevels];
    double m_Near[kLevels], m_Far[kLevels];
    bool m_bKnots { false };
};

// The last traded price of the instrument at t: the station's last price, at which the
// simulated brokers fill.
int32_t MarketPriceAt(const MarketInstrument& instrument, time_t t);

// The day's price limits the walk keeps within, on whole ticks: about 8% either side of the
// reference.
void WalkLimits(int32_t nRef, int32_t nTick, int32_t& nLower, int32_t& nUpper);
// Slow noise in about [-1, 1] of its own name, from second to second: an order book's lean, an
// index's mood.
double WalkDrift(uint32_t nSeed, std::string_view name, int64_t nStep);
// A draw in [0, 1) of its own name and step.
double WalkUnit(uint32_t nSeed, std::string_view name, int64_t nStep);
