#pragma once
// A contract's day and an index's trend as the minute pages ask for them, read from the
// station's market (MarketDay.h) at the second its quote shows.
#include <ctime>
#include <vector>

#include "platform/core/Types.h"

class CStationServer;

// The reply to 0x8913 {header, market at 12, contract position at 13}: the trading day's
// minutes up to t as one-minute bars (28 bytes: the time of the minute's last trade, its open,
// high, low, close, volume and the open interest at its end), at most the request's count (as
// -count) of the latest, then on a first request the day's volume and its last trades for the
// page's tick list (Ticks.h, PutRunningTotals); the header
// with no bars for an unknown contract. The minutes an always-open day trades outside its
// sessions go into the bar before, where the client's chart has a point.
std::vector<BYTE> DayTickReply(CStationServer& server, time_t t, const BYTE* pRequest, int nLength);
void RegisterDayTickHandlers(CStationServer& server);

// The minute series of an index for the trend pages: 0x600 (price and running volume), 0x601
// (with rising and falling counts), 0x602 (ADL), 0x603 (buy and sell) and 0x700 (lead), for the
// request {header, InstrumentKey at 12}; high, low and the points of the stock day up to t.
std::vector<BYTE> IndexMinuteReply(CStationServer& server, time_t t, const BYTE* pRequest, int nLength);
// The Shanghai and the Shenzhen main index of one request (0x0D00, keys at 12 and 19): one reply
// each with its number (0, 1), the point count and the minutes' value and running volume.
std::vector<std::vector<BYTE>> MainIndexMinuteReplies(CStationServer& server, time_t t, const BYTE* pRequest,
                                                      int nLength);
void RegisterIndexMinuteHandlers(CStationServer& server);
