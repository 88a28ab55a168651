// Placeholders for the parts of the trade bar not built yet: the quote tick, the order panels,
// the list pages, the login flow's ends, the self-close list and the own gateway's packets,
// doing what the frame and the trade events may rely on and nothing more.
#include <cstring>

#include "trading/bar/TradeBar.h"
#include "platform/core/Clock.h"
#include "trading/book/TradeGlobals.h"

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

// Until the trade list pages are built there are no rows to refill.
void CTradeBar::RefreshOrderList() {}
void CTradeBar::RefillListPage() {}
// Until the login flow is built a login ends with its record's state alone.
void CTradeBar::OnAccountLoginDone(AccountRecord* pAccount) {
    if (pAccount) pAccount->MarkLoginOk();
}
BYTE CTradeBar::OnAccountLoginFailed(AccountRecord* pAccount, BYTE) {
    if (pAccount) pAccount->MarkLoginFailed(platform::Now());
    return 0;
}
// Until the group login and the login-wait window are built there is nothing to ask them.
void CTradeBar::GroupLoginResult(int& nAccepted, CString& strAccountId) const {
    nAccepted = 0;
    strAccountId.Empty();
}
bool CTradeBar::LoginWaitTarget(int16_t&, BYTE&, CString&) const { return false; }
// Until the order panels are built none shows availability.
void CTradeBar::ShowPanelAvailability(BYTE) {}
// Until the self-close list window is built only its account is remembered.
void CTradeBar::ShowSelfCloseList(AccountRecord* pAccount) {
    m_nSelfCloseBroker = pAccount->brokerIndex;
    std::memcpy(m_szSelfCloseAccount, pAccount->accountId, sizeof m_szSelfCloseAccount);
}
void CTradeBar::ConfirmSelfCloseCancel(AccountRecord*, int32_t) {}
// Until the timer's order-book operations are built nothing follows a position change.
void CTradeBar::OnPositionsChanged(DWORD, WORD, BYTE) {}
// Until the own gateway's packets are handled the link frees every message.
LRESULT CTradeBar::OnGatewayMessage(WPARAM, LPARAM) { return 0; }
