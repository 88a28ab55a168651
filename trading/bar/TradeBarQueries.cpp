// The bar's list queries within their 3 s throttle, its command buttons, the batch cancel,
// numbering and re-pricing of orders, the parked orders' batch send, the settings button and
// the order-book operations the lists call; the held gateway packets' replay and the follow-ups
// of a positions change.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/ValueText.h"
#include "market/FrameSettings.h"
#include "market/AppMessages.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarIds.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"

using namespace tradebar;

namespace {

constexpr UINT ID_LIST_CANCEL = 35364, ID_LIST_MODIFY = 35365, ID_LIST_MANUAL_CLOSE = 35387, ID_LIST_MARKET_CLOSE = 35388;
constexpr UINT ID_BANK_TRANSFER = 35378, ID_TRADE_EXIT = 35369;
constexpr int kOptionConfirmParked = 3, kOptionSidePanel = 8, kOptionFundsView = 15, kOptionListFont = 21;
constexpr BYTE kProgressFlagsCleared = 0;

const char* const kPriceModeTexts[4] = { "指定", "最新", "对价", "挂价" };

void PostCommand(CWnd* pWnd, UINT nId) {
    if (pWnd && ::IsWindow(pWnd->GetSafeHwnd())) pWnd->PostMessage(WM_COMMAND, nId, 0);
}

bool IsShownWindow(CWnd* p) { return p && ::IsWindow(p->GetSafeHwnd()) && p->IsWindowVisible(); }

}  // namespace

// ---- list queries -----------------------------------------------------------------------------

void CTradeBar::QueryList(unsigned nKind, BYTE bForced, int16_t nAccount) {
    // 1.
    if (nKind > 4) return;
    const int32_t now = (int32_t)platform::Now();
    // 2.
    if (!bForced) {
        if (now < m_tLastQueried[nKind]) m_tLastQueried[nKind] = now;
        if (now - m_tLastQueried[nKind] < 3) {
            if (nKind == 4) m_tRefreshRequested[1] = m_tRefreshRequested[2] = now;
            else m_tRefreshRequested[nKind] = now;
            return;
        }
    }
    // 3.
    if ((nKind == 2 || nKind == 3) && g_WtCjRefreshOff) return;
    unsigned nQuery = nKind;
    if (nKind == 4) {
        nQuery = 1;
        m_tRefreshRequested[2] = now;
    }
    // 4.
    m_tLastQuery = now;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int nCount = m_arAccounts.GetSize();
    if (nCount == 1 || nAccount < 0) m_tLastQueried[nKind] = now;
    // 5.
    if (nCount == 0 || (nAccount >= 0 && nAccount >= nCount)) return;
    const int nFirst = nAccount >= 0 ? nAccount : 0, nLast = nAccount >= 0 ? nAccount : nCount - 1;
    for (int i = nFirst; i <= nLast; ++i) {
        AccountRecord& account = m_arAccounts[i];
        if (account.brokerIndex >= m_nBrokerCount) continue;
        QueryAccount(account, nQuery);
    }
}

void CTradeBar::QueryAccount(AccountRecord& account, unsigned nKind) {
    if (account.IsCtp()) {
        CCtpTraderSpi* pSpi = account.pCtpSession ? account.pCtpSession->m_pSpi.get() : nullptr;
        // Only a session whose login is complete answers lists.
        if (!pSpi || !pSpi->m_bPositionsLoaded) return;
        switch (nKind) {
        case 0: pSpi->QueryTradingAccount(); break;
        case 1: pSpi->QueryPositions(); break;
        case 2: pSpi->QueryOrders(); break;
        case 3: pSpi->QueryTrades(); break;
        default: break;
        }
        return;
    }
    if (CheckGatewayLink(account) == 0) SendGatewayListQuery(account, nKind);
}

// ---- the bar's buttons ----------------------------------------------------------------------

