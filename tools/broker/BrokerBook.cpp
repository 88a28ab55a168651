/*
 * Keeps the books of a simulated CTP broker: accounts, funds, positions, orders and the trading
 * day. InsertOrder checks an order, freezes what it needs and hands it to TryFill, which trades it
 * against a walking price through Fill; Match retries the orders that still rest. EndOrder and
 * Release give back what stayed frozen. Order and trade records are appended to the account's
 * private flow and exchange states to the public one, then passed to the callbacks. Instruments
 * have to be loaded before orders can pass, and UpdateTradingDay runs ahead of order entry and
 * matching because a new day empties the books.
 */
#include "tools/broker/BrokerBook.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "ctp/CtpWire.h"
#include "platform/core/Clock.h"
#include "platform/core/Gbk.h"
#include "tools/broker/BrokerText.h"
#include "tools/station/InitialData.h"

using namespace brokertext;
namespace slot = ctpwire::spi;

namespace {

// The limit holds for one call of TryFill, so an order of 12 lots that stays marketable needs
// three calls: 5, 5 and 2.
constexpr int kLotsPerStep = 5;        // what the market takes of one order in one second
constexpr int kMaxOrderLots = 1000;

}  // namespace

const std::vector<BrokerBank>& CBrokerBook::Banks() {
    static const std::vector<BrokerBank> banks = { { "1", "中国工商银行" }, { "2", "中国农业银行" }, { "3", "中国建设银行(停用)" } };
    return banks;
}

CBrokerBook::CBrokerBook(uint32_t seed, std::vector<BrokerAccountConfig> accounts, bool bAlwaysOpen)
    : m_nSeed(seed), m_bAlwaysOpen(bAlwaysOpen) {
    for (const auto& config : accounts) {
        BrokerAccount a;
        a.config = config;
        // The funds password starts out equal to the login password, and the configured funds
        // count as the balance carried in from the day before.
        a.fundsPassword = config.password;
        a.preBalance = config.funds;
        m_Accounts.push_back(std::move(a));
    }
    // Exchanges start in continuous trading. The state is written directly, without a record in
    // the public flow, since no products are loaded yet; the first UpdateTradingDay announces it.
    for (const auto& e : CBrokerInstruments::Exchanges()) m_ExchangeStatus.push_back({ e.first, THOST_FTDC_IS_Continous });
    // The day's order, exchange and trade numbers go on from the second this front started, ten
    // a second (six digits, as the order list shows them): a front started again that day
    // repeats none its clients' books hold.
    const struct tm now = LocalNow();
    // At 09:30:00 this gives 34200 x 10 = 342000, and the first order takes 342001 because the
    // counters are raised before use. The largest start is 863990, which still has six digits.
    m_nextLocalId = m_nextSysId = m_nextTradeId = (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec) * 10;
}

void CBrokerBook::LoadInstruments(const CStationInitialData& data) {
    m_Instruments.Load(data, m_nSeed, m_bAlwaysOpen);
    // The price cache is keyed by the address of the instrument, and loading replaces the
    // instruments, so old entries could match a new one by chance.
    m_PriceNow.clear();
    // Has to follow the load: opening the first day publishes one status record for each product
    // found in m_Instruments.
    UpdateTradingDay();
}

// Gives each account a long position in the first call option listed at each of the two exchanges;
// an exchange without one is passed over. The lots and costs are assigned, not added, so a second
// call sets them back instead of doubling them. Margin is left alone, as a bought option ties up
// none.
void CBrokerBook::AddOptionPositions() {
    for (const char* exchange : { "SHFE", "DCE" }) {
        const BrokerInstrument* option = nullptr;
        for (const BrokerInstrument& in : m_Instruments.All()) {
            if (in.exchange == exchange && in.productClass == THOST_FTDC_PC_Options && in.optionsType == THOST_FTDC_CP_CallOptions) {
                option = &in;
                break;
            }
        }
        if (!option) continue;
        const bool bShfe = option->ClosesTodayApart();
        const double price = PriceNow(*option);
        for (BrokerAccount& a : m_Accounts) {
            BrokerPosition& p = PositionFor(a, option->id, THOST_FTDC_PD_Long, THOST_FTDC_HF_Speculation);
            // Where today's lots are closed apart, the five lots are split into 3 old and 2 of
            // today, so that both kinds of closing find something. Elsewhere the five are old.
            p.ydLots = p.ydStart = bShfe ? 3 : 5;
            p.todayLots = bShfe ? 2 : 0;
            // Costs are kept as money for the whole position, multiplier included, and not as a
            // price per lot.
            p.openCost = price * p.Lots() * option->multiplier;
            p.ydSettlementCost = price * p.ydLots * option->multiplier;
            Log("option position %s/%s %s long %d", a.config.broker.c_str(), a.config.user.c_str(), option->id.c_str(), p.Lots());
        }
    }
}

void CBrokerBook::Log(const char* format, ...) {
    // Without a listener the text is not even formatted. With one, a line longer than 511 bytes is
    // cut.
    if (!onLog) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    onLog(text);
}

// Takes a function that builds the line, so that onLogLater can put off the formatting as well as
// the writing. The function may therefore run after the caller has returned and must own copies of
// values that can change. Without onLogLater the line is built and logged at once.
void CBrokerBook::LogLater(std::function<std::string()> line) {
    if (onLogLater) {
        onLogLater(std::move(line));
    } else if (onLog) {
        onLog(line().c_str());
    }
}

BrokerAccount* CBrokerBook::FindAccount(const std::string& broker, const std::string& user) {
    for (auto& a : m_Accounts) {
        if (a.config.broker == broker && a.config.user == user) return &a;
    }
    return nullptr;
}

