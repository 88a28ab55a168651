// A program trading through our thosttraderapi_se against the simulated broker front: login,
// orders that fill at the station's price walk, cancels, rejections, queries.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "tests/ctp/CtpHarness.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationServer.h"

namespace {

// Runs each test against a fresh front with one client already started but not logged in, so a
// test chooses its own login steps. The helpers below work in two ways: Statuses, LastOrder and
// Ended read the order returns the client's spi has recorded so far and never wait, so they belong
// inside a WaitFor; Positions, Funds and Settlement send a query and use the answers it brings
// back.
class CtpTradingTest : public CtpTest {
protected:
    // The order matters: the base fixture comes first, and the front has to be started before its
    // port can be handed to the client.
    void SetUp() override {
        CtpTest::SetUp();
        StartFront();
        client = &NewClient();
        client->Start(front->Port());
    }
    // Collects the status of each recorded return for one order, in order of arrival, so a test
    // can compare the whole life of the order. The reference is compared as exact text: "11" does
    // not match a return that carries "  11".
    std::vector<char> Statuses(const std::string& ref) {
        std::vector<char> out;
        for (auto& e : client->spi.Events("OnRtnOrder")) {
            const auto o = e.As<CThostFtdcOrderField>();
            if (ref == o.OrderRef) out.push_back(o.OrderStatus);
        }
        return out;
    }
    // Overwrites the result at each match, so the newest return wins. When nothing matches, the
    // zeroed record comes back; its status is 0, which equals none of the status characters the
    // tests compare with, so it can be polled before the first return arrives.
    CThostFtdcOrderField LastOrder(const std::string& ref) {
        CThostFtdcOrderField last {};
        for (auto& e : client->spi.Events("OnRtnOrder")) {
            const auto o = e.As<CThostFtdcOrderField>();
            if (ref == o.OrderRef) last = o;
        }
        return last;
    }
    // Looks at the latest status only. A fill-and-kill order whose remainder is dropped finishes
    // as PartTradedNotQueueing, which does not count here, so waiting on Ended for such an order
    // would run into the timeout; the test of time conditions waits for a number of statuses
    // instead.
    bool Ended(const std::string& ref) {
        const std::vector<char> s = Statuses(ref);
        // The emptiness check must come first, as back() on an empty vector is undefined.
        return !s.empty() && (s.back() == THOST_FTDC_OST_AllTraded || s.back() == THOST_FTDC_OST_Canceled);
    }
    std::vector<CThostFtdcInvestorPositionField> Positions() {
        CThostFtdcQryInvestorPositionField q {};
        ctpwire::SetText(q.BrokerID, kBroker);
        ctpwire::SetText(q.InvestorID, kUser);
        std::vector<CThostFtdcInvestorPositionField> rows;
        for (auto& e : client->Query([&](int id) { return client->api->ReqQryInvestorPosition(&q, id); })) {
            // An answer that carries no record adds no row, so an account without positions gives
            // an empty list rather than one zeroed row.
            if (!e.record.empty()) rows.push_back(e.As<CThostFtdcInvestorPositionField>());
        }
        return rows;
    }
    CThostFtdcTradingAccountField Funds() {
        CThostFtdcQryTradingAccountField q {};
        ctpwire::SetText(q.BrokerID, kBroker);
        ctpwire::SetText(q.InvestorID, kUser);
        auto answers = client->Query([&](int id) { return client->api->ReqQryTradingAccount(&q, id); });
        // Takes the last answer. If none came, a zeroed record is returned and each amount in it
        // reads 0.
        return answers.empty() ? CThostFtdcTradingAccountField {} : answers.back().As<CThostFtdcTradingAccountField>();
    }
    // The day's settlement statement, its pieces joined.
    std::string Settlement() {
        CThostFtdcQrySettlementInfoField q {};
        ctpwire::SetText(q.BrokerID, kBroker);
        ctpwire::SetText(q.InvestorID, kUser);
        std::string text;
        // The statement may arrive in several answers. Their Content is appended in the order
        // received, so a label or figure split between two pieces is whole again in the result.
        for (auto& p : client->Query([&](int id) { return client->api->ReqQrySettlementInfo(&q, id); }))
            text += ctpwire::Text(p.As<CThostFtdcSettlementInfoField>().Content);
        return text;
    }

    // Set by SetUp through NewClient. Tests that call clients.clear() go on with the reference
    // returned by their own NewClient call and leave this pointer alone from then on.
    CtpClient* client { nullptr };
};

// Follows one round trip: two lots are bought, the returns, position and funds are checked against
// figures worked out here from the instrument's own rates, and the lots are then sold again.
TEST_F(CtpTradingTest, LimitOrderFillsAtTheWalkAndShowsInPositionAndFunds) {
    ASSERT_TRUE(client->LogIn());
    EXPECT_STREQ(client->api->GetTradingDay(), "20260310");
    const BrokerInstrument& rb = Rebar();
    const double price = RebarPrice();
    // The limit lies two ticks above the walk's price. That makes the buy fill at once, and it
    // also makes the fill price differ from the limit, so the trade check further down can tell
    // which of the two was used.
    CThostFtdcInputOrderField order = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, price + 2 * rb.Tick(), 2, 1);
    const int id = client->NextId();
    ASSERT_EQ(client->api->ReqOrderInsert(&order, id), 0);
    // The final order return and the trade are separate callbacks, so both are waited for; with
    // only one of them in the condition, the checks below could run before the other had arrived.
    ASSERT_TRUE(WaitFor([&] { return Ended("1") && client->spi.Count("OnRtnTrade") == 1; }));

    // Submitted, queueing, all traded; the front's answer to the request itself only comes
    // with an error.
    EXPECT_EQ(Statuses("1"), (std::vector<char> { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_AllTraded }));
    EXPECT_EQ(client->spi.Count("OnRspOrderInsert"), 0);
    const CThostFtdcOrderField o = LastOrder("1");
    // The order return carries the id of the request that created the order, which lets a program
    // link the two.
    EXPECT_EQ(o.RequestID, id);
    EXPECT_EQ(o.VolumeTraded, 2);
    EXPECT_EQ(o.VolumeTotal, 0);
    EXPECT_STREQ(o.ExchangeID, "SHFE");
    EXPECT_NE(o.OrderSysID[0], 0);
    const auto trade = client->spi.Events("OnRtnTrade")[0].As<CThostFtdcTradeField>();
    EXPECT_DOUBLE_EQ(trade.Price, price);  // the walk's, not the limit
    EXPECT_EQ(trade.Volume, 2);
    EXPECT_STREQ(trade.OrderRef, "1");
    // The exchange number is what joins a trade to its order, so both returns must show the same
    // one.
    EXPECT_STREQ(trade.OrderSysID, o.OrderSysID);
    EXPECT_EQ(trade.Direction, THOST_FTDC_D_Buy);
    EXPECT_EQ(trade.OffsetFlag, THOST_FTDC_OF_Open);

