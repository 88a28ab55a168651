#pragma once
// The station's bars: one deterministic 1-minute random walk per contract or stock over its
// trading sessions (the night 21:00-23:00 of the commodity exchanges counts to the next trading
// day; the financial exchange and the stock markets trade 9:30-11:30 and 13:00-15:00), ending at
// the reference price on the trading day before the station's date. Every longer period is
// aggregated from these minutes. A session is served the newest piece first, then ever older
// pieces. Stock bars carry their amount (ten thousand yuan) where futures bars carry the open
// interest, and date numbers instead of times.
#include <ctime>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/QuoteFeed.h"

class CStationInitialData;
class CStationServer;
struct StationContract;
struct StationStock;

struct StationBar {
    int32_t time, open, high, low, close, volume, openInterest;
    int32_t tradingDate;  // yyyymmdd the bar counts to
    bool operator==(const StationBar&) const = default;
};

// The minutes of `days` trading days before nDate (yyyymmdd), oldest first.
std::vector<StationBar> StationMinuteBars(const StationContract& contract, int nContract, DWORD nSeed, int nDate,
                                          int days);
std::vector<StationBar> StationStockMinuteBars(const StationStock& stock, int nStock, DWORD nSeed, int nDate,
                                               int days);
// The minutes of the stock day served at now (StockDayClock) begun by then: walking from the
// quote's open to its last price within its day range, the volumes adding up to its day volume.
std::vector<StationBar> StockMinuteBarsToday(const StationStock& stock, int nStock, DWORD nSeed,
                                             const StationQuote& quote, time_t now);
// The bars of a request nibble (0x10 ... 0xB0; 0x30 custom minutes, 0x90 with a custom length:
// that many trading days). bSumSeventh: the seventh field is an amount (summed), not the open
// interest (the last one kept).
std::vector<StationBar> AggregateBars(const std::vector<StationBar>& minutes, int nNibble, int nCustom,
                                      bool bSumSeventh = false);
// The minutes of the stock day served at now: {price, running volume in lots} a point from 9:30,
// from the quote's open to its last price within its day range, the volume ending at the quote's.
std::vector<std::pair<int32_t, int32_t>> StockMinutesToday(const StationQuote& quote, time_t now, DWORD nSalt);

// What one session was sent of each series, to serve the next older piece.
class CStationBarBook {
public:
    // The reply to a bar request {type, header, i16 -count at 10, instrument at 12, i16 custom
    // at 19}; the running volume (and a stock's amount) go into the totals of a first request.
    // A stock's first request for a new instrument (low bits 3) also carries today's minutes
    // {price, running volume} behind an empty tick part, for the page's small minute chart.
    // todayBars: a stock's minutes of today so far, which end the first piece of a minute period.
    // nStockDate: the stock day served (yyyymmdd), whose weekday before ends a stock's history;
    // 0 the station's trading date.
    std::vector<BYTE> Reply(const CStationInitialData& data, DWORD nSeed, int nSession, const BYTE* pRequest,
                            int nLength, int32_t nRunVolume, int32_t nRunAmount = 0,
                            const std::vector<std::pair<int32_t, int32_t>>& todayMinutes = {},
                            const std::vector<StationBar>& todayBars = {}, int nStockDate = 0);
    // The contract (futures pages: by table index or key) or stock (by key) a request names;
    // index -1 none.
    static StationQuoteKey RequestInstrument(const CStationInitialData& data, const BYTE* pRequest, int nLength);

private:
    const std::vector<StationBar>& Minutes(const CStationInitialData& data, DWORD nSeed, StationQuoteKey key,
                                           int nStockDate);
    // An instrument's history and the date it ends before.
    struct History {
        int date { 0 };
        std::vector<StationBar> bars;
    };
    std::map<StationQuoteKey, History> m_Minutes;
    std::map<std::tuple<int, StationQuoteKey, int, int>, int> m_Sent;  // session, instrument, nibble, custom
};

void RegisterBarHandlers(CStationServer& server);
