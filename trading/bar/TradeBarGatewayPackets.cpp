// What the trade bar sends to the own gateway (orders, cancels, queries, the accounts message,
// the leg price check, the statement's confirmation) and the dispatch of its answers with the
// gateway status, login, text, notice, leg and funds answers. The order, fill and position
// answers are in TradeBarGatewayAnswers.cpp.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpText.h"
#include "trading/gateway/GatewayEnvelope.h"

namespace {

int32_t Now() { return (int32_t)platform::Now(); }

// A packet shorter than what its class reads is dropped; the log keeps its head.
void LogDroppedPacket(const BYTE* p, int n, const char* pszWhy) {
    char line[160];
    // The type is read just when two bytes are there, so a packet of 0 or 1 bytes is logged with
    // type 0000.
    std::snprintf(line, sizeof line, "gateway packet dropped (%s): type %04X, %d bytes", pszWhy,
                  n >= 2 ? (unsigned)GwGet<WORD>(p, 0) : 0u, n);
    AppendLogLine(g_LogPath, line);
}

// The order panels that are open and visible (the multi-account panel is not built).
template <class F> void ForVisiblePanels(CWnd* pPanel, F post) {
    // The window handle is tested before visibility, since a CWnd object can outlive its window.
    if (pPanel && ::IsWindow(pPanel->GetSafeHwnd()) && pPanel->IsWindowVisible()) post(pPanel->GetSafeHwnd());
}

}  // namespace

// ---- sending --------------------------------------------------------------------------------

void CTradeBar::SendGatewayOrder(OrderRecord& order, AccountRecord& account) {
    if (!account.pGatewayLink) return;
    const std::vector<BYTE> p = MakeGatewayOrderInsert(order);
    account.pGatewayLink->Send(p.data(), (int)p.size());
}

// The order goes to ORDER_CANCEL_WAIT just when the link takes the packet (Send returns 1). On
// false neither the order nor m_CancelPriorStatus has changed, so the caller may treat the order
// as before.
bool CTradeBar::SendGatewayCancel(OrderRecord& order, AccountRecord& account) {
    if (!account.pGatewayLink) return false;
    // The contract table's decimals win over the order's own, which serve when the code's index is
    // outside the table or the table is not loaded.
    BYTE nDecimals = order.decimals;
    if (order.code.index >= 0 && order.code.index < g_FuturesCount && g_FuturesContracts)
        nDecimals = g_FuturesContracts[order.code.index].decimals;
    const std::vector<BYTE> p = MakeGatewayCancel(order, nDecimals);
    if (account.pGatewayLink->Send(p.data(), (int)p.size()) != 1) return false;
    // A second cancel of an order already waiting must not record ORDER_CANCEL_WAIT as the prior
    // status; the status from before the first cancel would be lost.
    if (order.status != ORDER_CANCEL_WAIT)
        m_CancelPriorStatus[MakeAccountWord((WORD)order.orderRef, (WORD)order.accountKey)] = order.status;
    order.status = ORDER_CANCEL_WAIT;
    return true;
}

// nKind runs from 0 to 3 and raises the high byte of the packet type: 0 asks for the funds, 2 adds
// 0x200 to that type. True means the link took the query; the answer comes later through
// OnGatewayMessage.
bool CTradeBar::SendGatewayListQuery(AccountRecord& account, unsigned nKind) {
    if (nKind > 3 || !account.pGatewayLink) return false;
    // A local number of its own, as every packet to the gateway takes one, not one shared by the
    // accounts of a query: the gateway tells answers apart by it, and a number never repeats.
    const std::vector<BYTE> p =
        MakeGatewayAccountPacket((WORD)(GW_QUERY_FUNDS + 0x100 * nKind), account.accountSlot, account.accountKey, NextLocalNo());
    return account.pGatewayLink->Send(p.data(), (int)p.size()) == 1;
}

// Sends the same packet as SendGatewayListQuery with kind 0, but on the link the caller names. It
// takes no lock itself; OnGatewayLoginAnswer calls it with m_mtxAccounts held.
bool CTradeBar::QueryGatewayFunds(CGatewayLink* pLink, AccountRecord* pAccount) {
    if (!pLink || !pAccount) return false;
    const std::vector<BYTE> p = MakeGatewayAccountPacket(GW_QUERY_FUNDS, pAccount->accountSlot, pAccount->accountKey, NextLocalNo());
    return pLink->Send(p.data(), (int)p.size()) == 1;
}

