#pragma once
// The indicator objects of a chart pane: parameters, output lines of one float per bar, the
// value range, the pane style and marks the pane reads, and the operations through which the
// pane calculates, ranges and draws them. The base draws, ranges and titles nothing; each
// family brings its own.
#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/KLineBar.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CChartPane;
class CDC;
class CWnd;

// Pane style bits of the first indicator of a pane.
enum : uint32_t {
    PANE_STYLE_NOTHING = 0xFFFF,  // the pane draws only its frame and titles
    PANE_STYLE_NO_SCALE = 0x20,
    PANE_STYLE_FLIPPED = 0x40,
};

class CTechAnalysisObj : public CObject {
    DECLARE_DYNAMIC(CTechAnalysisObj)
public:
    // Frees parameters and lines; counts and length 0, the range empty.
    virtual void Reset();
    virtual void SetParamText(const char* pszText);
    // Opens the indicator's parameter dialog: 0 nothing changed, 1 changed, 2 changed without
    // recalculation.
    virtual int EditParams(CWnd* pParent);
    // Every line holds n bars afterwards (the first min(n, old length) kept); n <= 0 frees them.
    virtual void SetLength(int n);
    virtual void DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals);
    // Fills m_fMax and m_fMin over the bars [start, end) (reset: from empty, else widened).
    virtual void CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset);
    // Bars of history before the first valid value: the largest parameter.
    virtual int GetBarsNeeded();
    // Computes the lines for bars [start, end); nothing unless 0 <= start < end <= length.
    virtual void Calculate(const KLineBar* pBars, int start, int end);
    virtual void Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount);
    // Bytes 10 to 59 of the object's 60-byte layout entry: the saved parameters and colours of a
    // formula indicator; the others store none (zeros) and take nothing back.
    virtual void SaveLayoutEntry(BYTE* pEntry) const;
    virtual void ApplyLayoutEntry(const BYTE* pEntry);

    // Widens *pMax and *pMin by the object's range.
    void GetRange(float* pMax, float* pMin) const;

    uint32_t m_nPaneStyle { 0 };
    int m_nLineCount { 0 };
    char m_szName[39] {};        // NUL-terminated
    int m_nId { 0 };             // formula index, or 5000 tower, 5001 tick volume, 5004 MIKE
    BYTE m_nOverlayKind { 0 };   // 0 none, 1 candles, 2 OHLC bars, 3 tower
    BYTE m_bOverlay { 0 };       // drawn on the pane's right-hand scale
    BYTE m_bOwnScale { 0 };      // drawn on its own range
    BYTE m_nChartFlags { 0 };    // the chart's flags byte; 2: open interest shown
    float m_fCurParams[6] {};    // formula objects: the parameter values in use
    int m_nParamCount { 0 };
    float m_fMax { -FLT_MAX };
    float m_fMin { FLT_MAX };
    std::vector<int> m_Params;
    int m_nLength { 0 };
    std::vector<std::unique_ptr<float[]>> m_Lines;  // FLT_MAX: no value
};