// The price is worked out once per instrument and second and then served from the cache, so the
// funds check, the freezing and the fill of one order agree as long as the second does not change.
double CBrokerBook::PriceNow(const BrokerInstrument& instrument) const {
    const int64_t now = (int64_t)platform::Now();
    const auto known = m_PriceNow.find(&instrument);
    if (known != m_PriceNow.end() && known->second.first == now) return known->second.second;
    const double price = WalkPriceAt(instrument, now);
    m_PriceNow[&instrument] = { now, price };
    return price;
}

// Copies the record into a block of memory and keeps a span to it. The blocks are allocated one by
// one and stay where they are when the list of blocks grows, so earlier spans remain valid until
// clear.
const BrokerFlowItem& CBrokerFlow::Append(int slot, const CThostFtdcRspInfoField* info, const void* record, uint32_t size) {
    constexpr size_t kBlockSize = 64 * 1024;
    // A record is not split: with 65000 of 65536 bytes used, one of 600 bytes starts a new block
    // and the last 536 stay unused. The used size does not pass the block size, so the unsigned
    // subtraction cannot wrap.
    if (m_Blocks.empty() || m_nBlockSize - m_nBlockUsed < size) {
        // A record larger than 64 KB gets a block of its own size.
        m_nBlockSize = std::max<size_t>(kBlockSize, size);
        m_nBlockUsed = 0;
        m_Blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(m_nBlockSize));
    }
    uint8_t* at = m_Blocks.back().get() + m_nBlockUsed;
    // An empty record may come with a null pointer, which memcpy must not be given.
    if (size) std::memcpy(at, record, size);
    m_nBlockUsed += size;
    BrokerFlowItem& item = m_Items.emplace_back();
    item.slot = slot;
    item.hasInfo = info != nullptr;
    if (info) item.info = *info;
    item.record = std::span<const uint8_t>(at, size);
    return item;
}

void CBrokerFlow::clear() {
    // The items point into the blocks, so both go together. The sizes return to 0 to match the
    // empty list of blocks.
    m_Items.clear();
    m_Blocks.clear();
    m_nBlockSize = m_nBlockUsed = 0;
}

void CBrokerBook::Push(BrokerAccount& a, int s, const CThostFtdcRspInfoField* info, const void* record, uint32_t size) {
    const BrokerFlowItem& item = a.privateFlow.Append(s, info, record, size);
    // The flow's size after appending serves as the item's number, so the first item of a day is
    // 1.
    if (onPrivate) onPrivate(a, item, (uint32_t)a.privateFlow.size());
}

void CBrokerBook::PushOrder(BrokerAccount& a, const BrokerOrder& order) {
    // The flow keeps a copy of the record as it is now. Later changes to the order do not reach
    // items already sent, so each new state needs a push of its own.
    Push(a, slot::OnRtnOrder, nullptr, &order.record, sizeof(order.record));
}

// ---- the trading day and the exchanges ------------------------------------------------------

// Every order asks; the answer changes with the clock's second at most.
const std::string& CBrokerBook::TradingDayNow() {
    const time_t now = platform::Now();
    if (now != m_nDaySecond) {
        m_DayOfSecond = TradingDayOf(now);
        m_nDaySecond = now;
    }
    return m_DayOfSecond;
}

void CBrokerBook::UpdateTradingDay() {
    // A pinned day wins over everything else. Otherwise the later of the clock's day and the
    // opened day counts; the text runs year, month, day, so comparing strings compares dates.
    const std::string day = !m_PinnedDay.empty() ? m_PinnedDay : std::max(TradingDayNow(), m_OpenedDay);
    if (day == m_TradingDay) return;
    const bool first = m_TradingDay.empty();
    if (!first) Log("trading day %s begins after %s", day.c_str(), m_TradingDay.c_str());
    if (!first) {
        for (auto& a : m_Accounts) {
            // The settlement is drawn up before anything is reset, because the lines below wipe
            // the trades and sums of the day it describes.
            a.pastSettlements[m_TradingDay] = SettlementText(a, m_TradingDay);
            // Carries the balance over while the day's deposits, closing profit and commission are
            // still there; they are set to zero further down.
            a.preBalance = a.CarriedBalance();
            for (auto& p : a.positions) {
                // Today's lots become yesterday's. The frozen lots are dropped because the orders
                // that held them are cleared as well.
                p.ydLots += p.todayLots;
                p.todayLots = 0;
                p.ydStart = p.ydLots;
                p.frozenToday = p.frozenYd = 0;
                // Positions are carried at their opening cost and not marked to the day's price,
                // so their profit goes on counting from the opening.
                p.ydSettlementCost = p.openCost;
            }
            // Positions closed down to zero lots stay in the list during the day and leave it
            // here.
            a.positions.erase(std::remove_if(a.positions.begin(), a.positions.end(), [](const BrokerPosition& p) { return p.Lots() == 0; }),
                              a.positions.end());
            a.deposit = a.withdraw = a.closeProfit = a.commission = a.frozenMargin = a.frozenCommission = 0;
            // References chosen by the book start from 1 again.
            a.maxOrderRef = 0;
            // workingOrders, orderByRef and orderBySysId hold places in a.orders, so they have to
            // be emptied with it; a leftover place would point past the end or at a wrong order.
            a.orders.clear();
            a.workingOrders.clear();
            a.orderByRef.clear();
            a.orderBySysId.clear();
            a.trades.clear();
            a.execOrders.clear();
            a.selfCloses.clear();
            a.transfers.clear();
            a.privateFlow.clear();
        }
    }
    m_TradingDay = day;
    m_PublicFlow.clear();
    // The states do not change here. They are announced again because the public flow was just
    // emptied and the new day's flow has to hold them.
    for (const auto& e : m_ExchangeStatus) SetExchangeStatus(e.first, e.second);
    // Called last, when the books already stand on the new day.
    if (onDayBegins) onDayBegins(m_TradingDay);
}