// Runs when the gateway reports itself connected (status 0). The message is built under the
// account lock, but sending and error display wait until the lock is let go, so what they need is
// copied out first.
void CTradeBar::SendAccountsMessage(CGatewayLink& link) {
    std::vector<BYTE> p;
    // The account is named by its key once the lock is let go: the table may change meanwhile.
    bool bUnsent = false;
    WORD nSlot = 0, nKey = 0;
    CString text;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        // Only the link's own account: a link never carries another account's password.
        const int i = FindAccountQuiet(m_arAccounts.GetSize(), MakeAccountWord(link.m_nAccountSlot, link.m_nAccountKey));
        // Finding the account word is not enough: the account must still hold this very link
        // object. An account that has been given another link sends nothing here.
        if (i < 0 || m_arAccounts[i].pGatewayLink.get() != &link) return;
        if (HasGatewayKey()) {
            p = MakeGatewayAccountsMessage(&m_arAccounts[i], 1, (int16_t)link.m_nAccountKey, NextLocalNo());
        } else {
            // The message goes only enciphered: without the key no answer could ever come.
            const AccountRecord& r = m_arAccounts[i];
            bUnsent = true;
            nSlot = r.accountSlot;
            nKey = (WORD)r.accountKey;
            // strnlen bounds the copy, as an id that fills the whole array has no terminating
            // zero.
            text = CString(r.accountId, (int)strnlen(r.accountId, sizeof r.accountId));
        }
    }
    if (bUnsent) {
        text += "登录失败:网关密钥未设置!";
        OnAccountLoginFailed(nSlot, nKey, 0);
        ShowGatewayLoginError(text);
        return;
    }
    if (p.empty()) return;
    link.SendEnciphered(p.data(), (int)p.size());
    // The plain message holds the account's password, so its bytes are wiped before the vector
    // gives its memory back.
    WipeBytes(p.data(), p.size());
}

// wParam is the account word, the low byte of lParam the leg, 0 or 1. Asks the gateway how many
// lots the account can open in that leg's contract; OnGatewayLegAnswer stores the reply. The
// account lock is held throughout, because r refers into the table.
LRESULT CTradeBar::OnLegQuoteCheck(WPARAM wParam, LPARAM lParam) {
    const unsigned nLeg = (unsigned)(lParam & 0xFF);
    if (nLeg > 1) return 0;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    // 1.
    const int i = FindAccountQuiet(m_arAccounts.GetSize(), (DWORD)wParam);
    if (i < 0) return 0;
    AccountRecord& r = m_arAccounts[i];
    // 2., 3. Only a connected gateway link is asked (a CTP account has none to ask).
    if (r.IsCtp() || !r.pGatewayLink) return 0;
    const int16_t fi = r.legContracts[nLeg];
    if (fi < 0 || fi >= g_FuturesCount || !g_FuturesTable || !g_FuturesContracts) return 0;
    const char market = (char)g_FuturesTable[fi].key.market;
    // The zero test matters: unused entries of exchangeCodes can be 0, and memchr would then find
    // a market of 0 among them.
    if (!std::memchr(r.exchangeCodes, market, sizeof r.exchangeCodes) || market == 0) return 0;
    if (CheckGatewayLink(r) != 0) return 0;
    // 4. Priced at the last price, or the quote an order of the side would take: the gateway
    // answers the margin a lot freezes at the price it is given, which the day's high or the
    // upper limit would overstate.
    r.legAnswers[nLeg] = -2;
    // Stays 0 when no quote table is loaded; the check is then sent with price 0.
    double dPrice = 0;
    if (g_FuturesQuotes) {
        const FuturesQuote& q = g_FuturesQuotes[fi];
        // A last price of 0 counts as no trade yet. Side 0 then takes the ask and the other side
        // the bid.
        dPrice = q.lastPrice ? q.lastPrice : (r.legSide == 0 ? q.askPrice : q.bidPrice);
    }
    const FuturesContractRecord& contract = g_FuturesContracts[fi];
    // Quotes are held scaled by the contract's decimals: with a divisor of 100, a quote of 351250
    // goes out as 3512.5. dPrice is a double, so the fraction survives.
    dPrice /= GetPriceDivisor(contract.decimals);
    char id[32] {};
    GetExchangeInstrumentId(&g_FuturesTable[fi], fi, id);
    // The leg number and the table index fi travel with the question, and OnGatewayLegAnswer reads
    // both from the reply to know where the lots belong.
    const GatewayLegCheck check { (WORD)nLeg, r.accountSlot, r.accountKey, market, id, (BYTE)(r.legSide == 0 ? 4 : 0), dPrice, fi };
    const std::vector<BYTE> p = MakeGatewayLegCheck(check, NextLocalNo());
    r.pGatewayLink->Send(p.data(), (int)p.size());
    return 0;
}

