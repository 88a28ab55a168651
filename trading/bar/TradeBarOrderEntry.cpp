// The orders an order panel's OK makes: the order, its reverse, a parked order or a conditional
// order, filled from the panel's result fields; the modified conditional order; and the trade
// confirmation box the bar asks its questions with.
#include <algorithm>
#include <cstring>

#include "market/FrameGlobals.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"

namespace {

enum : int {
    OPTION_CONFIRM_ORDERS = 1,
    OPTION_DEFAULT_STOP_LOSS = 4,
    OPTION_DEFAULT_TAKE_PROFIT = 5,
    OPTION_REVERSE_AT_ONCE = 6,
    OPTION_DEFAULT_TRAILING = 19,
    OPTION_VARIETY_STOPS = 20,
};
enum : BYTE {
    SPLIT_CLOSE_TODAY = 0x40,     // stop-flag bit of the close-today part of a split close
};
enum { ACTION_SEND = 1, ACTION_PARK = 100 };
enum { LIST_ORDERS_KIND = 2, LIST_CONDITIONAL_KIND = 5, LIST_PARKED_KIND = 6 };
enum { OFFSET_OPEN = 0, OFFSET_CLOSE = 1, OFFSET_CLOSE_TODAY = 2 };

}  // namespace

void CTradeBar::PlaceOrderFromPanel(int nAccount, int nLots, BYTE nStopFlags) {
    const PanelOrder& p = m_PanelOrder;
    // 1.
    if (nAccount < 0 || nAccount >= m_arAccounts.GetSize()) return;
    if (nLots <= 0) {
        LogError("委托手数应大于0!");
        return;
    }
    AccountRecord& account = m_arAccounts[nAccount];
    if (!account.HasTradingCode(p.code.key.market)) {
        LogError("该帐户无交易编码! 如帐户分组中某帐户新开通交易编码,需重新建立分组!");
        return;
    }
    const bool bTrigger = (nStopFlags & STOP_TRIGGER) != 0;
    if (!account.IsCtp() && p.nAction == ACTION_SEND && !bTrigger && CheckGatewayLink(account) != 0) {
        LogError("断线, 不能委托!");
        return;
    }
    if (p.nAction == ACTION_SEND && !bTrigger && RefuseOnEarlierDay(account, "委托")) return;
    // 2.
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    OrderRecord* pRecord = nullptr;
    int nFirst = -1;
    bool bTwo = false;
    if (p.nAction == ACTION_PARK) {
        pRecord = AppendParked();
        pRecord->createTime = StampedNow();
    } else if (bTrigger) {
        ConditionalOrderRecord* pCond = AppendConditional();
        pCond->order.stopFlags = nStopFlags;
        pCond->createTime = StampedNow();
        pCond->triggerPrice = p.dTriggerPrice;
        pCond->triggerAbove = p.nTriggerDirection;
        m_bConditionalDirty = 1;
        pRecord = &pCond->order;
    } else {
        const bool bReverse = p.bReverse && p.nOffset != OFFSET_OPEN;
        bTwo = bReverse && g_TradeBaseOptions[OPTION_REVERSE_AT_ONCE];
        pRecord = AppendOrder();
        nFirst = m_arOrders.GetSize() - 1;
        if (bTwo) AppendOrder();
        pRecord = &m_arOrders[nFirst];  // the second append may have moved the list
        if (bReverse && !bTwo) pRecord->originStage = ORIGIN_STAGE_REVERSE;
        m_bOrdersDirty = 1;
    }
    // 3.
    pRecord->accountSlot = (uint16_t)nAccount;
    pRecord->accountKey = account.accountKey;
    FillOrderFromPanel(nLots, *pRecord);
    if (bTrigger) RecordChange(BOOK_CONDITIONAL, m_arConditional.GetSize() - 1);
    // 4.
    if (p.nAction != ACTION_SEND || bTrigger || nFirst < 0) return;
    OrderRecord& first = m_arOrders[nFirst];
    if (bTwo) {
        OrderRecord& reverse = m_arOrders[nFirst + 1];
        const int16_t followUp = reverse.followUp;
        reverse = first;
        reverse.followUp = followUp;
        reverse.flags &= (BYTE) ~(ORDER_CLOSE | ORDER_CLOSE_TODAY);
    }
    if (p.nKind & 0x80) {
        if (nStopFlags & SPLIT_CLOSE_TODAY) {
            first.flags = (BYTE)((first.flags & ~ORDER_CLOSE) | ORDER_CLOSE_TODAY);
            first.batchNo = g_BatchCounter - 1;
        } else {
            first.batchNo = g_BatchCounter;
        }
        if (bTwo) m_arOrders[nFirst + 1].batchNo = g_BatchCounter;
    }
    const int nBefore = m_arOrders.GetSize();
    SendOrder(first, account);
    if (!bTwo) return;
    // A failed first order has left the list: the reverse moved down into its place.
    const int nSecond = m_arOrders.GetSize() < nBefore ? nFirst : nFirst + 1;
    if (nSecond < m_arOrders.GetSize()) SendOrder(m_arOrders[nSecond], account);
}

