// CScrollView: logical sizes turned into device sizes, the scroll bars kept in step with the
// window's size, scrolling by bar, wheel and program, and the viewport shifted for drawing.
#include "platform/afx/ScrollView.h"

#include <climits>

#include "platform/gdi/DC.h"
#include "platform/afx/SplitterWnd.h"

// Keeps a view's extent and steps in device pixels, which SetScrollSizes converts once from
// logical units. The scroll position has no member of its own: it is read from the scroll bars and
// written back to them. A bar message passes from OnHScroll or OnVScroll to OnScroll, which turns
// its code into a distance, and on to OnScrollBy, which clamps the distance and moves the window;
// the wheel joins at OnScrollBy. UpdateBars refits ranges and position when a size changes.
// OnPrepareDC shifts the viewport by the same position, so drawing and bars agree once
// SetScrollSizes has been called.
IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {

#define WHEEL_PAGESCROLL UINT_MAX

// A DC of the screen with the mapping mode, for converting sizes and points.
class MappingDC {
public:
    // A mode of 0 or less is not set on the DC, which then keeps the mapping it came with. The
    // handle must go back through ReleaseDC, so the object should live no longer than the
    // conversion it serves.
    explicit MappingDC(int nMapMode) : m_h(::GetDC(nullptr)) {
        m_dc = CDC::FromHandle(m_h);
        if (m_dc && nMapMode > 0) m_dc->SetMapMode(nMapMode);
    }
    ~MappingDC() { ::ReleaseDC(nullptr, m_h); }
    CDC* operator->() { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HDC m_h;
    CDC* m_dc { nullptr };
};

// The absolute values matter because the y axis of the metric and English modes points up, so a
// height can convert to a negative number. At 96 dpi, 100 units of MM_LOENGLISH (one inch) become
// 96 pixels. MM_TEXT units are pixels already and need no DC.
CSize ToDevice(int nMapMode, SIZE size) {
    if (nMapMode == MM_TEXT) return CSize(size);
    MappingDC dc(nMapMode);
    CSize s(size);
    if (dc) dc->LPtoDP(&s);
    return CSize(std::abs(s.cx), std::abs(s.cy));
}

}  // namespace

CScrollView::CScrollView() = default;

// The defaults are filled in after the conversion and per axis, so a zero in one direction leaves
// the other as given. A total height of 2000 pixels with default sizes gives a page of 200 and a
// line of 20.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
    int oldMapMode = m_nMapMode;
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_totalDev = ToDevice(nMapMode, sizeTotal);
    m_pageDev = ToDevice(nMapMode, sizePage);
    m_lineDev = ToDevice(nMapMode, sizeLine);
    // A tenth of the total for a page, a tenth of a page for a line.
    if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
    // Before the window exists the sizes are just stored; OnSize brings the bars into line later.
    if (m_hWnd) {
        UpdateBars();
        // A new mapping mode changes the scale of what is already on the screen, so moving the old
        // pixels would not do.
        if (oldMapMode != m_nMapMode) Invalidate(TRUE);
    }
}

// These are pixels with the defaults already filled in, not the values that were passed to
// SetScrollSizes.
void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const { return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)); }

// In modes whose y axis points up, a view scrolled down has a negative logical y: 96 pixels down
// at 96 dpi is -100 in MM_LOENGLISH.
CPoint CScrollView::GetScrollPosition() const {
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode > 0 && m_nMapMode != MM_TEXT) {
        MappingDC dc(m_nMapMode);
        if (dc) dc->DPtoLP(&pt);
    }
    return pt;
}

// The point is converted first and clamped afterwards, because the limits of the bars are in
// pixels. With a limit of 700, a request for 900 ends at 700 and one for -5 at 0.
void CScrollView::ScrollToPosition(POINT pt) {
    if (m_nMapMode > 0 && m_nMapMode != MM_TEXT) {
        MappingDC dc(m_nMapMode);
        if (dc) dc->LPtoDP(&pt);
    }
    int xMax = GetScrollLimit(SB_HORZ);
    int yMax = GetScrollLimit(SB_VERT);
    pt.x = std::max<LONG>(0, std::min<LONG>(pt.x, xMax));
    pt.y = std::max<LONG>(0, std::min<LONG>(pt.y, yMax));
    ScrollToDevicePosition(pt);
}

// The distance comes from reading the position back after setting it, so if the bar settles on
// another value the window still moves by what really changed. Going from 0 to 40 gives dy = -40,
// which moves the contents up.
void CScrollView::ScrollToDevicePosition(POINT ptDev) {
    int xOrig = GetScrollPos(SB_HORZ);
    SetScrollPos(SB_HORZ, ptDev.x);
    int yOrig = GetScrollPos(SB_VERT);
    SetScrollPos(SB_VERT, ptDev.y);
    int dx = xOrig - GetScrollPos(SB_HORZ), dy = yOrig - GetScrollPos(SB_VERT);
    if (dx || dy) ScrollWindow(dx, dy);
}