// Broker and id are compared together, since the same id can exist at two brokers. Returns null
// when no day is recorded. OnGatewaySettlement makes both its calls with m_mtxAccounts held, and a
// new caller should do the same.
CTradeBar::GatewayConfirmedDay* CTradeBar::FindGatewayConfirmedDay(const char* pszAccountId, BYTE nBroker) {
    for (GatewayConfirmedDay& d : m_GatewayConfirmedDays)
        if (d.nBroker == nBroker && d.strAccountId == pszAccountId) return &d;
    return nullptr;
}

// Works in three steps: under the lock it reads the group and whether the day is confirmed,
// without the lock it asks the user if need be, and under the lock again it sends the confirmation
// and records the day.
void CTradeBar::OnGatewaySettlement(const char* pBlock) {
    int16_t nGroup = 0;
    bool bDayConfirmed = false;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        const int i = FindSettlementAccount(pBlock);
        if (i < 0) {
            char line[96];
            std::snprintf(line, sizeof line, "gateway statement dropped: no account %.12s of broker %d", SettlementAccountId(pBlock),
                          (int)SettlementBroker(pBlock));
            AppendLogLine(g_LogPath, line);
            return;
        }
        const AccountRecord& r = m_arAccounts[i];
        nGroup = r.groupNumber;
        const GatewayConfirmedDay* pDay = FindGatewayConfirmedDay(CString(r.accountId, (int)strnlen(r.accountId, sizeof r.accountId)), r.brokerIndex);
        // A trading day of 0 means none is known yet, so it must not match a recorded day of 0 and
        // skip the question.
        bDayConfirmed = pDay && r.tradingDay != 0 && pDay->nDay == r.tradingDay;
    }
    // No lock while the statement is on screen; the account is looked up again after. A
    // statement for an account whose box is open goes into it: its answer confirms once. One of
    // a day confirmed already is confirmed again without asking.
    if (nGroup == 0 && !bDayConfirmed) {
        if (ShowInOpenStatement(pBlock)) return;
        // A refusal leaves before anything is sent or recorded, so the next statement of that day
        // asks again.
        if (!AskSettlementConfirmation(FindSettlementAccount(pBlock), SettlementText(pBlock))) return;
        RestoreFocus();
    }
    CSingleLock lock(&m_mtxAccounts, TRUE);
    const int i = FindSettlementAccount(pBlock);
    // The account or its link may have gone while the box was open; without either there is
    // nothing to confirm on.
    if (i < 0 || !m_arAccounts[i].pGatewayLink) return;
    AccountRecord& r = m_arAccounts[i];
    const std::vector<BYTE> p = MakeGatewayAccountPacket(GW_SETTLEMENT_CONFIRM, r.accountSlot, r.accountKey, NextLocalNo());
    r.pGatewayLink->Send(p.data(), (int)p.size());
    const CString strId(r.accountId, (int)strnlen(r.accountId, sizeof r.accountId));
    GatewayConfirmedDay* pDay = FindGatewayConfirmedDay(strId, r.brokerIndex);
    if (!pDay) pDay = &m_GatewayConfirmedDays.emplace_back(GatewayConfirmedDay { strId, r.brokerIndex });
    // Set for a new entry and a found one alike, so one entry per account and broker holds just
    // the latest day. A further statement of that day then takes the path without a question.
    pDay->nDay = r.tradingDay;
}

// ---- receiving ------------------------------------------------------------------------------

