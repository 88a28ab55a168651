// The trade bar's sending and cancelling of orders: the one way out for every order and every
// cancel, the orders held while an exchange is closed, and the follow-up orders sent when an
// order ends (its unfilled rest, the reverse opening order).
#include <cstring>
#include <vector>

#include "ctp/ThostFtdcUserApiDataType.h"
#include "market/FrameGlobals.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace {

constexpr int kOptionConfirmCancel = 2;
constexpr char kCancelNotSent[] = "交易通讯断开, 无法撤单!  请您在交易通讯正常后再撤单";
// The order bytes a follow-up order takes over: contract, account, market, id, flags, price, lots.
constexpr size_t kOrderHeadBytes = offsetof(OrderRecord, orderNo);

// Exchange states in which orders are held: initialising, call auction entry ended, section closed.
bool HoldsOrders(BYTE state) { return state == 1 || state == 5 || state == 9; }

// Statuses after which a cancel was already sent or nothing is left to cancel.
bool IsCancelledOrDead(char status) {
    return status != 0 && std::strchr("CXbdfmq", status) != nullptr;
}

bool SameOrder(const OrderRecord& a, const OrderRecord& b) {
    return a.accountKey == b.accountKey && a.createTime == b.createTime && a.orderRef == b.orderRef &&
           a.sessionId == b.sessionId && std::strncmp(a.instrumentId, b.instrumentId, sizeof a.instrumentId) == 0;
}

CCtpTraderSpi* CtpSpi(AccountRecord& account) {
    return account.pCtpSession ? account.pCtpSession->m_pSpi.get() : nullptr;
}

// A CTP front takes an account's orders only once the day's statement is confirmed: an exchange
// can open while the account still logs in to the new day, and an order sent then is refused.
bool TakesOrdersNow(AccountRecord& account) {
    if (!account.IsCtp()) return true;
    const CCtpTraderSpi* pSpi = CtpSpi(account);
    return pSpi && pSpi->m_bSettlementConfirmed;
}

}  // namespace

int CTradeBar::OrderIndex(const OrderRecord& order) const {
    const OrderRecord* first = m_arOrders.GetData();
    const int n = m_arOrders.GetSize();
    if (n == 0 || &order < first || &order >= first + n) return -1;
    return (int)(&order - first);
}

// A modal box lets the sessions change the list meanwhile: the record is looked up again by its
// index, or, when records moved, by what names it.
OrderRecord* CTradeBar::FindOrderAgain(int nIndex, const OrderRecord& copy) {
    if (OrderRecord* p = OrderAt(nIndex); p && SameOrder(*p, copy)) return p;
    for (int i = m_arOrders.GetSize() - 1; i >= 0; --i) {
        if (SameOrder(m_arOrders[i], copy)) return &m_arOrders[i];
    }
    return nullptr;
}

CTradeBar::SendStep CTradeBar::PrepareSend(OrderRecord& order, AccountRecord& account) {
    // Nothing goes through a front on an earlier trading day than the book: the book would take
    // none of its answers, and the order would stand unconfirmed whatever became of it. What the
    // program sends by itself waits, held, until the front has the day; the trader's is refused.
    if (const int32_t nFrontDay = EarlierFrontDay(account)) {
        if (m_nAutomaticSends > 0) {
            order.status = ORDER_WAIT_OPEN;
            m_bOrdersDirty = 1;
            const CString refusal = EarlierDayRefusal(CString(account.accountId, (int)strnlen(account.accountId, sizeof account.accountId)),
                                                      nFrontDay, "委托");
            CString text;
            FormatOrderMessage(order, text, "自动委托等待", 0, refusal);
            AddMessage(text, TRADE_MSG_ERROR, 1);
            return SEND_HELD;
        }
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        const int nIndex = OrderIndex(order);
        if (nIndex >= 0) RemoveFailedOrder(nIndex, order, nullptr);
        else order.status = ORDER_ERROR_UNREPORTED;
        lock.Unlock();
        RefuseOnEarlierDay(account, "委托");
        return SEND_GONE;
    }
    // 1.
    if ((order.flags & ORDER_CLOSE_TODAY) && order.market != '0' && order.market != '3') {
        order.flags &= (BYTE)~ORDER_CLOSE_TODAY;
        order.flags |= ORDER_CLOSE;
    }
    // 2. Held, refused or sent below, the order has changed.
    order.createTime = StampedNow();
    m_bOrdersDirty = 1;
    // 3.
    const BYTE slot = ExchangeStatusSlot((BYTE)order.market, order.instrumentId);
    if (slot >= EXCHANGE_SLOTS) {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        const int nIndex = OrderIndex(order);
        if (nIndex >= 0) RemoveFailedOrder(nIndex, order, nullptr);
        else order.status = ORDER_ERROR_UNREPORTED;
        return SEND_GONE;
    }
    // 4.
    if (HoldsOrders(g_ExchangeState[slot])) {
        order.status = ORDER_WAIT_OPEN;
        return SEND_HELD;
    }
    // 5.
    order.status = ORDER_SENT;
    order.orderTime = order.createTime;
    order.orderRef = (int32_t)(((uint32_t)order.orderRef & 0xFFFF0000u) | NextLocalNo());
    // 6.-8. Stamped as it will leave, so that the record on disk names it as its front will.
    if (account.pGatewayLink) return SEND_TRANSMIT;
    if (CCtpTraderSpi* pSpi = CtpSpi(account)) {
        pSpi->StampOrder(order);
        return SEND_TRANSMIT;
    }
    // Nothing would ever confirm it: said at once rather than after the 10 s check.
    order.status = ORDER_ERROR_UNREPORTED;
    LogError("断线, 不能委托!");
    return SEND_GONE;
}

