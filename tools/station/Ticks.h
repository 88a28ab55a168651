#pragma once
// The minute-trend replies of one instrument: the last eleven trades, 18 bytes each from byte
// 12 (what the tick lists read), then the minute records from byte 210: price and running
// volume (0x401), with the buy and sell volumes too (0x403). Deterministic within a minute.
#include <ctime>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;
struct StationQuote;

enum { STATION_TICKS = 11, STATION_MINUTES_AT = 210 };

// The station's index of the stock with the 7-byte key, -1 for none.
int StationStockIndex(const CStationInitialData& data, const BYTE* pKey);
// The reply to a request 0x401, 0x402 (bid and ask volumes alone) or 0x403 {header, InstrumentKey
// at 12}; the header alone for a request too short or an instrument the station does not list.
// With the stock's feed quote the minutes end at its last price and day volume.
std::vector<BYTE> MinuteTickReply(const CStationInitialData& data, DWORD nSeed, time_t now, const BYTE* pRequest,
                                  int nLength, const StationQuote* pQuote = nullptr);
// The reply to a tick chart request (0x09D0 stocks, 0x89D0 futures; low bits 3 or 1 a first
// request, 0 an older piece) {header, count -n at 10, instrument at 12}: the day's trades, the
// n before the `nSent` newest already sent, oldest first, 28 bytes each; a first reply ends with
// the running volume. Bit 2 of the type marks the first trade of the day reached. *pSent grows by
// the ticks sent. With the instrument's feed quote the day walks to its last price and volume.
std::vector<BYTE> TickChartReply(const CStationInitialData& data, DWORD nSeed, time_t now, const BYTE* pRequest,
                                 int nLength, int nSent, int* pSent, const StationQuote* pQuote = nullptr);
void RegisterTickHandlers(CStationServer& server);
