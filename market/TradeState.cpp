/*
 * Holds the shared trading state with its start values and maps a futures market to its exchange
 * slot. The result 255 lies outside the slot arrays, so callers must check for it before indexing.
 */
#include "market/TradeState.h"

BYTE g_TradeBaseOptions[TRADE_BASE_OPTION_COUNT] = {};
QuoteBreakGroup g_QuoteBreakIntervals[2] = {};
BYTE g_TradeBarFocused = 0;
BYTE g_TradeLoggedIn = 0;
BYTE g_ClickTradeMode = 0;
BYTE g_TradeLinkDown = 0;
BYTE g_TradeLinkUp = 0;
BYTE g_QuoteStatusSwitch = 0;
BYTE g_QuickOrderGrab = 0;
BYTE g_QuickOrderOffset = 0;
BYTE g_QuickOrderSpeculation = 1;
int32_t g_QuickOrderLots = 0;
BYTE g_ExchangeState[EXCHANGE_SLOTS] = {};
time_t g_ExchangeStateTime[EXCHANGE_SLOTS] = {};

BYTE ExchangeStatusSlot(BYTE market, const char* instrumentId) {
    switch (market) {
    case '0': return 0;
    case '1': return 1;
    case '2': return 2;
    case '3': return 4;
    case '4': return 5;
    case '5':
        // The financial exchange reports options, stock index futures and bonds apart.
        if (instrumentId && instrumentId[0] && instrumentId[1] == 'O') return 7;
        // Tested after the options, because an id starting with "IO" also begins with 'I' and has
        // to give 7, not 6.
        if (instrumentId && instrumentId[0] == 'I') return 6;
        return 3;
    default: return 255;
    }
}
