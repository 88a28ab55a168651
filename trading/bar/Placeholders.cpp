// Placeholders for the parts of the trade bar not built yet: the quote tick, the gateway links'
// close, the exchange states and the order panels, doing what the frame may rely on and
// nothing more.
#include <cstring>

#include "market/AppMessages.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpText.h"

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

// Until the own gateway's messages are built nothing leaves for it.
void CTradeBar::SendGatewayOrder(OrderRecord&, AccountRecord&) {}
void CTradeBar::SendGatewayCancel(OrderRecord&, AccountRecord&) {}

// Until the trade dialogs are built: a plain box with OK and Cancel.
int CTradeBar::AskTradeConfirm(const char* pszCaption, const char* pszText, const char* pszButton) {
    CString text = pszText;
    text += "\r\n\r\n";
    text += pszButton;
    text += "?";
    return ::MessageBox(m_hWnd, text, pszCaption, MB_OKCANCEL) == IDOK ? 1 : 0;
}

// Until the conditional and arbitrage monitors are built their records hear nothing.
void CTradeBar::UpdateConditionalFromOrder(int, bool) {}
void CTradeBar::UpdateArbitrageFromOrder(int, bool) {}
void CTradeBar::CreateRollOrder(int) {}
void CTradeBar::CreateStopOrder(int) {}

// The own gateway's login is not built: the account gets no link and waits for nothing.
void CTradeBar::CreateGatewaySession(AccountRecord*) {}

// The account menu is not built: static 1403 names the first account.
void CTradeBar::SelectCurrentAccount(BYTE) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    if (m_arAccounts.GetSize() > 0 && m_hWnd) SetDlgItemText(1403, m_arAccounts[0].accountId);
}

// Group files are not built: the group login accepts no account and ends at once.
void GroupLoginThread(GroupLoginBlock* pBlock) {
    pBlock->busy = 2;
    WipeBytes(pBlock->password, sizeof pBlock->password);
    pBlock->result = 0;
    CTradeBar* pBar = pBlock->pBar;
    pBlock->busy = 0;
    if (pBar) pBar->PostToBar(WM_TRADE_EVENT, TRADE_EVENT_GROUP_LOGIN_DONE, 0);
}
