#pragma once
// The simulated station's quote feed. Every session watches the station's default instruments
// (the indexes of both stock exchanges) once it has asked for the stock initial data,
// and whatever its care-quote requests (0x340) name; a request is answered at once with full
// snapshots of what it names. On every step of the feed each watched instrument may trade at
// the price of the shared walk (PriceWalk.h) for its step, the wall-clock second (a step never
// repeats one, so direct calls in tests move on), with volumes, amounts, the book and, for
// futures, open interest from the seed; each session then gets one push (0x0500) of what
// changed among the instruments it watches.
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/IndexFigures.h"

class CStationServer;
class CStationSession;

// An instrument of the station's tables: a stock by its index in Stocks(), a futures contract
// by its index in Contracts().
struct StationQuoteKey {
    bool stock;
    int index;
    bool operator<(const StationQuoteKey& o) const { return stock != o.stock ? stock : index < o.index; }
};

// A stock's big trades of one side since the feed opened it, counted as the client counts them
// (the block of its quote record).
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
    int32_t time { 0 };        // futures: the clock; stocks: minute index of the session
    int32_t upperLimit { 0 }, lowerLimit { 0 };  // the day's price limits (futures)
    int32_t fiveMinutesAgo { 0 };  // the price five minutes before the last step
    IndexFigures figures;      // an index's market figures of the minute
    BYTE side { 0 };           // 0x10 sold, 0x20 bought, 0 none (the push's item flags)
    StationBigOrders bigOrders[kBigOrderLevels];  // stocks, by the client's level
    bool traded { false };     // in the last step
};

class CStationQuoteFeed {
public:
    explicit CStationQuoteFeed(CStationServer& server) : m_Server(server) {}

    // Request 0x340: the entries it names are watched from now on and pushed in full.
    void OnCareRequest(CStationSession& session, const BYTE* pRequest, int nLength);
    // The session watches these instruments from now on; they are pushed in full at once. Keys
    // of index -1 (a request's unknown instrument) are passed over.
    void Watch(CStationSession& session, const std::vector<StationQuoteKey>& keys);
    // The session watches the default instruments (pushed in full when new to it).
    void WatchDefaults(CStationSession& session);
    // One step: every watched instrument may trade, then each session gets its changes. At
    // nStep, the walk's step of the clock's second, or (0) at each one's next step.
    void Step(int64_t nStep = 0);
    // One step of one instrument's market (nStep as above); true when it traded or a stock's new
    // day opened.
    bool Advance(const StationQuoteKey& key, int64_t nStep = 0);
    // The instruments a care-quote request names; none when its count overruns it.
    std::vector<StationQuoteKey> CareRequestKeys(const BYTE* pRequest, int nLength);

    const std::set<StationQuoteKey>& Watched(int nSession) { return m_Watched[nSession]; }
    const StationQuote& Quote(const StationQuoteKey& key);
    // The instrument's quote as the words of the client's quote record.
    std::vector<int32_t> Words(const StationQuoteKey& key);
    // The client's view of a stock: its market byte and index within its market's part.
    BYTE Market(const StationQuoteKey& key);
    int PushIndex(const StationQuoteKey& key);
    // A push of the given instruments, full snapshots or the changes of the last step; a stock's
    // full snapshot carries its big orders at the client's level (none from level 6).
    std::vector<BYTE> BuildPush(const std::vector<StationQuoteKey>& keys, bool full, BYTE nBigOrderLevel = 1);

private:
    struct Instrument {
        StationQuote quote;
        std::mt19937 rng;
        int tick { 1 };        // price tick in scaled units
        int divisor { 1 };
        int multiplier { 1 };  // futures: contract size; stocks 100 shares a lot
        int typicalLots { 1 };
        bool index { false };
        std::vector<int> changed;  // words changed in the last step
        std::vector<IndexFigures> day;  // an index's figures of the day's minutes so far
        int dayDate { 0 };
        int stockDate { 0 };       // stocks: the stock day (yyyymmdd) the quote is of
        bool reopened { false };   // a new stock day replaced the quote since the last step
        std::string id;            // the walk's name of the instrument
        int64_t step { 0 };        // the walk's step the quote shows
        // Yuan a lot trades for; an index lot is a hundred shares at a market's average price.
        double LotYuan(int32_t price) const { return index ? 1250.0 : (double)price / divisor * multiplier; }
    };
    Instrument& State(const StationQuoteKey& key);
    void Open(const StationQuoteKey& key, Instrument& s);
    void Trade(const StationQuoteKey& key, Instrument& s, int64_t nStep);
    void OpenIndexDay(const StationQuoteKey& key, Instrument& s);
    void TakeIndexFigures(const StationQuoteKey& key, Instrument& s);
    int32_t QuoteTime(const StationQuoteKey& key);

    CStationServer& m_Server;
    std::map<StationQuoteKey, Instrument> m_States;
    std::map<int, std::set<StationQuoteKey>> m_Watched;  // by session id
};

// The words of the client's quote record of a quote (32 words; divisor and multiplier of a
// contract give its average price).
std::vector<int32_t> QuoteWords(const StationQuote& q, bool stock, bool index, int divisor, int multiplier);

// Answers 0x340 through the server's feed.
void RegisterQuoteFeedHandlers(CStationServer& server);