    const auto rows = Positions();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].InstrumentID, rb.id.c_str());
    EXPECT_EQ(rows[0].PosiDirection, THOST_FTDC_PD_Long);
    EXPECT_EQ(rows[0].HedgeFlag, THOST_FTDC_HF_Speculation);
    EXPECT_EQ(rows[0].PositionDate, THOST_FTDC_PSD_Today);
    EXPECT_EQ(rows[0].Position, 2);
    EXPECT_EQ(rows[0].TodayPosition, 2);
    EXPECT_EQ(rows[0].YdPosition, 0);
    // Margin is the contract value times the margin ratio. With a price of 3500, a multiplier of
    // 10 and a ratio of 0.1, for example, two lots are worth 3500 * 2 * 10 = 70000 and bind 7000.
    const double margin = price * 2 * rb.multiplier * rb.marginRatio;
    EXPECT_NEAR(rows[0].UseMargin, margin, 1e-6);
    EXPECT_NEAR(rows[0].OpenCost, price * 2 * rb.multiplier, 1e-6);

    const auto funds = Funds();
    // The fee has two parts, a fixed amount per lot and a share of the turnover, and an instrument
    // may use either. With 70000 of turnover and a share of 0.0001, the second part is 7.
    const double commission = 2 * rb.commissionByVolume + price * 2 * rb.multiplier * rb.commissionByMoney;
    EXPECT_NEAR(funds.CurrMargin, margin, 1e-6);
    EXPECT_NEAR(funds.Commission, commission, 1e-6);
    // The order has filled completely, so nothing may stay frozen for it; the amount now shows as
    // CurrMargin instead.
    EXPECT_NEAR(funds.FrozenMargin, 0, 1e-6);
    // The lots were opened at the walk's current price, so they carry no profit yet and only the
    // commission lowers the balance from its starting 1000000. Available is lower by the margin as
    // well.
    EXPECT_NEAR(funds.Balance, 1000000.0 - commission, 1e-6);
    EXPECT_NEAR(funds.Available, 1000000.0 - commission - margin, 1e-6);

    // Selling the lots back today closes them at the same price.
    order = LimitOrder(rb.id, THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseToday, price - rb.Tick(), 2, 2);
    ASSERT_EQ(client->api->ReqOrderInsert(&order, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended("2"); }));
    // Ended is also true for a cancelled order, so the status is checked on its own to be sure the
    // close traded.
    EXPECT_EQ(LastOrder("2").OrderStatus, THOST_FTDC_OST_AllTraded);
    EXPECT_TRUE(Positions().empty());
    EXPECT_NEAR(Funds().CurrMargin, 0, 1e-6);
}

// The broker fills at the price the station shows for the same seed at the same second.
TEST_F(CtpTradingTest, FillPriceIsTheStationsLastPrice) {
    // The station is built with the seed the front's configuration uses. The two run separately
    // and have only the seed and the fake clock in common, so equal prices show that both derive
    // them in the same way.
    StationConfig stationConfig;
    stationConfig.nSeed = config.nSeed;
    stationConfig.nQuoteIntervalMs = 0;
    CStationServer station(stationConfig);
    const auto& contracts = station.InitialData().Contracts();
    const BrokerInstrument& rb = Rebar();
    // Finds the station's index of the contract the front calls Rebar. It stays -1 when there is
    // no such contract, and the assertion after the loop then ends the test before the index goes
    // into a key.
    int index = -1;
    for (size_t i = 0; i < contracts.size(); ++i) {
        if (contracts[i].instrumentId == rb.id) index = (int)i;
    }
    ASSERT_GE(index, 0);
    const StationQuoteKey key { false, index };
    // The first round compares the starting prices without moving the clock; the other four each
    // move it by one second and advance the station's quote to match.
    for (int second = 0; second < 5; ++second) {
        SCOPED_TRACE(second);
        if (second > 0) {
            platform::AdvanceFakeClock(1000);
            // The station's timer steps at the clock's second, twice when it comes early.
            station.QuoteFeed().Advance(key, platform::Now());
            // The repeat at an unchanged time must leave the price where it is; a second move
            // would put the station ahead of the broker and fail the comparison below.
            station.QuoteFeed().Advance(key, platform::Now());
        }
        // The broker's price is a double and the station's an integer scaled by the divisor.
        // Rounding is needed because the product can fall just short of the whole number: 0.29 *
        // 100 gives 28.999999999999996, which a plain cast would turn into 28.
        EXPECT_EQ(std::lround(RebarPrice() * rb.divisor), station.QuoteFeed().Quote(key).last);
    }
}

// The market takes five lots of an order a second: what is left waits, or ends at once for
// fill-and-kill; fill-or-kill takes all or nothing.
TEST_F(CtpTradingTest, TimeAndVolumeConditions) {
    ASSERT_TRUE(client->LogIn());
    const BrokerInstrument& rb = Rebar();
    const double price = RebarPrice();
    // With five lots available to each order, 8 lots fill 5 and leave 3, which either wait or are
    // dropped. Fill-or-kill for 8 gets nothing because 5 do not cover it, while the same for 3
    // fills. The last row bids one tick below the walk, so nothing trades and the order is
    // cancelled.
    const struct {
        const char* what;
        char timeCondition;
        char volumeCondition;
        int lots;
        double price;
        std::vector<char> statuses;  // after the first match
        int traded;
    } cases[] = {
        { "day order, partly filled", THOST_FTDC_TC_GFD, THOST_FTDC_VC_AV, 8, price,
          { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_PartTradedQueueing }, 5 },
        { "fill and kill", THOST_FTDC_TC_IOC, THOST_FTDC_VC_AV, 8, price,
          { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_PartTradedQueueing, THOST_FTDC_OST_PartTradedNotQueueing }, 5 },
        { "fill or kill, too many", THOST_FTDC_TC_IOC, THOST_FTDC_VC_CV, 8, price,
          { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_Canceled }, 0 },
        { "fill or kill", THOST_FTDC_TC_IOC, THOST_FTDC_VC_CV, 3, price,
          { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_AllTraded }, 3 },
        { "fill and kill below the market", THOST_FTDC_TC_IOC, THOST_FTDC_VC_AV, 2, price - rb.Tick(),
          { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_Canceled }, 0 },
    };
    // Raised before use, so the rows get the references 11 to 15; the check after the loop relies
    // on the day order being 11.
    int ref = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string orderRef = std::to_string(++ref);
        CThostFtdcInputOrderField order = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, c.price, c.lots, ref);
        order.TimeCondition = c.timeCondition;
        order.VolumeCondition = c.volumeCondition;
        ASSERT_EQ(client->api->ReqOrderInsert(&order, client->NextId()), 0);
        // Waits for the number of statuses, since two of the rows do not finish in a state that
        // Ended accepts: the day order is still queueing, and the fill-and-kill order stops as
        // partly traded.
        ASSERT_TRUE(WaitFor([&] { return Statuses(orderRef).size() == c.statuses.size(); }));
        EXPECT_EQ(Statuses(orderRef), c.statuses);
        EXPECT_EQ(LastOrder(orderRef).VolumeTraded, c.traded);
    }
    // The day order's rest trades at the next match.
    front->Step();
    // Four trades in all: the day order's first 5 lots, the fill-and-kill order's 5, the
    // fill-or-kill order's 3, and now the day order's remaining 3. The two orders that were
    // cancelled without a fill add none.
    ASSERT_TRUE(WaitFor([&] { return Ended("11") && client->spi.Count("OnRtnTrade") == 4; }));
    EXPECT_EQ(LastOrder("11").VolumeTraded, 8);
}

