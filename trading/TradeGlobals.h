#pragma once
// What the shell and the page framework use of the trading subsystem besides the trade bar:
// its option block, state bytes, column layouts of the trade lists and start-up hooks.
#include "platform/core/Collections.h"
#include "platform/core/Types.h"

// The 27 option bytes of "TaBaseCfg.dat"; byte 11 keeps a floating panel open after OK, byte
// 18 selects the large growth steps of the order arrays.
enum { TRADE_BASE_OPTION_COUNT = 27 };
extern BYTE g_TradeBaseOptions[TRADE_BASE_OPTION_COUNT];
// Growth steps of two of the trade bar's record arrays (3000 and 2000, or 12000 and 8000).
extern int g_TradeArrayGrowBy[2];

extern BYTE g_QuoteStatusSwitch;  // 0: the quote push reports no exchange states

// The exchange trading-status slot of a futures market: 0 to 7, 255 for markets without one.
BYTE ExchangeStatusSlot(BYTE market, const char* instrumentId);

// Times of today in which the quote feed pauses: one group for market '5', one for the other
// futures markets. A time t lies inside an interval when start <= t < end.
struct QuoteBreakGroup {
    int count;  // up to 5
    struct { int32_t start, end; } interval[5];
};
extern QuoteBreakGroup g_QuoteBreakIntervals[2];  // [0] the other markets, [1] market '5'
extern BYTE g_TradeBarFocused;    // the trade bar or one of its dialogs has the focus
extern BYTE g_TradeLoggedIn;      // an account has logged in
extern BYTE g_TradeLinkDown;      // the trade link is marked down
extern BYTE g_TradeLinkUp;        // 1 while the trade link is up
// The quick order bar's choices that click-to-trade follows.
extern BYTE g_QuickOrderGrab;          // order at the day's high (buy) or low (sell)
extern BYTE g_QuickOrderOffset;        // 0 open, 1 close, 2 close today
extern BYTE g_QuickOrderSpeculation;   // the hedge flag: 1 speculation ("保值" unchecked)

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

// Start-up hooks of the frame.
void InitCrcTable();
void InitMachineKey();
