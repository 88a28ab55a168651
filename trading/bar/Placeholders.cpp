// Placeholders for the trading subsystem until it is built: the trade bar without a window,
// doing what the frame may rely on and nothing more.
#include <cstring>

#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

CTradeBar::CTradeBar() = default;
CTradeBar::~CTradeBar() = default;

int CTradeBar::OnFrameClose() { return 0; }
// No account holds a gateway link until the account table is built.
bool CTradeBar::CloseGatewayLinks() { return false; }
void CTradeBar::RestoreFocus() {}
void CTradeBar::OnQuoteTick() {}
void CTradeBar::LogError(const char* pszText, int16_t nLength, const BYTE*, int) {
    AddMessage(nLength > 0 ? CString(pszText, nLength) : CString(pszText), 128, 1);
}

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
