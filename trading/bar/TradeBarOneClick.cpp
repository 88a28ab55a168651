// The fast orders of the bar: the one-click order of the one-key strip and its hot keys, the
// quick close of a position row, the quick order panel's order split into close today, close
// and open, the order confirmation box and the one-key switch.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "framework/BasePageView.h"
#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "market/TradeState.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarIds.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"

using namespace tradebar;

namespace {

// These are subscripts into g_TradeBaseOptions, so each number is a position in that table.
// Renumbering one here would make the code read a different option.
enum : int {
    kOneClickConfirm = 0,
    kOrderConfirm = 1,
    kDefaultStopLoss = 4,
    kDefaultTakeProfit = 5,
    kOneKeyHotKeys = 14,
    kDefaultTrailing = 19,
};
constexpr UINT kFrameRequestQuotes = 266;
constexpr char kNoTradingCode[] = "该帐户无交易编码! 如帐户分组中某帐户新开通交易编码,需重新建立分组!";

// A contract's quote in currency units.
struct OneClickQuote {
    double ask, bid, last, upper, lower;
};
// The quote words are integers scaled by the divisor: a word of 35120 with a divisor of 10 gives
// 3512.0. A divisor of 0 or less counts as 1, which keeps the division defined. The index is used
// unchecked, so callers pass one that ResolveContract has already bounded.
OneClickQuote ReadQuote(int index, int nDivisor) {
    const int32_t* w = g_FuturesQuotes[index].word;
    const double d = nDivisor > 0 ? nDivisor : 1;
    return { w[QUOTE_ASK_PRICE] / d, w[QUOTE_BID_PRICE] / d, w[QUOTE_LAST_PRICE] / d, w[QUOTE_UPPER_LIMIT] / d,
             w[QUOTE_LOWER_LIMIT] / d };
}

// Into the limit prices; a limit the quote does not carry (0) bounds nothing.
double ClampToLimits(double price, const OneClickQuote& q) {
    // With limits of 3000 and 3300, a price of 3310 becomes 3300 and 2990 becomes 3000.
    if (q.lower > 0 && price < q.lower) return q.lower;
    if (q.upper > 0 && price > q.upper) return q.upper;
    return price;
}

// The limits themselves are still inside. Unlike ClampToLimits this leaves the price alone, for
// the caller that must refuse a price instead of moving it.
bool WithinLimits(double price, const OneClickQuote& q) {
    return !(q.lower > 0 && price < q.lower) && !(q.upper > 0 && price > q.upper);
}

// The contract behind a code: its futures record, or null (a stock or nothing known).
const FuturesContractRecord* ResolveContract(CodeItem& item, InstrumentRecord*& pRecord) {
    // The item is resolved in place, so callers hand in their own copy and go on with that copy
    // afterwards. pRecord may be set even when the result is null, as for a stock; test the
    // result, not the record.
    pRecord = nullptr;
    if (item.key.market < '0') return nullptr;
    if (!ResolveContinuousContract(&item)) return nullptr;
    pRecord = FindInstrument(&item, false);
    if (!pRecord || IsStockKey(&item.key)) return nullptr;
    // The index is bounded here for the contracts and the quotes together. After a non-null result
    // the caller may read g_FuturesQuotes at item.index without another check.
    if (!g_FuturesContracts || !g_FuturesQuotes || item.index < 0 || item.index >= g_FuturesCount) return nullptr;
    return &g_FuturesContracts[item.index];
}

}  // namespace

