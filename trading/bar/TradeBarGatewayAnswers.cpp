// The own gateway's answers about orders, fills and positions merged into the order book. An
// entry at 18 of a packet mirrors the record bytes from 14 on, so a record field at offset f sits
// at f + 4 of the packet. Each of the orders, fills and positions locks is taken for one step.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/SubscribedContracts.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/CtpValues.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"

namespace {

// Byte 14 of a record is its market character and the instrument id follows at 15, so bytes before
// 14 are not filled from the packet and are set by hand.
constexpr int kEntryRecordOffset = 14;  // record byte of the entry's first byte
// Holds only for fields at record offset 14 or later: 14 gives packet byte 18, the first of the
// entry, and a smaller offset would land in the packet's header.
constexpr int At(size_t recordOffset) { return (int)recordOffset - kEntryRecordOffset + GW_ANSWER_HEADER; }

// Clock time cut to 32 bits, the width of the records' time fields.
int32_t Now() { return (int32_t)platform::Now(); }

void LogShort(const BYTE* p, const GatewayAnswer& a) {
    char line[120];
    std::snprintf(line, sizeof line, "gateway packet dropped (short): type %04X, %u bytes", (unsigned)a.type, (unsigned)a.length);
    AppendLogLine(g_LogPath, line);
    (void)p;
}

// Overwrites the record from byte 14 on with nBytes of the entry. The caller must have checked
// that the packet holds the header plus nBytes, and must set fields such as the code and the id's
// closing zero afterwards, since the copy may run over them.
template <class Record> void CopyEntry(Record& r, const BYTE* p, int nBytes) {
    std::memcpy(reinterpret_cast<BYTE*>(&r) + kEntryRecordOffset, p + GW_ANSWER_HEADER, (size_t)nBytes);
}

// The contract of an entry's instrument id (31 bytes at the packet's offset 19); false when
// none is known. The code's first byte is the entry's market character either way.
bool ResolveEntryContract(const BYTE* p, CodeItem& code, CtpContract& contract) {
    // One byte longer than the field and zeroed, so an id that fills all 31 bytes still ends in a
    // zero.
    char id[32] {};
    std::memcpy(id, p + 19, 31);
    code = CodeItem {};
    code.key.market = p[18];
    code.index = -1;
    // On a miss the code keeps index -1 next to its market character, which later marks the record
    // as having no known contract.
    if (!FindCtpContractById(id, contract)) return false;
    code = contract.code;
    return true;
}

// A new order or fill record from the answer's entry: its account, the entry's bytes and the
// contract of its instrument; false when no contract is known.
template <class Record> bool FillNewEntry(Record& r, const BYTE* p, const GatewayAnswer& a, int nBytes) {
    // The contract is resolved from the packet, not from the record, so its result can be written
    // after the raw copy. A record is filled even when this returns false; the caller then reports
    // the unknown contract and keeps the record.
    CodeItem code;
    CtpContract contract;
    const bool bKnown = ResolveEntryContract(p, code, contract);
    r.accountSlot = a.slot;
    r.accountKey = a.key;
    CopyEntry(r, p, nBytes);
    r.code = code;
    // The gateway's 31 id bytes need not end in a zero, so the last byte of the field is given up
    // for one.
    r.instrumentId[sizeof r.instrumentId - 1] = 0;
    return bKnown;
}

// The length is bounded by the field, since an id of full length has no closing zero to stop at.
CString EntryInstrument(const BYTE* p) {
    const char* id = reinterpret_cast<const char*>(p + 19);
    return CString(id, (int)strnlen(id, 31));
}

// A difference of two lots fields the gateway sent, kept within the field.
int32_t LotsDifference(int32_t a, int32_t b) {
    // Subtracting in 64 bits keeps the step from overflowing: 2000000000 minus -2000000000 is
    // 4000000000, which is cut to 2147483647.
    return (int32_t)std::clamp<int64_t>((int64_t)a - b, INT32_MIN, INT32_MAX);
}

// Records count from 0, so in an answer of three the one numbered 2 is the last.
bool IsLastRecord(const GatewayAnswer& a) { return a.count == (int16_t)(a.record + 1); }

}  // namespace