// A bar counts when it is an enabled control, such as a splitter's shared one, or when the
// window's own style has it.
void CScrollView::CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const {
    DWORD style = GetStyle();
    CScrollBar* pBar = GetScrollBarCtrl(SB_VERT);
    bHasVertBar = (pBar && reinterpret_cast<CWnd*>(pBar)->IsWindowEnabled()) || (style & WS_VSCROLL);
    pBar = GetScrollBarCtrl(SB_HORZ);
    bHasHorzBar = (pBar && reinterpret_cast<CWnd*>(pBar)->IsWindowEnabled()) || (style & WS_HSCROLL);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
    // The parts of the client area right of and below the scrolled page.
    CRect client;
    GetClientRect(&client);
    CPoint pos = GetDeviceScrollPosition();
    // The right strip takes the full height and the bottom strip stops at its edge, so the corner
    // is painted once. For a 300 x 200 page at position 0 in a 400 x 300 client area they are
    // (300, 0, 400, 300) and (0, 200, 300, 300).
    CRect right(m_totalDev.cx - pos.x, 0, client.right, client.bottom);
    CRect bottom(0, m_totalDev.cy - pos.y, std::min<LONG>(client.right, m_totalDev.cx - pos.x), client.bottom);
    // The strips are in client pixels while the caller's DC may be mapped and shifted by
    // OnPrepareDC; the saved state gives the caller its mapping back.
    int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);
    if (!right.IsRectEmpty()) pDC->FillRect(&right, pBrush);
    if (!bottom.IsRectEmpty()) pDC->FillRect(&bottom, pBrush);
    pDC->RestoreDC(saved);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    if (m_nMapMode > 0) pDC->SetMapMode(m_nMapMode);
    CPoint ptVpOrg(0, 0);  // printing draws the page from its origin
    if (!pDC->IsPrinting()) {
        ptVpOrg = -GetDeviceScrollPosition();
        if (m_bCenter) {
            CRect rect;
            GetClientRect(&rect);
            // Centring applies to an axis on which the page is smaller than the window: 300 pixels
            // in a width of 500 start at 100.
            if (m_totalDev.cx < rect.Width()) ptVpOrg.x = (rect.Width() - m_totalDev.cx) / 2;
            if (m_totalDev.cy < rect.Height()) ptVpOrg.y = (rect.Height() - m_totalDev.cy) / 2;
        }
    }
    pDC->SetViewportOrg(ptVpOrg);
    CView::OnPrepareDC(pDC, pInfo);
}

// ---- Scroll bars ---------------------------------------------------------------------------

void CScrollView::GetScrollBarSizes(CSize& sizeSb) {
    // An axis served by a bar control costs this window no room, so its size stays 0 and the sums
    // in UpdateBars leave that axis alone.
    sizeSb = CSize(0, 0);
    DWORD style = GetStyle();
    if (!GetScrollBarCtrl(SB_VERT)) {
        sizeSb.cx = GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_BORDER) sizeSb.cx -= 1;
    }
    if (!GetScrollBarCtrl(SB_HORZ)) {
        sizeSb.cy = GetSystemMetrics(SM_CYHSCROLL);
        if (style & WS_BORDER) sizeSb.cy -= 1;
    }
}

