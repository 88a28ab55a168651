// The CTP order and trade merges: returns and query rows become order and fill records, orders
// CTP refused leave the book, and each change is told to the message line and the lists.
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <vector>

#include "framework/ValueText.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentTables.h"
#include "trading/book/CtpValues.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"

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

bool SameAccountOrder(const OrderRecord& r, const AccountRecord& a) { return r.accountKey == a.accountKey; }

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

    // 2. The order of this account with the same reference, front and session.
    int nIndex = -1;
    for (int i = 0; i < m_arOrders.GetSize(); ++i) {
        const OrderRecord& r = m_arOrders[i];
        if (SameAccountOrder(r, *pAccount) && r.orderRef == nOrderRef && r.frontId == p->FrontID && r.sessionId == p->SessionID) {
            nIndex = i;
            break;
        }
    }

    bool bStatusChanged = true;
    bool bTradedChanged = false;
    if (nIndex >= 0) {
        // 3. Update.
        OrderRecord& r = m_arOrders[nIndex];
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
            // returns apply whenever they come.
            const bool bUnanswered = r.orderNo == 0 && (r.status == ORDER_SENT || r.status == ORDER_UNCONFIRMED);
            if (r.accountKey != nKey || !bUnanswered || r.frontId == 0 || (r.frontId == nFrontId && r.sessionId == nSessionId)) continue;
            if (!MarkNotListed(r)) continue;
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

bool IsUnanswered(const OrderRecord& o) { return o.orderNo == 0 && (o.status == ORDER_SENT || o.status == ORDER_UNCONFIRMED); }

template <class T>
T DecodedImage(const std::string& bytes) {
    T record;
    DecodeRecord((const BYTE*)bytes.data(), record);
    return record;
}

}  // namespace

bool CTradeBook::SettleEarlierRunOrders(int16_t nAccountKey) {
    std::vector<CString> lines;
    bool bHeld = false;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        // The account's orders of an earlier run the query did not list, by the entry that sent
        // them; the query has answered for each, listed or not, once.
        std::map<size_t, std::vector<NotListedKey>> unlisted;
        for (auto it = m_EarlierRunOrders.begin(); it != m_EarlierRunOrders.end();) {
            if (it->first.accountKey != nAccountKey) {
                ++it;
                continue;
            }
            if (const OrderRecord* o = FindSentOrder(it->first); o && IsUnanswered(*o)) unlisted[it->second].push_back(it->first);
            it = m_EarlierRunOrders.erase(it);
        }
        for (const auto& [nEntry, keys] : unlisted) {
            static const std::vector<CSendRecord::Item> kNoItems;
            const CSendRecord::Entry* pEntry = nEntry < m_EarlierSends.size() ? &m_EarlierSends[nEntry] : nullptr;
            const std::vector<CSendRecord::Item>& items = pEntry ? pEntry->items : kNoItems;
            const bool bAutomatic = pEntry && (pEntry->flags & CSendRecord::ENTRY_AUTOMATIC);
            // The firing's record, and whether none of its orders arrived.
            const CSendRecord::Item* pOrigin = nullptr;
            size_t nSent = 0;
            for (const CSendRecord::Item& item : items) {
                if ((item.list == BOOK_CONDITIONAL || item.list == BOOK_ARBITRAGE) && !item.before.empty() && !item.after.empty()) pOrigin = &item;
                if (item.list == BOOK_ORDERS && !item.after.empty() && DecodedImage<OrderRecord>(item.after).status == ORDER_SENT) ++nSent;
            }
            if (bAutomatic && pOrigin && keys.size() == nSent && PutBackFiring(*pOrigin)) {
                for (const NotListedKey& key : keys) {
                    OrderRecord* o = FindSentOrder(key);
                    if (!o) continue;
                    CString line;
                    FormatOrderMessage(*o, line, pOrigin->list == BOOK_ARBITRAGE ? "套利单委托未送达" : "条件单委托未送达", 0,
                                       "程序退出前未送达交易前置, 已恢复监控, 条件满足时重新发出");
                    lines.push_back(line);
                    const int i = (int)(o - m_arOrders.GetData());
                    RecordOrderRemoval(i);
                    m_arOrders.RemoveAt(i);
                }
                m_bOrdersDirty = 1;
                continue;
            }
            for (const NotListedKey& key : keys) {
                OrderRecord* o = FindSentOrder(key);
                if (!o) continue;
                const int i = (int)(o - m_arOrders.GetData());
                const OrderRecord sent = *o;
                // The order as the entry had it before it went out, when it was held.
                const CSendRecord::Item* pItem = nullptr;
                for (const CSendRecord::Item& item : items) {
                    if (item.list != BOOK_ORDERS || item.after.empty() || item.before.empty()) continue;
                    const OrderRecord after = DecodedImage<OrderRecord>(item.after);
                    if (after.frontId == key.frontId && after.sessionId == key.sessionId && after.orderRef == key.orderRef) pItem = &item;
                }
                const OrderRecord before = pItem ? DecodedImage<OrderRecord>(pItem->before) : OrderRecord {};
                CString line;
                if (pItem && before.status == ORDER_WAIT_OPEN && RecordIdentity(before) == RecordIdentity(sent)) {
                    *o = before;
                    FormatOrderMessage(*o, line, "等待开盘委托未送达", 0, "程序退出前未送达交易前置, 重新等待发出");
                } else if (bAutomatic) {
                    o->status = ORDER_WAIT_OPEN;
                    FormatOrderMessage(*o, line, "自动委托未送达", 0, "程序退出前未送达交易前置, 等待重新发出");
                } else {
                    FormatOrderMessage(*o, line, "报单失败", 0, "程序退出前未送达交易前置, 未成交");
                    lines.push_back(line);
                    RecordOrderRemoval(i);
                    m_arOrders.RemoveAt(i);
                    m_bOrdersDirty = 1;
                    continue;
                }
                lines.push_back(line);
                const BookRecordRef ref { BOOK_ORDERS, i, &sent };
                RecordSend(std::span(&ref, 1), bAutomatic);
                m_bOrdersDirty = 1;
                bHeld = true;
            }
        }
    }
    if (lines.empty()) return false;
    PostListRefresh(2, true);
    PostListRefresh(5, false);
    for (const CString& line : lines) AddMessage(line, TRADE_MSG_ERROR, 1);
    return bHeld;
}

