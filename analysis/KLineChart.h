#pragma once
// The bar chart of the chart pages: a stack of indicator panes over one shared bar array, the
// period and its caption, zooming, the title strip, time axis and cursor lines; bars come from
// the station's replies and the newest bar follows the live quote.
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/ChartStockData.h"
#include "analysis/TechObjFormer.h"
#include "market/Instrument.h"
#include "market/TradingSession.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"

struct FuturesQuote;
struct StockQuote;
struct ChartLayoutBlock;
class CChartDataListDlg;
class CDrawDataWindow;
class CDrawTitleEx;
class CDrawQuoteStrip;

// Chart kinds.
enum : BYTE { CHART_KIND_BARS = 4 };  // CHART_KIND_TICK and CHART_KIND_SPREAD: TechObjFormer.h

// Period codes of the bar charts.
enum {
    KPERIOD_TICK = 0,
    KPERIOD_CUSTOM_MINUTES = 4,
    KPERIOD_1MIN = 5,
    KPERIOD_3MIN = 6,
    KPERIOD_5MIN = 7,
    KPERIOD_15MIN = 8,
    KPERIOD_30MIN = 9,
    KPERIOD_60MIN = 10,
    KPERIOD_120MIN = 11,
    KPERIOD_DAY = 12,
    KPERIOD_WEEK = 13,
    KPERIOD_MONTH = 14,
    KPERIOD_CUSTOM_DAYS = 15,
};

// Contract variants of a futures chart.
enum : BYTE { VARIANT_MAIN = 7, VARIANT_INDEX = 8 };

// The page's bar request states.
enum { REQ_STATE_NEW = 1, REQ_STATE_MORE = 2, REQ_STATE_COMPLETE = 3, REQ_STATE_PERIOD = 4 };

// The caption of a period ("%d分钟" takes the custom minutes); empty for unknown periods.
CString PeriodCaption(int nPeriod, int nCustomMinutes);
// The request nibble (bits 4-7) of a period; 0x10 for periods without one.
int PeriodRequestNibble(int nPeriod);
// Seconds of a minute period (up to 120 minutes), 0 for day-or-longer periods.
int PeriodSeconds(int nPeriod, int nCustomMinutes);
// The time of a stock quote: its minute index (the low half of the time word) on the market's date.
time_t StockQuoteTime(BYTE market, int32_t word);

// Received bars merged by time into the held ones (oldest first); the bars now in front.
int MergeBarsByTime(std::vector<KLineBar>& held, std::vector<KLineBar> in);

// The product part of an 8-byte GBK name: 4, 5, 6 or 7 bytes, never splitting a character.
int ProductNameLength(const char* pszName8);

class CDrawKLineChart : public CDrawObj, public IKLineChartInput {
    DECLARE_DYNAMIC(CDrawKLineChart)
public:
    // The base form, for derived charts: the state reset only.
    explicit CDrawKLineChart(const RECT& rect, CBasePageView* pView = nullptr, BYTE bRightAxis = 0);
    // A bar chart of the instrument. With period 5 and bit 7 of the last argument set its low
    // seven bits are the day count of a multi-day intraday chart; otherwise it is the contract
    // variant (kept only for contracts with delivery months).
    CDrawKLineChart(const RECT& rect, CBasePageView* pView, CodeItem* pCode, int nPeriod, BYTE nChartFlags,
                    BYTE nVariantOrDays);
    ~CDrawKLineChart() override;