// Measures the window as if its own bars were hidden, so that the decision about bars does not
// depend on those showing now. The result is FALSE when the bars would leave no room for the page.
BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& sizeSb) {
    CRect rect;
    GetClientRect(&rect);
    size = CSize(rect.right, rect.bottom);
    DWORD style = GetStyle();
    GetScrollBarSizes(sizeSb);
    // The client area without the window's own bars.
    if (sizeSb.cx != 0 && (style & WS_VSCROLL)) size.cx += sizeSb.cx;
    if (sizeSb.cy != 0 && (style & WS_HSCROLL)) size.cy += sizeSb.cy;
    return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

void CScrollView::GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove,
                                    BOOL bInsideClient) {
    CSize sizeSb;
    GetScrollBarSizes(sizeSb);
    // One bar can make the other necessary. With 17-pixel bars, a client area of 300 x 300 and a
    // page of 290 x 500, the range starts as (-10, 200); the vertical bar turns -10 into 7, so a
    // horizontal bar is needed too and the vertical range grows to 217.
    sizeRange = m_totalDev - sizeClient;  // > 0: there is something to scroll
    ptMove = GetDeviceScrollPosition();
    BOOL bNeedH = sizeRange.cx > 0;
    if (!bNeedH) ptMove.x = 0;
    else if (bInsideClient) sizeRange.cy += sizeSb.cy;
    BOOL bNeedV = sizeRange.cy > 0;
    if (!bNeedV) ptMove.y = 0;
    else if (bInsideClient) sizeRange.cx += sizeSb.cx;
    if (bNeedV && !bNeedH && sizeRange.cx > 0) {
        // The vertical bar takes width that the page needs: a horizontal bar after all.
        bNeedH = TRUE;
        sizeRange.cy += sizeSb.cy;
    }
    // When the window has grown, the old position may lie past the new end: 200 with a range of
    // 150 is pulled back to 150.
    if (sizeRange.cx > 0 && ptMove.x >= sizeRange.cx) ptMove.x = sizeRange.cx;
    if (sizeRange.cy > 0 && ptMove.y >= sizeRange.cy) ptMove.y = sizeRange.cy;
    // The size serves as a pair of flags here: cx for the horizontal bar, cy for the vertical one.
    needSb = CSize(bNeedH, bNeedV);
}

void CScrollView::UpdateBars() {
    // Showing or hiding a bar changes the client area, which can lead back here through OnSize;
    // the flag stops that recursion. An early return below has to clear it.
    if (m_bInsideUpdate) return;
    m_bInsideUpdate = TRUE;
    CSize sizeClient, sizeSb;
    if (!GetTrueClientSize(sizeClient, sizeSb)) {
        // No room for bars at all.
        CRect rect;
        GetClientRect(&rect);
        if (rect.right > 0 && rect.bottom > 0) EnableScrollBarCtrl(SB_BOTH, FALSE);
        m_bInsideUpdate = FALSE;
        return;
    }
    CSize sizeRange, needSb;
    CPoint ptMove;
    GetScrollBarState(sizeClient, needSb, sizeRange, ptMove, TRUE);
    // The horizontal bar takes height and the vertical one width, hence the crossed axes.
    if (needSb.cx) sizeClient.cy -= sizeSb.cy;
    if (needSb.cy) sizeClient.cx -= sizeSb.cx;
    SCROLLINFO info {};
    // With nMax one less than the total and nPage the visible part, the last position is total -
    // visible: 1000 and 283 give 999 - 283 + 1 = 717.
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    // The range first, so that the new position is within it.
    if (needSb.cx) {
        info.nPage = (UINT)sizeClient.cx;
        info.nMax = m_totalDev.cx - 1;
        SetScrollInfo(SB_HORZ, &info, TRUE);
    }
    if (needSb.cy) {
        info.nPage = (UINT)sizeClient.cy;
        info.nMax = m_totalDev.cy - 1;
        SetScrollInfo(SB_VERT, &info, TRUE);
    }
    // An axis that needs no bar has position 0 in ptMove, so the page returns to its origin before
    // that bar is switched off.
    ScrollToDevicePosition(ptMove);
    EnableScrollBarCtrl(SB_HORZ, needSb.cx);
    EnableScrollBarCtrl(SB_VERT, needSb.cy);
    m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    // A minimized window has no useful size, and fitting the bars to it would lose the scroll
    // position.
    if (nType != SIZE_MINIMIZED) UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // The control gets the first chance to handle its own message. For the window's own bar
    // pScrollBar is null, which matches a null GetScrollBarCtrl in the next test.
    if (pScrollBar && reinterpret_cast<CWnd*>(pScrollBar)->SendChildNotifyLastMsg()) return;
    if (pScrollBar != GetScrollBarCtrl(SB_HORZ)) return;  // another control's bar
    // The horizontal code goes into the low byte and the vertical into the high byte; 0xFF in the
    // other one matches no case in OnScroll, so that axis stays put.
    OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (pScrollBar && reinterpret_cast<CWnd*>(pScrollBar)->SendChildNotifyLastMsg()) return;
    if (pScrollBar != GetScrollBarCtrl(SB_VERT)) return;
    OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
    // Where a bar's code takes its position; the thumb's position with its full 32 bits when
    // the bar's track position is this one.
    auto target = [&](int bar, BYTE code, int pos, int line, int page) {
        switch (code) {
        case SB_TOP: return 0;
        // Stands for "as far as possible"; OnScrollBy cuts it down to the limit of the bar.
        case SB_BOTTOM: return INT_MAX;
        case SB_LINEUP: return pos - line;
        case SB_LINEDOWN: return pos + line;
        case SB_PAGEUP: return pos - page;
        case SB_PAGEDOWN: return pos + page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si {};
            // The message carries 16 bits of position. A thumb at 70000 arrives as 4464, and since
            // the low bits of the track position match, 70000 is used.
            if (GetScrollInfo(bar, &si, SIF_TRACKPOS) && (UINT)(si.nTrackPos & 0xFFFF) == (nPos & 0xFFFF))
                return si.nTrackPos;
            return (int)nPos;
        }
        default: return pos;
        }
    };
    int xOrig = GetScrollPos(SB_HORZ), yOrig = GetScrollPos(SB_VERT);
    int x = target(SB_HORZ, LOBYTE(nScrollCode), xOrig, m_lineDev.cx, m_pageDev.cx);
    int y = target(SB_VERT, HIBYTE(nScrollCode), yOrig, m_lineDev.cy, m_pageDev.cy);
    CSize delta((int)((long long)x - xOrig), (int)((long long)y - yOrig));
    // Keeps the distance within an int even if the current position were negative.
    if (x == INT_MAX) delta.cx = INT_MAX - std::max(xOrig, 0);
    if (y == INT_MAX) delta.cy = INT_MAX - std::max(yOrig, 0);
    BOOL bResult = OnScrollBy(delta, bDoScroll);
    // Paints at once, so that the contents keep up with a dragged thumb.
    if (bResult && bDoScroll) UpdateWindow();
    return bResult;
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
    // Nothing scrolls along an axis without a bar.
    DWORD style = GetStyle();
    CScrollBar* pBar = GetScrollBarCtrl(SB_VERT);
    if ((pBar && !reinterpret_cast<CWnd*>(pBar)->IsWindowEnabled()) || (!pBar && !(style & WS_VSCROLL))) sizeScroll.cy = 0;
    pBar = GetScrollBarCtrl(SB_HORZ);
    if ((pBar && !reinterpret_cast<CWnd*>(pBar)->IsWindowEnabled()) || (!pBar && !(style & WS_HSCROLL))) sizeScroll.cx = 0;
    int xOrig = GetScrollPos(SB_HORZ);
    int xMax = GetScrollLimit(SB_HORZ);
    // Summed in 64 bits, because the distance may be close to INT_MAX.
    long long x = (long long)xOrig + sizeScroll.cx;
    x = std::max<long long>(0, std::min<long long>(x, xMax));
    int yOrig = GetScrollPos(SB_VERT);
    int yMax = GetScrollLimit(SB_VERT);
    long long y = (long long)yOrig + sizeScroll.cy;
    y = std::max<long long>(0, std::min<long long>(y, yMax));
    // FALSE tells the caller that nothing would move. With bDoScroll FALSE the method just answers
    // that question and changes nothing.
    if (x == xOrig && y == yOrig) return FALSE;
    if (bDoScroll) {
        ScrollWindow(-(int)(x - xOrig), -(int)(y - yOrig));
        if (x != xOrig) SetScrollPos(SB_HORZ, (int)x);
        if (y != yOrig) SetScrollPos(SB_VERT, (int)y);
    }
    return TRUE;
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    if (nFlags & (MK_SHIFT | MK_CONTROL)) return FALSE;  // only plain scrolling here
    if (GetParentSplitter(this, TRUE)) return FALSE;    // the splitter scrolls its panes
    return DoMouseWheel(nFlags, zDelta, pt);
}