bool CBrokerBook::OpenNextTradingDay() {
    // Catches up with the clock first, so that the step starts from the day that holds now.
    UpdateTradingDay();
    // The evening of the day's date belongs to the next trading day.
    struct tm t {};
    // struct tm counts years from 1900 and months from 0, so the year 2024 becomes 124 and month
    // 05 becomes 4.
    t.tm_year = std::atoi(m_TradingDay.substr(0, 4).c_str()) - 1900;
    t.tm_mon = std::atoi(m_TradingDay.substr(4, 2).c_str()) - 1;
    t.tm_mday = std::atoi(m_TradingDay.substr(6, 2).c_str());
    t.tm_hour = 20;
    // After the calendar's last day there is none: compared as text it would come before it.
    const std::string next = TradingDayOf(platform::MakeTime(&t));
    if (!IsDayText(next)) return false;
    (m_PinnedDay.empty() ? m_OpenedDay : m_PinnedDay) = next;
    // The new day was stored in the pinned day if there is one, else in the opened day, so this
    // call finds a different day and rolls the accounts over.
    UpdateTradingDay();
    return true;
}

// Fixes the day until another is set; from then on the clock no longer moves it. Any day other
// than the present one rolls the accounts over, an earlier one too. Text that is not a day changes
// nothing and returns false.
bool CBrokerBook::SetTradingDay(const std::string& day) {
    if (!IsDayText(day)) return false;
    m_PinnedDay = day;
    UpdateTradingDay();
    return true;
}

void CBrokerBook::KeepDayFrom(const std::string& day) {
    // Only raises the opened day and does not roll anything over itself; that happens at the next
    // UpdateTradingDay.
    if (IsDayText(day)) m_OpenedDay = std::max(m_OpenedDay, day);
}

char CBrokerBook::ExchangeStatus(const std::string& exchange) const {
    for (const auto& e : m_ExchangeStatus) {
        if (e.first == exchange) return e.second;
    }
    // An exchange that is not in the list counts as closed, so InsertOrder refuses orders for it.
    return THOST_FTDC_IS_Closed;
}

// Stores the state and publishes one record per product, not per contract. An unknown exchange or
// a state outside the range of codes returns false and changes nothing.
bool CBrokerBook::SetExchangeStatus(const std::string& exchange, char status) {
    auto it = std::find_if(m_ExchangeStatus.begin(), m_ExchangeStatus.end(), [&](const auto& e) { return e.first == exchange; });
    if (it == m_ExchangeStatus.end() || status < THOST_FTDC_IS_BeforeTrading || status > THOST_FTDC_IS_Closed) return false;
    it->second = status;
    const struct tm now = LocalNow();
    std::vector<std::string> products;
    for (const auto& in : m_Instruments.All()) {
        if (in.exchange == exchange && std::find(products.begin(), products.end(), in.product) == products.end()) products.push_back(in.product);
    }
    for (const std::string& product : products) {
        CThostFtdcInstrumentStatusField s {};
        SetText(s.ExchangeID, exchange.c_str());
        // The record describes a whole product, so the product code stands where a contract would.
        SetText(s.InstrumentID, product.c_str());
        s.InstrumentStatus = status;
        s.TradingSegmentSN = 1;
        SetText(s.EnterTime, TimeText(now).c_str());
        s.EnterReason = THOST_FTDC_IER_Automatic;
        const BrokerFlowItem& item = m_PublicFlow.Append(slot::OnRtnInstrumentStatus, nullptr, &s, sizeof(s));
        if (onPublic) onPublic(item, (uint32_t)m_PublicFlow.size());
    }
    Log("exchange %s status %c", exchange.c_str(), status);
    return true;
}

void CBrokerBook::AddTradingNotice(const std::string& whole) {
    // Cut to the size of the field less its terminator, and by characters, so that a two-byte GBK
    // character is not split.
    const std::string text = platform::GbkCut(whole, sizeof(CThostFtdcTradingNoticeField::FieldContent) - 1);
    const struct tm now = LocalNow();
    for (auto& a : m_Accounts) {
        CThostFtdcTradingNoticeInfoField info {};
        SetText(info.BrokerID, a.config.broker.c_str());
        SetText(info.InvestorID, a.config.user.c_str());
        SetText(info.SendTime, TimeText(now).c_str());
        SetText(info.FieldContent, text.c_str());
        // The accounts' copies and the general notice carry the same number, because the list
        // grows only after both have been filled in.
        info.SequenceNo = (int)m_TradingNotices.size() + 1;
        Push(a, slot::OnRtnTradingNotice, nullptr, &info, sizeof(info));
    }
    CThostFtdcTradingNoticeField notice {};
    notice.InvestorRange = THOST_FTDC_IR_All;
    SetText(notice.SendTime, TimeText(now).c_str());
    SetText(notice.FieldContent, text.c_str());
    notice.SequenceNo = (int)m_TradingNotices.size() + 1;
    m_TradingNotices.push_back(notice);
    Log("trading notice: %s", text.c_str());
}

// ---- funds and positions --------------------------------------------------------------------

double CBrokerBook::Commission(const BrokerInstrument& in, int lots, double price) const {
    // Two parts add up, a fee per lot and a share of the value. With 2 lots at 3500, multiplier
    // 10, 1 per lot and 0.0001 of the value, that is 2 + 7 = 9.
    return lots * in.commissionByVolume + lots * price * in.multiplier * in.commissionByMoney;
}

// Long and short holdings of one contract are separate positions, and so are those with different
// hedge flags. Null means there is none.
BrokerPosition* CBrokerBook::FindPosition(BrokerAccount& a, const std::string& instrument, char direction, char hedge) {
    for (auto& p : a.positions) {
        if (p.instrument == instrument && p.direction == direction && p.hedge == hedge) return &p;
    }
    return nullptr;
}