// Ties the answer to the order still waiting under its local number. A good answer gives that
// order its number, status and time; a refused one marks it as an error. Only a good answer has
// its length checked, because only then are the fields from 18 on read here.
void CTradeBar::OnGatewayInsertAnswer(const BYTE* p, const GatewayAnswer& a) {
    if (a.Ok() && a.length < (DWORD)GW_INSERT_ANSWER_END) return LogShort(p, a);
    // Packets are held on this thread alone, so their list is looked at before the order book's
    // lock, which comes after it.
    bool bHeld = false;
    {
        CSingleLock held(&m_mtxHeldPackets, TRUE);
        bHeld = !m_lstHeldPackets.empty();
    }
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    // 1.
    int nIndex = -1;
    for (int i = 0; i < m_arOrders.GetSize(); ++i) {
        const OrderRecord& o = m_arOrders[i];
        // Only the low 16 bits of the reference travel, so 65541 is answered as 5. The time test
        // keeps out orders from before the current numbering, which may carry the same number.
        if ((WORD)o.orderRef == a.localNo && o.accountKey == a.key && IsSentUnanswered(o) && o.orderTime >= m_tNumberingStart) {
            nIndex = i;
            break;
        }
    }
    if (nIndex < 0) {
        lock.Unlock();
        LogError("Error:委托回报找不到原委托单!", 0, p, (int)a.length);
        PostListRefresh(2, true);
        return;
    }
    // This reference is good only while the lock is held and nothing is appended to the orders.
    OrderRecord& o = m_arOrders[nIndex];
    if (a.Ok()) {
        // 2.
        o.orderNo = GwGet<int32_t>(p, 18);
        o.status = (char)p[22];
        o.orderTime = GwGet<int32_t>(p, 23);
        const BYTE aux = p[8];
        // The gateway may change a close into a close of today's lots or back, so its flags are
        // taken over. They are ignored when they name no close or would turn a sell into a buy.
        if ((aux & (ORDER_CLOSE | ORDER_CLOSE_TODAY)) && aux != o.flags && ((aux ^ o.flags) & ORDER_SELL) == 0) o.flags = aux;
        // Number and market are copied out because the hook below can move the records, after
        // which o may point at freed memory.
        const int32_t nOrderNo = o.orderNo;
        const char market = o.market;
        OnOrderNumberKnown(m_arOrders[nIndex], nIndex);
        OrderRecord& r = m_arOrders[nIndex];  // the hook may have appended
        // Packets on hold for this number can find their order now. The replay is posted, so it
        // runs after this handler and not under the lock held here. The BYTE cast keeps a negative
        // market character from spilling into the key's half.
        if (bHeld) PostMessage(WM_GATEWAY_REPLAY, MAKEWPARAM((BYTE)market, (WORD)a.key), (LPARAM)nOrderNo);
        // An order that has reached a final status has nothing left to cancel at the open, so the
        // mark goes.
        if (IsFinalOrderStatus(r.status) && r.cancelMark == CANCEL_AT_OPEN) r.cancelMark = 0;
        CString text;
        FormatOrderMessage(r, text, "委托单已确认", 0, nullptr);
        AddMessage(text, TRADE_MSG_PLAIN, 0);
        // A second answer for the same order made a second record: it is emptied in place, so
        // that the records after it keep their indexes, and no list shows it.
        for (int i = nIndex + 1; i < m_arOrders.GetSize(); ++i) {
            OrderRecord& d = m_arOrders[i];
            if (d.accountKey == a.key && d.orderNo == nOrderNo && d.market == market) {
                d = OrderRecord {};
                // An index of -1 stands for no contract, as in ResolveEntryContract, so the
                // emptied record is not taken for the contract at index 0.
                d.code.index = -1;
                break;
            }
        }
    } else {
        // 3.
        o.status = ORDER_ERROR;
        m_bOrdersDirty = 1;
        // The error is reported without the orders lock. The records may change meanwhile, so o
        // must not be used past this point.
        lock.Unlock();
        ReportGatewayError(p, a);
        // Taken again so that the common end below has a lock to release.
        lock.Lock();
    }
    m_bOrdersDirty = 1;
    lock.Unlock();
    // 4.
    PostListRefresh(2, true);
}

