// The conditional orders the trade bar watches itself: trigger orders, the stops of filled
// orders and positions, and roll orders; the bookkeeping as their orders progress, the manual
// close, the stop setting of an order or a position and the quotes the order book needs.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarIds.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"

using namespace tradebar;

namespace {

// Slack for the trigger, take-profit and stop-loss comparisons. A quoted price is an integer word
// divided into a double, so a price equal to the set one may differ in its last bits and must
// still count as reached.
constexpr double kPriceTolerance = 1e-11;
constexpr int kOptionHotKeysOnly = 14;     // one-key trading by hot keys only: no strip prices
enum { QUOTE_UPPER_LIMIT_WORD = 19, QUOTE_LOWER_LIMIT_WORD = 21 };
constexpr UINT kFrameRequestQuotes = 266;  // the frame asks for the subscribed contracts' quotes
// One of these is the reason of a firing: CheckConditionalOrder picks it, FireConditional logs it
// and, for a stop, keeps it in closeReason.
enum : BYTE { FIRED_TRAILING = 1, FIRED_STOP_LOSS = 2, FIRED_TAKE_PROFIT = 4, FIRED_TRIGGER = 8 };
// The first bit goes into the status of the record's own order, the second into closeState. The
// second also keeps a cancelled close from advancing to its reported stage.
enum : BYTE { STATUS_CANCELLED_BIT = 0x40, CLOSE_CANCELLED_BIT = 0x40 };
// The bits that need watching after a fill. STOP_TRIGGER and STOP_FROM_FILL are not among them, so
// a filled record with only those is finished.
constexpr BYTE kStopBits = STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT;

// The cast matters where char is signed: a market code above 127 would compare as negative and be
// taken for a stock market.
bool IsFuturesMarket(char market) { return (BYTE)market >= '0'; }

// A line of the day's conditional log. The file follows the date of each line: a line written
// after midnight goes to the new day's file.
void WriteCfLog(const CString& text) {
    struct tm t {};
    platform::LocalTime(platform::Now(), &t);
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2025 arrives as 125, 2, 5 and gives
    // 20250305Cf.txt.
    g_CfLogPath.Format("%s%04d%02d%02dCf.txt", g_TradeDir.c_str(), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    AppendLogLine(g_CfLogPath, text.c_str());
}

void LogStopLine(const char* pszTitle, int nIndex, const OrderRecord& o, double dLast) {
    CString line;
    line.Format("%s: Num=%d TriType=%x Zz=%0.2f Zs=%0.2f Hl=%0.2f Zzzs=%0.2f Hq=%0.2f", pszTitle, nIndex, o.stopFlags,
                o.trailDistance, o.stopLossPrice, o.takeProfitPrice, o.trailLevel, dLast);
    WriteCfLog(line);
}

}  // namespace

// ---- The quote of a record's contract --------------------------------------------------

bool CTradeBar::ReadConditionalQuote(CodeItem& code, ConditionalQuote& q) {
    // Cleared first, so a failed read leaves zeros and a null pContract instead of the previous
    // contract's values.
    q = ConditionalQuote {};
    if (!ResolveContinuousContract(&code)) return false;
    if (!FindInstrument(&code, false)) return false;
    // Taken after the lookups, because the index a record carries may be an old cached one. It
    // still has to pass the range test of its table below.
    const int index = code.index;
    const int32_t* word = nullptr;
    double divisor = 1;
    if (IsFuturesMarket(code.key.market)) {
        if (!g_FuturesQuotes || !g_FuturesContracts || index < 0 || index >= g_FuturesCount) return false;
        word = g_FuturesQuotes[index].word;
        divisor = GetPriceDivisor(g_FuturesContracts[index].decimals);
        // Set for futures only. For a stock it stays null, and the callers then have no variety
        // and no price tick.
        q.pContract = &g_FuturesContracts[index];
    } else {
        if (!g_StockQuotes || index < 0 || index >= g_StockCount) return false;
        word = g_StockQuotes[index].word;
        divisor = GetStockPriceDivisor(code.key.market);
    }
    // Present: a quote has arrived and it has a last price.
    if ((word[QUOTE_STAMP] & 0xFFFF) == 0 || word[QUOTE_LAST_PRICE] == 0) return false;
    // A zero divisor would turn the integer words into infinities that pass every price test on
    // one side.
    if (divisor == 0) divisor = 1;
    // With a divisor of 10, the word 35205 becomes 3520.5.
    q.last = word[QUOTE_LAST_PRICE] / divisor;
    q.bid = word[QUOTE_BID_PRICE] / divisor;
    q.ask = word[QUOTE_ASK_PRICE] / divisor;
    q.upper = word[QUOTE_UPPER_LIMIT_WORD] / divisor;
    q.lower = word[QUOTE_LOWER_LIMIT_WORD] / divisor;
    return true;
}

double CTradeBar::MarketPrice(char market, bool bBuy, const ConditionalQuote& q, const FutVarityRecord* pVariety) {
    // Only SHFE and INE take no market orders: a limit through the best opposite price instead.
    if (!ClosesTodaySeparately(market)) return 0;
    // Without a variety there is no tick to step by, so the day's limit price on the order's side
    // serves as the limit.
    if (!pVariety) return bBuy ? q.upper : q.lower;
    double price = bBuy ? q.ask : q.bid;
    // An empty opposite side of the book quotes 0, and the last price then takes its place.
    if (price == 0) price = q.last;
    // With g_ShfeDots 5 and a tick of 1, a buy against an ask of 3520 goes out at 3525 and a sell
    // against a bid of 3519 at 3514.
    const double overshoot = g_ShfeDots * pVariety->priceTick;
    price += bBuy ? overshoot : -overshoot;
    // A limit missing from the quote (0) bounds nothing.
    if (q.lower > 0 && price < q.lower) price = q.lower;
    // With an upper limit of 3523 the buy at 3525 is cut to 3523, as the exchange rejects prices
    // outside the day's limits.
    if (q.upper > 0 && price > q.upper) price = q.upper;
    return price;
}

// ---- The quote tick ---------------------------------------------------------------------

void CTradeBar::OnQuoteTick() {
    RefreshOrderPanelQuote();
    RefreshQuickPanelQuote();
    // The records are checked on every tick, whichever panel is showing. Only the strip refresh
    // below depends on a window being visible.
    CheckConditionalOrders();
    CheckArbitrageOrders();
    if (g_OneKeyMode && !g_TradeBaseOptions[kOptionHotKeysOnly] && m_hWnd) {
        const HWND hStrip = ::GetDlgItem(m_hWnd, IDC_ONE_KEY_BUY);
        if (hStrip && ::IsWindowVisible(hStrip)) RefreshOneKeyStrip();
    }
}

// ---- The monitor ------------------------------------------------------------------------

void CTradeBar::CheckConditionalOrders() {
    // The bookkeeping of the CTP threads changes records too: each record is tested under the lock.
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    // The count is fixed before the pass, so a record appended during it waits for the next check.
    // The second test in the loop covers an array that has become shorter.
    const int count = m_arConditional.GetSize();
    bool bMoved = false;
    for (int i = 0; i < count && i < m_arConditional.GetSize(); ++i) {
        // Kept by value and compared by index afterwards, so no pointer into the array has to
        // survive the check.
        const BYTE stage = m_arConditional[i].stage;
        CheckConditionalOrder(i);
        if (i < m_arConditional.GetSize() && m_arConditional[i].stage != stage) bMoved = true;
    }
    // A record that fired shows its new stage: a position stop's record hears of its orders no more.
    if (bMoved) PostListRefresh(5, false);
}

void CTradeBar::CheckConditionalOrder(int i) {
    // The tests run from cheap to costly: stage, account, quote, price. Each early return before a
    // firing leaves the stage as it was, so the record is simply looked at again on the next tick.
    ConditionalOrderRecord* r = &m_arConditional[i];
    // 1.
    if (r->stage & (STAGE_CANCELLED | STAGE_FINISHED)) return;
    // A roll record sends one order and only from stage 0. Past that stage it has no price to
    // watch.
    if (r->kind == COND_KIND_ROLL && r->stage != 0) return;
    if (r->stage == COND_POSITION_FIRED) return;
    // The lookup works on a local slot that is stored back, so the record keeps whatever slot it
    // leaves there.
    WORD slot = r->order.accountSlot;
    const int nAccount = FindAccount(slot, (WORD)r->order.accountKey);
    r->order.accountSlot = slot;
    if (nAccount < 0) return;
    // A front on an earlier day than the book's would answer none of what it sends: it waits.
    if (EarlierFrontDay(m_arAccounts[nAccount]) != 0) return;
    // 2.
    ConditionalQuote q;
    // The record's own code is passed, so what the lookups update in it stays with the record for
    // the next tick.
    if (!ReadConditionalQuote(r->order.code, q)) return;
    const FutVarityRecord* pVariety = q.pContract ? GetTradeVariety(q.pContract) : nullptr;
    const char market = r->order.market;
    // 3.
    if (r->kind == COND_KIND_ROLL) {
        // A roll order has no price condition: it goes out on the first tick with a usable quote
        // of the new contract and a working link.
        if (CheckGatewayLink(m_arAccounts[nAccount]) != 0) return;
        // On these markets the limit is built from the variety's tick. The roll waits for the
        // variety rather than going out at the day's limit price.
        if (ClosesTodaySeparately(market) && !pVariety) return;
        OrderRecord order = r->order;
        PrepareSentCopy(order, i, COND_SENT);
        order.price = MarketPrice(market, !(order.flags & ORDER_SELL), q, pVariety);
        // Copied before the stage changes, so that the firing's entry holds the record as it was
        // while waiting.
        const ConditionalOrderRecord before = *r;
        // The stage moves before the order is sent, because UpdateConditionalFromOrder advances
        // only a record it finds in COND_SENT.
        r->stage = COND_SENT;
        m_bConditionalDirty = 1;
        AppendAndSend(std::span(&order, 1), { BOOK_CONDITIONAL, i, &before }, nAccount);
        return;
    }
    // 4.
    const double P = q.last;
    BYTE reason = 0;
    // In these two stages the record still waits for its trigger price. In COND_FILLED its
    // position is open and the stops are watched. Any other stage is waiting for an order, and a
    // price means nothing to it.
    if (r->stage == 0 || r->stage == 1) {
        if (!(r->order.stopFlags & STOP_TRIGGER)) return;
        // With triggerAbove 0 and a trigger price of 3500 the record fires at 3500 and 3499 but
        // not at 3501. With any other triggerAbove it fires at 3500 and 3501 but not at 3499.
        if (r->triggerAbove == 0 ? P <= r->triggerPrice + kPriceTolerance : P >= r->triggerPrice - kPriceTolerance)
            reason = FIRED_TRIGGER;
    } else if (r->stage == COND_FILLED) {
        reason = CheckStops(i, *r, P);
    } else {
        return;
    }
    if (reason == 0) return;
    // 5.
    FireConditional(i, reason, q, pVariety, nAccount);
}

// Returns the first stop that is reached, in the order trailing, take profit, stop loss, or 0. It
// also moves the trailing level, so it changes the record even when nothing fires.
BYTE CTradeBar::CheckStops(int i, ConditionalOrderRecord& r, double P) {
    OrderRecord& o = r.order;
    // The flags are those of the order that opened the position: a buy is a long position, whose
    // stops lie below the price and whose profit lies above.
    const bool bLong = !(o.flags & ORDER_SELL);
    // a.
    if (o.stopFlags & STOP_TRAILING) {
        const double d = o.trailDistance;
        // The bit makes the level start from the fill price just once. Without it each tick would
        // throw away the progress the level has made.
        if (!(o.stopFlags & STOP_TRAIL_LEVEL_SET)) {
            o.stopFlags |= STOP_TRAIL_LEVEL_SET;
            o.trailLevel = bLong ? o.fillPrice - d : o.fillPrice + d;
            m_bConditionalDirty = 1;
            LogStopLine("ZzMonitorBegin", i, o, P);
        }
        // The level is tested before it is moved. For a long filled at 3500 with a distance of 20
        // it starts at 3480. A price of 3510 lifts it to 3490, 3505 leaves it there since 3485 is
        // lower, and 3490 fires.
        if (bLong ? P <= o.trailLevel : P >= o.trailLevel) return FIRED_TRAILING;
        const double level = bLong ? P - d : P + d;
        // The level moves only towards profit: up for a long, down for a short.
        if (bLong ? level > o.trailLevel : level < o.trailLevel) {
            o.trailLevel = level;
            m_bConditionalDirty = 1;
            LogStopLine("ZzNewZsprice", i, o, P);
        }
    }
    // b. Take profit first. A stop whose bit is clear is not tested: its price is 0.
    if (o.stopFlags & STOP_TAKE_PROFIT) {
        if (bLong ? P >= o.takeProfitPrice - kPriceTolerance : P <= o.takeProfitPrice + kPriceTolerance)
            return FIRED_TAKE_PROFIT;
    }
    if (o.stopFlags & STOP_LOSS) {
        // A long with a stop loss of 3480 fires at 3480 or below, a short with the same price at
        // 3480 or above.
        if (bLong ? P <= o.stopLossPrice + kPriceTolerance : P >= o.stopLossPrice - kPriceTolerance) return FIRED_STOP_LOSS;
    }
    return 0;
}

void CTradeBar::FireConditional(int i, BYTE reason, const ConditionalQuote& q, const FutVarityRecord* pVariety, int nAccount) {
    ConditionalOrderRecord* r = &m_arConditional[i];
    const double P = q.last;
    // A record that cannot send is tested again on every quote; its firing is logged once.
    const int32_t created = r->createTime;
    // insert reports true only the first time. The creation time is in the key so that another
    // record at the same index still gets its own line.
    if (m_CfLoggedFirings.insert({i, created}).second) {
        CString line;
        line.Format("!!!!Triggered: Num=%d TriType=%x Zz=%0.2f Zs=%0.2f Hl=%0.2f Zzzs=%0.2f Hq=%0.2f cHowdo=%x", i,
                    r->order.stopFlags, r->order.trailDistance, r->order.stopLossPrice, r->order.takeProfitPrice,
                    r->order.trailLevel, P, reason);
        WriteCfLog(line);
    }
    m_bConditionalDirty = 1;
    if (P < 0) {
        AddMessage("Error: TriggerCheck pos 123!", 0, 0);
        return;
    }
    // The return comes before any stage change. The record stays on watch and fires on a later
    // tick if its condition still holds.
    if (CheckGatewayLink(m_arAccounts[nAccount]) != 0) return;
    const char market = r->order.market;
    const bool bShfe = ClosesTodaySeparately(market);
    // No limit can be stepped from the best price without the tick, so the firing waits here too.
    // CloseConditionalOrder does not wait and takes the day's limit price instead.
    if (bShfe && !pVariety) return;
    const int32_t nToday = r->order.cancelTime;   // a position stop keeps today's lots here
    const int32_t nWhole = r->order.createTime;   // and the whole side here
    // Not only on SHFE and INE: elsewhere the one close order would ask for no lots at all.
    if (r->kind == COND_KIND_POSITION_STOP && nWhole < 1) return;
    // The record as it watched, for the firing's entry.
    const ConditionalOrderRecord before = *r;
    // The reference points at the local copy, which therefore has to live until AppendAndSend has
    // returned.
    const BookRecordRef origin { BOOK_CONDITIONAL, i, &before };

    OrderRecord order {};
    // A reached trigger sends the record's own order, with its own side, lots and price. The stops
    // further down send the opposite order instead.
    if (reason == FIRED_TRIGGER) {
        order = r->order;
        PrepareSentCopy(order, i, COND_SENT);
        // A price of 0 is replaced on every market by the best opposite price, then the last
        // price, then the trigger price. MarketPrice is not used for a trigger.
        if (order.price == 0) {
            order.price = (order.flags & ORDER_SELL) ? q.bid : q.ask;
            if (order.price == 0) order.price = P;
            if (order.price == 0) order.price = r->triggerPrice;
        }
        r->stage = COND_SENT;
        AppendAndSend(std::span(&order, 1), origin, nAccount);
        return;
    }
    // Already carries the opposite side and the origin, but no price yet.
    order = ClosingOrder(*r, i);
    order.price = MarketPrice(market, (order.flags & ORDER_SELL) == 0, q, pVariety);
    if (r->kind == COND_KIND_POSITION_STOP) {
        // The lots and offsets follow the position: today's lots apart on SHFE and INE.
        order.flags &= (BYTE) ~(ORDER_CLOSE | ORDER_CLOSE_TODAY);
        // From this stage the monitor skips the record and UpdateConditionalFromOrder ignores its
        // orders, since one record may have sent two of them.
        r->stage = COND_POSITION_FIRED;
        r->closeReason = reason;
        order.originStage = COND_POSITION_FIRED;
        // Today's lots and the older ones go out as one firing.
        OrderRecord orders[2] = { order, order };
        size_t n = 0;
        // With 5 lots in all and 2 of today on SHFE, one order closes 2 as today's and another
        // closes the other 3. If all 5 are today's, a single order goes out. On other markets one
        // plain close takes all 5.
        if (bShfe && nToday > 0) {
            orders[n] = order;
            orders[n].flags |= ORDER_CLOSE_TODAY;
            orders[n++].lots = nToday;
            if (nToday < nWhole) {
                orders[n] = order;
                orders[n].flags |= ORDER_CLOSE;
                orders[n++].lots = nWhole - nToday;
            }
        } else {
            orders[n] = order;
            orders[n].flags |= ORDER_CLOSE;
            orders[n++].lots = nWhole;
        }
        // The span covers only the n orders filled in above; the array always has room for two.
        AppendAndSend(std::span(orders, n), origin, nAccount);
        return;
    }
    // The record and its order get the same stage, which is how the bookkeeping later recognises
    // the report as that of the closing order.
    r->stage = COND_CLOSE_SENT;
    r->closeReason = reason;
    order.originStage = COND_CLOSE_SENT;
    AppendAndSend(std::span(&order, 1), origin, nAccount);
}

// Builds the closing order from the few fields it needs, so no progress, price or stop setting of
// the watched order comes along. The caller sets the price and the origin stage.
OrderRecord CTradeBar::ClosingOrder(const ConditionalOrderRecord& r, int nIndex) {
    OrderRecord order {};
    order.code = r.order.code;
    order.accountSlot = r.order.accountSlot;
    order.accountKey = r.order.accountKey;
    order.market = r.order.market;
    std::memcpy(order.instrumentId, r.order.instrumentId, sizeof order.instrumentId);
    order.decimals = r.order.decimals;
    order.lots = r.order.lots;
    // The other side, keeping the hedge flag: a hedge position closes as a hedge.
    order.flags = (BYTE)(((r.order.flags & ORDER_SELL) ? 0 : ORDER_SELL) | (r.order.flags & ORDER_HEDGE) |
                         (ClosesTodaySeparately(order.market) ? ORDER_CLOSE_TODAY : ORDER_CLOSE));
    order.originFlags = ORIGIN_CONDITIONAL;
    // The way back from the order to its record: UpdateConditionalFromOrder finds the record by
    // this index.
    order.originIndex = (int16_t)nIndex;
    return order;
}

// Turns a copy of the record's order into one that has not been sent: number, status, fill and
// follow-up are reset. The origin fields then tie it to the record and to the stage it was sent
// from.
void CTradeBar::PrepareSentCopy(OrderRecord& order, int nIndex, BYTE nStage) {
    order.orderNo = 0;
    order.status = 0;
    order.lotsFilled = 0;
    order.lotsRemaining = 0;
    order.fillPrice = 0;
    order.followUp = -1;
    order.progressFlags = 0;
    order.fundState = 0;
    // Assigned rather than added, so origin bits that came with the copy are dropped.
    order.originFlags = ORIGIN_CONDITIONAL;
    order.originIndex = (int16_t)nIndex;
    order.originStage = nStage;
}

void CTradeBar::AppendAndSend(std::span<const OrderRecord> orders, const BookRecordRef& origin, int nAccount) {
    std::vector<int> at;
    for (const OrderRecord& o : orders) {
        *AppendOrder() = o;
        // Indexes are collected instead of pointers, because a later append may move the array.
        // The last position is the new order only while nobody else appends; the callers here hold
        // m_mtxOrderBook.
        at.push_back(m_arOrders.GetSize() - 1);
    }
    // Sent only after every order is in the book, so the parts of one firing are handed over
    // together.
    SendFiring(at, origin, nAccount);
}

// ---- Bookkeeping of the orders the records sent -----------------------------------------

void CTradeBar::UpdateConditionalFromOrder(int nIndex, bool bFilled) {
    // Follows the record's orders through its stages. A report that brings an order number moves a
    // sent stage to its reported one, and a complete fill moves it on to filled. bFilled tells a
    // fill from a plain status report.
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const OrderRecord* o = OrderAt(nIndex);
    if (!o) return;
    ConditionalOrderRecord* r = ConditionalAt(o->originIndex);
    // A fired position stop is not followed: the progress of its one or two orders shows in the
    // order list only.
    if (!r || r->stage == COND_POSITION_FIRED) return;
    if (!bFilled) {
        const bool bCancelled = o->status == ORDER_PART_CANCELLED || o->status == ORDER_CANCELLED;
        // originStage tells which order is reporting, the record's own or the one closing its
        // position. Each has its own number and its own cancelled mark.
        if (o->originStage == COND_SENT) {
            if (o->orderNo != r->order.orderNo) r->order.orderNo = o->orderNo;
            if (bCancelled) r->order.status = (char)((BYTE)r->order.status | STATUS_CANCELLED_BIT);
            if (o->orderNo != 0 && r->stage == COND_SENT) r->stage = COND_REPORTED;
        } else if (o->originStage == COND_CLOSE_SENT || o->originStage == COND_MANUAL_SENT) {
            if (o->orderNo != r->closeOrderNo) r->closeOrderNo = o->orderNo;
            if (bCancelled) {
                r->closeState |= CLOSE_CANCELLED_BIT;
                // The record stays where it is and sends nothing again: the user must know.
                if (o->originStage == COND_CLOSE_SENT) {
                    CString text;
                    text.Format("止损止盈平仓单已撤销, %.31s 持仓不再受止损止盈保护!", o->instrumentId);
                    AddMessage(text, TRADE_MSG_ERROR, 1);
                }
            }
            // Relies on each reported stage being its sent stage plus one. Because the stage must
            // equal originStage, a repeated report does not advance it again, and a cancelled
            // close stays where it is.
            if (o->orderNo != 0 && !(r->closeState & CLOSE_CANCELLED_BIT) && r->stage == o->originStage) ++r->stage;
        }
    } else if (r->stage == COND_REPORTED) {
        // A partial fill updates the numbers but not the stage: with 2 of 5 lots remaining the
        // record stays reported. It moves on only at 0 remaining with a fill price.
        r->order.lotsRemaining = o->lotsRemaining;
        r->order.fillPrice = o->fillPrice;
        r->order.lotsFilled = o->lotsFilled;
        if (o->lotsRemaining == 0 && o->fillPrice != 0)
            r->stage = (BYTE)((r->order.stopFlags & kStopBits) ? COND_FILLED : (COND_FILLED | (int)STAGE_FINISHED));
    } else if (r->stage == COND_CLOSE_REPORTED || r->stage == COND_MANUAL_REPORTED) {
        r->order.lotsRemaining = o->lotsRemaining;
        // Kept apart from order.fillPrice, which remains the price the position was opened at.
        r->closeFillPrice = o->fillPrice;
        // The filled stage directly follows the reported one for both kinds of close, and the
        // finished bit takes the record off the monitor.
        if (o->lotsRemaining == 0 && o->fillPrice != 0) r->stage = (BYTE)((r->stage + 1) | STAGE_FINISHED);
    }
    m_bConditionalDirty = 1;
    if (ShownListKind() == 5) PostListRefresh(5, true);
}

void CTradeBar::CreateStopOrder(int nIndex) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    OrderRecord* o = OrderAt(nIndex);
    // Only a completely filled order with a stop gets a record, and only once: the mark set below
    // makes a second call return here.
    if (!o || o->lotsRemaining != 0 || (o->originFlags & ORIGIN_MADE_CONDITIONAL) || !(o->stopFlags & kStopBits)) return;
    ConditionalOrderRecord* r = AppendConditional();
    const int nNew = m_arConditional.GetSize() - 1;
    // Set before the order is copied into the record, so the copy carries the mark and the
    // follow-up index as well.
    o->originFlags |= ORIGIN_MADE_CONDITIONAL;
    o->followUp = (int16_t)nNew;
    m_bOrdersDirty = 1;
    r->order = *o;
    // The order is already filled, so the record skips the trigger stages and its stops are tested
    // from the next tick.
    r->stage = COND_FILLED;
    r->kind = COND_KIND_TRIGGER;
    r->triggerPrice = 0;
    r->createTime = StampedNow();
    OrderRecord& c = r->order;
    c.stopLossOffset = 0;
    c.takeProfitOffset = 0;
    c.trailLevel = 0;
    // The flags are rebuilt from scratch. Trigger and from-fill bits drop out, and so does the
    // mark of a set trailing level, which makes CheckStops start the level from the fill price.
    BYTE flags = o->stopFlags & STOP_TRAILING;
    if (o->stopFlags & STOP_FROM_FILL) {
        if (o->stopLossOffset != 0) {
            flags |= STOP_LOSS;
            // The offsets carry a sign: a fill at 3500 with -20 gives a stop loss at 3480, and a
            // take-profit offset of +40 gives 3540.
            c.stopLossPrice = o->fillPrice + o->stopLossOffset;
        }
        if (o->takeProfitOffset != 0) {
            flags |= STOP_TAKE_PROFIT;
            c.takeProfitPrice = o->fillPrice + o->takeProfitOffset;
        }
    } else {
        // With fixed prices the price itself decides: one that is 0 or below does not switch its
        // stop on.
        if (c.stopLossPrice > 0) flags |= STOP_LOSS;
        if (c.takeProfitPrice > 0) flags |= STOP_TAKE_PROFIT;
    }
    c.stopFlags = flags;
    m_bConditionalDirty = 1;
    RecordMadeFromFill(nIndex, nNew);
    if (ShownListKind() == 5) PostListRefresh(5, true);
}

