// Placeholders for the parts of the trade bar not built yet: the quote tick, the gateway links'
// close, the exchange states and the order panels, doing what the frame may rely on and
// nothing more.
#include <cstring>

#include "platform/dialogs/MessageBox.h"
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

// Until the CTP merges are built: the failed order leaves the list and the line says so.
void CTradeBar::RemoveFailedOrder(int nIndex, OrderRecord& order, const char* pszDetail) {
    CString text;
    text.Format("报单失败: %.31s %s", order.instrumentId, pszDetail ? pszDetail : "");
    if (nIndex >= 0 && nIndex < m_arOrders.GetSize()) m_arOrders.RemoveAt(nIndex);
    m_bOrdersDirty = 1;
    PostListChange(2);
    AddMessage(text, TRADE_MSG_ERROR, 1);
}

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