// Settles a cancel request. The status the order had before the request is looked up by local
// number and account key, and is put back if the gateway refused.
void CTradeBar::OnGatewayCancelAnswer(const BYTE* p, const GatewayAnswer& a) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const DWORD nPriorKey = MakeAccountWord(a.localNo, (WORD)a.key);
    const auto prior = m_CancelPriorStatus.find(nPriorKey);
    const char nPrior = prior != m_CancelPriorStatus.end() ? prior->second : 0;
    // Erased whatever the outcome, so that a later cancel under the same number cannot pick up an
    // outdated status.
    if (prior != m_CancelPriorStatus.end()) m_CancelPriorStatus.erase(prior);
    // The newest order given the number: an older one may carry it from an earlier run or from
    // before the numbers wrapped.
    int nIndex = -1;
    for (int i = m_arOrders.GetSize() - 1; i >= 0; --i) {
        if ((WORD)m_arOrders[i].orderRef == a.localNo && m_arOrders[i].accountKey == a.key) {
            nIndex = i;
            break;
        }
    }
    if (nIndex < 0) {
        m_bOrdersDirty = 1;
        return;
    }
    OrderRecord& o = m_arOrders[nIndex];
    if (a.Ok()) {
        // Here the record field holds the low 16 bits of the order number: order 70000 comes back
        // as 4464. The status is left as it is; only the cancel time and the open mark change.
        if ((WORD)o.orderNo == a.record) {
            o.cancelTime = Now();
            if (o.cancelMark == CANCEL_AT_OPEN) o.cancelMark = 0;
            CString text;
            FormatOrderMessage(o, text, "撤单已确认", 0, nullptr);
            AddMessage(text, TRADE_MSG_PLAIN, 0);
        }
    } else {
        // The cancel was refused: the order is what it was before it.
        if (o.status == ORDER_CANCEL_WAIT && nPrior) o.status = nPrior;
        m_bOrdersDirty = 1;
        lock.Unlock();
        ReportGatewayError(p, a);
        lock.Lock();
    }
    m_bOrdersDirty = 1;
    lock.Unlock();
    PostListRefresh(2, true);
}

// Merges one order entry, from a list answer or a single report, into the orders. Returns 1 when
// the packet was put on hold and 0 when it is finished with. nAccount must not be negative, as
// only its upper end is checked.
LRESULT CTradeBar::OnGatewayOrderReport(int nAccount, GatewayDelivery& d, const GatewayAnswer& a) {
    const BYTE* p = d.pPacket.get();
    const BYTE nClass = a.Class();
    if (!a.Ok()) {
        ReportGatewayError(p, a);
        // A list can end on a failed record too, and without this the orders list would not be
        // refreshed for it.
        if (nClass == GW_CLASS_ORDERS && IsLastRecord(a)) PostListRefresh(2, true);
        return 0;
    }
    // 1.
    if (nClass != GW_CLASS_ORDERS) {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nAccount < m_arAccounts.GetSize()) {
            // The account is only marked, with a bit for the kind of report and the time; no query
            // is sent from here.
            m_arAccounts[nAccount].requeryFlags |= nClass == GW_CLASS_ORDER_ACCEPTED ? 2 : 4;
            m_arAccounts[nAccount].requeryTime = (uint32_t)Now();
        }
    }
    // 2.
    if (nClass == GW_CLASS_ORDERS && a.IsEnd()) {
        PostListRefresh(2, true);
        return 0;
    }
    if (a.length < (DWORD)(GW_ANSWER_HEADER + GW_ORDER_ENTRY)) {
        LogShort(p, a);
        return 0;
    }
    const int32_t nOrderNo = GwGet<int32_t>(p, At(offsetof(OrderRecord, orderNo)));
    const char entryStatus = (char)p[At(offsetof(OrderRecord, status))];
    const bool bAccepted = nClass == GW_CLASS_ORDER_ACCEPTED;
    // 3.
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    bool bUnconfirmed = false, bMatched = false;
    for (int i = 0; i < m_arOrders.GetSize(); ++i) {
        OrderRecord& o = m_arOrders[i];
        if (o.accountKey != a.key) continue;
        // An order that was sent but has no number yet may be the one this acceptance speaks of,
        // since the report can overtake the insert answer that brings the number.
        if (o.orderNo == 0 && o.status == ORDER_SENT && bAccepted) bUnconfirmed = true;
        // Number 0 means not yet numbered, so it must not count as a match.
        if (o.orderNo != nOrderNo || nOrderNo == 0) continue;
        const BYTE* pRecord = reinterpret_cast<const BYTE*>(&o) + kEntryRecordOffset;
        // The first 33 entry bytes take in the market and the instrument id. If they differ, the
        // number belongs to another order: both versions are logged and the search goes on, and
        // with no other match the entry becomes a new record.
        if (std::memcmp(pRecord, p + GW_ANSWER_HEADER, 33) != 0) {
            CString text;
            text.Format("出错: 委托号=%d, 委托回报与原委托不一致!", nOrderNo);
            LogError(text, 0, p + GW_ANSWER_HEADER, 45);
            LogBinaryLine(pRecord, 45);
            continue;
        }
        bMatched = true;
        const auto filled = [](char s) { return s == ORDER_FILLED || s == ORDER_PART_FILLED; };
        // A late acceptance must not undo a fill. If either side already shows a full or partial
        // fill, the record stays as it is, yet it counts as matched, so no second one is appended.
        if (!(bAccepted && (filled(entryStatus) || filled(o.status)))) {
            // Copying stops just before orderRef, so the order keeps its local reference, which
            // insert and cancel answers are matched by.
            const size_t from = offsetof(OrderRecord, orderNo), to = offsetof(OrderRecord, orderRef);
            const double dKnownPrice = o.fillPrice;
            std::memcpy(reinterpret_cast<BYTE*>(&o) + from, p + At(from), to - from);
            if (o.fillPrice == 0) o.fillPrice = dKnownPrice;  // a report without a price takes none away
            KeepLotsInRange(o);
            if (IsFinalOrderStatus(o.status) && o.cancelMark == CANCEL_AT_OPEN) o.cancelMark = 0;
            // The hook may append and move the records, so neither o nor the loop may go on after
            // it.
            OnOrderNumberKnown(o, i);
        }
        break;
    }
    // 4.
    if (!bMatched) {
        // Held once at most: a replayed packet arrives with nTimeHeld set and falls through to
        // become a new record, so it cannot circle forever.
        if (bUnconfirmed && d.nTimeHeld == 0) {
            // The held packets' lock comes before the orders lock, so the latter is let go before
            // the packet is put on hold.
            lock.Unlock();
            HoldGatewayPacket(d, MakeAccountWord(a.slot, (WORD)a.key), (char)p[18], nOrderNo);
            return 1;
        }
        OrderRecord& r = *AppendOrder();
        const bool bKnown = FillNewEntry(r, p, a, GW_ORDER_ENTRY);
        KeepLotsInRange(r);
        if (!bKnown) {
            CString text;
            text.Format("出错: 委托回报, 合约%s找不到对应的Lirano代码!", (const char*)EntryInstrument(p));
            AddMessage(text, TRADE_MSG_ERROR, 1);
        }
    }
    m_bOrdersDirty = 1;
    lock.Unlock();
    // 5.
    PostListRefresh(2, true);
    return 0;
}

