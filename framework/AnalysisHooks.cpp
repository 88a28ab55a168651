/*
 * Ties the K-line chart object to the page view's events: the constructor tags its kind, one
 * command saves the layout as the default, the view's end saves it as the current one, and range
 * selection and marker mouse calls have no effect.
 */
#include "framework/AnalysisHooks.h"

IMPLEMENT_DYNAMIC(CDrawKLineChart, CDrawObj)

CDrawKLineChart::CDrawKLineChart(const RECT& rect) : CDrawObj(rect) {
    m_nKind = DRAWKIND_KLINE;
}

void CDrawKLineChart::OnCommand(UINT nID, CBasePageView* pView) {
    if (nID == 33098) SaveLayoutAsDefault(pView);
}

// Called from the page's OnDestroy, before the page deletes its objects.
void CDrawKLineChart::OnViewDestroy(CBasePageView* pView) { SaveLayout(pView); }

void CDrawKLineChart::SetAdjustMode(BYTE nMode, CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    m_nAdjustMode = nMode;
}

void CDrawKLineChart::SelectRange(int x1, int y1, int x2, int y2, CBasePageView* pView, BOOL bZoom) {
    UNUSED_ALWAYS(x1);
    UNUSED_ALWAYS(y1);
    UNUSED_ALWAYS(x2);
    UNUSED_ALWAYS(y2);
    UNUSED_ALWAYS(pView);
    UNUSED_ALWAYS(bZoom);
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
