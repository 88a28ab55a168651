#pragma once
// The chart pages, as far as the frame and the page framework use them until the technical
// analysis pages are built: their request state, which a reconnect resets, the spread chart's
// own set-up, which screen files keep, and the chart the view's mouse hooks reach. Until then
// they show an empty page.
#include "analysis/ChartData.h"
#include "framework/AnalysisHooks.h"
#include "framework/BasePageView.h"

#pragma pack(push, 1)
// The bar request; the page keeps it between requests (its count and custom length persist).
struct BarRequest {
    uint16_t type;
    uint16_t paneId;      // stamped by the frame
    uint32_t requester;   // stamped by the frame
    uint16_t seq;
    int16_t count;        // minus the bars wanted
    BYTE instrument[7];   // the InstrumentKey, or market, futures index, variant, 0
    int16_t customLength; // minutes of period 4, days of period 15
};
#pragma pack(pop)
static_assert(sizeof(BarRequest) == 21);

enum { REQUEST_BASE_STOCKS = 0x0900, REQUEST_BASE_FUTURES = 0x8900 };

class CTechAnalisysPageView : public CBasePageView {
    DECLARE_DYNCREATE(CTechAnalisysPageView)
public:
    CTechAnalisysPageView() = default;

    // A chart of an instrument that the tables do not hold fails (the page switcher then shows
    // the blank page).
    void OnInitialUpdate() override;
    int Layout() override;
    void RequestData() override;
    // More bars: a new state when given; with the check, nothing once the last reply delivered
    // fewer bars than asked.
    void RequestMore(int nBars, BOOL bCheck, int nNewState);
    // The three request words of a period.
    void SetPeriodCode(int nPeriod);

    int32_t m_nRequestState { 1 };  // 1: build and send the requests again from the first step
    int32_t m_bRequesting { 0 };    // a request is in progress
    CDrawKLineChart* m_pChart { nullptr };  // the page's chart in its draw list; null: none yet
    BarRequest m_Request {};
    enum { REQUEST_WORD_PERIOD, REQUEST_WORD_NEW, REQUEST_WORD_PLAIN };
    int32_t m_nRequestWords[3] {};
    CodeItem m_Code { {}, -1, 0 };  // the page instrument the chart points to
    int32_t m_nRequestBase { REQUEST_BASE_STOCKS };
    BYTE m_nContractType { 0 };

protected:
    // The chart of the page for its instrument and period, its panes laid into the pane rows.
    void CreateChart(int nPeriod, BYTE nFlags, BYTE nVariant);

private:
    void FillRequestInstrument(BarRequest& request) const;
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
public:
    CQhTechAnalisysPageView() { m_nRequestBase = REQUEST_BASE_FUTURES; }
    void OnInitialUpdate() override;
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