TEST_F(CtpTradingTest, RestingOrderIsCancelled) {
    ASSERT_TRUE(client->LogIn());
    const BrokerInstrument& rb = Rebar();
    // Ten ticks below the walk's price, a buy has nothing to trade with and stays in the book,
    // which leaves it there to be cancelled.
    CThostFtdcInputOrderField order = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, RebarPrice() - 10 * rb.Tick(), 3, 5);
    ASSERT_EQ(client->api->ReqOrderInsert(&order, client->NextId()), 0);
    // Two statuses mean that the order was first acknowledged and then queued; only after that is
    // it certain to be working.
    ASSERT_TRUE(WaitFor([&] { return Statuses("5").size() == 2; }));
    EXPECT_EQ(Statuses("5").back(), THOST_FTDC_OST_NoTradeQueueing);
    front->Step();  // the walk has not come down to it
    // A working order holds margin back although nothing has traded. The cancel must release it,
    // which is checked again after the order has ended.
    EXPECT_GT(Funds().FrozenMargin, 0);

    // A reference is unique only within its front and session, so the cancel below names the order
    // by three values together: the reference, plus the FrontID and SessionID taken from the
    // order's own return.
    const CThostFtdcOrderField working = LastOrder("5");
    CThostFtdcInputOrderActionField action {};
    ctpwire::SetText(action.BrokerID, kBroker);
    ctpwire::SetText(action.InvestorID, kUser);
    ctpwire::SetText(action.UserID, kUser);
    ctpwire::SetText(action.OrderRef, "5");
    ctpwire::SetText(action.InstrumentID, rb.id.c_str());
    action.FrontID = working.FrontID;
    action.SessionID = working.SessionID;
    action.ActionFlag = THOST_FTDC_AF_Delete;
    ASSERT_EQ(client->api->ReqOrderAction(&action, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return Ended("5"); }));
    EXPECT_EQ(LastOrder("5").OrderStatus, THOST_FTDC_OST_Canceled);
    EXPECT_STREQ(LastOrder("5").StatusMsg, "已撤单");
    EXPECT_NEAR(Funds().FrozenMargin, 0, 1e-6);

    // Cancelling it again is refused, as the answer and as an error return.
    const int again = client->NextId();
    ASSERT_EQ(client->api->ReqOrderAction(&action, again), 0);
    // The refusal arrives through two callbacks, the answer to this request id and the error
    // return, so the wait covers both. The count of 1 also shows that the first, successful cancel
    // raised no error return.
    ASSERT_TRUE(WaitFor([&] { return client->spi.Answered(again) && client->spi.Count("OnErrRtnOrderAction") == 1; }));
    const auto answer = client->spi.Answers(again);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].name, "OnRspOrderAction");
    EXPECT_EQ(answer[0].errorId, 26);
    EXPECT_EQ(answer[0].errorMsg, "CTP:报单已全成交或已撤销，不能再撤");
}

// Orders from several threads at once, more than the link's socket takes while the front reads
// nothing, all reach the front whole, each thread's in its order: a request goes out on its
// caller's thread when nothing waits before it, and what the socket cannot take yet waits its
// turn behind the bytes before it.
TEST_F(CtpTradingTest, OrdersFromManyThreadsAtOnceAllReachTheFrontInOrder) {
    ASSERT_TRUE(client->LogIn());
    const BrokerInstrument& rb = Rebar();
    // Thread t uses the references t * 1000 + 1 to t * 1000 + 1000, so the four ranges run from 1
    // to 4000 without overlap, and a reference alone tells which thread sent it.
    constexpr int kThreads = 4, kEach = 1000;
    // Counted by all the sending threads at once, hence atomic; the total is checked only after
    // they have been joined.
    std::atomic<int> unsent { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 1; i <= kEach; ++i) {
                CThostFtdcInputOrderField o = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, rb.LowerLimit(), 1, t * kEach + i);
                // The request id is worked out from the thread's own numbers, 1001 to 5000 over
                // the four threads, so they need no shared counter.
                if (client->api->ReqOrderInsert(&o, 1000 + t * kEach + i) != 0) ++unsent;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();  // the front's loop waits meanwhile
    EXPECT_EQ(unsent.load(), 0);
    // The front's log names each order it took or refused by its reference, as they came.
    const auto refsLogged = [&] {
        std::vector<int> refs;
        for (const std::string& line : front->LogLines()) {
            const size_t at = line.find(" order 9999/10001 ref ");
            // The searched text is 22 characters long, so the offset lands on the first digit of
            // the reference, and atoi stops at the first character after the number. The offset
            // must change together with the text, for instance if the broker or user in it
            // changes.
            if (at != std::string::npos) refs.push_back(std::atoi(line.c_str() + at + 22));
        }
        return refs;
    };
    // Refused orders are logged too, so the expected count is the number sent, however many the
    // account can afford. The longer timeout leaves room for the front to work through 4000
    // requests.
    ASSERT_TRUE(WaitFor([&] { return refsLogged().size() == (size_t)(kThreads * kEach); }, 60000));
    std::vector<int> last;  // each thread's reference logged last
    // Each entry starts one below its thread's first reference, so the first order passes the same
    // "last plus one" check as the later ones.
    for (int t = 0; t < kThreads; ++t) last.push_back(t * kEach);
    int outOfTurn = 0;
    for (int ref : refsLogged()) {
        // One is taken off because the ranges start at 1: reference 1000 gives 999 / 1000 = 0 and
        // still belongs to thread 0, while 1001 gives 1.
        const int t = (ref - 1) / kEach;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // Counts each reference that does not directly follow the one before it from the same
        // thread. A single lost order counts once; two swapped ones, as in 1, 3, 2, 4, count three
        // times, at 3, at 2 and at 4.
        outOfTurn += ref == last[t] + 1 ? 0 : 1;
        last[t] = ref;
    }
    EXPECT_EQ(outOfTurn, 0);
    // Together with the zero above, this shows that each thread's references arrived once each and
    // without a gap, from its first to its thousandth.
    EXPECT_EQ(last, std::vector<int>({ kEach, 2 * kEach, 3 * kEach, 4 * kEach }));
    EXPECT_TRUE(client->Up());
}

