#pragma once
// Stand-in for the K-line chart object of the technical-analysis pages, until that subsystem
// provides it: the calls the page view routes to a K-line chart, each answering "nothing done",
// and the chart state its panes read.
#include <vector>

#include "analysis/ChartPane.h"
#include "platform/dialogs/Dialog.h"

class CWnd;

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
    // The session grid of the intraday chart: bars shown, first bar, bars per day, the bars
    // where trading periods start and the extra marks, counted from a day's start.
    int m_nFixedBarCount { 0 };
    int m_nFixedFirstBar { 0 };
    int m_nBarsPerDay { 0 };
    std::vector<int> m_SessionBounds;
    std::vector<int> m_SessionMarks;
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
};

// The drawing-tool settings (dialog 283): which tools stay active after a figure is finished.
// Until the dialog is built it answers a cancel without showing.
class CDrawToolSetDlg : public CDialog {
public:
    explicit CDrawToolSetDlg(CWnd* pParent = nullptr) : CDialog(283, pParent) {}
    INT_PTR DoModal() override { return IDCANCEL; }
};
