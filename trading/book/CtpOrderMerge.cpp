// The CTP order and trade merges: returns and query rows become order and fill records, orders
// CTP refused leave the book, and each change is told to the message line and the lists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <vector>

#include "framework/ValueText.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentTables.h"
#include "platform/core/Clock.h"
#include "trading/book/CtpValues.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeOptions.h"

namespace {

template <size_t N>
void CopyId(char (&out)[N], const char* text, size_t n) {
    const size_t len = strnlen(text, n < N - 1 ? n : N - 1);
    std::memcpy(out, text, len);
    out[len] = 0;
}

// The attributes byte of a CTP order: good for the session, FOK or FAK, TAS.
BYTE CtpOrderAttributes(const CThostFtdcOrderField& o, BYTE bTas) {
    BYTE a = 0;
    if (o.TimeCondition == '2') a = ORDER_ATTR_GFS;
    else if (o.TimeCondition == '1') a = o.VolumeCondition == '3' ? ORDER_ATTR_FOK : ORDER_ATTR_FAK;
    return bTas ? (BYTE)(a | ORDER_ATTR_TAS) : a;
}

// The average price of the account's fills of the order (its local number on its exchange); 0
// while none is known. The caller holds m_mtxFills.
double AverageFillPrice(const CArray<FillRecord>& fills, const OrderRecord& order) {
    if (order.orderNo == 0) return 0;
    double worth = 0;
    int64_t lots = 0;
    for (const FillRecord& f : fills) {
        if (f.accountKey != order.accountKey || f.market != order.market || f.orderNo != order.orderNo || f.price == 0 || f.lots <= 0) continue;
        worth += f.price * f.lots;
        lots += f.lots;
    }
    return lots > 0 ? worth / (double)lots : 0;
}

// An order that shows lots filled shows their price as soon as a fill of it is known, whichever
// came first; a price once shown is never taken back to 0.
void ShowFillPrice(const CArray<FillRecord>& fills, OrderRecord& order) {
    if (order.lotsFilled <= 0 || order.fillPrice != 0) return;
    order.fillPrice = AverageFillPrice(fills, order);
}

}  // namespace

void CTradeBook::FormatOrderMessage(const OrderRecord& order, CString& out, const char* pszTitle, int32_t nTraded,
                                    const char* pszDetail) {
    char price[320] {};
    if (order.decimals != 0) FormatAmountText(order.price, order.decimals, price, 1);
    else FormatWholeText(order.price, price, sizeof price);
    char traded[32] {};
    if (nTraded != 0) std::snprintf(traded, sizeof traded, "  成交%d手", nTraded);
    char number[32] {};
    if (order.orderNo != 0) std::snprintf(number, sizeof number, "委托号%d", order.orderNo);
    const char* offset = (order.flags & ORDER_CLOSE_TODAY) ? "平今仓" : (order.flags & ORDER_CLOSE) ? "平仓" : "开仓";
    CString detail;
    if (pszDetail) detail.Format("   %s", pszDetail);
    char id[32] {};
    CopyId(id, order.instrumentId, sizeof order.instrumentId);
    out.Format("%s: %s %s %s %d手%s %s %s %s %s", pszTitle, id, price, (order.flags & ORDER_SELL) ? "卖" : "买", order.lots, traded,
               number, offset, (order.flags & ORDER_HEDGE) ? "保值" : "投机", (const char*)detail);
}