// Handles a single fill report or one record of a fills list. It updates the order, adds the fill
// unless it is known, then runs the filled hook and refreshes. Each step locks on its own, so what
// later steps need is carried in local copies. Returns 1 only when the packet was put on hold.
LRESULT CTradeBar::OnGatewayFill(int nAccount, GatewayDelivery& d, const GatewayAnswer& a) {
    const BYTE* p = d.pPacket.get();
    const bool bReport = a.Class() == GW_CLASS_FILL;
    // Closes a fills list: kind 3 is redrawn from the records at hand, while kinds 1 and 4 need a
    // new query to the gateway.
    const auto endRecord = [&] {
        const int nShown = ShownListKind();
        if (nShown == 3) PostListRefresh(3, true);
        if (nShown == 1 || nShown == 4) {
            CSingleLock lock(&m_mtxAccounts, TRUE);
            if (nAccount < m_arAccounts.GetSize()) SendGatewayListQuery(m_arAccounts[nAccount], 1);
        }
        PostListRefresh(2, true);
    };
    if (!a.Ok()) {
        ReportGatewayError(p, a);
        if (!bReport && IsLastRecord(a)) endRecord();
        return 0;
    }
    // 1.
    if (!bReport && a.IsEnd()) {
        endRecord();
        return 0;
    }
    if (a.length < (DWORD)(GW_ANSWER_HEADER + GW_FILL_ENTRY)) {
        LogShort(p, a);
        return 0;
    }
    const char market = (char)p[18];
    // A negative count is taken as 0, so that subtracting it below cannot raise the remaining
    // lots.
    const int32_t nLots = std::max(0, GwGet<int32_t>(p, At(offsetof(FillRecord, lots))));
    const int32_t nTradeNo = GwGet<int32_t>(p, At(offsetof(FillRecord, tradeNo)));
    const int32_t nOrderNo = GwGet<int32_t>(p, At(offsetof(FillRecord, orderNo)));
    // A negative value means the packet gives no remainder, and step 3 then works one out from the
    // fill.
    const int32_t nRemaining = GwGet<int32_t>(p, At(offsetof(FillRecord, orderLotsRemaining)));
    const double dPrice = GwGet<double>(p, At(offsetof(FillRecord, price)));
    // 2.
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        // Only raised here, so a fill that arrives late does not pull the number back.
        if (nAccount < m_arAccounts.GetSize() && (uint32_t)nTradeNo > m_arAccounts[nAccount].lastFillNumber)
            m_arAccounts[nAccount].lastFillNumber = (uint32_t)nTradeNo;
    }
    // 3.
    int nMatched = -1;
    // A copy, because steps 4 and 5 look at the order after its lock is gone.
    OrderRecord matched;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        bool bUnconfirmed = false;
        for (int i = 0; i < m_arOrders.GetSize(); ++i) {
            const OrderRecord& o = m_arOrders[i];
            if (o.accountKey != a.key) continue;
            if (o.orderNo == 0 && o.status == ORDER_SENT) bUnconfirmed = true;
            // The market is compared as well, so equal order numbers on two markets are kept
            // apart.
            if (nOrderNo != 0 && o.orderNo == nOrderNo && o.market == market) {
                nMatched = i;
                break;
            }
        }
        if (nMatched >= 0) {
            OrderRecord& o = m_arOrders[nMatched];
            const int32_t n = o.lots;
            if (bReport && n == o.lotsFilled) {
                o.lotsRemaining = 0;
            } else if (nRemaining < 0) {
                // A fill price already known shows that earlier fills were subtracted. For 10
                // lots, a first fill of 3 leaves 10 - 3 = 7 and a next one of 2 leaves 7 - 2 = 5;
                // a fill of all 10 leaves 0.
                if (n == nLots) o.lotsRemaining = 0;
                else if (o.fillPrice != 0) o.lotsRemaining = LotsDifference(o.lotsRemaining, nLots);
                else o.lotsRemaining = LotsDifference(n, nLots);
                if (o.lotsRemaining < 0) o.lotsRemaining = 0;
            } else {
                o.lotsRemaining = nRemaining;
                // With 10 lots and 4 remaining, 6 are filled. A remainder larger than the order
                // says nothing usable about the fills, so the filled lots then stay.
                if (n >= nRemaining) o.lotsFilled = LotsDifference(n, nRemaining);
            }
            KeepLotsInRange(o);
            // Must come after the branches above, which read a price of 0 as no fill so far; set
            // earlier, the first fill would be counted as a later one.
            if (dPrice != 0) o.fillPrice = dPrice;
            o.systemNo = GwGet<int32_t>(p, At(offsetof(FillRecord, orderSystemNo)));
            if (bReport) {
                o.status = (char)p[At(offsetof(FillRecord, tasContract))];
                CString text;
                FormatOrderMessage(o, text, "成交回报", nLots, nullptr);
                AddMessage(text, TRADE_MSG_PLAIN, 1);
            }
            m_bOrdersDirty = 1;
            // Copied last, so that the copy has the new remaining lots, which decide about the
            // filled hook.
            matched = o;
        } else if (bUnconfirmed && bReport && d.nTimeHeld == 0) {
            // Waits for the insert answer as an order report does, and only for live reports.
            // Leaving before step 4 matters: the fill is not listed yet, so its replay is not
            // dropped as a duplicate.
            lock.Unlock();
            HoldGatewayPacket(d, MakeAccountWord(a.slot, (WORD)a.key), market, nOrderNo);
            return 1;
        }
    }
    // 4.
    {
        CSingleLock lock(&m_mtxFills, TRUE);
        for (const FillRecord& f : m_arFills) {
            // A fill is known by account, trade number and market together. One already listed
            // adds no record and ends the handling, so neither the hook nor the queries below run
            // for it.
            if (f.accountKey == a.key && f.tradeNo == nTradeNo && f.market == market) return 0;
        }
        FillRecord& r = *AppendFill();
        const bool bKnown = FillNewEntry(r, p, a, GW_FILL_ENTRY);
        // A report's byte at the TAS flag is its order's new status (taken above): the flag
        // comes from the order.
        if (bReport) r.tasContract = nMatched >= 0 && (matched.attributes & ORDER_ATTR_TAS) ? 1 : 0;
        KeepLotsInRange(r);
        if (!bKnown) {
            CString text;
            text.Format("查询成交明细有误: 合约%s找不到对应的Lirano代码!", (const char*)EntryInstrument(p));
            AddMessage(text, TRADE_MSG_ERROR, 1);
        }
    }
    if (nMatched >= 0 && matched.lotsRemaining == 0) {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        OrderRecord* pOrder = OrderAt(nMatched);
        // The orders were unlocked in between, so the record at the index is checked to be the
        // same order before the hook gets it.
        if (pOrder && pOrder->orderNo == matched.orderNo && pOrder->accountKey == matched.accountKey) OnOrderFilled(*pOrder);
    }
    // 5.
    if (bReport) {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nAccount < m_arAccounts.GetSize()) {
            AccountRecord& r = m_arAccounts[nAccount];
            // Tests the packet's own remainder. At 0 both lists are queried at once; otherwise the
            // account is only marked with the time, so a run of part fills does not send a query
            // for each.
            if (nRemaining == 0) {
                SendGatewayListQuery(r, 1);
                SendGatewayListQuery(r, 0);
            } else {
                r.requeryFlags |= 1;
                r.requeryTime = (uint32_t)Now();
            }
        }
        if (ShownListKind() == 3) PostListRefresh(3, true);
    }
    // 6.
    PostListRefresh(2, true);
    return 0;
}

