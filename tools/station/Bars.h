#pragma once
// The station's bars: one deterministic 1-minute random walk per contract over its trading
// sessions (the night 21:00-23:00 of the commodity exchanges counts to the next trading day; the
// financial exchange trades 9:30-11:30 and 13:00-15:00), ending at the contract's reference
// price on the trading day before the station's date. Every longer period is aggregated from
// these minutes. A session is served the newest piece first, then ever older pieces.
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;
struct StationContract;

struct StationBar {
    int32_t time, open, high, low, close, volume, openInterest;
    int32_t tradingDate;  // yyyymmdd the bar counts to
};

// The minutes of `days` trading days before nDate (yyyymmdd), oldest first.
std::vector<StationBar> StationMinuteBars(const StationContract& contract, int nContract, DWORD nSeed, int nDate,
                                          int days);
// The bars of a request nibble (0x10 ... 0xB0; 0x30 custom minutes, 0x90 with a custom length:
// that many trading days).
std::vector<StationBar> AggregateBars(const std::vector<StationBar>& minutes, int nNibble, int nCustom);

// What one session was sent of each series, to serve the next older piece.
class CStationBarBook {
public:
    // The reply to a bar request {type, header, i16 -count at 10, instrument at 12, i16 custom
    // at 19}; nRunVolume goes into the running totals of a first request.
    std::vector<BYTE> Reply(const CStationInitialData& data, DWORD nSeed, int nSession, const BYTE* pRequest,
                            int nLength, int32_t nRunVolume);
    // The contract a request names, -1 none.
    static int RequestContract(const CStationInitialData& data, const BYTE* pRequest, int nLength);

private:
    const std::vector<StationBar>& Minutes(const CStationInitialData& data, DWORD nSeed, int nContract);
    std::map<int, std::vector<StationBar>> m_Minutes;          // by contract
    std::map<std::tuple<int, int, int, int>, int> m_Sent;      // session, contract, nibble, custom
};

void RegisterBarHandlers(CStationServer& server);
