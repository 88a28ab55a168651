/*
 * Gives minute charts their common behaviour: moving the parts together, a cursor driven by mouse
 * and keys, time labels, and item markers with tips. Mouse positions go through a pane's hit test
 * and keys through OnKeyDown, and both end in SetCursorPoint, which alone changes the shown point.
 * The cursor is drawn in XOR mode, so the old one is removed by drawing it again before the state
 * changes. Markers work separately: the tip window remembers the item under the mouse, and a
 * double click opens the list at that item.
 */
#include "pages/MinuteCharts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/FrameServices.h"
#include "framework/TipWindow.h"
#include "link/VmTcp.h"
#include "market/ChartData.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "pages/InfoViewDlg.h"
#include "platform/afx/App.h"
#include "platform/core/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Cursor.h"

IMPLEMENT_DYNAMIC(CMinuteChart, CDrawObj)

CMinuteChart::CMinuteChart(const RECT& rect) : CDrawObj(rect) {
    m_wFlags |= DRAWOBJ_RESIZABLE;
    m_Code.index = -1;
}

// The parts belong to the chart until AddToPage hands them to the page; after that, deleting them
// here would free them twice.
CMinuteChart::~CMinuteChart() {
    if (!m_bPartsOnPage)
        for (CDrawObj* p : m_Parts) delete p;
}

// A null entry in m_Parts marks the chart's own place in the order of adding. A second call does
// nothing, so no part is added twice.
void CMinuteChart::AddToPage(CBasePageView* pView) {
    if (m_bPartsOnPage || !pView) return;
    m_bPartsOnPage = true;
    for (CDrawObj* p : m_Parts) pView->AddDrawObject(p == nullptr ? this : p);
}

HCURSOR CMinuteChart::GetHandleCursor(int) { return g_hCursor136; }

// Packs the point's local time as month, day, hour and minute in decimal digits: 5 March 09:35
// gives 3050935. The result is 0 when the time can't be converted.
int32_t CMinuteChart::PointStamp(int nPoint) const {
    struct tm t {};
    if (!platform::LocalTime(m_Day.PointTime(nPoint), &t)) return 0;
    return (t.tm_mon + 1) * 1000000 + t.tm_mday * 10000 + t.tm_hour * 100 + t.tm_min;
}

// Accepts only a completed data notification of at least 12 bytes. The result points into the
// notification's own buffer, so it is usable only while that lives, and *pLength is set only on
// success.
const BYTE* CMinuteChart::ReplyBytes(VMNotify* pNotify, CBasePageView* pView, int* pLength, bool bCheckSeq) {
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return nullptr;
    const auto* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (pData->event != VMN_DATA_COMPLETE || !pData->data || pData->total < 12) return nullptr;
    if (bCheckSeq) {
        uint16_t seq;
        std::memcpy(&seq, pData->data + 8, 2);
        // Only the low 16 bits of the page's counter are compared, as the reply carries no more:
        // counter 0x10005 matches a reply with 5. A reply to another request is dropped.
        if (!pView || seq != (uint16_t)pView->m_nReqSeq) return nullptr;
    }
    *pLength = pData->total;
    return pData->data;
}

int CMinuteChart::MoveTo(const RECT* pRect, CBasePageView* pView) {
    // Taken before m_rcPosition is overwritten; the data window moves by the same distance and so
    // keeps its place relative to the chart.
    const CPoint offset(pRect->left - m_rcPosition.left, pRect->top - m_rcPosition.top);
    m_rcPosition = *pRect;
    m_rcPosition.NormalizeRect();
    if (m_pDataWindow && (offset.x || offset.y)) {
        CRect r = m_pDataWindow->m_rcPosition;
        r.OffsetRect(offset);
        m_pDataWindow->MoveTo(&r, pView);
    }
    PlaceParts(pView);
    Invalidate(pView);
    return 1;
}

void CMinuteChart::PlaceQuoteStrip(const CRect& price, CBasePageView* pView) {
    if (!m_pQuoteStrip) return;
    // The strip keeps its top and bottom. The right edge can't fall left of the left one: a price
    // pane from 0 to 100 gives 64 to 64, an empty strip, not 64 to 55.
    CRect strip(price.left + 64, m_pQuoteStrip->m_rcPosition.top, std::max(price.left + 64, price.right - 45),
                m_pQuoteStrip->m_rcPosition.bottom);
    m_pQuoteStrip->MoveTo(&strip, pView);
}

