// Positions and funds between two CTP queries: what an order's state change and a fill move,
// the closable lots of a position, its floating profits, and the list refreshes the merges post.
#include <algorithm>
#include <cstring>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "platform/wm/Wnd.h"
#include "trading/book/CtpValues.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

bool SameInstrument(const CodeItem& a, const CodeItem& b) { return std::memcmp(&a.key, &b.key, sizeof a.key) == 0; }

// Subtracts n from a counter; true when it would have gone below 0 (it is then 0).
bool TakeLots(int32_t& counter, int32_t n) {
    counter = AddLots(counter, -(int64_t)n);
    if (counter >= 0) return false;
    counter = 0;
    return true;
}

// The contract multiplier of the order's variety; 0 without one.
int32_t MultiplierOf(const CodeItem& code) {
    CInstrumentTablesReadLock tables;
    CodeItem item = code;
    if (!FindInstrument(&item, false) || !g_FuturesContracts || item.index < 0 || item.index >= g_FuturesCount) return 0;
    const FutVarityRecord* pVariety = GetTradeVariety(&g_FuturesContracts[item.index]);
    return pVariety ? pVariety->multiplier : 0;
}

// One side of a position, copied out of the packed record and stored back.
struct Side {
    int32_t lots, today, frozen, frozenToday;
    double avg, openAvg, todayAvg, oldAvg;

    static Side Load(const PositionRecord& p, bool bLong) {
        if (bLong)
            return { p.longLots, p.longTodayLots, p.longFrozen, p.longFrozenToday, p.longAvgPrice, p.longOpenAvgPrice, p.longTodayAvgPrice,
                     p.longOldAvgPrice };
        return { p.shortLots, p.shortTodayLots, p.shortFrozen, p.shortFrozenToday, p.shortAvgPrice, p.shortOpenAvgPrice,
                 p.shortTodayAvgPrice, p.shortOldAvgPrice };
    }
    void Store(PositionRecord& p, bool bLong) const {
        if (bLong) {
            p.longLots = lots, p.longTodayLots = today, p.longFrozen = frozen, p.longFrozenToday = frozenToday;
            p.longAvgPrice = avg, p.longOpenAvgPrice = openAvg, p.longTodayAvgPrice = todayAvg, p.longOldAvgPrice = oldAvg;
        } else {
            p.shortLots = lots, p.shortTodayLots = today, p.shortFrozen = frozen, p.shortFrozenToday = frozenToday;
            p.shortAvgPrice = avg, p.shortOpenAvgPrice = openAvg, p.shortTodayAvgPrice = todayAvg, p.shortOldAvgPrice = oldAvg;
        }
    }
};

}  // namespace

PositionRecord* CTradeBook::InsertPositionRecord(WORD nSlot) {
    int at = m_arPositions.GetSize();
    while (at > 0 && m_arPositions[at - 1].accountSlot > nSlot) --at;
    m_arPositions.InsertAt(at, PositionRecord {});
    m_bPositionsDirty = 1;
    return &m_arPositions[at];
}

