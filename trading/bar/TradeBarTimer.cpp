// The bar's 200 ms clock: the list pages' catch-up, the deferred list queries, the periodic save
// of the order book, the one-key strip, the order panel's deadline, unconfirmed and aged one-key
// orders, the account walk that runs the CTP sessions' query scheduler, keeps the own-gateway
// links and removes failed accounts, the end of trading and the positions' mark-to-market.
#include <memory>
#include <vector>

#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/Quote.h"
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"

namespace {

constexpr int kOptionOneKeyAutoCancel = 12;
// Seconds between the writes of the lists that changed: what a crash can lose of the lists the
// front does not keep (parked, conditional and arbitrage orders).
constexpr int32_t kBookSaveSeconds = 2;
constexpr WPARAM kFrameHideTradeBar = 120;

}  // namespace

void CTradeBar::OnTimer(UINT_PTR nIDEvent) {
    // A log-out's second pass runs even while the bar closes: the close waits for it.
    if (nIDEvent == TRADE_LOGOUT_TIMER) {
        FinishLogOut();
        return;
    }
    if (nIDEvent == TRADE_LINE_TIMER) {
        ShowLatestMessage();
        return;
    }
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
    // 3.
    RunDeferredQuery(now);
    // 4.
    if (now - m_tLastSave >= kBookSaveSeconds) {
        m_tLastSave = now;
        SaveDirtyBookLists();
    }
    // 5.
    RefreshOneKeyStrip();
    // 6.
    CheckOrderPanelDeadline(now);
    // 7.
    CheckUnansweredOrders(now);
    // 8.
    const bool bRemoved = WalkAccounts(now);
    // 9.
    if (bRemoved && g_TradeTab == 0) RefillListPage();
    // 10.
    if (m_bHadAccounts && AccountCount() == 0) {
        EndTrading();
        CSizingDialogBar::OnTimer(nIDEvent);
        return;
    }
    // 11.
    if ((g_TradeTab == 1 || g_TradeTab == 4) && now - m_tLastMark > 5) {
        m_tLastMark = now;
        if (MarkPositionsToMarket()) RefillListPage();
    }
    // 12.
    CSizingDialogBar::OnTimer(nIDEvent);
}

void CTradeBar::RunDeferredQuery(int32_t now) {
    if (now - m_tLastQuery < 3) return;
    const unsigned kind = (unsigned)m_nQueryRotation;
    m_nQueryRotation = (int16_t)((m_nQueryRotation + 1) % 4);
    if (m_tRefreshRequested[kind] <= 0) return;
    m_tRefreshRequested[kind] = 0;
    QueryList(kind, 0, -1);
}

// Every list that changed goes to the book's writer, so that a crash loses at most these seconds
// of the day; a list whose file could not be written is reported and marked again, so the next
// save tries it again; the book day moves on only once every list is written.
void CTradeBar::SaveDirtyBookLists() {
    if (m_nTradingDay == 0) return;
    if (SaveChangedBookLists()) m_nBookDay = m_nTradingDay.load();
}

void CTradeBar::CheckUnansweredOrders(int32_t now) {
    const bool bAutoCancel = g_TradeBaseOptions[kOptionOneKeyAutoCancel] && g_OneKeyAutoCancelSecs != 0;
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    bool bMarked = false;
    for (int i = 0; i < m_arOrders.GetSize(); ++i) {
        OrderRecord& order = m_arOrders[i];
        // One an earlier run sent is settled by its front's order query after the login.
        if (order.orderNo == 0 && order.status == ORDER_SENT && order.orderTime + 10 < now && !AwaitsEarlierRunSettling(order)) {
            order.status = ORDER_UNCONFIRMED;
            m_bOrdersDirty = 1;
            bMarked = true;
            LogError("委托超过10秒未确认");
        }
        if (bAutoCancel && (order.handlingFlags & HANDLING_ONE_KEY) && order.orderNo != 0
            && order.orderTime + g_OneKeyAutoCancelSecs < now && !IsFinalOrderStatus(order.status)) {
            CancelOrder(order, 1);
        }
    }
    // The list shows what the orders are now, not what they were before the check.
    if (bMarked) PostListRefresh(2, true);
}

