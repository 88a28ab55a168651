// The conditional-order monitor on a bar without a window: quotes set in the futures table,
// the orders it sends written down by an order sink, and the day's "Cf.txt" read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "tests/trading/book/SteppedBookThreads.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace {

// Feeds quotes to CheckConditionalOrders by hand and checks what becomes of the conditional
// records. A test adds a record, lets Tick store a quote and run one pass of the monitor, then
// looks at the record's stage, the copies in bar.sent and the log. A triggered record goes from
// stage 0 over COND_SENT and COND_REPORTED to COND_FILLED, where its stops are watched, and a stop
// that fires takes it on to COND_CLOSE_SENT. The order callbacks are called directly, in place of
// the exchange's answers. Clock, quotes, contract tables and paths are globals, so SetUp has to
// set them before a record is added.
constexpr time_t kMorning = 1781056800;  // a trading morning, 10:00 China time
// The keys differ from the accounts' slots, 0 and 1, so code that takes one for the other finds no
// account.
constexpr int16_t kMonitorKey = 7, kOfflineKey = 9;
// These are row numbers in the futures table and follow the order in which SetUp adds the
// contracts. Silver's two decimals make its quotes hundredths: 350000 stands for 3500.00.
enum { kRebar = 0, kSoymeal = 1, kSilver = 2, kRebarNext = 3 };  // SHFE, DCE, SHFE with 2 decimals

// The bar as the monitor sees it; every order it sends is written down instead of leaving.
class CSinkBar : public CTradeBar {
public:
    // Copies made at the moment of sending: what a test later changes in the book's own order does
    // not show here.
    std::vector<OrderRecord> sent;
    StopProfitChoice answer;
    // Set to false, it plays a user who cancels the dialog.
    bool bAnswer { true };
    std::string description;
    // Stands in for the base's preparation. SEND_TRANSMIT is the answer that lets the order go on
    // to TransmitOrder, where it is recorded.
    SendStep PrepareSend(OrderRecord& order, AccountRecord&) override {
        order.status = ORDER_SENT;
        return SEND_TRANSMIT;
    }
    void TransmitOrder(OrderRecord& order, AccountRecord&) override { sent.push_back(order); }
    bool AskStopProfit(const OrderRecord&, BYTE, const char* pszDescription, StopProfitChoice& out) override {
        // EditStopProfit must have let go of its locks by now: a lock held while a user thinks
        // would stop each thread that waits for it.
        platform::CheckNoLockHeld("the stop dialog");
        description = pszDescription;
        out = answer;
        return bAnswer;
    }
};

// Prices are whole numbers in the contract's units. A bid, ask or limit left out is written as 0,
// so it replaces the value of an earlier quote instead of keeping it.
void SetQuote(int index, int32_t last, int32_t bid = 0, int32_t ask = 0, int32_t upper = 0, int32_t lower = 0) {
    FuturesQuote& q = g_FuturesQuotes[index];
    // A stamp other than 0 marks the row as having a quote; with 0 the monitor passes the contract
    // over, whatever its prices are.
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_LAST_PRICE] = last;
    q.word[QUOTE_BID_PRICE] = bid;
    q.word[QUOTE_ASK_PRICE] = ask;
    // Words 19 and 21 carry the upper and lower price limit, which hold back a close that
    // overshoots; ClosePriceTest has the numbers.
    q.word[19] = upper;
    q.word[21] = lower;
}

class ConditionalMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The monitor takes the time from this clock: it decides the createTime of the records it
        // makes and the date in the log's name.
        platform::SetFakeClock(kMorning, 0);
        FuturesTableBuilder b;
        // The order of the four contracts must match the enum above; a contract put in between
        // would shift the indexes the tests use.
        b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 1);
        b.AddFutures('1', "m00409", "豆粕2409", "m2409", 1);
        b.Add('0', "ag0406", "白银2406", "ag2406", KIND_FUTURES, (int16_t)b.AddProduct(1), 2);
        b.AddFutures('0', "rb0501", "螺纹2501", "rb2501", 2);
        b.Install();
        // The files go into the fixture's own folder, so a count of log lines or a reload of the
        // book sees what this test wrote.
        g_TradeDir = (m_dir.path().string() + "/").c_str();
        g_TradeErrLogPath = (m_dir / "TradeErrlog.txt").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        // The distance by which a close on SHFE overshoots the market: with 10, a sell against a
        // bid of 3000 goes out at 2990.
        g_ShfeDots = 10;
        // No list is shown. The test of the list refresh sets 5, the conditional list.
        g_TradeTab = -1;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);

        AccountRecord& a = bar.m_arAccounts[bar.AddAccount()];
        a.accountKey = kMonitorKey;
        a.brokerFlags = BROKER_FLAG_CTP;
        // An empty session is enough to let orders out: CheckGatewayLink answers 0 for an account
        // that has a CTP session.
        a.pCtpSession.reset(new CCtpSession);
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        std::snprintf(a.shortName, sizeof a.shortName, "%s", "模拟");
        AccountRecord& offline = bar.m_arAccounts[bar.AddAccount()];
        offline.accountKey = kOfflineKey;  // no session: nothing can leave for it
    }
    // The clock belongs to the whole process; left as it is, it would hand this morning to tests
    // that run later.
    void TearDown() override { platform::UseRealClock(); }

    // Builds an order as the book would hold it, with the contract's key and exchange id taken
    // from the installed tables. Direction and offset are both in flags: 0 is a buy that opens,
    // ORDER_SELL a sell that opens.
    OrderRecord Order(int index, BYTE flags, int lots, int16_t key = kMonitorKey) {
        OrderRecord o {};
        o.code = MakeItem(g_FuturesTable[index].key.market, "", (int16_t)index);
        // MakeItem was given an empty code, so the full key is copied over from the table.
        o.code.key = g_FuturesTable[index].key;
        o.accountKey = key;
        // The slot is the account's place in m_arAccounts and has to agree with the key: 0 for
        // kMonitorKey, 1 for kOfflineKey.
        o.accountSlot = key == kMonitorKey ? 0 : 1;
        o.market = (char)o.code.key.market;
        std::memset(o.instrumentId, 0, sizeof o.instrumentId);
        GetExchangeInstrumentId(&g_FuturesTable[index], (int16_t)index, o.instrumentId);
        o.flags = flags;
        o.lots = lots;
        o.decimals = g_FuturesContracts[index].decimals;
        return o;
    }
    // A conditional record; its index.
    int AddRecord(const OrderRecord& o, BYTE stage, BYTE kind = COND_KIND_TRIGGER) {
        // The list of records is shared under the order book's lock. It is released on return, so
        // Tick can run the monitor without the caller holding it.
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        ConditionalOrderRecord* r = bar.AppendConditional();
        r->order = o;
        r->stage = stage;
        r->kind = kind;
        r->createTime = (int32_t)kMorning;
        return bar.m_arConditional.GetSize() - 1;
    }
    // Hands out the live record, so a test sets prices after AddRecord by writing here, before the
    // first Tick looks at them.
    ConditionalOrderRecord& Record(int i) { return bar.m_arConditional[i]; }
    // A long (or short) watched from a fill at the price.
    int Watch(double fill, BYTE stopFlags, BYTE side = 0, int index = kRebar) {
        // The record starts at COND_FILLED, as if its opening order had traded, so the next Tick
        // tests its stops and no trigger. ORDER_SELL as side makes it a short, which is closed by
        // a buy.
        OrderRecord o = Order(index, side, 2);
        o.fillPrice = fill;
        // The filled lots are what a close sends: the trailing test expects 2.
        o.lotsFilled = 2;
        o.stopFlags = stopFlags;
        return AddRecord(o, COND_FILLED);
    }
    // One quote and one pass of the monitor on the calling thread, so the result can be read as
    // soon as this returns.
    void Tick(int index, int32_t last, int32_t bid = 0, int32_t ask = 0, int32_t upper = 0, int32_t lower = 0) {
        SetQuote(index, last, bid, ask, upper, lower);
        bar.CheckConditionalOrders();
    }
    std::string CfLog() {
        // The path is read at the time of the call and names the file of the latest line's date. A
        // file that does not exist gives an empty text, so a count in it is 0.
        std::ifstream in(g_CfLogPath.c_str(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts the places where the text begins, so a short piece such as "ZzNewZsprice" counts the
    // lines of that kind whatever their values.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }

    TempDir m_dir;
    CSinkBar bar;
};

// ---- a front on an earlier day ------------------------------------------------------------

// An account whose front answers an earlier trading day than the book's takes in none of what it
// would send: neither a trigger nor a stop of its records fires, and both do once the front has
// the book's day.
TEST_F(ConditionalMonitorTest, RecordsWaitWhileTheirFrontIsOnAnEarlierDay) {
    bar.m_nTradingDay = bar.m_nBookDay = 20260611;
    bar.m_arAccounts[0].tradingDay = 20260610;
    OrderRecord o = Order(kRebar, 0, 1);
    o.stopFlags = STOP_TRIGGER;
    const int trigger = AddRecord(o, 0);
    Record(trigger).triggerPrice = 3500;
    const int stop = Watch(3600, STOP_LOSS);
    Record(stop).order.stopLossPrice = 3550;
    // Both conditions hold at 3500: the trigger is met exactly and the long's stop at 3550 is
    // passed. The front's day is what holds the records back.
    Tick(kRebar, 3500, 3499, 3501);
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_EQ(Record(trigger).stage, 0);
    EXPECT_EQ(Record(stop).stage, COND_FILLED);

    bar.m_arAccounts[0].tradingDay = 20260611;
    // The same quote again. The monitor tests where the price stands and not whether it moved, so
    // a condition met while the record waited still fires.
    Tick(kRebar, 3500, 3499, 3501);
    EXPECT_EQ(bar.sent.size(), 2u);
    EXPECT_EQ(Record(trigger).stage, COND_SENT);
    EXPECT_EQ(Record(stop).stage, COND_CLOSE_SENT);
}

// ---- the trigger --------------------------------------------------------------------------

struct TriggerCase {
    const char* name;
    int index;
    // Which side fires: with 0 a last price at or below the trigger, with 1 one at or above it.
    BYTE above;
    // A real price, while last is in units: for silver 349999 is 3499.99 and misses a trigger of
    // 3500 by one unit.
    double trigger;
    int32_t last;  // in the contract's price units
    bool fires;
};
class TriggerTest : public ConditionalMonitorTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerTest, FiresWithinTheTolerance) {
    const TriggerCase& c = GetParam();
    OrderRecord o = Order(c.index, 0, 3);
    o.stopFlags = STOP_TRIGGER;
    const int i = AddRecord(o, 0);
    Record(i).triggerPrice = c.trigger;
    Record(i).triggerAbove = c.above;
    // The bid and ask lie one unit to either side of the last price, so the order's price shows
    // which of the three was taken.
    Tick(c.index, c.last, c.last - 1, c.last + 1);
    // An ASSERT, since sent[0] is read further down and must exist.
    ASSERT_EQ(bar.sent.size(), c.fires ? 1u : 0u);
    if (!c.fires) {
        EXPECT_EQ(Record(i).stage, 0);
        return;
    }
    EXPECT_EQ(Record(i).stage, COND_SENT);
    const OrderRecord& sent = bar.sent[0];
    EXPECT_EQ(sent.originFlags, ORIGIN_CONDITIONAL);
    // The order carries the index of its record; by it a later number or fill finds the way back
    // to the record.
    EXPECT_EQ(sent.originIndex, i);
    EXPECT_EQ(sent.originStage, COND_SENT);
    EXPECT_EQ(sent.lots, 3);
    // -1 means that no record has been made from this order yet; 0 would already be a valid index.
    EXPECT_EQ(sent.followUp, -1);
    // No price of its own: the best ask of a buy.
    EXPECT_DOUBLE_EQ(sent.price, (c.last + 1) / (c.index == kSilver ? 100.0 : 1.0));
    EXPECT_EQ(Count(CfLog(), "!!!!Triggered: Num=0 TriType=8"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerTest, ::testing::Values(
    TriggerCase{"AtTheTrigger", kRebar, 0, 3500, 3500, true},
    // 3500.000000000005 against 3500, told the other way round: the last price is a whole number.
    TriggerCase{"WithinTolerance", kRebar, 0, 3500 - 5e-12, 3500, true},
    TriggerCase{"AboveNotReached", kRebar, 0, 3500, 3501, false},
    TriggerCase{"DirectionOneBelow", kSilver, 1, 3500, 349999, false},
    TriggerCase{"DirectionOneAt", kSilver, 1, 3500, 350000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConditionalMonitorTest, RecordsOutOfWatchAreLeftAlone) {
    OrderRecord o = Order(kRebar, 0, 1);
    o.stopFlags = STOP_TRIGGER;
    // A trigger of 4000 with triggerAbove 0 is met at 3500, so it is the stage alone that keeps
    // these records from sending.
    for (BYTE stage : {(BYTE)STAGE_CANCELLED, (BYTE)STAGE_FINISHED, (BYTE)COND_POSITION_FIRED, (BYTE)COND_SENT})
        Record(AddRecord(o, stage)).triggerPrice = 4000;
    o.accountKey = 99;  // no such account
    Record(AddRecord(o, 0)).triggerPrice = 4000;
    Tick(kRebar, 3500);
    EXPECT_TRUE(bar.sent.empty());
    // Without a quote nothing is tested either.
    o.accountKey = kMonitorKey;
    Record(AddRecord(o, 0)).triggerPrice = 4000;
    // The last price stays at 3500 in the table; clearing the stamp is enough to make the quote
    // count as missing.
    g_FuturesQuotes[kRebar].word[QUOTE_STAMP] = 0;
    bar.CheckConditionalOrders();
    EXPECT_TRUE(bar.sent.empty());
}

// ---- stops of a filled order ----------------------------------------------------------------

TEST_F(ConditionalMonitorTest, TrailingStopRatchetsAndFires) {
    const int i = Watch(3500, STOP_TRAILING);
    Record(i).order.trailDistance = 10;
    struct Step { int32_t last; double level; bool fires; };
    // The level follows the best price at a distance of 10 and does not fall back: 3500 gives
    // 3490, 3520 lifts it to 3510, 3515 would give 3505 and leaves it at 3510, and 3510 reaches it
    // and fires.
    const Step steps[] = {{3500, 3490, false}, {3520, 3510, false}, {3515, 3510, false}, {3510, 3510, true}};
    for (const Step& s : steps) {
        Tick(kRebar, s.last, s.last - 1, s.last + 1, 3800, 3200);
        EXPECT_DOUBLE_EQ(Record(i).order.trailLevel, s.level) << s.last;
        EXPECT_EQ(bar.sent.size(), s.fires ? 1u : 0u) << s.last;
    }
    EXPECT_EQ(Record(i).stage, COND_CLOSE_SENT);
    // The reasons used in these tests are 1 for the trailing stop, 2 for the stop loss and 4 for
    // the take profit.
    EXPECT_EQ(Record(i).closeReason, 1);
    const OrderRecord& close = bar.sent[0];
    // Closing a long is a sell. SHFE tells lots opened today from older ones, and an order filled
    // today needs the close-today flag.
    EXPECT_EQ(close.flags, ORDER_SELL | ORDER_CLOSE_TODAY);  // SHFE
    EXPECT_EQ(close.originStage, COND_CLOSE_SENT);
    EXPECT_EQ(close.lots, 2);
    const std::string log = CfLog();
    // The first quote sets the starting level and writes the begin line: 3500 less 10 is 3490.
    EXPECT_EQ(Count(log, "ZzMonitorBegin: Num=0 TriType=21 Zz=10.00 Zs=0.00 Hl=0.00 Zzzs=3490.00 Hq=3500.00"), 1) << log;
    EXPECT_EQ(Count(log, "ZzNewZsprice: Num=0 TriType=21 Zz=10.00 Zs=0.00 Hl=0.00 Zzzs=3510.00 Hq=3520.00"), 1) << log;
    // Of the four quotes just 3520 moves an existing level, so there is one such line.
    EXPECT_EQ(Count(log, "ZzNewZsprice"), 1);
    EXPECT_EQ(Count(log, "!!!!Triggered: Num=0 TriType=21 Zz=10.00 Zs=0.00 Hl=0.00 Zzzs=3510.00 Hq=3510.00 cHowdo=1"), 1);
}

// One watched order with both stop prices and the last price that tests them. A long loses below
// and gains above its prices, a short the other way round.
struct StopCase {
    const char* name;
    BYTE side;
    double stopLoss, takeProfit;
    BYTE flags;
    int32_t last;
    BYTE reason;  // 0: nothing fires
};
class StopTest : public ConditionalMonitorTest, public ::testing::WithParamInterface<StopCase> {};

// In the two BothReachable rows the prices are crossed on purpose: the long has its stop at 3600
// and its target at 3500, so a last price of 3500 meets both. Reason 4 shows that the target is
// tested first.
TEST_P(StopTest, TakeProfitBeforeStopLoss) {
    const StopCase& c = GetParam();
    const int i = Watch(3500, c.flags, c.side);
    Record(i).order.stopLossPrice = c.stopLoss;
    Record(i).order.takeProfitPrice = c.takeProfit;
    // Bid and ask equal the last price, so the outcome does not depend on which of them the
    // monitor compares.
    Tick(kRebar, c.last, c.last, c.last);
    EXPECT_EQ(Record(i).closeReason, c.reason);
    EXPECT_EQ(bar.sent.size(), c.reason ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopTest, ::testing::Values(
    StopCase{"BothReachableLong", 0, 3600, 3500, STOP_LOSS | STOP_TAKE_PROFIT, 3500, 4},
    StopCase{"BothReachableShort", ORDER_SELL, 3400, 3500, STOP_LOSS | STOP_TAKE_PROFIT, 3500, 4},
    StopCase{"StopLossLong", 0, 3480, 3530, STOP_LOSS | STOP_TAKE_PROFIT, 3480, 2},
    StopCase{"StopLossShort", ORDER_SELL, 3520, 3470, STOP_LOSS | STOP_TAKE_PROFIT, 3520, 2},
    StopCase{"BetweenLong", 0, 3480, 3530, STOP_LOSS | STOP_TAKE_PROFIT, 3500, 0},
    // A stop loss alone: the take-profit price of 0 is no target.
    StopCase{"StopLossAloneLong", 0, 3480, 0, STOP_LOSS, 3500, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The market at the moment a stop fires and the price its closing order must carry. A bid of 0
// means there is none; a price of 0 is an order at market.
struct PriceCase {
    const char* name;
    int index;
    BYTE side;            // of the watched order
    int32_t bid, ask, upper, lower;
    double price;         // of the closing order
};
class ClosePriceTest : public ConditionalMonitorTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ClosePriceTest, OvershootsOnShfeOnly) {
    const PriceCase& c = GetParam();
    const int i = Watch(3500, STOP_LOSS, c.side, c.index);
    // The last price is 3000, so a long's stop at 3100 and a short's at 2900 are both passed: each
    // row fires, and what differs is the price of the close.
    Record(i).order.stopLossPrice = c.side ? 2900 : 3100;
    Tick(c.index, 3000, c.bid, c.ask, c.upper, c.lower);
    ASSERT_EQ(bar.sent.size(), 1u);
    // A sell takes the bid less 10 and a buy the ask plus 10, kept within the limits: 3000 gives
    // 2990, or 2995 when that is the lower limit; 3000 gives 3010 for a buy, or 3005 under that
    // upper limit. Without a bid the last price takes its place.
    EXPECT_DOUBLE_EQ(bar.sent[0].price, c.price);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosePriceTest, ::testing::Values(
    PriceCase{"ShfeSellBelowBid", kRebar, 0, 3000, 3001, 3300, 2700, 2990},
    PriceCase{"ShfeRaisedToLowerLimit", kRebar, 0, 3000, 3001, 3300, 2995, 2995},
    PriceCase{"ShfeNoBidUsesLast", kRebar, 0, 0, 3001, 3300, 2700, 2990},
    PriceCase{"ShfeBuyAboveAsk", kRebar, ORDER_SELL, 2999, 3000, 3300, 2700, 3010},
    PriceCase{"ShfeBuyCutToUpperLimit", kRebar, ORDER_SELL, 2999, 3000, 3005, 2700, 3005},
    PriceCase{"DceAtMarket", kSoymeal, 0, 3000, 3001, 3300, 2700, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PositionCase {
    const char* name;
    int index;
    // The whole includes today's lots: 8 and 5 mean 3 older ones.
    int32_t whole, today;
    // The closing orders in the order they must leave, today's lots first.
    std::vector<std::pair<BYTE, int32_t>> orders;  // flags, lots
};
class PositionStopTest : public ConditionalMonitorTest, public ::testing::WithParamInterface<PositionCase> {};

// On SHFE a side of 8 with 5 from today closes as 5 with the close-today flag and 3 with the plain
// one; a part of 0 lots sends no order. DCE makes no such difference and gets one order for the 8.
TEST_P(PositionStopTest, ClosesTodayAndTheRestApart) {
    const PositionCase& c = GetParam();
    OrderRecord o = Order(c.index, 0, 0);
    o.fillPrice = 3500;
    o.stopFlags = STOP_LOSS;
    o.stopLossPrice = 3450;
    // A position stop has no order of its own and uses two time fields for lots: cancelTime holds
    // today's part, createTime the whole side.
    o.cancelTime = c.today;
    o.createTime = c.whole;
    const int i = AddRecord(o, COND_FILLED, COND_KIND_POSITION_STOP);
    Tick(c.index, 3440, 3440, 3441, 3800, 3200);
    ASSERT_EQ(bar.sent.size(), c.orders.size());
    for (size_t k = 0; k < c.orders.size(); ++k) {
        EXPECT_EQ(bar.sent[k].flags, c.orders[k].first) << k;
        EXPECT_EQ(bar.sent[k].lots, c.orders[k].second) << k;
        EXPECT_EQ(bar.sent[k].originStage, COND_POSITION_FIRED);
    }
    // With nothing held there is no order to send, and the record stays in watch instead of
    // counting as fired.
    EXPECT_EQ(Record(i).stage, c.orders.empty() ? COND_FILLED : COND_POSITION_FIRED);
    // Fired once: the next quote sends nothing.
    Tick(c.index, 3430, 3430, 3431, 3800, 3200);
    EXPECT_EQ(bar.sent.size(), c.orders.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionStopTest, ::testing::Values(
    PositionCase{"ShfeTodayAndOlder", kRebar, 8, 5, {{ORDER_SELL | ORDER_CLOSE_TODAY, 5}, {ORDER_SELL | ORDER_CLOSE, 3}}},
    PositionCase{"ShfeAllToday", kRebar, 5, 5, {{ORDER_SELL | ORDER_CLOSE_TODAY, 5}}},
    PositionCase{"ShfeNoneToday", kRebar, 8, 0, {{ORDER_SELL | ORDER_CLOSE, 8}}},
    PositionCase{"DceOneClose", kSoymeal, 8, 5, {{ORDER_SELL | ORDER_CLOSE, 8}}},
    PositionCase{"NothingHeld", kSoymeal, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record that fires moves to its next stage: the conditional list, when it is shown, is told,
// for a position stop too, whose record hears of its closing orders no more.
TEST_F(ConditionalMonitorTest, AFiringRefreshesTheShownConditionalList) {
    // The number of the conditional list, which is also its index in m_nLatestSeq.
    g_TradeTab = 5;
    for (const BYTE kind : { COND_KIND_POSITION_STOP, COND_KIND_TRIGGER }) {
        SCOPED_TRACE((int)kind);
        // Leaves one record to each round, so the rise in the sequence number cannot come from the
        // record of the round before.
        bar.m_arConditional.RemoveAll();
        OrderRecord o = Order(kRebar, 0, 2);
        o.fillPrice = 3500;
        // The lots are given twice because the two kinds read different fields: a triggered record
        // its filled lots, a position stop the side in createTime.
        o.lotsFilled = 2;
        o.stopFlags = STOP_LOSS;
        o.stopLossPrice = 3450;
        o.createTime = 2;  // a position stop's whole side
        const int i = AddRecord(o, COND_FILLED, kind);
        // Taken after the record was added, so that adding it cannot pass for the refresh.
        const int32_t before = bar.m_nLatestSeq[5];
        Tick(kRebar, 3460, 3460, 3461, 3800, 3200);  // nothing fires, nothing is told
        EXPECT_EQ(bar.m_nLatestSeq[5], before);
        Tick(kRebar, 3440, 3440, 3441, 3800, 3200);
        EXPECT_NE(Record(i).stage, COND_FILLED);
        EXPECT_GT(bar.m_nLatestSeq[5], before);
    }
    g_TradeTab = -1;
}

// ---- firing that cannot go out, the log ------------------------------------------------------

TEST_F(ConditionalMonitorTest, UnsentFiringIsLoggedOnceAndTriedAgain) {
    const int i = Watch(3500, STOP_LOSS, 0);
    Record(i).order.stopLossPrice = 3480;
    // Key and slot change together, to the account without a session, where CheckGatewayLink
    // reports that the link is missing.
    Record(i).order.accountKey = kOfflineKey;
    Record(i).order.accountSlot = 1;
    Tick(kRebar, 3470, 3470, 3471);
    // The stop is passed at both quotes. The record stays at COND_FILLED, so the second one tries
    // again, but the log line is written for the first alone.
    Tick(kRebar, 3469, 3469, 3470);
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_EQ(Record(i).stage, COND_FILLED);
    EXPECT_EQ(Count(CfLog(), "!!!!Triggered"), 1);
    // Once the account can trade the same record goes out.
    Record(i).order.accountKey = kMonitorKey;
    Record(i).order.accountSlot = 0;
    Tick(kRebar, 3468, 3468, 3469);
    EXPECT_EQ(bar.sent.size(), 1u);
    // The line belongs to the firing and not to the attempt: the send that succeeds adds none.
    EXPECT_EQ(Count(CfLog(), "!!!!Triggered"), 1);
}

TEST_F(ConditionalMonitorTest, NegativePriceIsRefused) {
    OrderRecord o = Order(kRebar, 0, 1);
    o.stopFlags = STOP_TRIGGER;
    const int i = AddRecord(o, 0);
    // At a last price of -5 a trigger of 10 with triggerAbove 0 is met, so it is the negative
    // price that stops the order, and the record keeps stage 0.
    Record(i).triggerPrice = 10;
    Tick(kRebar, -5, -6, -4);
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_EQ(Record(i).stage, 0);
    // The messages have their own lock, and the index of the newest is read under it together with
    // the text it points to.
    CSingleLock lock(&bar.m_mtxMessages, TRUE);
    // Below 0 there is no message, and the next line would index with it.
    ASSERT_GE(bar.m_nLastMessage, 0);
    EXPECT_NE(bar.m_arMessages[bar.m_nLastMessage].text.Find("Error: TriggerCheck pos 123!"), -1);
}

TEST_F(ConditionalMonitorTest, LogFollowsTheDateOfEachLine) {
    platform::SetFakeClock(1781020790, 0);  // 23:59:50 China time
    const int i = Watch(3500, STOP_TRAILING);
    Record(i).order.trailDistance = 10;
    // The first quote writes the begin line, ten seconds before midnight, into the file of the
    // 9th.
    Tick(kRebar, 3500);
    // Copied as text, because the next line logged changes the global path.
    const std::string first = g_CfLogPath.c_str();
    platform::SetFakeClock(1781020810, 0);  // 00:00:10 the next day
    // 3520 lifts the level from 3490 to 3510, and that line is dated the 10th, so it opens the
    // second file.
    Tick(kRebar, 3520);
    const std::string second = g_CfLogPath.c_str();
    EXPECT_NE(first, second);
    EXPECT_NE(first.find("20260609Cf.txt"), std::string::npos) << first;
    EXPECT_NE(second.find("20260610Cf.txt"), std::string::npos) << second;
    EXPECT_EQ(Count(CfLog(), "ZzNewZsprice"), 1);
    // CfLog now reads the new day's file; the begin line stayed in the old one.
    EXPECT_EQ(Count(CfLog(), "ZzMonitorBegin"), 0);
}

// ---- bookkeeping -----------------------------------------------------------------------------

TEST_F(ConditionalMonitorTest, TriggerOrderMovesItsRecordThroughTheStages) {
    OrderRecord o = Order(kRebar, 0, 2);
    o.stopFlags = STOP_TRIGGER | STOP_LOSS;
    o.stopLossPrice = 3400;
    const int i = AddRecord(o, 0);
    Record(i).triggerPrice = 3500;
    Tick(kRebar, 3500, 3499, 3501);
    ASSERT_EQ(bar.sent.size(), 1u);
    // The callbacks below work on the book's orders and records, so the test holds the book's lock
    // around them as their caller.
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    // The monitor appended the order to the book when it fired, so it is the last one. The copy in
    // bar.sent has no tie to the record.
    const int n = bar.m_arOrders.GetSize() - 1;
    OrderRecord& sent = bar.m_arOrders[n];
    // A fill reported before the number changes nothing.
    sent.lotsRemaining = 0;
    sent.lotsFilled = 2;
    sent.fillPrice = 3501;
    bar.UpdateConditionalFromOrder(n, true);
    EXPECT_EQ(Record(i).stage, COND_SENT);
    EXPECT_EQ(Record(i).order.fillPrice, 0);
    sent.orderNo = 321;
    sent.status = ORDER_QUEUED;
    // The number moves the record from COND_SENT to COND_REPORTED and is noted in it; from here on
    // a fill counts.
    bar.OnOrderNumberKnown(sent, n);
    EXPECT_EQ(Record(i).stage, COND_REPORTED);
    EXPECT_EQ(Record(i).order.orderNo, 321);
    // The fill reported too early is still in the order. Passed on now, it takes the record to
    // COND_FILLED, where its stop at 3400 comes under watch with 3501 as the fill price.
    bar.OnOrderFilled(bar.m_arOrders[n]);
    EXPECT_EQ(Record(i).stage, COND_FILLED);
    EXPECT_DOUBLE_EQ(Record(i).order.fillPrice, 3501);
}

TEST_F(ConditionalMonitorTest, CancelledCloseLeavesTheRecordAndSaysSo) {
    const int i = Watch(3500, STOP_LOSS);
    Record(i).order.stopLossPrice = 3480;
    Tick(kRebar, 3480, 3480, 3481);
    ASSERT_EQ(Record(i).stage, COND_CLOSE_SENT);
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    const int n = bar.m_arOrders.GetSize() - 1;
    bar.m_arOrders[n].orderNo = 99;
    bar.m_arOrders[n].status = ORDER_CANCELLED;
    // The number arrives together with the cancel. The record notes the number but does not move
    // on to COND_CLOSE_REPORTED as it would for a queued order.
    bar.OnOrderNumberKnown(bar.m_arOrders[n], n);
    EXPECT_EQ(Record(i).stage, COND_CLOSE_SENT);
    EXPECT_EQ(Record(i).closeOrderNo, 99);
    EXPECT_EQ(Record(i).closeState & 0x40, 0x40);
    CSingleLock ring(&bar.m_mtxMessages, TRUE);
    const TradeMessage& m = bar.m_arMessages[bar.m_nLastMessage];
    EXPECT_EQ(m.kind, TRADE_MSG_ERROR);
    // The closing order is gone while the position is still open, and the record does not return
    // to watch; the text tells the user that stop loss and take profit no longer protect it.
    EXPECT_NE(m.text.Find("不再受止损止盈保护"), -1) << m.text.c_str();
}

TEST_F(ConditionalMonitorTest, ClosingOrderFinishesTheRecord) {
    const int i = Watch(3500, STOP_LOSS);
    Record(i).order.stopLossPrice = 3480;
    Tick(kRebar, 3480, 3480, 3481);
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    const int n = bar.m_arOrders.GetSize() - 1;
    OrderRecord& close = bar.m_arOrders[n];
    close.orderNo = 55;
    close.status = ORDER_QUEUED;
    // The number has to come before the fill here too: it brings the record to
    // COND_CLOSE_REPORTED.
    bar.OnOrderNumberKnown(close, n);
    EXPECT_EQ(Record(i).stage, COND_CLOSE_REPORTED);
    // No lots left marks the close as complete.
    close.lotsRemaining = 0;
    close.fillPrice = 3470;
    bar.OnOrderFilled(close);
    // The finished bit is added to the stage and does not replace it, so the record still shows
    // how it ended.
    EXPECT_EQ(Record(i).stage, COND_CLOSE_FILLED | (int)STAGE_FINISHED);
    EXPECT_DOUBLE_EQ(Record(i).closeFillPrice, 3470);
}

TEST_F(ConditionalMonitorTest, FilledOrderWithOffsetsGetsItsStops) {
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    OrderRecord& o = *bar.AppendOrder();
    o = Order(kRebar, 0, 2);
    o.stopFlags = STOP_FROM_FILL | STOP_LOSS | STOP_TAKE_PROFIT;
    // Offsets are signed distances from the fill price: 3500 with -20 and 30 gives a stop at 3480
    // and a target at 3530.
    o.stopLossOffset = -20;
    o.takeProfitOffset = 30;
    o.fillPrice = 3500;
    o.lotsFilled = 2;
    o.lotsRemaining = 0;
    lock.Unlock();
    // Set up before the fill is handled, as it is asked afterwards about the changes that call
    // makes.
    CBookFilesProbe files(bar);
    lock.Lock();
    bar.OnOrderFilled(bar.m_arOrders[0]);
    lock.Unlock();
    EXPECT_TRUE(files.ChangesReachTheFiles());  // the order's link to its stops as well
    lock.Lock();
    ASSERT_EQ(bar.m_arConditional.GetSize(), 1);
    const ConditionalOrderRecord& r = Record(0);
    EXPECT_EQ(r.stage, COND_FILLED);
    EXPECT_EQ(r.kind, COND_KIND_TRIGGER);
    // STOP_FROM_FILL is gone: the offsets have been turned into prices, and applying them again
    // would move the stops.
    EXPECT_EQ(r.order.stopFlags, STOP_LOSS | STOP_TAKE_PROFIT);
    EXPECT_DOUBLE_EQ(r.order.stopLossPrice, 3480);
    EXPECT_DOUBLE_EQ(r.order.takeProfitPrice, 3530);
    EXPECT_EQ(r.createTime, (int32_t)kMorning);
    // The order points to its record by index, and the mark on the next line says that the record
    // was made.
    EXPECT_EQ(bar.m_arOrders[0].followUp, 0);
    EXPECT_EQ(bar.m_arOrders[0].originFlags & ORIGIN_MADE_CONDITIONAL, ORIGIN_MADE_CONDITIONAL);
    lock.Unlock();
    // The record then watches those prices.
    Tick(kRebar, 3529, 3529, 3530);
    EXPECT_TRUE(bar.sent.empty());
    // 3529 was one short of the target; 3530 reaches it and closes with the take-profit reason.
    Tick(kRebar, 3530, 3530, 3531);
    ASSERT_EQ(bar.sent.size(), 1u);
    EXPECT_EQ(Record(0).closeReason, 4);
}

TEST_F(ConditionalMonitorTest, RollOrderOpensTheTargetOnTheNextQuote) {
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *bar.AppendOrder();
        // A sell that closes ends a long of 4 lots, so the roll has to open a long of 4 in the
        // target contract.
        o = Order(kRebar, ORDER_SELL | ORDER_CLOSE, 4);
        o.originStage = 0xC0;
        o.rollTarget = kRebarNext;
        o.lotsFilled = 4;
        o.fillPrice = 3500;
        bar.OnOrderFilled(o);
    }
    ASSERT_EQ(bar.m_arConditional.GetSize(), 1);
    EXPECT_EQ(Record(0).kind, COND_KIND_ROLL);
    // The record is already made out for the target contract, so it waits for a quote of rb2501
    // and not of the contract that was closed.
    EXPECT_STREQ(Record(0).order.instrumentId, "rb2501");
    Tick(kRebarNext, 3600, 3599, 3601, 3900, 3300);
    ASSERT_EQ(bar.sent.size(), 1u);
    const OrderRecord& open = bar.sent[0];
    EXPECT_EQ(open.flags, 0);  // a buy that opens: the long that was closed
    EXPECT_EQ(open.lots, 4);
    // The opening buy overshoots like a close on SHFE: the ask of 3601 plus 10.
    EXPECT_DOUBLE_EQ(open.price, 3611);
    EXPECT_EQ(open.code.index, kRebarNext);
    EXPECT_EQ(Record(0).stage, COND_SENT);
    // The record is at COND_SENT, so a second quote must not open the position twice.
    Tick(kRebarNext, 3600, 3599, 3601, 3900, 3300);
    EXPECT_EQ(bar.sent.size(), 1u);
}

// A record made from a fill (the stops of a filled order, the roll it asks for) is on disk at
// once with the order's mark that it was made: a start after a crash, whose queries show the
// fill again, finds it made and makes no second record that would send a second time.
// The first run's threads stand still until waited for, as a kill leaves them: the restart reads
// the trade folder alone, once with the entries only staged, once with them copied on.
TEST_F(ConditionalMonitorTest, ARecordMadeFromAFillIsOnDiskWithTheOrdersMark) {
    // Made before the book is touched, so that its threads already stand still when the fills are
    // written.
    CSteppedBookThreads stepped;
    if (!stepped.Stepped()) GTEST_SKIP() << "a build without the test hooks";
    CBookFilesProbe files(bar);
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        OrderRecord& stops = *bar.AppendOrder();
        stops = Order(kRebar, 0, 2);
        stops.stopFlags = STOP_LOSS;
        stops.stopLossPrice = 3400;
        stops.fillPrice = 3500;
        stops.lotsFilled = 2;
        OrderRecord& roll = *bar.AppendOrder();
        roll = Order(kRebar, ORDER_SELL | ORDER_CLOSE, 4);
        // Marks the close as the first half of a roll; rollTarget names the contract to open once
        // it has filled.
        roll.originStage = ORIGIN_STAGE_ROLL;
        roll.rollTarget = kRebarNext;
        roll.fillPrice = 3500;
        roll.lotsFilled = 4;
        bar.OnOrderFilled(bar.m_arOrders[0]);
        bar.OnOrderFilled(bar.m_arOrders[1]);
    }
    ASSERT_EQ(bar.m_arConditional.GetSize(), 2);
    // The staged pass has to come first: once the entries are copied on, that earlier state cannot
    // be had again.
    for (const bool bCopiedOn : { false, true }) {
        SCOPED_TRACE(bCopiedOn ? "copied on to the day's file" : "staged only");
        if (bCopiedOn) {
            ASSERT_TRUE(bar.WaitSendRecordFlushed());
        }
        // The day's file must not exist in the first pass, which proves that the reload there
        // worked from the staged entries.
        ASSERT_EQ(PathFileExists(bar.SendRecordPath()), bCopiedOn ? TRUE : FALSE);
        CTradeBook restarted;
        // The trading day is the one thing handed over in memory; orders and records must come
        // from the folder.
        restarted.m_nTradingDay = bar.m_nTradingDay.load();
        restarted.LoadOrderBook();
        ASSERT_EQ(restarted.m_arOrders.GetSize(), 2);
        ASSERT_EQ(restarted.m_arConditional.GetSize(), 2);
        EXPECT_EQ(restarted.m_arOrders[0].originFlags & ORIGIN_MADE_CONDITIONAL, ORIGIN_MADE_CONDITIONAL);
        // The links survive as indexes, 0 and 1, so both lists have to come back in the order they
        // were written.
        EXPECT_EQ(restarted.m_arOrders[0].followUp, 0);
        EXPECT_EQ(restarted.m_arConditional[0].stage, COND_FILLED);
        EXPECT_EQ(restarted.m_arOrders[1].followUp, 1);
        EXPECT_EQ(restarted.m_arConditional[1].kind, COND_KIND_ROLL);
    }
}

// ---- manual close, stop setting, subscriptions ------------------------------------------------

TEST_F(ConditionalMonitorTest, ImmediateManualCloseSendsAtTheOvershoot) {
    const int i = Watch(3500, STOP_LOSS, ORDER_SELL);
    SetQuote(kRebar, 3500, 3499, 3501, 3800, 3200);
    // Called directly, without a Tick, and with no stop price set: the close leaves although no
    // condition is met.
    bar.CloseConditionalOrder(i, 1, nullptr);
    ASSERT_EQ(bar.sent.size(), 1u);
    // No ORDER_SELL: a short is closed by buying. The price is the ask of 3501 plus 10.
    EXPECT_EQ(bar.sent[0].flags, ORDER_CLOSE_TODAY);
    EXPECT_DOUBLE_EQ(bar.sent[0].price, 3511);
    EXPECT_EQ(bar.sent[0].originStage, COND_MANUAL_SENT);
    EXPECT_EQ(Record(i).stage, COND_MANUAL_SENT);
    // A record out of watch is not closed.
    Record(i).stage |= STAGE_CANCELLED;
    bar.CloseConditionalOrder(i, 1, nullptr);
    EXPECT_EQ(bar.sent.size(), 1u);
}

TEST_F(ConditionalMonitorTest, StopSettingMakesAndReusesTheRecord) {
    OrderRecord o = Order(kRebar, 0, 2);
    o.fillPrice = 3500;
    o.lotsFilled = 2;
    o.orderNo = 77;
    bar.answer.nFlags = STOP_LOSS;
    bar.answer.dStopLoss = 3485;
    bar.answer.dTakeProfit = 3520;  // its box was not checked
    // Works on the caller's order: the new record's index is written to followUp, and by it the
    // second call below finds the record and changes it instead of adding another.
    EXPECT_EQ(bar.EditStopProfit(o, 0), 0);
    EXPECT_NE(bar.description.find("客户: 10001 模拟\r\n合约: rb2410\r\n操作: 买、开仓、投机\r\n价格: 0\r\n手数: 2 委托号:77"),
              std::string::npos)
        << bar.description;
    ASSERT_EQ(bar.m_arConditional.GetSize(), 1);
    EXPECT_EQ(Record(0).stage, COND_FILLED);
    EXPECT_EQ(Record(0).order.stopFlags, STOP_LOSS);
    // The 3520 in the answer is dropped, because its flag is not set; stored, it could be taken
    // for a target.
    EXPECT_DOUBLE_EQ(Record(0).order.takeProfitPrice, 0);
    EXPECT_EQ(o.followUp, 0);
    bar.answer.nFlags = STOP_TAKE_PROFIT;
    bar.answer.dTakeProfit = 3530;
    EXPECT_EQ(bar.EditStopProfit(o, 0), 0);
    EXPECT_EQ(bar.m_arConditional.GetSize(), 1);
    EXPECT_EQ(Record(0).order.stopFlags, STOP_TAKE_PROFIT);
    // Cancel changes nothing; an unknown account is refused.
    bar.bAnswer = false;
    // -100 tells the caller that nothing was set, apart from 0 for a stop that was made or
    // changed.
    EXPECT_EQ(bar.EditStopProfit(o, 0), -100);
    o.accountKey = 55;
    EXPECT_EQ(bar.EditStopProfit(o, 0), -100);
}

TEST_F(ConditionalMonitorTest, PositionStopIsMadeAndRemoved) {
    OrderRecord t = Order(kRebar, ORDER_SELL, 0);
    // No record is tied to this side yet, so the call has to make one.
    t.followUp = -1;
    t.createTime = 8;  // the whole side
    t.cancelTime = 5;  // of it today
    t.fillPrice = 3500;
    bar.answer.nFlags = STOP_LOSS;
    bar.answer.dStopLoss = 3520;
    // With 1 as second argument the order describes a whole position, and the call returns the
    // index of its record.
    const int i = bar.EditStopProfit(t, 1);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(bar.description, "客户: 10001 模拟\r\n合约: rb2410\r\n持仓: 卖、8手\r\n 其中今仓:5手");
    EXPECT_EQ(Record(i).kind, COND_KIND_POSITION_STOP);
    EXPECT_EQ(Record(i).stage, COND_FILLED);
    // The list hands the record's own order part back; "撤 消" ends it.
    OrderRecord linked = Record(i).order;
    bar.answer.nResult = 16;
    EXPECT_EQ(bar.EditStopProfit(linked, 1), -200);
    // Removing sets the cancelled bit and leaves the record in the list, so the indexes other
    // orders hold stay right.
    EXPECT_EQ(Record(i).stage, COND_FILLED | (int)STAGE_CANCELLED);
}

TEST_F(ConditionalMonitorTest, OrderBookContractsAreSubscribed) {
    {
        std::lock_guard<std::mutex> lock(g_SubscribedContractsLock);
        // The list is global and may still hold contracts of an earlier test; the sizes below
        // count from empty.
        g_SubscribedContracts.SetSize(0);
    }
    Watch(3500, STOP_LOSS, 0, kSoymeal);
    const int done = Watch(3500, STOP_LOSS, 0, kSilver);
    // A finished record needs no quotes, so silver must not appear in the list.
    Record(done).stage |= STAGE_FINISHED;
    {
        CSingleLock lock(&bar.m_mtxPositions, TRUE);
        // A position in a contract without any record, to tell the two sources of subscriptions
        // apart.
        bar.AppendPosition()->code = Order(kRebarNext, 0, 0).code;
    }
    // With 5 the contracts of the conditional records are taken and the position's is left out.
    bar.SubscribeOrderBookContracts(5);
    std::vector<CodeItem> set = CopySubscribedContracts();
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].index, kSoymeal);
    // With 255 the positions count as well. Soymeal is already in the list and is not added twice,
    // so the size goes from 1 to 2.
    bar.SubscribeOrderBookContracts(255);
    set = CopySubscribedContracts();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[1].index, kRebarNext);
}

}  // namespace
