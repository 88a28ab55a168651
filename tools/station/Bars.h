#pragma once
// The station's bars: one deterministic 1-minute random walk per contract over its trading
// sessions (the night 21:00-23:00 of the commodity exchanges counts to the next trading day; the
// financial exchange trades 9:30-11:30 and 13:00-15:00), ending at the contract's reference
// price on the trading day before the station's date. Every longer period is aggregated from
// these minutes. A session is served the newest piece first, then ever older pieces.
#include <ctime>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;
struct StationContract;
struct StationQuote;

struct StationBar {
    int32_t time, open, high, low, close, volume, openInterest;
    int32_t tradingDate;  // yyyymmdd the bar counts to
    bool operator==(const StationBar&) const = default;
};

// The minutes of `days` trading days before nDate (yyyymmdd), oldest first.
std::vector<StationBar> StationMinuteBars(const StationContract& contract, int nContract, DWORD nSeed, int nDate,
                                          int days);
// The bars of a request nibble (0x10 ... 0xB0; 0x30 custom minutes, 0x90 with a custom length:
// that many trading days).
std::vector<StationBar> AggregateBars(const std::vector<StationBar>& minutes, int nNibble, int nCustom);
// Today's minutes of a stock up to now: {price, running volume} a point from 9:30, from the
// quote's open to its last price within its day range, the volume ending at the quote's.
std::vector<std::pair<int32_t, int32_t>> StockMinutesToday(const StationQuote& quote, time_t now, DWORD nSalt);

// What one session was sent of each series, to serve the next older piece.
class CStationBarBook {
public:
    // The reply to a bar request {type, header, i16 -count at 10, instrument at 12, i16 custom
    // at 19}; nRunVolume goes into the running totals of a first request.
    std::vector<BYTE> Reply(const CStationInitialData& data, DWORD nSeed, int nSession, const BYTE* pRequest,
                            int nLength, int32_t nRunVolume);
    // The contract a request names, -1 none.
    static int RequestContract(const CStationInitialData& data, const BYTE* pRequest, int nLength);
    // The stock a request of the stock base names, -1 none.
    static int RequestStock(const CStationInitialData& data, const BYTE* pRequest, int nLength);
    // A stock's bars: date numbers in the time field (yyyymmdd, minutes MMDDhhmm), the history
    // ending at its previous close. A first request also gets the running volume and amount of
    // today and, with low bits 3, today's minutes so far behind an empty tick part (the small
    // minute chart of the page).
    std::vector<BYTE> StockReply(const CStationInitialData& data, DWORD nSeed, int nSession, const BYTE* pRequest,
                                 int nLength, const StationQuote& today, time_t now);

private:
    const std::vector<StationBar>& Minutes(const CStationInitialData& data, DWORD nSeed, int nContract);
    const std::vector<StationBar>& StockMinutes(const CStationInitialData& data, DWORD nSeed, int nStock);
    std::map<int, std::vector<StationBar>> m_Minutes;          // by contract
    std::map<int, std::vector<StationBar>> m_StockMinutes;     // by stock
    std::map<std::tuple<int, int, int, int>, int> m_Sent;      // session, contract, nibble, custom
};

void RegisterBarHandlers(CStationServer& server);
