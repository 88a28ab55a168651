#include "analysis/TechAnalysisObj.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CTechAnalysisObj, CObject)

void CTechAnalysisObj::Reset() {
    m_Params.clear();
    m_Lines.clear();
    m_nParamCount = m_nLineCount = m_nLength = 0;
    m_fMax = -FLT_MAX;
    m_fMin = FLT_MAX;
}

void CTechAnalysisObj::SetParamText(const char* pszText) { UNUSED_ALWAYS(pszText); }

int CTechAnalysisObj::EditParams(CWnd* pParent) {
    UNUSED_ALWAYS(pParent);
    return 0;
}

void CTechAnalysisObj::SetLength(int n) {
    if (n <= 0) {
        for (std::unique_ptr<float[]>& line : m_Lines) line.reset();
        m_fMax = -FLT_MAX;
        m_fMin = FLT_MAX;
        m_nLength = n;
        return;
    }
    if (n == m_nLength) return;
    for (std::unique_ptr<float[]>& line : m_Lines) {
        std::unique_ptr<float[]> grown(new float[n]);
        std::fill(grown.get(), grown.get() + n, FLT_MAX);
        if (line) std::memcpy(grown.get(), line.get(), sizeof(float) * std::min(n, m_nLength));
        line = std::move(grown);
    }
    m_nLength = n;
}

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

int CTechAnalysisObj::GetBarsNeeded() {
    int most = 0;
    for (int v : m_Params) most = std::max(most, v);
    return most;
}

void CTechAnalysisObj::Calculate(const KLineBar*, int, int) {}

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

void CTechAnalysisObj::SaveLayoutEntry(BYTE* pEntry) const {
    if (pEntry) std::memset(pEntry + 10, 0, 50);
}

void CTechAnalysisObj::ApplyLayoutEntry(const BYTE* pEntry) { UNUSED_ALWAYS(pEntry); }
