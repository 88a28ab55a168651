// The arbitrage (spread) orders the trade bar watches itself: both legs opened when the spread
// reaches its trigger, the spread's stops once both legs are filled, the bookkeeping as the leg
// orders progress, and the records the spread panel creates and changes.
#include <cstdio>
#include <cstring>

#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"

namespace {

constexpr double kSpreadTolerance = 1e-11;
enum : BYTE { ARB_SENT = 2, ARB_REPORTED = 3, ARB_FILLED = 4, ARB_CLOSE_SENT = 5, ARB_CLOSE_REPORTED = 6, ARB_CLOSED = 7 };
enum : BYTE { LEG_CANCELLED = 0x40, LEG_FILLED = 0x80 };
enum : BYTE { FIRED_OPEN = 8, FIRED_TRAILING = 1, FIRED_STOP_LOSS = 2, FIRED_TAKE_PROFIT = 4 };
constexpr BYTE kStopBits = STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT;
constexpr int kArbitrageList = 7;

// The close flag of a leg: close today is its own offset only on SHFE and INE.
BYTE CloseFlag(char market, bool bToday) { return bToday && ClosesTodaySeparately(market) ? ORDER_CLOSE_TODAY : ORDER_CLOSE; }

// The offset of a leg's opening order by the record's leg combination ("开 - 开", "平 - 平",
// "平今 - 平今", "平 - 平今", "平今 - 平", "平 - 开", "平今 - 开"): 0 open, 1 close, 2 close today.
int LegOffset(BYTE offsets, int nLeg) {
    static const BYTE kLegA[] = { 0, 1, 2, 1, 2, 1, 2 };
    static const BYTE kLegB[] = { 0, 1, 2, 2, 1, 0, 0 };
    if (offsets >= sizeof kLegA) return 0;
    return nLeg == 0 ? kLegA[offsets] : kLegB[offsets];
}

}  // namespace

// ---- The monitor ------------------------------------------------------------------------

void CTradeBar::CheckArbitrageOrders() {
    // The bookkeeping of the CTP threads changes records too: each record is tested under the lock.
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const int count = m_arArbitrage.GetSize();
    for (int i = 0; i < count && i < m_arArbitrage.GetSize(); ++i) CheckArbitrageOrder(i);
}

void CTradeBar::CheckArbitrageOrder(int i) {
    ArbitrageOrderRecord* r = &m_arArbitrage[i];
    // 1.
    if (r->stage & (STAGE_CANCELLED | STAGE_FINISHED)) return;
    WORD slot = r->accountSlot;
    const int nAccount = FindAccount(slot, (WORD)r->accountKey);
    r->accountSlot = slot;
    if (nAccount < 0) return;
    // A front on an earlier day than the book's would answer none of what it sends: it waits.
    if (EarlierFrontDay(m_arAccounts[nAccount]) != 0) return;
    // 2. The quotes and varieties of the legs stay beside the record, never in it.
    ConditionalQuote q[2];
    bool bQuoted = true;
    for (int n = 0; n < 2; ++n) {
        ArbitrageLeg& leg = r->leg[n];
        leg.bid = leg.ask = 0;
        if (bQuoted && ReadConditionalQuote(leg.code, q[n])) {
            leg.bid = q[n].bid;
            leg.ask = q[n].ask;
        } else {
            bQuoted = false;
        }
    }
    if (!bQuoted) return;
    // 3.
    const ArbitrageLeg& a = r->leg[0];
    const ArbitrageLeg& b = r->leg[1];
    const bool bShort = r->direction == 1;  // sold A, bought B
    const double opening = bShort ? a.bid - b.ask : a.ask - b.bid;
    const double closing = bShort ? a.ask - b.bid : a.bid - b.ask;
    BYTE reason = 0;
    const BYTE stage = r->stage & STAGE_NUMBER_MASK;
    if (stage == 0 || stage == 1) {
        if (!(r->flags & STOP_TRIGGER)) reason = FIRED_OPEN;
        else if (r->triggerAbove == 0 ? opening <= r->triggerSpread + kSpreadTolerance
                                      : opening >= r->triggerSpread - kSpreadTolerance)
            reason = FIRED_OPEN;
    } else if (r->stage == ARB_FILLED) {
        reason = CheckSpreadStops(*r, closing);
    }
    if (reason == 0) return;
    // 4.
    FireArbitrage(i, reason, q, nAccount);
}

