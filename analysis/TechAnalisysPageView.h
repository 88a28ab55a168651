#pragma once
// The bar chart pages: the K-line page (base of the others), the multi-day intraday page, the
// tick page and the futures K-line page. Each holds one chart in the left pane column and a
// column of side objects on the right (title or quote strip, quote panel, small minute chart
// or tick list). The spread chart page keeps its own set-up.
#include <vector>

#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "framework/BasePageView.h"
#include "market/ChartData.h"

// The side object shown in the lowest place of the right column: 0 the small minute chart,
// 1 the tick list (command 35004).
extern BYTE g_MinuteTickToggle;
// Days of the multi-day intraday page (commands 35342-35346), 1 to 5.
extern int16_t g_ZoushiDayCount;

#pragma pack(push, 1)
// The bar request; the page keeps it between requests (its count and custom length persist).
struct BarRequest {
    uint16_t type;
    uint16_t paneId;       // stamped by the frame
    uint32_t requester;    // stamped by the frame
    uint16_t seq;
    int16_t count;         // minus the bars wanted
    BYTE instrument[7];    // the InstrumentKey, or market, futures index, variant, 0
    int16_t customLength;  // minutes of period 4, days of period 15
};
#pragma pack(pop)
static_assert(sizeof(BarRequest) == 21);

enum { REQUEST_BASE_STOCKS = 0x0900, REQUEST_BASE_FUTURES = 0x8900, REQUEST_BASE_STOCK_TICKS = 0x09D0,
       REQUEST_BASE_FUTURES_TICKS = 0x89D0 };

// F8: the period after nPeriod (5 after a period outside 4..13); a futures page with a contract
// variant never goes below the day chart.
int NextChartPeriod(int nPeriod, BOOL bDayOrLonger);
// The futures contract of the key's variety with the largest open interest (else volume) whose
// delivery month is not past; 0 when none. The key is replaced by the chosen contract's.
int FindMainContract(InstrumentKey* pKey);
// The union of the view's pane column 0 (the chart's place); empty when the column has no height.
CRect ChartColumnRect(CBasePageView* pView);

class CTechAnalisysPageView : public CBasePageView {
    DECLARE_DYNCREATE(CTechAnalisysPageView)
public:
    CTechAnalisysPageView();
    ~CTechAnalisysPageView() override;

    // A chart of an instrument that the tables do not hold fails (the page switcher then shows
    // the blank page).
    void OnInitialUpdate() override;
    void OnFormulaChanged(const char* pszName) override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void SetPeriod(int nPeriod) override;
    int Layout() override;
    void RequestData() override;
    // F10: the company file of a stock page's instrument; 1 when taken.
    int ShowCompanyKey();
    CodeItem* GetCurrentCode() override { return &m_Code; }
    IKLineChartInput* PageChart() const override;
    IChartMarkers* MarkerChart() const override;

    void CreateSideObjects(const RECT& rect, BYTE nContractType, BOOL bSmallMinChart);
    void InitChartLayout();
    int LayoutSideObjects();
    // The period a new page starts with; sets the descriptor's period and custom length.
    void GetInitialPeriod(int* pPeriod);
    // The three request words of a period.
    void SetPeriodCode(int nPeriod);
    // More bars: a new state when given; with the check, nothing once the last reply delivered
    // fewer bars than asked.
    void RequestMore(int nBars, BOOL bCheck, int nNewState);
    // Another instrument on the same page.
    void ChangeCode(const InstrumentKey& key);
    // A double click in a lower pane: that pane takes the whole lower area, or gives it back.
    void TogglePaneZoom(int nPane, int nFirstRow, CDrawKLineChart* pChart);