int CMinuteChart::CursorBottom() { return m_pVolumePane ? m_pVolumePane->m_rcPosition.bottom : m_rcPosition.bottom; }

// A second call with the same state erases what the first drew. With a null pDC nothing is drawn,
// but m_szCursorValue is still worked out.
void CMinuteChart::DrawCursorLine(CDC* pDC) {
    m_szCursorValue[0] = '\0';
    if (!m_bCursorShown || m_nCursorPoint < 0 || !m_pPricePane) return;
    const int x = m_pPricePane->GetPointX(m_nCursorPoint);
    if (x < 0) return;
    CPen pen(PS_SOLID, 1, GetColor(39));
    CPen* pOld = pDC ? pDC->SelectObject(&pen) : nullptr;
    const int rop = pDC ? pDC->SetROP2(R2_XORPEN) : 0;
    if (pDC) {
        pDC->MoveTo(x, m_pPricePane->m_rcInner.top + 1);
        pDC->LineTo(x, CursorBottom());
    }
    if (m_bCrossHair && m_nLineY >= 0) {
        CDrawChartBase* panes[] = { m_pPricePane, m_pVolumePane, LowerPane() };
        for (CDrawChartBase* p : panes) {
            // The bottom edge is excluded, so a height on the border of two panes belongs to one
            // of them; the first pane that holds it supplies the value.
            if (!p || m_nLineY < p->m_rcInner.top || m_nLineY >= p->m_rcInner.bottom) continue;
            p->DrawCursorHLine(pDC, m_nLineY, m_szCursorValue, (int)sizeof m_szCursorValue, FALSE);
            break;
        }
    }
    if (pDC) {
        // The old pen must be back in the DC before the local pen is destroyed at the end of the
        // function.
        pDC->SetROP2(rop);
        pDC->SelectObject(pOld);
    }
}

void CMinuteChart::DrawTimeLabels(CDC* pDC, const RECT* pClip, bool bSnapFutures) {
    if (!m_pVolumePane) return;
    const CRect strip(m_rcPosition.left, m_rcPosition.bottom - 19, m_rcPosition.right, m_rcPosition.bottom);
    CRect both;
    if (pClip && !both.IntersectRect(&strip, pClip)) return;
    CFont* pFont = GetFont(21);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int mode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF old = pDC->SetTextColor(GetColor(21));
    // Every second grid line gets a label, 60 points after the last. The loop has no count of its
    // own: it ends at the first grid line without a position or a time.
    for (int k = 0;; k += 2) {
        const int x = m_pVolumePane->GetGridX(k);
        if (x < 0) break;
        struct tm t {};
        if (!platform::LocalTime(m_Day.PointTime(30 * k), &t)) break;
        int minute = t.tm_hour * 60 + t.tm_min;
        // With snapping, 10:28 becomes 10:30, 10:03 becomes 10:00 and 10:16 becomes 10:15, while
        // 10:08 stays. Without it, each time goes down to the half hour, so 10:28 becomes 10:00.
        const int r = minute % 30;
        if (bSnapFutures) {
            // Grid lines of a futures day fall off the half hours after a break: snap near ones.
            if (r >= 27) minute += 30 - r;
            else if (r < 4) minute -= r;
            else if (r >= 13 && r <= 17) minute += 15 - r;
        } else {
            minute -= r;
        }
        char text[16];
        // The hour is taken modulo 24 because snapping can pass midnight: 23:58 becomes minute
        // 1440, shown as 00:00.
        std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
        const CSize size = pDC->GetTextExtent(text, (int)std::strlen(text));
        pDC->TextOut(x - size.cx / 2, strip.top + 2, text, (int)std::strlen(text));
    }
    pDC->SetTextColor(old);
    pDC->SetBkMode(mode);
    if (pOld) pDC->SelectObject(pOld);
}

// Does nothing here. SetCursorPoint calls it after a change that leaves the cursor shown, with a
// null DC when the page has no window.
void CMinuteChart::FillDataWindow(CBasePageView*, CDC*) {}