// Offsets are signed distances from the fill price. With a tick of 0.2, 10 stop loss ticks and 20
// take profit ticks, a buy gets -2.0 and +4.0, a sell +2.0 and -4.0. Each stop needs both its
// option switched on and a positive tick count in the variety; otherwise the order's fields for it
// stay as they were.
void ApplyVarietyStops(OrderRecord& order, const FutVarityRecord& v, bool bSell) {
    const double sign = bSell ? 1.0 : -1.0;  // a buy's stop loss lies below its fill
    if (g_TradeBaseOptions[kDefaultTrailing] && v.trailingTicks > 0) {
        order.stopFlags |= STOP_TRAILING;
        // The trailing distance carries no sign, unlike the two offsets below, and does not set
        // STOP_FROM_FILL.
        order.trailDistance = v.trailingTicks * v.priceTick;
    }
    if (g_TradeBaseOptions[kDefaultStopLoss] && v.stopLossTicks > 0) {
        order.stopLossOffset = sign * v.stopLossTicks * v.priceTick;
        order.stopFlags |= STOP_FROM_FILL | STOP_LOSS;
    }
    if (g_TradeBaseOptions[kDefaultTakeProfit] && v.takeProfitTicks > 0) {
        order.takeProfitOffset = -sign * v.takeProfitTicks * v.priceTick;
        order.stopFlags |= STOP_FROM_FILL | STOP_TAKE_PROFIT;
    }
}

// ---- one-click order --------------------------------------------------------------------------

void CTradeBar::OneClickOrder(int nCode) {
    // The order is for the contract of the active page; without a page or a code the key does
    // nothing. The code is narrowed to a byte: 1 and 2 stand for the strip's buy and sell buttons,
    // the characters '1' to '6' for the hot key actions.
    CBasePageView* pView = ActivePageView();
    const CodeItem* pCode = pView ? pView->GetCurrentCode() : nullptr;
    if (pCode) PlaceOneClick(*pCode, (BYTE)nCode);
}