// A reference finds its order however it is padded, within its front and session; an exchange
// number finds it on its exchange only.
TEST_F(CtpTradingTest, ReferencesAndExchangeNumbersFindTheirOrders) {
    ASSERT_TRUE(client->LogIn());
    const BrokerInstrument& rb = Rebar();
    // Far enough below the walk for these buys to stay working, so they are still there to be
    // found and cancelled.
    const double resting = RebarPrice() - 20 * rb.Tick();
    for (int ref : { 11, 12, 13 }) {
        CThostFtdcInputOrderField order = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, resting, 1, ref);
        ASSERT_EQ(client->api->ReqOrderInsert(&order, client->NextId()), 0);
        ASSERT_TRUE(WaitFor([&] { return Statuses(std::to_string(ref)).size() == 2; }));
    }
    // Another terminal's reference 1 is its own.
    ASSERT_EQ(front->Control("order 9999 10001 " + rb.id + " buy open " + std::to_string(resting) + " 1").rfind("ok", 0), 0u);
    // The client's session has not used reference 1 yet. The order just placed through the control
    // port must not make it a duplicate, so this one has to be accepted and queued.
    CThostFtdcInputOrderField one = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, resting, 1, 1);
    ASSERT_EQ(client->api->ReqOrderInsert(&one, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return Statuses("1").size() == 2; }));
    // Sends a request under a new id and returns the error number of its last answer, where 0
    // means success. It uses EXPECT because a GoogleTest ASSERT returns without a value and cannot
    // be used in a function that returns one; -1 stands for no answer.
    const auto errorOf = [&](const std::function<int(int)>& send) {
        const int id = client->NextId();
        EXPECT_EQ(send(id), 0);
        EXPECT_TRUE(WaitFor([&] { return client->spi.Answered(id); }));
        const auto answers = client->spi.Answers(id);
        return answers.empty() ? -1 : answers.back().errorId;
    };
    // Three spellings of the number 11, which an order of this session already holds. Each must be
    // refused as a duplicate, so the front has to compare the references as numbers and not as
    // text.
    for (const char* ref : { "11", "  11", "011" }) {
        SCOPED_TRACE(ref);
        CThostFtdcInputOrderField again = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, resting, 1, 0);
        // Replaces the reference LimitOrder wrote from its number, since an int cannot carry
        // padding.
        ctpwire::SetText(again.OrderRef, ref);
        EXPECT_EQ(errorOf([&](int id) { return client->api->ReqOrderInsert(&again, id); }), 22);
    }
    // Copied before any cancel is sent. The table below keeps pointers into both records, so they
    // must live as long as the loop runs.
    const CThostFtdcOrderField twelve = LastOrder("12"), thirteen = LastOrder("13");
    // A row with a reference in "cancelled" expects the cancel to succeed and names the order it
    // must end; a row with nullptr there expects a refusal with the given error. The rows depend
    // on their order: the last one cancels order 11 again and needs the first to have ended it.
    const struct {
        const char* what;
        const char* ref;
        const char* sysId;
        const char* exchange;
        int error;              // of the refusal
        const char* cancelled;  // or the reference of the order it ends
    } cases[] = {
        { "a padded reference", "  11", "", "", 0, "11" },
        { "an exchange number", "", twelve.OrderSysID, "SHFE", 0, "12" },
        { "an exchange number on another exchange", "", thirteen.OrderSysID, "DCE", 25, nullptr },
        { "a reference nobody used", "99", "", "", 25, nullptr },
        { "an order already cancelled", "11", "", "", 26, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CThostFtdcInputOrderActionField action {};
        ctpwire::SetText(action.BrokerID, kBroker);
        ctpwire::SetText(action.InvestorID, kUser);
        ctpwire::SetText(action.OrderRef, c.ref);
        ctpwire::SetText(action.OrderSysID, c.sysId);
        ctpwire::SetText(action.ExchangeID, c.exchange);
        // The three orders come from one session, so the numbers of order 12 serve for every row,
        // including those that look an order up by its exchange number.
        action.FrontID = twelve.FrontID;
        action.SessionID = twelve.SessionID;
        action.ActionFlag = THOST_FTDC_AF_Delete;
        if (!c.cancelled) {
            EXPECT_EQ(errorOf([&](int id) { return client->api->ReqOrderAction(&action, id); }), c.error);
            continue;
        }
        // A cancel that goes through is answered by the order's return alone.
        ASSERT_EQ(client->api->ReqOrderAction(&action, client->NextId()), 0);
        EXPECT_TRUE(WaitFor([&] { return LastOrder(c.cancelled).OrderStatus == THOST_FTDC_OST_Canceled; }));
    }
    // The request that paired this order's number with another exchange must not have touched it.
    EXPECT_EQ(LastOrder("13").OrderStatus, THOST_FTDC_OST_NoTradeQueueing);
}

