#pragma once
// The minute-trend replies of one instrument, read from the station's market (MarketDay.h): the
// last eleven trades, 18 bytes each from byte 12 (what the tick lists read), then the minute
// records from byte 210: price and running volume (0x401), with the bought and sold volumes too
// (0x403). And the tick chart's pieces of the day's trades.
#include <ctime>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationQuote.h"

class CStationInitialData;
class CStationMarket;
class CStationServer;

enum { STATION_TICKS = 11, STATION_MINUTES_AT = 210 };

// The station's index of the stock with the 7-byte key, -1 for none.
int StationStockIndex(const CStationInitialData& data, const BYTE* pKey);
// The instrument of a 7-byte key: a stock, or a contract by its key code; index -1 for none.
StationQuoteKey StationKeyInstrument(const CStationInitialData& data, const BYTE* pKey);
// The reply to a request 0x401, 0x402 (bought and sold volumes alone) or 0x403 {header,
// InstrumentKey at 12} with the day up to t; the header alone for a request too short or an
// instrument the station does not list.
std::vector<BYTE> MinuteTickReply(CStationServer& server, time_t t, const BYTE* pRequest, int nLength);
// The day's last eleven trades up to t, as those replies and a stock's first bar reply carry
// them (18 bytes each, the oldest first; a day of fewer leaves the first ones empty).
std::vector<BYTE> LastTickRecords(CStationMarket& market, const StationQuoteKey& key, time_t t);
// The running totals that end a first reply of a page with a tick list (a chart's, a contract's
// day, a tick chart): the day's volume, an amount (or 0), a count of minutes that follow (or 0),
// then the last trades (198 bytes; empty records without them), where the tick list reads them.
void PutRunningTotals(CBytes& out, int32_t nVolume, int32_t nAmount, int nMinutes, const std::vector<BYTE>& lastTicks);
// The reply to a tick chart request (0x09D0 stocks, 0x89D0 futures; low bits 3 or 1 a first
// request, 0 an older piece) {header, count -n at 10, instrument at 12}: the day's trades up to
// t, the n before the `nSent` newest already sent, oldest first, 28 bytes each; a first reply
// ends with the running volume. Bit 2 of the type marks the first trade of the day reached.
// *pSent grows by the ticks sent.
std::vector<BYTE> TickChartReply(CStationServer& server, time_t t, const BYTE* pRequest, int nLength, int nSent,
                                 int* pSent);
// The instrument of a tick chart request: a contract by its table index, a stock by its key.
StationQuoteKey TickChartInstrument(const CStationInitialData& data, const BYTE* pRequest, int nLength);
void RegisterTickHandlers(CStationServer& server);