bool CTradeBar::WalkAccounts(int32_t now) {
    // Sessions of removed accounts end after the table's lock is let go: their threads may be
    // waiting for it.
    std::vector<CCtpTraderSpi*> schedulers;
    std::vector<std::unique_ptr<CCtpSession, AccountSessionDeleter>> ended;
    std::vector<int> requeries;
    bool bOnline = false, bRemoved = false;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        for (int i = m_arAccounts.GetSize() - 1; i >= 0; --i) {
            AccountRecord& account = m_arAccounts[i];
            // 8.1. Queried once the walk is over: the queries take the table's lock again.
            if (account.requeryFlags && now - (int32_t)account.requeryTime > 1) {
                account.requeryFlags = 0;
                account.requeryTime = 0;
                requeries.push_back(i);
            }
            // 8.2.
            bool bDue = !LoginWaitShown() && account.state == ACCOUNT_STATE_FAILED;
            // 8.3.
            if (account.pGatewayLink && !bDue) bDue = !CheckAccountLink(i);
            // 8.4.
            if (account.loginFlags & ACCOUNT_LOGIN_OK) bOnline = true;
            // 8.5.
            if ((account.state & ACCOUNT_STATE_CTP_READY) && account.pCtpSession && account.pCtpSession->m_pSpi) {
                schedulers.push_back(account.pCtpSession->m_pSpi.get());
            } else if (bDue && now - (int32_t)account.loginTime >= 1) {
                if (account.pGatewayLink) DiscardGatewayLink(account);
                ended.push_back(std::move(account.pCtpSession));
                RemoveAccount(i);
                bRemoved = true;
                // Indices above this one moved down.
                for (int& r : requeries)
                    if (r > i) --r;
            }
        }
    }
    ended.clear();
    // Only this thread deletes sessions, so the spis stay valid until the walk is over.
    for (CCtpTraderSpi* pSpi : schedulers) pSpi->SendPendingQueries();
    for (int i : requeries) {
        if (i >= AccountCount()) continue;
        QueryList(1, 1, (int16_t)i);
        QueryList(0, 1, (int16_t)i);
    }
    if (!bOnline) g_TradeOnline = 0;
    return bRemoved;
}

void CTradeBar::EndTrading() {
    g_TradeTab = 0;
    g_TradeStatus = 0;
    g_TradeOnline = 0;
    // A frame waiting to close has stopped this clock already; its own timer posts the close.
    if (m_pDlgList && m_pDlgList->GetSafeHwnd()) m_pDlgList->ClearRows();
    g_TradeTab = -1;
    PostToFrame(WM_FRAME_COMMAND, kFrameHideTradeBar, 0);
}

bool CTradeBar::MarkPositionsToMarket() {
    bool bChanged = false;
    CSingleLock lock(&m_mtxPositions, TRUE);
    for (int i = 0; i < m_arPositions.GetSize(); ++i) {
        PositionRecord& position = m_arPositions[i];
        CodeItem code = position.code;
        if (IsStockKey(&code.key) || !FindInstrument(&code, false)) continue;
        if (code.index < 0 || code.index >= g_FuturesCount || !g_FuturesQuotes || !g_FuturesContracts) continue;
        const FuturesQuote& quote = g_FuturesQuotes[code.index];
        if (quote.word[0] == 0) continue;
        // A contract that has not traded yet is marked at its reference price, which must lie
        // within the day's limits as a last price would.
        const int32_t raw = quote.word[QUOTE_LAST_PRICE] != 0 ? quote.word[QUOTE_LAST_PRICE] : quote.word[QUOTE_REF_PRICE];
        if (raw < quote.word[QUOTE_LOWER_LIMIT] || raw > quote.word[QUOTE_UPPER_LIMIT]) continue;
        const FuturesContractRecord& contract = g_FuturesContracts[code.index];
        const int divisor = GetPriceDivisor(contract.decimals);
        const double price = (double)raw / (divisor > 0 ? divisor : 1);
        if (price == position.lastPrice) continue;
        const int v = contract.futVarityIndex;
        if (v < 0 || v >= g_FutVarietyList.GetSize()) continue;
        position.lastPrice = price;
        m_bPositionsDirty = 1;
        if (MarkPositionToMarket(position, g_FutVarietyList[v])) bChanged = true;
    }
    return bChanged;
}