LRESULT CTradeBar::OnGatewayMessage(WPARAM wParam, LPARAM lParam) {
    // The delivery is not freed here. It is passed on as a non-const object to the order and fill
    // handlers, since a packet may have to be moved out of it and held.
    auto* pDelivery = reinterpret_cast<GatewayDelivery*>(lParam);
    if (!pDelivery || !pDelivery->pPacket) return 0;
    const BYTE* p = pDelivery->pPacket.get();
    // The smaller of announced and received length bounds the reads: 60 announced with 40 received
    // counts as 40.
    const int n = std::min(pDelivery->nLength, pDelivery->nReceived);
    // 1.
    int nAccount = -1;
    CGatewayLink* pLink = nullptr;
    int16_t nKey = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        nAccount = FindAccountQuiet(m_arAccounts.GetSize(), (DWORD)wParam);
        if (nAccount < 0 || !(pLink = m_arAccounts[nAccount].pGatewayLink.get())) return 0;
        // The table index is written back into the link, because SendAccountsMessage builds the
        // account word from the link's own slot and key.
        pLink->m_nAccountSlot = (WORD)nAccount;
        nKey = m_arAccounts[nAccount].accountKey;
    }
    if (n < GW_STATUS_BODY) {
        LogDroppedPacket(p, n, "short");
        return 0;
    }
    // 2.
    if (p[1] == GW_CLASS_STATUS) {
        // The packet's own length must cover the status header and fit in what was received. With
        // 40 bytes received, a length of 36 is handled as 36 and one of 44 is dropped.
        const DWORD nLength = GwGet<DWORD>(p, 2);
        if (nLength < (DWORD)GW_STATUS_BODY || nLength > (DWORD)n) {
            LogDroppedPacket(p, n, "length");
            return 0;
        }
        OnGatewayStatusPacket(nAccount, *pLink, p, (int)nLength);
        return 0;
    }
    // 3.
    GatewayAnswer a {};
    if (!ReadGatewayAnswer(p, n, a)) {
        LogDroppedPacket(p, n, "length");
        return 0;
    }
    // An answer carrying another account's key is ignored without a log line, so it can't change
    // the record found by wParam.
    if (a.key != nKey) return 0;
    switch (a.Class()) {
    case GW_CLASS_TEXT: OnGatewayText(nAccount, p, a); break;
    case GW_CLASS_LOGIN: OnGatewayLoginAnswer(nAccount, p, a); break;
    case GW_CLASS_EXCHANGE_CODE: {
        // Byte 9 picks the entry of exchangeCodes and byte 8 is the code put there.
        // OnLegQuoteCheck searches these codes before it asks about a contract.
        const BYTE slot = p[9];
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (slot < 6 && nAccount < m_arAccounts.GetSize()) m_arAccounts[nAccount].exchangeCodes[slot] = p[8];
        break;
    }
    case GW_CLASS_NOTICE: OnGatewayNotice(p, a); break;
    case GW_CLASS_LEG_ANSWER: OnGatewayLegAnswer(nAccount, p, a); break;
    case GW_CLASS_FUNDS: OnGatewayFunds(nAccount, p, a); break;
    case GW_CLASS_INSERT_ANSWER: OnGatewayInsertAnswer(p, a); break;
    case GW_CLASS_CANCEL_ANSWER: OnGatewayCancelAnswer(p, a); break;
    case GW_CLASS_ORDER_ACCEPTED:
    case GW_CLASS_ORDER_STATUS:
    // The whole delivery goes along, not just p: HoldGatewayPacket takes the bytes out of it,
    // after which p must not be used. The handler's result is returned as it is.
    case GW_CLASS_ORDERS: return OnGatewayOrderReport(nAccount, *pDelivery, a);
    case GW_CLASS_FILL:
    case GW_CLASS_FILLS: return OnGatewayFill(nAccount, *pDelivery, a);
    case GW_CLASS_POSITIONS: OnGatewayPositions(p, a); break;
    default: break;
    }
    return 0;
}

