// The chart page's bar requests: the request words of its period, the request states, even
// sequence numbers, and asking for older pieces of the history.
#include <cstdlib>
#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "app/InstrumentLookup.h"

void CTechAnalisysPageView::SetPeriodCode(int nPeriod) {
    const int word = m_nRequestBase | PeriodRequestNibble(nPeriod);
    m_nRequestWords[REQUEST_WORD_PLAIN] = word;
    m_nRequestWords[REQUEST_WORD_PERIOD] = word | 1;
    m_nRequestWords[REQUEST_WORD_NEW] = word | 3;
}

void CTechAnalisysPageView::FillRequestInstrument(BarRequest& request) const {
    std::memset(request.instrument, 0, sizeof request.instrument);
    const CodeItem& code = m_Code;
    if (m_nRequestBase != REQUEST_BASE_FUTURES || IsStockKey(&code.key)) {
        std::memcpy(request.instrument, &code.key, sizeof code.key);
        return;
    }
    // Futures: market byte, futures table index, the variant on day-or-longer kinds.
    const int32_t index = code.index;
    request.instrument[0] = code.key.market;
    std::memcpy(request.instrument + 1, &index, 4);
    const int nibble = request.type & 0xF0;
    request.instrument[5] = nibble >= 0x90 ? (BYTE)(m_Page.subId >> 8 & 0xFF) : 0;
}

void CTechAnalisysPageView::RequestData() {
    if (m_bRequesting || m_nRequestState == REQ_STATE_COMPLETE || !m_pChart) return;
    if (m_nRequestState == REQ_STATE_NEW) {
        m_Request.type = (uint16_t)m_nRequestWords[REQUEST_WORD_NEW];
        m_nRequestState = REQ_STATE_MORE;
    } else if (m_nRequestState == REQ_STATE_PERIOD) {
        m_Request.type = (uint16_t)m_nRequestWords[REQUEST_WORD_PERIOD];
        m_nRequestState = REQ_STATE_MORE;
    } else {
        m_Request.type = (uint16_t)m_nRequestWords[REQUEST_WORD_PLAIN];
    }
    // Chart requests carry even numbers; the spread page's second leg takes the odd ones.
    g_RequestSeq = (uint16_t)(g_RequestSeq + ((g_RequestSeq & 1) ? 1 : 2));
    m_Request.seq = g_RequestSeq;
    m_nReqSeq = (int16_t)g_RequestSeq;
    FillRequestInstrument(m_Request);
    const int16_t custom = (int16_t)(m_Page.subId >> 16);
    if (custom) m_Request.customLength = custom;
    m_bRequesting = 1;
    m_pChart->NoteRequest(m_Request.seq);
    SendRequest(&m_Request, (int)sizeof m_Request);
}

void CTechAnalisysPageView::RequestMore(int nBars, BOOL bCheck, int nNewState) {
    if (nNewState) {
        m_nRequestState = nNewState;
    } else if (m_nRequestState == REQ_STATE_COMPLETE) {
        return;
    }
    if (bCheck && m_pChart) {
        const int delivered = m_pChart->TakeReplyCount();
        if (delivered == 0 || delivered < std::abs((int)m_Request.count)) return;  // the history is exhausted
    }
    if (nBars <= 0) return;
    m_Request.count = (int16_t)-std::min(nBars, 32767);
    m_bRequesting = 0;
    RequestData();
}
