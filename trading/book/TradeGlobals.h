#pragma once
// What the shell uses of the trading subsystem besides the trade bar: the growth steps of its
// arrays, the CTP authentication texts and column layouts of the trade lists (the start-up
// hooks are in trading/book/Crc.h and trading/gateway/MachineKey.h, the option bytes and state
// the lower layers read in market/TradeState.h).
#include "market/TradeState.h"
#include "platform/core/Collections.h"
#include "platform/core/Types.h"

// Growth steps of two of the trade bar's record arrays (3000 and 2000, or 12000 and 8000).
extern int g_TradeArrayGrowBy[2];

// The next local number of orders and of messages to the own gateway; the trade INI's
// [System] "TaIndex" keeps it between runs. Wraps at 65536.
extern uint16_t g_NextLocalNo;
// Source of the batch numbers of orders placed together; starts at 1 with the program.
extern int32_t g_BatchCounter;

// The two authentication texts the CTP session sends, from the trade INI [System]
// "CtpProductInfo" and "CtpAuthCode" (empty when not configured).
struct CtpAuthStrings {
    char productInfo[9];
    char authCode[15];
};
extern CtpAuthStrings g_CtpAuthStrings;
// Reads g_CtpAuthStrings from the trade INI.
void LoadCtpAuthStrings(const char* tradeIniPath);

// Column order and widths of one trade list page ("GridColInfo.dat").
struct TradeListLayout {
    CDWordArray columns;
    CDWordArray widths;
    BYTE changed { 0 };
};
enum { TRADE_LIST_KINDS = 7 };
extern TradeListLayout g_TradeListLayouts[TRADE_LIST_KINDS];
