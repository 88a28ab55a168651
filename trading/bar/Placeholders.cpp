// Placeholders for the parts of the trade bar not built yet: the quote tick, the gateway links'
// close, the exchange states and the order panels, doing what the frame may rely on and
// nothing more.
#include <cstring>

#include "trading/bar/TradeBar.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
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

// ---- What the trade lists call -----------------------------------------------------------
// The brokers of the trade INI in their order, until the login keeps its broker table.
CString CTradeBar::BrokerName(int nIndex) const {
    CStringArray brokers;
    ReadIniSectionKeys("TradeBroke", brokers, g_TradeIniPath);
    return nIndex >= 0 && nIndex < brokers.GetSize() ? brokers[nIndex] : CString();
}
// Sending, cancelling, the stop setting, the batch commands, the panels' modify modes, quick
// close, exercise and self-close come with their parts; until then they do nothing.
void CTradeBar::SendOrder(OrderRecord&, AccountRecord&) {}
void CTradeBar::CancelOrder(OrderRecord&, BYTE) {}
int CTradeBar::ConfirmOrder(const OrderRecord&, const AccountRecord*, BYTE, BYTE) { return 1; }
int CTradeBar::EditStopProfit(OrderRecord&, BYTE) { return -100; }
void CTradeBar::AddAndSendOrder(const OrderRecord&, AccountRecord&) {}
void CTradeBar::CancelBatch(int16_t, int32_t) {}
void CTradeBar::RepriceOrders(int32_t, OrderRecord&, int32_t) {}
void CTradeBar::ModifyConditionalOrder(int) {}
void CTradeBar::ModifyArbitrageOrder(int) {}
void CTradeBar::CloseConditionalOrder(int, BYTE, CWnd*) {}
void CTradeBar::QuickClose(const CodeItem&, BYTE, const char*, double, int32_t, int32_t, BYTE, const DWORD*) {}
void CTradeBar::ExerciseFromPosition(PositionRecord&, char, AccountRecord&, const FuturesContractRecord*,
                                     const FuturesProductRecord*) {}
void CTradeBar::SelfCloseFromPosition(PositionRecord&, AccountRecord&, const FuturesContractRecord*,
                                      const FuturesProductRecord*, int32_t, BYTE) {}
void CTradeBar::ApplyOptionSelfClose(AccountRecord&) {}
void CTradeBar::QuerySelfClose(AccountRecord&) {}
void CTradeBar::SelectCurrentAccount(BYTE) {}