// A record made from a fill goes on disk with the order's mark that it was made: a restart's
// queries show the fill again, and a second record would send its order a second time.
void CTradeBar::RecordMadeFromFill(int nOrder, int nConditional) {
    const OrderRecord* o = OrderAt(nOrder);
    if (!o) return;
    const OrderRecord order = *o;  // its mark stays whatever becomes of the record
    const BookRecordRef refs[] = { { BOOK_ORDERS, nOrder, &order }, { BOOK_CONDITIONAL, nConditional } };
    RecordSend(refs, true);
}

void CTradeBar::CreateRollOrder(int nIndex) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    OrderRecord* o = OrderAt(nIndex);
    // followUp is both the link and the guard: once it holds the new index, another report of the
    // same fill makes no second roll order.
    if (!o || o->lotsRemaining != 0 || o->followUp != -1) return;
    const int target = o->rollTarget;
    // The target is an index into the futures table. Values below 1 mean no roll, and rolling into
    // the same contract is refused.
    if (target < 1 || !g_FuturesTable || target >= g_FuturesCount || target == o->code.index) return;
    ConditionalOrderRecord* r = AppendConditional();
    const int nNew = m_arConditional.GetSize() - 1;
    o->followUp = (int16_t)nNew;
    m_bOrdersDirty = 1;
    r->kind = COND_KIND_ROLL;
    // At stage 0 the monitor sends it on the first usable quote of the target contract.
    r->stage = 0;
    r->createTime = StampedNow();
    // Copies just the fields that lie before orderNo, so the order's number and whatever follows
    // it stay behind. This depends on the field order of OrderRecord.
    std::memcpy((void*)&r->order, o, offsetof(OrderRecord, orderNo));
    // The contract copied with the order is replaced as a whole: key, index, market and exchange
    // id must all name the target.
    r->order.code = CodeItem {};
    r->order.code.key = g_FuturesTable[target].key;
    r->order.code.index = (int16_t)target;
    r->order.market = (char)r->order.code.key.market;
    std::memset(r->order.instrumentId, 0, sizeof r->order.instrumentId);
    GetExchangeInstrumentId(&g_FuturesTable[target], (int16_t)target, r->order.instrumentId);
    // An opening order on the side of the position that was closed.
    r->order.flags = (BYTE)((o->flags ^ ORDER_SELL) & ~(ORDER_CLOSE | ORDER_CLOSE_TODAY));
    r->order.decimals = o->decimals;
    r->order.followUp = -1;
    m_bConditionalDirty = 1;
    RecordMadeFromFill(nIndex, nNew);
    if (ShownListKind() == 5) PostListRefresh(5, true);
}

