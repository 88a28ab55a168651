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

// What the CTP session says of this program, from the trade INI [System]: "CtpProductInfo" is
// the UserProductInfo of authentication and login, "CtpAuthCode" (in truth the AppID) the
// AppID of authentication; "CfmmcCompInfo", "CfmmcProductInfo" and "CfmmcProductVersion" fill
// the product fields of the monitoring centre's form. Every text ends within its field.
struct CtpAuthStrings {
    char productInfo[11];
    char appId[33];
    char cfmmcCompany[21];
    char cfmmcProduct[21];
    char cfmmcVersion[21];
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
