#include "analysis/TechAnalisysPageView.h"

#include "app/InstrumentLookup.h"

IMPLEMENT_DYNCREATE(CTechAnalisysPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CTechZoushiView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CBigTechAnalisysPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTickPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTechAnalisysPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTechCompView, CBasePageView)

void CTechAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CodeItem item = m_Page.code;
    m_bPageFailed = FindInstrument(&item, false) ? 0 : 1;
}
