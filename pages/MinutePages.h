#pragma once
// The index, lead-indicator and minute pages, as far as the page framework uses them until the
// quote pages are built: their minute chart, whose event markers the view's mouse hooks reach.
// Until then they show an empty page (their chart member stays null).
#include "framework/BasePageView.h"
#include "pages/MinuteCharts.h"

// The index minute pages (16-18, 20, 29-31, 33, 39).
class CDaPanPageView : public CBasePageView {
    DECLARE_DYNCREATE(CDaPanPageView)
public:
    CMarketMinChart* m_pChart { nullptr };
};

// The lead indicator pages (19, 32).
class CLeadPageView : public CBasePageView {
    DECLARE_DYNCREATE(CLeadPageView)
public:
    CMarketMinChart* m_pChart { nullptr };
};

// The ADL, long-short and buy-sell force pages (21-23, 34-36).
class CDaPanADMPageView : public CBasePageView {
    DECLARE_DYNCREATE(CDaPanADMPageView)
};

// The composite page of one stock or futures contract: its minute chart. The title strip,
// quote panel, tick list and the layout keys of the page come with the page's own issue.
class CStockAnalisysPageView : public CBasePageView {
    DECLARE_DYNCREATE(CStockAnalisysPageView)
public:
    CStockMinChart* m_pMinChart { nullptr };
    CodeItem m_Code {};
    BYTE m_nContractType { 0 };  // byte 31 of the futures contract; 0 for stocks

    void OnInitialUpdate() override;
    CodeItem* GetCurrentCode() override { return &m_Code; }
    int IsTradableCode() override;
    void RequestData() override;
    int Layout() override;
};
