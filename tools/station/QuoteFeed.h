#pragma once
// The simulated station's quote feed. Every session watches the station's default instruments
// (the indexes of both stock exchanges) once it has asked for the stock initial data,
// and whatever its care-quote requests (0x340) name; a request is answered at once with full
// snapshots of what it names. A quote is the station's market (MarketDay.h) at a second; on
// every step of the feed, a second of the clock, each watched instrument shows that second's
// market, and each session gets one push (0x0500) of what changed among the instruments it
// watches. A feed that fell behind the clock catches up a second a push, as the client counts
// a stock's trade sides and big orders push by push.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/StationQuote.h"

class CStationServer;
class CStationSession;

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
    // One step: every watched instrument shows the market of the second nStep, then each session
    // gets its changes; a second at a time from the last step when they are a few behind. At 0
    // each shows the second after its own last one, whatever the clock (tests step it so).
    void Step(int64_t nStep = 0);
    // One instrument's step to the second nStep (0 as above); true when it traded or its
    // trading day changed.
    bool Advance(const StationQuoteKey& key, int64_t nStep = 0);
    // The instruments a care-quote request names; none when its count overruns it.
    std::vector<StationQuoteKey> CareRequestKeys(const BYTE* pRequest, int nLength);

    const std::set<StationQuoteKey>& Watched(int nSession) { return m_Watched[nSession]; }
    // The instrument's quote as the station shows it: a watched one's as the last step left it,
    // any other's at the clock.
    const StationQuote& Quote(const StationQuoteKey& key);
    // The second that quote shows, which the replies about the instrument show it to.
    time_t Clock(const StationQuoteKey& key);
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
        time_t shown { 0 };        // the second the quote shows
        int divisor { 1 };
        int multiplier { 1 };      // futures: contract size; stocks 100 shares a lot
        bool index { false };
        std::vector<int> changed;  // words changed in the last step
        bool reopened { false };   // a new trading day replaced the quote in the last step
        bool full { false };       // its next push goes in full
    };
    Instrument& State(const StationQuoteKey& key);
    bool IsWatched(const StationQuoteKey& key) const;

    CStationServer& m_Server;
    std::map<StationQuoteKey, Instrument> m_States;
    std::map<int, std::set<StationQuoteKey>> m_Watched;  // by session id
    time_t m_tStepped { 0 };  // the second of the last timed step
};

// The words of the client's quote record of a quote (32 words; divisor and multiplier of a
// contract give its average price).
std::vector<int32_t> QuoteWords(const StationQuote& q, bool stock, bool index, int divisor, int multiplier);

// Answers 0x340 through the server's feed.
void RegisterQuoteFeedHandlers(CStationServer& server);