// What the front turns away, with its error numbers and texts.
TEST_F(CtpTradingTest, RejectedOrdersCarryTheFrontsErrors) {
    const BrokerInstrument& rb = Rebar();
    const double price = RebarPrice();
    // The order of the rows matters. The last one closes the exchange through the control port and
    // nothing opens it again, so a row that needs an open market has to stand before it.
    const struct {
        const char* what;
        const char* user;
        std::string instrument;
        char offset;
        double price;
        int lots;
        const char* control;  // sent to the front first
        int error;            // of OnRspOrderInsert; 0: accepted, then ended by the exchange
        const char* text;
    } cases[] = {
        { "unknown instrument", kUser, "zz9999", THOST_FTDC_OF_Open, price, 1, nullptr, 16, "CTP:找不到合约" },
        { "not enough funds", "10002", rb.id, THOST_FTDC_OF_Open, price, 10, nullptr, 31, "CTP:资金不足" },
        { "nothing to close", kUser, rb.id, THOST_FTDC_OF_CloseToday, price, 1, nullptr, 50, "CTP:平今仓位不足" },
        { "off the tick", kUser, rb.id, THOST_FTDC_OF_Open, price + rb.Tick() / 2, 1, nullptr, 15, "CTP:报单字段有误" },
        { "no price at all", kUser, rb.id, THOST_FTDC_OF_Open, HUGE_VAL, 1, nullptr, 15, "CTP:报单字段有误" },
        { "over the price limit", kUser, rb.id, THOST_FTDC_OF_Open, rb.UpperLimit() + 5 * rb.Tick(), 1, nullptr, 0,
          "已撤单报单被拒绝SHFE:价格超出涨跌停板" },
        { "market closed", kUser, rb.id, THOST_FTDC_OF_Open, price, 1, "status SHFE 6", 17, "CTP:合约不能交易" },
    };
    int ref = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each row starts with no recorded events, so the wait for exactly one
        // error return, and the check that no order return came, concern this row's order alone.
        clients.clear();
        CtpClient& cl = NewClient(c.user);
        cl.Start(front->Port());
        ASSERT_TRUE(cl.LogIn(c.user));
        if (c.control) {
            EXPECT_EQ(front->Control(c.control).rfind("ok", 0), 0u);
            // Every product of the exchange goes to the new state on the public flow.
            auto closed = [&] {
                // Searches the recorded status events for the one about the test's own product.
                // Sending the order only after that shows the client knew of the closed state
                // before the order was refused.
                for (auto& e : cl.spi.Events("OnRtnInstrumentStatus")) {
                    const auto status = e.As<CThostFtdcInstrumentStatusField>();
                    if (status.InstrumentStatus == THOST_FTDC_IS_Closed && ctpwire::Text(status.ExchangeID) == "SHFE"
                        && rb.product == status.InstrumentID)
                        return true;
                }
                return false;
            };
            ASSERT_TRUE(WaitFor(closed));
        }
        const std::string orderRef = std::to_string(++ref);
        CThostFtdcInputOrderField order = LimitOrder(c.instrument, THOST_FTDC_D_Buy, c.offset, c.price, c.lots, ref, c.user);
        const int id = cl.NextId();
        ASSERT_EQ(cl.api->ReqOrderInsert(&order, id), 0);
        // Both kinds of refusal raise this callback, so it is the common point to wait for before
        // the two branches differ.
        ASSERT_TRUE(WaitFor([&] { return cl.spi.Count("OnErrRtnOrderInsert") == 1; }));
        const CtpEvent err = cl.spi.Events("OnErrRtnOrderInsert")[0];
        EXPECT_STREQ(err.As<CThostFtdcInputOrderField>().OrderRef, orderRef.c_str());
        if (c.error) {
            // When the front itself refuses, the request is answered as well, with the same error
            // number as the error return, and no order comes into being, so there are no order
            // returns.
            ASSERT_TRUE(WaitFor([&] { return cl.spi.Answered(id); }));
            const auto answers = cl.spi.Answers(id);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].name, "OnRspOrderInsert");
            EXPECT_EQ(answers[0].errorId, c.error);
            EXPECT_EQ(answers[0].errorMsg, c.text);
            EXPECT_EQ(err.errorId, c.error);
            EXPECT_TRUE(cl.spi.Events("OnRtnOrder").empty());
        } else {
            // Accepted by the front, turned away by the exchange: the order ends cancelled.
            EXPECT_EQ(err.errorId, 91);
            // There is no further wait here, so both order returns must have arrived before the
            // error return that was waited for above. The text compared is that of the last one,
            // the cancellation.
            std::vector<char> statuses;
            std::string lastText;
            for (auto& e : cl.spi.Events("OnRtnOrder")) {
                statuses.push_back(e.As<CThostFtdcOrderField>().OrderStatus);
                lastText = e.As<CThostFtdcOrderField>().StatusMsg;
            }
            EXPECT_EQ(statuses, (std::vector<char> { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_Canceled }));
            EXPECT_EQ(lastText, c.text);
        }
    }
}

// Goes through the login by hand instead of calling LogIn, to stop at each stage and check what
// the front refuses there.
TEST_F(CtpTradingTest, OrdersWaitForTheSettlementConfirmation) {
    ASSERT_TRUE(WaitFor([&] { return client->Up(); }));
    CThostFtdcReqAuthenticateField auth {};
    ctpwire::SetText(auth.BrokerID, kBroker);
    ctpwire::SetText(auth.UserID, kUser);
    ctpwire::SetText(auth.AppID, kAppId);
    ctpwire::SetText(auth.AuthCode, "WRONG");
    CThostFtdcReqUserLoginField login {};
    ctpwire::SetText(login.BrokerID, kBroker);
    ctpwire::SetText(login.UserID, kUser);
    ctpwire::SetText(login.Password, kPassword);
    // Unauthenticated, wrongly authenticated, wrong password.
    auto errorOf = [&](const std::function<int(int)>& send) {
        const int id = client->NextId();
        EXPECT_EQ(send(id), 0);
        EXPECT_TRUE(WaitFor([&] { return client->spi.Answered(id); }));
        const auto answers = client->spi.Answers(id);
        return answers.empty() ? -1 : answers.back().errorId;
    };
    // The sequence of these five calls is the point: a login without authentication gives 64, a
    // wrong code 63, and only after the right code does a wrong password give its own error, 3.
    // The last call logs in properly.
    EXPECT_EQ(errorOf([&](int id) { return client->api->ReqUserLogin(&login, id); }), 64);
    EXPECT_EQ(errorOf([&](int id) { return client->api->ReqAuthenticate(&auth, id); }), 63);
    ctpwire::SetText(auth.AuthCode, kAuthCode);
    EXPECT_EQ(errorOf([&](int id) { return client->api->ReqAuthenticate(&auth, id); }), 0);
    ctpwire::SetText(login.Password, "654321");
    EXPECT_EQ(errorOf([&](int id) { return client->api->ReqUserLogin(&login, id); }), 3);
    ctpwire::SetText(login.Password, kPassword);
    EXPECT_EQ(errorOf([&](int id) { return client->api->ReqUserLogin(&login, id); }), 0);

    // The day's settlement is readable before it is confirmed; orders are not taken until then.
    EXPECT_NE(Settlement().find(kUser), std::string::npos);
    // No confirmation has been sent in this test, so even an ordinary order at the current price
    // is refused with 42.
    CThostFtdcInputOrderField order = LimitOrder(Rebar().id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, RebarPrice(), 1, 1);
    EXPECT_EQ(errorOf([&](int id) { return client->api->ReqOrderInsert(&order, id); }), 42);
}

