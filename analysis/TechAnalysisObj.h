#pragma once
// The indicator objects of a chart pane: parameters, output lines of one float per bar and the
// value range. So far only what the formula indicator computes with; the pane's use of the
// family (ranges, drawing, titles, parameter dialogs) comes with the chart pane.
#include <cfloat>
#include <memory>
#include <vector>

#include "analysis/KLineBar.h"
#include "platform/core/Types.h"

class CTechAnalysisObj {
public:
    virtual ~CTechAnalysisObj() = default;

    // Frees parameters and lines; counts and length 0, the range empty.
    virtual void Reset();
    // Every line holds n bars afterwards (the first min(n, old length) kept); n <= 0 frees them.
    virtual void SetLength(int n);
    // Bars of history before the first valid value: the largest parameter.
    virtual int GetBarsNeeded();
    // Computes the lines for bars [start, end); nothing unless 0 <= start < end <= length.
    virtual void Calculate(const KLineBar* pBars, int start, int end);

    int m_nLineCount { 0 };
    char m_szName[39] {};
    float m_fCurParams[6] {};   // formula objects: the parameter values in use
    int m_nParamCount { 0 };
    float m_fMax { -FLT_MAX };
    float m_fMin { FLT_MAX };
    std::vector<int> m_Params;
    int m_nLength { 0 };
    std::vector<std::unique_ptr<float[]>> m_Lines;  // FLT_MAX: no value
};
