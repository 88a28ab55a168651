// The bar's 200 ms clock: the list pages' catch-up, the periodic save of the order book,
// unconfirmed orders, and the account walk that runs the CTP sessions' query scheduler, keeps
// the own-gateway links and removes failed accounts. The deferred list queries, the one-key
// strip, the order panel's deadline, the one-key auto-cancel and the mark-to-market come with
// the bar's queries and one-key trading.
#include <memory>
#include <vector>

#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"

void CTradeBar::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != TRADE_BAR_TIMER || m_bClosing || !g_TradeStatus) {
        CSizingDialogBar::OnTimer(nIDEvent);
        return;
    }
    // 1.
    if (g_TradeBaseOptions[TRADE_OPTION_PERFORMANCE]) {
        if (m_pDlgList && m_pDlgList->GetSafeHwnd()) m_pDlgList->OnRefreshTimer();
        if (m_pDlgOrderList && m_pDlgOrderList->GetSafeHwnd()) m_pDlgOrderList->OnRefreshTimer();
    }
    // 2.
    if (++m_nTickDivider < 5) {
        CSizingDialogBar::OnTimer(nIDEvent);
        return;
    }
    m_nTickDivider = 0;
    const int32_t now = (int32_t)platform::Now();
    // 4.
    if (now - m_tLastSave > 60) {
        m_tLastSave = now;
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        const std::pair<BYTE*, OrderBookList> lists[] = {
            { &m_bOrdersDirty, BOOK_ORDERS },
            { &m_bConditionalDirty, BOOK_CONDITIONAL },
            { &m_bArbitrageDirty, BOOK_ARBITRAGE },
        };
        for (const auto& [pDirty, list] : lists) {
            if (!*pDirty) continue;
            *pDirty = 0;
            WriteOrderBookFile(list);
        }
    }
    // 7.
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        for (int i = 0; i < m_arOrders.GetSize(); ++i) {
            OrderRecord& order = m_arOrders[i];
            if (order.orderNo == 0 && order.status == 'g' && order.orderTime + 10 < now) {
                order.status = 'U';
                m_bOrdersDirty = 1;
                LogError("委托超过10秒未确认");
            }
        }
    }
    // 8. Sessions of removed accounts end after the table's lock is let go: their threads may
    // be waiting for it.
    std::vector<CCtpTraderSpi*> schedulers;
    std::vector<std::unique_ptr<CCtpSession, AccountSessionDeleter>> ended;
    bool bOnline = false, bRemoved = false;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        for (int i = m_arAccounts.GetSize() - 1; i >= 0; --i) {
            AccountRecord& account = m_arAccounts[i];
            bool bDue = !LoginWaitShown() && account.state == ACCOUNT_STATE_FAILED;
            if (account.pGatewayLink && !bDue) bDue = !CheckAccountLink(i);
            if (account.loginFlags & ACCOUNT_LOGIN_OK) bOnline = true;
            if ((account.state & ACCOUNT_STATE_CTP_READY) && account.pCtpSession && account.pCtpSession->m_pSpi) {
                schedulers.push_back(account.pCtpSession->m_pSpi.get());
            } else if (bDue && now - (int32_t)account.loginTime >= 1) {
                if (account.pGatewayLink) DiscardGatewayLink(account);
                ended.push_back(std::move(account.pCtpSession));
                RemoveAccount(i);
                bRemoved = true;
            }
        }
    }
    ended.clear();
    // Only this thread deletes sessions, so the spis stay valid until the walk is over.
    for (CCtpTraderSpi* pSpi : schedulers) pSpi->SendPendingQueries();
    if (!bOnline) g_TradeOnline = 0;
    // 9.
    if (bRemoved && g_TradeTab == 0) RefillListPage();
    // 12.
    CSizingDialogBar::OnTimer(nIDEvent);
}