// Settles account, contract, price and lots in that order, and any of them can end the call before
// an order exists. One call sends at most one order: it closes the opposite position if there is
// one and opens only when there is none.
void CTradeBar::PlaceOneClick(const CodeItem& code, BYTE nCode) {
    // 1.
    if (!code.key.market || m_arAccounts.GetSize() == 0) return;
    // 2.
    int nAccount = CurrentAccountIndex();
    // An index outside the table falls back to the first account, and the shared g_CurrentAccount
    // is corrected along with it.
    if (nAccount < 0 || nAccount >= m_arAccounts.GetSize()) g_CurrentAccount = nAccount = 0;
    // The confirmation in step 10 may replace pAccount, because the account can stand in another
    // row after the box. The reference serves only the steps before that; sending goes through the
    // pointer.
    AccountRecord* pAccount = &m_arAccounts[nAccount];
    AccountRecord& account = *pAccount;
    if (!account.HasTradingCode(code.key.market)) {
        LogError(kNoTradingCode);
        return;
    }
    // 3.
    CodeItem item = code;
    InstrumentRecord* pRecord = nullptr;
    const FuturesContractRecord* pContract = ResolveContract(item, pRecord);
    if (!pContract) return;
    // 4.
    const int nDivisor = GetPriceDivisor(pContract->decimals);
    // The quote is read once, so the price and the limits it is checked against come from the same
    // copy.
    const OneClickQuote q = ReadQuote(item.index, nDivisor);
    const FutVarityRecord* pVariety = GetTradeVariety(pContract);
    if (!pVariety) {
        RefuseInBox("一键下单错误: pFutVarity==NULL!");
        return;
    }
    const FutVarityRecord variety = *pVariety;  // the pool's records are reused
    // 5.
    bool bSell;
    double price;
    if (nCode == 1 || nCode == 2) {
        bSell = nCode == 2;
        CString text;
        // The price is taken from the button's caption, so the order goes out at the price the
        // user saw, not at a newer quote. The number ends at the first blank: a caption starting
        // with "3512.4 " gives 3512.4. Without a window the text is empty, no blank is found and
        // the call ends.
        if (m_hWnd) GetDlgItemText(bSell ? IDC_ONE_KEY_SELL : IDC_ONE_KEY_BUY, text);
        text = text.Left(59);
        const int blank = text.Find(' ');
        if (blank < 0) return;
        price = std::atof(text.Left(blank).c_str());
        // A price outside the limits is refused, not clamped, since clamping would send another
        // price than the one on the button.
        if (!WithinLimits(price, q)) {
            RefuseInBox("忽略一键下单: 当前行情不适合一键下单!");
            return;
        }
    } else if (nCode >= '1' && nCode <= '6') {
        // Rows 0 to 5 belong to codes '1' to '6': buy at ask, buy at bid, sell at bid, sell at
        // ask, buy at last, sell at last. Orders that take the other side's price use
        // g_PriceMoreDots, those joining their own side use g_GuajiaMoreDots, and orders at the
        // last price get no extra ticks.
        static const struct {
            bool sell;
            int source;  // 0 ask, 1 bid, 2 last
            int over;    // 0 none, 1 g_PriceMoreDots, 2 g_GuajiaMoreDots
        } kActions[6] = { { false, 0, 1 }, { false, 1, 2 }, { true, 1, 1 }, { true, 0, 2 }, { false, 2, 0 }, { true, 2, 0 } };
        const auto& a = kActions[nCode - '1'];
        bSell = a.sell;
        price = a.source == 0 ? q.ask : a.source == 1 ? q.bid : q.last;
        // A zero word means the quote has no such price, for example no ask. Zero divided by the
        // divisor is exactly 0, so the plain comparison holds.
        if (price == 0) {
            RefuseInBox("忽略一键下单: 当前行情不适合一键下单!");
            return;
        }
        m_bOneKeyOverPrice = (m_hWnd && IsDlgButtonChecked(IDC_OVER_PRICE)) ? 1 : 0;
        if (m_bOneKeyOverPrice && a.over) {
            const int nTicks = a.over == 1 ? g_PriceMoreDots : g_GuajiaMoreDots;
            // Extra ticks make the price more willing to trade: up for a buy, down for a sell. A
            // sell at a bid of 3512 with 2 ticks of 0.2 goes to 3511.6.
            price += (bSell ? -1 : 1) * nTicks * variety.priceTick;
        }
        // Clamping comes after the extra ticks, because they can push a price near the limit past
        // it.
        price = ClampToLimits(price, q);
    } else {
        return;
    }
    // 6.
    CString lotsText;
    // Without a window, or with an empty or non-numeric field, atoi yields 0 and the range check
    // below refuses the order. Both 1 and 1000 are accepted.
    if (m_hWnd) GetDlgItemText(IDC_ONE_KEY_LOTS, lotsText);
    const int nLots = std::atoi(lotsText.Left(19).c_str());
    if (nLots < 1 || nLots > 1000) {
        RefuseInBox("一键下单下单手数错误!");
        return;
    }
    // 7.
    m_bOrdersDirty = 1;
    // The link is checked before the record is built; a result other than 0 ends the call with no
    // order appended.
    if (CheckGatewayLink(account) != 0) return;
    // 8.
    OrderRecord order;
    order.code = item;
    order.code.selector = 0;
    // Slot and key are stored together because ConfirmOrderFor uses both to find the account again
    // after its box.
    order.accountSlot = (uint16_t)nAccount;
    order.accountKey = account.accountKey;
    order.market = (char)item.key.market;
    GetExchangeInstrumentId(pRecord, item.index, order.instrumentId);
    order.decimals = pContract->decimals;
    order.lots = nLots;
    int32_t nLong = 0, nShort = 0, nLongToday = 0, nShortToday = 0;
    GetClosablePosition(account, item, nLong, nShort, nLongToday, nShortToday, nullptr);
    // A sell closes longs and a buy closes shorts, so the side looked at is the opposite of the
    // order's.
    const int32_t nOther = bSell ? nLong : nShort, nOtherToday = bSell ? nLongToday : nShortToday;
    order.flags = bSell ? ORDER_SELL : 0;
    if (nOther > 0) {
        // Where the exchange closes today's lots separately, they go first and the order stops at
        // them. Selling 5 against 8 closable longs, 3 of them from today, sends one close-today
        // order for 3; the other 2 are not sent. Elsewhere the same request sends a close for 5.
        if (nOtherToday > 0 && ClosesTodaySeparately(item.key.market)) {
            order.flags |= ORDER_CLOSE_TODAY;
            order.lots = std::min(nLots, nOtherToday);
        } else {
            order.flags |= ORDER_CLOSE;
            order.lots = std::min(nLots, nOther);
        }
    }
    // 9.
    if (!(order.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY))) ApplyVarietyStops(order, variety, bSell);
    // 10.
    order.price = price;
    // ConfirmOrderFor returns null when the user declines or the account has gone, and the order
    // is dropped. With the option off, pAccount remains the one from step 2.
    if (g_TradeBaseOptions[kOneClickConfirm] && !(pAccount = ConfirmOrderFor(order, 1, 0))) return;
    // 11.
    {
        // Append, fill and send form one step under the order book's mutex, since pOrder points
        // into the shared list and others must not meet a half-filled record.
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        OrderRecord* pOrder = AppendOrder();
        *pOrder = order;
        // Set after the copy, which would otherwise overwrite it.
        pOrder->handlingFlags |= HANDLING_ONE_KEY;
        SendOrder(*pOrder, *pAccount);
    }
    // 12.
    if (m_hWnd) PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
    if (AddSubscribedContract(&item) > 0) PostToMainFrame(WM_FRAME_COMMAND, kFrameRequestQuotes, 0);
}

