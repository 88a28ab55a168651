#pragma once
// The trade options every trading part reads: the 27 option bytes of "TaBaseCfg.dat"
// (g_TradeBaseOptions), the table growth steps that byte 18 selects and the trading keys of the
// trade INI's [System] section with their globals.
#include <cstddef>

#include "platform/core/Types.h"

enum { TRADE_OPTION_LIST_FONT = 21, TRADE_OPTION_PERFORMANCE = 18 };

// The bytes as read from the file: every byte but 21 that is neither 0 nor 1 becomes 1.
void NormaliseTradeOptions(BYTE* pOptions, size_t nCount);
// With option 18 set, the order and fill tables grow by 12000 and 8000; the steps are never
// lowered again before the next start.
void RaiseTradeGrowSteps();

// [System] of the trade INI, read when the trade bar is first created.
extern BYTE g_PriceEditDigits;       // "PriceMaskDigtals" (2)
extern int g_OneKeyAutoCancelSecs;   // "OnekeyWtAutoDelSecs": 0..100 (9)
extern int g_PriceMoreDots;          // "PriceMoreDots": up to 100 (0)
extern int g_GuajiaMoreDots;         // "GuajiaMoreDots": 0..100 (0)
extern BYTE g_OrderFocusField;       // "WtFocus": 0..7 (0)
extern BYTE g_DeclareRisk;           // "DeclareRisk"
// "UnlistedRecheckSecs": 0..600 (30). After a restart, the seconds between the front's order
// query and the one that settles the earlier run's orders the first did not list: a loaded front
// lists a request only some time after it took it.
extern int g_UnlistedRecheckSecs;
// "VaritySmlKbdDefault": the keypad mode's default variety, set when key[0] is not 0.
struct KeypadDefaultVariety {
    BYTE key[4];
    char letters[2];
};
extern KeypadDefaultVariety g_KeypadDefaultVariety;

// Reads the keys above and "Cof2ListsTrade" (into g_TradeListRatio when strictly between
// 0.1 and 0.9).
void ReadTradeSystemKeys(const char* pszTradeIni);
// "%x %s %s": the first number in 0x30..0x3F, then the three key characters and the two
// product letters; false (the variety untouched) for anything else.
bool ParseKeypadDefaultVariety(const char* pszText, KeypadDefaultVariety& out);
