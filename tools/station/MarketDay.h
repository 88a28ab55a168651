#pragma once
// The station's market: one path per instrument and trading day, made from the walk
// (PriceWalk.h) minute by minute as the day goes on and kept, that every reply reads: quotes,
// minutes, ticks, deals, big deals, rankings and the news flashes' figures. A minute once
// ended never changes; what a reply shows of the minute under way is made afresh from the same
// walk, so it leads into that minute as it ends.
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "tools/station/PriceWalk.h"
#include "tools/station/StationQuote.h"

class CStationInitialData;
struct StationStock;

// Trades added up: their prices, lots, amount and the lots bought and sold.
struct MarketTotals {
    int32_t open { 0 }, high { 0 }, low { 0 }, last { 0 };  // 0 before the first trade
    int32_t volume { 0 };
    double amount { 0 };             // ten thousand yuan
    int32_t bought { 0 }, sold { 0 };  // a trade of neither side half each
    void Add(int32_t price, int32_t lots, BYTE side, double lotYuan);
};

// The day's market after one of its seconds, a quote's figures without the book's volumes.
struct MarketState : MarketTotals {
    int32_t lastVolume { 0 };
    time_t lastTime { 0 };
    int64_t lastIndex { -1 };  // the trading second of the last trade
    int32_t bid { 0 }, ask { 0 };  // the best prices the last trade left
    BYTE side { 0 };           // of the last trade: 0x20 bought, 0x10 sold, 0 neither
    int32_t openInterest { 0 }, change { 0 };
    int32_t longOpen { 0 }, longClose { 0 }, shortOpen { 0 }, shortClose { 0 };
    int32_t trades { 0 };
};

// One trade, with the day after it.
struct MarketTrade {
    time_t time { 0 };
    int32_t price { 0 }, lots { 0 };
    BYTE side { 0 };
    int32_t volume { 0 };      // the day's
    int32_t bid { 0 }, ask { 0 };
    int32_t openInterest { 0 }, change { 0 };
    int minute { 0 };          // of the day
    int point { 0 };           // a stock's chart point, a contract's minute
};

// One minute of the day: its own trades added up, and the day at its end.
struct MarketMinute : MarketTotals {
    time_t lastTime { 0 };     // its last trade's
    int session { -1 };        // its place among the sessions' minutes; -1 outside them
    int point { 0 };           // a stock's chart point, a contract's minute
    MarketState end;
};

// A stock's chart point of its day: the close of its minutes, the running volume and amount at
// its end and the lots bought and sold in it.
struct MarketPoint {
    int32_t close { 0 };
    int32_t volume { 0 };
    double amount { 0 };
    int32_t bought { 0 }, sold { 0 };
};

// A stock's trade that counts as a big order at some level.
struct MarketBigTrade {
    time_t time { 0 };
    int point { 0 };           // the stock's chart point
    int32_t price { 0 }, lots { 0 };
    BYTE side { 0 };
    int32_t amountDiff { 0 };  // what it added to the amount word
};

class CMarketDay {
public:
    CMarketDay(const MarketInstrument& instrument, int nDate);
    CMarketDay(const CMarketDay&) = delete;
    CMarketDay& operator=(const CMarketDay&) = delete;

    int Date() const { return m_Day.Date(); }
    const CTradingDay& Calendar() const { return m_Day; }
    const MarketInstrument& Instrument() const { return m_In; }
    // Its previous close.
    int32_t Reference() const { return m_Walk.Reference(); }

    // The minutes begun by t; the last one, when it has not ended, as far as it has come.
    std::vector<MarketMinute> MinutesTo(time_t t);
    // The day after its second t.
    MarketState StateAt(time_t t);
    // The day's trades up to t, in order.
    std::vector<MarketTrade> TradesTo(time_t t);
    // The price of the last trade at or before t (the day's first before it).
    int32_t PriceAt(time_t t);
    // A stock's trades up to t that count as big orders at some level.
    std::vector<MarketBigTrade> BigTradesTo(time_t t);

private:
    void MakeTo(time_t t);
    // Folds the trades of minute nMinute up to t into the state; each is handed on when asked.
    void Fold(int nMinute, time_t t, MarketState& state, MarketMinute* pMinute, std::vector<MarketTrade>* pTrades,
              std::vector<MarketBigTrade>* pBig);
    MarketState Start() const;

    MarketInstrument m_In;
    CTradingDay m_Day;
    CDayWalk m_Walk;
    std::vector<MarketMinute> m_Minutes;  // those that have ended, from the first
    std::vector<MarketBigTrade> m_BigTrades;  // of those minutes
    bool m_bBigOrders { false };
};

// Every instrument's market, by instrument and trading day, made when first asked for.
class CStationMarket {
public:
    CStationMarket(const CStationInitialData& data, uint32_t nSeed, bool bAlwaysOpen);

    const MarketInstrument& Instrument(const StationQuoteKey& key);
    // The trading day an instrument shows at t: the latest one begun by then.
    CMarketDay& DayAt(const StationQuoteKey& key, time_t t);
    // The instrument's quote at t.
    StationQuote QuoteAt(const StationQuoteKey& key, time_t t);
    // Whether the instrument trades at t: t lies in one of its sessions (any time, always open).
    bool IsOpen(const StationQuoteKey& key, time_t t);
    // A stock or index's points of the day up to t, the last one as far as it has come.
    std::vector<MarketPoint> Points(const StationQuoteKey& key, time_t t);
    // An index's figures of its day's points up to t.
    std::vector<IndexFigures> FiguresTo(const StationQuoteKey& key, time_t t);
    const CStationInitialData& Data() const { return m_Data; }
    uint32_t Seed() const { return m_nSeed; }

private:
    struct Entry {
        MarketInstrument instrument;
        std::map<int, std::unique_ptr<CMarketDay>> days;
        // An index's: the stocks its figures count, and the noise of its day's points.
        int stockCount { -1 };
        int noiseDate { 0 };
        std::vector<IndexNoise> noise;
    };
    Entry& Find(const StationQuoteKey& key);

    const CStationInitialData& m_Data;
    uint32_t m_nSeed;
    bool m_bAlwaysOpen;
    std::map<StationQuoteKey, Entry> m_Entries;
};