bool CTradeBar::PlaceMultiAccountOrders() {
    const PanelOrder& p = m_PanelOrder;
    // The confirmation names no particular account.
    if (g_TradeBaseOptions[OPTION_CONFIRM_ORDERS] && p.nAction == ACTION_SEND && !(p.nStopFlags & STOP_TRIGGER)) {
        OrderRecord temp;
        FillOrderFromPanel(p.nLots, temp, 0);
        if (ConfirmOrder(temp, nullptr, 0, p.bReverse) != 1) return false;
    }
    const bool bSplit = p.nOffset == OFFSET_CLOSE && ClosesTodaySeparately((char)p.code.key.market);
    if (++g_BatchCounter == 0) g_BatchCounter = 1;
    // The close-today parts take the number before the closes'.
    if (bSplit && ++g_BatchCounter == 0) g_BatchCounter = 1;
    // A sell closes the long side.
    const int nSide = p.nSide ? 0 : 1;
    const int nToday = p.nSide ? 2 : 3;
    for (int i = 0; i < m_arAccounts.GetSize(); ++i) {
        AccountRecord& a = m_arAccounts[i];
        if (a.panelSkip || a.panelLots < 1) continue;
        const int32_t lots = a.panelLots;
        // The record is packed: its counts are copied out and written back.
        int32_t position = a.panelCloseLots[nSide];
        int32_t today = a.panelCloseLots[nToday];
        bool bSplitDone = false;
        if (bSplit && today > 0) {
            const int32_t older = position - today;
            const int32_t part = lots > older ? lots - older : 0;
            if (part > 0 && part <= today) {
                PlaceOrderFromPanel(i, part, (BYTE)(p.nStopFlags | SPLIT_CLOSE_TODAY));
                if (older > 0) PlaceOrderFromPanel(i, older, p.nStopFlags);
                position = std::max(0, position - lots);
                today = std::max(0, today - part);
                bSplitDone = true;
            }
        }
        if (!bSplitDone) {
            PlaceOrderFromPanel(i, lots, p.nStopFlags);
            if (p.nOffset == OFFSET_OPEN) {
                if (a.panelOpenLots > 0) a.panelOpenLots = std::max(0, a.panelOpenLots - lots);
            } else {
                position = std::max(0, position - lots);
                if (p.nOffset == OFFSET_CLOSE_TODAY) today = std::max(0, today - lots);
            }
        }
        // PlaceOrderFromPanel leaves the account table as it was: the record is still ours.
        AccountRecord& b = m_arAccounts[i];
        b.panelCloseLots[nSide] = position;
        b.panelCloseLots[nToday] = today;
    }
    // The batch goes to disk at once: its cancels and re-prices find it after a restart.
    if (m_nTradingDay) SaveChangedBookList(BOOK_ORDERS);
    // d.
    if (p.nAction == ACTION_SEND) {
        if (!(p.nStopFlags & STOP_TRIGGER)) PostListRefresh(LIST_ORDERS_KIND, true);
        else if (ShownListKind() == LIST_CONDITIONAL_KIND) PostListRefresh(LIST_CONDITIONAL_KIND, true);
    } else if (p.nAction == ACTION_PARK && ShownListKind() == LIST_PARKED_KIND) {
        PostListRefresh(LIST_PARKED_KIND, true);
    }
    return true;
}

