/*
 * Draws a string into the object's rectangle, in CDrawTitleEx with a filled box and outline behind
 * it. The setters store the new value and invalidate; the change appears with the next Draw. Both
 * Draw methods put back the font, colour and background mode they found, since the DC is shared
 * with whatever is drawn next.
 */
#include "framework/DrawTitle.h"

#include "framework/ChartPrimitives.h"
#include "market/SysControl.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNCREATE(CDrawTitle, CDrawObj)
IMPLEMENT_DYNCREATE(CDrawTitleEx, CDrawTitle)

CDrawTitle::CDrawTitle(const RECT& rect, const char* text, HFONT font, UINT format)
    : CDrawObj(rect), m_strText(text), m_nFormat(format), m_hFont(font) {}

void CDrawTitle::Draw(CDC* pDC, const RECT* pClip) {
    UNUSED_ALWAYS(pClip);
    HGDIOBJ hOldFont = m_hFont ? pDC->SelectObject((HGDIOBJ)m_hFont) : nullptr;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(GetColor(33));
    // A copy, because DrawText can change the rectangle it is given.
    CRect r = m_rcPosition;
    pDC->DrawText(m_strText, m_strText.GetLength(), r, m_nFormat);
    pDC->SetTextColor(crOld);
    if (hOldFont) pDC->SelectObject(hOldFont);
    pDC->SetBkMode(nOldMode);
}

void CDrawTitle::SetText(const char* text, CBasePageView* pView) {
    m_strText = text;
    Invalidate(pView);
}

void CDrawTitleEx::SetShown(int bShown, CBasePageView* pView) {
    m_bShown = bShown;
    Invalidate(pView);
}

void CDrawTitleEx::Draw(CDC* pDC, const RECT* pClip) {
    UNUSED_ALWAYS(pClip);
    if (!m_bShown) return;
    HGDIOBJ hOldFont = m_hFont ? pDC->SelectObject((HGDIOBJ)m_hFont) : nullptr;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(GetColor(33));
    pDC->FillSolidRect(m_rcPosition, GetColor(1));
    CPen pen(PS_SOLID, 1, GetColor(36));
    CPen* pOldPen = pDC->SelectObject(&pen);
    DrawRectOutline(pDC, m_rcPosition.left, m_rcPosition.top, m_rcPosition.right, m_rcPosition.bottom);
    // The pen must leave the DC before it is destroyed at the end of the method.
    pDC->SelectObject(pOldPen);
    CRect r = m_rcPosition;
    // Keeps the text off the one-pixel outline.
    r.DeflateRect(1, 1);
    pDC->DrawText(m_strText, m_strText.GetLength(), r, m_nFormat);
    pDC->SetTextColor(crOld);
    if (hOldFont) pDC->SelectObject(hOldFont);
    pDC->SetBkMode(nOldMode);
}
