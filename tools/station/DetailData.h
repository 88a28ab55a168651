#pragma once
// The station's day details: an index's minutes (request 0x202), a stock's deals (0x201) and
// the market's big deals (0x10), made from the seed and the instrument, so that every request
// for the same instrument gets the same day.
#include <ctime>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;
struct StationStock;

// The replies, the request's header echoed with the item count; empty for an unknown key.
std::vector<BYTE> StationIndexMinutes(const StationStock& index, DWORD nSeed, int nMinutes);
std::vector<BYTE> StationDeals(const StationStock& stock, DWORD nSeed, int nMinutes);
// The reply to 0x10 {header, level at 13}: the market's big deals of the stock day served at
// now (StockDayClock), the newest first.
std::vector<BYTE> StationBigDeals(const CStationInitialData& data, DWORD nSeed, const BYTE* pRequest, int nLength,
                                  time_t now);

void RegisterDetailHandlers(CStationServer& server);
