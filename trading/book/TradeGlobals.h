#pragma once
// What the shell uses of the trading subsystem besides the trade bar: the growth steps of its
// arrays, the CTP authentication texts and column layouts of the trade lists (the start-up
// hooks are in trading/book/Crc.h and trading/gateway/MachineKey.h, the option bytes and state
// the lower layers read in market/TradeState.h).
#include <atomic>
#include <ctime>

#include "market/TradeState.h"
#include "platform/core/Collections.h"
#include "platform/core/Types.h"

// Growth steps of two of the trade bar's record arrays (3000 and 2000, or 12000 and 8000).
extern int g_TradeArrayGrowBy[2];

// The next local number of orders and of messages to the own gateway; the trade INI's
// [System] "TaIndex" keeps it between runs. Wraps at 65536. Numbers are taken through
// NextLocalNo alone, so that no two senders get the same one.
extern std::atomic<uint16_t> g_NextLocalNo;
uint16_t NextLocalNo();
// Source of the batch numbers of orders placed together; starts at 1 with the program. A day's
// book read on a session's thread moves it too.
extern std::atomic<int32_t> g_BatchCounter;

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
    CUIntArray columns;  // display order
    CUIntArray widths;
    BYTE changed { 0 };
};
enum { TRADE_LIST_KINDS = 7 };
extern TradeListLayout g_TradeListLayouts[TRADE_LIST_KINDS];

// ---- The trade bar's process-wide state (the bar, the frame and the lists share it) -------
struct FuturesContractRecord;
struct FutVarityRecord;

extern std::atomic<int> g_TradeTab;  // the merges read it to post only what is shown           // current list tab 0-7; -1 before the first and after close
extern BYTE g_TradeBarReady;     // the bar's dialog is initialised
extern BYTE g_OrderFilter;       // order list filter: 0 all, 1 cancellable, 2 not cancellable
extern BYTE g_KbdOrderFilter;    // keyboard mode: 1 cancellable only, 0 all
extern BYTE g_TradeOnline;       // 1 while an account is logged in
// 0 nothing yet, 1 a login succeeded, 4 the first CTP answer left the account working, 0x10 the
// first answer was a failure.
extern BYTE g_TradeStatus;
// Set at the first successful login of the run: the flag the pages know as g_TradeLoggedIn.
inline BYTE& g_TradeLoggedInOnce = g_TradeLoggedIn;
extern BYTE g_OneKeyMode;        // one-key trading (check box 1398)
extern BYTE g_TradeErrorBoxes;   // errors with the bar hidden raise a box on the frame
extern CString g_CfLogPath;      // the day's conditional-order log
extern double g_TradeListRatio;  // left list / list width of the two-list tab, last read or saved
extern int32_t g_CurrentAccount; // the account index the bar's account commands act on

// The variety record of a futures contract: its entry of "FutVarityCli.dat", else one made up
// from its product record in the calling thread's pool of ten reused in turn; null without either.
const FutVarityRecord* GetTradeVariety(const FuturesContractRecord* pContract);
// Zeroes the calling thread's pool (the bar's construction).
void ResetTradeVarietyPool();

// The session windows (g_QuoteBreakIntervals) of the day that starts at dayStart.
void BuildSessionWindows(time_t dayStart);
