#pragma once
// The index, lead-indicator and minute pages, as far as the page framework uses them until the
// quote pages are built: their minute chart, whose event markers the view's mouse hooks reach.
// Until then they show an empty page (their chart member stays null).
#include "framework/BasePageView.h"
#include "pages/MinuteCharts.h"

// The minute chart of the market overview and lead pages.
class CMarketMinChart : public CDrawObj {
    DECLARE_DYNAMIC(CMarketMinChart)
public:
    explicit CMarketMinChart(const RECT& rect) : CDrawObj(rect) {}
    // 1 when the point is over an event marker (its item then shows in the tip window).
    int OnMarkerMouseMove(int x, int y, CBasePageView* pView);
    void OnMarkerDblClk(int x, int y, CBasePageView* pView);
};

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

// The single stock's composite page.
class CStockAnalisysPageView : public CBasePageView {
    DECLARE_DYNCREATE(CStockAnalisysPageView)
public:
    CStockMinChart* m_pMinChart { nullptr };
};