// Adds an empty position when none matches. That can move the list in memory, so pointers and
// references to the account's other positions must not be kept across this call.
BrokerPosition& CBrokerBook::PositionFor(BrokerAccount& a, const std::string& instrument, char direction, char hedge) {
    if (BrokerPosition* p = FindPosition(a, instrument, direction, hedge)) return *p;
    BrokerPosition p;
    p.instrument = instrument;
    p.direction = direction;
    p.hedge = hedge;
    a.positions.push_back(p);
    return a.positions.back();
}

// Works everything out from the positions at the present price and stores nothing, so two calls in
// different seconds may differ. Positions whose contract is not loaded count neither as profit nor
// as margin.
CThostFtdcTradingAccountField CBrokerBook::Funds(const BrokerAccount& a) const {
    double positionProfit = 0, margin = 0;
    for (const auto& p : a.positions) {
        const BrokerInstrument* in = m_Instruments.Find(p.instrument);
        if (!in || p.Lots() == 0) continue;
        const double worth = PriceNow(*in) * p.Lots() * in->multiplier;
        // Two lots opened at 3500 with multiplier 10 cost 70000. At 3510 they are worth 70200,
        // which is 200 gained for a long and 200 lost for a short position.
        positionProfit += (worth - p.openCost) * (p.direction == THOST_FTDC_PD_Long ? 1 : -1);
        margin += p.margin;
    }
    CThostFtdcTradingAccountField f {};
    SetText(f.BrokerID, a.config.broker.c_str());
    SetText(f.AccountID, a.config.user.c_str());
    f.PreBalance = a.preBalance;
    f.Deposit = a.deposit;
    f.Withdraw = a.withdraw;
    f.FrozenMargin = a.frozenMargin;
    f.FrozenCommission = a.frozenCommission;
    f.CurrMargin = margin;
    f.ExchangeMargin = margin;
    f.Commission = a.commission;
    f.CloseProfit = a.closeProfit;
    f.PositionProfit = positionProfit;
    f.Balance = a.CarriedBalance() + positionProfit;
    f.Available = f.Balance - margin - a.frozenMargin - a.frozenCommission;
    // Profit on open positions cannot be withdrawn: 1000 available with 300 of such profit leaves
    // 700. A loss has already lowered the balance and is not taken off again. The result does not
    // go below 0.
    f.WithdrawQuota = std::max(0.0, f.Available - std::max(0.0, positionProfit));
    SetText(f.TradingDay, m_TradingDay.c_str());
    SetText(f.CurrencyID, "CNY");
    f.BizType = THOST_FTDC_BZTP_Future;
    return f;
}

// ---- orders ---------------------------------------------------------------------------------

void CBrokerBook::Reject(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOrderField& in, int error, const char* text) {
    // A refusal goes out twice, as the answer to the caller and as an error return in the private
    // flow. The order is not stored and its reference stays free, so the client can send it again.
    const CThostFtdcRspInfoField info = Info(error, text);
    Answer(c, slot::OnRspOrderInsert, &info, &in);
    Push(a, slot::OnErrRtnOrderInsert, &info, &in, sizeof(in));
    Log("order %s/%s ref %s %s refused: %d %s", a.config.broker.c_str(), a.config.user.c_str(), Text(in.OrderRef).c_str(),
        Text(in.InstrumentID).c_str(), error, text);
}