BYTE CTradeBook::AdjustPositionAndFunds(AccountRecord& account, OrderRecord& order, int32_t nLots) {
    // 1., 2. No copy of the position count is kept: every walk reads the size under this lock.
    CSingleLock lock(&m_mtxPositions, TRUE);
    BYTE result = 0;
    PositionRecord* pPosition = nullptr;
    for (PositionRecord& p : m_arPositions) {
        if (p.accountKey == order.accountKey && SameInstrument(p.code, order.code)) {
            pPosition = &p;
            break;
        }
    }
    const bool bCloses = (order.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY)) != 0;
    const bool bSell = (order.flags & ORDER_SELL) != 0;
    AccountFunds& funds = account.funds;
    const MarginRatioEntry* pRatio = nullptr;
    int32_t M = 0;
    bool bFundsMoved = false;

    // 3. to 6.; every check comes before a position is made, so a refused fill leaves none behind.
    if (!pPosition && bCloses) result = 3;
    else if (!account.pCtpSession) result = 3;
    else if (!(pRatio = FindRatioEntry(account.pMarginRatios.get(), order.code.key))) result = 3;
    else if ((M = MultiplierOf(order.code)) == 0) result = 3;
    if (result) goto done;
    m_bOrdersDirty = 1;
    m_bPositionsDirty = 1;
    if (!pPosition && nLots >= 1) {
        pPosition = InsertPositionRecord(order.accountSlot);
        pPosition->code = order.code;
        pPosition->accountSlot = order.accountSlot;
        pPosition->accountKey = order.accountKey;
        pPosition->market = (char)order.code.key.market;
        std::memcpy(pPosition->instrumentId, order.instrumentId, sizeof pPosition->instrumentId);
    }

    if (nLots >= 1 && !bCloses) {
        // 7.1 A fill of an opening order: its frozen margin becomes margin in use.
        const int32_t n = nLots;
        const double released = order.lots > 0 ? n * order.frozenMargin / order.lots : 0;
        funds.currentMargin += released;
        funds.frozenMargin -= released;
        const double cost = n * order.fillPrice;
        Side s = Side::Load(*pPosition, !bSell);
        const int32_t L = s.lots, T = s.today;
        s.lots = AddLots(L, n);
        s.today = AddLots(T, n);
        s.avg = (L * s.avg + cost) / ((double)L + n);
        s.openAvg = (L * s.openAvg + cost) / ((double)L + n);
        s.todayAvg = (cost + T * s.todayAvg) / ((double)T + n);
        s.Store(*pPosition, !bSell);
        order.fundState |= FUND_FILL_APPLIED;
        bFundsMoved = true;
    } else if (nLots >= 1) {
        // 7.2 A fill of a closing order: a sell closes the long side, a buy the short side.
        const int32_t n = nLots;
        Side s = Side::Load(*pPosition, bSell);
        const double marginReleased = (double)M * n * s.avg * pRatio->ratio;
        if (TakeLots(s.frozen, n)) result |= 1;
        if (TakeLots(s.lots, n)) result |= 1;
        int32_t todayPart = 0;
        if (ClosesTodaySeparately(order.market ? order.market : (char)order.code.key.market)) {
            if (order.flags & ORDER_CLOSE_TODAY) {
                if (TakeLots(s.frozenToday, n)) result |= 1;
                if (TakeLots(s.today, n)) result |= 1;
                todayPart = n;
            }
        } else {
            todayPart = s.today > 0 ? std::min(s.today, n) : 0;
            TakeLots(s.today, n);
            TakeLots(s.frozenToday, n);
        }
        const double price = order.fillPrice;
        const double sign = bSell ? 1 : -1;  // a long side gains when the price rose
        double profit = 0;
        if (todayPart) profit += sign * (price - s.todayAvg) * M * todayPart;
        if (n - todayPart) profit += sign * (price - s.oldAvg) * M * (n - todayPart);
        s.Store(*pPosition, bSell);
        funds.available += profit + marginReleased;
        funds.currentMargin -= marginReleased;
        funds.dynamicEquity += profit;
        funds.closeProfit += profit;
        order.fundState |= FUND_FILL_APPLIED;
        bFundsMoved = true;
    } else if (order.price == 0) {
        // 8.1 A market order's margin is not known here.
        result = 2;
    } else {
        // 8.2 to 8.5 A state change freezes once and releases once.
        order.lotsRemaining = AddLots(order.lots, -(int64_t)order.lotsFilled);
        const char status = order.status;
        const bool bSplits = ClosesTodaySeparately(order.market ? order.market : (char)order.code.key.market);
        if ((status == ORDER_QUEUED || status == ORDER_REPORT_UNKNOWN || status == ORDER_REPORTING) && !(order.fundState & FUND_FROZEN)) {
            if (!bCloses) {
                const double frozen = (double)M * order.lots * pRatio->ratio * order.price;
                order.frozenMargin = frozen;
                funds.available -= frozen;
                funds.frozenMargin += frozen;
                bFundsMoved = true;
            } else if (pPosition) {
                Side s = Side::Load(*pPosition, bSell);
                s.frozen = AddLots(s.frozen, order.lots);
                if (!bSplits || (order.flags & ORDER_CLOSE_TODAY)) s.frozenToday = AddLots(s.frozenToday, order.lots);
                s.Store(*pPosition, bSell);
            }
            order.fundState |= FUND_FROZEN;
        } else if ((status == ORDER_PART_CANCELLED || status == ORDER_CANCELLED || status == ORDER_SYSTEM_CANCELLED
                    || status == ORDER_REJECTED)
                   && !(order.fundState & FUND_RELEASED)) {
            const int32_t rest = order.lotsRemaining;
            if (!bCloses) {
                const double released = order.lots > 0 ? rest * order.frozenMargin / order.lots : 0;
                funds.available += released;
                funds.frozenMargin -= released;
                bFundsMoved = true;
            } else if (pPosition) {
                Side s = Side::Load(*pPosition, bSell);
                if (TakeLots(s.frozen, rest)) result |= 1;
                if (!bSplits) TakeLots(s.frozenToday, rest);
                else if ((order.flags & ORDER_CLOSE_TODAY) && TakeLots(s.frozenToday, rest)) result |= 1;
                s.Store(*pPosition, bSell);
            }
            order.fundState |= FUND_RELEASED;
        }
    }

