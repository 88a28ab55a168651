#include "analysis/TechAnalysisObj.h"

#include <algorithm>
#include <cstring>

void CTechAnalysisObj::Reset() {
    m_Params.clear();
    m_Lines.clear();
    m_nParamCount = m_nLineCount = m_nLength = 0;
    m_fMax = -FLT_MAX;
    m_fMin = FLT_MAX;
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

int CTechAnalysisObj::GetBarsNeeded() {
    int most = 0;
    for (int v : m_Params) most = std::max(most, v);
    return most;
}

void CTechAnalysisObj::Calculate(const KLineBar*, int, int) {}