// ---- quick close ------------------------------------------------------------------------------

void CTradeBar::QuickClose(const CodeItem& code, BYTE bSell, const char* pszInstrumentId, double, int32_t nLots,
                           int32_t nCloseKind, BYTE bSpeculation, const DWORD* pAccountWord) {
    // 1.
    if (m_arAccounts.GetSize() == 0 || !code.key.market || !pAccountWord) return;
    // The account comes from the row's packed word, not from g_CurrentAccount, so a row is closed
    // in the account that holds it. If the account is no longer found the call ends without a
    // message.
    WORD nSlot = AccountWordSlot(*pAccountWord);
    const int nAccount = FindAccount(nSlot, AccountWordKey(*pAccountWord));
    if (nAccount < 0) return;
    AccountRecord* pAccount = &m_arAccounts[nAccount];
    AccountRecord& account = *pAccount;
    // 2.
    if (!account.HasTradingCode(code.key.market)) {
        LogError(kNoTradingCode);
        return;
    }
    CodeItem item = code;
    InstrumentRecord* pRecord = nullptr;
    const FuturesContractRecord* pContract = ResolveContract(item, pRecord);
    if (!pContract) return;
    // 3.
    const FutVarityRecord* pVariety = GetTradeVariety(pContract);
    if (!pVariety) {
        RefuseInBox("快速平仓错误: pFutVarity==NULL!");
        return;
    }
    const double dTick = pVariety->priceTick;
    // 4.
    const OneClickQuote q = ReadQuote(item.index, GetPriceDivisor(pContract->decimals));
    // Closing a long sells at the bid and closing a short buys at the ask, the prices the other
    // side is offering now. A 0 there means nobody is quoting, and the close is refused below.
    double price = bSell ? q.bid : q.ask;
    if (price == 0) {
        RefuseInBox("忽略快速平仓: 当前行情不适合快速平仓!");
        return;
    }
    // 5.
    m_bOneKeyOverPrice = (m_hWnd && IsDlgButtonChecked(IDC_OVER_PRICE)) ? 1 : 0;
    // The extra ticks need one-key mode, the ticked box and a nonzero setting. A sell at a bid of
    // 3512 with 3 ticks of 1 gives 3509; if the lower limit is 3510, the clamp below brings it
    // back to 3510.
    if (g_OneKeyMode && m_bOneKeyOverPrice && g_PriceMoreDots != 0) price += (bSell ? -1 : 1) * g_PriceMoreDots * dTick;
    price = ClampToLimits(price, q);
    // 6.
    if (CheckGatewayLink(account) != 0) return;
    // 7.
    OrderRecord order;
    order.code = item;
    order.code.selector = 0;
    order.accountSlot = (uint16_t)nAccount;
    order.accountKey = account.accountKey;
    order.market = (char)item.key.market;
    if (pszInstrumentId) std::snprintf(order.instrumentId, sizeof order.instrumentId, "%s", pszInstrumentId);
    // Only a close kind of 2 closes today's lots; any other value becomes an ordinary close.
    order.flags = (BYTE)((bSell ? ORDER_SELL : 0) | (nCloseKind == 2 ? ORDER_CLOSE_TODAY : ORDER_CLOSE));
    if (bSpeculation == 0) order.flags |= ORDER_HEDGE;
    order.price = price;
    order.lots = nLots;
    order.decimals = pContract->decimals;
    // 8.
    if (g_TradeBaseOptions[kOrderConfirm] && !(pAccount = ConfirmOrderFor(order, 1, 0))) return;
    // At most what is closable now: fills and other closes come in while the box is open.
    const int32_t nClosable = ClosableLots(*pAccount, order.code, bSell != 0, nCloseKind == 2);
    if (nClosable <= 0) {
        LogError("忽略快速平仓: 没有可平的手数!");
        return;
    }
    // If the row asked for 5 lots and 3 are still closable, 3 go out. The cut is also made when
    // the confirmation box is switched off.
    if (nClosable < order.lots) order.lots = nClosable;
    // 9.
    m_bOrdersDirty = 1;
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        OrderRecord* pOrder = AppendOrder();
        *pOrder = order;
        SendOrder(*pOrder, *pAccount);
    }
    if (m_hWnd) PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
}

