#pragma once
// A futures contract's ticks of the trading day so far, answering the tick request 0x8913:
// one tick a trading minute up to now, from the day's opening price to the feed's last price,
// touching its high and low, with volumes adding up to its day volume and the open interest
// moving from the previous day's to the current one. So a client that folds the ticks into
// minutes and then follows the pushes sees one continuous day.
#include <ctime>
#include <vector>

#include "platform/core/Types.h"

class CRandom;
class CStationServer;
struct StationContract;
struct StationQuote;

struct StationTick {
    int32_t time;  // seconds since 1970
    int32_t high, low, price, volume, openInterest;
};

// A day's price path of n points on whole ticks: from the opening price to the last, wandering
// within the day's low and high and touching both somewhere inside.
std::vector<int32_t> DayPath(int32_t nOpen, int32_t nLast, int32_t nLow, int32_t nHigh, int32_t nTick, size_t n,
                             CRandom& random);

// A day's volume split over n trades or bars by random weights between lo and hi, every piece
// rounded so the pieces add up to the whole (no remainder piled on the last).
std::vector<int32_t> SplitVolume(int64_t nTotal, size_t n, double lo, double hi, CRandom& random);

// The trading minutes (their starts) of the trading day at now that have begun by now; a
// night session belongs to the next weekday's trading. Before a day's first session has begun,
// the whole of the last weekday's (*pEarlierDay true): the finished day a station serves until
// then.
std::vector<time_t> FuturesSessionMinutes(const StationContract& contract, time_t now, bool* pEarlierDay = nullptr);
// The time a contract's quote carries at now: now, or before its trading day's first session
// the close of the earlier day its minutes show.
time_t FuturesQuoteClock(const StationContract& contract, time_t now);
// The day's ticks, deterministic for a seed, a contract and a quote.
std::vector<StationTick> DayTicks(const StationContract& contract, const StationQuote& quote, DWORD nSeed,
                                  time_t now);
// The reply to 0x8913 {header, market at 12, contract position at 13}: the day's minutes as
// one-minute bars (28 bytes), at most the request's count (as -count) of the latest, then the
// running volume and 24 zero bytes; the header with no bars for an unknown contract.
std::vector<BYTE> DayTickReply(CStationServer& server, time_t now, const BYTE* pRequest, int nLength);
void RegisterDayTickHandlers(CStationServer& server);

// The minute series of an index for the trend pages: 0x600 (price and running volume), 0x601
// (with rising and falling counts), 0x602 (ADL), 0x603 (buy and sell) and 0x700 (lead), for the
// request {header, InstrumentKey at 12}; high, low and the minutes of the stock day so far.
std::vector<BYTE> IndexMinuteReply(CStationServer& server, time_t now, const BYTE* pRequest, int nLength);
// The Shanghai and the Shenzhen main index of one request (0x0D00, keys at 12 and 19): one reply
// each with its number (0, 1), the point count and the minutes' value and running volume.
std::vector<std::vector<BYTE>> MainIndexMinuteReplies(CStationServer& server, time_t now, const BYTE* pRequest,
                                                      int nLength);
void RegisterIndexMinuteHandlers(CStationServer& server);
