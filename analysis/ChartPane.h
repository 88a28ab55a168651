#pragma once
// One horizontal band of a K-line chart (price, volume or indicator pane): owns its indicators,
// maps bars to x and values to y over the chart's bar array, computes its value range from its
// indicators, scrolls and zooms with the chart, and paints itself and what its indicators ask.
#include <cfloat>
#include <list>
#include <memory>

#include "analysis/DrawingRecords.h"
#include "analysis/TechAnalysisObj.h"
#include "framework/ChartInput.h"
#include "framework/DrawChartBase.h"

class CDrawKLineChart;
class CTechObjFormer;
struct KLineBar;
struct FormulaDrawRecord;
class CTechAnalysisMIKE;
struct ChartLayoutBlock;
struct LayoutIndicatorEntry;

// What the chart hands a pane: its bars, how many, and the first that changed.
struct ChartBarSet {
    int32_t nCount;
    int32_t nFirstChanged;
    KLineBar* pBars;
};

// Style byte of the K-line and per-bar primitives.
enum : BYTE {
    KSTYLE_LEG_MASK = 0x7F,
    KSTYLE_BLUE = 0x40,
    KSTYLE_OVERLAY = 0x80,
};

// K-line styles chosen by command or by the indicators.
enum : BYTE { KLINE_CANDLES = 1, KLINE_OHLC = 2, KLINE_TOWER = 3, KLINE_OX = 4 };


// The entry of an indicator name among a block's first 20, up to the first empty one; null when none.
const LayoutIndicatorEntry* FindLayoutEntry(const ChartLayoutBlock* pBlock, const char* pszName);

// Dark red and dark green for pure red and green, else the blue component less 128 (never below 0).
COLORREF DimColor(COLORREF colour);

class CChartPane : public CDrawChartBase, public IDrawingPane {
    DECLARE_DYNAMIC(CChartPane)
public:
    // The first indicator by name ("A.NAME" picks the spread data source first); none for an
    // empty name.
    CChartPane(CBasePageView* pView, CDrawKLineChart* pChart, int16_t nIndex, const RECT& rect, const RECT& margins,
               const char* pszIndicator, BYTE nChartFlags, const BYTE* pLayoutEntry);
    CChartPane(CBasePageView* pView, CDrawKLineChart* pChart, int16_t nIndex, const RECT& rect, const RECT& margins,
               int nIndicatorId, BYTE nChartFlags);
    ~CChartPane() override;

    // ---- indicators ----
    // 1 added; 0 refused (the caller keeps the object). Mode 0 replaces all, 4 adds the overlay.
    int AddIndicator(CTechAnalysisObj* pObj, CBasePageView* pView, int16_t nDivisor, int16_t nDecimals, BYTE nMode);
    void AppendIndicator(CTechAnalysisObj* pObj, BOOL bOverlay);
    // Takes the indicator out of the list without deleting it; none empties the list.
    std::unique_ptr<CTechAnalysisObj> RemoveIndicator(CTechAnalysisObj* pObj);
    void RemoveOverlayFormulas(CBasePageView* pView, BYTE nMode);
    int OnFormulaChanged(const char* pszName, CBasePageView* pView);
    CTechAnalysisObj* CreateIndicatorByName(const char* pszName, BYTE nChartFlags, const float* pParams,
                                            const BYTE* pLayoutEntry);
    CTechAnalysisObj* CreateIndicatorById(int nId, BYTE nFlags);
    CTechAnalysisObj* CreateFormulaIndicator(int nFormula, const float* pParams, const BYTE* pLayoutEntry);
    CTechAnalysisObj* StepIndicator(int nCurrentId, BOOL bBackward);
    void SetParamTextAll(const char* pszText);
    bool HoldsIndicator(const CTechAnalysisObj* pObj) const;

    // ---- layout entries ----
    // An entry per indicator at entry *pCount on; 0 when 20 were stored before it.
    int SaveLayout(LayoutIndicatorEntry* pEntries, int* pCount);
    // Each formula indicator takes the entry of its name.
    void ApplyLayoutParams(const ChartLayoutBlock* pBlock);