// ---- the quick order panel's order ------------------------------------------------------------

int CTradeBar::SendQuickPanelOrder(QuickPanelOrder& p) {
    // 1. The panel keeps its account from its opening: it is found by its key, the table may
    // have changed since.
    if (m_arAccounts.GetSize() == 0 || p.nAccount < 0) return 0;
    WORD nSlot = (WORD)p.nAccount;
    // The key stays constant through the whole call, while slot and row are looked up again after
    // the box.
    const WORD nKey = AccountWordKey(p.nAccountWord);
    int nAccount = FindAccount(nSlot, nKey);
    if (nAccount < 0) {
        ReportAccountGone(p.szAccountId, "委托未发送");
        return 0;
    }
    AccountRecord* pAccount = &m_arAccounts[nAccount];
    AccountRecord& account = *pAccount;
    // 2.
    if (!account.HasTradingCode(p.code.key.market)) {
        LogError(kNoTradingCode);
        return 0;
    }
    // The link check applies here to accounts other than CTP ones.
    if (!account.IsCtp() && CheckGatewayLink(account) != 0) {
        LogError("断线, 不能委托!");
        return 0;
    }
    if (RefuseOnEarlierDay(account, "委托")) return 0;
    // 3.
    CString text;
    text.Format("合约: %s   操作: %s\r\n价格: %.2f  手数:%d", p.szInstrumentId, p.nSide ? "卖" : "买", p.dPrice, p.nLots);
    if (RunModal([&] { return AskTradeConfirm("确认", text, "确认"); }) != 1) return 0;
    // The table may have changed while the box was open, so the row is searched again by key. The
    // new row is written back into the panel for its next order.
    nAccount = FindAccount(nSlot, nKey);
    if (nAccount < 0) {
        ReportAccountGone(p.szAccountId, "委托未发送");
        return 0;
    }
    pAccount = &m_arAccounts[nAccount];
    p.nAccount = (int16_t)nAccount;
    // 4.
    int32_t& closable = p.nClosable[p.nSide ? 0 : 1];
    // Entries 0 and 1 hold the closable longs and shorts, 2 and 3 today's share of them; a sell
    // uses 0 and 2, a buy 1 and 3. These are references, so the subtractions below lower the
    // panel's own counts and its next order is split on what is left.
    int32_t& closableToday = p.nClosable[p.nSide ? 2 : 3];
    // For 10 lots with 7 closable, 3 of them from today: 3 close today, the total drops to 4,
    // those 4 are closed, and the remaining 3 open. The max with 0 keeps a negative count from
    // enlarging the later parts.
    const int32_t nToday = std::max(0, std::min(p.nLots, closableToday));
    closableToday -= nToday;
    closable -= nToday;
    int32_t nRest = p.nLots - nToday;
    const int32_t nClose = std::max(0, std::min(nRest, closable));
    closable -= nClose;
    const int32_t nOpen = nRest - nClose;
    // 5.
    const struct {
        int32_t lots;
        BYTE flags;
    } parts[3] = { { nToday, ORDER_CLOSE_TODAY }, { nClose, ORDER_CLOSE }, { nOpen, 0 } };
    // The result is 0 for nothing sent, 1 for an open alone, 3 when today's lots were closed, and
    // 2 as soon as an ordinary close went out. The parts run in the order today, close, open, so 2
    // replaces 3, while an open does not replace either.
    int nResult = 0;
    for (const auto& part : parts) {
        if (part.lots <= 0) continue;
        OrderRecord order;
        order.code = p.code;
        order.code.selector = 0;
        order.accountSlot = (uint16_t)nAccount;
        order.accountKey = (int16_t)nKey;
        order.market = (char)p.code.key.market;
        std::memcpy(order.instrumentId, p.szInstrumentId, sizeof order.instrumentId);
        // memcpy brings no terminator of its own if the source fills the field, so the last byte
        // is forced to 0.
        order.instrumentId[sizeof order.instrumentId - 1] = 0;
        order.flags = (BYTE)((p.nSide ? ORDER_SELL : 0) | part.flags | (p.bSpeculation ? 0 : ORDER_HEDGE));
        order.price = p.dPrice;
        order.lots = part.lots;
        // The price of its messages is shown with the contract's decimals.
        order.decimals = p.nDecimals;
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        m_bOrdersDirty = 1;
        OrderRecord* pOrder = AppendOrder();
        *pOrder = order;
        SendOrder(*pOrder, *pAccount);
        if (part.flags == ORDER_CLOSE) nResult = 2;
        else if (part.flags == ORDER_CLOSE_TODAY) nResult = 3;
        else if (nResult == 0) nResult = 1;
    }
    // The orders list shows what went out.
    if (nResult && m_hWnd) PostMessage(WM_TRADE_EVENT, 2, NextListSeq(2));
    return nResult;
}

