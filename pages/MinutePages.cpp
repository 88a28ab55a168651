#include "pages/MinutePages.h"

#include <cstring>

#include "app/InstrumentLookup.h"
#include "app/RequestHeader.h"

IMPLEMENT_DYNCREATE(CDaPanPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CLeadPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CDaPanADMPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CStockAnalisysPageView, CBasePageView)


void CStockAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    if (!FindInstrument(&m_Code, true) || m_Code.index < 0) {
        m_bPageFailed = 1;
        return;
    }
    m_nContractType = 0;
    if (!IsStockKey(&m_Code.key)) {
        m_nContractType = g_FuturesContracts ? (BYTE)g_FuturesContracts[m_Code.index].type : 0;
        if (!m_nContractType) {
            m_bPageFailed = 1;
            return;
        }
        if (m_nContractType & 0x02) m_nMenuKind = 1;
    }
    if (!m_pMinChart) {
        m_pMinChart = new CStockMinChart(CRect(0, 0, 0, 0), this, m_Code);
        m_pMinChart->SetLayoutMode(0.34f, 0, this, 48);
        m_pMinChart->AddToPage(this);
    }
    m_strTitle = "分时走势";
    UpdateFrameTitle();
    Layout();
    RequestData();
}

int CStockAnalisysPageView::IsTradableCode() {
    return !IsStockKey(&m_Code.key) && m_Code.index >= 0 && (m_nContractType & 0x02) ? 1 : 0;
}

void CStockAnalisysPageView::RequestData() {
    if (!m_pMinChart || m_Code.index < 0) return;
    BYTE request[19] = {};
    RequestHeader header {};
    if (IsStockKey(&m_Code.key)) {
        header.type = 0x401;
        header.seq = NextRequestSeq();
        header.count = 1;
        std::memcpy(request + 12, &m_Code.key, sizeof m_Code.key);
    } else {
        // Tick requests of the chart pages carry even sequence numbers.
        header.type = 0x8913;
        header.seq = NextRequestSeq();
        if (header.seq & 1) header.seq = NextRequestSeq();
        header.count = (uint16_t)(int16_t)-(m_pMinChart->m_Day.PointCount() + 50);
        request[12] = m_Code.key.market;
        int index = -1;
        LookupInstrument(&m_Code.key, &index);
        const int32_t position = index;
        std::memcpy(request + 13, &position, 4);
    }
    std::memcpy(request, &header, sizeof header);
    SendRequest(request, sizeof request);
}

int CStockAnalisysPageView::Layout() {
    if (m_bLayoutFrozen) return 1;
    if (!m_pMinChart) return 1;
    CRect rect;
    GetLogicalClientRect(rect);
    if (rect.Height() <= 0) return 0;
    return m_pMinChart->MoveTo(rect, this);
}