    // ---- state ----
    BYTE m_bCursorShown { 0 };
    BYTE m_nChartFlags { 0 };
    BYTE m_nVariant { 0 };
    BYTE m_nChartKind { CHART_KIND_BARS };
    CDrawDataWindow* m_pDataWindow { nullptr };  // the view's draw list owns it
    std::vector<CChartPane*> m_Panes;            // top to bottom; the view's draw list owns them
    CDrawTitleEx* m_pLabels[3] {};               // date, left value, right value (spread only)
    BYTE m_bRightAxis { 0 };
    BYTE m_bLoaded { 0 };
    int32_t m_nVolumeDivisor { 1 };
    int16_t m_nPriceDivisor { 1000 };
    int16_t m_nPriceDecimals { 2 };
    KLineBar* m_pBars { nullptr };
    BYTE m_nAdjustMode { 0 };           // 0 none, 1 forward, 2 backward, 4 advanced
    int32_t* m_pRequestState { nullptr };  // the page's
    int m_nPeriod { 0 };
    int16_t m_nCustomLength { 0 };      // minutes of period 4, days of period 15
    CChartPane* m_pSelectedPane { nullptr };
    CodeItem* m_pCode { nullptr };      // the view's
    const StockFinanceRecord* m_pCapital { nullptr };  // a stock's capital record; null none
    int16_t m_nDayCount { 0 };          // multi-day intraday chart; 0 an ordinary chart
    int16_t m_nDaysLoaded { 0 };
    int m_nBarCount { 0 };
    int32_t m_nRunVolume { 0 };         // cumulative volume of the last quote taken
    int32_t m_nRunAmount { 0 };
    int m_nCursorBar { -1 };
    int m_nCursorY { -1 };
    float m_fSpacing { 6.0f };
    CRect m_rcChartMargins;
    CRect m_rcPlot;
    CRect m_rcLastPane;
    CString m_strCaption;               // of the period
    CString m_strInstrumentText;        // the quote strip's title
    int m_nTextHeight { 16 };
    int m_nSelectedPaneNo { 0 };
    int m_nReplyCount { 0 };            // bars of the last reply
    int32_t m_nTimeOffset { 0 };        // of the contract's exchange, seconds
    CChartDataListDlg* m_pDataList { nullptr };  // the open data list
    int m_nFuturesIndex { -1 };
    int16_t m_nLastTick { 0 };          // the quote's update counter last seen
    BYTE m_bDataReceived { 0 };
    CDrawQuoteStrip* m_pQuoteStrip { nullptr };
    BYTE m_bFirstLoad { 1 };
    int32_t m_nAskedSeq { -1 };         // of the current bar request, -1 none
    InstrumentKey m_AskedKey {};        // the instrument it asked for
    BYTE m_bAwaiting { 0 };             // the current request is not answered yet
    int32_t m_nRefPrice { 0 };          // of the intraday chart, in price units
    std::vector<KLineBar> m_BarStore;   // the array m_pBars points into
    // A stock's ex-rights events, adjusted bars, information marks and day history.
    ChartStockData m_StockData;
    InstrumentKey m_HistoryKey {};  // the instrument the history array belongs to
    BYTE m_nHistoryVariant { 0 };
    BYTE* m_pSpreadSetup { nullptr };   // a spread chart's set-up (the page's), its layout head first

    // The multi-day intraday grid: the chart's copy of its session record (none: no grid),
    // grid length and first bar of the shown days, the current day (1 = first shown) and its
    // filled slots, the latest trade time and the current day's origin.
    std::unique_ptr<TradingSessionRecord> m_pSession;
    int m_nFixedBarCount { 0 };
    int m_nFixedFirstBar { 0 };
    int m_nGridDay { 0 };
    int m_nGridFilled { 0 };
    time_t m_tLatest { 0 };
    time_t m_tDayOrigin { 0 };
    // Night variants: the night part [start, end) with its first and last minute, the day part
    // [start, end), and the first bar of each (-1 none).
    time_t m_tNightStart { 0 };
    time_t m_tNightEnd { 0 };
    time_t m_tNightFirst { 0 };
    time_t m_tNightLast { 0 };
    time_t m_tDayStart { 0 };
    time_t m_tDayEnd { 0 };
    int m_nNightFirstBar { -1 };
    int m_nDayFirstBar { -1 };
    // The two legs of a spread chart.
    KLineBar* m_pLegBars[2] {};
    int16_t m_nLegDivisor[2] { 1000, 1000 };
    int16_t m_nLegDecimals[2] { 2, 2 };
    int m_nLegBarCount[2] {};
    BYTE m_nLegFlags[2] {};

    // ---- draw-object slots ----
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    void Refresh(CBasePageView* pView) override;
    void Draw(CDC* pDC, const RECT* pClip) override;
    int MoveTo(const RECT* pRect, CBasePageView* pView) override;
    void OnViewDestroy(CBasePageView* pView) override;  // saves the layout

    // ---- the chart's own slots ----
    virtual int SetInstrument(CodeItem* pCode, CBasePageView* pView);  // bars needed
    void SetAdjustMode(BYTE nMode, CBasePageView* pView) override;
    BYTE AdjustMode() const override { return m_nAdjustMode; }
    // The 29-byte image of a drawing index entry: key, variant at 14, period at 18.
    virtual void GetDrawingKey(BYTE* pKey);
    // Every pane's user drawings follow the chart's drawing key: those held are saved under the
    // key they were loaded with (not on the first load), then those of the current key loaded.
    void SwapDrawings(BOOL bSavePrevious);
    virtual void DrawTitle(CDC* pDC, const RECT* pClip);
    // -1 without a history cache; 0 (the page state then 3) when a history array is held.
    virtual int IsHistoryComplete();
    // Before each bar request: HISTORY_ALL_LOCAL nothing to ask, n > 0 the bars beyond the
    // local day file (its bars are shown at once), HISTORY_NO_CACHE ask as usual.
    int CheckHistoryCache(CBasePageView* pView);
    // Day, week or month bars rebuilt from the history; the chart recalculates.
    virtual void OnHistoryLoaded(CBasePageView* pView);
    // Bars shown from the local history with nothing left to ask: the quote seen last is taken
    // again, so that the live last bar is applied at once.
    void NotifyHistoryShown(CBasePageView* pView);
    // An information-mark reply (0x0B20..0x0B2F) for this chart.
    void OnInfoMarksReply(const BYTE* pReply, int nLength, CBasePageView* pView);
    void OnCommand(UINT nID, CBasePageView* pView) override;
    void SelectRange(int x1, int y1, int x2, int y2, CBasePageView* pView, BOOL bZoom) override;
    int OnMarkerMouseMove(int x, int y, CBasePageView* pView) override;  // 1 when handled
    void OnMarkerDblClk(int x, int y, CBasePageView* pView) override;

