#pragma once
// The trade bar's geometry and hot keys as plain functions of their inputs, so that the bar's
// handlers only apply them.
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

enum { TRADE_BAR_STRIP = 22 };  // the frame's strip below the bar

// The bar's height from the saved "TaHeigt" and the height of the frame's client area less
// the strip: below 130 gives 150, more than the frame holds gives 250.
int TradeBarHeight(int savedHeight, int frameHeight);

// Where the bar's parts go for a client rectangle. A zero width or height lays out nothing.
struct TradeBarLayout {
    bool valid { false };
    int x0 { 0 };          // left of the tabs and the message line
    int width { 0 };       // the usable width W'
    CRect tabs;            // outside side-panel mode
    CPoint messageLine;    // its top left; width in messageWidth, its height kept
    int messageWidth { 0 };
    CRect list;            // m_pDlgList (empty: hidden)
    CRect orderList;       // m_pDlgOrderList (empty: hidden)
    CRect fullList;        // the whole list area: where a hidden page waits for its tab
    int leftListWidth { -1 };  // tab 4 only
    int top { 0 };         // R.top after the shrink, for the top row
    int right { 0 };       // R.left + W', the top row's right end
};
TradeBarLayout ComputeTradeBarLayout(const CRect& client, bool bFloating, bool bSidePanelMode, int nTab,
                                     double dListRatio);

// The one-key function ('1'..'6') a key code answers to under the six hot-key characters, or 0.
// The first four also answer to their keypad key (character + 48), the fifth to character +
// 47 and the sixth to character + 46: with "123479" they sit on keypad 1-4, 6 and 7.
char MatchOneKeyHotKey(UINT nKey, const char* pszHotKeys);

// The one-key strip's buy and sell prices in a price mode (0 "指定": bid and ask, 1 "最新": the
// last price, 2 "对价": ask and bid, 3 "挂价": bid and ask) from a quote's words, divided by the
// contract's price divisor. In modes 2 and 3 an over-price of h (ticks x tick) is added to a
// buy and taken from a sell, each kept within the day's limit prices.
struct OneKeyPrices {
    double buy { 0 };
    double sell { 0 };
};
OneKeyPrices ComputeOneKeyPrices(BYTE nMode, const int32_t* pQuoteWords, int nDivisor, double h);