namespace {

// The record as the firing left it, nothing moved since, back as it was before it fired, on record.
template <class T>
bool PutBackRecord(CTradeBook& book, T* r, const CSendRecord::Item& origin, BYTE& dirty) {
    const T after = DecodedImage<T>(origin.after);
    if (!r || RecordIdentity(*r) != origin.identity || r->stage != after.stage) return false;
    const T fired = *r;
    *r = DecodedImage<T>(origin.before);
    dirty = 1;
    book.RecordChange((OrderBookList)origin.list, origin.index, &fired, true);
    return true;
}

}  // namespace

bool CTradeBook::PutBackFiring(const CSendRecord::Item& origin) {
    if (origin.list == BOOK_CONDITIONAL) return PutBackRecord(*this, ConditionalAt(origin.index), origin, m_bConditionalDirty);
    return PutBackRecord(*this, ArbitrageAt(origin.index), origin, m_bArbitrageDirty);
}

void CTradeBook::OnOrderInsertRefused(const OrderRecord& order) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    for (int i = m_arOrders.GetSize() - 1; i >= 0; --i) {
        const OrderRecord& r = m_arOrders[i];
        if (r.orderRef == order.orderRef && r.frontId == order.frontId && r.sessionId == order.sessionId && r.orderNo == 0) {
            const OrderRecord copy = r;
            RemoveFailedOrder(i, copy, nullptr);
            return;
        }
    }
}

void CTradeBook::OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFrontId,
                                    int32_t nSessionId) {
    if (!pInput) return;
    const int32_t nOrderRef = CtpPlainNumber(pInput->OrderRef, sizeof pInput->OrderRef);
    char detail[81] {};
    if (pInfo) CopyId(detail, pInfo->ErrorMsg, sizeof pInfo->ErrorMsg);
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    for (int i = m_arOrders.GetSize() - 1; i >= 0; --i) {
        const OrderRecord& r = m_arOrders[i];
        if (r.orderRef == nOrderRef && r.frontId == nFrontId && r.sessionId == nSessionId && r.orderNo == 0) {
            const OrderRecord copy = r;
            RemoveFailedOrder(i, copy, detail);
            return;
        }
    }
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