// n is the length the packet states, already checked against the received bytes. Cases that read
// beyond the common status header check n again for themselves.
void CTradeBar::OnGatewayStatusPacket(int nAccount, CGatewayLink& link, const BYTE* p, int n) {
    switch (p[0]) {
    case 0: {
        // Six state bytes start at 6 and six 4-byte clocks at 12; the last clock starts at 32 and
        // ends at 36.
        if (n < 36) return LogDroppedPacket(p, n, "short");
        g_CurTimeT = platform::Now();
        g_CurTime = CTime(g_CurTimeT);
        const int32_t now = (int32_t)g_CurTimeT;
        for (int i = 0; i < 6; ++i) {
            // State 0 brings no news and keeps the state known so far. For 1 to 8 the rollover
            // check runs while g_ExchangeState still holds the former value.
            const BYTE state = p[6 + i];
            if (state != 0) {
                if (state <= 8) CheckTradingDayRollover();
                g_ExchangeState[i] = state;
            }
            // A clock of 0 is absent and leaves the old offset. The difference is taken in 64 bits
            // so the unsigned clock can't wrap: 299 seconds ahead is stored as 299, 300 ahead is
            // ignored, and a clock behind gives a negative offset.
            const uint32_t t = GwGet<uint32_t>(p, 12 + 4 * i);
            // An exchange clock far ahead is taken for a wrong one.
            if (t != 0 && (int64_t)t - now < 300) m_nExchangeClockOffsets[i] = (int32_t)((int64_t)t - now);
        }
        link.m_nConnectResult = CGatewayLink::kConnected;
        SendAccountsMessage(link);
        break;
    }
    case 1:
        link.m_nConnectResult = CGatewayLink::kClosed;
        // The text has a place to go just while the bar is still hidden and the login wait is up;
        // otherwise the changed connect result is all that remains.
        if (!IsWindowVisible() && LoginWaitShown()) SetLoginWaitText("链路不通: Lirano网关<==>交易网关!");
        break;
    case 17: {
        CString text;
        {
            CSingleLock lock(&m_mtxAccounts, TRUE);
            // The index is checked again because the lock was let go since the lookup. If the
            // account is gone, the message is shown without an id.
            if (nAccount < m_arAccounts.GetSize()) text = m_arAccounts[nAccount].accountId;
        }
        text += "登录失败:通讯配置错!";
        ShowGatewayLoginError(text);
        break;
    }
    case 128:
        if (n < 8) return LogDroppedPacket(p, n, "short");
        OnExchangeStatus(p[6], p[7], 0);
        break;
    default: break;  // 16 and the rest mean nothing here
    }
}

// While the bar is hidden and the login wait is up, the text goes there with a beep; otherwise it
// is logged. Callers let go of the account lock first.
void CTradeBar::ShowGatewayLoginError(const char* pszText) {
    if (!IsWindowVisible() && LoginWaitShown()) {
        SetLoginWaitText(pszText);
        PostToFrame(WM_PLAY_BEEP, 330, 100);
    } else {
        LogError(pszText);
    }
}

void CTradeBar::OnGatewayLoginAnswer(int nAccount, const BYTE* p, const GatewayAnswer& a) {
    if (a.Ok()) {
        // The trading day is the last field read here, 4 bytes from offset 39, hence 43.
        if (a.length < 43) return LogDroppedPacket(p, (int)a.length, "short");
        bool bQueryFunds = false;
        WORD nSlot = 0, nKey = 0;
        {
            CSingleLock lock(&m_mtxAccounts, TRUE);
            if (nAccount >= m_arAccounts.GetSize()) return;
            AccountRecord& r = m_arAccounts[nAccount];
            const int64_t now = Now();
            // A stamp later than now, as after the clock was set back, is pulled to now; otherwise
            // no query would go out until the clock had caught up and 600 seconds more had passed.
            if (now - (int64_t)r.lastFundsTime < 0) r.lastFundsTime = (uint32_t)now;
            // 601 seconds since the last funds answer or query ask again, 600 do not. The stamp is
            // set at the asking, so a quick second login doesn't repeat the query.
            if (now - (int64_t)r.lastFundsTime > 600) {
                bQueryFunds = true;
                r.lastFundsTime = (uint32_t)now;
            }
            // Cleared first so that a shorter name leaves no tail of the old one. The name in the
            // packet takes at most 8 bytes and need not end in a zero.
            std::memset(r.shortName, 0, sizeof r.shortName);
            std::memcpy(r.shortName, p + 18, strnlen(reinterpret_cast<const char*>(p + 18), 8));
            // A day below the floor, 0 included, is raised to it, so after a good login the day is
            // not the 0 that OnGatewaySettlement takes for unknown.
            r.tradingDay = std::max<int32_t>(GwGet<int32_t>(p, 39), 20170308);
            if (bQueryFunds) QueryGatewayFunds(r.pGatewayLink.get(), &r);
            nSlot = r.accountSlot;
            nKey = (WORD)r.accountKey;
        }
        RestoreFocus();
        OnAccountLoginDone(nSlot, nKey);
        return;
    }
    CString text;
    WORD nSlot = 0, nKey = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nAccount >= m_arAccounts.GetSize()) return;
        const AccountRecord& r = m_arAccounts[nAccount];
        text = CString(r.accountId, (int)strnlen(r.accountId, 18));
        nSlot = r.accountSlot;
        nKey = (WORD)r.accountKey;
    }
    text += "登录失败:";
    text += GatewayErrorText(p, a);
    OnAccountLoginFailed(nSlot, nKey, 0);
    ShowGatewayLoginError(text);
}

