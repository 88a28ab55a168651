/*
 * Turns plain inputs into the bar's height, the rectangles of its parts, the one-key function
 * behind a key code and the one-key prices. The functions keep no state and touch no window, so
 * they can be called in any order. A layout's rectangles mean something only when its valid flag
 * is set.
 */
#include "trading/bar/TradeBarLayout.h"

#include <cstring>

#include "market/Quote.h"

int TradeBarHeight(int savedHeight, int frameHeight) {
    // The cast keeps the low 16 bits: a saved -1 becomes 65535, which is taller than an ordinary
    // frame and so ends as 250.
    int h = (WORD)savedHeight;
    if (h < 130) h = 150;
    if (frameHeight < h) h = 250;
    return h;
}

TradeBarLayout ComputeTradeBarLayout(const CRect& client, bool bFloating, bool bSidePanelMode, int nTab,
                                     double dListRatio) {
    TradeBarLayout l;
    CRect r = client;
    const int w = r.Width(), h = r.Height();
    if (w == 0 || h == 0) return l;
    l.valid = true;
    l.x0 = bFloating ? r.left + 3 : r.left + 12;
    l.width = bFloating ? w - 2 : w - 10;
    r.left += 3;
    r.top += 3;
    r.bottom -= 3;
    const int h2 = h - 6;
    if (!bSidePanelMode) l.tabs = CRect(l.x0, r.top + 5, l.x0 + l.width, r.top + 5 + h2 - 24);
    l.messageLine = CPoint(l.x0 + 2, r.top + h2 - 18);
    l.messageWidth = l.width - 5;
    const int y = r.top + 20, listHeight = h2 - 52;
    l.fullList = CRect(r.left, y, r.left + l.width - 6, y + listHeight);
    if (bSidePanelMode) {
        l.list = CRect(r.left, y, r.left + l.width - 6, y + listHeight);
    } else if (nTab == 4) {
        l.leftListWidth = (int)(l.width * dListRatio);
        l.list = CRect(r.left, y, r.left + l.leftListWidth, y + listHeight);
        const int x = r.left + l.leftListWidth + 1;
        // Both lists together end where a single list would: with width 990, left 3 and ratio 0.5
        // the left list spans 3 to 498 and this one 499 to 987.
        l.orderList = CRect(x, y, x + l.width - l.leftListWidth - 7, y + listHeight);
    } else if (nTab == 2) {
        l.orderList = CRect(r.left, y, r.left + l.width - 6, y + listHeight);
    } else {
        l.list = CRect(r.left, y, r.left + l.width - 6, y + listHeight);
    }
    l.top = r.top;
    l.right = r.left + l.width;
    return l;
}

char MatchOneKeyHotKey(UINT nKey, const char* pszHotKeys) {
    if (!pszHotKeys) return 0;
    const size_t n = strnlen(pszHotKeys, 6);
    for (size_t i = 0; i < n; ++i) {
        // The BYTE cast keeps characters above 127 from turning negative.
        const UINT c = (BYTE)pszHotKeys[i];
        const UINT keypad = c + (i < 4 ? 48 : i == 4 ? 47 : 46);
        if (nKey == c || nKey == keypad) return (char)('1' + i);
    }
    return 0;
}

OneKeyPrices ComputeOneKeyPrices(BYTE nMode, const int32_t* q, int nDivisor, double h) {
    const double d = nDivisor > 0 ? nDivisor : 1;
    OneKeyPrices p;
    switch (nMode) {
    case 1: p.buy = p.sell = q[QUOTE_LAST_PRICE] / d; break;
    case 2:
        p.buy = q[QUOTE_ASK_PRICE] / d;
        p.sell = q[QUOTE_BID_PRICE] / d;
        break;
    default:
        p.buy = q[QUOTE_BID_PRICE] / d;
        p.sell = q[QUOTE_ASK_PRICE] / d;
        break;
    }
    if (nMode < 2 || h == 0) return p;
    const double lower = q[QUOTE_LOWER_LIMIT] / d, upper = q[QUOTE_UPPER_LIMIT] / d;
    const auto clamp = [&](double v) { return v < lower ? lower : v > upper ? upper : v; };
    // A price of 0 stays 0 instead of being shifted. With an ask of 3501, h of 2 and an upper
    // limit of 3502, a mode 2 buy is held at 3502.
    if (p.buy > 0) p.buy = clamp(p.buy + h);
    if (p.sell > 0) p.sell = clamp(p.sell - h);
    return p;
}
