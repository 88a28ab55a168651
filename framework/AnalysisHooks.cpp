#include "framework/AnalysisHooks.h"

#include <cstring>

#include "framework/DrawTable.h"
#include "framework/ValueText.h"

IMPLEMENT_DYNAMIC(CTechAnalysisObj, CObject)
IMPLEMENT_DYNAMIC(CChartPane, CDrawChartBase)

int CTechAnalysisObj::EditParams(CWnd* pParent) {
    UNUSED_ALWAYS(pParent);
    return 0;
}

bool CChartPane::HoldsIndicator(const CTechAnalysisObj* pObj) const {
    for (const auto& p : m_Indicators) {
        if (p.get() == pObj) return true;
    }
    return false;
}
IMPLEMENT_DYNAMIC(CDrawKLineChart, CDrawObj)

CChartPane::CChartPane(const RECT& rect, const RECT& margins) : CDrawChartBase(rect, margins, FALSE) {
    m_nKind = DRAWKIND_CHART_PANE;
}

int CChartPane::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    UNUSED_ALWAYS(pView);
    if ((nFlags & 0xFF) == 0) return 0;
    return m_rcInner.PtInRect(CPoint(x, y)) ? 1 : 0;
}

int CChartPane::HitTestDrawing(int x, int y, int* pPoint) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    if (pPoint) *pPoint = -1;
    return -1;
}

int CChartPane::SelectDrawing(int x, int y, int nIndex, int nPoint, CBasePageView* pView) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    UNUSED_ALWAYS(nIndex);
    UNUSED_ALWAYS(nPoint);
    UNUSED_ALWAYS(pView);
    return -1;
}

void CChartPane::DragDrawing(int x, int y, CBasePageView* pView) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    UNUSED_ALWAYS(pView);
}

void CChartPane::CommitDrawing(CBasePageView* pView, UINT nFlags) {
    UNUSED_ALWAYS(pView);
    UNUSED_ALWAYS(nFlags);
}

int CChartPane::DeleteSelectedDrawing(CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    return 0;
}

CDrawKLineChart::CDrawKLineChart(const RECT& rect) : CDrawObj(rect) {
    m_nKind = DRAWKIND_KLINE;
}

void CDrawKLineChart::OnCommand(UINT nID, CBasePageView* pView) {
    UNUSED_ALWAYS(nID);
    UNUSED_ALWAYS(pView);
}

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

// Formula columns are evaluated by the technical analysis; until it exists they show no value.
void CDrawTable::EvalFormulaColumn(int nFieldId, char* pszOut) {
    UNUSED_ALWAYS(nFieldId);
    std::strcpy(pszOut, g_EmptyValueText);
}