BYTE CTradeBar::CheckSpreadStops(ArbitrageOrderRecord& r, double closing) {
    const bool bShort = r.direction == 1;
    const double d = r.trailDistance;
    if (r.flags & STOP_TRAILING) {
        if (!(r.flags & STOP_TRAIL_LEVEL_SET)) {
            r.flags |= STOP_TRAIL_LEVEL_SET;
            r.trailLevel = bShort ? r.entrySpread + d : r.entrySpread - d;
            m_bArbitrageDirty = 1;
        }
        if (bShort ? closing >= r.trailLevel : closing <= r.trailLevel) return FIRED_TRAILING;
        const double level = bShort ? closing + d : closing - d;
        if (bShort ? level < r.trailLevel : level > r.trailLevel) {
            r.trailLevel = level;
            m_bArbitrageDirty = 1;
        }
    }
    // Take profit first.
    if (r.flags & STOP_TAKE_PROFIT) {
        if (bShort ? closing <= r.takeProfitSpread + kSpreadTolerance : closing >= r.takeProfitSpread - kSpreadTolerance)
            return FIRED_TAKE_PROFIT;
    }
    if (r.flags & STOP_LOSS) {
        if (bShort ? closing >= r.stopLossSpread - kSpreadTolerance : closing <= r.stopLossSpread + kSpreadTolerance)
            return FIRED_STOP_LOSS;
    }
    return 0;
}

void CTradeBar::FireArbitrage(int i, BYTE reason, const ConditionalQuote (&q)[2], int nAccount) {
    ArbitrageOrderRecord* r = &m_arArbitrage[i];
    m_bArbitrageDirty = 1;
    // A link that is down leaves the record as it is: it fires again on a later quote.
    if (CheckGatewayLink(m_arAccounts[nAccount]) != 0) return;
    const ArbitrageOrderRecord before = *r;
    const bool bOpening = reason == FIRED_OPEN;
    if (bOpening) {
        r->openTime = StampedNow();
        r->stage = ARB_SENT;
    } else {
        r->closeTime = StampedNow();
        r->stage = ARB_CLOSE_SENT;
        r->closeReason = reason;
    }
    // Copied out: a leg that fails leaves the orders list, not this list, but stay safe.
    const ArbitrageOrderRecord record = *r;
    // Both legs go out as one firing, on record together with the record's new stage.
    OrderRecord legs[2];
    for (int n = 0; n < 2; ++n) {
        const ArbitrageLeg& leg = record.leg[n];
        OrderRecord order {};
        order.code = leg.code;
        order.code.selector = 0;
        order.accountSlot = record.accountSlot;
        order.accountKey = record.accountKey;
        order.market = (char)leg.code.key.market;
        std::memcpy(order.instrumentId, leg.instrumentId, sizeof order.instrumentId);
        order.instrumentId[sizeof order.instrumentId - 1] = 0;
        order.lots = leg.ratio * record.copies;
        order.decimals = leg.decimals;
        order.originFlags = ORIGIN_ARBITRAGE;
        order.arbitrageLeg = (BYTE)n;
        order.originIndex = (int16_t)i;
        order.originStage = record.stage;
        // Leg A buys the spread's way (direction 0 buys A); leg B takes the other side.
        bool bSell = (record.direction == 1) == (n == 0);
        if (!bOpening) bSell = !bSell;
        order.flags = bSell ? ORDER_SELL : 0;
        if (bOpening) {
            const int offset = LegOffset(record.offsets, n);
            if (offset != 0) order.flags |= CloseFlag(order.market, offset == 2);
        } else {
            order.flags |= CloseFlag(order.market, true);
        }
        const FutVarityRecord* pVariety = q[n].pContract ? GetTradeVariety(q[n].pContract) : nullptr;
        order.price = MarketPrice(order.market, !bSell, q[n], pVariety);
        order.createTime = StampedNow();
        legs[n] = order;
    }
    AppendAndSend(legs, { BOOK_ARBITRAGE, i, &before }, nAccount);
    if (ShownListKind() == kArbitrageList) PostListRefresh(kArbitrageList, true);
}