done:
    // 9. The funds query of bit 2 is the caller's, once it holds no lock. The funds list shows
    // what moved, as the positions list does.
    if (!(result & ADJUST_COUNTER_CLAMPED)) OnPositionsChanged(order.accountSlot, (WORD)order.accountKey, 1);
    if (bFundsMoved) PostListRefresh(0, false);
    return result;
}

bool CTradeBook::MarkPositionToMarket(PositionRecord& position, const FutVarityRecord& variety) {
    const double P = position.lastPrice;
    if (P <= 0) return false;
    const double M = variety.multiplier;
    // Worked on aligned copies: the record is packed.
    double longFloat = position.longFloatProfit, longMark = position.longMarkProfit;
    double shortFloat = position.shortFloatProfit, shortMark = position.shortMarkProfit;
    if (position.longLots >= 1 && position.longOpenAvgPrice > 0) longFloat = (P - position.longOpenAvgPrice) * M * position.longLots;
    if (position.longLots >= 1 && position.longAvgPrice > 0) longMark = (P - position.longAvgPrice) * M * position.longLots;
    if (position.shortLots > 0 && position.shortOpenAvgPrice > 0) shortFloat = (position.shortOpenAvgPrice - P) * M * position.shortLots;
    if (position.shortLots > 0 && position.shortAvgPrice > 0) shortMark = (position.shortAvgPrice - P) * M * position.shortLots;
    const bool changed = longFloat != position.longFloatProfit || longMark != position.longMarkProfit
                         || shortFloat != position.shortFloatProfit || shortMark != position.shortMarkProfit;
    position.longFloatProfit = longFloat;
    position.longMarkProfit = longMark;
    position.shortFloatProfit = shortFloat;
    position.shortMarkProfit = shortMark;
    return changed;
}

bool CTradeBook::FindCtpAccountWord(BYTE nBrokerIndex, const char* pszAccountId, WORD& nSlot, int16_t& nKey) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const AccountRecord* pAccount = FindCtpAccount(m_arAccounts, nBrokerIndex, pszAccountId);
    if (!pAccount || IsOnEarlierDay(*pAccount)) return false;
    nSlot = pAccount->accountSlot;
    nKey = pAccount->accountKey;
    return true;
}

int32_t CTradeBook::EarlierFrontDay(const AccountRecord& account) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    return account.IsCtp() && IsOnEarlierDay(account) ? account.tradingDay : 0;
}

