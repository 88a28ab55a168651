#pragma once
// The indicator objects of a chart pane: parameters, output lines of one float per bar, line
// colours, reference levels, the value range, the pane style and marks the pane reads, and the
// operations through which the pane calculates, ranges, draws and titles them. The base ranges,
// draws and titles its lines generically; the volume, MIKE, tower and formula objects bring
// their own where they differ.
#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "market/KLineBar.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CChartPane;
class CDC;
class CWnd;
class CDrawMikeTable;

// Pane style bits of the first indicator of a pane.
enum : uint32_t {
    PANE_STYLE_NOTHING = 0xFFFF,  // the pane draws only its frame and titles
    PANE_STYLE_NO_SCALE = 0x20,
    PANE_STYLE_FLIPPED = 0x40,
};

// One brick of the tower line.
#pragma pack(push, 1)
struct TowerRecord {
    int32_t top;
    int32_t bottom;
    int32_t reference;  // the reversal price with bit 7
    BYTE flags;         // bit 0 rising, bit 1 extended, bit 7 reversal
};
#pragma pack(pop)
static_assert(sizeof(TowerRecord) == 13);

// Ids of the built-in indicators (formula indicators take their formula's index).
enum : int { INDICATOR_TOWER = 5000, INDICATOR_VOLTICK = 5001, INDICATOR_MIKE = 5004 };

// The parameter key an object starts with.
extern const char* const kDailyParamKey;

class CTechAnalysisObj : public CObject {
    DECLARE_DYNAMIC(CTechAnalysisObj)
public:
    ~CTechAnalysisObj() override = default;

    // Reset, then the name and zeroed parameters, lines and levels; line i in colour 49 + i.
    void Init(const char* pszName, int nParams, int nLines, int nLevels);
    // Frees parameters, colours, levels and lines; counts and length 0, the range empty.
    virtual void Reset();
    // The parameter values saved for the key (the period's caption) in the section named like
    // the object; a missing key changes nothing.
    virtual void SetParamText(const char* pszKey);
    // Opens the indicator's parameter dialog: 0 nothing changed, 1 changed, 2 colours only.
    virtual int EditParams(CWnd* pParent);
    // Every line holds n bars afterwards (the first min(n, old length) kept); n <= 0 frees them.
    virtual void SetLength(int n);
    // The title line for one bar; 0 when the bar is outside the lines.
    virtual int DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals);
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
    int m_nId { 0 };             // formula index, or INDICATOR_...
    BYTE m_nOverlayKind { 0 };   // 0 none, 1 candles, 2 OHLC bars, 3 tower
    BYTE m_bOverlay { 0 };       // drawn on the pane's right-hand scale
    BYTE m_bOwnScale { 0 };      // drawn on its own range
    BYTE m_nChartFlags { 0 };    // the chart's flags byte; 2: open interest shown
    float m_fCurParams[6] {};    // formula objects: the parameter values in use
    int m_nParamCount { 0 };
    float m_fMax { -FLT_MAX };
    float m_fMin { FLT_MAX };
    char m_szParamKey[16] {};    // the key the parameters were last loaded from
    char m_szLineNames[128] {};  // ";"-separated
    std::vector<int> m_Params;
    int m_nLength { 0 };
    std::vector<std::unique_ptr<float[]>> m_Lines;  // FLT_MAX: no value
    std::vector<COLORREF> m_Colors;
    int m_nLevelCount { 0 };
    std::vector<float> m_Levels;

protected:
    // Steps 2 to 4 of every range: false when the bar range does not fit (range unchanged).
    bool BeginRange(int nStart, int nEnd, BOOL bReset, float fEmptyMin);
    // Widens the range by every line over [start, end); then a flat range gets a span.
    void WidenByLines(int nStart, int nEnd);
    // The values to show of an ini list: at most the parameter count, all for a list that
    // grows the object.
    bool ReadParamList(const char* pszKey, std::vector<int>* pValues);
    // Dialog 119 (one value) or 145 (two) on the object's section and key; 1 when confirmed
    // and the values were read again.
    int EditIntParams(int nCount, CWnd* pParent);
};

// Keeps a flat range drawable: the side nearer zero moves halfway to it; a zero range becomes
// 0 to 1.
void SpreadFlatRange(float* pMax, float* pMin, float fFactor);

// The tick volume bars with optional averages of volume.
class CTechAnalysisVolume : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisVolume)
public:
    CTechAnalysisVolume();
    void SetParamText(const char* pszKey) override;
    int EditParams(CWnd* pParent) override;
    void CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) override;
    void Calculate(const KLineBar* pBars, int start, int end) override;
    void Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) override;

    BYTE m_bTick { 1 };
};

// The MIKE support and resistance levels, shown in a level table.
class CTechAnalysisMIKE : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisMIKE)
public:
    CTechAnalysisMIKE();
    ~CTechAnalysisMIKE() override;
    int EditParams(CWnd* pParent) override;
    int DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals) override;
    void CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) override;
    void Calculate(const KLineBar* pBars, int start, int end) override;
    void Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) override;

    std::unique_ptr<CDrawMikeTable> m_pTable;  // made by the pane
};

// The tower line: bricks of closes.
class CTechAnalysisTow : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisTow)
public:
    CTechAnalysisTow();
    ~CTechAnalysisTow() override;
    void SetParamText(const char* pszKey) override;
    void SetLength(int n) override;
    int GetBarsNeeded() override { return 20; }
    void CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) override;
    void Calculate(const KLineBar* pBars, int start, int end) override;
    void Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) override;

    const TowerRecord* GetRecords() const;
    std::vector<TowerRecord> m_Records;
};