void CTradeBook::SfitRtnOrder(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcOrderField* p, int nRow) {
    if (!p) return;
    const bool bReturn = nRow < 0;
    CInstrumentTablesReadLock tables;
    CLoudAfterLocks late(*this, "程序退出前发出的委托迟到");  // said once every lock below is let go
    CSingleLock lockPositions(&m_mtxPositions, TRUE);  // the adjustment below needs it first
    CSingleLock lockFills(&m_mtxFills, TRUE);          // the price of fills that came first
    CSingleLock lockOrders(&m_mtxOrderBook, TRUE);
    CSingleLock lockAccounts(&m_mtxAccounts, TRUE);
    AccountRecord* pAccount = FindCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId);
    if (!pAccount || IsOnEarlierDay(*pAccount)) return;  // that day's orders, not the book's

    // 1. Derived values.
    CtpContract contract;
    if (!FindCtpContract(p->ExchangeID, p->InstrumentID, contract)) {
        CString text;
        if (UnknownInstrumentMessage("SfitRtnOrder有误: 合约%s找不到对应的Lirano代码!", p->InstrumentID, sizeof p->InstrumentID, text)) AddMessage(text, 128, 1);
        return;
    }
    const BYTE flags = CtpOrderFlags(p->Direction, p->CombOffsetFlag[0], p->CombHedgeFlag[0]);
    const CtpOrderState state = CtpOrderStateOf(p->OrderStatus, p->SequenceNo);
    const int32_t nLocalNo = CtpPlainNumber(p->OrderLocalID, sizeof p->OrderLocalID);
    const int32_t nSystemNo = CtpIdNumber(p->OrderSysID, sizeof p->OrderSysID);
    const int32_t nOrderRef = CtpPlainNumber(p->OrderRef, sizeof p->OrderRef);
    const int32_t tInsert = (int32_t)CtpTimeValue(p->InsertDate, p->InsertTime);
    int32_t tCancel = (int32_t)CtpTimeValue(p->InsertDate, p->CancelTime);
    // A cancel reported before its insert time came after midnight: it belongs to the next day.
    if (tCancel != 0 && tInsert != 0 && tCancel < tInsert) tCancel += 86400;
    if (tCancel == 0 && state.bCancelStamp && bReturn && p->CancelTime[0] == 0) tCancel = (int32_t)g_CurTimeT;

    // 2. The order of this account with the same reference, front and session. One an earlier
    // run sent that a restart settled as never arrived came late after all: its record comes
    // back, and the trader hears of it at once.
    const OrderFrontKey key { pAccount->accountKey, p->FrontID, p->SessionID, nOrderRef };
    int nIndex = -1;
    if (const OrderRecord* pFound = FindFrontOrder(key)) nIndex = (int)(pFound - m_arOrders.GetData());
    else nIndex = TakeBackLateOrder(key, late.text);

    bool bStatusChanged = true;
    bool bTradedChanged = false;
    if (nIndex >= 0) {
        // 3. Update.
        OrderRecord& r = m_arOrders[nIndex];
        // Held again by a restart's settlement, and not sent again yet: the request came late,
        // and this record is its order.
        if (r.status == ORDER_WAIT_OPEN) {
            m_Settled.erase(key);
            FormatOrderMessage(r, late.text, "报单迟到", 0, "程序退出前发出的委托迟到到达交易前置, 已不再重新发出");
            r.status = ORDER_SENT;
        }
        bStatusChanged = r.status != state.status;
        const int32_t nTradedBefore = r.lotsFilled;
        // A stale return: an earlier state, or the same state with fewer lots filled (a replayed
        // flow brings an order's returns again, in their old order).
        const BYTE nRankBefore = OrderStatusRank(r.status), nRank = OrderStatusRank(state.status);
        if (bReturn && (nRankBefore > nRank || (nRankBefore == nRank && p->VolumeTraded < nTradedBefore))) return;
        // Numbers and times come with every return and row, whether the status moved or not.
        m_bOrdersDirty = 1;
        r.ctpSequence = p->SequenceNo;
        r.orderNo = nLocalNo;
        r.systemNo = nSystemNo;
        SetOrderStatus(r, state.status);
        r.orderTime = tInsert;
        r.reportTime = tInsert;
        if (tCancel != 0 && r.cancelTime == 0) r.cancelTime = tCancel;
        r.lots = p->VolumeTotalOriginal;
        r.lotsFilled = p->VolumeTraded;
        r.lotsRemaining = p->VolumeTotal;
        ShowFillPrice(m_arFills, r);
        bTradedChanged = nTradedBefore != r.lotsFilled;
        if (bStatusChanged || bTradedChanged) {
            if (r.orderNo != 0) OnOrderNumberKnown(m_arOrders[nIndex], nIndex);
            if (p->OrderStatus != 'a' && state.text) {
                const OrderRecord& shown = m_arOrders[nIndex];  // the hook may have appended orders
                char msg[81] {};
                CopyId(msg, p->StatusMsg, sizeof p->StatusMsg);
                CString line;
                FormatOrderMessage(shown, line, "报单回报", 0, p->OrderStatus == '5' ? msg : state.text);
                AddMessage(line, 0, 1);
            }
        }
        if (contract.bTas) m_arOrders[nIndex].attributes |= ORDER_ATTR_TAS;
    } else {
        // 4. Append: an order of another terminal or one sent before this run.
        OrderRecord& r = *AppendOrder();
        nIndex = m_arOrders.GetSize() - 1;
        r.code = contract.code;
        r.accountSlot = pAccount->accountSlot;
        r.accountKey = pAccount->accountKey;
        r.market = (char)contract.code.key.market;
        CopyId(r.instrumentId, p->InstrumentID, sizeof p->InstrumentID);
        r.flags = flags;
        r.price = p->LimitPrice;
        r.lots = p->VolumeTotalOriginal;
        r.orderNo = nLocalNo;
        r.systemNo = nSystemNo;
        SetOrderStatus(r, state.status);
        r.orderTime = tInsert;
        r.reportTime = tInsert;
        r.cancelTime = tCancel;
        r.decimals = contract.pContract ? contract.pContract->decimals : 0;
        r.lotsFilled = p->VolumeTraded;
        r.lotsRemaining = p->VolumeTotal;
        r.orderRef = nOrderRef;
        r.frontId = p->FrontID;
        r.sessionId = p->SessionID;
        r.ctpSequence = p->SequenceNo;
        r.attributes = CtpOrderAttributes(*p, contract.bTas);
        if (p->OrderRef[0] == ' ') r.handlingFlags |= HANDLING_REF_ALIGNED;  // right-aligned by another terminal
        ShowFillPrice(m_arFills, r);
        bTradedChanged = r.lotsFilled != 0;
    }
    lockFills.Unlock();

    // The positions, queried before the orders, show the fills of a queried order.
    if (!bReturn && m_arOrders[nIndex].lotsFilled > 0) m_arOrders[nIndex].fundState |= FUND_FILL_APPLIED;
    // 5. A return that changed the status moves margin and closable lots.
    if (!bReturn || !bStatusChanged) return;
    BYTE result = 0;
    if (p->SequenceNo > 0 && !bTradedChanged) result = AdjustPositionAndFunds(*pAccount, m_arOrders[nIndex], 0);
    CCtpSession* pSession = pAccount->pCtpSession.get();
    lockAccounts.Unlock();
    lockOrders.Unlock();
    lockPositions.Unlock();
    if (result & ADJUST_QUERY_FUNDS) AskCtpQuery(pSession, CTP_QUERY_FUNDS);
    PostListRefresh(2, false);
}

