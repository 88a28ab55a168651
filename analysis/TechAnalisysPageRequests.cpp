// The chart page's bar requests: the request words of its period, the request states, even
// sequence numbers, and asking for older pieces of the history.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "market/InfoFiles.h"
#include "market/InstrumentLookup.h"

void CTechAnalisysPageView::SetPeriodCode(int nPeriod) {
    const int word = m_nRequestBase | PeriodRequestNibble(nPeriod);
    m_nRequestWords[REQUEST_WORD_PLAIN] = word;
    m_nRequestWords[REQUEST_WORD_PERIOD] = word | 1;
    m_nRequestWords[REQUEST_WORD_NEW] = word | 3;
}

void CTechAnalisysPageView::FillRequestInstrument(BarRequest& request) const {
    std::memset(request.instrument, 0, sizeof request.instrument);
    const CodeItem& code = m_Code;
    // The futures bases (bars and ticks) have the top bit.
    if (!(m_nRequestBase & 0x8000) || IsStockKey(&code.key)) {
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
    const bool first = m_nRequestState == REQ_STATE_NEW;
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
    const int cached = m_pChart->CheckHistoryCache(this);
    if (cached == HISTORY_ALL_LOCAL) {
        // Nothing goes out, so no reply would ever clear a busy flag: the page stays free. No
        // request brings the quote either (after a new login the station knows nothing of the
        // page): the contract is subscribed instead.
        m_pChart->IsHistoryComplete();
        KeepQuotePushed(m_Code);
        return;
    }
    if (cached > 0) {
        // The chart builds weeks and months itself: only the newer days are asked for.
        const int nibble = m_Request.type & 0xF0;
        if (nibble == 0xA0 || nibble == 0xB0) m_Request.type = (uint16_t)((m_Request.type & ~0xF0) | 0x90);
        m_Request.count = (int16_t)-std::min(cached, 32767);
    }
    const int16_t custom = (int16_t)(m_Page.subId >> 16);
    if (custom) m_Request.customLength = custom;
    if (first && IsStockKey(&m_Code.key) && (m_nRequestWords[REQUEST_WORD_PLAIN] & 0xF0) == 0x90) {
        BYTE marks[INFO_REQUEST_LENGTH];
        BuildChartMarksRequest(m_pChart->m_StockData, m_Code.key, marks);
        SendRequest(marks, (int)sizeof marks);
    }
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
