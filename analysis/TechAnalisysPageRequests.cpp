// The chart page's bar requests: the request words of its period and asking for more bars.
#include <algorithm>
#include <cstdlib>

#include "analysis/TechAnalisysPageView.h"

void CTechAnalisysPageView::SetPeriodCode(int nPeriod) {
    if (!PeriodRequestNibble(nPeriod)) nPeriod = 5;  // a period outside 4..15
    const int word = m_nRequestBase | PeriodRequestNibble(nPeriod);
    m_nRequestWords[REQUEST_WORD_PLAIN] = word;
    m_nRequestWords[REQUEST_WORD_PERIOD] = word | 1;
    m_nRequestWords[REQUEST_WORD_NEW] = word | 3;
}

void CTechAnalisysPageView::RequestMore(int nBars, BOOL bCheck, int nNewState) {
    if (nNewState) m_nRequestState = nNewState;
    else if (m_nRequestState == 3) return;
    if (bCheck && m_pChart) {
        const int delivered = m_pChart->TakeReplyCount();
        // A short last piece means the station has no older bars.
        if (delivered == 0 || delivered < std::abs((int)m_Request.count)) return;
    }
    if (nBars <= 0) return;
    m_Request.count = (int16_t)-std::min(nBars, 32767);
    m_bRequesting = 0;
    RequestData();
}