void CTradeBook::SfitRtnTrade(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradeField* p, int nRow) {
    if (!p) return;
    const bool bReturn = nRow < 0;
    CInstrumentTablesReadLock tables;
    WORD nSlot = 0;
    int16_t nKey = 0;
    if (!FindCtpAccountWord(nBrokerIndex, pszAccountId, nSlot, nKey)) return;

    // 1. Derived values.
    CtpContract contract;
    if (!FindCtpContract(p->ExchangeID, p->InstrumentID, contract)) {
        CString text;
        if (UnknownInstrumentMessage("SfitRtnTrade: 合约%s找不到对应的Lirano代码!", p->InstrumentID, sizeof p->InstrumentID, text)) AddMessage(text, 128, 1);
        return;
    }
    const char market = (char)contract.code.key.market;
    const int32_t nLocalNo = CtpPlainNumber(p->OrderLocalID, sizeof p->OrderLocalID);
    const int32_t nSystemNo = CtpIdNumber(p->OrderSysID, sizeof p->OrderSysID);
    const int32_t nTradeNo = CtpIdNumber(p->TradeID, sizeof p->TradeID);
    const int32_t nOrderRef = CtpPlainNumber(p->OrderRef, sizeof p->OrderRef);

    // 2., 3. The fill, found from the newest back, or a new one. A repeated return changes
    // nothing but a price its order still lacks (below).
    int nFill = -1;
    bool bRepeated = false;
    {
        CSingleLock lockFills(&m_mtxFills, TRUE);
        for (int i = m_arFills.GetSize() - 1; i >= 0; --i) {
            const FillRecord& f = m_arFills[i];
            if (f.accountKey == nKey && f.tradeNo == nTradeNo && f.orderNo == nLocalNo && f.market == market) {
                nFill = i;
                break;
            }
        }
        if (nFill >= 0) {
            bRepeated = !(p->SequenceNo > m_arFills[nFill].ctpSequence || !bReturn);
        } else {
            AppendFill();
            nFill = m_arFills.GetSize() - 1;
        }
        if (!bRepeated) {
            m_bFillsDirty = 1;
            FillRecord& f = m_arFills[nFill];
            f.ctpSequence = p->SequenceNo;
            f.accountSlot = nSlot;
            f.accountKey = nKey;
            f.code = contract.code;
            f.market = market;
            CopyId(f.instrumentId, p->InstrumentID, sizeof p->InstrumentID);
            f.flags = CtpOrderFlags(p->Direction, p->OffsetFlag, p->HedgeFlag);
            f.price = p->Price;
            f.lots = p->Volume;
            f.tradeTime = (int32_t)CtpTimeValue(p->TradeDate, p->TradeTime);
            f.tradeNo = nTradeNo;
            f.orderSystemNo = nSystemNo;
            f.orderNo = nLocalNo;
            f.orderLotsRemaining = -1;
            f.tasContract = contract.bTas ? 1 : 0;
        }
    }

    // 4., 5. The order of the fill; the fill is written again below, so its lock comes in the
    // book's order, before the orders'.
    CSingleLock lockPositions(&m_mtxPositions, TRUE);
    CSingleLock lockFills(&m_mtxFills, TRUE);
    CSingleLock lockOrders(&m_mtxOrderBook, TRUE);
    CSingleLock lockAccounts(&m_mtxAccounts, TRUE);
    AccountRecord* pAccount = FindCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId);
    int nOrder = -1;
    for (int i = 0; pAccount && i < m_arOrders.GetSize(); ++i) {
        const OrderRecord& r = m_arOrders[i];
        if (r.accountKey == nKey && r.market == market && r.orderNo == nLocalNo && r.orderRef == nOrderRef) {
            nOrder = i;
            break;
        }
    }
    if (nOrder < 0) {
        // Its order has not come yet: only a positions query can tell what the fill did.
        CCtpSession* pSession = pAccount && bReturn && !bRepeated ? pAccount->pCtpSession.get() : nullptr;
        lockAccounts.Unlock();
        lockOrders.Unlock();
        lockFills.Unlock();
        lockPositions.Unlock();
        if (pSession) AskCtpQuery(pSession, CTP_QUERY_POSITIONS);
        return;
    }
    // The order shows its fills' average price; the adjustment below moves this trade's lots at
    // this trade's price.
    m_bOrdersDirty = 1;
    const double dAverage = AverageFillPrice(m_arFills, m_arOrders[nOrder]);
    if (bRepeated) {
        ShowFillPrice(m_arFills, m_arOrders[nOrder]);
        return;
    }
    if (p->Price != 0) m_arOrders[nOrder].fillPrice = p->Price;
    const int32_t nRemaining = m_arOrders[nOrder].lotsRemaining;
    if (nFill < m_arFills.GetSize() && m_arFills[nFill].tradeNo == nTradeNo && m_arFills[nFill].accountKey == nKey)
    {
        m_arFills[nFill].orderLotsRemaining = nRemaining;
        m_bFillsDirty = 1;
    }
    lockFills.Unlock();
    // 6. A return moves the position and the funds.
    if (bReturn) AdjustPositionAndFunds(*pAccount, m_arOrders[nOrder], p->Volume);
    if (dAverage != 0) m_arOrders[nOrder].fillPrice = dAverage;
    if (nRemaining == 0) OnOrderFilled(m_arOrders[nOrder]);
    if (!bReturn) return;
    CCtpSession* pSession = pAccount->pCtpSession.get();
    lockAccounts.Unlock();
    lockOrders.Unlock();
    lockPositions.Unlock();
    // The front's funds after a trade: the margin, commission and risk the list shows are its,
    // and an order filled as it arrived froze no margin here to move.
    AskCtpQuery(pSession, CTP_QUERY_FUNDS);
    if (nRemaining == 0) AskCtpQuery(pSession, CTP_QUERY_POSITIONS);
    else PostListRefresh(1, false);
    PostListRefresh(2, false);
}