// ---- Manual close -------------------------------------------------------------------------

void CTradeBar::CloseConditionalOrder(int nIndex, BYTE bImmediate, CWnd* pPage) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    m_bOrdersDirty = 1;
    m_bConditionalDirty = 1;
    m_bArbitrageDirty = 1;
    ConditionalOrderRecord* r = ConditionalAt(nIndex);
    // Stages from 64 up are over, and there is nothing left to close.
    if (!r || r->stage >= 64) return;
    WORD slot = r->order.accountSlot;
    const int nAccount = FindAccount(slot, (WORD)r->order.accountKey);
    r->order.accountSlot = slot;
    if (nAccount < 0 || CheckGatewayLink(m_arAccounts[nAccount]) != 0) return;
    OrderRecord order = ClosingOrder(*r, nIndex);
    // The order opened in the panel carries the record's present stage. An immediate close
    // overwrites this with COND_MANUAL_SENT.
    order.originStage = r->stage;
    if (!bImmediate) {
        lock.Unlock();  // the panel is modal enough to let the sessions in
        // The panel gets the separate copy; the record is not touched once the lock is released.
        OpenOrderPanelForOrder(order, pPage, 1);
        return;
    }
    const ConditionalOrderRecord before = *r;
    // Leaving the watched stage also stops the monitor from testing the stops, so they cannot send
    // a second close for the same position.
    r->stage = COND_MANUAL_SENT;
    order.originStage = COND_MANUAL_SENT;
    ConditionalQuote q;
    CodeItem code = order.code;
    const bool bQuote = ReadConditionalQuote(code, q);
    const FutVarityRecord* pVariety = bQuote && q.pContract ? GetTradeVariety(q.pContract) : nullptr;
    // Without a quote the price is 0, the same value MarketPrice gives for a market order.
    order.price = bQuote ? MarketPrice(order.market, !(order.flags & ORDER_SELL), q, pVariety) : 0;
    AppendAndSend(std::span(&order, 1), { BOOK_CONDITIONAL, nIndex, &before }, nAccount);
}