// ---- Bookkeeping of the leg orders --------------------------------------------------------

void CTradeBar::UpdateArbitrageFromOrder(int nIndex, bool bFilled) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const OrderRecord* o = OrderAt(nIndex);
    if (!o || o->arbitrageLeg > 1) return;
    ArbitrageOrderRecord* r = ArbitrageAt(o->originIndex);
    if (!r) return;
    const int n = o->arbitrageLeg;
    m_bArbitrageDirty = 1;
    const BYTE stage = r->stage & STAGE_NUMBER_MASK;
    if (!bFilled) {
        const bool bOpening = o->originStage == ARB_SENT;
        if (!bOpening && o->originStage != ARB_CLOSE_SENT) return;
        // The record is packed: its fields are reached by name, never through a pointer.
        const int32_t number = bOpening ? r->openOrderNo[n] : r->closeOrderNo[n];
        if (number != o->orderNo) {
            if (bOpening) r->openOrderNo[n] = o->orderNo;
            else r->closeOrderNo[n] = o->orderNo;
            const bool bBoth = bOpening ? r->openOrderNo[0] != 0 && r->openOrderNo[1] != 0
                                        : r->closeOrderNo[0] != 0 && r->closeOrderNo[1] != 0;
            if (bBoth && r->stage == o->originStage) ++r->stage;
        }
        // A leg that ends cancelled, whenever that is reported, leaves the spread one-legged.
        if (o->status == ORDER_PART_CANCELLED || o->status == ORDER_CANCELLED) MarkLegEnded(*r, *o);
    } else if (stage == ARB_SENT || stage == ARB_REPORTED || stage == ARB_CLOSE_SENT || stage == ARB_CLOSE_REPORTED) {
        const bool bOpening = stage <= ARB_REPORTED;
        r->legState[n] |= LEG_FILLED;
        r->legRemaining[n] = o->lotsRemaining;
        if (bOpening) r->openFillPrice[n] = o->fillPrice;
        else r->closeFillPrice[n] = o->fillPrice;
        const double p0 = bOpening ? r->openFillPrice[0] : r->closeFillPrice[0];
        const double p1 = bOpening ? r->openFillPrice[1] : r->closeFillPrice[1];
        const bool bBoth = r->legRemaining[0] == 0 && r->legRemaining[1] == 0 && p0 != 0 && p1 != 0;
        if (bBoth && r->stage == ARB_REPORTED) {
            r->entrySpread = p0 - p1;
            r->stage = (BYTE)((r->flags & kStopBits) ? ARB_FILLED : (ARB_FILLED | (int)STAGE_FINISHED));
        } else if (bBoth && r->stage == ARB_CLOSE_REPORTED) {
            r->stage = (BYTE)(ARB_CLOSED | (int)STAGE_FINISHED);
        }
    }
    if (ShownListKind() == kArbitrageList) PostListRefresh(kArbitrageList, true);
}

void CTradeBar::MarkLegEnded(ArbitrageOrderRecord& r, const OrderRecord& order) {
    const int n = order.arbitrageLeg & 1;
    if (r.legState[n] & LEG_CANCELLED) return;
    r.legState[n] |= LEG_CANCELLED;
    m_bArbitrageDirty = 1;
    // Nothing is closed or sent again: the user must know the spread stands on one leg.
    CString text;
    text.Format("套利单%s腿 %.31s 未能成交(已撤单或被拒绝), 套利成为单腿, 请手动处理!", n == 0 ? "A" : "B", order.instrumentId);
    AddMessage(text, TRADE_MSG_ERROR, 1);
}