bool CTradeBook::MarkUnreceivedOrders(BYTE nBrokerIndex, const char* pszAccountId, int32_t nFrontId, int32_t nSessionId) {
    WORD nSlot = 0;
    int16_t nKey = 0;
    if (!FindCtpAccountWord(nBrokerIndex, pszAccountId, nSlot, nKey)) return false;
    const bool bHeld = SettleEarlierRunOrders(nKey);
    std::vector<CString> lines;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        for (OrderRecord& r : m_arOrders) {
            // Sent through an earlier login of the session (one of this login is still on its way)
            // and neither answered nor listed. The list can lag the path the order took (a loaded
            // front, another front of the broker): the order stays open, its lots held, and its
            // returns apply whenever they come. One of an earlier run is the settlement's.
            if (r.accountKey != nKey || !IsSentUnanswered(r) || r.frontId == 0 || (r.frontId == nFrontId && r.sessionId == nSessionId)) continue;
            if (AwaitsEarlierRunSettling(r) || !MarkNotListed(r)) continue;
            SetOrderStatus(r, ORDER_UNCONFIRMED);
            m_bOrdersDirty = 1;
            CString line;
            FormatOrderMessage(r, line, "报单未确认", 0, "交易前置未查到此单, 仍可能到达");
            lines.push_back(line);
        }
    }
    if (lines.empty()) return bHeld;
    PostListRefresh(2, false);
    for (const CString& line : lines) AddMessage(line, 128, 1);
    return bHeld;
}