void CTradeBar::FillOrderFromPanel(int nLots, OrderRecord& order, BYTE bMarkOrigin) {
    const PanelOrder& p = m_PanelOrder;
    order.code = p.code;
    order.code.selector = 0;
    order.market = (char)p.code.key.market;
    std::memcpy(order.instrumentId, p.szInstrumentId, sizeof order.instrumentId);
    order.instrumentId[sizeof order.instrumentId - 1] = 0;
    order.decimals = p.nDecimals;
    order.flags = p.nSide ? ORDER_SELL : 0;
    order.attributes = p.nAttributes;
    if (!p.bSpeculation) order.flags |= ORDER_HEDGE;
    if (p.nOffset == OFFSET_CLOSE) order.flags |= ORDER_CLOSE;
    else if (p.nOffset == OFFSET_CLOSE_TODAY) order.flags |= ORDER_CLOSE_TODAY;
    order.lots = nLots;
    order.price = p.dPrice;
    // Stops: the variety's defaults, as one-click orders take them, or the panel's own.
    if (p.bVarietyStops) {
        if (!g_TradeBaseOptions[OPTION_VARIETY_STOPS] || p.nOffset != OFFSET_OPEN || !p.bHasVarity) return;
        ApplyVarietyStops(order, p.varity, p.nSide != 0);
        return;
    }
    if (p.nStopFlags & STOP_TRAILING) order.trailDistance = p.dTrailingDistance;
    if (p.nStopFlags & STOP_LOSS) order.stopLossPrice = p.dStopLossPrice;
    if (p.nStopFlags & STOP_TAKE_PROFIT) order.takeProfitPrice = p.dTakeProfitPrice;
    order.stopFlags = p.nStopFlags;
    if (!p.bOrigin) return;
    order.originFlags = p.nOriginFlags;
    order.originStage = p.nOriginStage;
    order.originIndex = p.nOriginIndex < 0 ? 0 : p.nOriginIndex;
    // A manual close of a conditional order: the record waits for this order now. Only the order
    // placed marks it: a confirmation's copy is filled before the user answers, and a declined
    // close must leave the record watching its stops.
    if (bMarkOrigin && (p.nOriginFlags & ORIGIN_CONDITIONAL)) {
        if (ConditionalOrderRecord* pCond = ConditionalAt(order.originIndex)) {
            pCond->stage = COND_MANUAL_SENT;
            m_bConditionalDirty = 1;
            order.originStage = COND_MANUAL_SENT;
        }
    }
}

void CTradeBar::ModifyConditionalFromPanel() {
    const PanelOrder& p = m_PanelOrder;
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    ConditionalOrderRecord* pCond = ConditionalAt(p.nModifiedIndex);
    if (!pCond || pCond->stage >= STAGE_CANCELLED) {
        lock.Unlock();
        AfxMessageBox("触发单已经撤单或完成, 不能再修改!");
        return;
    }
    const ConditionalOrderRecord before = *pCond;
    OrderRecord& order = pCond->order;
    const BYTE nOldFlags = order.stopFlags;
    const double dOldDistance = order.trailDistance;
    // The level and the initialised bit stay with the record; the panel owns the rest.
    order.stopFlags = (BYTE)((order.stopFlags & ~0x0F) | (p.nStopFlags & 0x0F));
    if (p.nStopFlags & STOP_TRIGGER) {
        pCond->triggerPrice = p.dTriggerPrice;
        pCond->triggerAbove = p.nTriggerDirection;
        if (pCond->stage == 0) order.price = p.dPrice;
    }
    if (p.nStopFlags & STOP_TRAILING) {
        order.trailDistance = p.dTrailingDistance;
        // A new distance restarts the trailing level at the next quote.
        if (p.dTrailingDistance != dOldDistance || !(nOldFlags & STOP_TRAILING))
            order.stopFlags &= (BYTE)~STOP_TRAIL_LEVEL_SET;
    }
    if (p.nStopFlags & STOP_LOSS) order.stopLossPrice = p.dStopLossPrice;
    if (p.nStopFlags & STOP_TAKE_PROFIT) order.takeProfitPrice = p.dTakeProfitPrice;
    m_bConditionalDirty = 1;
    RecordChange(BOOK_CONDITIONAL, p.nModifiedIndex, &before);
    CString line;
    line.Format("ModiTrig: Num=%d TriType=%x Zz=%0.2f Zs=%0.2f Hl=%0.2f", (int)p.nModifiedIndex, (unsigned)order.stopFlags,
                order.trailDistance, order.stopLossPrice, order.takeProfitPrice);
    lock.Unlock();
    AppendLogLine(g_CfLogPath, line);
}

int CTradeBar::AskTradeConfirm(const char* pszCaption, const char* pszText, const char* pszButton) {
    platform::CheckNoLockHeld("the trade confirmation box");
    if (!g_pTradeBarDialogs) return 0;
    // Nothing of ours takes input while a box is open: a confirmation asked meanwhile comes of
    // input taken before it opened (a quick second click or key, queued behind the first), the
    // same intent as the one asked about. It is not asked, and nothing goes for it.
    if (m_bConfirmOpen) return 0;
    m_bConfirmOpen = 1;
    const int nResult = g_pTradeBarDialogs->RunTradeConfirm(pszCaption, pszText, pszButton);
    m_bConfirmOpen = 0;
    return nResult;
}