void CTradeBar::OnBarCommand(UINT nId) {
    RestoreFocus();
    const int tab = g_TradeTab;
    const bool bOrderTabs = tab == 2 || tab == 4;
    switch (nId) {
    case IDC_FIRST_COMMAND:
        if (tab == 0 || tab == 3) Login();
        else if (tab == 1 && m_pDlgList) m_pDlgList->CloseSelectedPosition();
        else if (bOrderTabs) CancelBatch(0, 0);
        else if (tab == 5 || tab == 7) PostCommand(m_pDlgList, ID_LIST_MODIFY);
        else if (tab == 6) SendParkedBatch();
        break;
    case IDC_REFRESH:
        if (tab >= 5 && tab <= 7) PostCommand(m_pDlgList, ID_LIST_CANCEL);
        else if (tab >= 0 && tab <= 4) QueryList((unsigned)tab, 0, -1);
        break;
    case IDC_SETTINGS: RunTradeSettings(); break;
    case IDC_THIRD_COMMAND:
        if (tab == 0) PostMessage(WM_COMMAND, ID_BANK_TRANSFER, 0);
        else if (tab == 5) PostCommand(m_pDlgList, ID_LIST_MARKET_CLOSE);
        else if (tab == 7) OpenSpreadOrderPanel();
        break;
    case IDC_FOURTH_COMMAND:
        if (tab == 0) PostMessage(WM_COMMAND, ID_TRADE_EXIT, 0);
        else if (tab == 5) PostCommand(m_pDlgList, ID_LIST_MANUAL_CLOSE);
        break;
    case IDC_ONE_KEY_BUY:
    case IDC_ONE_KEY_SELL:
        if (bOrderTabs) OneClickOrder(nId == IDC_ONE_KEY_BUY ? 1 : 2);
        break;
    case IDC_PRICE_MODE:
        if (bOrderTabs) NextPriceMode();
        break;
    case IDC_ACCOUNT_NAME: SelectCurrentAccount(1); break;
    default:
        if (nId >= (UINT)IDC_FILTER_ALL && nId <= (UINT)IDC_FILTER_LAST) {
            BYTE nFilter = g_OrderFilter;
            for (int id = IDC_FILTER_ALL; id <= IDC_FILTER_LAST; ++id)
                if (IsDlgButtonChecked(id)) nFilter = (BYTE)(id - IDC_FILTER_ALL);
            if (nFilter != g_OrderFilter) {
                g_OrderFilter = nFilter;
                PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
            }
        }
        break;
    }
}

BOOL CTradeBar::OnBarButton(UINT nId) {
    OnBarCommand(nId);
    return TRUE;
}

void CTradeBar::NextPriceMode() {
    const BYTE nOld = m_nOneKeyPriceMode;
    m_nOneKeyPriceMode = (BYTE)((nOld + 1) % 4);
    SetDlgItemText(IDC_PRICE_MODE, kPriceModeTexts[m_nOneKeyPriceMode]);
    if (nOld == 0 || m_nOneKeyPriceMode == 0) {
        for (int id : { IDC_BUY_SPIN, IDC_SELL_SPIN })
            if (CWnd* p = GetDlgItem(id)) p->ShowWindow(m_nOneKeyPriceMode == 0 ? SW_SHOW : SW_HIDE);
    }
    RefreshOneKeyStrip();
}

// ---- settings and the keyboard side-panel mode -------------------------------------------------

void CTradeBar::RunTradeSettings() {
    const BYTE nOldFunds = g_TradeBaseOptions[kOptionFundsView], nOldFont = g_TradeBaseOptions[kOptionListFont];
    const BYTE bOldSidePanel = m_bSidePanelMode;
    if (g_pTradeBarDialogs) RunModal([&] { return g_pTradeBarDialogs->RunTradeSettings(*this, "下单设置"); });
    if (g_TradeBaseOptions[kOptionListFont] != nOldFont) {
        for (CTradeListPageBase* p : { m_pDlgList, m_pDlgOrderList })
            if (p && p->GetSafeHwnd()) p->SetupGrid();
    }
    if (g_TradeBaseOptions[kOptionFundsView] != nOldFunds && g_TradeTab == 0) QueryList(0, 1, -1);
    const BYTE bSidePanel = g_TradeBaseOptions[kOptionSidePanel] != 0;
    if (bSidePanel != bOldSidePanel) {
        m_bSidePanelMode = bSidePanel;
        if (bSidePanel) EnterSidePanelMode();
        else LeaveSidePanelMode();
        RecalcLayout();
    }
    SelectCurrentAccount(0);
    RestoreFocus();
}

