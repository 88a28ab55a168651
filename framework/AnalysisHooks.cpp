#include "framework/AnalysisHooks.h"

#include <algorithm>
#include <cstdio>

#include "analysis/ChartData.h"
#include "framework/BasePageView.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNAMIC(CDrawKLineChart, CDrawObj)

CDrawKLineChart::CDrawKLineChart(const RECT& rect) : CDrawObj(rect) {
    m_nKind = DRAWKIND_KLINE;
}

void CDrawKLineChart::OnViewDestroy(CBasePageView* pView) { SaveLayout(pView); }

void CDrawKLineChart::SetAdjustMode(BYTE nMode, CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    m_nAdjustMode = nMode;
}

int CDrawKLineChart::OnMarkerMouseMove(int x, int y, CBasePageView* pView) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    UNUSED_ALWAYS(pView);
    return 0;
}

void CDrawKLineChart::OnMarkerDblClk(int x, int y, CBasePageView* pView) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    UNUSED_ALWAYS(pView);
}

// ---- what the chart pages call; the bar chart object fills these in ----

CDrawKLineChart::CDrawKLineChart(const RECT& rect, CBasePageView* pView, CodeItem* pCode, int nPeriod, BYTE nFlags,
                                 BYTE nVariant)
    : CDrawKLineChart(rect) {
    UNUSED_ALWAYS(pView);
    m_pCode = pCode;
    m_nPeriod = nPeriod;
    m_nChartFlags = nFlags;
    if (nVariant & 0x80) m_nDayCount = (int16_t)(nVariant & 0x7F);
    else m_nVariant = nVariant;
    // The panes of the chart kind's default list; the view owns them through its draw list.
    if (pView) {
        const int list = m_nDayCount ? CHART_MINUTE : CHART_KLINE;
        SetPaneCount(std::max(1, (int)g_DefaultIndicatorLists[list].GetSize()), nullptr);
        for (CChartPane* pPane : m_Panes) pView->InsertDrawObject(pPane);
    }
}

int CDrawKLineChart::SetInstrument(CodeItem* pCode, CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    m_pCode = pCode;
    m_nCursorBar = -1;
    return GetBarsNeeded();
}

int CDrawKLineChart::SetPeriod(int nPeriod, CodeItem* pCode, CBasePageView* pView, BOOL bReload) {
    UNUSED_ALWAYS(bReload);
    UNUSED_ALWAYS(pView);
    m_nPeriod = nPeriod;
    if (pCode) m_pCode = pCode;
    return GetBarsNeeded();
}

int CDrawKLineChart::GetBarsNeeded() {
    int most = 0;
    for (CChartPane* pPane : m_Panes) most = std::max(most, pPane->GetMissingBars());
    return most;
}

int CDrawKLineChart::Zoom(int nDirection, CBasePageView* pView) {
    const float spacing = nDirection > 0 ? m_fSpacing * 1.5f : m_fSpacing / 1.5f;
    if (spacing < 1.0f || spacing > 40.0f) return 0;
    m_fSpacing = spacing;
    for (CChartPane* pPane : m_Panes) pPane->SetBarSpacing(spacing, pView);
    return GetBarsNeeded();
}

void CDrawKLineChart::LayoutPanes(CBasePageView* pView) {
    for (size_t i = 0; i < m_Panes.size(); ++i) {
        CRect r;
        pView->GetPaneRect(0, (int)i, r);
        m_Panes[i]->MoveTo(&r, pView);
    }
}

void CDrawKLineChart::AddToView(CBasePageView* pView) { pView->AddDrawObject(this); }

void CDrawKLineChart::OnFormulaChanged(const char* pszName, CBasePageView* pView) {
    for (CChartPane* pPane : m_Panes) pPane->OnFormulaChanged(pszName, pView);
}

int CDrawKLineChart::TakeReplyCount() {
    const int n = m_nReplyCount;
    m_nReplyCount = 0;
    return n;
}

CChartPane* CDrawKLineChart::DrawCursorLines(CDC* pDC, char* pszValue) {
    if (!m_bCursorShown || m_Panes.empty()) return nullptr;
    const int oldRop = pDC->SetROP2(R2_NOT);
    CChartPane* pHit = nullptr;
    const int x = m_nCursorBar >= 0 ? m_Panes.front()->GetBarX(m_nCursorBar) : -1;
    if (x >= 0) {
        pDC->MoveTo(x, m_Panes.front()->m_rcInner.top);
        pDC->LineTo(x, m_Panes.back()->m_rcInner.bottom);
    }
    for (CChartPane* p : m_Panes) {
        const CRect& inner = p->m_rcInner;
        if (m_nCursorY < inner.top || m_nCursorY >= inner.bottom) continue;
        pHit = p;
        pDC->MoveTo(inner.left, m_nCursorY);
        pDC->LineTo(inner.right, m_nCursorY);
        if (pszValue && inner.Height() > 0 && p->m_fRangeMax > p->m_fRangeMin) {
            const double v = p->m_fRangeMax - (double)(m_nCursorY - inner.top) * (p->m_fRangeMax - p->m_fRangeMin) / inner.Height();
            const int divisor = p->m_nValueDivisor > 0 ? p->m_nValueDivisor : 1;
            std::snprintf(pszValue, 32, "%.*f", std::max(0, p->m_nDecimals), v / divisor);
        }
        break;
    }
    pDC->SetROP2(oldRop);
    return pHit;
}
