#pragma once
// The minute-trend charts: one trading day of one instrument, a point per trading minute, drawn
// in panes the page adds to its draw list. The chart feeds the panes, draws the cursor line and
// the time axis across them and moves its cursor by keys and mouse.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/ChartInput.h"
#include "framework/DrawDataWindow.h"
#include "framework/DrawQuoteStrip.h"
#include "framework/DrawTitle.h"
#include "market/InfoItem.h"
#include "pages/MinuteDay.h"
#include "pages/MinutePanes.h"

struct VMNotifyData;

// Reading the charts' replies and placing their panes.
namespace minute_chart {
const RECT kPriceMargins { 64, 20, 45, 10 };
const RECT kLowerMargins { 64, 0, 45, 0 };
inline int32_t I32(const BYTE* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline int16_t I16(const BYTE* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
// A band of the chart ending at bottom, never above the chart's top nor inverted.
inline CRect Band(const CRect& chart, int bottom, int height) {
    const int top = std::max((int)chart.top, bottom - std::max(0, height));
    return CRect(chart.left, top, chart.right, std::max(top, bottom));
}
}  // namespace minute_chart

// What the minute charts share: the day's points, the cursor, the parts the page shows and
// the keys and mouse rules.
class CMinuteChart : public CDrawObj {
    DECLARE_DYNAMIC(CMinuteChart)
public:
    explicit CMinuteChart(const RECT& rect);
    ~CMinuteChart() override;

    CMinuteDay m_Day;
    int32_t m_nCount { 0 };          // points holding data
    int64_t m_nLastCumVolume { 0 };  // latest cumulative day volume seen
    int32_t m_nReference { 0 };
    int m_nCursorPoint { -1 };
    BYTE m_bCursorShown { 0 };
    int16_t m_nQuoteStamp { 0 };     // of the last quote used; 0 none
    CodeItem m_Code {};
    CDrawDataWindow* m_pDataWindow { nullptr };
    CDrawQuoteStrip* m_pQuoteStrip { nullptr };
    CDrawChartBase* m_pPricePane { nullptr };
    CVolumePane* m_pVolumePane { nullptr };
    CDrawChartBase* m_pMousePane { nullptr };  // under the mouse

    // Hands the panes, the chart and its other parts to the page, in drawing order; the page
    // owns them from then on.
    virtual void AddToPage(CBasePageView* pView);
    HCURSOR GetHandleCursor(int nHandle) override;
    int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) override;
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;
    int MoveHandleTo(int nHandle, int x, int y, CBasePageView* pView) override;
    virtual void SetCursorPoint(int nPoint, int y, CBasePageView* pView);
    // Moves the chart; the data window keeps its place relative to it, the panes follow.
    int MoveTo(const RECT* pRect, CBasePageView* pView) override;
    // The lower pane when it counts for the mouse, else null.
    virtual CDrawChartBase* LowerPane() { return nullptr; }
    // The point's minute as MMDDHHMM.
    int32_t PointStamp(int nPoint) const;

protected:
    // Parts owned by the chart until AddToPage.
    std::vector<CDrawObj*> m_Parts;
    bool m_bPartsOnPage { false };
    int m_nCursorY { -1 };
    // The cross-hair: a horizontal line at the mouse y over the pane under it, with its value.
    bool m_bCrossHair { false };
    int m_nLineY { -1 };             // where the drawn horizontal line lies, -1 none
    char m_szCursorValue[32] {};     // the value at that line, empty none

    // The reply record when the notice is a complete reply to the page's last request.
    static const BYTE* ReplyBytes(VMNotify* pNotify, CBasePageView* pView, int* pLength, bool bCheckSeq);
    // The cursor's vertical line and, on a cross-hair chart, its horizontal line at m_nLineY
    // (the value there into m_szCursorValue). XOR: drawn twice it is gone.
    void DrawCursorLine(CDC* pDC);
    virtual int CursorBottom();
    // Time labels under the volume pane, every second grid line.
    void DrawTimeLabels(CDC* pDC, const RECT* pClip, bool bSnapFutures);
    virtual void FillDataWindow(CBasePageView* pView, CDC* pDC);
    CDrawChartBase* PaneAt(int x, int y);
    // Information-mine markers of a stock: a tip over the marker strip at the top of the price
    // pane, the viewer on a double click, a small mark above each item's minute.
    int MarkerMouseMove(int x, int y, CBasePageView* pView, const std::vector<InfoItem>& items);
    void MarkerDblClk(CBasePageView* pView, const std::vector<InfoItem>& items);
    void DrawMarkers(CDC* pDC, const std::vector<InfoItem>& items);
    int CursorFromPane(CDrawChartBase* pPane, int x, int y, CBasePageView* pView);
    virtual void PlaceParts(CBasePageView*) {}
    // The quote strip over the price pane's plot, at its own height.
    void PlaceQuoteStrip(const CRect& price, CBasePageView* pView);
};

// The minute chart of one stock or futures contract, built from the day's ticks for futures.
class CStockMinChart : public CMinuteChart, public IChartMarkers {
    DECLARE_DYNAMIC(CStockMinChart)
public:
    CStockMinChart(const RECT& rect, CBasePageView* pView, const CodeItem& code);
    ~CStockMinChart() override;

