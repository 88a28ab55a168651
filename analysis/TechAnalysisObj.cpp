#include "analysis/TechAnalysisObj.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTechAnalysisObj, CObject)

void CTechAnalysisObj::Reset() {}

void CTechAnalysisObj::SetParamText(const char* pszText) { UNUSED_ALWAYS(pszText); }

int CTechAnalysisObj::EditParams(CWnd* pParent) {
    UNUSED_ALWAYS(pParent);
    return 0;
}

void CTechAnalysisObj::SetLength(int n) { UNUSED_ALWAYS(n); }

void CTechAnalysisObj::DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals) {
    UNUSED_ALWAYS(pDC);
    UNUSED_ALWAYS(pRect);
    UNUSED_ALWAYS(nBar);
    UNUSED_ALWAYS(nDivisor);
    UNUSED_ALWAYS(nDecimals);
}

void CTechAnalysisObj::CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) {
    UNUSED_ALWAYS(pPane);
    UNUSED_ALWAYS(nStart);
    UNUSED_ALWAYS(nEnd);
    UNUSED_ALWAYS(bReset);
}

int CTechAnalysisObj::GetBarsNeeded() { return 0; }

void CTechAnalysisObj::Calculate(const KLineBar* pBars, int nFirstChanged, int nCount) {
    UNUSED_ALWAYS(pBars);
    UNUSED_ALWAYS(nFirstChanged);
    UNUSED_ALWAYS(nCount);
}

void CTechAnalysisObj::Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) {
    UNUSED_ALWAYS(pDC);
    UNUSED_ALWAYS(pPane);
    UNUSED_ALWAYS(pClip);
    UNUSED_ALWAYS(nFirst);
    UNUSED_ALWAYS(nCount);
}

void CTechAnalysisObj::GetRange(float* pMax, float* pMin) const {
    // An empty range (the sentinels) widens nothing.
    if (m_fMax > -FLT_MAX) *pMax = std::max(*pMax, m_fMax);
    if (m_fMin < FLT_MAX) *pMin = std::min(*pMin, m_fMin);
}