// Rebuilds an account's positions record by record: record 0 clears them, later ones are merged or
// inserted, and listeners hear of it when the list is complete. The extended and the plain answer
// differ in layout and in how the end is told. Locks are taken in the order tables, positions,
// then fills or accounts.
void CTradeBar::OnGatewayPositions(const BYTE* p, const GatewayAnswer& a) {
    m_tLastGatewayPositions = Now();
    if (!a.Ok()) return;
    const WORD R = a.record;
    const bool bEnd = R == GW_END_RECORD || R == GW_END_RECORD_2;
    const bool bExtended = (a.type & GW_EXTENDED_POSITIONS) != 0;
    const bool bEntry = bExtended ? !bEnd : true;
    if (bEntry && a.length < (DWORD)(bExtended ? GW_EXTENDED_POSITION_END : GW_ANSWER_HEADER + GW_POSITION_ENTRY)) {
        // A plain "no positions" record carries no entry.
        if (bExtended || R != 0 || a.count != 0) return LogShort(p, a);
    }
    // Runs backwards because removing a record shifts those after it. The positions lock must be
    // held.
    const auto removeAll = [&] {
        for (int i = m_arPositions.GetSize() - 1; i >= 0; --i)
            if (m_arPositions[i].accountKey == a.key) m_arPositions.RemoveAt(i);
    };
    // Newest trade number among the account's fills, or 0 without any. It takes the fills lock
    // itself, so a caller must not come in with locks that are ordered after it.
    const auto lastTrade = [&] {
        CSingleLock fills(&m_mtxFills, TRUE);
        int32_t n = 0;
        for (const FillRecord& f : m_arFills)
            if (const int32_t t = f.tradeNo; f.accountKey == a.key && t > n) n = t;
        return n;
    };
    // Held to the end of the method, since contract.pContract is followed again when prices are
    // scaled.
    CInstrumentTablesReadLock tables;
    CodeItem code;
    CtpContract contract;
    bool bKnown = false;
    // Stays 0 when the variety is unknown, which switches off the average price formulas that
    // divide by it.
    double V = 0;
    FutVarityRecord variety {};
    // An empty plain answer has no entry to resolve, so the contract stays unknown.
    if (bEntry && !(R == 0 && a.count == 0 && !bExtended)) {
        bKnown = ResolveEntryContract(p, code, contract);
        const FutVarityRecord* pVariety = bKnown ? GetTradeVariety(contract.pContract) : nullptr;
        if (pVariety) {
            variety = *pVariety;
            V = pVariety->multiplier;
        }
    }
    const auto unknown = [&] {
        CString text;
        text.Format("查询持仓有误: 合约%s找不到对应的Lirano代码!", (const char*)EntryInstrument(p));
        AddMessage(text, TRADE_MSG_ERROR, 1);
    };
    // Uses the reference price while there is no last price. It gives 0 for an unknown contract,
    // whose pContract must not be followed.
    const auto contractPrice = [&]() -> double {
        if (!bKnown || !g_FuturesQuotes || contract.nIndex < 0) return 0;
        double price = g_FuturesQuotes[contract.nIndex].lastPrice;
        if (price == 0 && g_FuturesTable) price = g_FuturesTable[contract.nIndex].refPrice;
        return price / GetPriceDivisor(contract.pContract->decimals);
    };
    bool bChanged = false;
    {
        CSingleLock lock(&m_mtxPositions, TRUE);
        m_bPositionsDirty = 1;
        // In the extended form GW_END_RECORD clears the account's positions just as record 0 does,
        // while GW_END_RECORD_2 closes the list and keeps them.
        if (bExtended) {
            // 3.
            if (R == 0 || R == GW_END_RECORD) removeAll();
            if (!bEnd) {
                char id[32] {};
                std::memcpy(id, p + 19, 31);
                const char market = (char)p[18];
                // Bit 1 chooses the short half and bit 4 is the hedge mark: 5 is a short hedge
                // position, 4 a long one.
                const BYTE side = p[98];
                // For record 0 the search is skipped, as the account's positions have just been
                // removed.
                int nIndex = -1;
                // 4.
                for (int i = 0; R > 0 && i < m_arPositions.GetSize(); ++i) {
                    const PositionRecord& r = m_arPositions[i];
                    // The short bit is left out of the match, so the long and short entries of one
                    // contract meet in the same record.
                    if (r.accountKey == a.key && r.market == market && std::strncmp(r.instrumentId, id, 31) == 0 &&
                        (r.hedge & 4) == (side & 4)) {
                        nIndex = i;
                        break;
                    }
                }
                // 6.
                if (nIndex < 0) {
                    PositionRecord& r = *InsertPositionRecord(a.slot);
                    // The insert chooses the place, so the index is worked out from the address it
                    // returned.
                    nIndex = (int)(&r - m_arPositions.GetData());
                    r.accountSlot = a.slot;
                    r.accountKey = a.key;
                    r.code = code;
                    r.market = market;
                    std::memcpy(r.instrumentId, id, 30);
                    r.hedge = side & 4;
                    if (!bKnown) unknown();
                    else if (AddSubscribedContract(&code)) PostToMainFrame(WM_FRAME_COMMAND, 266, 0);
                }
                // 5.
                PositionRecord& r = m_arPositions[nIndex];
                // Fixed offsets, as this entry does not mirror the record: four lots fields from
                // 50, four doubles from 66, and the side byte at 98.
                const int32_t lots = GwGet<int32_t>(p, 50), closable = GwGet<int32_t>(p, 58);
                const double last = GwGet<double>(p, 90), profit = GwGet<double>(p, 74);
                if (!(side & 1)) {
                    r.longLots = lots;
                    r.longTodayLots = GwGet<int32_t>(p, 54);
                    r.longOpenAvgPrice = GwGet<double>(p, 66);
                    r.longMarkProfit = profit;
                    r.longFloatProfit = GwGet<double>(p, 82);
                    r.longClosable = closable;
                    r.longTodayClosable = GwGet<int32_t>(p, 62);
                    r.longFrozen = LotsDifference(lots, closable);
                    // The average is worked back from the profit: at a last price of 3500, a
                    // profit of 600, a multiplier of 10 and 2 lots, 600 / 10 / 2 = 30 gives 3470.
                    // The tests keep out a division by zero.
                    if (V > 0 && lots > 0) r.longAvgPrice = last - profit / V / lots;
                } else {
                    r.shortLots = lots;
                    r.shortTodayLots = GwGet<int32_t>(p, 54);
                    r.shortOpenAvgPrice = GwGet<double>(p, 66);
                    r.shortMarkProfit = profit;
                    r.shortFloatProfit = GwGet<double>(p, 82);
                    r.shortClosable = closable;
                    r.shortTodayClosable = GwGet<int32_t>(p, 62);
                    r.shortFrozen = LotsDifference(lots, closable);
                    // A short gains when the price falls, so the same figures give 3530.
                    if (V > 0 && lots > 0) r.shortAvgPrice = profit / V / lots + last;
                }
                KeepLotsInRange(r);
                r.lastPrice = last;
                // The half this packet did not bring counts with its stored value.
                r.markProfit = r.longMarkProfit + r.shortMarkProfit;
                r.updateTime = Now();
            }
            // 7.
            if (bEnd) {
                const int32_t n = lastTrade();
                // The answer shows every fill known by now, as a plain answer's record says.
                for (PositionRecord& r : m_arPositions)
                    if (r.accountKey == a.key) r.lastTradeNo = n;
                CSingleLock accounts(&m_mtxAccounts, TRUE);
                WORD nSlot = a.slot;
                const int i = FindAccount(nSlot, (WORD)a.key);
                if (i >= 0) m_arAccounts[i].lastFillNumber = (uint32_t)n;
                // Told once at the end of the list, so listeners do not see a half-built one.
                bChanged = true;
            }
        } else {
            int nIndex = -1;
            bool bDone = false;
            // Record 0 of an empty answer has no entry to read.
            const bool bHasEntry = a.length >= (DWORD)(GW_ANSWER_HEADER + GW_POSITION_ENTRY);
            char id[32] {};
            if (bHasEntry) std::memcpy(id, p + 19, 31);
            const char market = bHasEntry ? (char)p[18] : 0;
            const BYTE hedge = bHasEntry ? p[At(offsetof(PositionRecord, hedge))] : 0;
            if (R != 0) {
                // 1.
                for (int i = 0; i < m_arPositions.GetSize(); ++i) {
                    PositionRecord& r = m_arPositions[i];
                    if (r.accountKey != a.key || r.market != market || r.hedge != hedge || std::strncmp(r.instrumentId, id, 31) != 0)
                        continue;
                    const size_t from = offsetof(PositionRecord, longLots);
                    // An entry fills one side per packet. Long is taken if it has lots or today's
                    // lots, else short; only that 32-byte block is copied, so the other side keeps
                    // what an earlier packet brought.
                    const bool bLong = GwGet<int32_t>(p, At(from)) != 0 || GwGet<int32_t>(p, At(offsetof(PositionRecord, longTodayLots))) != 0;
                    const size_t blockFrom = bLong ? from : offsetof(PositionRecord, shortLots);
                    std::memcpy(reinterpret_cast<BYTE*>(&r) + blockFrom, p + At(blockFrom), 32);
                    KeepLotsInRange(r);
                    r.markProfit = r.longMarkProfit + r.shortMarkProfit;
                    r.lastPrice = contractPrice();
                    if (bKnown) MarkPositionToMarket(r, variety);
                    nIndex = i;
                    bDone = true;
                    break;
                }
            } else {
                // 2.
                removeAll();
                // A count of 0 reports no positions, so nothing is inserted and nIndex stays -1.
                if (a.count == 0) bDone = true;
            }
            if (!bDone) {
                // 3.
                PositionRecord& r = *InsertPositionRecord(a.slot);
                nIndex = (int)(&r - m_arPositions.GetData());
                r.accountSlot = a.slot;
                r.accountKey = a.key;
                CopyEntry(r, p, GW_POSITION_ENTRY);
                KeepLotsInRange(r);
                r.code = code;
                r.instrumentId[sizeof r.instrumentId - 1] = 0;
                if (!bKnown) {
                    unknown();
                } else {
                    r.lastPrice = contractPrice();
                    MarkPositionToMarket(r, variety);
                    if (AddSubscribedContract(&code)) PostToMainFrame(WM_FRAME_COMMAND, 266, 0);
                }
            }
            // 4.
            const int32_t n = lastTrade();
            // Remains 0 when the account is gone, and the plain count rule then applies below.
            BYTE brokerFlags = 0;
            {
                CSingleLock accounts(&m_mtxAccounts, TRUE);
                WORD nSlot = a.slot;
                const int i = FindAccount(nSlot, (WORD)a.key);
                if (i >= 0) {
                    m_arAccounts[i].lastFillNumber = (uint32_t)n;
                    brokerFlags = m_arAccounts[i].brokerFlags;
                }
            }
            if (nIndex >= 0 && nIndex < m_arPositions.GetSize()) {
                PositionRecord& r = m_arPositions[nIndex];
                r.lastTradeNo = n;
                r.updateTime = Now();
                // The closable lots from the book: the lookup needs only the account's key and
                // flags, so no accounts lock is held into the fills and orders locks it takes.
                AccountRecord who;
                who.accountKey = a.key;
                who.brokerFlags = brokerFlags;
                int32_t nLong = 0, nShort = 0, nLongToday = 0, nShortToday = 0;
                const CodeItem positionCode = r.code;
                GetClosablePosition(who, positionCode, nLong, nShort, nLongToday, nShortToday, &r);
                r.longClosable = nLong;
                r.shortClosable = nShort;
                r.longTodayClosable = nLongToday;
                r.shortTodayClosable = nShortToday;
            }
            // For these two flags the count runs two higher: a last record numbered 4 goes with a
            // count of 7 instead of 5.
            const int nLast = (brokerFlags == '!' || brokerFlags == 'H') ? R + 3 : R + 1;
            bChanged = a.count == 0 || a.count == nLast;
        }
    }
    if (bChanged) {
        // Called once the positions lock is released, so the handlers do not run under it; the
        // tables' read lock is still held. The base gets slot and key apart, the bar's own handler
        // the joined account word.
        CTradeBook::OnPositionsChanged(a.slot, (WORD)a.key, 0);
        OnPositionsChanged(MakeAccountWord(a.slot, (WORD)a.key), (WORD)a.key, 0);
    }
}