    CStockPricePane* m_pStockPrice { nullptr };
    CVolumeRatioPane* m_pRatioPane { nullptr };
    CBuySellPane* m_pBuySellPane { nullptr };
    CDrawTitleEx* m_pTimeLabel { nullptr };
    CDrawTitleEx* m_pValueLabel { nullptr };

    int32_t m_nFillPrice { MINUTE_NO_VALUE };
    double m_dAmount { 0 };
    std::vector<int32_t> m_Price, m_Average, m_Volume, m_VolRatio, m_Buy, m_Sell, m_OpenInterest;
    int32_t m_nVolumeDivisor { 100 };
    int32_t m_nPriceDivisor { 1000 };
    int16_t m_nDecimals { 2 };
    float m_fVolumeRatio { 0.34f };
    float m_fLowerRatio { 0 };
    int m_nLayoutMode { 48 };
    int32_t m_nDayStartOffset { 0 };  // futures market's day start, seconds
    BYTE m_nLoadFlags { 0 };          // 0x01 loaded, 0x08 full redraw, 0x10 minutes, 0x20 bid/ask
    int16_t m_nVolumeUnit { 0 };
    std::vector<InfoItem> m_InfoItems;

    enum { LOADED = 0x01, FULL_REDRAW = 0x08, GOT_MINUTES = 0x10, GOT_BIDASK = 0x20 };

    void SetCode(const CodeItem& code, CBasePageView* pView);
    void SetLayoutMode(float volumeRatio, float lowerRatio, CBasePageView* pView, int nMode);
    int TimeToPoint(time_t t) const;
    void ResetSeries(CBasePageView* pView);

    void AddToPage(CBasePageView* pView) override;
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;
    void Draw(CDC* pDC, const RECT* pClip) override;
    CDrawChartBase* LowerPane() override;
    void SetCursorPoint(int nPoint, int y, CBasePageView* pView) override;
    int OnMarkerMouseMove(int x, int y, CBasePageView* pView) override;
    void OnMarkerDblClk(int x, int y, CBasePageView* pView) override;

    // Series of the panes from the chart's data; first = the first changed point.
    void ReloadPanes(int nFirst, int32_t high, int32_t low, CBasePageView* pView);
    // The futures ticks (28 bytes each) of a tick reply, folded into minutes.
    void FoldTicks(const BYTE* pTicks, int nTicks, CBasePageView* pView);

protected:
    int CursorBottom() override;
    void FillDataWindow(CBasePageView* pView, CDC* pDC) override;

private:
    bool IsFutures() const { return !IsStockKey(&m_Code.key); }
    bool IsTradable() const { return (m_nMarketClass & 0x02) != 0; }
    void SetDayLayout(const CMinuteDay& day, CBasePageView* pView);
    void AllocSeries();
    void TakeStockMinutes(const BYTE* p, int nRecords, int nStride, bool bBidAsk);
    void PlaceParts(CBasePageView* pView) override;
    int32_t AverageNow() const;
    void UpdateBook(int q, const int32_t* word);
    CRect m_rcLower;
};

// One minute of a reply that carries the price and the running day volume: the minute's
// volume counts from the last non-zero total; a minute without price and volume repeats the
// price before it (point 0: first).
void TakeCumulativeMinute(int32_t price, int32_t cumVolume, int i, int32_t* prices, int32_t* volumes,
                          int64_t* pLastCum, int32_t first);
// An information-mine list reply (0x0B30-0x0B3F) for the key: replaces (odd types) or extends
// the items with those that fit in the bytes received. False when it is not for the key.
bool TakeInfoMineList(const BYTE* p, int nLength, const InstrumentKey& key, std::vector<InfoItem>* pItems);
// The stock markets' day of a market's category block; false without one.
bool StockMinuteDay(BYTE market, CMinuteDay* pDay);

// The index trend chart with a lower indicator pane: ADL, long-short or buy and sell power.
class CIndexMinChart : public CMinuteChart {
    DECLARE_DYNAMIC(CIndexMinChart)
public:
    enum Lower { LOWER_ADL, LOWER_LONG_SHORT, LOWER_BUY_SELL };
    CIndexMinChart(const RECT& rect, CBasePageView* pView, const CodeItem& code, int nPageId);