// ---- Quotes of the order book's contracts -------------------------------------------------

void CTradeBar::SubscribeOrderBookContracts(BYTE nKind) {
    // The contracts are collected under the locks and subscribed after both are released. The
    // positions' lock is gone before the order book's is taken, so the two are never held together
    // here.
    CArray<CodeItem> codes;
    const bool bAll = nKind == 255;
    if (bAll || nKind == 1) {
        CSingleLock lock(&m_mtxPositions, TRUE);
        for (int i = 0; i < m_arPositions.GetSize(); ++i) codes.Add(m_arPositions[i].code);
    }
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        if (bAll || nKind == 2)
            for (int i = 0; i < m_arOrders.GetSize(); ++i) codes.Add(m_arOrders[i].code);
        if (bAll || nKind == 6)
            for (int i = 0; i < m_arParked.GetSize(); ++i) codes.Add(m_arParked[i].code);
        if (bAll || nKind == 5)
            for (int i = 0; i < m_arConditional.GetSize(); ++i)
                if (m_arConditional[i].stage < 64) codes.Add(m_arConditional[i].order.code);
        if (bAll || nKind == 7)
            for (int i = 0; i < m_arArbitrage.GetSize(); ++i)
                if (m_arArbitrage[i].stage < 64) {
                    // An arbitrage needs the prices of both its contracts.
                    codes.Add(m_arArbitrage[i].leg[0].code);
                    codes.Add(m_arArbitrage[i].leg[1].code);
                }
    }
    bool bAdded = false;
    for (int i = 0; i < codes.GetSize(); ++i) {
        // Records read from a file carry old cached indexes: the set needs current ones.
        CodeItem item = codes[i];
        // A contract that cannot be found is passed over and the rest are still subscribed.
        if (item.key.market == 0 || !ResolveContinuousContract(&item) || !FindInstrument(&item, false)) continue;
        if (AddSubscribedContract(&item) > 0) bAdded = true;
    }
    // One request after the loop covers however many contracts were added.
    if (bAdded) PostToMainFrame(WM_FRAME_COMMAND, kFrameRequestQuotes, 0);
}