// The checks come first, and each leaves through Reject before anything in the account has
// changed. Then the amounts are frozen, the order is stored and returned as submitted, and the
// exchange's part follows. The request is taken by value because an empty reference is filled in
// below.
void CBrokerBook::InsertOrder(BrokerAccount& a, const BrokerCaller& c, CThostFtdcInputOrderField in) {
    UpdateTradingDay();
    const std::string id = Text(in.InstrumentID);
    const BrokerInstrument* inst = m_Instruments.Find(id);
    const char offset = in.CombOffsetFlag[0], hedge = in.CombHedgeFlag[0];
    const bool buy = in.Direction == THOST_FTDC_D_Buy;
    // The confirmation counts for one trading day, so after a change of day orders are refused
    // until the client confirms again.
    if (a.confirmedDay != m_TradingDay) return Reject(a, c, in, 42, "CTP:结算结果未确认");
    if (!inst) return Reject(a, c, in, 16, "CTP:找不到合约");
    const bool limit = in.OrderPriceType == THOST_FTDC_OPT_LimitPrice;
    // strchr also finds the terminating zero of its list, so the offset, hedge and time characters
    // are each tested for zero as well. A market order passes only as immediate-or-cancel; a limit
    // price must be positive, finite and on the contract's tick.
    const bool fieldsOk = in.VolumeTotalOriginal > 0 && in.VolumeTotalOriginal <= kMaxOrderLots
                          && (in.Direction == THOST_FTDC_D_Buy || in.Direction == THOST_FTDC_D_Sell)
                          && std::strchr("0134", offset) && offset && std::strchr("1235", hedge) && hedge
                          && (limit ? std::isfinite(in.LimitPrice) && in.LimitPrice > 0 && inst->OnTick(in.LimitPrice)
                                    : in.OrderPriceType == THOST_FTDC_OPT_AnyPrice && in.TimeCondition == THOST_FTDC_TC_IOC)
                          && std::strchr("123", in.TimeCondition) && in.TimeCondition
                          && (in.VolumeCondition == THOST_FTDC_VC_AV || in.VolumeCondition == THOST_FTDC_VC_CV)
                          && (in.ExchangeID[0] == 0 || Text(in.ExchangeID) == inst->exchange);
    if (!fieldsOk) return Reject(a, c, in, 15, "CTP:报单字段有误");
    if (in.OrderRef[0] == 0) SetText(in.OrderRef, std::to_string(a.maxOrderRef + 1).c_str());
    // The reference is unique only within one front and session, so two sessions may use the same
    // one.
    const auto refKey = std::make_tuple(c.frontId, c.sessionId, RefKey(Text(in.OrderRef)));
    if (a.orderByRef.count(refKey)) return Reject(a, c, in, 22, "CTP:报单错误：不允许重复报单");
    const char status = ExchangeStatus(inst->exchange);
    // Orders are also taken during auction ordering, but TryFill does not trade them until
    // continuous trading begins.
    if (status != THOST_FTDC_IS_Continous && status != THOST_FTDC_IS_AuctionOrdering) return Reject(a, c, in, 17, "CTP:合约不能交易");

    BrokerOrder o;
    const int lots = in.VolumeTotalOriginal;
    const double price = limit ? in.LimitPrice : PriceNow(*inst);
    if (offset == THOST_FTDC_OF_Open) {
        // The buyer of an option owes no margin and has the premium frozen instead. A future of 3
        // lots at 3500, multiplier 10 and ratio 0.1 freezes 10500.
        const bool marginDue = inst->productClass != THOST_FTDC_PC_Options || !buy;
        o.frozenMargin = marginDue ? price * lots * inst->multiplier * inst->marginRatio : 0;
        if (inst->productClass == THOST_FTDC_PC_Options && buy) o.frozenMargin = price * lots * inst->multiplier;  // the premium
        o.frozenCommission = Commission(*inst, lots, price);
        // Available already leaves out what other working orders have frozen, so the same money
        // cannot back two orders.
        if (Funds(a).Available < o.frozenMargin + o.frozenCommission) return Reject(a, c, in, 31, "CTP:资金不足");
    } else {
        // Buying closes a short position and selling a long one, and the hedge flag has to match
        // as well.
        BrokerPosition* p = FindPosition(a, id, buy ? THOST_FTDC_PD_Short : THOST_FTDC_PD_Long, hedge);
        // Lots promised to other closing orders do not count. Without a position both numbers are
        // 0.
        const int today = p ? p->todayLots - p->frozenToday : 0, older = p ? p->ydLots - p->frozenYd : 0;
        if (inst->ClosesTodayApart()) {
            if (offset == THOST_FTDC_OF_CloseToday) {
                if (today < lots) return Reject(a, c, in, 50, "CTP:平今仓位不足");
                o.frozenToday = lots;
            } else {
                // At such an exchange a plain close takes yesterday's lots only, just like
                // close-yesterday.
                if (older < lots) return Reject(a, c, in, 51, "CTP:平昨仓位不足");
                o.frozenYd = lots;
            }
        } else if (offset == THOST_FTDC_OF_CloseYesterday) {
            if (older < lots) return Reject(a, c, in, 51, "CTP:平昨仓位不足");
            o.frozenYd = lots;
        } else {
            if (today + older < lots) return Reject(a, c, in, 30, "CTP:平仓量超过持仓量");
            // Yesterday's lots go first: with 3 old and 2 of today, closing 4 takes 3 old and 1 of
            // today.
            o.frozenYd = std::min(older, lots);
            o.frozenToday = lots - o.frozenYd;
        }
        // p is not null here: without a position the lots found are 0, and an order has at least
        // one, so a check above has already refused it.
        p->frozenToday += o.frozenToday;
        p->frozenYd += o.frozenYd;
        o.frozenCommission = Commission(*inst, lots, price);
    }
    a.frozenMargin += o.frozenMargin;
    a.frozenCommission += o.frozenCommission;
    // References picked by the client raise the maximum too, so the next one made up by the book
    // lies above them.
    a.maxOrderRef = std::max(a.maxOrderRef, std::atoi(Text(in.OrderRef).c_str()));

    // Accepted by the front: the order as the exchange will see it.
    const struct tm now = LocalNow();
    CThostFtdcOrderField& r = o.record;
    std::memcpy(r.BrokerID, in.BrokerID, sizeof(r.BrokerID));
    std::memcpy(r.InvestorID, in.InvestorID, sizeof(r.InvestorID));
    std::memcpy(r.OrderRef, in.OrderRef, sizeof(r.OrderRef));
    std::memcpy(r.UserID, in.UserID, sizeof(r.UserID));
    r.OrderPriceType = in.OrderPriceType;
    r.Direction = in.Direction;
    std::memcpy(r.CombOffsetFlag, in.CombOffsetFlag, sizeof(r.CombOffsetFlag));
    std::memcpy(r.CombHedgeFlag, in.CombHedgeFlag, sizeof(r.CombHedgeFlag));
    r.LimitPrice = in.LimitPrice;
    r.VolumeTotalOriginal = lots;
    r.TimeCondition = in.TimeCondition;
    r.VolumeCondition = in.VolumeCondition;
    r.MinVolume = in.MinVolume;
    r.ContingentCondition = in.ContingentCondition;
    r.ForceCloseReason = in.ForceCloseReason;
    r.RequestID = c.requestId;
    SetText(r.OrderLocalID, Number12(++m_nextLocalId).c_str());
    SetText(r.ExchangeID, inst->exchange.c_str());
    SetText(r.ParticipantID, "0001");
    SetText(r.ClientID, a.config.user.c_str());
    SetText(r.TraderID, "0001_00001");
    r.InstallID = 1;
    r.OrderSubmitStatus = THOST_FTDC_OSS_InsertSubmitted;
    SetText(r.TradingDay, m_TradingDay.c_str());
    r.OrderSource = THOST_FTDC_OSRC_Participant;
    r.OrderStatus = THOST_FTDC_OST_Unknown;
    r.OrderType = THOST_FTDC_ORDT_Normal;
    r.VolumeTotal = lots;
    SetText(r.InsertDate, DateText(now).c_str());
    SetText(r.InsertTime, TimeText(now).c_str());
    r.FrontID = c.frontId;
    r.SessionID = c.sessionId;
    SetText(r.StatusMsg, "报单已提交");
    r.BrokerOrderSeq = (int)a.orders.size() + 1;
    SetText(r.InstrumentID, id.c_str());
    SetText(r.ExchangeInstID, id.c_str());
    o.working = true;
    a.orders.push_back(o);
    // Places are stored and not pointers, because a.orders moves in memory as it grows. For the
    // same reason the reference to the order is taken only after it has been added.
    a.orderByRef[refKey] = a.orders.size() - 1;
    a.workingOrders.push_back(a.orders.size() - 1);
    BrokerOrder& order = a.orders.back();
    // The return goes out before the log line is written: the client does not wait for the disk.
    PushOrder(a, order);
    // With the account's count of orders taken so far: a client that sent one twice shows there.
    LogLater([&a, ref = Text(r.OrderRef), id, buy, offset, lots, price, localId = m_nextLocalId, count = a.orders.size()] {
        return Format("order %s/%s ref %s %s %s %c %d@%.4g accepted, local %d, %zu inserted for the account", a.config.broker.c_str(),
                      a.config.user.c_str(), ref.c_str(), id.c_str(), buy ? "buy" : "sell", offset, lots, price, localId, count);
    });

    // The exchange: a price outside the day's limits is turned away.
    CThostFtdcOrderField& x = order.record;
    // The 1e-9 lets a price exactly at the limit pass despite rounding. The order has already been
    // returned as submitted, so the client now sees it cancelled and gets an error return; it
    // received no exchange number and cannot be found by one.
    if (limit && (in.LimitPrice > inst->UpperLimit() + 1e-9 || in.LimitPrice < inst->LowerLimit() - 1e-9)) {
        x.OrderSubmitStatus = THOST_FTDC_OSS_InsertRejected;
        const std::string text = "已撤单报单被拒绝" + inst->exchange + ":价格超出涨跌停板";
        EndOrder(a, order, THOST_FTDC_OST_Canceled, text.c_str());
        const CThostFtdcRspInfoField info = Info(91, "CTP：交易所返回的错误");
        Push(a, slot::OnErrRtnOrderInsert, &info, &in, sizeof(in));
        return;
    }
    SetText(x.OrderSysID, Number12(++m_nextSysId).c_str());
    a.orderBySysId[{ inst->exchange, RefKey(Text(x.OrderSysID)) }] = a.orders.size() - 1;
    x.SequenceNo = ++m_nextSequence;
    x.OrderSubmitStatus = THOST_FTDC_OSS_Accepted;
    x.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
    SetText(x.StatusMsg, "未成交");
    // The second return brings the exchange number and the queueing state before any trade can
    // follow.
    PushOrder(a, order);
    TryFill(a, order, true);
}