// The text after the answer header is a settlement statement. It is packed with the account's
// broker and id and posted back to the bar, so the box that asks the user doesn't open inside the
// packet's dispatch.
void CTradeBar::OnGatewayText(int nAccount, const BYTE* p, const GatewayAnswer& a) {
    if (!a.Ok() || a.length <= (DWORD)GW_ANSWER_HEADER) return;
    const char* body = reinterpret_cast<const char*>(p + GW_ANSWER_HEADER);
    const CString text(body, (int)strnlen(body, a.length - GW_ANSWER_HEADER));
    char* pBlock = nullptr;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nAccount >= m_arAccounts.GetSize()) return;
        const AccountRecord& r = m_arAccounts[nAccount];
        pBlock = MakeSettlementBlock(r.brokerIndex, r.accountId, text);
    }
    // The posted message carries the block's ownership with it; if posting fails nobody will
    // receive it, so it is deleted here.
    if (!::PostMessage(m_hWnd, WM_TRADE_EVENT, TRADE_EVENT_GATEWAY_SETTLEMENT, (LPARAM)pBlock)) delete[] pBlock;
}

void CTradeBar::OnGatewayNotice(const BYTE* p, const GatewayAnswer& a) {
    if (a.length < 31) return LogDroppedPacket(p, (int)a.length, "short");
    const int nSkip = GwGet<int16_t>(p, 27), nText = GwGet<int16_t>(p, 29);
    // Both lengths come from the packet and are signed, so negatives are refused before the sum. A
    // skip of 4 and a text of 10 need 45 bytes in all.
    if (nSkip < 0 || nText < 0 || 31 + nSkip + nText > (int)a.length) return LogDroppedPacket(p, (int)a.length, "notice length");
    const char* text = reinterpret_cast<const char*>(p + 31 + nSkip);
    PostNotice(CString(text, (int)strnlen(text, (size_t)nText)));
}

// Takes the reply to OnLegQuoteCheck: stores the lots for the leg, derives a margin ratio for the
// contract from them, and tells the visible panels once the lock is let go.
void CTradeBar::OnGatewayLegAnswer(int nAccount, const BYTE* p, const GatewayAnswer& a) {
    if (a.length < (DWORD)GW_LEG_ANSWER_END) return LogDroppedPacket(p, (int)a.length, "short");
    const char market = (char)p[18];
    const int16_t fi = GwGet<int16_t>(p, 19);
    const double dPrice = GwGet<double>(p, 21);
    const int32_t nLots = GwGet<int32_t>(p, 29);
    const BYTE nLeg = p[8];
    if (market < '0' || market > '?') return;
    if (fi < 0 || fi >= g_FuturesCount || !g_FuturesTable || !g_FuturesContracts || nLeg > 1) return;
    DWORD nWord = 0;
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nAccount >= m_arAccounts.GetSize()) return;
        AccountRecord& r = m_arAccounts[nAccount];
        // 1.
        r.legContracts[nLeg] = fi;
        // Replaces the -2 that OnLegQuoteCheck set when it asked.
        r.legAnswers[nLeg] = nLots;
        nWord = MakeAccountWord(r.accountSlot, (WORD)r.accountKey);
        // 2.
        if (nLots > 0 && dPrice > 0) {
            const FutVarityRecord* pVariety = GetTradeVariety(&g_FuturesContracts[fi]);
            // A missing variety or a multiplier of 1 or less counts as 1, which also keeps the
            // division below away from zero.
            const double v = pVariety && pVariety->multiplier > 1 ? pVariety->multiplier : 1;
            const double funds = r.funds.available;
            // The share of a lot's value that is tied up as margin: 100000 of funds at price 4000,
            // multiplier 10 and 5 lots give 100000 / 4000 / 10 / 5 = 0.5.
            const double ratio = funds / dPrice / v / nLots;
            if (!r.pMarginRatios) r.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
            CodeItem code {};
            code.key = g_FuturesTable[fi].key;
            code.key.market = (BYTE)market;
            code.index = fi;
            const MarginRatioEntry* pFound = FindRatioEntry(r.pMarginRatios.get(), code.key);
            if (pFound) {
                auto* pEntry = const_cast<MarginRatioEntry*>(pFound);
                // Lots are whole numbers, so the ratio is coarse when few fit: one lot more than 5
                // moves it by a sixth, one more than 50 by about a fiftieth. An entry is therefore
                // replaced just by one taken from larger funds.
                if (funds > pEntry->fundsRecorded) {
                    pEntry->ratio = ratio;
                    pEntry->fundsRecorded = funds;
                }
            } else {
                r.pMarginRatios->Add(MarginRatioEntry { code, ratio, funds });
            }
        }
    }
    // 3.
    for (CWnd* pPanel : { m_pOrderPanel, m_pQuickPanel }) {
        // The low word carries the contract index, the high word the low 16 bits of the lots; the
        // full count is in legAnswers.
        ForVisiblePanels(pPanel, [&](HWND h) {
            ::PostMessage(h, WM_ORDER_ANSWER, nWord, (LPARAM)MAKELONG((WORD)fi, (WORD)nLots));
        });
    }
}

