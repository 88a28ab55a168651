/*
 * Supplies the default behaviour of an object on a page: a rectangle that can be stored,
 * hit-tested, moved and resized, with do-nothing handlers for the rest. SetSize and MoveHandleTo
 * only work out a new rectangle and hand it to MoveTo, which checks it against the minimum size,
 * stores it and has the old and new areas repainted. GetHandle, GetHandleCursor, HitTest and
 * MoveHandleTo share one numbering of the handles: 1 is the top left corner and the numbers run
 * clockwise to 8, the middle of the left side.
 */
#include "framework/DrawObj.h"

#include "framework/BasePageView.h"
#include "framework/ValueText.h"
#include "platform/core/Archive.h"
#include "platform/wm/Cursor.h"
#include "platform/afx/Document.h"

IMPLEMENT_SERIAL(CDrawObj, CObject, 0)

CDrawObj::CDrawObj() = default;

CDrawObj::CDrawObj(const RECT& rect) : m_rcInvalid(rect), m_rcOuter(rect), m_rcPosition(rect) {}

CDrawObj::~CDrawObj() = default;

// The two branches must agree in field order and width, since the stream carries no field names.
// Only the position, the minimum size and the flags are stored; m_rcOuter is not, so loading
// leaves it as it was.
void CDrawObj::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << (LONG)m_rcPosition.left << (LONG)m_rcPosition.top << (LONG)m_rcPosition.right
           << (LONG)m_rcPosition.bottom << (LONG)m_nMinWidth << (LONG)m_nMinHeight << (WORD)m_wFlags;
        return;
    }
    m_pDocument = ar.m_pDocument;
    LONG left = 0, top = 0, right = 0, bottom = 0, minWidth = 0, minHeight = 0;
    WORD flags = 0;
    ar >> left >> top >> right >> bottom >> minWidth >> minHeight >> flags;
    m_rcPosition.SetRect(left, top, right, bottom);
    m_nMinWidth = minWidth;
    m_nMinHeight = minHeight;
    m_wFlags = flags;
    m_rcInvalid = m_rcPosition;
}

int CDrawObj::GetHandleCount() {
    return 8;
}

CPoint CDrawObj::GetHandle(int nHandle) {
    const CRect& r = m_rcPosition;
    // Halving the difference keeps the middle relative to the left edge: 10 to 21 gives 10 + 11 /
    // 2 = 15.
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    switch (nHandle) {
    case 2: return CPoint(cx, r.top);
    case 3: return CPoint(r.right, r.top);
    case 4: return CPoint(r.right, cy);
    case 5: return CPoint(r.right, r.bottom);
    case 6: return CPoint(cx, r.bottom);
    case 7: return CPoint(r.left, r.bottom);
    case 8: return CPoint(r.left, cy);
    default: return CPoint(r.left, r.top);
    }
}

HCURSOR CDrawObj::GetHandleCursor(int nHandle) {
    switch (nHandle) {
    case 1: case 5: return ::LoadCursor(nullptr, IDC_SIZENWSE);
    case 2: case 6: return ::LoadCursor(nullptr, IDC_SIZENS);
    case 3: case 7: return ::LoadCursor(nullptr, IDC_SIZENESW);
    case 4: case 8: return ::LoadCursor(nullptr, IDC_SIZEWE);
    default: return nullptr;
    }
}

void CDrawObj::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    UNUSED_ALWAYS(pNotify);
    UNUSED_ALWAYS(pView);
}

void CDrawObj::Refresh(CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
}

void CDrawObj::SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) {
    UNUSED_ALWAYS(pCodes);
    UNUSED_ALWAYS(nCount);
    UNUSED_ALWAYS(pView);
}

void CDrawObj::Draw(CDC* pDC, const RECT* pClip) {
    UNUSED_ALWAYS(pDC);
    UNUSED_ALWAYS(pClip);
}

// The top left corner stays fixed. Returns 0, with nothing changed, when MoveTo refuses the size.
int CDrawObj::SetSize(SIZE size, CBasePageView* pView) {
    const CRect r(m_rcPosition.left, m_rcPosition.top, m_rcPosition.left + size.cx, m_rcPosition.top + size.cy);
    return MoveTo(&r, pView);
}

int CDrawObj::MoveTo(const RECT* pRect, CBasePageView* pView) {
    const CRect r(pRect);
    // An unchanged rectangle costs no repaint. With minimums of 0 or more an inverted rectangle is
    // refused too: a handle dragged 5 past the opposite edge gives a width of -5.
    if (r == m_rcPosition || r.Width() < m_nMinWidth || r.Height() < m_nMinHeight) return 0;
    if (pView) {
        // m_rcInvalid is set before each call so that the place being left is repainted as well as
        // the new one; with a single call after the move the old picture would stay on the page.
        m_rcInvalid = m_rcPosition;
        pView->InvalidateObject(this);
        m_rcPosition = r;
        m_rcInvalid = r;
        pView->InvalidateObject(this);
    } else {
        NotifyDocument();
        m_rcPosition = r;
        NotifyDocument();
    }
    return 1;
}