// ---- The stop setting of an order or a position ---------------------------------------------

int CTradeBar::EditStopProfit(OrderRecord& record, BYTE nSide) {
    // 1.
    WORD slot = record.accountSlot;
    const int nAccount = FindAccount(slot, (WORD)record.accountKey);
    // -100 means that nothing was changed, here or when the question is dismissed. -200 means that
    // the stop was withdrawn. Any other result is the index of the conditional record.
    if (nAccount < 0) return -100;
    record.accountSlot = slot;
    // 2.
    CString text;
    const AccountRecord& account = m_arAccounts[nAccount];
    if (nSide == 0) {
        FormatOrderConfirmText(text, record, &account, 0);
    } else {
        const int32_t nWhole = record.createTime, nToday = record.cancelTime;  // the list's position words
        CString lots;
        lots.Format("%d手", nWhole);
        // The short name is printed with a bounded length because it may fill its array without a
        // closing zero.
        text.Format("客户: %.18s %.*s\r\n合约: %.31s\r\n持仓: %s、%s\r\n", account.accountId,
                    (int)strnlen(account.shortName, sizeof account.shortName), account.shortName, record.instrumentId,
                    (record.flags & ORDER_SELL) ? "卖" : "买", lots.c_str());
        if (nToday != 0) {
            CString today;
            today.Format(" 其中今仓:%d手", nToday);
            text += today;
        }
    }
    StopProfitChoice choice;
    // 3.
    if (!AskStopProfit(record, nSide, text, choice)) return -100;
    // 4.
    if (choice.nResult == 16) {
        if (record.followUp != -1) {
            CSingleLock lock(&m_mtxOrderBook, TRUE);
            if (ConditionalOrderRecord* r = ConditionalAt(record.followUp)) {
                const ConditionalOrderRecord before = *r;
                // The bit is added to the stage, which keeps how far the record had come while the
                // monitor now skips it.
                r->stage |= STAGE_CANCELLED;
                RecordChange(BOOK_CONDITIONAL, record.followUp, &before);
            }
            m_bConditionalDirty = 1;
        }
        PostStopRefresh(nSide);
        return -200;
    }
    // 5.
    int nIndex = record.followUp;
    // If no stop was chosen the record stays as it is, and its present follow-up index is
    // returned.
    if (choice.nFlags & kStopBits) {
        // Prices of stops that were not chosen are set to 0, so nothing from an earlier setting
        // remains.
        record.trailDistance = (choice.nFlags & STOP_TRAILING) ? choice.dTrailDistance : 0;
        record.stopLossPrice = (choice.nFlags & STOP_LOSS) ? choice.dStopLoss : 0;
        record.takeProfitPrice = (choice.nFlags & STOP_TAKE_PROFIT) ? choice.dTakeProfit : 0;
        record.stopFlags = choice.nFlags;
        record.trailLevel = 0;
        // Taken only now: the question above waits for the user, and the order book is not locked
        // during that time.
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        m_bConditionalDirty = 1;
        ConditionalOrderRecord* r = nullptr;
        ConditionalOrderRecord before;
        bool bChanged = false;
        // An order or position that already has its record gets that one changed, not a second one
        // that would close the same lots again.
        if ((record.originFlags & ORIGIN_MADE_CONDITIONAL) && ConditionalAt(record.followUp)) {
            nIndex = record.followUp;
            r = ConditionalAt(nIndex);
            before = *r;
            bChanged = true;
        } else {
            r = AppendConditional();
            nIndex = m_arConditional.GetSize() - 1;
            record.followUp = (int16_t)nIndex;
            record.originFlags |= ORIGIN_MADE_CONDITIONAL;
            r->createTime = StampedNow();
        }
        r->order = record;
        r->triggerPrice = 0;
        // Puts the record on watch whatever its stage was, so a new setting also revives one that
        // had been withdrawn.
        r->stage = COND_FILLED;
        // For a position stop, FireConditional takes the lots from createTime and cancelTime of
        // the copied record, not from its lots field.
        if (nSide) r->kind = COND_KIND_POSITION_STOP;
        // A null earlier state tells a new record from a changed one.
        RecordChange(BOOK_CONDITIONAL, nIndex, bChanged ? &before : nullptr);
        lock.Unlock();
        // A stop watches the quote: the contract must have one coming.
        CodeItem item = record.code;
        if (ResolveContinuousContract(&item) && FindInstrument(&item, false) && AddSubscribedContract(&item) > 0)
            PostToMainFrame(WM_FRAME_COMMAND, kFrameRequestQuotes, 0);
    }
    // 6.
    PostStopRefresh(nSide);
    // 7.
    return nIndex;
}

