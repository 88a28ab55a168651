/*
 * Plays the broker behind the simulated gateway, with accounts, orders, fills and positions held
 * in memory. It hooks into the server through message handlers and onGreeted. A login ties an
 * account to a session, slot and key; later messages find the account by session and key, and its
 * answers go to that session while it is open. An insert is checked, stored and tried at once
 * against the instrument's current price, and an order that does not fill waits for the one-second
 * timer to try it again. Funds are worked out from the positions whenever they are needed.
 */
#include "tools/gateway/GatewayTrade.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/core/Clock.h"
#include "platform/wm/Wnd.h"
#include "tools/broker/BrokerText.h"
#include "tools/station/InitialData.h"
#include "trading/book/CtpValues.h"
#include "trading/book/OrderStatus.h"
#include "trading/gateway/GatewayPackets.h"

namespace {

// The running objects by matching timer, because the timer callback is given an id and no object.
std::map<UINT_PTR, CGatewaySimTrade*>& MatchTimers() {
    static std::map<UINT_PTR, CGatewaySimTrade*> timers;
    return timers;
}

void OnMatchTimer(HWND, UINT, UINT_PTR nId, DWORD) {
    auto it = MatchTimers().find(nId);
    if (it != MatchTimers().end()) it->second->Match();
}

std::vector<BYTE> AnswerPacket(WORD type, WORD localNo, WORD record, int16_t count, WORD errorLength, WORD slot, int16_t key,
                               const void* body, int n) {
    return MakeGatewayAnswer(type, localNo, record, count, errorLength, slot, key, body, n);
}

// The clock narrowed to the 32-bit seconds that the packets carry.
int32_t Now() { return (int32_t)platform::Now(); }

// Reads a fixed-width text field: it ends at the first NUL, or at n when the text fills the whole
// field.
std::string Field(const BYTE* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n)); }

}  // namespace

char GatewaySimMarket(const BrokerInstrument& in) { return CtpMarketOfExchange(in.exchange.c_str()); }

// Besides loading the instruments, it hooks this object into the server with handlers that capture
// this, and starts the matching timer.
CGatewaySimTrade::CGatewaySimTrade(CGatewaySimServer& server, uint32_t nSeed, std::vector<GatewaySimAccountConfig> accounts,
                                   bool bAlwaysOpen)
    : m_Server(server), m_nSeed(nSeed), m_pData(std::make_unique<CStationInitialData>(nSeed, platform::Now())) {
    m_Instruments.Load(*m_pData, nSeed, bAlwaysOpen);
    // The day's order and fill numbers go on from the second this gateway started, ten a second,
    // as the broker's do: a gateway started again that day repeats none its clients' books hold.
    const struct tm now = brokertext::LocalNow();
    // A start at 09:30:00 gives 34200 seconds, so both counters begin at 342000 and the first
    // order is 342001.
    m_nLastOrderNo = m_nLastTradeNo = (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec) * 10;
    for (auto& c : accounts) {
        m_Accounts.emplace_back();
        m_Accounts.back().config = std::move(c);
    }
    m_strStatement = "交易结算单\r\n模拟网关 结算单: 无持仓, 无成交.";
    m_strNotice = "欢迎使用Lirano网关(模拟)";
    server.SetHandler(GW_ACCOUNTS, [this](CGatewaySimSession& s, const std::vector<BYTE>& m, bool) { OnAccounts(s, m); });
    server.SetHandler(GW_ORDER_INSERT, [this](CGatewaySimSession& s, const std::vector<BYTE>& m, bool) { OnInsert(s, m); });
    server.SetHandler(GW_CANCEL, [this](CGatewaySimSession& s, const std::vector<BYTE>& m, bool) { OnCancel(s, m); });
    server.SetHandler(GW_LEG_CHECK, [this](CGatewaySimSession& s, const std::vector<BYTE>& m, bool) { OnLegCheck(s, m); });
    // Does nothing on purpose of the reply path: without a handler, a confirmation that came in an
    // envelope would be echoed back by the server.
    server.SetHandler(GW_SETTLEMENT_CONFIRM, [](CGatewaySimSession&, const std::vector<BYTE>&, bool) {});
    // The four queries (funds, positions, orders, fills) have types 0x100 apart and share one
    // handler, which switches on the type.
    for (WORD k = 0; k < 4; ++k)
        server.SetHandler((WORD)(GW_QUERY_FUNDS + 0x100 * k), [this](CGatewaySimSession& s, const std::vector<BYTE>& m, bool) { OnQuery(s, m); });
    server.onGreeted = [this](CGatewaySimSession& s) { OnGreeted(s); };
    m_nTimer = ::SetTimer(nullptr, 0, 1000, OnMatchTimer);
    // Without a timer, orders are tried only once, when they are inserted.
    if (m_nTimer) MatchTimers()[m_nTimer] = this;
}