// Gives back what the order still holds frozen in funds and lots. The order's own amounts are set
// to 0, so a second call takes nothing more.
void CBrokerBook::Release(BrokerAccount& a, BrokerOrder& order) {
    a.frozenMargin -= order.frozenMargin;
    a.frozenCommission -= order.frozenCommission;
    // Repeated adding and taking away leaves tiny remainders, which are cleared so that an account
    // without orders shows exactly 0.
    if (std::fabs(a.frozenMargin) < 1e-6) a.frozenMargin = 0;
    if (std::fabs(a.frozenCommission) < 1e-6) a.frozenCommission = 0;
    order.frozenMargin = order.frozenCommission = 0;
    const CThostFtdcOrderField& r = order.record;
    const char side = r.Direction == THOST_FTDC_D_Buy ? THOST_FTDC_PD_Short : THOST_FTDC_PD_Long;
    // For an opening order this may find the opposite position, but its frozen lots are 0, so
    // nothing changes there.
    if (BrokerPosition* p = FindPosition(a, Text(r.InstrumentID), side, r.CombHedgeFlag[0])) {
        p->frozenToday -= order.frozenToday;
        p->frozenYd -= order.frozenYd;
    }
    order.frozenToday = order.frozenYd = 0;
}

void CBrokerBook::EndOrder(BrokerAccount& a, BrokerOrder& order, char status, const char* message) {
    const struct tm now = LocalNow();
    CThostFtdcOrderField& r = order.record;
    r.OrderStatus = status;
    SetText(r.StatusMsg, message);
    if (status == THOST_FTDC_OST_Canceled || status == THOST_FTDC_OST_PartTradedNotQueueing || status == THOST_FTDC_OST_NoTradeNotQueueing)
        SetText(r.CancelTime, TimeText(now).c_str());
    SetText(r.UpdateTime, TimeText(now).c_str());
    // The order stops working and its amounts are released before the return goes out, so whoever
    // handles the return already sees the freed funds. The entry in workingOrders stays and is
    // dropped by the next Match.
    order.working = false;
    Release(a, order);
    PushOrder(a, order);
    Log("order %s/%s ref %s ends %c: %s", a.config.broker.c_str(), a.config.user.c_str(), Text(r.OrderRef).c_str(), status, message);
}

// The order trades with what the market offers at the walk's price this second: a buy at or
// above it, a sell at or below it, at most kLotsPerStep lots.
void CBrokerBook::TryFill(BrokerAccount& a, BrokerOrder& order, bool arriving) {
    const CThostFtdcOrderField& r = order.record;
    const BrokerInstrument* inst = m_Instruments.Find(Text(r.InstrumentID));
    if (!order.working || !inst) return;
    const char status = ExchangeStatus(inst->exchange);
    // A resting order waits outside continuous trading. An arriving one goes on, because an
    // immediate order has to be cancelled below instead of being left in the queue.
    if (!arriving && status != THOST_FTDC_IS_Continous) return;
    const double market = PriceNow(*inst);
    const bool buy = r.Direction == THOST_FTDC_D_Buy;
    const bool marketable = r.OrderPriceType == THOST_FTDC_OPT_AnyPrice || (buy ? r.LimitPrice >= market - 1e-9 : r.LimitPrice <= market + 1e-9);
    const bool immediate = r.TimeCondition == THOST_FTDC_TC_IOC;
    // All-or-none holds only together with immediate-or-cancel; without that, such an order fills
    // in parts like any other.
    const bool allOrNone = immediate && r.VolumeCondition == THOST_FTDC_VC_CV;
    // An all-or-none order of 6 lots exceeds the 5 that one step offers, so it is cancelled
    // without a trade.
    if (!marketable || status != THOST_FTDC_IS_Continous || (allOrNone && r.VolumeTotal > kLotsPerStep)) {
        if (immediate) EndOrder(a, order, THOST_FTDC_OST_Canceled, "已撤单");
        return;
    }
    // The trade takes the market's price and not the limit: a buy limited to 3510 with the market
    // at 3500 trades at 3500.
    Fill(a, order, std::min(r.VolumeTotal, kLotsPerStep), market);
    // Of 8 immediate lots 5 trade here and the other 3 are withdrawn.
    if (order.working && immediate) EndOrder(a, order, THOST_FTDC_OST_PartTradedNotQueueing, "部分成交已撤单");
}