void CTradeBar::EnterSidePanelMode() {
    if (g_OneKeyMode) {
        g_OneKeyMode = 0;
        CheckDlgButton(IDC_ONE_KEY, BST_UNCHECKED);
    }
    for (int id : { 1402, 1400, 1399, IDC_ONE_KEY_BUY, IDC_ONE_KEY_SELL, IDC_PRICE_MODE, IDC_BUY_SPIN, IDC_SELL_SPIN })
        if (CWnd* p = GetDlgItem(id)) p->ShowWindow(SW_HIDE);
    m_ctlTabs.ShowWindow(SW_HIDE);
    if (m_pDlgList && m_pDlgList->GetSafeHwnd()) {
        m_pDlgList->ShowWindow(SW_HIDE);
        m_pDlgList->SetParent(this);
    }
    if (!m_pSidePanel && g_pTradeBarDialogs) m_pSidePanel = g_pTradeBarDialogs->CreateSidePanel(*this);
    if (!m_pQuickPanel) m_pQuickPanel = CreateQuickPanel();
    if (m_pQuickPanel && m_pQuickPanel->GetSafeHwnd()) m_pQuickPanel->ShowWindow(SW_HIDE);
    if (m_pSidePanel && m_pSidePanel->GetSafeHwnd()) m_pSidePanel->ShowWindow(SW_SHOW);
    m_nFocusMode = 2;
}

void CTradeBar::LeaveSidePanelMode() {
    for (CWnd* p : { m_pSidePanel, m_pQuickPanel })
        if (p && p->GetSafeHwnd()) p->ShowWindow(SW_HIDE);
    m_ctlTabs.ShowWindow(SW_SHOW);
    if (m_pDlgList && m_pDlgList->GetSafeHwnd()) {
        m_pDlgList->ShowWindow(SW_SHOW);
        m_pDlgList->SetParent(&m_ctlTabs);
    }
    g_TradeTab = -1;
    SelectTab(0);
    m_ctlTabs.SetCurSel(0);
    m_nFocusMode = 1;
}

// ---- batch commands ---------------------------------------------------------------------------

void CTradeBar::CancelBatch(int16_t nGroup, int32_t nBatch) {
    EarlierDayBatch refused("撤单");
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        for (int i = 0; i < m_arOrders.GetSize(); ++i) {
            OrderRecord& order = m_arOrders[i];
            if (nBatch && order.batchNo != nBatch) continue;
            if (nGroup) {
                WORD nSlot = order.accountSlot;
                const int nAccount = FindAccount(nSlot, (WORD)order.accountKey);
                // An order whose account is gone is cancelled with the group.
                if (nAccount >= 0 && m_arAccounts[nAccount].groupNumber != nGroup) continue;
            }
            if (IsFinalOrderStatus(order.status)) continue;
            // Held in the book: its cancel needs no front.
            if (order.status == ORDER_WAIT_OPEN) {
                order.status = ORDER_CANCELLED_UNREPORTED;
                PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
                continue;
            }
            // The trader asked: a cancel his account's earlier-day front would not take is refused,
            // where the silent cancel would wait for the front unsaid.
            if (HoldForEarlierDay(order, refused)) continue;
            CancelOrder(order, 1);
        }
        m_bOrdersDirty = 1;
    }
    SayBatchRefusal(refused);
}

void CTradeBar::BatchLots(int32_t nBatch, int32_t& nOrdered, int32_t& nFilled) {
    nOrdered = nFilled = 0;
    int nFirst = -1;
    for (int i = 0; i < m_arOrders.GetSize(); ++i) {
        if (m_arOrders[i].batchNo != nBatch) continue;
        nFilled += m_arOrders[i].lotsFilled;
        if (nFirst < 0) nFirst = i;
    }
    if (nFirst < 0) return;
    int m = m_arOrders[nFirst].followUp;
    if (m > 0) {
        for (int i = nFirst + 1; i < m_arOrders.GetSize(); ++i) {
            const int f = m_arOrders[i].followUp;
            if (m_arOrders[i].batchNo == nBatch && f > 0 && f < m) m = f;
        }
    }
    for (int i = 0; i < m_arOrders.GetSize(); ++i) {
        const OrderRecord& o = m_arOrders[i];
        if (o.batchNo != nBatch) continue;
        if (m > 0 ? i < m : o.followUp == m) nOrdered += o.lots;
    }
}