    // ---- data, scale and scrolling ----
    void SetData(const ChartBarSet* pSet, CBasePageView* pView, int nScroll);
    void SetPointCount(int n) override;
    void SetScale(int16_t nDivisor, int16_t nDecimals);
    void RecalcRange(BOOL bRecalculate, CTechAnalysisObj* pOnly, int nStart);
    int SetBarSpacing(float spacing, CBasePageView* pView);
    int GetBarsNeeded();
    int GetMissingBars();
    void ScrollTo(CBasePageView* pView, int nFirst);
    void ScrollBy(CBasePageView* pView, int nDelta);
    void SetCursorBar(int nBar, CBasePageView* pView, CDC* pDC);
    void SetFlipped(CBasePageView* pView, BOOL bNormal);
    void LayoutBars();
    void RecalcLayout() override;
    int MoveTo(const RECT* pRect, CBasePageView* pView) override;
    void SetTopMargin(int nTop);
    // Bars, spacing and scroll position of another pane of the chart (a pane added later); the
    // pane's indicators are worked out over those bars.
    void CopyViewState(const CChartPane* pFrom);

    // ---- coordinates ----
    int GetBarX(int nBar) const;  // -1 outside the window
    int ValueToY(float value, int16_t nDivisor, BYTE nFlags) const;
    int ValueToYUnclamped(float value, BOOL bFromTop) const;
    float OverlayYToValue(int y) const;
    // Highest high (returned) and lowest low (into *pMin) of [start, end) over the price divisor.
    float GetPriceRange(int nStart, int nEnd, float fMax, float* pMin) const;
    float GetLegPriceRange(int nStart, int nEnd, float fMax, float* pMin, BYTE nLeg) const;
    float GetVolumeRange(int nStart, int nEnd, float fMax, float* pMin) const;
    // 0xD7: 1 inside the plot; 0x12: x only; else 1 + the bar under x, -1 left of the bars.
    int HitTest(int x, int y, CBasePageView* pView, UINT nProbe) override;
    void OnDblClk(int nHit, CBasePageView* pView) override;

    // ---- user drawings (the drawing tools) ----
    // A press (MK_ flags), a move (0x0400 added) or a release (0x02 added) of the active tool.
    int OnToolMouse(int x, int y, CBasePageView* pView, UINT nEvent) override;
    // The drawing near the point and *pPoint its point (8888 the whole drawing), or -1.
    int HitTestDrawing(int x, int y, int* pPoint) override;
    // Below 0 when nothing could be selected; index -1 clears the selection.
    int SelectDrawing(int x, int y, int nIndex, int nPoint, CBasePageView* pView) override;
    void DragDrawing(int x, int y, CBasePageView* pView) override;
    void CommitDrawing(CBasePageView* pView, UINT nFlags) override;
    int DeleteSelectedDrawing(CBasePageView* pView) override;  // 1 when one was deleted
    // The figure being placed and the stored drawings, unless hidden (a step of Draw).
    void DrawUserDrawings(CDC* pDC);
    // Every stored drawing and the selection marks, in XOR.
    void DrawDrawings(CDC* pDC);
    // The figure of a tool through screen points; state 10 draws a stored figure whole.
    void DrawToolFigure(CDC* pDC, const POINT* pts, int nTool, int nState);
    int ScreenToStored(POINT pt, DrawingPoint* pOut, const DrawingBytes& record);
    int StoredToScreen(POINT* pOut, const DrawingPoint& point, float storedSpacing) const;
    int ScreenXToBar(int x, int y, int16_t* pOffset) const;
    void SnapToBar(POINT* pt) const;
    // The mirror point of a channel's third point across its base line.
    static POINT ChannelMirror(const POINT* pts);