void CTradeBar::TransmitOrder(OrderRecord& order, AccountRecord& account) {
    if (account.pGatewayLink) SendGatewayOrder(order, account);
    else if (CCtpTraderSpi* pSpi = CtpSpi(account)) pSpi->InsertStampedOrder(order);
}

void CTradeBar::SendOrder(OrderRecord& order, AccountRecord& account) {
    const OrderRecord before = order;
    const SendStep step = PrepareSend(order, account);
    if (step == SEND_GONE) return;
    // On disk as sent, or as held, before it leaves: a restart then settles it from the front's
    // order queries and never sends it again.
    RecordOrderSend(order, before);
    if (step == SEND_TRANSMIT) TransmitOrder(order, account);
    // 9.
    m_bOrdersDirty = 1;
}

void CTradeBar::RecordOrderSend(const OrderRecord& order, const OrderRecord& before) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const int nIndex = OrderIndex(order);
    if (nIndex < 0) return;
    // With the order, the records it moves on as they stand: the conditional or arbitrage order
    // that sent it and the order whose follow-up it is.
    BookRecordRef refs[3] = { { BOOK_ORDERS, nIndex, &before } };
    size_t n = 1;
    ConditionalOrderRecord conditional;
    ArbitrageOrderRecord arbitrage;
    OrderRecord of;
    if ((order.originFlags & ORIGIN_ARBITRAGE) && ArbitrageAt(order.originIndex)) {
        arbitrage = *ArbitrageAt(order.originIndex);
        refs[n++] = { BOOK_ARBITRAGE, order.originIndex, &arbitrage };
    } else if ((order.originFlags & ORIGIN_CONDITIONAL) && ConditionalAt(order.originIndex)) {
        conditional = *ConditionalAt(order.originIndex);
        refs[n++] = { BOOK_CONDITIONAL, order.originIndex, &conditional };
    }
    if (m_nSendingFollowUpOf >= 0 && m_nSendingFollowUpOf != nIndex && OrderAt(m_nSendingFollowUpOf)) {
        of = *OrderAt(m_nSendingFollowUpOf);
        refs[n++] = { BOOK_ORDERS, m_nSendingFollowUpOf, &of };
    }
    RecordSend(std::span(refs, n), m_nAutomaticSends > 0);
}

void CTradeBar::SendFiring(std::span<const int> orders, const BookRecordRef& origin, int nAccount) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    CAutomaticSends automatic(*this);
    AccountRecord& account = m_arAccounts[nAccount];
    const size_t n = orders.size();
    std::vector<OrderRecord> before(n);
    std::vector<SendStep> steps(n);
    // From the last: one refused leaves the list, and the orders before it keep their places.
    for (size_t k = n; k-- > 0;) {
        OrderRecord* o = OrderAt(orders[k]);
        if (!o) {
            steps[k] = SEND_GONE;
            continue;
        }
        before[k] = *o;
        steps[k] = PrepareSend(*o, account);
    }
    std::vector<int> at(n);
    std::vector<OrderRecord> prepared(n);
    std::vector<BookRecordRef> refs;
    for (size_t k = 0; k < n; ++k) {
        at[k] = orders[k];
        for (size_t j = 0; j < n; ++j)
            if (steps[j] == SEND_GONE && orders[j] < orders[k]) --at[k];
        if (steps[k] == SEND_GONE) continue;
        refs.push_back({ BOOK_ORDERS, at[k], &before[k] });
        prepared[k] = m_arOrders[at[k]];
    }
    // Every order of the firing with the record's new stage in one entry, before the first leaves.
    refs.push_back(origin);
    RecordSend(refs, true);
    // A request refused at once takes its order out of the list: each is found by what names it.
    for (size_t k = 0; k < n; ++k) {
        if (steps[k] != SEND_TRANSMIT) continue;
        if (OrderRecord* o = FindOrderAgain(at[k], prepared[k])) TransmitOrder(*o, account);
    }
    m_bOrdersDirty = 1;
    PostListRefresh(2, false);
}