// Re-prices one order (the caller holds m_mtxOrderBook): an error order gets a new order for its
// unfilled lots at the price; a live one is cancelled, its rest re-sent at the price once the
// cancel is confirmed (unless only the cancel was asked for). An order of an account whose front
// is on an earlier day is left as it is, counted in refused.
void CTradeBar::RepriceOne(int nIndex, double dPrice, bool bCancelOnly, EarlierDayBatch& refused) {
    OrderRecord* p = OrderAt(nIndex);
    if (!p) return;
    const bool bError = p->status == ORDER_ERROR;
    if (bError ? bCancelOnly : IsFinalOrderStatus(p->status)) return;
    if (HoldForEarlierDay(*p, refused)) return;
    if (bError) {
        p->resendPrice = dPrice;
        ResendRest(*p, nIndex);
        return;
    }
    // The price goes with a cancel that has left or waits for the opening: on one that did not,
    // it would send the rest when the trader cancels the order himself later. The book's lock,
    // held throughout, keeps the cancel's answer out until then.
    if (!CancelOrder(*p, 1) || bCancelOnly) return;
    if (OrderRecord* pOrder = OrderAt(nIndex)) {
        pOrder->resendPrice = dPrice;
        pOrder->handlingFlags |= HANDLING_RESEND_REST;
    }
}

void CTradeBar::RepriceOrders(int32_t nKey, OrderRecord& order, int32_t) {
    int nChosen;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        nChosen = OrderIndex(order);
    }
    const OrderRecord chosen = order;
    // 1.
    if (nKey == REPRICE_NUMBER_BATCH) {
        int nFirst = chosen.orderNo, nLast = 0;
        if (!g_pTradeBarDialogs) return;
        const bool bOk = RunModal([&] {
            return g_pTradeBarDialogs->AskTwoNumbers(*this, "补批号", "起始委托号", "最末委托号", nFirst, nLast);
        });
        if (!bOk || nFirst <= 0 || nLast <= 0) return;
        ++g_BatchCounter;
        {
            CSingleLock lock(&m_mtxOrderBook, TRUE);
            // Order numbers repeat across accounts and exchanges: only the chosen order's are numbered.
            for (int i = 0; i < m_arOrders.GetSize(); ++i) {
                OrderRecord& o = m_arOrders[i];
                const uint32_t no = (uint32_t)o.orderNo;
                if (no < (uint32_t)nFirst || no > (uint32_t)nLast) continue;
                if (o.accountKey != chosen.accountKey || o.market != chosen.market) continue;
                o.batchNo = g_BatchCounter;
            }
            m_bOrdersDirty = 1;
        }
        ++g_BatchCounter;
        PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
        return;
    }
    // 2.
    const bool bBatch = nKey != 0;
    const bool bError = chosen.status == ORDER_ERROR;
    char price[320];
    if (chosen.decimals > 0) FormatAmountText(chosen.price, chosen.decimals, price, 1);
    else FormatWholeText(chosen.price, price, sizeof price);
    CString remark;
    if (bError) {
        remark = bBatch ? "本批号的错误单改价下单" : "错误单改价下单";
    } else if (bBatch) {
        int32_t nOrdered, nFilled;
        {
            CSingleLock lock(&m_mtxOrderBook, TRUE);
            BatchLots(nKey, nOrdered, nFilled);
        }
        remark.Format("本批 共委托:%d手  成交:%d手", nOrdered, nFilled);
    } else {
        remark = "原委托单未成交手数作为新单手数";
    }
    if (!g_pTradeBarDialogs) return;
    CString text = price;
    const int nResult = RunModal([&] {
        return g_pTradeBarDialogs->AskPrice(*this, bBatch ? "按批号改价下单" : "改价下单", "新价格:", remark, text, !bError);
    });
    // 3.
    if (nResult == TRADE_PROMPT_CANCEL) return;
    const bool bCancelOnly = nResult == TRADE_PROMPT_CANCEL_ORDER;
    double dPrice = 0;
    if (!bCancelOnly) {
        char* end = nullptr;
        dPrice = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != 0 || !(dPrice > 0)) {
            AfxMessageBox("价格输入有误!");
            return;
        }
    }
    EarlierDayBatch refused(bCancelOnly ? "撤单" : "改价");
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        if (!bBatch) {
            // 4. The prompt let the sessions change the list: the order is found again.
            OrderRecord* p = FindOrderAgain(nChosen, chosen);
            if (p) RepriceOne((int)(p - m_arOrders.GetData()), dPrice, bCancelOnly, refused);
        } else {
            // 5. Only the batch's records as they stand: the new orders appended meanwhile carry
            // the batch too and are not re-priced again.
            const int n = m_arOrders.GetSize();
            for (int i = 0; i < n; ++i) {
                const OrderRecord& o = m_arOrders[i];
                if (o.batchNo != nKey || o.lots == o.lotsFilled) continue;
                // An error order chosen gives the batch's error orders new orders; its live orders
                // are re-priced as they would be otherwise, so no lots are sent twice.
                if (o.status == ORDER_ERROR && !bError) continue;
                RepriceOne(i, dPrice, bCancelOnly, refused);
            }
        }
        m_bOrdersDirty = 1;
    }
    SayBatchRefusal(refused);
}

