#pragma once
// The station's day details, read from its market (MarketDay.h): an index's points (request
// 0x202), a stock's deals (0x201) and the market's big deals (0x10).
#include <ctime>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/StationQuote.h"

class CStationMarket;
class CStationServer;

// The items of the replies up to t: an index's points of 16 bytes (value, running volume and
// amount, advancing and declining stocks), a stock's trades of 18 bytes (point and side, price,
// running volume, the bid and ask the trade left).
std::vector<BYTE> StationIndexMinutes(CStationMarket& market, const StationQuoteKey& key, time_t t);
std::vector<BYTE> StationDeals(CStationMarket& market, const StationQuoteKey& key, time_t t);
// The reply to 0x10 {header, level at 13}: the A shares' trades of the stock day shown at t
// that count as big orders at the level, the newest first; empty when there is none.
std::vector<BYTE> StationBigDeals(CStationMarket& market, const BYTE* pRequest, int nLength, time_t t);

void RegisterDetailHandlers(CStationServer& server);