// Books a trade of the given lots in funds, position, order and trade list. The caller makes sure
// that the order is working, that its contract is loaded and that lots lies between 1 and the
// order's remaining volume, which is a divisor below.
void CBrokerBook::Fill(BrokerAccount& a, BrokerOrder& order, int lots, double price) {
    CThostFtdcOrderField& r = order.record;
    const std::string id = Text(r.InstrumentID);
    const BrokerInstrument& inst = *m_Instruments.Find(id);
    const bool buy = r.Direction == THOST_FTDC_D_Buy;
    const char offset = r.CombOffsetFlag[0], hedge = r.CombHedgeFlag[0];
    const double worth = price * lots * inst.multiplier;
    const int before = r.VolumeTotal;

    // The frozen amounts of the lots that trade are spent.
    const double marginShare = order.frozenMargin * lots / before, commissionShare = order.frozenCommission * lots / before;
    order.frozenMargin -= marginShare;
    order.frozenCommission -= commissionShare;
    a.frozenMargin -= marginShare;
    a.frozenCommission -= commissionShare;

    if (offset == THOST_FTDC_OF_Open) {
        BrokerPosition& p = PositionFor(a, id, buy ? THOST_FTDC_PD_Long : THOST_FTDC_PD_Short, hedge);
        p.todayLots += lots;
        p.openCost += worth;
        // Margin is charged on the traded price, which can differ from the limit price the frozen
        // amount was based on.
        if (inst.productClass != THOST_FTDC_PC_Options || !buy) p.margin += worth * inst.marginRatio;
    } else {
        BrokerPosition& p = *FindPosition(a, id, buy ? THOST_FTDC_PD_Short : THOST_FTDC_PD_Long, hedge);
        // The lots frozen from yesterday are used up first. Since order.frozenYd shrinks with each
        // part, later parts move on to today's lots.
        const int fromYd = std::min(order.frozenYd, lots), fromToday = lots - fromYd;
        // Both averages are money per lot and have to be taken before the lots are lowered. max
        // avoids a division by zero.
        const double average = p.openCost / std::max(1, p.Lots());
        const double ydAverage = p.ydSettlementCost / std::max(1, p.ydLots);
        const double cost = average * lots;
        // With an average of 35000 per lot, 2 long lots sold at 3510 with multiplier 10 bring
        // 70200 - 70000 = 200.
        a.closeProfit += (worth - cost) * (p.direction == THOST_FTDC_PD_Long ? 1 : -1);
        // Uses the lots from before the close, so it has to stand ahead of the changes to ydLots
        // and todayLots.
        p.margin -= p.margin * lots / std::max(1, p.Lots());
        p.openCost -= cost;
        p.ydSettlementCost -= ydAverage * fromYd;
        p.ydLots -= fromYd;
        p.todayLots -= fromToday;
        p.frozenYd -= fromYd;
        p.frozenToday -= fromToday;
        order.frozenYd -= fromYd;
        order.frozenToday -= fromToday;
        // A position without lots keeps no rounding remainders, so a later opening starts from
        // clean costs.
        if (p.Lots() == 0) p.openCost = p.ydSettlementCost = p.margin = 0;
    }
    a.commission += Commission(inst, lots, price);

    const struct tm now = LocalNow();
    r.VolumeTraded += lots;
    r.VolumeTotal -= lots;
    SetText(r.UpdateTime, TimeText(now).c_str());
    if (r.VolumeTotal == 0) {
        r.OrderStatus = THOST_FTDC_OST_AllTraded;
        SetText(r.StatusMsg, "全部成交报单已提交");
        order.working = false;
        // The shares above have spent the frozen amounts; this clears what rounding has left.
        Release(a, order);
    } else {
        r.OrderStatus = THOST_FTDC_OST_PartTradedQueueing;
        SetText(r.StatusMsg, "部分成交还在队列中");
    }

    CThostFtdcTradeField t {};
    std::memcpy(t.BrokerID, r.BrokerID, sizeof(t.BrokerID));
    std::memcpy(t.InvestorID, r.InvestorID, sizeof(t.InvestorID));
    std::memcpy(t.OrderRef, r.OrderRef, sizeof(t.OrderRef));
    std::memcpy(t.UserID, r.UserID, sizeof(t.UserID));
    std::memcpy(t.ExchangeID, r.ExchangeID, sizeof(t.ExchangeID));
    SetText(t.TradeID, Number12(++m_nextTradeId).c_str());
    t.Direction = r.Direction;
    std::memcpy(t.OrderSysID, r.OrderSysID, sizeof(t.OrderSysID));
    std::memcpy(t.ParticipantID, r.ParticipantID, sizeof(t.ParticipantID));
    std::memcpy(t.ClientID, r.ClientID, sizeof(t.ClientID));
    t.TradingRole = THOST_FTDC_ER_Broker;
    t.OffsetFlag = offset;
    t.HedgeFlag = hedge;
    t.Price = price;
    t.Volume = lots;
    SetText(t.TradeDate, DateText(now).c_str());
    SetText(t.TradeTime, TimeText(now).c_str());
    t.TradeType = THOST_FTDC_TRDT_Common;
    t.PriceSource = THOST_FTDC_PSRC_LastPrice;
    std::memcpy(t.TraderID, r.TraderID, sizeof(t.TraderID));
    std::memcpy(t.OrderLocalID, r.OrderLocalID, sizeof(t.OrderLocalID));
    // Orders and trades draw from the same sequence counter.
    t.SequenceNo = ++m_nextSequence;
    SetText(t.TradingDay, m_TradingDay.c_str());
    t.BrokerOrderSeq = r.BrokerOrderSeq;
    t.TradeSource = THOST_FTDC_TSRC_NORMAL;
    std::memcpy(t.InstrumentID, r.InstrumentID, sizeof(t.InstrumentID));
    std::memcpy(t.ExchangeInstID, r.ExchangeInstID, sizeof(t.ExchangeInstID));
    a.trades.push_back(t);
    // The order's new state goes out before the trade that caused it.
    PushOrder(a, order);
    Push(a, slot::OnRtnTrade, nullptr, &t, sizeof(t));
    LogLater([&a, ref = Text(r.OrderRef), id, buy, offset, lots, price, tradeId = m_nextTradeId] {
        return Format("trade %s/%s ref %s %s %s %c %d@%.4g trade %d", a.config.broker.c_str(), a.config.user.c_str(), ref.c_str(),
                      id.c_str(), buy ? "buy" : "sell", offset, lots, price, tradeId);
    });
}