    // ---- set-up ----
    void AddToView(CBasePageView* pView);
    // Panes from the view's layout block, else one per name of the default list.
    void CreatePanes(CBasePageView* pView, const CStringArray& defaults);
    // Bars the view must ask for; 0 none.
    int SetPeriod(int nPeriod, CodeItem* pCode, CBasePageView* pView, BOOL bReload);
    int Zoom(int nDirection, CBasePageView* pView);
    int GetBarsNeeded();
    void LayoutPanes(CBasePageView* pView);
    void OnFormulaChanged(const char* pszName, CBasePageView* pView);
    int TakeReplyCount();
    // Every pane takes the bars; a shift keeps their place after older bars came in front.
    void Recalculate(CBasePageView* pView, int nShift);
    // The vertical line at the cursor bar and the horizontal one of the pane under the cursor
    // (XOR: drawing twice erases); that pane, its value text into pszValue.
    CChartPane* DrawCursorLines(CDC* pDC, char* pszValue);

    // ---- cursor, read-out, keys, mouse and commands (KLineChartCursor.cpp) ----
    int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) override;
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;
    int MoveHandleTo(int nHandle, int x, int y, CBasePageView* pView) override;
    void OnDblClk(int nHit, CBasePageView* pView) override;
    virtual void UpdateReadout(CBasePageView* pView, CDC* pDC);
    void MoveCursor(int nBar, CBasePageView* pView, int y);
    CString FormatCursorTime(int nBar) const;
    int32_t ToDateNumber(time_t t) const;
    // The data window's fields of bar nBar; their count, 0 outside the bars.
    int GetReadoutValues(int nBar, int32_t* pValues, int nMax) const;
    // 1 when the indicator went into the pane; a refused one is deleted.
    int ReplaceIndicator(CTechAnalysisObj* pObj, CBasePageView* pView, CChartPane* pPane, BYTE nAddMode, BOOL bKeepScale);
    void SetPaneCount(int nCount, CBasePageView* pView);
    void ZoomToRange(int nFirst, int nLast, CBasePageView* pView);
    // The day's minute chart of the selected bar (kind-4 stock charts); 1 when sent.
    int RequestDayMinuteChart(CBasePageView* pView, int nMinBar);
    // The data list of the chart's records, once: a second call while it runs does nothing.
    virtual void ShowDataList(CBasePageView* pView);
    int FirstVisibleBar() const;
    int VisibleBarCount() const;
    int SelectPane(CChartPane* pPane, CBasePageView* pView, UINT nFlags);  // 1 when it changed

    // ---- bars from the station and the live bar ----
    // A reply packet of nLength bytes; false when it is not a bar reply this chart takes.
    bool TakeBarReply(const BYTE* pPacket, int nLength, CBasePageView* pView);
    // The page sent a bar request with this sequence number for the chart's instrument.
    void NoteRequest(uint16_t nSeq);
    bool IsAwaitingReply() const { return m_bAwaiting != 0; }
    void MergeReply(const KLineBar* pBars, int n, CBasePageView* pView);
    // The bars now in front of the bars held before.
    int InsertBars(const KLineBar* pBars, int n);
    enum { FIND_START = 0, FIND_END = 1, POS_BEFORE = -2, POS_AFTER = -3 };
    int FindBarPosition(time_t t, int nMode) const;
    // 1 when a bar changed, its index in *pIndex.
    int UpdateLastBar(int* pIndex, CBasePageView* pView);
    // 1 new bar, 0 the same bar.
    int BuildQuoteBar(KLineBar* pBar, const void* pQuote, const InstrumentRecord* pRecord);

    // ---- the saved layout ----
    // The layout of the instrument, the chart's flags and the period goes into the view.
    void BindLayout(CodeItem* pCode, int nPeriod, CBasePageView* pView);
    void CaptureLayout(CBasePageView* pView, ChartLayoutBlock* pBlock);
    void SaveLayout(CBasePageView* pView);
    void ApplyLayoutToPanes(CBasePageView* pView);
    void SaveLayoutAsDefault(CBasePageView* pView);  // command 33098

    // ---- the multi-day intraday grid ----
    int GetBarsPerDay() const { return m_pSession ? m_pSession->tradingMinutes : 0; }
    // Lays the held 1-minute bars onto the grid of the shown days.
    void BuildIntradayGrid(CBasePageView* pView);
    void FindGridDays();
    int NightMinuteIndex(time_t t, uint8_t* pFlag) const;
    time_t NightIndexTime(int nIndex) const;
    // Flat bars for the slots from the filled count up to nUpTo of a day; -1 beyond the grid.
    int FillGridDay(KLineBar* pGrid, int nDay, int nUpTo, time_t tDayOrigin, const KLineBar* pPrev,
                    const FuturesQuote* pQuote);
    int FillGridNight(KLineBar* pGrid, int nDay, int nUpTo, time_t tDayOrigin, const KLineBar* pPrev,
                      const FuturesQuote* pQuote);
    // The working bar of a quote on the grid; the first bar that changed, -1 none.
    int UpdateGridBar(const KLineBar& bar, CBasePageView* pView);
    void ShowFewerDays(CBasePageView* pView);
    int ShowMoreDays(CBasePageView* pView);  // bars still to ask for
    // The time axis of the grid: a label at each marked time of each shown day (its bar, text,
    // the text's start left of the bar, and whether it is the day's close).
    struct IntradayAxisLabel {
        int bar;
        CString text;
        int left;
        bool close;
    };
    std::vector<IntradayAxisLabel> IntradayAxisLabels() const;
    void UpdateIntradayCaption();
    // Every pane takes the bars from nFirstChanged on.
    void GiveBarsToPanes(CBasePageView* pView, int nFirstChanged);