// ---- confirmation box -------------------------------------------------------------------------

int CTradeBar::ConfirmOrder(const OrderRecord& order, const AccountRecord* pAccount, BYTE nKind, BYTE bReverse) {
    // The kind changes only the caption and the button text; kinds without a case keep the
    // defaults. Callers take a result of 1 as consent and anything else as refusal.
    const char* pszCaption = "Lirano下单确认";
    const char* pszButton = "确认";
    switch (nKind) {
    case 1: pszCaption = "Lirano一键下单确认"; break;
    case 2: pszCaption = "Lirano多帐户批量下单确认"; break;
    case 4:
        pszCaption = "Lirano未申报单撤单确认";
        pszButton = "撤单";
        break;
    case 5:
        pszCaption = "委托发送确认(预埋单)";
        pszButton = "发送";
        break;
    default: break;
    }
    CString text;
    FormatOrderConfirmText(text, order, pAccount, bReverse);
    const int nResult = RunModal([&] { return AskTradeConfirm(pszCaption, text, pszButton); });
    RestoreFocus();
    return nResult;
}

void CTradeBar::RefuseInBox(const char* pszText) {
    RunModal([pszText] { return AfxMessageBox(pszText); });
    RestoreFocus();
}

// Every pointer into the account table is suspect once a box has been open, so the account is
// looked up before and after it. Callers must go on with the returned pointer, not with the one
// they held; null means do not send.
AccountRecord* CTradeBar::ConfirmOrderFor(OrderRecord& order, BYTE nKind, BYTE bReverse) {
    WORD nSlot = order.accountSlot;
    int nAccount = FindAccount(nSlot, (WORD)order.accountKey);
    if (nAccount < 0) return nullptr;
    const AccountRecord& shown = m_arAccounts[nAccount];
    // The id is copied before the box, because the reference may no longer point to this account
    // afterwards and the message about a vanished account still needs it. strnlen bounds the copy
    // if the field has no terminator.
    const CString accountId(shown.accountId, (int)strnlen(shown.accountId, sizeof shown.accountId));
    if (ConfirmOrder(order, &shown, nKind, bReverse) != 1) return nullptr;
    nAccount = FindAccount(nSlot, (WORD)order.accountKey);
    if (nAccount < 0) {
        ReportAccountGone(accountId, "委托未发送");
        return nullptr;
    }
    // The second search may have changed the slot, so the order takes the current one before it is
    // sent.
    order.accountSlot = nSlot;
    return &m_arAccounts[nAccount];
}