// Withdraws one working order. A request that fails answers the caller and also leaves an error
// return in the private flow, as a refused order does; a success is told by the order return from
// EndOrder.
void CBrokerBook::OrderAction(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOrderActionField& in) {
    auto refuse = [&](int error, const char* text) {
        const CThostFtdcRspInfoField info = Info(error, text);
        Answer(c, slot::OnRspOrderAction, &info, &in);
        auto action = RefusedAction<CThostFtdcOrderActionField>(in, info);
        action.OrderActionRef = in.OrderActionRef;
        std::memcpy(action.OrderRef, in.OrderRef, sizeof(action.OrderRef));
        action.RequestID = in.RequestID;
        std::memcpy(action.OrderSysID, in.OrderSysID, sizeof(action.OrderSysID));
        std::memcpy(action.UserID, in.UserID, sizeof(action.UserID));
        Push(a, slot::OnErrRtnOrderAction, &info, &action, sizeof(action));
        Log("cancel %s/%s ref %s refused: %d %s", a.config.broker.c_str(), a.config.user.c_str(), Text(in.OrderRef).c_str(), error, text);
    };
    if (in.ActionFlag != THOST_FTDC_AF_Delete) return refuse(27, "CTP:不支持的功能");
    // By reference or by exchange number; the later order when they name two.
    std::optional<size_t> place;
    if (in.OrderRef[0]) {
        const auto it = a.orderByRef.find(std::make_tuple(in.FrontID, in.SessionID, RefKey(Text(in.OrderRef))));
        if (it != a.orderByRef.end()) place = it->second;
    }
    if (in.OrderSysID[0]) {
        const auto it = a.orderBySysId.find({ Text(in.ExchangeID), RefKey(Text(in.OrderSysID)) });
        // Places grow with each order taken, so the larger one is the later order.
        if (it != a.orderBySysId.end()) place = std::max(place.value_or(0), it->second);
    }
    BrokerOrder* found = place ? &a.orders[*place] : nullptr;
    if (!found) return refuse(25, "CTP:撤单找不到相应报单");
    if (!found->working) return refuse(26, "CTP:报单已全成交或已撤销，不能再撤");
    // The final state tells whether some lots had traded before the rest was withdrawn.
    EndOrder(a, *found, found->record.VolumeTraded > 0 ? THOST_FTDC_OST_PartTradedNotQueueing : THOST_FTDC_OST_Canceled, "已撤单");
}

// Trades the whole remainder of the chosen orders whatever the market price or the exchange's
// state: limit orders at their own limit, market orders at the present price. An empty number
// chooses all working orders. Returns how many were filled.
int CBrokerBook::FillWorkingOrders(BrokerAccount& a, const std::string& orderSysId) {
    int filled = 0;
    size_t kept = 0;
    for (const size_t place : a.workingOrders) {
        BrokerOrder& order = a.orders[place];
        const CThostFtdcOrderField& r = order.record;
        const BrokerInstrument* inst = m_Instruments.Find(Text(r.InstrumentID));
        if (order.working && inst && (orderSysId.empty() || SameRefText(Text(r.OrderSysID), orderSysId))) {
            Fill(a, order, r.VolumeTotal, r.OrderPriceType == THOST_FTDC_OPT_AnyPrice ? PriceNow(*inst) : r.LimitPrice);
            ++filled;
        }
        // Closes the gaps in place. The write position does not overtake the read position, so
        // nothing unread is lost: 4, 7, 9 with 7 ended becomes 4, 9. Handlers called during the
        // loop must not insert orders for this account, since that would grow the list being
        // walked.
        if (order.working) a.workingOrders[kept++] = place;
    }
    a.workingOrders.resize(kept);
    return filled;
}

void CBrokerBook::Match() {
    // Comes first because a new day clears the orders: those still resting then disappear without
    // a cancel return and are not tried.
    UpdateTradingDay();
    for (auto& a : m_Accounts) {
        // Only the orders still working are tried; those that ended leave the list.
        size_t kept = 0;
        for (const size_t place : a.workingOrders) {
            BrokerOrder& order = a.orders[place];
            // Each call gives a resting order one step, so the pace of the fills depends on how
            // often Match is called.
            TryFill(a, order, false);
            if (order.working) a.workingOrders[kept++] = place;
        }
        a.workingOrders.resize(kept);
    }
}