    // ---- painting ----
    void Draw(CDC* pDC, const RECT* pClip) override;
    void DrawFrame(CDC* pDC, const RECT* pClip, BYTE nMode);
    void DrawTitles(CDC* pDC, const RECT* pClip);
    void DrawNiceAxis(CDC* pDC, const RECT* pClip, uint32_t nFlags);
    void DrawLevelAxis(CDC* pDC, const RECT* pClip, uint32_t nFlags);
    void DrawIntradayAxis(CDC* pDC, const RECT* pClip, float ref, double rowValue, int nDecimals, COLORREF crAbove,
                          COLORREF crAt, COLORREF crBelow, uint32_t nFlags, BOOL bLabels);
    void DrawTradingHourLines(CDC* pDC, const RECT* pClip, COLORREF colour);
    void DrawCandles(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BYTE nStyle);
    void DrawOhlcBars(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BYTE nStyle);
    void DrawHighLowMarks(CDC* pDC, const RECT* pClip, int nFirst, int nCount);
    // The ex-rights and information icons of a stock's day chart on the bars first .. first + n - 1.
    void DrawMarkerIcons(CDC* pDC, int nFirst, int nCount);
    void DrawValueMark(CDC* pDC, const RECT* pClip, int nBar, double value, const char* pszText, BOOL bArrow);
    void DrawSecondScale(CDC* pDC, const RECT* pClip, float fMin, float fMax, COLORREF colour);
    // A volume pane of a contract with delivery months: its open-interest range is labelled too.
    bool ShowsSecondScale() const;

    // Primitives of the indicators (values in pane units, bars absolute).
    void DrawSeriesLine(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth, COLORREF colour,
                        const float* values, int nCount);
    void DrawSeriesLineInRange(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth, COLORREF colour,
                               const float* values, int nCount, float fMax, float fMin);
    void DrawLevelLines(CDC* pDC, const RECT* pClip, const float* levels, int nCount, COLORREF colour);
    void DrawSticks(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth, COLORREF crUp, COLORREF crDown,
                    const float* values, float base, int nCount);
    void DrawVolSticks(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const float* values);
    void DrawCandlesWhere(CDC* pDC, const RECT* pClip, const BYTE* conditions, int nCount, BYTE nStyle);
    void DrawOhlcBarsWhere(CDC* pDC, const RECT* pClip, const BYTE* conditions, int nCount, BYTE nStyle);
    void DrawSignalArrows(CDC* pDC, const RECT* pClip, const BYTE* conditions, int nCount, UINT nFlags, BYTE nStyle);
    void DrawVolumeBars(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BOOL bTick);
    void DrawTowerLine(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const TowerRecord* records);
    void DrawDotSeries(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth, const float* values,
                       int nCount, const BYTE* letters, int nKind, COLORREF colour);
    void DrawLineSticks(CDC* pDC, const RECT* pClip, int nWidth, const float* values, float fTop, float fBottom,
                        int nCount, int nFirst);
    // Records from the first bar; the formula drawing functions.
    void DrawTextWhere(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const FormulaDrawRecord* records,
                       const char* pszText, BOOL bArrow, COLORREF colour);
    void DrawIconWhere(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const FormulaDrawRecord* records,
                       int nIcon);
    void DrawStickLine(CDC* pDC, const RECT* pClip, COLORREF colour, int nFirst, int nCount,
                       const FormulaDrawRecord* records, int nWidth, int nEmpty);
    void DrawPartLine(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const FormulaDrawRecord* records,
                      int nWidth);

