// Placeholders for the parts of the trade bar not built yet: the quote tick, the gateway links'
// close, the exchange states and the order panels, doing what the frame may rely on and
// nothing more.
#include <cstring>

#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

int CTradeBar::AccountCount() const { return 0; }
// No account holds a gateway link until the account table is built.
bool CTradeBar::CloseGatewayLinks() { return false; }
void CTradeBar::OnQuoteTick() {}

// The order panels are not built: the request is kept for them.
void CTradeBar::OpenOrderPanel(const CodeItem& code, int nSide, const char* pszInstrumentId, double dPrice, int nLots,
                               BYTE nOffset, BYTE nHedge, int, int) {
    OrderPanelPrefill& p = m_LastOrderPrefill;
    p = OrderPanelPrefill {};
    p.code = code;
    p.nSide = nSide;
    std::strncpy(p.szInstrumentId, pszInstrumentId ? pszInstrumentId : "", sizeof p.szInstrumentId - 1);
    p.dPrice = dPrice;
    p.nLots = nLots;
    p.nOffset = nOffset;
    p.nHedge = nHedge;
}
void CTradeBar::RequestForQuote(const CodeItem&, const char*) { ++m_nQuoteRequests; }