// ---- parked orders ----------------------------------------------------------------------------

void CTradeBar::SendParkedBatch() {
    // 1.
    if (m_pDlgList) m_pDlgList->CollectParkedChecks();
    // 2.
    if (g_TradeBaseOptions[kOptionConfirmParked]) {
        const int nAnswer = RunModal([&] {
            return AskTradeConfirm("预埋委托单批量发送确认", "预埋单列表中打√的预埋委托单将被发送", "发送");
        });
        RestoreFocus();
        if (nAnswer != 1) return;
    }
    // 3.
    bool bSent = false;
    for (int i = 0;; ++i) {
        OrderRecord parked;
        {
            CSingleLock lock(&m_mtxOrderBook, TRUE);
            if (i >= m_arParked.GetSize()) break;
            parked = m_arParked[i];
        }
        if ((parked.orderRef & 0xFFFF) == 0) continue;
        WORD nSlot = parked.accountSlot;
        const int nAccount = FindAccount(nSlot, (WORD)parked.accountKey);
        if (nAccount < 0) continue;
        if (CheckGatewayLink(m_arAccounts[nAccount]) != 0) break;
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        OrderRecord* pOrder = AppendOrder();
        *pOrder = parked;
        pOrder->orderRef &= ~0xFFFF;  // the send mark is the list's, not the order's
        pOrder->progressFlags = kProgressFlagsCleared;
        SendOrder(*pOrder, m_arAccounts[nAccount]);
        bSent = true;
    }
    if (!bSent) return;
    if (m_pDlgList) m_pDlgList->ClearParkedChecks();
    PostMessage(WM_TRADE_EVENT, 6, NextListSeq(6));
    m_bOrdersDirty = 1;
}

// ---- order-book operations of the lists ----------------------------------------------------

void CTradeBar::AddAndSendOrder(const OrderRecord& record, AccountRecord& account) {
    // A refused order leaves nothing in the list.
    if (RefuseOnEarlierDay(account, "委托")) return;
    // The record may be one of the list's own: it is copied before the list grows.
    const OrderRecord copy = record;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        OrderRecord* pOrder = AppendOrder();
        *pOrder = copy;
        SendOrder(*pOrder, account);
    }
    PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
}

bool CTradeBar::FindPositionForStop(WORD nKey, const InstrumentKey& key, BYTE nSide, PositionRecord* pOut, int* pIndex) {
    CSingleLock lock(&m_mtxPositions, TRUE);
    for (int i = 0; i < m_arPositions.GetSize(); ++i) {
        const PositionRecord& p = m_arPositions[i];
        if ((WORD)p.accountKey != nKey || std::memcmp(&p.code.key, &key, sizeof key) != 0) continue;
        if ((nSide ? p.shortLots : p.longLots) < 1) return false;
        if (pOut) *pOut = p;
        if (pIndex) *pIndex = i;
        return true;
    }
    return false;
}