BOOL CScrollView::DoMouseWheel(UINT, short zDelta, CPoint) {
    BOOL bHasHorzBar = FALSE, bHasVertBar = FALSE;
    CheckScrollBars(bHasHorzBar, bHasVertBar);
    if (!bHasVertBar && !bHasHorzBar) return FALSE;
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Wheel deltas are positive away from the user, which means up, hence the sign: 120 with 3
    // lines gives -3. The product is 64-bit because the line count may be UINT_MAX.
    int nToScroll = (int)((long long)-zDelta * (long long)lines / WHEEL_DELTA);
    // The vertical bar scrolls when there is one, else the horizontal.
    int page = bHasVertBar ? m_pageDev.cy : m_pageDev.cx, line = bHasVertBar ? m_lineDev.cy : m_lineDev.cx;
    // UINT_MAX lines is the system's setting for a page at a time, so it must not be used as a
    // count. Otherwise a delta of -120 with 3 lines of 20 pixels moves 60 pixels down.
    int nDisplacement = lines == WHEEL_PAGESCROLL ? (zDelta > 0 ? -page : page) : std::min<int>(nToScroll * line, page);
    BOOL bResult = OnScrollBy(bHasVertBar ? CSize(0, nDisplacement) : CSize(nDisplacement, 0), TRUE);
    if (bResult) UpdateWindow();
    return bResult;
}