// Moves the cursor to a point counted from 0; a negative point hides it and its data window. The
// height counts only in cross-hair mode.
void CMinuteChart::SetCursorPoint(int nPoint, int y, CBasePageView* pView) {
    const int lineY = m_bCrossHair && nPoint >= 0 ? y : -1;
    if (nPoint == m_nCursorPoint && lineY == m_nLineY && (nPoint < 0) == !m_bCursorShown) return;
    CClientDC* pDC = nullptr;
    if (pView && pView->GetSafeHwnd()) {
        pDC = new CClientDC(pView);
        pView->OnPrepareDC(pDC);
        // Erases the old cursor, so it must run while the point, height and shown flag still have
        // their old values.
        DrawCursorLine(pDC);
    }
    m_nCursorPoint = nPoint;
    m_nLineY = lineY;
    m_bCursorShown = nPoint >= 0;
    if (m_pDataWindow) {
        if (nPoint < 0) m_pDataWindow->SetShown(0, pView);
        else if (!m_pDataWindow->m_bShown) m_pDataWindow->SetShown(1, pView);
    }
    // Without a window only the value at the line is taken.
    DrawCursorLine(pDC);
    if (nPoint >= 0) FillDataWindow(pView, pDC);
    delete pDC;
}

// Returns 1 when the key is used up and 0 when it is left to the caller. Home, End and Escape act
// only on a shown cursor; Left and Right also bring it up, at the last and the first point.
int CMinuteChart::OnKeyDown(UINT nChar, UINT, UINT, CBasePageView* pView) {
    const bool shown = m_bCursorShown && m_nCursorPoint >= 0;
    switch (nChar) {
    case VK_RETURN:
        if (shown) return 1;
        // A code typed into the keyboard wizard is the frame's to open.
        if (g_pMainFrame && g_pMainFrame->TypedCodeLength() > 0) return 0;
        // Enter toggles between this minute page and the chart page of the instrument.
        if (pView && pView->GetSafeHwnd()) {
            // Posted, so it is handled after this key. With no cursor shown, the Escape case below
            // returns 0 and doesn't swallow a posted Escape.
            pView->PostMessage(WM_KEYDOWN, g_DblClkToggle ? VK_ESCAPE : VK_F5, 0);
            g_DblClkToggle = (int16_t)!g_DblClkToggle;
        }
        return 1;
    case VK_ESCAPE:
        if (!shown) return 0;
        // Forgets the mouse height, so a cursor brought back by an arrow key has no horizontal
        // line.
        m_nCursorY = -1;
        SetCursorPoint(-1, -1, pView);
        return 1;
    case VK_HOME:
        if (!shown) return 0;
        SetCursorPoint(0, m_nCursorY, pView);
        return 1;
    case VK_END:
        if (!shown) return 0;
        SetCursorPoint(std::max(0, m_nCount - 1), m_nCursorY, pView);
        return 1;
    case VK_LEFT:
        if (shown) SetCursorPoint(std::max(0, m_nCursorPoint - 1), m_nCursorY, pView);
        else if (m_nCount > 0) SetCursorPoint(m_nCount - 1, m_nCursorY, pView);
        return 1;
    case VK_RIGHT:
        if (shown) SetCursorPoint(std::min(m_nCount - 1, m_nCursorPoint + 1), m_nCursorY, pView);
        else if (m_nCount > 0) SetCursorPoint(0, m_nCursorY, pView);
        return 1;
    default:
        return 0;
    }
}

CDrawChartBase* CMinuteChart::PaneAt(int x, int y) {
    const CPoint pt(x, y);
    CDrawChartBase* panes[] = { m_pPricePane, m_pVolumePane, LowerPane() };
    for (CDrawChartBase* p : panes)
        if (p && p->m_rcPosition.PtInRect(pt)) return p;
    return nullptr;
}

int CMinuteChart::CursorFromPane(CDrawChartBase* pPane, int x, int y, CBasePageView* pView) {
    if (!pPane) return 0;
    const int hit = pPane->HitTest(x, y, pView, 1);
    // Hits count from 1 and points from 0. With 120 points, hit 120 selects point 119, and hit 121
    // is past the data and leaves the cursor where it was.
    if (hit >= 1 && hit <= m_nCount) {
        m_nCursorY = y;
        SetCursorPoint(hit - 1, y, pView);
        return hit;
    }
    return 0;
}