bool CTradeBook::FindAccountRatio(AccountRecord& account, const InstrumentKey& key, MarginRatioEntry& out) {
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const MarginRatioEntry* p = FindRatioEntry(account.pMarginRatios.get(), key);
    if (!p) return false;
    out = *p;
    return true;
}

void CTradeBook::PostListRefresh(int nKind, bool bAlways) {
    if (nKind < 0 || nKind >= 8) return;
    const int nShown = ShownListKind();
    if (!bAlways && nShown != nKind && nShown != 4) return;
    const int32_t nSeq = NewListStamp(nKind);
    if (HWND hBar = MessageWindow()) PostMessage(hBar, WM_TRADE_EVENT, (WPARAM)nKind, (LPARAM)nSeq);
}

void CTradeBook::OnOrderNumberKnown(OrderRecord&, int) {}
void CTradeBook::OnOrderFilled(OrderRecord&) {}
void CTradeBook::OnPositionsChanged(WORD, WORD, BYTE) { PostListRefresh(1, false); }
void CTradeBook::AskCtpQuery(CCtpSession*, CtpQueryKind) {}

void CTradeBook::PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hFrame = g_pMainFrame ? g_pMainFrame->FrameWindow() : nullptr;
    if (hFrame) PostMessage(hFrame, message, wParam, lParam);
}

void CTradeBook::RenewDayStart(time_t tDayStart) { BuildSessionWindows(tDayStart); }

int32_t CTradeBook::NewListStamp(int nKind) {
    CSingleLock lock(&m_mtxListStamps, TRUE);  // the sessions' threads and the GUI thread count on it
    const int32_t nSeq = ++m_nListSeq;
    if (nKind >= 0 && nKind < 8) m_nLatestSeq[nKind] = nSeq;
    return nSeq;
}

int32_t CTradeBook::LatestListStamp(int nKind) const {
    CSingleLock lock(&m_mtxListStamps, TRUE);
    return nKind >= 0 && nKind < 8 ? m_nLatestSeq[nKind] : 0;
}

namespace {

// A running count and average price of one side's lots opened today.
struct TodayLots {
    int32_t lots { 0 };
    double avg { 0 };
    void Open(int32_t n, double price) {
        if (n <= 0) return;
        avg = (avg * lots + price * n) / ((double)lots + n);
        lots = AddLots(lots, n);
    }
    void Close(int32_t n) { lots = std::max(0, AddLots(lots, -(int64_t)std::max(0, n))); }
};

bool IsOpening(const FillRecord& f) { return (f.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY)) == 0; }

// Today's average and the averages of the older lots of one side, from the whole side and the
// day's fills (a); oldOpen is the older lots' open average.
void SplitToday(Side& s, double& oldOpen, double todayAvg) {
    if (s.today != 0 && s.today != s.lots) {
        s.todayAvg = todayAvg;
        if (todayAvg > 0) {
            const double older = (double)s.lots - s.today;
            oldOpen = (s.lots * s.openAvg - todayAvg * s.today) / older;
            s.oldAvg = (s.lots * s.avg - todayAvg * s.today) / older;
        } else {
            oldOpen = s.openAvg;
            s.oldAvg = s.avg;
        }
    } else if (s.today != 0) {
        s.todayAvg = s.openAvg;
        s.oldAvg = 0;
    } else {
        s.todayAvg = 0;
        oldOpen = s.lots ? s.openAvg : 0;
        s.oldAvg = s.lots ? s.avg : 0;
    }
}

}  // namespace

