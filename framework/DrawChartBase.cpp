#include "framework/DrawChartBase.h"

IMPLEMENT_DYNAMIC(CDrawChartBase, CDrawObj)

CDrawChartBase::CDrawChartBase(const RECT& rect, const RECT& margins, BOOL bNoLayout)
    : CDrawObj(rect), m_rcMargins(margins) {
    m_wFlags |= DRAWOBJ_NO_RECT_HIT;
    SetInnerRect(rect);
    if (!bNoLayout) RecalcLayout();
}

void CDrawChartBase::SetInnerRect(const RECT& rect) {
    m_rcInner.left = rect.left + m_rcMargins.left;
    m_rcInner.right = rect.right - m_rcMargins.right;
    if (m_rcInner.right < 0) m_rcInner.left = m_rcInner.right = 0;
    m_rcInner.top = rect.top + m_rcMargins.top;
    m_rcInner.bottom = rect.bottom - m_rcMargins.bottom;
    if (m_rcInner.bottom < 0) m_rcInner.top = m_rcInner.bottom = 0;
}

void CDrawChartBase::SetPointCount(int n) {
    m_nPointCount = n;
    RecalcLayout();
}

float CDrawChartBase::YToValue(int y, BOOL bFromTop) {
    if (m_fRangeMax <= m_fRangeMin) return 0;
    const int height = m_rcInner.bottom - m_rcInner.top;
    // A collapsed plot has one value left: its minimum.
    if (height == 0) return m_fRangeMin;
    const int d = bFromTop ? y - m_rcInner.top : m_rcInner.bottom - y;
    return (float)(m_fRangeMin + (double)(m_fRangeMax - m_fRangeMin) * d / height);
}

void CDrawChartBase::RecalcLayout() {
    // The grid and point positions are laid out by the full chart base.
}
