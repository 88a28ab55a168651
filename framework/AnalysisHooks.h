#pragma once
// Stand-in for the K-line chart object of the technical-analysis pages, until that subsystem
// provides it: the calls the page view routes to a K-line chart, each answering "nothing done",
// and the chart state its panes read.
#include <ctime>
#include <memory>
#include <vector>

#include "analysis/ChartPane.h"
#include "app/Instrument.h"
#include "app/TradingSession.h"
#include "platform/dialogs/Dialog.h"

class CWnd;
struct FuturesQuote;
struct ChartLayoutBlock;

// The K-line chart object (kind 4).
class CDrawKLineChart : public CDrawObj {
    DECLARE_DYNAMIC(CDrawKLineChart)
public:
    explicit CDrawKLineChart(const RECT& rect);

    BYTE m_bCursorShown { 0 };
    BYTE m_nChartFlags { 0 };
    BYTE m_nChartKind { 4 };            // 2 ticks, 4 bars, 6 spread
    BYTE m_nAdjustMode { 0 };           // 0 none, 1 forward, 2 backward, 4 advanced
    int16_t m_nPriceDivisor { 1000 };
    int16_t m_nPriceDecimals { 2 };
    KLineBar* m_pBars { nullptr };
    int m_nBarCount { 0 };
    CChartPane* m_pSelectedPane { nullptr };
    int32_t m_nRefPrice { 0 };          // of the intraday chart, in price units
    int16_t m_nDayCount { 0 };          // multi-day intraday chart; 0 an ordinary chart
    int16_t m_nDaysLoaded { 0 };
    CodeItem* m_pCode { nullptr };      // the view's
    int m_nPeriod { 0 };
    CString m_strCaption;               // of the period
    float m_fSpacing { 6.0f };
    std::vector<CChartPane*> m_Panes;   // top to bottom; the view's draw list owns them
    std::vector<KLineBar> m_BarStore;   // the array m_pBars points into once the chart made it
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
    int32_t m_nVolumeDivisor { 1 };

    virtual void OnCommand(UINT nID, CBasePageView* pView);
    virtual void SetAdjustMode(BYTE nMode, CBasePageView* pView);
    virtual void SelectRange(int x1, int y1, int x2, int y2, CBasePageView* pView, BOOL bZoom);
    virtual int OnMarkerMouseMove(int x, int y, CBasePageView* pView);  // 1 when handled
    virtual void OnMarkerDblClk(int x, int y, CBasePageView* pView);
    void OnViewDestroy(CBasePageView* pView) override;  // saves the layout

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
    void UpdateIntradayCaption();
    // Every pane takes the bars from nFirstChanged on.
    void GiveBarsToPanes(CBasePageView* pView, int nFirstChanged);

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
};

// The drawing-tool settings (dialog 283): which tools stay active after a figure is finished.
// Until the dialog is built it answers a cancel without showing.
class CDrawToolSetDlg : public CDialog {
public:
    explicit CDrawToolSetDlg(CWnd* pParent = nullptr) : CDialog(283, pParent) {}
    INT_PTR DoModal() override { return IDCANCEL; }
};