// A request the library does not carry is answered on the API's thread, and nothing is sent
// while no front is up.
TEST_F(CtpTradingTest, UnsupportedRequestsAndLinkDown) {
    CThostFtdcQryProductField product {};
    EXPECT_EQ(client->api->ReqQryProduct(&product, 1), -1);  // perhaps not connected yet
    ASSERT_TRUE(WaitFor([&] { return client->Up(); }));
    // The call itself returns 0, as for a request that was sent; that it is not supported shows
    // only in the later OnRspError, which carries the caller's id 77.
    ASSERT_EQ(client->api->ReqQryProduct(&product, 77), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Answered(77); }));
    const auto answers = client->spi.Answers(77);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].name, "OnRspError");
    EXPECT_EQ(answers[0].errorId, 27);
    EXPECT_TRUE(answers[0].last);
    front->Stop();
    // The client learns of the lost link through this callback, so the request below waits for it;
    // sent earlier, it might still find the link marked as up.
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnFrontDisconnected") == 1; }));
    CThostFtdcQryTradingAccountField q {};
    EXPECT_EQ(client->api->ReqQryTradingAccount(&q, 78), -1);
}

// A bought option is exercised, the exercise cancelled; what the front turns away.
TEST_F(CtpTradingTest, OptionsAreExercisedAndSelfClosed) {
    ASSERT_TRUE(client->LogIn());
    const BrokerInstrument* option = nullptr;
    // Keeps the first option in the front's list. The pointer refers to the front's own
    // instrument, so it can be used only while the front exists.
    for (const BrokerInstrument& in : front->Book().Instruments().All()) {
        if (!option && in.productClass == THOST_FTDC_PC_Options) option = &in;
    }
    ASSERT_NE(option, nullptr);
    // A buy at the upper limit can trade wherever the walk stands, and two lots are within the
    // five taken at one match, so exactly one trade is expected.
    CThostFtdcInputOrderField order = LimitOrder(option->id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, option->UpperLimit(), 2, 1);
    ASSERT_EQ(client->api->ReqOrderInsert(&order, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnTrade") == 1; }));

    // Declares an exercise of long lots and returns the request id, so the caller can look up the
    // answer if it is refused. Each call needs its own reference.
    auto exec = [&](int lots, const char* ref) {
        CThostFtdcInputExecOrderField e {};
        ctpwire::SetText(e.BrokerID, kBroker);
        ctpwire::SetText(e.InvestorID, kUser);
        ctpwire::SetText(e.UserID, kUser);
        ctpwire::SetText(e.InstrumentID, option->id.c_str());
        ctpwire::SetText(e.ExecOrderRef, ref);
        e.Volume = lots;
        e.OffsetFlag = THOST_FTDC_OF_Close;
        e.HedgeFlag = THOST_FTDC_HF_Speculation;
        e.ActionType = THOST_FTDC_ACTP_Exec;
        e.PosiDirection = THOST_FTDC_PD_Long;
        e.ReservePositionFlag = THOST_FTDC_EOPF_UnReserve;
        e.CloseFlag = THOST_FTDC_EOCF_AutoClose;
        const int id = client->NextId();
        EXPECT_EQ(client->api->ReqExecOrderInsert(&e, id), 0);
        return id;
    };
    // Only two lots are held, so a third cannot be exercised.
    const int tooMany = exec(3, "1");
    ASSERT_TRUE(WaitFor([&] { return client->spi.Answered(tooMany); }));
    EXPECT_EQ(client->spi.Answers(tooMany).back().errorId, 74);
    exec(2, "2");
    // A count of 1 after two requests also shows that the refused one produced no return.
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnExecOrder") == 1; }));
    const auto declared = client->spi.Events("OnRtnExecOrder")[0].As<CThostFtdcExecOrderField>();
    // At this point the exercise is only declared: the result reads NoExec until it is carried out
    // or, as below, cancelled.
    EXPECT_EQ(declared.ExecResult, THOST_FTDC_OER_NoExec);
    EXPECT_EQ(declared.Volume, 2);

    CThostFtdcInputExecOrderActionField action {};
    ctpwire::SetText(action.BrokerID, kBroker);
    ctpwire::SetText(action.InvestorID, kUser);
    // The exercise is named by its exchange number and exchange here, both copied from its return,
    // with no reference, front or session filled in.
    ctpwire::SetText(action.ExecOrderSysID, declared.ExecOrderSysID);
    ctpwire::SetText(action.ExchangeID, declared.ExchangeID);
    ctpwire::SetText(action.InstrumentID, option->id.c_str());
    action.ActionFlag = THOST_FTDC_AF_Delete;
    ASSERT_EQ(client->api->ReqExecOrderAction(&action, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnExecOrder") == 2; }));
    EXPECT_EQ(client->spi.Events("OnRtnExecOrder")[1].As<CThostFtdcExecOrderField>().ExecResult, THOST_FTDC_OER_Canceled);
    // The same action is sent a second time. The exercise has already been cancelled, so it is
    // refused through both the answer and the error return.
    const int again = client->NextId();
    ASSERT_EQ(client->api->ReqExecOrderAction(&action, again), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Answered(again) && client->spi.Count("OnErrRtnExecOrderAction") == 1; }));
    EXPECT_EQ(client->spi.Answers(again).back().errorId, 72);

    CThostFtdcInputOptionSelfCloseField selfClose {};
    ctpwire::SetText(selfClose.BrokerID, kBroker);
    ctpwire::SetText(selfClose.InvestorID, kUser);
    ctpwire::SetText(selfClose.UserID, kUser);
    ctpwire::SetText(selfClose.InstrumentID, option->id.c_str());
    ctpwire::SetText(selfClose.OptionSelfCloseRef, "3");
    // One lot, within the two held; cancelling the exercise left them in the position.
    selfClose.Volume = 1;
    selfClose.HedgeFlag = THOST_FTDC_HF_Speculation;
    selfClose.OptSelfCloseFlag = THOST_FTDC_OSCF_CloseSelfOptionPosition;
    ASSERT_EQ(client->api->ReqOptionSelfCloseInsert(&selfClose, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnOptionSelfClose") == 1; }));
    EXPECT_EQ(client->spi.Events("OnRtnOptionSelfClose")[0].As<CThostFtdcOptionSelfCloseField>().Volume, 1);

    // A request for quote is for options only.
    CThostFtdcInputForQuoteField quote {};
    ctpwire::SetText(quote.BrokerID, kBroker);
    ctpwire::SetText(quote.InvestorID, kUser);
    ctpwire::SetText(quote.InstrumentID, Rebar().id.c_str());
    const int forQuote = client->NextId();
    ASSERT_EQ(client->api->ReqForQuoteInsert(&quote, forQuote), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Answered(forQuote); }));
    EXPECT_EQ(client->spi.Answers(forQuote).back().errorId, 83);
}

// A client keeps 8 bytes of an investor's name (its trade bar shows them): the front's names fit
// them whole and tell its accounts apart.
TEST_F(CtpTradingTest, InvestorNamesFitEightBytesAndTellTheAccountsApart) {
    std::vector<std::string> names;
    for (const char* user : {kUser, "10002"}) {
        // The earlier terminal is dropped first, so each account is queried through a client of
        // its own.
        clients.clear();
        CtpClient& cl = NewClient(user);
        cl.Start(front->Port());
        ASSERT_TRUE(cl.LogIn(user));
        const auto answers = cl.Query([&](int id) {
            CThostFtdcQryInvestorField q {};
            ctpwire::SetText(q.BrokerID, kBroker);
            ctpwire::SetText(q.InvestorID, user);
            return cl.api->ReqQryInvestor(&q, id);
        });
        ASSERT_FALSE(answers.empty());
        names.push_back(ctpwire::Text(answers.back().As<CThostFtdcInvestorField>().InvestorName));
        EXPECT_FALSE(names.back().empty());
        // The length is counted in bytes, not characters: in GB18030 a common Chinese character
        // takes two, so a name made of them has room for four.
        EXPECT_LE(names.back().size(), 8u) << names.back();
    }
    EXPECT_NE(names[0], names[1]);
}

TEST_F(CtpTradingTest, BankTransferMovesFunds) {
    ASSERT_TRUE(client->LogIn());
    const auto banks = client->Query([&](int id) {
        CThostFtdcQryContractBankField q {};
        ctpwire::SetText(q.BrokerID, kBroker);
        return client->api->ReqQryContractBank(&q, id);
    });
    ASSERT_FALSE(banks.empty());
    // The transfer uses the bank the front itself lists for this broker rather than a fixed
    // number.
    const auto bank = banks[0].As<CThostFtdcContractBankField>();
    CThostFtdcReqTransferField t {};
    ctpwire::SetText(t.BrokerID, kBroker);
    ctpwire::SetText(t.BankID, bank.BankID);
    ctpwire::SetText(t.AccountID, kUser);
    ctpwire::SetText(t.Password, kPassword);
    ctpwire::SetText(t.BankPassWord, "888888");
    ctpwire::SetText(t.CurrencyID, "CNY");
    t.TradeAmount = 12345.5;
    ASSERT_TRUE(client->Succeeds([&](int id) { return client->api->ReqFromBankToFutureByFuture(&t, id); }));
    // The answer to the request and the return that reports the finished transfer arrive
    // separately, and the funds are read only after the second.
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnFromBankToFutureByFuture") == 1; }));
    const auto done = client->spi.Events("OnRtnFromBankToFutureByFuture")[0].As<CThostFtdcRspTransferField>();
    EXPECT_DOUBLE_EQ(done.TradeAmount, 12345.5);
    EXPECT_EQ(done.Password[0], 0);  // never sent back
    EXPECT_EQ(done.BankPassWord[0], 0);
    EXPECT_NEAR(Funds().Deposit, 12345.5, 1e-6);
    // The wrong funds password.
    ctpwire::SetText(t.Password, "000000");
    EXPECT_FALSE(client->Succeeds([&](int id) { return client->api->ReqFromBankToFutureByFuture(&t, id); }));
}

// A figure of the statement: the number after its English label.
double StatementFigure(const std::string& text, const char* label) {
    // Finds the first place where the label stands. A missing label is reported by name here,
    // which tells more than a wrong figure in the caller would.
    const size_t at = text.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    // strtod skips the blanks that align the column and stops at the first character that is not
    // part of a number, so a figure printed as "1,234.50" would read as 1. NAN for a missing label
    // makes the caller's comparison fail too, as it is near no number.
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + std::strlen(label), nullptr);
}

// The statement adds up: the balance carried is the one brought forward with the day's realised
// profit, deposits and withdrawals, less the day's commission; the open lots' profit shows
// apart, and the next trading day brings forward what this one carried.
TEST_F(CtpTradingTest, SettlementStatementAddsUp) {
    ASSERT_TRUE(client->LogIn());
    CThostFtdcReqTransferField t {};
    ctpwire::SetText(t.BrokerID, kBroker);
    ctpwire::SetText(t.BankID, "1");
    ctpwire::SetText(t.AccountID, kUser);
    ctpwire::SetText(t.Password, kPassword);
    ctpwire::SetText(t.BankPassWord, "888888");
    t.TradeAmount = 5000;
    ASSERT_TRUE(client->Succeeds([&](int id) { return client->api->ReqFromBankToFutureByFuture(&t, id); }));
    t.TradeAmount = 1200;
    ASSERT_TRUE(client->Succeeds([&](int id) { return client->api->ReqFromFutureToBankByFuture(&t, id); }));
    const BrokerInstrument& rb = Rebar();
    // Buying at the upper limit and later selling at the lower one lets both orders trade at
    // whatever price the walk has. Three and two lots each fit into one match, so each order makes
    // one trade.
    CThostFtdcInputOrderField buy = LimitOrder(rb.id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, rb.UpperLimit(), 3, 1);
    ASSERT_EQ(client->api->ReqOrderInsert(&buy, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnTrade") == 1; }));
    platform::AdvanceFakeClock(600000);  // the walk has moved on
    CThostFtdcInputOrderField sell = LimitOrder(rb.id, THOST_FTDC_D_Sell, THOST_FTDC_OF_CloseToday, rb.LowerLimit(), 2, 2);
    ASSERT_EQ(client->api->ReqOrderInsert(&sell, client->NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnTrade") == 2; }));
    const auto trades = client->spi.Events("OnRtnTrade");
    // Only the two lots sold are realised. Bought at 3500 and sold at 3510 with a multiplier of
    // 10, for example, they bring 10 * 2 * 10 = 200; the third lot stays open and counts as
    // floating profit.
    const double realised = (trades[1].As<CThostFtdcTradeField>().Price - trades[0].As<CThostFtdcTradeField>().Price) * 2 * rb.multiplier;

    const std::string day1 = Settlement();
    const CThostFtdcTradingAccountField funds = Funds();
    // The tolerance of 0.005 in these checks is half of the last place of an amount given to two
    // decimals, so it allows for rounding and nothing more.
    const double broughtForward = StatementFigure(day1, "Balance b/f:"), carried = StatementFigure(day1, "Balance c/f:");
    EXPECT_NEAR(StatementFigure(day1, "Deposit/Withdrawal:"), 5000 - 1200, 0.005);
    EXPECT_NEAR(StatementFigure(day1, "Realized P/L:"), realised, 0.005);
    EXPECT_GT(StatementFigure(day1, "Commission:"), 0);
    EXPECT_NEAR(StatementFigure(day1, "Commission:"), funds.Commission, 0.005);
    EXPECT_NEAR(carried, broughtForward + realised - funds.Commission + 5000 - 1200, 0.005) << day1;
    EXPECT_NEAR(StatementFigure(day1, "Floating P/L:"), funds.PositionProfit, 0.005);
    EXPECT_NEAR(StatementFigure(day1, "Client Equity:"), carried + funds.PositionProfit, 0.005);
    // The account's balance includes the floating profit, while the statement's carried balance
    // does not, so the two differ by exactly that amount.
    EXPECT_NEAR(funds.Balance, carried + funds.PositionProfit, 0.005);

    // The evening belongs to the next trading day: the lot still held is not counted twice.
    platform::AdvanceFakeClock(11 * 3600 * 1000);
    front->Step();
    const CThostFtdcTradingAccountField next = Funds();
    // With a floating profit of zero, the checks below could not tell whether the open lot had
    // been counted twice, so the test insists on a price that has moved.
    ASSERT_NE(next.PositionProfit, 0);
    const std::string day2 = Settlement();
    EXPECT_NEAR(StatementFigure(day2, "Balance b/f:"), carried, 0.005) << day2;
    EXPECT_NEAR(StatementFigure(day2, "Realized P/L:"), 0, 0.005);
    EXPECT_NEAR(StatementFigure(day2, "Balance c/f:"), carried, 0.005);
    // The new day starts from the carried balance, which leaves the floating profit out. It is
    // then added once, in Balance; had it been carried as well, the next check would be off by
    // that amount.
    EXPECT_NEAR(next.PreBalance, carried, 0.005);
    EXPECT_NEAR(next.Balance, carried + next.PositionProfit, 0.005);
}

// "status" alone on the control port answers every exchange's trading state: those the clients
// were told on the public flow.
TEST_F(CtpTradingTest, StatusAloneListsTheExchangesStates) {
    ASSERT_TRUE(client->LogIn());
    EXPECT_EQ(front->Control("status"), "ok status SHFE 2 DCE 2 CZCE 2 CFFEX 2 INE 2 GFEX 2");
    ASSERT_EQ(front->Control("status DCE 6"), "ok status DCE 6");
    ASSERT_EQ(front->Control("status CZCE 1"), "ok status CZCE 1");
    const std::string listed = front->Control("status");
    EXPECT_EQ(listed, "ok status SHFE 2 DCE 6 CZCE 1 CFFEX 2 INE 2 GFEX 2");
    // Rebuilds the control port's answer from what the client was told. For each exchange the
    // latest status wins, and the names are in the order the front lists them, so that the two
    // strings can be compared directly. An exchange without any status event shows '?' and keeps
    // the strings unequal.
    const auto told = [&] {
        std::string out = "ok status";
        for (const char* exchange : { "SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX" }) {
            char last = '?';
            for (auto& e : client->spi.Events("OnRtnInstrumentStatus")) {
                const auto s = e.As<CThostFtdcInstrumentStatusField>();
                if (ctpwire::Text(s.ExchangeID) == exchange) last = s.InstrumentStatus;
            }
            out += std::string(" ") + exchange + " " + last;
        }
        return out;
    };
    // The control port answers at once, but the status events still have to reach the client, so
    // the comparison is repeated until they match; on a timeout the message shows what had
    // arrived.
    EXPECT_TRUE(WaitFor([&] { return told() == listed; })) << told();
    EXPECT_NE(front->Control("help").find("status [EXCHANGE CODE]"), std::string::npos);
}

// "notice TEXT" typed on the control port (a terminal's UTF-8) reaches the clients as a front's
// text does, in GB18030; one longer than the field is cut between two characters.
TEST_F(CtpTradingTest, ANoticeFromTheControlPortReachesTheClientsInGb18030) {
    ASSERT_TRUE(client->LogIn());
    // In C++20 a u8 literal consists of char8_t, which std::string does not accept, so the pointer
    // is cast; the bytes stay as they are.
    const auto utf8 = [](const char8_t* p) { return std::string(reinterpret_cast<const char*>(p)); };
    std::string longText;
    // The character takes three bytes in UTF-8 and two in GB18030: 900 bytes are typed, which
    // become 600 and exceed the field, so only the first 250 characters can arrive.
    for (int i = 0; i < 300; ++i) longText += utf8(u8"价");
    const struct {
        std::string typed;
        std::string told;
    } cases[] = {
        { utf8(u8"你好"), "你好" },
        { utf8(u8"交易所公告: 明日休市 (AB)"), "交易所公告: 明日休市 (AB)" },
        { longText, [] {
             std::string t;
             for (int i = 0; i < 250; ++i) t += "价";  // 500 bytes: the field's room without its NUL
             return t;
         }() },
    };
    for (const auto& c : cases) {
        // Events of earlier rows stay recorded, so the wait is for the count to grow past this
        // value, and the newest event is then the one to read.
        const int before = client->spi.Count("OnRtnTradingNotice");
        ASSERT_EQ(front->Control("notice " + c.typed), "ok notice");
        ASSERT_TRUE(WaitFor([&] { return client->spi.Count("OnRtnTradingNotice") > before; }));
        const auto notice = client->spi.Events("OnRtnTradingNotice").back().As<CThostFtdcTradingNoticeInfoField>();
        EXPECT_EQ(ctpwire::Text(notice.FieldContent), c.told);
    }
}

TEST_F(CtpTradingTest, AChangedPasswordIsTheOneLaterLoginsNeed) {
    ASSERT_TRUE(client->LogIn());
    CThostFtdcUserPasswordUpdateField change {};
    ctpwire::SetText(change.BrokerID, kBroker);
    ctpwire::SetText(change.UserID, kUser);
    ctpwire::SetText(change.OldPassword, "000000");
    ctpwire::SetText(change.NewPassword, "654321");
    // The refused change has to come first and must leave the password as it was, since the
    // accepted change below still gives the original one as the old password.
    const int refused = client->NextId();
    ASSERT_EQ(client->api->ReqUserPasswordUpdate(&change, refused), 0);
    ASSERT_TRUE(WaitFor([&] { return client->spi.Answered(refused); }));
    EXPECT_EQ(client->spi.Answers(refused).back().errorId, 14);  // the old one does not match
    ctpwire::SetText(change.OldPassword, kPassword);
    ASSERT_TRUE(client->Succeeds([&](int id) { return client->api->ReqUserPasswordUpdate(&change, id); }));
    // Another terminal: the old password no longer logs in, the new one does.
    CtpClient& other = NewClient("b");
    other.Start(front->Port());
    // The failed login comes first on the same client, so this also shows that a refused password
    // does not keep the next attempt from succeeding.
    EXPECT_FALSE(other.LogIn(kUser, kPassword));
    EXPECT_TRUE(other.LogIn(kUser, "654321"));
}

}  // namespace