void CTradeBar::SendFollowUp(OrderRecord& order, AccountRecord& account, int nOf) {
    CAutomaticSends automatic(*this);
    m_nSendingFollowUpOf = nOf;
    SendOrder(order, account);
    m_nSendingFollowUpOf = -1;
}

void CTradeBar::ResendWaitingOrders(BYTE market, BYTE slot) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    CAutomaticSends automatic(*this);
    bool bSent = false;
    for (int i = m_arOrders.GetSize() - 1; i >= 0; --i) {
        if (i >= m_arOrders.GetSize()) continue;  // a failed order left the list
        OrderRecord& order = m_arOrders[i];
        const int16_t nAccount = FindAccount(order.accountSlot, (WORD)order.accountKey);
        if (nAccount < 0) continue;
        if ((BYTE)order.market != market) continue;
        if (market == '5' && ExchangeStatusSlot(market, order.instrumentId) != slot) continue;
        // Held on, cancel and all, while the account's front is on an earlier day than the book.
        if (EarlierFrontDay(m_arAccounts[nAccount]) != 0) continue;
        // Held on until the account's login is done, which sends them then. A held order has no
        // cancel waiting; one refused at once leaves the list, and its place is another order's.
        if (order.status == ORDER_WAIT_OPEN) {
            if (!TakesOrdersNow(m_arAccounts[nAccount]) || IsHeldForTrader(order)) continue;
            SendOrder(order, m_arAccounts[nAccount]);
            bSent = true;
            continue;
        }
        if (order.cancelMark == CANCEL_AT_OPEN) CancelOrder(order, 1);
    }
    // Held orders that went out are no longer shown waiting for the opening.
    if (bSent) PostListRefresh(2, true);
}

void CTradeBar::ResendOrdersOfOpenExchanges() {
    for (BYTE slot = 0; slot < EXCHANGE_SLOTS; ++slot)
        if (g_ExchangeState[slot] == 4 || g_ExchangeState[slot] == 8) ResendWaitingOrders(ExchangeSlotMarket(slot), slot);
}