namespace {

template <class T>
T DecodedImage(const std::string& bytes) {
    T record;
    DecodeRecord((const BYTE*)bytes.data(), record);
    return record;
}

// The stage of a conditional or arbitrage order's image.
BYTE StageOfImage(const CSendRecord::Item& item, const std::string& bytes) {
    return item.list == BOOK_CONDITIONAL ? DecodedImage<ConditionalOrderRecord>(bytes).stage : DecodedImage<ArbitrageOrderRecord>(bytes).stage;
}

// The record the item names in its list: at its index when it is still there, else where the
// record of its identity stands now; -1 when it is gone.
template <class T>
int FindNamed(const CArray<T>& records, const CSendRecord::Item& item) {
    if (item.index >= 0 && item.index < records.GetSize() && RecordIdentity(records[item.index]) == item.identity) return item.index;
    for (int i = 0; i < records.GetSize(); ++i)
        if (RecordIdentity(records[i]) == item.identity) return i;
    return -1;
}

// The order's text for the trader: its exchange number, or its reference while it has none.
CString OrderName(const OrderRecord& o) {
    CString name;
    if (o.orderNo != 0) name.Format("委托号%d", o.orderNo);
    else name.Format("引用%d", o.orderRef);
    return name;
}

}  // namespace

// One settlement's decisions, made in memory and then put on record as one entry: the changes
// with the records as they were, then the orders that leave, the highest index first.
class CTradeBook::CSettlement {
public:
    void Change(OrderBookList list, int index, const OrderRecord& before) { Keep(m_orders, list, index, before); }
    void Change(OrderBookList list, int index, const ConditionalOrderRecord& before) { Keep(m_conditional, list, index, before); }
    void Change(OrderBookList list, int index, const ArbitrageOrderRecord& before) { Keep(m_arbitrage, list, index, before); }
    void Remove(int index) { m_removed.push_back(index); }
    bool Empty() const { return m_refs.empty() && m_removed.empty(); }
    // On record, then the orders removed from the list; the caller holds m_mtxOrderBook.
    void Commit(CTradeBook& book) {
        std::sort(m_removed.begin(), m_removed.end(), std::greater<int>());
        m_removed.erase(std::unique(m_removed.begin(), m_removed.end()), m_removed.end());
        std::vector<BookRecordRef> refs = m_refs;
        for (int i : m_removed) refs.push_back({ BOOK_ORDERS, i, nullptr, true });
        book.RecordSend(refs, true, true);
        for (int i : m_removed) book.m_arOrders.RemoveAt(i);
        book.m_bOrdersDirty = 1;
    }

private:
    template <class T>
    void Keep(std::deque<T>& copies, OrderBookList list, int index, const T& before) {
        copies.push_back(before);
        m_refs.push_back({ list, index, &copies.back() });
    }
    std::deque<OrderRecord> m_orders;
    std::deque<ConditionalOrderRecord> m_conditional;
    std::deque<ArbitrageOrderRecord> m_arbitrage;
    std::vector<BookRecordRef> m_refs;
    std::vector<int> m_removed;
};