void CTradeBook::SubtractPendingCloses(const AccountRecord& account, const CodeItem& code, bool bUnfrozenOnly, int32_t& L,
                                       int32_t& S, int32_t& LT, int32_t& ST, const PositionRecord* pReported) {
    const auto take = [&](int32_t lots, BYTE flags) {
        const bool bSell = (flags & ORDER_SELL) != 0;
        int32_t& side = bSell ? L : S;
        side = AddLots(side, -(int64_t)lots);
        if (flags & ORDER_CLOSE_TODAY) {
            int32_t& today = bSell ? LT : ST;
            today = AddLots(today, -(int64_t)lots);
        }
    };
    CSingleLock lockFills(&m_mtxFills, pReported != nullptr);
    if (pReported) {
        // The own gateway's fill report raises the account's last fill number at once, so the
        // intake of new fills passes it by; the position shows it only at the positions answer
        // the report asks for. Until then the closed lots are not closable again.
        for (const FillRecord& f : m_arFills) {
            if (f.accountKey != account.accountKey || !SameInstrument(f.code, code) || IsOpening(f)) continue;
            if (f.tradeNo > pReported->lastTradeNo && (uint32_t)f.tradeNo <= account.lastFillNumber) take(f.lots, f.flags);
        }
    }
    CSingleLock lockOrders(&m_mtxOrderBook, TRUE);
    for (OrderRecord& o : m_arOrders) {
        if (o.accountKey != account.accountKey || !SameInstrument(o.code, code) || !(o.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY))) continue;
        const char st = o.status;
        int32_t remaining = 0;
        if (!(bUnfrozenOnly && (o.fundState & FUND_FROZEN))) {
            // A close held for the exchange's open holds its lots as well, and so does one not
            // confirmed yet: it may still be working at the exchange.
            if (st == ORDER_QUEUED || st == ORDER_SENT || st == ORDER_UNCONFIRMED || st == ORDER_WAIT_REPORT || st == ORDER_REPORTING ||
                st == ORDER_WAIT_OPEN) {
                remaining = AddLots(o.lots, -(int64_t)o.lotsFilled);
                if (!bUnfrozenOnly && o.lotsRemaining != remaining) {
                    o.lotsRemaining = remaining;
                    m_bOrdersDirty = 1;
                }
            } else if (st == ORDER_REPORT_UNKNOWN || st == ORDER_PART_FILLED) {
                remaining = o.lotsRemaining;
            }
        }
        // CTP: a fill its position does not show yet (the adjustment lacked the margin ratio; the
        // next positions query brings it) holds its lots too.
        if (bUnfrozenOnly && o.lotsFilled > 0 && !(o.fundState & FUND_FILL_APPLIED)) remaining = AddLots(remaining, o.lotsFilled);
        if (remaining != 0) take(remaining, o.flags);
    }
}

int32_t CTradeBook::ClosableLots(AccountRecord& account, const CodeItem& code, bool bSell, bool bToday) {
    int32_t nLong = 0, nShort = 0, nLongToday = 0, nShortToday = 0;
    GetClosablePosition(account, code, nLong, nShort, nLongToday, nShortToday, nullptr);
    const int32_t all = bSell ? nLong : nShort, today = bSell ? nLongToday : nShortToday;
    if (!ClosesTodaySeparately(code.key.market)) return all;
    return bToday ? today : std::max(0, all - today);
}

