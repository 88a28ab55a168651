// Placeholders for the parts of the trade bar not built yet: the quote tick, the gateway links'
// close, the exchange states and the order panels, doing what the frame may rely on and
// nothing more.
#include <cstring>

#include "trading/bar/TradeBar.h"
#include "market/AppMessages.h"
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

// ---- What the trade lists call -----------------------------------------------------------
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