protected:
    void Reset(CBasePageView* pView);
    // The data list dialog (bars, mode 4, or ticks, mode 2) run modal while m_pDataList points to it.
    void RunDataList(const void* pData, int nCount, BYTE nMode, CBasePageView* pView);
    const CStringArray& DefaultList() const;
    // The names of a default list the panes take in turn: a contract without volume skips the
    // volume indicators.
    std::vector<CString> PaneNamesOf(const CStringArray& defaults) const;
    bool IsIntradayGrid() const { return m_nDayCount > 0 && m_pSession; }
    void SetBars(std::vector<KLineBar> bars);
    virtual void DrawTimeAxis(CDC* pDC);
    // The strip the time axis takes at the chart's bottom, to repaint after a live bar: the panes
    // repaint themselves, the rest of the chart stays as it was.
    void InvalidateTimeAxis(CBasePageView* pView);
    void DrawIntradayAxis(CDC* pDC, int y, int step);
    // Writes an axis label from tx, moved in so that it ends inside the chart, and keeps where it
    // ends in nPreviousRight; writes nothing (false) when, moved, it would run into the one before.
    bool PutAxisLabel(CDC* pDC, int tx, int y, const char* pszText, int& nPreviousRight) const;
    // The next visible bar from nFrom on whose calendar unit differs from the bar before; -1 none.
    int NextAxisLabel(int nFrom, int nLast) const;
    // The local date of bar i as yyyymmdd.
    int BarDate(int i) const;
    void BuildInstrumentText();
    // The title strip above the panes: the text, then a second one nMoreAt pixels in (none when empty).
    void DrawTitleStrip(CDC* pDC, const CString& strText, const CString& strMore, int nMoreAt);

private:
    bool CanSaveLayout(CBasePageView* pView) const;
    bool IsNightSession() const { return m_pSession && m_pSession->kind == 'N'; }
    time_t GridSlotTime(int nSlot, time_t tDayOrigin) const;
    int PadGrid(KLineBar* pGrid, int nDay, int nUpTo, time_t tDayOrigin, const KLineBar* pPrev,
                const FuturesQuote* pQuote);
    void MergeIntoSlot(KLineBar& slot, const KLineBar& bar) const;
    const FuturesQuote* ChartFuturesQuote() const;
    time_t QuoteTradeTime() const;
    void FindNightParts();
    void SetNightPart(time_t t);  // the night around t: of its evening, or the previous one

    // Each bar's local date with the time it was worked out from: the time axis asks the same
    // bars at every paint, and a local time costs more than the rest of a label.
    mutable std::vector<std::pair<int32_t, int32_t>> m_BarDates;
};
