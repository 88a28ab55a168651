#include "pages/MinutePages.h"

IMPLEMENT_DYNAMIC(CMarketMinChart, CDrawObj)
IMPLEMENT_DYNCREATE(CDaPanPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CLeadPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CDaPanADMPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CStockAnalisysPageView, CBasePageView)

int CMarketMinChart::OnMarkerMouseMove(int, int, CBasePageView*) { return 0; }
void CMarketMinChart::OnMarkerDblClk(int, int, CBasePageView*) {}
