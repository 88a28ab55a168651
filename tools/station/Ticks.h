#pragma once
// The minute-trend replies of one instrument: the last eleven trades, 18 bytes each from byte
// 12 (what the tick lists read), then the minute records from byte 210: price and running
// volume (0x401), with the buy and sell volumes too (0x403). Deterministic within a minute.
#include <ctime>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;

enum { STATION_TICKS = 11, STATION_MINUTES_AT = 210 };

// The reply to a request 0x401 or 0x403 {header, InstrumentKey at 12}; the header alone for a
// request too short or an instrument the station does not list.
std::vector<BYTE> MinuteTickReply(const CStationInitialData& data, DWORD nSeed, time_t now, const BYTE* pRequest,
                                  int nLength);
void RegisterTickHandlers(CStationServer& server);
