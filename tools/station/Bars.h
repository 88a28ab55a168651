#pragma once
// The station's bars: one deterministic 1-minute random walk per contract or stock over its
// trading sessions (the night 21:00-23:00 of the commodity exchanges counts to the next trading
// day; the financial exchange and the stock markets trade 9:30-11:30 and 13:00-15:00), ending at
// the reference price on the trading day before the one the instrument shows, whose minutes
// its market (MarketDay.h) gives. Every longer period is aggregated from these minutes. A
// session is served the newest piece first, then ever older pieces. Stock bars carry their amount (ten thousand yuan) where futures bars carry the open
// interest, and date numbers instead of times.
#include <ctime>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/StationQuote.h"

class CStationInitialData;
class CStationMarket;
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
// The minutes of the trading day an instrument shows at t, begun by then, as one-minute bars of
// its market (MarketDay.h): a stock's 240 from 9:30 (the opening auction in the first), a
// contract's at their starts; a stock's amount and a contract's open interest in the seventh
// field. The minutes an always-open day trades outside its sessions go into the bar before.
std::vector<StationBar> MinuteBarsToday(CStationMarket& market, const StationQuoteKey& key, time_t t);
// A bar's next minute: its high and low widen, its close and volume follow, the seventh field
// adds up (an amount) or follows (the open interest).
void ExtendBar(StationBar& bar, const StationBar& next, bool bSumSeventh);
// The bars of a request nibble (0x10 ... 0xB0; 0x30 custom minutes, 0x90 with a custom length:
// that many trading days). bSumSeventh: the seventh field is an amount (summed), not the open
// interest (the last one kept).
std::vector<StationBar> AggregateBars(const std::vector<StationBar>& minutes, int nNibble, int nCustom,
                                      bool bSumSeventh = false);
// The points of a stock's day shown at t: {close, running volume in lots} from 9:30.
std::vector<std::pair<int32_t, int32_t>> StockMinutesToday(CStationMarket& market, const StationQuoteKey& key, time_t t);

// What one session was sent of each series, to serve the next older piece.
class CStationBarBook {
public:
    // The reply to a bar request {type, header, i16 -count at 10, instrument at 12, i16 custom
    // at 19}; the running volume (and a stock's amount) go into the totals of a first request.
    // A first request (low bits 3) carries the day's last trades after its totals, and a stock's
    // today's minutes {price, running volume} behind them, for the page's small minute chart.
    // todayBars: the minutes of the day shown so far, which end the first piece of a minute
    // period. nServedDate: that day (yyyymmdd), whose weekday before ends the history; 0 the
    // station's trading date. lastTicks: the day's last eleven trades (198 bytes) that a first
    // request's totals carry, where the tick list reads them; else empty records.
    std::vector<BYTE> Reply(const CStationInitialData& data, DWORD nSeed, int nSession, const BYTE* pRequest,
                            int nLength, int32_t nRunVolume, int32_t nRunAmount = 0,
                            const std::vector<std::pair<int32_t, int32_t>>& todayMinutes = {},
                            const std::vector<StationBar>& todayBars = {}, int nServedDate = 0,
                            const std::vector<BYTE>& lastTicks = {});
    // The contract (futures pages: by table index or key) or stock (by key) a request names;
    // index -1 none.
    static StationQuoteKey RequestInstrument(const CStationInitialData& data, const BYTE* pRequest, int nLength);

private:
    const std::vector<StationBar>& Minutes(const CStationInitialData& data, DWORD nSeed, StationQuoteKey key,
                                           int nServedDate);
    // An instrument's history and the date it ends before.
    struct History {
        int date { 0 };
        std::vector<StationBar> bars;
    };
    std::map<StationQuoteKey, History> m_Minutes;
    std::map<std::tuple<int, StationQuoteKey, int, int>, int> m_Sent;  // session, instrument, nibble, custom
};

void RegisterBarHandlers(CStationServer& server);
