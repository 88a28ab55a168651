#pragma once
// The trading-session table: opening, breaks, trading minutes, chart marks and night sessions
// of every market, product group or variety, from "JyTime.cfg" and "NightTrade.cfg".
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/core/Types.h"

struct InstrumentKey;

#pragma pack(push, 1)
struct TradingSessionRecord {  // times are minutes of the day
    char kind;                 // 'S' one market byte, 'C' a range, 'P' end of scan, 'N' night variant
    int16_t openMinute;
    int16_t close1Minute;
    int16_t open2Minute;
    int16_t lastMinute;
    int16_t tradingMinutes;
    uint8_t marketFrom;
    uint8_t marketTo;
    int16_t break1Start, break1Length, break1LastIndex;
    int16_t break2Start, break2Length, break2LastIndex;
    int16_t break3Start, break3Length, break3LastIndex;
    uint8_t impCount;
    int16_t impMinutes[10];
    int16_t impIndexes[10];
    uint8_t careCount;
    int16_t careMinutes[7];
    int16_t careIndexes[7];
    int16_t dayTradingMinutes;
    int32_t openSeconds;
    int16_t nightOpen, nightClose, nightLength;  // first and last night minute, night grid slots
    int16_t nightStartHour, nightEndHour;        // the night part, ending on the next day
    int16_t dayStartHour, dayEndHour;            // the day part of a night variant
};

struct NightTradeItem {
    uint8_t market;
    char product[2];
    char third;        // 0 for a two-letter product token
    uint8_t zero;
    uint8_t variant;   // index into g_NightSessions
};
#pragma pack(pop)
static_assert(sizeof(TradingSessionRecord) == 121);
static_assert(offsetof(TradingSessionRecord, impCount) == 31);
static_assert(offsetof(TradingSessionRecord, dayTradingMinutes) == 101);
static_assert(offsetof(TradingSessionRecord, dayEndHour) == 119);
static_assert(sizeof(NightTradeItem) == 6);

constexpr int kMaxNightTradeItems = 60;

extern TradingSessionRecord* g_TradingSessions;
extern int g_TradingSessionCount;
extern TradingSessionRecord* g_NightSessions;
extern int g_NightSessionCount;
extern NightTradeItem* g_NightTradeItems;
extern int g_NightTradeCount;

// Builds the three tables from "JyTime.cfg" in the program folder and ".\NightTrade.cfg".
void BuildTradingSessions();
void FreeTradingSessions();

// Bar index of a minute counted from the open with breaks removed; *inBreak tells whether the
// minute falls into a break or after the close.
int16_t MinuteToSessionIndex(int minute, const TradingSessionRecord* record, uint8_t* inBreak);

// Bar time of a grid index on a day whose origin is t0 (the inverse of MinuteToSessionIndex).
time_t SessionIndexToTime(const TradingSessionRecord* record, time_t t0, int index);

// The session of an instrument key: night products (four bytes, then three for a code that
// starts with a letter), then the product patterns, then the 'S' and 'C' records up to the
// first 'P'.
TradingSessionRecord* FindTradingSession(const void* key);

// The session an instrument trades in: FindTradingSession of its session key (GetSessionKey),
// so an option keeps its underlying's hours and a combination its legs' product's.
TradingSessionRecord* FindInstrumentSession(const InstrumentKey* key);