bool CTradeBar::CancelOrder(OrderRecord& order, BYTE bSilent) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const int nIndex = OrderIndex(order);
    const OrderRecord copy = order;
    lock.Unlock();
    // 1.
    if (copy.sessionId == 0 && copy.orderNo == 0) {
        if (!bSilent) AfxMessageBox("委托号或系统号为零, 无法撤单!");
        return false;
    }
    // 2.
    if (copy.lots - copy.lotsFilled <= 0) {
        if (!bSilent) AfxMessageBox("未成交手数为零, 无法撤单!");
        return false;
    }
    // 3.
    bool bAsked = false;
    if (IsCancelledOrDead(copy.status)) {
        if (bSilent) return true;
        CString text;
        text.Format("委托号: %d\r\n\r\n该委托单已经撤销或等待撤消\r\n\r\n您希望重复发撤单指令?", copy.orderNo);
        if (AskTradeConfirm("Lirano撤单确认", text, "确认") != 1) return false;
        bAsked = true;
    }
    // 4. The account by its key: the questions may see it go.
    WORD nSlot = copy.accountSlot;
    int nAccount = FindAccount(nSlot, (WORD)copy.accountKey);
    if (nAccount < 0) return false;
    // An automatic cancel waits for the front to reach the book's day; the trader's is refused
    // (a batch of his says so itself, once).
    if (bSilent ? EarlierFrontDay(m_arAccounts[nAccount]) != 0 : RefuseOnEarlierDay(m_arAccounts[nAccount], "撤单")) return false;
    const CString accountId(m_arAccounts[nAccount].accountId, (int)strnlen(m_arAccounts[nAccount].accountId, sizeof m_arAccounts[nAccount].accountId));
    // One question per cancel is enough: the one above already asked about this order.
    if (!bSilent && !bAsked && g_TradeBaseOptions[kOptionConfirmCancel]) {
        CString text;
        text.Format("客户号: %.18s\r\n委托号: %d", (const char*)accountId, copy.orderNo);
        if (AskTradeConfirm("Lirano撤单确认", text, "撤单") != 1) return false;
        nAccount = FindAccount(nSlot, (WORD)copy.accountKey);
        if (nAccount < 0) {
            ReportAccountGone(accountId, "撤单未发送");
            return false;
        }
    }
    // The order itself is found again by what names it: it may be a copy the caller took, and
    // the list may have changed while the questions were open.
    lock.Lock();
    OrderRecord* pOrder = FindOrderAgain(nIndex, copy);
    if (!pOrder) return false;
    AccountRecord& account = m_arAccounts[nAccount];
    // 5.
    const BYTE slot = ExchangeStatusSlot((BYTE)pOrder->market, pOrder->instrumentId);
    if (slot >= EXCHANGE_SLOTS) return false;
    if (g_ExchangeState[slot] == 5 || g_ExchangeState[slot] == 9) {
        pOrder->cancelMark = CANCEL_AT_OPEN;
        m_bOrdersDirty = 1;
        PostListRefresh(2, true);
        return true;
    }
    // 6., 7. A cancel that cannot leave (the front or the link down) leaves the order as it was
    // and says so: the user would otherwise wait for a cancel that never went.
    bool bSent = false;
    if (account.IsCtp()) {
        CCtpTraderSpi* pSpi = CtpSpi(account);
        bSent = pSpi && pSpi->OrderAction(*pOrder, THOST_FTDC_AF_Delete) == 0;
    } else if (CheckGatewayLink(account) == 0) {
        pOrder->orderRef = (int32_t)(((uint32_t)pOrder->orderRef & 0xFFFF0000u) | NextLocalNo());
        m_bOrdersDirty = 1;
        // It becomes 'f' there, which keeps the status a refused cancel gives back.
        bSent = SendGatewayCancel(*pOrder, account);
    }
    if (!bSent) {
        lock.Unlock();
        if (bSilent) LogError(kCancelNotSent);
        else AfxMessageBox(kCancelNotSent);
        return false;
    }
    // The cancel has left: it no longer waits for the opening.
    if (pOrder->cancelMark == CANCEL_AT_OPEN) pOrder->cancelMark = 0;
    // 8.
    m_bOrdersDirty = 1;
    PostListRefresh(2, true);
    return true;
}

void CTradeBar::ResendRest(OrderRecord& order, int nIndex) {
    const int32_t rest = order.lots - order.lotsFilled;
    if (rest < 1) return;
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    OrderRecord* pNew = AppendOrder();
    const int nNew = m_arOrders.GetSize() - 1;
    // The append may have moved the list: the old order is reached by its index.
    OrderRecord* pOld = OrderAt(nIndex);
    if (!pOld) pOld = &order;
    pOld->followUp = (int16_t)nNew;
    std::memcpy((void*)pNew, pOld, kOrderHeadBytes);
    pNew->attributes = pOld->attributes;
    pNew->flags = pOld->flags;
    pNew->batchNo = pOld->batchNo;
    pNew->decimals = pOld->decimals;
    pNew->price = pOld->resendPrice;
    pNew->lots = rest;
    pNew->createTime = StampedNow();
    // The old order's mark that its rest went out goes on disk with the new order.
    pOld->progressFlags |= PROGRESS_REST_SENT;
    m_bOrdersDirty = 1;
    const int16_t nAccount = FindAccount(pNew->accountSlot, (WORD)pNew->accountKey);
    if (nAccount >= 0) SendFollowUp(*pNew, m_arAccounts[nAccount], OrderAt(nIndex) ? nIndex : -1);
}

bool CTradeBar::PostOrderProgress(const OrderRecord& order, int nIndex, BYTE bFilled) {
    if (!platform::IsOffGuiThread()) return false;
    // Without the window (the client closing) the follow-ups go: they would send orders from a
    // session's thread.
    const HWND hBar = MessageWindow();
    auto* pBlock = new OrderProgressBlock { bFilled, nIndex, order };
    if (!hBar || !::PostMessage(hBar, WM_TRADE_EVENT, TRADE_EVENT_ORDER_PROGRESS, (LPARAM)pBlock)) delete pBlock;
    return true;
}