// Refreshes only a list that is showing and affected. List 4 goes with both kinds: an order's stop
// refreshes it as kind 2, a position's as kind 1.
void CTradeBar::PostStopRefresh(BYTE nSide) {
    const int tab = ShownListKind();
    if (tab == 5) PostListRefresh(5, true);
    else if (nSide == 0 && (tab == 2 || tab == 4)) PostListRefresh(2, true);
    else if (nSide != 0 && (tab == 1 || tab == 4)) PostListRefresh(1, true);
}

// ---- The confirmation text of an order ------------------------------------------------------

void CTradeBar::FormatOrderConfirmText(CString& out, const OrderRecord& order, const AccountRecord* pAccount, BYTE bReverse) {
    const auto price = [&order](double value) {
        char buf[64] = "";
        // A contract without decimals shows its price as a whole number, and the cast drops any
        // fraction.
        if (order.decimals > 0) FormatAmountText(value, order.decimals, buf, 1);
        else std::snprintf(buf, sizeof buf, "%d", (int)value);
        return CString(buf);
    };
    // A negative offset brings its own sign, so only a positive one needs a plus: 40 reads as +40
    // and -20 as -20.
    const auto offset = [&price](double value) { return CString(value > 0 ? "+" : "") + price(value); };
    // 1.
    const char* pszOffset = (order.flags & ORDER_CLOSE_TODAY) ? "平今仓" : (order.flags & ORDER_CLOSE) ? "平仓" : "开仓";
    const char* pszSide = (order.flags & ORDER_SELL) ? "卖" : "买";
    const char* pszHedge = (order.flags & ORDER_HEDGE) ? "保值" : "投机";
    const bool bSell = (order.flags & ORDER_SELL) != 0;
    // 2., 3.
    CString stopLoss, takeProfit;
    // One form is shown: offsets from the fill price come first, then the trailing distance, then
    // fixed prices. With a trailing stop the fixed prices are left out.
    if (order.stopFlags & STOP_FROM_FILL) {
        if (order.stopFlags & STOP_LOSS)
            stopLoss.Format(bSell ? "\r\n当卖价>=成交价%s时, 止损" : "\r\n当买价<=成交价%s时, 止损", offset(order.stopLossOffset).c_str());
        if (order.stopFlags & STOP_TAKE_PROFIT)
            takeProfit.Format(bSell ? "\r\n当卖价<=成交价%s时, 止盈" : "\r\n当买价>=成交价%s时, 止盈",
                              offset(order.takeProfitOffset).c_str());
    } else if (order.stopFlags & STOP_TRAILING) {
        takeProfit.Format("\r\n追踪止损: %s", price(order.trailDistance).c_str());
    } else {
        if (order.stopFlags & STOP_LOSS) stopLoss.Format("\r\n止损价: %s", price(order.stopLossPrice).c_str());
        // Follows the stop loss on the same line if there is one, otherwise it starts a line of
        // its own.
        if (order.stopFlags & STOP_TAKE_PROFIT)
            takeProfit.Format("%s止盈价: %s", (order.stopFlags & STOP_LOSS) ? "    " : "\r\n", price(order.takeProfitPrice).c_str());
    }
    // 4.
    CString number;
    if (order.orderNo != 0) number.Format(" 委托号:%d", order.orderNo);
    // 5.
    const char* pszReverse = ((order.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY)) && bReverse) ? "      并且相同手数反手开仓" : "";
    // 6. The sessions write the name: it is read under the table's lock.
    if (pAccount) {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        out.Format("客户: %.18s %.*s\r\n合约: %.31s\r\n操作: %s、%s、%s\r\n价格: %s\r\n手数: %d%s%s%s%s", pAccount->accountId,
                   (int)strnlen(pAccount->shortName, sizeof pAccount->shortName), pAccount->shortName, order.instrumentId,
                   pszSide, pszOffset, pszHedge, price(order.price).c_str(), order.lots, pszReverse, stopLoss.c_str(),
                   takeProfit.c_str(), number.c_str());
        return;
    }
    // 7.
    CString lines;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        for (int i = 0; i < m_arAccounts.GetSize(); ++i) {
            const AccountRecord& a = m_arAccounts[i];
            // Without a given account the text lists the accounts the panel sends for, each with
            // its own lots. Skipped accounts and those with no lots get no line.
            if (a.panelSkip != 0 || a.panelLots <= 0) continue;
            CString line;
            line.Format("\r\n帐户: %.18s  手数: %d", a.accountId, a.panelLots);
            lines += line;
        }
    }
    out.Format("合约: %.31s   操作: %s、%s、%s\r\n价格: %s%s%s%s%s%s", order.instrumentId, pszSide, pszOffset, pszHedge,
               price(order.price).c_str(), pszReverse, stopLoss.c_str(), takeProfit.c_str(), lines.c_str(), number.c_str());
}