    // ---- state ----
    int m_nSelectedDrawing { -1 };
    KLineBar* m_pBars { nullptr };               // the chart's (or a leg's)
    CTechAnalysisObj* m_pCurrent { nullptr };    // the one last added or visited
    double m_dRowValue { 0 };
    int m_nFirstBar { 0 };
    float m_fSpacing { 6.0f };
    int m_nBodyWidth { 3 };
    int m_nVisible { 0 };
    CRect m_rcTitle;
    float m_fSecondMax { -FLT_MAX };
    float m_fSecondMin { FLT_MAX };
    BYTE m_bMainPane { 0 };
    float m_fRawMax { -FLT_MAX };
    float m_fRawMin { FLT_MAX };
    BYTE m_nMarginPercent { 0 };
    float m_fOverlayMax { -FLT_MAX };
    float m_fOverlayMin { FLT_MAX };
    BYTE m_nTitleIcons { 0 };    // bit 0: formula of type 1 or 6, bit 1: type 2
    int m_nCursorBar { -1 };
    BYTE m_bFixedScale { 0 };
    CBasePageView* m_pView { nullptr };
    BYTE m_nStyleByCommand { 0 };
    BYTE m_nStyleByIndicator { 0 };
    CTechAnalysisObj* m_pSpreadK[3] {};
    // The indicators in drawing order; the pane owns them.
    std::list<std::unique_ptr<CTechAnalysisObj>> m_Indicators;
    int16_t m_nPaneIndex { 0 };
    CDrawKLineChart* m_pChart { nullptr };
    BYTE m_bFormulaBound { 0 };
    BYTE m_nDataLeg { 0 };
    CTechAnalysisObj* m_pOverlay { nullptr };
    BYTE m_bIntradayPrice { 0 };
    float m_fRefPrice { 0 };
    int m_nPendingFirst { 0 };
    BYTE m_nCustomAxis { 0 };
    BYTE m_nFlip { 0 };
    BYTE m_bAutoRows { 0 };
    BYTE m_bRowsByCount { 0 };
    BYTE m_nChartFlags { 0 };
    BYTE m_nDayCountFlag { 0 };  // the chart shows several intraday days
    BYTE m_bVolumePane { 0 };    // chosen as the volume pane (command 33031)
    // The user drawings, in drawing order, and the selected one's tool, screen points and point
    // (0..2, 8888 the whole figure); the last mouse point while it is edited.
    std::vector<DrawingBytes> m_Drawings;
    int m_nSelectedTool { 0 };
    POINT m_SelectedPoints[3] {};
    int m_nSelectedPoint { -1 };
    POINT m_ptDrawingMouse {};
    // The image of the pane's drawing index entry (key, offset, length) and its ring slot.
    BYTE m_DrawingEntry[DRAWING_ENTRY_SIZE] {};
    int m_nDrawingSlot { -1 };

private:
    void Init(CBasePageView* pView, CDrawKLineChart* pChart, int16_t nIndex, BYTE nChartFlags);
    void ChooseBars();
    bool IsIntraday() const;      // the chart has a day count
    bool HasSessions() const;     // intraday with a fixed bar grid
    bool RangeEmpty() const { return !(m_fRangeMax > m_fRangeMin); }
    static bool RangeSet(float fMax, float fMin) { return fMax > -FLT_MAX && fMin < FLT_MAX; }
    bool PlotMeets(const RECT* pClip) const;
    const KLineBar* BarsOfLeg(BYTE nLeg, int* pDivisor) const;
    CTechObjFormer* AsFormula(CTechAnalysisObj* pObj) const;
    void RecomputeTitleIcons();
    void PlaceMikeTable(CTechAnalysisMIKE* pMike, CBasePageView* pView);
    // The range an indicator's values are drawn on (pane, overlay, own or second line).
    void ScaleFor(const CTechAnalysisObj* pObj, float* pMax, float* pMin) const;
    int YInRange(double value, float fMax, float fMin) const;
    void TextMark(CDC* pDC, int nBar, double value, const char* pszText, BOOL bArrow, COLORREF colour);
    void DrawKLines(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BYTE nStyle, const BYTE* conditions,
                    bool bOhlc);
    void DrawArrowFigure(CDC* pDC, int x, int y, int b, bool bSell, UINT nFlags);
    // A value label centred on y in the left margin.
    void MarginLabel(CDC* pDC, const char* text, int y, HFONT hUnderline);
    // A record of the view's tool from g_ToolPoints, appended unless a point cannot be stored.
    void CreateDrawingFromPoints(CBasePageView* pView);
    void DrawSelectionMarks(CDC* pDC, const DrawingBytes& r, const POINT* pts);
};

// The screen points of the figure being placed.
extern POINT g_ToolPoints[3];