    CIndexPricePane* m_pIndexPrice { nullptr };
    CIndicatorLinePane* m_pLowerPane { nullptr };
    int m_nLower { LOWER_ADL };
    std::vector<int32_t> m_Price, m_Volume, m_Adl, m_LongShort, m_Buy, m_Sell;
    float m_fVolumeRatio { 0.33f };
    float m_fLowerRatio { 0.20f };

    // The request type of the lower pane: 0x602 ADL, 0x601 long-short, 0x603 buy and sell.
    WORD RequestType() const;
    virtual void SetCode(const CodeItem& code, CBasePageView* pView);
    void SetPaneRatios(float volumeRatio, float lowerRatio, CBasePageView* pView);
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;
    void Draw(CDC* pDC, const RECT* pClip) override;
    CDrawChartBase* LowerPane() override { return m_pLowerPane; }
    void SetCursorPoint(int nPoint, int y, CBasePageView* pView) override;

protected:
    int CursorBottom() override;
    void FillDataWindow(CBasePageView* pView, CDC* pDC) override;

private:
    void SetDayLayout(const CMinuteDay& day);
    void ReloadPanes(int nFirst, int32_t high, int32_t low, CBasePageView* pView);
    void PlaceParts(CBasePageView* pView) override;
    void TakeLower(int i, const int32_t* w);
    int32_t m_nHigh { 0 }, m_nLow { 0 };
};

// The market trend and lead charts: price (with the lead line and MACD bars on the lead page)
// and volume, with information-mine markers.
class CMarketMinChart : public CMinuteChart, public IChartMarkers {
    DECLARE_DYNAMIC(CMarketMinChart)
public:
    CMarketMinChart(const RECT& rect, float volumeRatio, const CodeItem& code, CBasePageView* pView);

    CIndexPricePane* m_pIndexPrice { nullptr };
    std::vector<int32_t> m_Price, m_Volume, m_Macd, m_Lead;  // the last two only on the lead page
    struct MacdState {
        double ema12, ema26, dea;
    } m_Committed {}, m_Working {};
    int m_nMacdPoint { -1 };
    float m_fVolumeRatio { 0.4f };
    std::vector<InfoItem> m_InfoItems;

    void SetVolumeRatio(float ratio, CBasePageView* pView);
    // One MACD step at a point; the same point again starts again from the committed state.
    int32_t StepMinuteMacd(int32_t price, int nPoint);
    // Both MACD states from the stock's seeds of the day before (the previous close where missing).
    void ResetMacd(const InstrumentRecord* pRecord);
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;
    void Draw(CDC* pDC, const RECT* pClip) override;
    int OnMarkerMouseMove(int x, int y, CBasePageView* pView) override;
    void OnMarkerDblClk(int x, int y, CBasePageView* pView) override;

protected:
    void FillDataWindow(CBasePageView* pView, CDC* pDC) override;

private:
    void ReloadPanes(int nFirst, int32_t high, int32_t low, CBasePageView* pView);
    void PlaceParts(CBasePageView* pView) override;
};

// The small minute chart in the side column of the chart pages.
class CSmallMinChart : public CMinuteChart {
    DECLARE_DYNAMIC(CSmallMinChart)
public:
    CSmallMinChart(const RECT& rect, CBasePageView* pView, const CodeItem& code);

    CStockPricePane* m_pStockPrice { nullptr };
    std::vector<int32_t> m_Price, m_Volume, m_Average;
    double m_dAmount { 0 };
    float m_fVolumeRatio { 0.4f };
    int32_t m_nPriceDivisor { 1000 };
    int32_t m_nShownDate { 0 };  // yyyymmdd
    BYTE m_bLoaded { 0 };
    int16_t m_nVolumeUnit { 0 };

    void SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) override;
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;
    void Draw(CDC* pDC, const RECT* pClip) override;
    int MoveTo(const RECT* pRect, CBasePageView* pView) override;
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;
    int OnKeyDown(UINT, UINT, UINT, CBasePageView*) override { return 0; }
    int MoveHandleTo(int, int, int, CBasePageView*) override { return 0; }

private:
    void ReloadPanes(int nFirst, int32_t reference, int32_t high, int32_t low, CBasePageView* pView);
    void TakeMinutes(const BYTE* p, int n, int32_t reference);
    int CategoryDate() const;
};

// Command the small chart posts to its page: switch between the small chart and the ticks.
enum : UINT { ID_TOGGLE_SMALL_CHART = 35004 };
