#pragma once
// The minute-trend pages of a stock-market index (market trend, index trend with a lower
// indicator, lead) and the composite page of one stock or futures contract: a minute chart in
// the left column, the instrument's side tables in the right one.
#include "framework/BasePageView.h"
#include "pages/MinuteCharts.h"

class CDrawCodeList;
class CDrawQuotePanel;
class CDrawTickList;
class CDrawTitleStrip;

// The index list of a trend page: the page's own index first, then the market's main index and
// two more indexes of its market, each once. Returns the count (at most nMax).
int BuildIndexCodeList(const InstrumentRecord* pPageIndex, BYTE market, CodeItem* pList, int nMax);

// The market trend pages (16-18, 20, 29-31, 33, 39).
class CDaPanPageView : public CBasePageView {
    DECLARE_DYNCREATE(CDaPanPageView)
public:
    CMarketMinChart* m_pChart { nullptr };
    CDrawCodeList* m_pIndexList { nullptr };
    CDrawTitleStrip* m_pTitleStrip { nullptr };
    int m_nTitleHeight { 0 };
    CodeItem m_Code {};

    void OnInitialUpdate() override;
    CodeItem* GetCurrentCode() override { return &m_Code; }
    IChartMarkers* MarkerChart() const override;
    void RequestData() override;
    int Layout() override;
};

// The index trend pages with a lower indicator: ADL (21, 34), long-short (22, 35), buy and sell
// power (23, 36).
class CDaPanADMPageView : public CBasePageView {
    DECLARE_DYNCREATE(CDaPanADMPageView)
public:
    CIndexMinChart* m_pChart { nullptr };
    CDrawCodeList* m_pIndexList { nullptr };
    CDrawTitleStrip* m_pTitleStrip { nullptr };
    int m_nTitleHeight { 0 };
    int m_nRequestType { 0 };
    CodeItem m_Code {};

    void OnInitialUpdate() override;
    CodeItem* GetCurrentCode() override { return &m_Code; }
    void RequestData() override;
    int Layout() override;
};

// The lead indicator pages (19, 32).
class CLeadPageView : public CBasePageView {
    DECLARE_DYNCREATE(CLeadPageView)
public:
    CMarketMinChart* m_pChart { nullptr };
    CodeItem m_Code {};

    void OnInitialUpdate() override;
    CodeItem* GetCurrentCode() override { return &m_Code; }
    IChartMarkers* MarkerChart() const override;
    void RequestData() override;
    int Layout() override;
};

// Layout modes of the composite page, kept in the low byte of its descriptor's sub id.
enum : int {
    MINUTE_LAYOUT_PLAIN = 48,     // price and volume
    MINUTE_LAYOUT_BUY_SELL = 49,  // with the bid and ask volumes
    MINUTE_LAYOUT_RATIO = 50,     // with the volume ratio
};

// The composite page of one stock or futures contract: its minute chart, title strip, quote
// panel and tick list.
class CStockAnalisysPageView : public CBasePageView {
    DECLARE_DYNCREATE(CStockAnalisysPageView)
public:
    CStockMinChart* m_pMinChart { nullptr };
    CDrawTitleStrip* m_pTitleStrip { nullptr };
    CDrawQuotePanel* m_pQuotePanel { nullptr };
    CDrawTickList* m_pTickList { nullptr };
    float m_fLowerRatio { 0.2f };
    float m_fPlainVolumeRatio { 0.34f };  // layout 48
    float m_fVolumeRatio { 0.2f };        // layouts 49 and 50
    int m_bBidAskLoaded { 0 };
    int m_bBidAskRequest { 0 };
    BYTE m_nContractType { 0 };  // what the page shows a futures contract as (ShownContractType); 0 stocks
    CodeItem m_Code {};

    void OnInitialUpdate() override;
    CodeItem* GetCurrentCode() override { return &m_Code; }
    IChartMarkers* MarkerChart() const override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    int SelectTradeContract(BYTE nSelector) override;
    int IsTradableCode() override;
    void RequestData() override;
    int Layout() override;

    int LayoutMode() const { return (BYTE)m_Page.subId; }
    // Shows another instrument of the same kind on the page; false when the key is unknown.
    bool ChangeCode(const InstrumentKey& key);
    // Stocks only: the next (bUp) or previous layout mode, wrapping within 48..50.
    void StepLayoutMode(BOOL bUp);

protected:
    afx_msg void OnToggleSmallChart();
    DECLARE_MESSAGE_MAP()

private:
    void SetLayoutRows(int nMode);
};