void CTradeBar::OnGatewayFunds(int nAccount, const BYTE* p, const GatewayAnswer& a) {
    if (a.length < (DWORD)GW_FUNDS_END) return LogDroppedPacket(p, (int)a.length, "short");
    // Read apart from the block copy so it can be compared with the old amount before that is
    // overwritten. A move from 50000 to 50008 is stored but posts nothing to the panels; one to
    // 50011 does.
    const double dAvailable = GwGet<double>(p, 26);
    {
        CSingleLock lock(&m_mtxAccounts, TRUE);
        if (nAccount >= m_arAccounts.GetSize()) return;
        AccountRecord& r = m_arAccounts[nAccount];
        // 1.
        if (std::fabs(dAvailable - r.funds.available) > 10) {
            const WPARAM w = MakeAccountWord(GwGet<WORD>(p, 14), (WORD)a.key);
            for (CWnd* pPanel : { m_pOrderPanel, m_pQuickPanel })
                ForVisiblePanels(pPanel, [&](HWND h) { ::PostMessage(h, WM_FUNDS_CHANGED, w, 0); });
        }
        // 2.
        std::memcpy(&r.funds, p + GW_ANSWER_HEADER, sizeof r.funds);
        // Also restarts the 600 seconds that OnGatewayLoginAnswer counts before it asks again.
        r.lastFundsTime = (uint32_t)Now();
        // Must follow the copy, which overwrites the whole funds record.
        UpdateRiskRatio(r.funds);
    }
    // 3.
    if (ShownListKind() == 0) PostListRefresh(0, true);
}

void CTradeBar::ReportGatewayError(const BYTE* p, const GatewayAnswer& a) {
    LogError(GatewayErrorText(p, a), 0, p, (int)a.length);
}

// Puts a packet aside with the account word, market and order number it is to be matched by. The
// bytes are moved, not copied: afterwards d has no packet, and pointers into it belong to the held
// entry.
void CTradeBar::HoldGatewayPacket(GatewayDelivery& d, DWORD nWord, char market, int32_t nOrderNo) {
    auto pHeld = std::make_unique<GatewayDelivery>();
    pHeld->pPacket = std::move(d.pPacket);
    pHeld->nLength = d.nLength;
    pHeld->nReceived = d.nReceived;
    pHeld->nTimeHeld = Now();
    pHeld->nWParam = (int32_t)nWord;
    pHeld->nMatchByte = (BYTE)market;
    pHeld->nMatchNumber = nOrderNo;
    // The entry is complete before the lock is taken, so the list is locked just for the append
    // and its readers don't see a half-filled one.
    CSingleLock lock(&m_mtxHeldPackets, TRUE);
    m_lstHeldPackets.push_back(std::move(pHeld));
}
