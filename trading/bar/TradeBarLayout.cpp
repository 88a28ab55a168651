#include "trading/bar/TradeBarLayout.h"

#include <cstring>

int TradeBarHeight(int savedHeight, int frameHeight) {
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
        const UINT c = (BYTE)pszHotKeys[i];
        const UINT keypad = c + (i < 4 ? 48 : i == 4 ? 47 : 46);
        if (nKey == c || nKey == keypad) return (char)('1' + i);
    }
    return 0;
}