bool CTradeBook::SettleEarlierRunOrders(int16_t nAccountKey) {
    const int32_t now = (int32_t)platform::Now();
    std::vector<CString> checking, lines;
    bool bHeld = false;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        // The account's orders of an earlier run that are still unanswered, by the entry that sent
        // them; one the front answered meanwhile is settled by that.
        std::map<size_t, std::vector<OrderFrontKey>> unlisted;
        for (auto it = m_EarlierRunOrders.begin(); it != m_EarlierRunOrders.end();) {
            if (it->first.accountKey != nAccountKey) {
                ++it;
                continue;
            }
            const OrderRecord* o = FindFrontOrder(it->first);
            if (!o || !IsSentUnanswered(*o)) {
                it = m_EarlierRunOrders.erase(it);
                continue;
            }
            unlisted[it->second].push_back(it->first);
            ++it;
        }
        const auto due = m_RecheckAt.find(nAccountKey);
        if (unlisted.empty()) {
            if (due != m_RecheckAt.end()) m_RecheckAt.erase(due);
            m_RecheckAsked.erase(nAccountKey);
            return false;
        }
        if (due == m_RecheckAt.end() && g_UnlistedRecheckSecs > 0) {
            // In doubt until the front has had time to show them: asked for again later.
            m_RecheckAt[nAccountKey] = now + g_UnlistedRecheckSecs;
            CString detail;
            detail.Format("程序退出前已发出, 交易前置尚未列出, %d秒后再次查询", g_UnlistedRecheckSecs);
            for (const auto& [nEntry, keys] : unlisted) {
                for (const OrderFrontKey& key : keys) {
                    OrderRecord* o = FindFrontOrder(key);
                    SetOrderStatus(*o, ORDER_UNCONFIRMED);
                    m_bOrdersDirty = 1;
                    checking.emplace_back();
                    FormatOrderMessage(*o, checking.back(), "报单核对中", 0, detail);
                }
            }
        } else if (due != m_RecheckAt.end() && now < due->second) {
            return false;
        } else {
            if (due != m_RecheckAt.end()) m_RecheckAt.erase(due);
            m_RecheckAsked.erase(nAccountKey);
            for (auto it = m_EarlierRunOrders.begin(); it != m_EarlierRunOrders.end();)
                it = it->first.accountKey == nAccountKey ? m_EarlierRunOrders.erase(it) : std::next(it);
            CSettlement settlement;
            for (const auto& [nEntry, keys] : unlisted) bHeld |= SettleSend(nEntry, keys, settlement, lines);
            if (!settlement.Empty()) settlement.Commit(*this);
        }
    }
    if (!checking.empty()) PostListRefresh(2, true);
    for (const CString& line : checking) AddMessage(line, TRADE_MSG_ERROR, 1);
    if (lines.empty()) return bHeld;
    PostListRefresh(2, true);
    PostListRefresh(5, false);
    for (const CString& line : lines) AddMessage(line, TRADE_MSG_ERROR, 1);
    return bHeld;
}