CGatewaySimTrade::~CGatewaySimTrade() {
    if (m_nTimer) {
        ::KillTimer(nullptr, m_nTimer);
        MatchTimers().erase(m_nTimer);
    }
    // The server is still written to here, so it must outlive this object.
    m_Server.onGreeted = nullptr;
}

// Formats nothing when no one listens. A line longer than 299 characters is cut.
void CGatewaySimTrade::Log(const char* format, ...) {
    if (!onLog) return;
    char line[300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    onLog(line);
}

GatewaySimAccount* CGatewaySimTrade::FindAccount(const std::string& id) {
    for (auto& a : m_Accounts)
        if (a.config.id == id) return &a;
    return nullptr;
}

// Reads the clock on each call, so two calls may give different prices. A calculation that needs
// one price takes it once and keeps it, as TryFill does.
double CGatewaySimTrade::PriceNow(const BrokerInstrument& in) const { return WalkPriceAt(in, platform::Now()); }

// Null when the account has no session or its session has closed. Session ids are indexes that are
// not reused, so an old id cannot lead to another client's link.
CGatewaySimSession* CGatewaySimTrade::SessionOf(const GatewaySimAccount& a) const {
    CGatewaySimSession* s = a.nSession >= 0 ? m_Server.Session(a.nSession) : nullptr;
    return s && s->IsOpen() ? s : nullptr;
}

// Status 0: the six exchanges' states and clocks; the client answers with its accounts.
void CGatewaySimTrade::OnGreeted(CGatewaySimSession& s) {
    Log("session %d greeted: %s %s", s.Id(), s.Hello().strText1.c_str(), s.Hello().strText2.c_str());
    // 6 bytes of type and length, 6 state bytes at 6 to 11, then six 4-byte clocks at 12 to 35,
    // which makes 36.
    std::vector<BYTE> p(36);
    GwPut<WORD>(p.data(), 0, (WORD)(GW_CLASS_STATUS << 8));
    GwPut<DWORD>(p.data(), 2, (DWORD)p.size());
    for (int i = 0; i < 6; ++i) {
        p[6 + i] = m_States[i];
        GwPut<uint32_t>(p.data(), 12 + 4 * i, (uint32_t)Now());
    }
    s.SendFrame(p);
}

// Keeps the state for clients greeted later and tells those logged in now. The packet goes out
// once for each account, so a session with two accounts gets it twice. A slot above 5 is ignored.
void CGatewaySimTrade::SetExchangeState(BYTE slot, BYTE state) {
    if (slot >= 6) return;
    m_States[slot] = state;
    std::vector<BYTE> p(8);
    GwPut<WORD>(p.data(), 0, (WORD)(GW_CLASS_STATUS << 8 | 128));
    GwPut<DWORD>(p.data(), 2, 8);
    p[6] = slot;
    p[7] = state;
    for (auto& a : m_Accounts)
        if (CGatewaySimSession* s = SessionOf(a)) s->SendFrame(p);
}

// Sends under the slot and key of the account's last login. With no open session the answer is
// dropped, while whatever change it reports stays in the books.
void CGatewaySimTrade::SendAnswer(GatewaySimAccount& a, WORD type, WORD localNo, WORD record, int16_t count, const void* body, int n) {
    if (CGatewaySimSession* s = SessionOf(a)) s->SendFrame(AnswerPacket(type, localNo, record, count, 0, a.slot, a.key, body, n));
}

// Takes the session instead of an account, because a refused login or insert may have none. GW_OK
// is cleared from the type, so callers may pass it with or without that bit. The length counts the
// closing NUL.
void CGatewaySimTrade::SendError(CGatewaySimSession& s, WORD type, WORD localNo, WORD slot, int16_t key, const char* text) {
    const int n = (int)std::strlen(text) + 1;
    s.SendFrame(AnswerPacket((WORD)(type & ~GW_OK), localNo, 0, 1, (WORD)n, slot, key, text, n));
}

void CGatewaySimTrade::OnAccounts(CGatewaySimSession& s, const std::vector<BYTE>& m) {
    if (m.size() < GW_SENT_HEADER) return;
    const WORD localNo = GwGet<WORD>(m.data(), 6);
    // One message may log in several accounts. Each entry is slot, key, an 18-byte id at 4 and a
    // 17-byte password at 22; an incomplete entry at the end is ignored.
    for (size_t at = GW_SENT_HEADER; at + ACCOUNT_ENTRY_SIZE <= m.size(); at += ACCOUNT_ENTRY_SIZE) {
        const WORD slot = GwGet<WORD>(m.data(), (int)at);
        const int16_t key = GwGet<int16_t>(m.data(), (int)at + 2);
        GatewaySimAccount* a = FindAccount(Field(m.data() + at + 4, 18));
        // An unknown id and a wrong password get the same answer. The loop goes on, so one refused
        // account does not hold up the others.
        if (!a || a->config.password != Field(m.data() + at + 22, 17)) {
            Log("login of %s refused", Field(m.data() + at + 4, 18).c_str());
            SendError(s, GW_CLASS_LOGIN << 8 | GW_OK, localNo, slot, key, "客户号或密码错误");
            continue;
        }
        // A new login moves the account to this session; messages on the earlier one no longer
        // find it.
        a->nSession = s.Id();
        Log("login of %s (slot %u, key %d) on session %d", a->config.id.c_str(), (unsigned)slot, (int)key, s.Id());
        // Slot and key must be stored before the first SendAnswer, which reads them from the
        // account.
        a->slot = slot;
        a->key = key;
        BYTE login[25] {};
        std::memcpy(login, "模拟客户", 8);
        const time_t now = platform::Now();
        struct tm t {};
        platform::LocalTime(now, &t);
        // The date as one number: tm_year 130, tm_mon 2 and tm_mday 5 give 20300305.
        GwPut<int32_t>(login, 21, (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
        SendAnswer(*a, GW_CLASS_LOGIN << 8 | GW_OK, localNo, 0, 1, login, sizeof login);
        // The account's trading codes: one market character per exchange slot.
        static const char kMarkets[6] = { '0', '1', '2', '5', '3', '4' };
        for (BYTE i = 0; i < 6; ++i) {
            std::vector<BYTE> p = AnswerPacket(GW_CLASS_EXCHANGE_CODE << 8 | GW_OK, localNo, 0, 1, 0, slot, key, nullptr, 0);
            // The market and slot go into bytes 8 and 9 of the packet itself, with no body, so
            // SendAnswer cannot be used here.
            p[8] = (BYTE)kMarkets[i];
            p[9] = i;
            s.SendFrame(p);
        }
        if (!m_strStatement.empty())
            SendAnswer(*a, GW_CLASS_TEXT << 8 | GW_OK, localNo, 0, 1, m_strStatement.c_str(), (int)m_strStatement.size() + 1);
        if (!m_strNotice.empty()) {
            // The notice carries its length at 11 and its text from 13 without a NUL, unlike the
            // statement above: 20 bytes of text make a body of 33. The length is an int16_t, which
            // limits the text to 32767 bytes.
            std::vector<BYTE> body(13 + m_strNotice.size());
            GwPut<int16_t>(body.data(), 9, 0);
            GwPut<int16_t>(body.data(), 11, (int16_t)m_strNotice.size());
            std::memcpy(body.data() + 13, m_strNotice.data(), m_strNotice.size());
            SendAnswer(*a, GW_CLASS_NOTICE << 8 | GW_OK, localNo, 0, 1, body.data(), (int)body.size());
        }
    }
}

// The key is read at 14, hence the minimum of 16 bytes. Session and key must both match, so the
// same key on another connection does not reach this account. Null also means not logged in.
GatewaySimAccount* CGatewaySimTrade::AccountOf(CGatewaySimSession& s, const std::vector<BYTE>& m) {
    if (m.size() < 16) return nullptr;
    const int16_t key = GwGet<int16_t>(m.data(), 14);
    for (auto& a : m_Accounts)
        if (a.nSession == s.Id() && a.key == key) return &a;
    return nullptr;
}

AccountFunds CGatewaySimTrade::Funds(const GatewaySimAccount& a) const {
    AccountFunds f {};
    f.preBalance = a.config.funds;
    double margin = 0, floating = 0;
    for (const auto& [k, pos] : a.positions) {
        const BrokerInstrument* in = m_Instruments.Find(k.first);
        // Positions in instruments the table does not know count for nothing in margin or profit.
        if (!in || pos.lots == 0) continue;
        const double price = PriceNow(*in);
        // Margin follows the current price, not the opening price.
        margin += price * pos.lots * in->multiplier * in->marginRatio;
        const double worth = price * pos.lots * in->multiplier;
        // Side 0 is long, 1 is short, and openCost is price times lots without the multiplier. Two
        // long lots opened at 100 have openCost 200; at 105 with multiplier 10 they are worth 2100
        // against 2000, a profit of 100. A short position has the signs reversed.
        floating += k.second == 0 ? worth - pos.openCost * in->multiplier : pos.openCost * in->multiplier - worth;
    }
    f.closeProfit = a.closeProfit;
    f.positionProfit = floating;
    f.currentMargin = margin;
    f.commission = a.commission;
    f.dynamicEquity = f.preBalance + a.closeProfit + floating - a.commission;
    f.available = f.dynamicEquity - margin;
    return f;
}

// orderRef holds the client's local number from the insert, so the client can match later reports
// to its order. The body starts 14 bytes into the record.
void CGatewaySimTrade::SendOrderReport(GatewaySimAccount& a, WORD type, const OrderRecord& o, WORD record, int16_t count) {
    SendAnswer(a, type, (WORD)o.orderRef, record, count, reinterpret_cast<const BYTE*>(&o) + 14, GW_ORDER_ENTRY);
}

void CGatewaySimTrade::OnInsert(CGatewaySimSession& s, const std::vector<BYTE>& m) {
    if (m.size() < GW_ORDER_INSERT_SIZE) return;
    const WORD localNo = GwGet<WORD>(m.data(), 6);
    OrderRecord o {};
    // Copies 49 packet bytes straight over the record from accountSlot on, so the order and
    // packing of those fields must match the packet.
    std::memcpy(reinterpret_cast<BYTE*>(&o) + offsetof(OrderRecord, accountSlot), m.data() + GW_SENT_HEADER, 49);
    // The id comes from the client and may lack its NUL; the lookup and the log read it as a C
    // string.
    o.instrumentId[30] = 0;
    GatewaySimAccount* a = AccountOf(s, m);
    // With no account to ask, the slot and key come from the message itself.
    if (!a) return SendError(s, GW_CLASS_INSERT_ANSWER << 8, localNo, o.accountSlot, o.accountKey, "客户未登录");
    const BrokerInstrument* in = m_Instruments.Find(o.instrumentId);
    if (!in) return SendError(s, GW_CLASS_INSERT_ANSWER << 8, localNo, a->slot, a->key, "合约代码错误");
    if (o.lots <= 0) return SendError(s, GW_CLASS_INSERT_ANSWER << 8, localNo, a->slot, a->key, "委托手数错误");
    if (o.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY)) {
        // A close works on the opposite side: a sell needs long lots (0), a buy needs short ones
        // (1). The lots are only checked here, not reserved.
        const auto it = a->positions.find({ o.instrumentId, (o.flags & ORDER_SELL) ? 0 : 1 });
        if (it == a->positions.end() || it->second.lots < o.lots)
            return SendError(s, GW_CLASS_INSERT_ANSWER << 8, localNo, a->slot, a->key, "可平仓位不足");
    }
    o.orderNo = ++m_nLastOrderNo;
    o.status = ORDER_QUEUED;
    o.orderTime = Now();
    o.lotsRemaining = o.lots;
    o.orderRef = localNo;
    o.systemNo = o.orderNo + 700000;
    o.reportTime = o.orderTime;
    a->orders.push_back(o);
    Log("order %d: %s flags %u, %d lots at %.4f", (int)o.orderNo, o.instrumentId, (unsigned)o.flags, (int)o.lots, (double)o.price);
    // From here on the stored record is the one to use, since TryFill changes it and o does not
    // follow. The reference holds because nothing below adds to orders.
    OrderRecord& r = a->orders.back();
    BYTE answer[9] {};
    GwPut<int32_t>(answer, 0, r.orderNo);
    // Filled in before any matching, so the insert answer says queued even when the fill goes out
    // first.
    answer[4] = (BYTE)r.status;
    GwPut<int32_t>(answer, 5, r.orderTime);
    const int nAnswers = m_bAnswerTwice ? 2 : 1;
    // In this mode the fill report reaches the client before the insert answer, and the accepted
    // report after them already shows the filled state. The usual order is answer, accepted, fill.
    if (m_bFillFirst) {
        TryFill(*a, r, true);
        for (int i = 0; i < nAnswers; ++i) SendAnswer(*a, GW_CLASS_INSERT_ANSWER << 8 | GW_OK, localNo, r.flags, 1, answer, sizeof answer);
        SendOrderReport(*a, GW_CLASS_ORDER_ACCEPTED << 8 | GW_OK, r, 0, 1);
        return;
    }
    for (int i = 0; i < nAnswers; ++i) SendAnswer(*a, GW_CLASS_INSERT_ANSWER << 8 | GW_OK, localNo, r.flags, 1, answer, sizeof answer);
    SendOrderReport(*a, GW_CLASS_ORDER_ACCEPTED << 8 | GW_OK, r, 0, 1);
    TryFill(*a, r, true);
}

// Fills all the remaining lots or none, and returns true only on a fill. It updates position,
// profit, commission and order, then adds the fill record.
bool CGatewaySimTrade::TryFill(GatewaySimAccount& a, OrderRecord& o, bool bReport) {
    const BrokerInstrument* in = m_Instruments.Find(o.instrumentId);
    if (!in || o.lotsRemaining <= 0 || o.status == ORDER_CANCELLED) return false;
    const double price = PriceNow(*in);
    const bool bSell = (o.flags & ORDER_SELL) != 0;
    // A limit of 0 takes any price. With the price at 100.5 a buy at 100 waits, while a buy at 101
    // fills, and at 100.5 rather than at its limit.
    if (o.price != 0 && (bSell ? o.price > price : o.price < price)) return false;
    const int lots = o.lotsRemaining;
    // Positions: opening adds to the order's side, closing takes from the other one.
    const bool bClose = (o.flags & (ORDER_CLOSE | ORDER_CLOSE_TODAY)) != 0;
    const int side = bSell ? 1 : 0;
    if (!bClose) {
        GatewaySimPosition& pos = a.positions[{ o.instrumentId, side }];
        pos.lots += lots;
        pos.todayLots += lots;
        pos.openCost += price * lots;
    } else {
        GatewaySimPosition& pos = a.positions[{ o.instrumentId, 1 - side }];
        const double avg = pos.lots ? pos.openCost / pos.lots : price;
        // Another close may have used the position since the insert check, so n is capped at what
        // is left, and avg falls back on the price when there are no lots to divide by.
        const int n = std::min(lots, pos.lots);
        // Profit is measured against the average cost. Long 3 lots with openCost 300, selling 2 at
        // 110 with multiplier 10: avg is 100, profit 200, and 1 lot with openCost 100 remains.
        a.closeProfit += (side == 1 ? price - avg : avg - price) * n * in->multiplier;
        pos.openCost -= avg * n;
        pos.lots -= n;
        // Older lots go first: of 5 lots, 2 of them today's, closing 2 leaves 3 with today's still
        // 2.
        pos.todayLots = std::min(pos.todayLots, pos.lots);
        // Empty positions are removed because the position query sends the map's size as its
        // record count. pos is invalid after this.
        if (pos.lots == 0) a.positions.erase({ o.instrumentId, 1 - side });
    }
    // A charge per lot plus a share of the turnover: 2 lots at 100, multiplier 10, rates 1.5 and
    // 0.0001 cost 3 + 0.2.
    a.commission += lots * in->commissionByVolume + lots * price * in->multiplier * in->commissionByMoney;
    o.lotsFilled += lots;
    o.lotsRemaining = 0;
    o.fillPrice = price;
    o.status = ORDER_FILLED;
    o.reportTime = Now();
    FillRecord f {};
    f.code = o.code;
    f.accountSlot = a.slot;
    f.accountKey = a.key;
    f.market = o.market;
    std::memcpy(f.instrumentId, o.instrumentId, sizeof f.instrumentId);
    f.flags = o.flags;
    f.price = price;
    f.lots = lots;
    f.tradeTime = Now();
    f.tradeNo = ++m_nLastTradeNo;
    f.orderSystemNo = o.systemNo;
    f.orderNo = o.orderNo;
    f.orderLotsRemaining = 0;
    f.tasContract = 0;  // no TAS contract trades here
    a.fills.push_back(f);
    Log("fill %d of order %d: %d lots at %.4f", (int)f.tradeNo, (int)o.orderNo, lots, price);
    if (bReport) {
        // The report carries the order's new status where the record keeps its TAS flag.
        FillRecord report = f;
        // Set in a copy, so the stored fill, which the fills query sends later, keeps its own
        // value.
        report.tasContract = (BYTE)o.status;
        SendAnswer(a, GW_CLASS_FILL << 8 | GW_OK, (WORD)o.orderRef, 0, 1, reinterpret_cast<const BYTE*>(&report) + 14, GW_FILL_ENTRY);
    }
    return true;
}

// Tries every waiting order again, for accounts without an open session too; their reports are
// dropped, but a query after the next login shows the result. The fill report goes out before the
// order status.
void CGatewaySimTrade::Match() {
    for (auto& a : m_Accounts) {
        for (OrderRecord& o : a.orders) {
            if (o.lotsRemaining > 0 && o.status == ORDER_QUEUED && TryFill(a, o, true))
                SendOrderReport(a, GW_CLASS_ORDER_STATUS << 8 | GW_OK, o, 0, 1);
        }
    }
}

void CGatewaySimTrade::OnCancel(CGatewaySimSession& s, const std::vector<BYTE>& m) {
    if (m.size() < GW_CANCEL_SIZE) return;
    const WORD localNo = GwGet<WORD>(m.data(), 6);
    const int32_t orderNo = GwGet<int32_t>(m.data(), 65);
    GatewaySimAccount* a = AccountOf(s, m);
    if (!a) return;
    for (OrderRecord& o : a->orders) {
        if (o.orderNo != orderNo) continue;
        // An order that is filled or already cancelled leaves the loop and gets the same error as
        // an unknown number.
        if (o.lotsRemaining <= 0 || o.status != ORDER_QUEUED) break;
        o.status = ORDER_CANCELLED;
        o.cancelTime = Now();
        Log("order %d cancelled", (int)o.orderNo);
        // With nothing remaining, Match and TryFill both pass the order over. lotsFilled is left
        // as it was.
        o.lotsRemaining = 0;
        SendAnswer(*a, GW_CLASS_CANCEL_ANSWER << 8 | GW_OK, localNo, (WORD)o.orderNo, 1, nullptr, 0);
        SendOrderReport(*a, GW_CLASS_ORDER_STATUS << 8 | GW_OK, o, 0, 1);
        return;
    }
    SendError(s, GW_CLASS_CANCEL_ANSWER << 8, localNo, a->slot, a->key, "委托已成交或已撤销, 不能撤单");
}

void CGatewaySimTrade::OnQuery(CGatewaySimSession& s, const std::vector<BYTE>& m) {
    const WORD type = GwGet<WORD>(m.data(), 0);
    const WORD localNo = GwGet<WORD>(m.data(), 6);
    GatewaySimAccount* a = AccountOf(s, m);
    if (!a) return;
    switch (type) {
    case GW_QUERY_FUNDS: {
        const AccountFunds f = Funds(*a);
        SendAnswer(*a, GW_CLASS_FUNDS << 8 | GW_OK, localNo, 0, 1, &f, sizeof f);
        break;
    }
    case GW_QUERY_FUNDS + 0x100: {
        const int16_t n = (int16_t)a->positions.size();
        // With no positions the loop sends nothing, so a single answer with count 0 tells the
        // client that the list is empty.
        if (n == 0) SendAnswer(*a, GW_CLASS_POSITIONS << 8 | GW_OK, localNo, 0, 0, nullptr, 0);
        WORD i = 0;
        for (const auto& [k, pos] : a->positions) {
            // A position whose instrument is unknown is still sent, with market, price and profit
            // 0, so that the number of records agrees with n.
            const BrokerInstrument* in = m_Instruments.Find(k.first);
            PositionRecord r {};
            r.market = in ? GatewaySimMarket(*in) : 0;
            std::memcpy(r.instrumentId, k.first.c_str(), std::min<size_t>(k.first.size(), 30));
            const double avg = pos.lots ? pos.openCost / pos.lots : 0;
            const double price = in ? PriceNow(*in) : 0;
            const double profit = in ? (k.second == 0 ? price - avg : avg - price) * pos.lots * in->multiplier : 0;
            // Each record fills one side only; long and short lots of one instrument go out as two
            // records.
            if (k.second == 0) {
                r.longLots = pos.lots;
                r.longTodayLots = pos.todayLots;
                r.longAvgPrice = r.longOpenAvgPrice = avg;
                r.longMarkProfit = profit;
            } else {
                r.shortLots = pos.lots;
                r.shortTodayLots = pos.todayLots;
                r.shortAvgPrice = r.shortOpenAvgPrice = avg;
                r.shortMarkProfit = profit;
            }
            r.lastPrice = price;
            SendAnswer(*a, GW_CLASS_POSITIONS << 8 | GW_OK, localNo, i++, n, reinterpret_cast<const BYTE*>(&r) + 14, GW_POSITION_ENTRY);
        }
        break;
    }
    case GW_QUERY_FUNDS + 0x200: {
        const int16_t n = (int16_t)a->orders.size();
        for (WORD i = 0; i < (WORD)n; ++i) {
            const OrderRecord& o = a->orders[i];
            SendAnswer(*a, GW_CLASS_ORDERS << 8 | GW_OK, localNo, i, n, reinterpret_cast<const BYTE*>(&o) + 14, GW_ORDER_ENTRY);
        }
        // Orders and fills end with a closing record of count -1, which is also the whole answer
        // when the list is empty.
        SendAnswer(*a, GW_CLASS_ORDERS << 8 | GW_OK, localNo, GW_END_RECORD, -1, nullptr, 0);
        break;
    }
    case GW_QUERY_FUNDS + 0x300: {
        const int16_t n = (int16_t)a->fills.size();
        for (WORD i = 0; i < (WORD)n; ++i) {
            const FillRecord& f = a->fills[i];
            SendAnswer(*a, GW_CLASS_FILLS << 8 | GW_OK, localNo, i, n, reinterpret_cast<const BYTE*>(&f) + 14, GW_FILL_ENTRY);
        }
        SendAnswer(*a, GW_CLASS_FILLS << 8 | GW_OK, localNo, GW_END_RECORD, -1, nullptr, 0);
        break;
    }
    default: break;
    }
}

// Tells how many lots of one leg the available funds would cover at the price the client sent.
// Nothing is reserved or stored.
void CGatewaySimTrade::OnLegCheck(CGatewaySimSession& s, const std::vector<BYTE>& m) {
    if (m.size() < GW_LEG_CHECK_SIZE) return;
    GatewaySimAccount* a = AccountOf(s, m);
    if (!a) return;
    const WORD localNo = GwGet<WORD>(m.data(), 6);
    const WORD leg = GwGet<WORD>(m.data(), 8);
    const BrokerInstrument* in = m_Instruments.Find(Field(m.data() + 17, 30));
    if (!in) return SendError(s, GW_CLASS_LEG_ANSWER << 8, localNo, a->slot, a->key, "合约代码错误");
    const double price = GwGet<double>(m.data(), 49);
    // The ratio is taken as at least 0.01, so an instrument without one still needs some margin
    // per lot.
    const double perLot = price * in->multiplier * std::max(in->marginRatio, 0.01);
    // Price 3500, multiplier 10 and ratio 0.1 need 3500 a lot, so 10000 available covers 2. A
    // price of zero or less gives 0 lots and avoids the division.
    const int32_t lots = perLot > 0 ? (int32_t)std::floor(Funds(*a).available / perLot) : 0;
    BYTE body[15] {};
    // Byte 16, the two bytes at 57 and the price are returned as the client sent them, with the
    // lots after them at 11.
    body[0] = m[16];
    std::memcpy(body + 1, m.data() + 57, 2);
    GwPut<double>(body, 3, price);
    GwPut<int32_t>(body, 11, lots);
    SendAnswer(*a, GW_CLASS_LEG_ANSWER << 8 | GW_OK, localNo, leg, 1, body, sizeof body);
}
