#include "analysis/TechAnalisysPageView.h"

#include "app/InstrumentLookup.h"
#include "app/InstrumentTables.h"

IMPLEMENT_DYNCREATE(CTechAnalisysPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CTechZoushiView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CBigTechAnalisysPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTickPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTechAnalisysPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTechCompView, CBasePageView)

namespace {

// The descriptor's period; a day chart when it names none of the bar periods.
int PagePeriod(const PageDescriptor& page) {
    const int period = (int)(page.subId & 0xFF);
    return period >= KPERIOD_CUSTOM_MINUTES && period <= KPERIOD_CUSTOM_DAYS ? period : KPERIOD_DAY;
}

}  // namespace

void CTechAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    m_bPageFailed = FindInstrument(&m_Code, false) ? 0 : 1;
    // Only the bar pages of this class build their chart here; the others are set up by their own.
    if (m_bPageFailed || GetRuntimeClass() != RUNTIME_CLASS(CTechAnalisysPageView)) return;
    CreateChart(PagePeriod(m_Page), 0, 0);
}

void CQhTechAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    BYTE variant = (BYTE)(m_Page.subId >> 8 & 0xFF);
    if (variant > VARIANT_INDEX) variant = 0;
    m_bPageFailed = FindInstrument(&m_Code, false) && !IsStockKey(&m_Code.key) ? 0 : 1;
    if (m_bPageFailed) return;
    m_nContractType = g_FuturesContracts ? g_FuturesContracts[m_Code.index].type : 0;
    if (!m_nContractType) {
        m_bPageFailed = 1;
        return;
    }
    CreateChart(PagePeriod(m_Page), m_nContractType, variant);
}

void CTechAnalisysPageView::CreateChart(int nPeriod, BYTE nFlags, BYTE nVariant) {
    SetPeriodCode(nPeriod);
    m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), this, &m_Code, nPeriod, nFlags, nVariant);
    m_pChart->AddToView(this);
    m_pChart->m_pRequestState = &m_nRequestState;
    m_nRequestState = REQ_STATE_NEW;
    m_bRequesting = 0;
    CreatePaneLayout((int)m_pChart->m_Panes.size(), 200, 1);
}

int CTechAnalisysPageView::Layout() {
    if (!m_pChart || m_Grid.IsEmpty()) return 1;
    const int rows = std::min<int>(m_Grid.GetRowCount(), (int)m_pChart->m_Panes.size());
    if (rows <= 0) return 0;
    CRect column;
    GetPaneRect(0, 0, &column);
    for (int i = 1; i < rows; ++i) {
        CRect r;
        GetPaneRect(0, i, &r);
        column.UnionRect(&column, &r);
    }
    if (column.IsRectEmpty()) return 0;
    m_pChart->MoveTo(&column, this);
    m_pChart->LayoutPanes(this);
    // A piece asked for and not yet answered is not asked for again: its answer would be dropped.
    if (m_nRequestState != REQ_STATE_COMPLETE && !m_pChart->IsAwaitingReply() &&
        m_pChart->m_Panes.front()->m_rcInner.Width() > 0)
        RequestMore(m_pChart->GetBarsNeeded(), FALSE, 0);
    return 1;
}