bool CTradeBook::SettleSend(size_t nEntry, const std::vector<OrderFrontKey>& keys, CSettlement& settlement, std::vector<CString>& lines) {
    static const std::vector<CSendRecord::Item> kNoItems;
    const CSendRecord::Entry* pEntry = nEntry < m_EarlierSends.size() ? &m_EarlierSends[nEntry] : nullptr;
    const std::vector<CSendRecord::Item>& items = pEntry ? pEntry->items : kNoItems;
    const bool bAutomatic = pEntry && (pEntry->flags & CSendRecord::ENTRY_AUTOMATIC);
    // The record the entry fired (its stage moved in it), and whether every order the entry sent
    // or held is among those that never arrived: a firing held by a closed exchange is not.
    const CSendRecord::Item* pOrigin = nullptr;
    bool bWholeFiring = true;
    for (const CSendRecord::Item& item : items) {
        if ((item.list == BOOK_CONDITIONAL || item.list == BOOK_ARBITRAGE) && !item.before.empty() && !item.after.empty() &&
            StageOfImage(item, item.before) != StageOfImage(item, item.after))
            pOrigin = &item;
        if (item.list != BOOK_ORDERS || item.after.empty()) continue;
        const OrderRecord after = DecodedImage<OrderRecord>(item.after);
        bWholeFiring &= after.status == ORDER_SENT && std::find(keys.begin(), keys.end(), OrderFrontKey::Of(after)) != keys.end();
    }
    if (bAutomatic && pOrigin && bWholeFiring && PutBackFiring(*pOrigin, settlement)) {
        // As the settlement's entry has it: fired before, watching after.
        CSendRecord::Item putBack = *pOrigin;
        std::swap(putBack.before, putBack.after);
        for (const OrderFrontKey& key : keys) {
            const OrderRecord* o = FindFrontOrder(key);
            lines.emplace_back();
            FormatOrderMessage(*o, lines.back(), pOrigin->list == BOOK_ARBITRAGE ? "套利单委托未送达" : "条件单委托未送达", 0,
                               "程序退出前未送达交易前置, 已恢复监控, 条件满足时重新发出");
            m_Settled[key] = { *o, SETTLED_FIRING, putBack };
            settlement.Remove((int)(o - m_arOrders.GetData()));
        }
        return false;
    }
    bool bHeld = false;
    for (const OrderFrontKey& key : keys) {
        OrderRecord* o = FindFrontOrder(key);
        const int i = (int)(o - m_arOrders.GetData());
        const OrderRecord sent = *o;
        // The order as the entry had it before it went out.
        const CSendRecord::Item* pItem = nullptr;
        for (const CSendRecord::Item& item : items)
            if (item.list == BOOK_ORDERS && !item.after.empty() && !item.before.empty() && OrderFrontKey::Of(DecodedImage<OrderRecord>(item.after)).Names(sent))
                pItem = &item;
        const OrderRecord before = pItem ? DecodedImage<OrderRecord>(pItem->before) : OrderRecord {};
        lines.emplace_back();
        if (pItem && before.status == ORDER_WAIT_OPEN && RecordIdentity(before) == RecordIdentity(sent)) {
            // Sent from being held (an opening): held again, whatever fired it. The indexes it
            // keeps are the list's now, not the entry's.
            *o = before;
            o->originIndex = sent.originIndex;
            o->followUp = sent.followUp;
            FormatOrderMessage(*o, lines.back(), "等待开盘委托未送达", 0, "程序退出前未送达交易前置, 重新等待发出");
        } else if (bAutomatic) {
            o->status = ORDER_WAIT_OPEN;
            FormatOrderMessage(*o, lines.back(), "自动委托未送达", 0, "程序退出前未送达交易前置, 等待重新发出");
        } else {
            FormatOrderMessage(*o, lines.back(), "报单失败", 0, "程序退出前未送达交易前置, 未成交");
            m_Settled[key] = { sent, SETTLED_FAILED, {} };
            settlement.Remove(i);
            continue;
        }
        // It keeps the key it was sent with until it goes again: a return that comes late finds it.
        o->frontId = sent.frontId;
        o->sessionId = sent.sessionId;
        o->orderRef = sent.orderRef;
        m_Settled[key] = { sent, SETTLED_HELD, {} };
        settlement.Change(BOOK_ORDERS, i, sent);
        bHeld = true;
    }
    return bHeld;
}

namespace {

// The record as the firing left it, nothing moved since, back as it was before it fired.
template <class T>
bool PutBackRecord(CArray<T>& records, const CSendRecord::Item& origin, BYTE& dirty, CTradeBook::CSettlement& settlement) {
    const int i = FindNamed(records, origin);
    if (i < 0 || records[i].stage != DecodedImage<T>(origin.after).stage) return false;
    settlement.Change((OrderBookList)origin.list, i, records[i]);
    records[i] = DecodedImage<T>(origin.before);
    dirty = 1;
    return true;
}

}  // namespace

bool CTradeBook::PutBackFiring(const CSendRecord::Item& origin, CSettlement& settlement) {
    if (origin.list == BOOK_CONDITIONAL) return PutBackRecord(m_arConditional, origin, m_bConditionalDirty, settlement);
    return PutBackRecord(m_arArbitrage, origin, m_bArbitrageDirty, settlement);
}