// ---- the one-key switch -----------------------------------------------------------------------

void CTradeBar::OnOneKeyToggle() {
    // 1.
    RestoreFocus();
    const auto show = [this](std::initializer_list<int> ids, bool bShow) {
        for (int id : ids) ShowControl(id, bShow);
    };
    // The loop relies on the filter ids being consecutive from IDC_FILTER_ALL to IDC_FILTER_LAST.
    const auto showFilters = [this](bool bShow) {
        for (int id = IDC_FILTER_ALL; id <= IDC_FILTER_LAST; ++id) ShowControl(id, bShow);
    };
    // 2.
    if (IsDlgButtonChecked(IDC_ONE_KEY)) {
        g_OneKeyMode = 1;
        // Lots and the over-price box are shown with or without hot keys, since PlaceOneClick
        // reads them for both kinds of order.
        show({ IDC_ONE_KEY_NAME, IDC_ONE_KEY_LOTS, IDC_OVER_PRICE }, true);
        if (g_TradeBaseOptions[kOneKeyHotKeys]) {
            // With hot keys the buy and sell buttons are not needed and the list filters stay;
            // without them the buttons are shown and the filters hidden.
            show({ IDC_ONE_KEY_BUY, IDC_ONE_KEY_SELL, IDC_PRICE_MODE, IDC_BUY_SPIN, IDC_SELL_SPIN }, false);
            showFilters(true);
        } else {
            show({ IDC_ONE_KEY_BUY, IDC_ONE_KEY_SELL, IDC_PRICE_MODE }, true);
            // The spins belong to price mode 0 alone.
            show({ IDC_BUY_SPIN, IDC_SELL_SPIN }, m_nOneKeyPriceMode == 0);
            showFilters(false);
        }
        RefreshOneKeyStrip();
        return;
    }
    // 3.
    g_OneKeyMode = 0;
    show({ IDC_ONE_KEY_NAME, IDC_ONE_KEY_LOTS }, false);
    SetDlgItemText(IDC_ONE_KEY_NAME, "");
    // A market of 0 marks the strip's code as empty, the same test PlaceOneClick uses to reject a
    // code.
    m_OneKeyCode.key.market = 0;
    show({ IDC_OVER_PRICE, IDC_ONE_KEY_BUY, IDC_ONE_KEY_SELL, IDC_PRICE_MODE, IDC_BUY_SPIN, IDC_SELL_SPIN }, false);
    showFilters(true);
}
