#pragma once
// The chart pages, as far as the frame and the page framework use them until the technical
// analysis pages are built: their request state, which a reconnect resets, the spread chart's
// own set-up, which screen files keep, and the chart the view's mouse hooks reach. Until then
// they show an empty page.
#include "analysis/ChartData.h"
#include "framework/AnalysisHooks.h"
#include "framework/BasePageView.h"

class CTechAnalisysPageView : public CBasePageView {
    DECLARE_DYNCREATE(CTechAnalisysPageView)
public:
    CTechAnalisysPageView() = default;

    // A chart of an instrument that the tables do not hold fails (the page switcher then shows
    // the blank page).
    void OnInitialUpdate() override;

    int32_t m_nRequestState { 1 };  // 1: build and send the requests again from the first step
    int32_t m_bRequesting { 0 };    // a request is in progress
    CDrawKLineChart* m_pChart { nullptr };  // the page's chart in its draw list; null: none yet
};

class CTechZoushiView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CTechZoushiView)
};

class CBigTechAnalisysPageView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CBigTechAnalisysPageView)
};

class CQhTickPageView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CQhTickPageView)
};

class CQhTechAnalisysPageView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CQhTechAnalisysPageView)
};

// The multi-contract (spread) chart.
class CQhTechCompView : public CBasePageView {
    DECLARE_DYNCREATE(CQhTechCompView)
public:
    CQhTechCompView() = default;

    BYTE m_Setup[SPREAD_SETUP_SIZE + 1] {};  // its copy of g_SpreadAnalysisSetup and the display mode
    BYTE m_bSetupGiven { 0 };                // the set-up came with the page (a screen file)
    CDrawKLineChart* m_pChart { nullptr };
};