void CTradeBook::GetClosablePosition(AccountRecord& account, const CodeItem& code, int32_t& nLong, int32_t& nShort, int32_t& nLongToday,
                                     int32_t& nShortToday, PositionRecord* pPosition) {
    CSingleLock lockPositions(&m_mtxPositions, TRUE);
    // 1.
    const bool bGiven = pPosition != nullptr;
    if (!pPosition) {
        for (PositionRecord& p : m_arPositions) {
            if (p.accountKey == account.accountKey && SameInstrument(p.code, code)) {
                pPosition = &p;
                break;
            }
        }
    }
    const bool bSplits = ClosesTodaySeparately((char)code.key.market);
    // 2. The gateway of these accounts reports the closable lots itself, but its report may be
    // older than the closes sent since: never more than the lots those leave.
    if (account.brokerFlags == 0x22) {
        if (!pPosition) return;
        int32_t L = pPosition->longLots, S = pPosition->shortLots, LT = pPosition->longTodayLots, ST = pPosition->shortTodayLots;
        SubtractPendingCloses(account, code, false, L, S, LT, ST, pPosition);
        const auto atMost = [](int32_t reported, int32_t left) { return std::max(0, std::min(reported, left)); };
        nLong = atMost(pPosition->longClosable, L);
        nShort = atMost(pPosition->shortClosable, S);
        nLongToday = bSplits ? atMost(pPosition->longTodayClosable, LT) : 0;
        nShortToday = bSplits ? atMost(pPosition->shortTodayClosable, ST) : 0;
        return;
    }
    // 3.
    int32_t L = 0, S = 0, LT = 0, ST = 0;
    if (pPosition) {
        L = pPosition->longLots;
        LT = pPosition->longTodayLots;
        S = pPosition->shortLots;
        ST = pPosition->shortTodayLots;
    }
    // 4. CTP keeps the frozen lots current.
    if (account.pCtpSession) {
        if (pPosition) {
            L = AddLots(L, -(int64_t)pPosition->longFrozen);
            S = AddLots(S, -(int64_t)pPosition->shortFrozen);
            LT = AddLots(LT, -(int64_t)pPosition->longFrozenToday);
            ST = AddLots(ST, -(int64_t)pPosition->shortFrozenToday);
            // A close sent but not yet returned freezes nothing until its first return: without
            // it a second quick close would close the same lots again.
            SubtractPendingCloses(account, code, true, L, S, LT, ST);
        }
        nLong = std::max(0, L);
        nShort = std::max(0, S);
        nLongToday = bSplits ? std::max(0, LT) : 0;
        nShortToday = bSplits ? std::max(0, ST) : 0;
        return;
    }

    // 5. Own gateway: the fills not yet in the position are taken in here, into the record.
    const PositionRecord before = pPosition ? *pPosition : PositionRecord {};
    CSingleLock lockFills(&m_mtxFills, TRUE);
    const auto ownFill = [&](const FillRecord& f) { return f.accountKey == account.accountKey && SameInstrument(f.code, code); };
    // a. today's and older lots apart, from the day's fills.
    if (bGiven && pPosition) {
        TodayLots tl, ts;
        for (const FillRecord& f : m_arFills) {
            if (!ownFill(f)) continue;
            const bool bSell = (f.flags & ORDER_SELL) != 0;
            if (IsOpening(f)) (bSell ? ts : tl).Open(f.lots, f.price);
            else (bSell ? tl : ts).Close(f.lots);
        }
        PositionRecord& p = *pPosition;
        Side l = Side::Load(p, true), sh = Side::Load(p, false);
        double longOldOpen = p.longOldOpenCost, shortOldOpen = p.shortOldOpenCost;
        SplitToday(l, longOldOpen, tl.avg);
        SplitToday(sh, shortOldOpen, ts.avg);
        l.Store(p, true);
        sh.Store(p, false);
        p.longOldOpenCost = longOldOpen;
        p.shortOldOpenCost = shortOldOpen;
    }
    // b. the fills newer than the account's last fill number and the position's latest trade.
    TodayLots tl, ts;
    if (pPosition) {
        tl.avg = pPosition->longTodayAvgPrice;
        ts.avg = pPosition->shortTodayAvgPrice;
    }
    tl.lots = LT;
    ts.lots = ST;
    uint32_t nHighest = 0;
    char firstId[31] {};
    for (const FillRecord& f : m_arFills) {
        if (!ownFill(f) || (uint32_t)f.tradeNo <= account.lastFillNumber) continue;
        if (pPosition && pPosition->lastTradeNo != 0 && f.tradeNo <= pPosition->lastTradeNo) continue;
        const bool bSell = (f.flags & ORDER_SELL) != 0;
        if (IsOpening(f)) {
            int32_t& total = bSell ? S : L;
            total = AddLots(total, f.lots);
            (bSell ? ts : tl).Open(f.lots, f.price);
        } else {
            int32_t& total = bSell ? L : S;
            total = std::max(0, AddLots(total, -(int64_t)f.lots));
            (bSell ? tl : ts).Close(f.lots);
        }
        if (!firstId[0]) std::memcpy(firstId, f.instrumentId, sizeof firstId - 1);
        nHighest = std::max(nHighest, (uint32_t)f.tradeNo);
    }
    LT = tl.lots;
    ST = ts.lots;
    // c.
    if (nHighest != 0) {
        account.lastFillNumber = std::max(account.lastFillNumber, nHighest);
        if (LT > 0 || ST > 0) {
            if (!pPosition) {
                pPosition = InsertPositionRecord(account.accountSlot);
                pPosition->code = code;
                pPosition->accountSlot = account.accountSlot;
                pPosition->accountKey = account.accountKey;
                pPosition->market = (char)code.key.market;
                std::memcpy(pPosition->instrumentId, firstId, sizeof firstId);
            }
            PositionRecord& p = *pPosition;
            // A side with today's lots: its averages blend the older lots' with today's.
            const auto takeIn = [](Side& s, double oldOpen, const TodayLots& t) {
                if (t.lots > 0) {
                    s.lots = std::max(s.lots, t.lots);
                    s.todayAvg = t.avg;
                    s.openAvg = (oldOpen * (s.lots - t.lots) + t.avg * t.lots) / s.lots;
                    s.avg = (s.oldAvg * (s.lots - t.lots) + t.avg * t.lots) / s.lots;
                } else {
                    s.openAvg = s.lots ? oldOpen : 0;
                    s.avg = s.lots ? s.oldAvg : 0;
                }
            };
            Side l = Side::Load(p, true), sh = Side::Load(p, false);
            l.lots = L;
            sh.lots = S;
            takeIn(l, p.longOldOpenCost, tl);
            takeIn(sh, p.shortOldOpenCost, ts);
            L = l.lots;
            S = sh.lots;
            l.Store(p, true);
            sh.Store(p, false);
        }
    }
    // d.
    L = std::max(0, L);
    S = std::max(0, S);
    LT = std::max(0, LT);
    ST = std::max(0, ST);
    if (pPosition) {
        if (L == 0 && S == 0 && !bGiven) {
            // An emptied position leaves the list; one the caller holds stays, emptied.
            m_arPositions.RemoveAt((int)(pPosition - m_arPositions.GetData()));
            m_bPositionsDirty = 1;
            nLong = nShort = nLongToday = nShortToday = 0;
            return;
        }
        pPosition->longLots = L;
        pPosition->longTodayLots = LT;
        pPosition->shortLots = S;
        pPosition->shortTodayLots = ST;
        if ((int32_t)nHighest > pPosition->lastTradeNo) pPosition->lastTradeNo = (int32_t)nHighest;
        // e. the lots pending closing orders hold.
        SubtractPendingCloses(account, code, false, L, S, LT, ST, pPosition);
        // f.
        L = std::max(0, L);
        S = std::max(0, S);
        LT = std::max(0, LT);
        ST = std::max(0, ST);
        pPosition->longFrozen = std::max(0, AddLots(pPosition->longLots, -(int64_t)L));
        pPosition->longFrozenToday = std::max(0, AddLots(pPosition->longTodayLots, -(int64_t)LT));
        pPosition->shortFrozen = std::max(0, AddLots(pPosition->shortLots, -(int64_t)S));
        pPosition->shortFrozenToday = std::max(0, AddLots(pPosition->shortTodayLots, -(int64_t)ST));
        if (std::memcmp(&before, pPosition, sizeof before) != 0) m_bPositionsDirty = 1;
    }
    // g.
    nLong = L;
    nShort = S;
    nLongToday = bSplits ? LT : 0;
    nShortToday = bSplits ? ST : 0;
}