int CTradeBook::TakeBackLateOrder(const OrderFrontKey& key, CString& said) {
    const auto it = m_Settled.find(key);
    if (it == m_Settled.end()) return -1;
    const SettledOrder settled = it->second;
    m_Settled.erase(it);
    OrderRecord order = settled.sent;
    order.status = ORDER_SENT;
    // What it doubles: what was sent in its place since, newest first; by its index, as the list
    // grows by the late order.
    int nDouble = -1;
    const auto newest = [&](auto&& doubles) {
        for (int i = m_arOrders.GetSize() - 1; i >= 0 && nDouble < 0; --i)
            if (!key.Names(m_arOrders[i]) && m_arOrders[i].status != ORDER_WAIT_OPEN && doubles(m_arOrders[i])) nDouble = i;
    };
    std::vector<BookRecordRef> refs;
    ConditionalOrderRecord conditional;
    ArbitrageOrderRecord arbitrage;
    bool bFiringBack = false;
    if (settled.how == SETTLED_FIRING) {
        // The record that fired it takes it back; put back to watching and not fired again since,
        // it stands as fired again, and sends nothing more.
        const CSendRecord::Item& origin = settled.origin;
        const int at = origin.list == BOOK_CONDITIONAL ? FindNamed(m_arConditional, origin) : FindNamed(m_arArbitrage, origin);
        if (at >= 0) {
            order.originIndex = (int16_t)at;
            const BYTE put = StageOfImage(origin, origin.after);
            if (origin.list == BOOK_CONDITIONAL && m_arConditional[at].stage == put) {
                conditional = m_arConditional[at];
                m_arConditional[at] = DecodedImage<ConditionalOrderRecord>(origin.before);
                m_bConditionalDirty = 1;
                refs.push_back({ BOOK_CONDITIONAL, at, &conditional });
                bFiringBack = true;
            } else if (origin.list == BOOK_ARBITRAGE && m_arArbitrage[at].stage == put) {
                arbitrage = m_arArbitrage[at];
                m_arArbitrage[at] = DecodedImage<ArbitrageOrderRecord>(origin.before);
                m_bArbitrageDirty = 1;
                refs.push_back({ BOOK_ARBITRAGE, at, &arbitrage });
                bFiringBack = true;
            }
            const BYTE originFlag = origin.list == BOOK_CONDITIONAL ? ORIGIN_CONDITIONAL : ORIGIN_ARBITRAGE;
            newest([&](const OrderRecord& o) {
                return (o.originFlags & originFlag) && o.originIndex == at && o.originStage == order.originStage && o.arbitrageLeg == order.arbitrageLeg;
            });
        }
    } else {
        const uint32_t identity = RecordIdentity(order);
        newest([&](const OrderRecord& o) { return RecordIdentity(o) == identity && o.createTime >= settled.sent.createTime; });
    }
    *AppendOrder() = order;
    const int nIndex = m_arOrders.GetSize() - 1;
    refs.push_back({ BOOK_ORDERS, nIndex });
    RecordSend(refs, true);
    CString detail;
    if (nDouble >= 0) detail.Format("程序退出前发出的委托迟到到达交易前置, 与%s的委托重复, 请立即核对处理", (const char*)OrderName(m_arOrders[nDouble]));
    else if (bFiringBack) detail = "程序退出前发出的委托迟到到达交易前置, 已不再重新发出";
    else detail = "程序退出前发出的委托迟到到达交易前置, 曾报未送达, 现已生效, 请核对";
    FormatOrderMessage(order, said, "报单迟到", 0, detail);
    return nIndex;
}

std::vector<int16_t> CTradeBook::TakeDueRechecks(int32_t now) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    std::vector<int16_t> due;
    for (const auto& [nKey, at] : m_RecheckAt)
        if (at <= now && m_RecheckAsked.insert(nKey).second) due.push_back(nKey);
    return due;
}

void CTradeBook::SayLoud(const char* pszText, const char* /*pszCaption*/) {
    SayInErrorLog(pszText);
}

void CTradeBook::OnOrderInsertRefused(const OrderRecord& order) {
    RemoveRefusedOrder({ 0, order.frontId, order.sessionId, order.orderRef }, nullptr);
}

void CTradeBook::OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFrontId,
                                    int32_t nSessionId) {
    if (!pInput) return;
    const int32_t nOrderRef = CtpPlainNumber(pInput->OrderRef, sizeof pInput->OrderRef);
    char detail[81] {};
    if (pInfo) CopyId(detail, pInfo->ErrorMsg, sizeof pInfo->ErrorMsg);
    RemoveRefusedOrder({ 0, nFrontId, nSessionId, nOrderRef }, detail);
}

void CTradeBook::RemoveRefusedOrder(const OrderFrontKey& key, const char* pszDetail) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const OrderRecord* r = FindFrontOrder(key);
    if (!r || r->orderNo != 0) return;
    const OrderRecord copy = *r;
    RemoveFailedOrder((int)(r - m_arOrders.GetData()), copy, pszDetail);
}

void CTradeBook::RemoveFailedOrder(int nIndex, const OrderRecord& order, const char* pszDetail) {
    CString line;
    FormatOrderMessage(order, line, "报单失败", 0, pszDetail);
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    if (nIndex >= 0 && nIndex < m_arOrders.GetSize()) {
        // The records after it move down: the send record names them by where they stand.
        RecordOrderRemoval(nIndex);
        m_arOrders.RemoveAt(nIndex);
    }
    m_bOrdersDirty = 1;
    if (order.originFlags & ORIGIN_ARBITRAGE) OnArbitrageLegFailed(order);
    lock.Unlock();
    PostListRefresh(2, true);
    AddMessage(line, 128, 1);
}