void CTradeBar::OnOrderProgress(const OrderProgressBlock& progress) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    OrderRecord* pOrder = FindOrderAgain(progress.nIndex, progress.order);
    if (!pOrder) return;
    if (progress.bFilled) OnOrderFilled(*pOrder);
    else OnOrderNumberKnown(*pOrder, (int)(pOrder - m_arOrders.GetData()));
}

void CTradeBar::OnOrderNumberKnown(OrderRecord& order, int nIndex) {
    if (PostOrderProgress(order, nIndex, 0)) return;
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    OrderRecord* pOrder = &order;
    m_bOrdersDirty = 1;  // the progress flags below
    // 1.
    if ((pOrder->handlingFlags & HANDLING_RESEND_REST) && !(pOrder->progressFlags & PROGRESS_REST_SENT) &&
        (pOrder->status == ORDER_PART_CANCELLED || pOrder->status == ORDER_CANCELLED)) {
        ResendRest(*pOrder, nIndex);
        if (OrderRecord* p = OrderAt(nIndex)) pOrder = p;
        pOrder->progressFlags |= PROGRESS_REST_SENT;
    }
    // 2. An arbitrage leg hears every change: a leg cancelled later leaves its spread one-legged.
    if (pOrder->originFlags & ORIGIN_ARBITRAGE) {
        pOrder->progressFlags |= PROGRESS_TOLD;
        UpdateArbitrageFromOrder(nIndex, false);
        return;
    }
    if (pOrder->progressFlags & PROGRESS_TOLD) return;
    pOrder->progressFlags |= PROGRESS_TOLD;
    // 3.
    if (pOrder->originFlags & ORIGIN_CONDITIONAL) UpdateConditionalFromOrder(nIndex, false);
}

void CTradeBar::OnOrderFilled(OrderRecord& order) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    if (PostOrderProgress(order, OrderIndex(order), 1)) return;
    const int nIndex = OrderIndex(order);
    // 1.
    if (order.progressFlags & PROGRESS_FILLED) return;
    order.progressFlags |= PROGRESS_FILLED;
    m_bOrdersDirty = 1;
    // 2.
    if (order.originFlags & ORIGIN_ARBITRAGE) {
        UpdateArbitrageFromOrder(nIndex, true);
        return;
    }
    if (order.originFlags & ORIGIN_CONDITIONAL) {
        UpdateConditionalFromOrder(nIndex, true);
        return;
    }
    // 3.
    if (order.lotsRemaining != 0 || nIndex < 0) return;
    if (order.originStage == ORIGIN_STAGE_ROLL) CreateRollOrder(nIndex);
    else if (order.originStage == ORIGIN_STAGE_REVERSE) SendReverseOrder(nIndex);
    else if ((order.stopFlags & (STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT)) && !(order.originFlags & ORIGIN_MADE_CONDITIONAL))
        CreateStopOrder(nIndex);
}

// The opening order of a reverse: the closed order's side and lots, sent once.
void CTradeBar::SendReverseOrder(int nIndex) {
    if (OrderRecord* p = OrderAt(nIndex); !p || p->followUp != -1) return;
    OrderRecord* pNew = AppendOrder();
    const int nNew = m_arOrders.GetSize() - 1;
    OrderRecord& old = m_arOrders[nIndex];
    std::memcpy((void*)pNew, &old, kOrderHeadBytes);
    pNew->flags &= (BYTE) ~(ORDER_CLOSE | ORDER_CLOSE_TODAY);
    pNew->decimals = old.decimals;
    pNew->createTime = StampedNow();
    old.followUp = (int16_t)nNew;
    const int16_t nAccount = FindAccount(pNew->accountSlot, (WORD)pNew->accountKey);
    if (nAccount >= 0) SendFollowUp(*pNew, m_arAccounts[nAccount], nIndex);
    m_bOrdersDirty = 1;
    PostListRefresh(2, true);
}

void CTradeBar::ReportAccountGone(const char* pszAccountId, const char* pszWhat) {
    CString text;
    text.Format("帐户%s已退出, %s!", pszAccountId, pszWhat);
    AddMessage(text, TRADE_MSG_ERROR, 1);
}

int32_t StampedNow() {
    const time_t now = platform::Now();
    g_CurTimeT = now;
    return (int32_t)now;
}