int CMinuteChart::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    if ((nFlags & 0xFF) == 0 || !m_pPricePane) return 0;
    const bool leftOfPlot = x < m_pPricePane->m_rcInner.left;
    const bool shown = m_bCursorShown && m_nCursorPoint >= 0;
    if ((nFlags & 0xFF) == 0x81) {
        if (leftOfPlot) {
            // Goes the way of the Enter key, so it has no effect there while the cursor is shown.
            if (pView && pView->GetSafeHwnd()) pView->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
            return 0;
        }
        if (shown) SetCursorPoint(-1, -1, pView);
        return 0;
    }
    if (((nFlags & 0xFF) == 0x21 || (nFlags & 0xFF) == 0x20) && leftOfPlot) {
        if (shown) SetCursorPoint(-1, -1, pView);
        return 0;
    }
    // Kept for MoveHandleTo, which stays with this pane until the mouse leaves it.
    m_pMousePane = PaneAt(x, y);
    return CursorFromPane(m_pMousePane, x, y, pView);
}

int CMinuteChart::MoveHandleTo(int, int x, int y, CBasePageView* pView) {
    if (!m_pMousePane || !m_pMousePane->m_rcPosition.PtInRect(CPoint(x, y))) m_pMousePane = PaneAt(x, y);
    return CursorFromPane(m_pMousePane, x, y, pView);
}

namespace {

int ItemPoint(const InfoItem& item, BYTE market) {
    const int32_t time = item.time;  // hhmmss
    // Drops the seconds and turns the time into minutes of the day: 93512 gives 9 * 60 + 35 = 575.
    return TimeToMinuteIndex(market, time / 10000 * 60 + time / 100 % 100);
}

}  // namespace

// Reacts only in the top ten pixels of the price plot, where DrawMarkers puts the icons. If
// several items fall on one minute, the first in the list gets the tip.
int CMinuteChart::MarkerMouseMove(int x, int y, CBasePageView* pView, const std::vector<InfoItem>& items) {
    if (items.empty() || !m_pPricePane || !g_pTipWindow || !pView) return 0;
    const CRect& inner = m_pPricePane->m_rcInner;
    if (y < inner.top || y >= inner.top + 10 || x < inner.left || x >= inner.right) return 0;
    const int hit = m_pPricePane->HitTest(x, y, pView, 1);
    if (hit <= 0) return 0;
    for (const InfoItem& item : items) {
        if (ItemPoint(item, m_Code.key.market) != hit - 1) continue;
        // The tip is known by the item's address, so the list must stay in place while the tip
        // refers to it. MarkerDblClk finds the item the same way.
        if (g_pTipWindow->IsShown() && g_pTipWindow->m_pOwnerData == &item) return 1;
        CPoint pt(x, y);
        pView->LogicalToClient(&pt);
        if (pView->GetSafeHwnd()) pView->ClientToScreen(&pt);
        const int32_t time = item.time;
        char hhmm[16];
        // Padded to four characters so that the split below works: 93512 gives " 935", then "0935"
        // and the title "09:35".
        std::snprintf(hhmm, sizeof hhmm, "%4d", (int)(time / 100 % 10000));
        for (char* c = hhmm; *c == ' '; ++c) *c = '0';
        char title[24];
        std::snprintf(title, sizeof title, "%.2s:%.2s", hhmm, hhmm + 2);
        // One zero byte longer than the field, so a title that fills it completely still ends
        // properly.
        char text[sizeof item.title + 1] = {};
        std::memcpy(text, item.title, sizeof item.title);
        g_pTipWindow->ShowTip(pt.x + 5, pt.y, title, text, const_cast<InfoItem*>(&item), 16);
        return 1;
    }
    return 0;
}

void CMinuteChart::MarkerDblClk(CBasePageView* pView, const std::vector<InfoItem>& items) {
    if (!g_pTipWindow || g_pTipWindow->m_nOwnerValue != 16 || !g_pInfoView || items.empty()) return;
    // Stays at the first item if the tip's item isn't in this list.
    int select = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (g_pTipWindow->m_pOwnerData == &items[i]) select = (int)i;
    g_pInfoView->ShowStockInfo(m_Code.key, items.data(), (int)items.size(), select, pView, 32);
}

void CMinuteChart::DrawMarkers(CDC* pDC, const std::vector<InfoItem>& items) {
    if (items.empty() || !m_pPricePane || m_nCount == 0) return;
    // An icon from LoadIcon is shared, so it isn't destroyed after use.
    HICON hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(293));
    if (!hIcon) return;
    for (const InfoItem& item : items) {
        const int x = m_pPricePane->GetPointX(ItemPoint(item, m_Code.key.market));
        if (x >= 0) pDC->DrawIcon(x - 3, m_pPricePane->m_rcInner.top, hIcon);
    }
}