void CTradeBar::OnArbitrageLegFailed(const OrderRecord& order) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    if (ArbitrageOrderRecord* r = ArbitrageAt(order.originIndex)) MarkLegEnded(*r, order);
    if (ShownListKind() == kArbitrageList) PostListRefresh(kArbitrageList, true);
}

// ---- Records from the spread panel --------------------------------------------------------

void CTradeBar::PlaceArbitrageFromPanel(int nAccount, int nCopies) {
    const SpreadPanelOrder& s = m_SpreadOrder;
    if (nAccount < 0 || nAccount >= m_arAccounts.GetSize()) return;
    const AccountRecord& account = m_arAccounts[nAccount];
    for (const ArbitrageLeg& leg : s.leg) {
        if (!account.HasTradingCode(leg.code.key.market)) {
            LogError("该帐户无交易编码! 如帐户分组中某帐户新开通交易编码,需重新建立分组!");
            return;
        }
    }
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        m_bArbitrageDirty = 1;
        ArbitrageOrderRecord* r = AppendArbitrage();
        r->createTime = StampedNow();
        r->flags = s.nFlags;
        r->triggerSpread = s.dTriggerSpread;
        r->triggerAbove = s.nTriggerDirection;
        for (int n = 0; n < 2; ++n) {
            r->leg[n] = s.leg[n];
            // Only the contract's own fields travel: the slots are filled on every pass.
            r->leg[n].varietySlot = 0;
            r->leg[n].quoteSlot = 0;
            std::memset(r->leg[n].reserved72, 0, sizeof r->leg[n].reserved72);
        }
        r->accountSlot = (uint16_t)nAccount;
        r->accountKey = account.accountKey;
        r->direction = s.nDirection;
        r->offsets = s.nOffsets;
        r->copies = nCopies;
        r->trailDistance = s.dTrailDistance;
        r->stopLossSpread = s.dStopLossSpread;
        r->takeProfitSpread = s.dTakeProfitSpread;
        r->spreadDecimals = s.nDecimals;
        RecordChange(BOOK_ARBITRAGE, m_arArbitrage.GetSize() - 1);
    }
    SubscribeOrderBookContracts(kArbitrageList);
    if (m_PanelOrder.nAction == 1) CheckArbitrageOrders();
}

void CTradeBar::ModifyArbitrageFromPanel() {
    const SpreadPanelOrder& s = m_SpreadOrder;
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    m_bArbitrageDirty = 1;
    ArbitrageOrderRecord* r = ArbitrageAt(s.nModifiedIndex);
    if (!r || r->stage >= STAGE_CANCELLED) {
        lock.Unlock();
        AfxMessageBox("套利单已经撤单或完成, 不能再修改!");
        return;
    }
    const ArbitrageOrderRecord before = *r;
    const BYTE nOldFlags = r->flags;
    const double dOldDistance = r->trailDistance;
    // The trailing level and its initialised bit stay with the record; the panel owns the rest.
    r->flags = (BYTE)((nOldFlags & STOP_TRAIL_LEVEL_SET) | (s.nFlags & 0x0F));
    r->triggerSpread = s.dTriggerSpread;
    r->triggerAbove = s.nTriggerDirection;
    r->direction = s.nDirection;
    r->offsets = s.nOffsets;
    r->copies = s.nCopies;
    r->trailDistance = s.dTrailDistance;
    r->stopLossSpread = s.dStopLossSpread;
    r->takeProfitSpread = s.dTakeProfitSpread;
    r->spreadDecimals = s.nDecimals;
    if ((s.nFlags & STOP_TRAILING) && (!(nOldFlags & STOP_TRAILING) || s.dTrailDistance != dOldDistance))
        r->flags &= (BYTE)~STOP_TRAIL_LEVEL_SET;
    RecordChange(BOOK_ARBITRAGE, s.nModifiedIndex, &before);
    lock.Unlock();
    CheckArbitrageOrders();
}
