#pragma once
// What the quote data, the pages and the frame read of the trading subsystem: the state bytes
// the trade bar sets and the few calls they make on the bar, declared here below all of them.
#include <ctime>
#include <vector>

#include "market/Instrument.h"
#include "platform/core/Types.h"

// The 27 option bytes of "TaBaseCfg.dat"; byte 11 keeps a floating panel open after OK, byte
// 18 selects the large growth steps of the order arrays.
enum { TRADE_BASE_OPTION_COUNT = 27 };
extern BYTE g_TradeBaseOptions[TRADE_BASE_OPTION_COUNT];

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
extern BYTE g_QuoteStatusSwitch;  // 0: the quote push reports no exchange states
extern BYTE g_ClickTradeMode;     // the frame's click-to-trade mode; a trade login makes it 1
// The quick order bar's choices that click-to-trade follows.
extern BYTE g_QuickOrderGrab;          // order at the day's high (buy) or low (sell)
extern BYTE g_QuickOrderOffset;        // 0 open, 1 close, 2 close today
extern BYTE g_QuickOrderSpeculation;   // the hedge flag: 1 speculation ("保值" unchecked)
extern int32_t g_QuickOrderLots;       // the lots of the last quick order button

// The trading state of the eight exchange slots (0 unknown) and when each was last shown. The
// trade bar's status handling and the own gateway's status message set them; the quote feed
// reads them to report an opening only once.
enum { EXCHANGE_SLOTS = 8 };
extern BYTE g_ExchangeState[EXCHANGE_SLOTS];
extern time_t g_ExchangeStateTime[EXCHANGE_SLOTS];

// The exchange trading-status slot of a futures market: 0 to 7, 255 for markets without one.
// Market '5' splits by the instrument id: options (second letter 'O') 7, index futures ('I') 6,
// bond futures 3.
BYTE ExchangeStatusSlot(BYTE market, const char* instrumentId);

// The trade bar as the quote push and the quote pages reach it; the bar implements it.
class ITradeBarHooks {
public:
    virtual ~ITradeBarHooks() = default;
    // The bar's window; null until the trade login creates it.
    virtual HWND TradeBarWindow() const = 0;
    // The last trading state of an exchange slot (0-7).
    virtual BYTE ExchangeState(BYTE slot) const = 0;
    virtual void OnExchangeStatus(BYTE slot, BYTE state, BYTE source) = 0;
    // Opens the order-entry panel prefilled (an open one closes first): the price in price-divisor
    // units, nHedge the speculation flag (0 hedge), the account word of the account to preselect
    // (0 none), and whether the lots follow that account's position.
    virtual void OpenOrderPanel(const CodeItem& code, int nSide, const char* pszInstrumentId, double dPrice,
                                int nLots, BYTE nOffset, BYTE nHedge, int nAccountWord, int nCloseRule) = 0;
    // Asks whether to request a quote for the contract and sends the request on Yes.
    virtual void RequestForQuote(const CodeItem& code, const char* pszInstrumentId) = 0;
    virtual void RestoreFocus() = 0;
    // An order action given up outside the bar (a quote list's click-to-trade), said on its
    // message line.
    virtual void ReportRefusal(const char* pszText) { (void)pszText; }
};

// Why a double-click, Enter or a menu command on a list that moved under it did nothing.
inline constexpr char kListMovedText[] = "列表已变动, 操作未执行, 请重新选择!";
// A list that moved less than this before a double-click's first click moved under the pointer:
// a quick second double-click is aimed at what was there before, not at what moved up.
inline constexpr DWORD kListSettleMs = 1000;

// How often a list's rows moved (a row showed another record, or rows went) and when last; a
// click made with the count then holds while nothing moved since and the list had stood still
// for a moment before it.
struct ListRowMoves {
    uint32_t nCount { 0 };
    DWORD tLast { 0 };  // tick count

    // Counts a move at tNow when a row of after shows another record than before's (same(a, b):
    // one record) or rows went.
    template <class T, class Same>
    void Note(const std::vector<T>& before, const std::vector<T>& after, const Same& same, DWORD tNow) {
        bool bMoved = after.size() < before.size();
        for (size_t i = 0; i < before.size() && i < after.size() && !bMoved; ++i) bMoved = !same(before[i], after[i]);
        if (bMoved) Count(tNow);
    }
    void Count(DWORD tNow) {
        ++nCount;
        tLast = tNow;
    }
    bool StillSince(uint32_t nCountThen, DWORD tClick) const {
        return nCountThen == nCount && (nCount == 0 || tClick - tLast >= kListSettleMs);
    }
};