int CDrawObj::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    // Page rectangles run top-down, so the tests are the ordinary [left, right) x [top, bottom).
    const CPoint pt(x, y);
    // For a selected object only the handles count, so a point inside the body but off every
    // handle gives 0. A result of 1 therefore means handle 1 here and the body below.
    if (nFlags & 0xFF) {
        const int n = GetHandleCount();
        for (int i = 1; i <= n; ++i) {
            if (GetHandleRect(i, pView).PtInRect(pt)) return i;
        }
        return 0;
    }
    CRect r = m_rcPosition;
    r.NormalizeRect();
    return r.PtInRect(pt) ? 1 : 0;
}

int CDrawObj::OnToolMouse(int x, int y, CBasePageView* pView, UINT nEvent) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    UNUSED_ALWAYS(pView);
    UNUSED_ALWAYS(nEvent);
    return 0;
}

int CDrawObj::Intersects(const RECT* pRect) {
    if (m_wFlags & DRAWOBJ_NO_RECT_HIT) return 0;
    CRect mine = m_rcPosition;
    CRect other(pRect);
    mine.NormalizeRect();
    other.NormalizeRect();
    CRect both;
    // Rectangles that merely share an edge have an empty intersection and do not count as
    // touching.
    return both.IntersectRect(&mine, &other) ? 1 : 0;
}

// A corner handle sets two edges and a side handle one; the opposite edges stay. MoveTo may still
// refuse the result.
int CDrawObj::MoveHandleTo(int nHandle, int x, int y, CBasePageView* pView) {
    CRect r = m_rcPosition;
    switch (nHandle) {
    case 2: r.top = y; break;
    case 3: r.right = x; r.top = y; break;
    case 4: r.right = x; break;
    case 5: r.right = x; r.bottom = y; break;
    case 6: r.bottom = y; break;
    case 7: r.left = x; r.bottom = y; break;
    case 8: r.left = x; break;
    default: r.left = x; r.top = y; break;
    }
    return MoveTo(&r, pView);
}

void CDrawObj::OnDblClk(int nHit, CBasePageView* pView) {
    UNUSED_ALWAYS(nHit);
    UNUSED_ALWAYS(pView);
}

// The object must come from new, and the caller may not use its pointer afterwards.
void CDrawObj::Remove() {
    delete this;
}

int CDrawObj::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) {
    UNUSED_ALWAYS(nChar);
    UNUSED_ALWAYS(nRepCnt);
    UNUSED_ALWAYS(nFlags);
    UNUSED_ALWAYS(pView);
    return 0;
}

void CDrawObj::MoveColumn(int nFrom, int nTo, CBasePageView* pView) {
    UNUSED_ALWAYS(nFrom);
    UNUSED_ALWAYS(nTo);
    UNUSED_ALWAYS(pView);
}

void CDrawObj::OnTradeDblClk(int nHit, CBasePageView* pView) {
    UNUSED_ALWAYS(nHit);
    UNUSED_ALWAYS(pView);
}

void CDrawObj::OnViewDestroy(CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
}

int CDrawObj::IsShown() {
    return 1;
}

void CDrawObj::Invalidate(CBasePageView* pView) {
    m_rcInvalid = m_rcPosition;
    if (pView) pView->InvalidateObject(this);
}

CRect CDrawObj::GetHandleRect(int nHandle, CBasePageView* pView) {
    // The square is built in client pixels and then converted back, so it keeps its size on screen
    // whatever the page scale: client point (100, 40) gives 97 to 103 by 37 to 43. Without a view
    // the 3 units are logical ones.
    CPoint pt = GetHandle(nHandle);
    if (pView) pView->LogicalToClient(&pt);
    CRect r(pt.x - 3, pt.y - 3, pt.x + 3, pt.y + 3);
    if (pView) pView->ClientRectToLogical(&r);
    return r;
}

void CDrawObj::NotifyDocument() {
    if (m_pDocument) m_pDocument->UpdateAllViews(nullptr, 1, this);
}

void CDrawObj::FormatValueText(int32_t value, int32_t reference, int32_t divisor, int16_t decimals,
                               char* out) const {
    if (m_nMarketClass & MARKET_CLASS_OWN_SIGN) {
        FormatTwoSignRatioText(value, reference, divisor, decimals, out);
    } else {
        FormatSignedRatioText(value, reference, divisor, decimals, out);
    }
}