void CTradeBar::OnPositionsChanged(WORD nSlot, WORD nKey, BYTE bSkipRebase) {
    // The merges call from the sessions' threads with the book locked: the bar does its part on
    // its own thread.
    if (!platform::IsGuiThread()) {
        if (const HWND hBar = MessageWindow()) ::PostMessage(hBar, WM_ACCOUNT_CHANGED, MakeAccountWord(nSlot, nKey), bSkipRebase);
        else CTradeBook::OnPositionsChanged(nSlot, nKey, bSkipRebase);
        return;
    }
    // 1.
    if (g_TradeTab == 1 || g_TradeTab == 4) PostMessage(WM_TRADE_EVENT, 1, NextListSeq(1));
    // 2.
    const DWORD nWord = MakeAccountWord(nSlot, nKey);
    for (CWnd* p : { m_pQuickPanel, m_pOrderPanel })
        if (IsShownWindow(p)) p->PostMessage(WM_ACCOUNT_CHANGED, nWord, 0);
    // 3.
    if (bSkipRebase) return;
    const int32_t now = (int32_t)platform::Now();
    int nCount;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        nCount = m_arConditional.GetSize();
    }
    for (int i = 0; i < nCount; ++i) {
        ConditionalOrderRecord c;
        {
            CSingleLock lock(&m_mtxOrderBook, TRUE);
            if (i >= m_arConditional.GetSize()) break;
            c = m_arConditional[i];
        }
        if (c.stage >= STAGE_CANCELLED || c.kind != COND_KIND_POSITION_STOP || (WORD)c.order.accountKey != nKey
            || !(c.order.stopFlags & (STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT)))
            continue;
        const BYTE nSide = c.order.flags & 1;
        // The position is found and linked under one hold of its lock: a positions query's rows
        // rebuild the list, and an index found before would name another position. Positions
        // before the order book.
        CSingleLock positions(&m_mtxPositions, TRUE);
        PositionRecord position;
        int nPosition = -1;
        const bool bFound = FindPositionForStop(nKey, c.order.code.key, nSide, &position, &nPosition);
        CSingleLock book(&m_mtxOrderBook, TRUE);
        ConditionalOrderRecord* pRecord = ConditionalAt(i);
        if (!pRecord) break;
        if (!bFound) {
            if (now - pRecord->createTime > 9) {
                const ConditionalOrderRecord before = *pRecord;
                pRecord->stage |= STAGE_CANCELLED;
                RecordChange(BOOK_CONDITIONAL, i, &before, true);
            }
        } else if (nPosition < m_arPositions.GetSize()) {
            PositionRecord& p = m_arPositions[nPosition];
            if (nSide) p.shortStop = (int16_t)(i + 1);
            else p.longStop = (int16_t)(i + 1);
            m_bPositionsDirty = 1;
            // A position stop keeps the whole position and today's lots in these two words.
            pRecord->order.createTime = nSide ? position.shortLots : position.longLots;
            pRecord->order.cancelTime = nSide ? position.shortTodayLots : position.longTodayLots;
        }
        m_bConditionalDirty = 1;
    }
}

LRESULT CTradeBar::OnAccountChangedMessage(WPARAM wParam, LPARAM lParam) {
    OnPositionsChanged(AccountWordSlot((DWORD)wParam), AccountWordKey((DWORD)wParam), (BYTE)lParam);
    return 0;
}

// ---- held gateway packets ---------------------------------------------------------------------

LRESULT CTradeBar::OnGatewayReplay(WPARAM wParam, LPARAM lParam) {
    const int32_t now = (int32_t)platform::Now();
    CSingleLock lock(&m_mtxHeldPackets, TRUE);
    for (auto it = m_lstHeldPackets.begin(); it != m_lstHeldPackets.end();) {
        GatewayDelivery* p = it->get();
        if (p->nTimeHeld <= now - 20) {
            it = m_lstHeldPackets.erase(it);
            continue;
        }
        const bool bMatch = HIWORD((DWORD)p->nWParam) == HIWORD((DWORD)wParam) && p->nMatchByte == LOBYTE(LOWORD(wParam))
                            && p->nMatchNumber == (int32_t)lParam;
        if (!bMatch) {
            ++it;
            continue;
        }
        // Taken off the list first: the handler may hold other packets meanwhile.
        std::unique_ptr<GatewayDelivery> pDelivery = std::move(*it);
        it = m_lstHeldPackets.erase(it);
        SendMessage(WM_GATEWAY_PACKET, (WPARAM)(DWORD)pDelivery->nWParam, (LPARAM)pDelivery.get());
    }
    return 0;
}
