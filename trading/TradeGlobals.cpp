/*
 * Holds the state that trading code shares, maps a futures market to its exchange status slot, and
 * fills the authentication texts from an INI file. Both texts stay empty until LoadCtpAuthStrings
 * has run.
 */
#include "trading/TradeGlobals.h"

#include <cstdio>

#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"

BYTE g_TradeBaseOptions[TRADE_BASE_OPTION_COUNT] = {};
int g_TradeArrayGrowBy[2] = { 3000, 2000 };
BYTE g_QuoteStatusSwitch = 0;
QuoteBreakGroup g_QuoteBreakIntervals[2] = {};
BYTE g_TradeBarFocused = 0;
BYTE g_TradeLoggedIn = 0;
BYTE g_TradeLinkDown = 0;
BYTE g_TradeLinkUp = 0;
BYTE g_QuickOrderGrab = 0;
BYTE g_QuickOrderOffset = 0;
BYTE g_QuickOrderSpeculation = 1;
CtpAuthStrings g_CtpAuthStrings {};
TradeListLayout g_TradeListLayouts[TRADE_LIST_KINDS];

namespace {

// N comes from the destination array, so the cut follows the field's size and leaves room for the
// terminator: productInfo[9] takes at most 8 bytes.
template <size_t N>
void ReadAuthText(const char* key, char (&out)[N], const char* file) {
    char buf[256] = {};
    GetPrivateProfileString("System", key, "", buf, sizeof buf, file);
    std::snprintf(out, N, "%s", platform::GbkCut(buf, N - 1).c_str());
}

}  // namespace

BYTE ExchangeStatusSlot(BYTE market, const char* instrumentId) {
    switch (market) {
    case '0': return 0;
    case '1': return 1;
    case '2': return 2;
    case '3': return 4;
    case '4': return 5;
    // The option test comes first because "IO2403" also starts with 'I': it gives 7, "IF2403"
    // gives 6 and "T2403" gives 3. Only this market reads instrumentId.
    case '5':
        // The financial exchange reports options, stock index futures and bonds apart.
        if (instrumentId[0] && instrumentId[1] == 'O') return 7;
        if (instrumentId[0] == 'I') return 6;
        return 3;
    default: return 255;
    }
}

void LoadCtpAuthStrings(const char* tradeIniPath) {
    ReadAuthText("CtpProductInfo", g_CtpAuthStrings.productInfo, tradeIniPath);
    ReadAuthText("CtpAuthCode", g_CtpAuthStrings.authCode, tradeIniPath);
}