    int32_t m_nRequestState { 1 };  // 1 new instrument, 4 new period, 2 more pieces, 3 complete
    int32_t m_bRequesting { 0 };    // a request is in progress
    CDrawKLineChart* m_pChart { nullptr };  // the page's chart in its draw list; null: none yet
    std::vector<CDrawObj*> m_SideObjects;   // right-hand objects in creation order (the draw list owns them)
    BarRequest m_Request {};
    enum { REQUEST_WORD_PERIOD, REQUEST_WORD_NEW, REQUEST_WORD_PLAIN };
    int32_t m_nRequestWords[3] {};          // low bits 1, 3 and the plain word of the period
    CodeItem m_Code {};                     // the page instrument the chart points at
    int32_t m_nRequestBase { REQUEST_BASE_STOCKS };
    BYTE m_nContractType { 0 };             // the futures contract's type as shown (ShownContractType), 0 stocks

protected:
    afx_msg void OnToggleMinuteTick();
    afx_msg void OnShowDataList();
    // Period from the descriptor: the sub id's low byte.
    int PagePeriod() const { return (BYTE)m_Page.subId; }
    BYTE PageVariant() const { return (BYTE)(m_Page.subId >> 8); }
    void SetPagePeriod(int nPeriod);
    // Zoom of the chart by a key, then the bars the new width needs.
    int ZoomKey(int nStep);
    // Left (older bars), Up and Down (zoom): 1 when the key was one of them.
    int ScrollZoomKey(UINT nChar);
    void StartRequests(int nBars, int nState);  // after the chart changed instrument or period
    bool IsFuturesPage() const { return m_nContractType != 0; }
    DECLARE_MESSAGE_MAP()

private:
    void FillRequestInstrument(BarRequest& request) const;
};

class CTechZoushiView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CTechZoushiView)
public:
    void OnInitialUpdate() override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void SetPeriod(int nPeriod) override;
    int SelectTradeContract(BYTE nSelector) override;
    int IsTradableCode() override;

protected:
    afx_msg void OnDayCount(UINT nID);
    afx_msg void OnUpdateDayCount(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

// The K-line page of a stock index: the index's title strip and its market's index list beside
// the chart.
class CBigTechAnalisysPageView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CBigTechAnalisysPageView)
public:
    void OnInitialUpdate() override;
};

class CQhTickPageView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CQhTickPageView)
public:
    void OnInitialUpdate() override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void SetPeriod(int nPeriod) override;
    int SelectTradeContract(BYTE nSelector) override;
    int IsTradableCode() override;
    void SetRequestKind();
};

class CQhTechAnalisysPageView : public CTechAnalisysPageView {
    DECLARE_DYNCREATE(CQhTechAnalisysPageView)
public:
    CQhTechAnalisysPageView();
    void OnInitialUpdate() override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    int SelectTradeContract(BYTE nSelector) override;
    int IsTradableCode() override;
};

class CQhTechCompTu;

// The multi-contract (spread) chart page: its own copy of the set-up, the bar requests of the
// two legs and the spread chart that takes their replies.
class CQhTechCompView : public CBasePageView {
    DECLARE_DYNCREATE(CQhTechCompView)
public:
    CQhTechCompView() = default;

    void OnInitialUpdate() override;
    void OnFormulaChanged(const char* pszName) override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void SetPeriod(int nPeriod) override;
    void RequestData() override;
    int Layout() override;
    // The one-second tick: a leg whose reply is overdue is asked again.
    void ExpireHighlights(CTime now) override;
    IKLineChartInput* PageChart() const override;

    // More bars for both legs; with the reset flag the chart remembers them as wanted.
    void RequestMoreBars(int nWanted, BOOL bReset);
    void BuildLegRequestTypes(int nPeriod, int nLeg);
    CQhTechCompTu* Chart() const;

    enum { LEG_TYPE_NEW, LEG_TYPE_PERIOD, LEG_TYPE_MORE };
    enum { LEG_REPLY_TIMEOUT = 15 };  // seconds a leg waits for its reply before it is asked again
    BYTE m_Setup[SPREAD_SETUP_SIZE + 1] {};  // its copy of g_SpreadAnalysisSetup and the display mode
    BYTE m_bSetupGiven { 0 };                // the set-up came with the page (a screen file)
    // A contract of the set-up does not resolve: the page stays, empty; nothing is asked.
    BYTE m_bSetupInvalid { 0 };
    CDrawKLineChart* m_pChart { nullptr };
    int32_t m_nLegTypes[2][3] {};
    BYTE m_LegRequest[2][19] {};
    int32_t m_nLegState[2] { 4, 4 };        // 4 new instrument, 1 new period, 2 more, 3 complete
    int16_t m_nLegCount[2] {};
    BYTE m_bLegSent[2] {};
    int32_t m_nThirdState { 0 };
    time_t m_tLegAsked[2] {};               // when the outstanding request went out, 0 none
    BYTE m_LegResend[2][26] {};             // the outstanding request as sent
    int m_nLegResendLength[2] {};

private:
    // Sends leg l's request when it is due; false when nothing went out.
    bool AskLeg(int l);
    void SendLeg(int nLeg, const BYTE* pRequest, int nLength);
};
