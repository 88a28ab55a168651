// The CTP session against a recording API object and a recording bar, on a held clock: the
// query throttle and its scheduler, the order references, the request fields.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "market/FrameSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "trading/book/Account.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpTraderSpi.h"

namespace {

// Fixed epoch second, 02:00 UTC, so expected times can be written as kMorning plus the seconds the
// test has moved the clock. It is unrelated to the trading days in the tests, such as 20240612:
// those come from the fake API object, not from this clock.
constexpr time_t kMorning = 1781056800;  // a trading morning, 10:00 China time

// Fixture that gives each test one live session wired to a recording API object and a recording
// bar. Tests drive it from both sides: they call its queries and callbacks directly, or set its
// public state fields by hand to reach a stage without playing the whole login, then compare the
// recorded request names, the wanted-query bits and the time of the outstanding query.
class CtpSpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The throttle, the 120-second limit and the cancel time are all checked against this
        // clock. It stands still until Advance or a pause in the session moves it, so a slow
        // machine cannot change a result.
        platform::SetFakeClock(kMorning, 0);
        // Process id plus a per-process counter gives each test its own directory, so a settlement
        // day written to the ini by one test cannot be read by the next, nor by a test process
        // running beside it.
        m_dir = std::filesystem::temp_directory_path() / ("ctp_spi_" + std::to_string(getpid()) + "_" + std::to_string(++s_serial));
        std::filesystem::create_directories(m_dir);
        g_TradeIniPath = (m_dir / "LrTrade.ini").string().c_str();
        // Distinct texts for the two globals, so the authentication test can tell which of them
        // ended up in UserProductInfo and which in AppID.
        std::snprintf(g_CtpAuthStrings.productInfo, sizeof g_CtpAuthStrings.productInfo, "LiranoV38");
        std::snprintf(g_CtpAuthStrings.appId, sizeof g_CtpAuthStrings.appId, "client_lirano38");
        MakeSpi();
    }
    void TearDown() override {
        spi.reset();
        // The held clock is process-wide and would otherwise stay in force for tests outside this
        // fixture.
        platform::UseRealClock();
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, so leftover files
        // do not fail the test.
        std::filesystem::remove_all(m_dir, ignored);
    }
    // Replaces the session from SetUp with one built from other login data. The API and bar
    // recordings are shared and survive the swap, so a test that has already caused requests
    // clears them first. An empty auth code makes the session log in without authenticating;
    // storedDay and storedRef feed the choice of the first order reference.
    void MakeSpi(const char* authCode = "", int32_t storedDay = 0, int32_t storedRef = 0) {
        CtpSessionAccount a;
        a.brokerIndex = 2;
        a.accountKey = 7;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        std::snprintf(a.password, sizeof a.password, "%s", "123456");
        a.storedTradingDay = storedDay;
        a.storedOrderRef = storedRef;
        spi = std::make_unique<CCtpTraderSpi>(authCode, &api, "9999", a, &bar);
    }
    // The clock takes milliseconds: Advance(2) moves it by 2000.
    void Advance(int seconds) { platform::AdvanceFakeClock((DWORD)seconds * 1000); }
    // The answer of the outstanding query came.
    void Answered() { spi->m_tOutstanding = 0; }
    // Runs the scheduler as the bar's timer would, every answer completing at once; the
    // requests that went out.
    std::vector<std::string> RunScheduler(int runs) {
        // Earlier requests are dropped, so the returned names are those of this call's runs alone.
        api.Clear();
        for (int i = 0; i < runs; ++i) {
            // Two seconds is the least spacing the throttle accepts. Stepping by that much before
            // each run means a run that sends nothing was held by a gate or had nothing wanted,
            // not by the spacing.
            Advance(2);
            spi->SendPendingQueries();
            Answered();
        }
        return api.Names();
    }

    // Both recorders are declared before the session because it is given their addresses: members
    // are destroyed in reverse order, so they outlive it even if TearDown has not reset it.
    CFakeTraderApi api;
    CRecordingCtpBar bar;
    std::unique_ptr<CCtpTraderSpi> spi;

private:
    static inline int s_serial = 0;
    std::filesystem::path m_dir;
};

// ---- throttle and scheduler ---------------------------------------------------------------

TEST_F(CtpSpiTest, SecondQueryOfTheSameSecondWaitsForTheAnswerAndTwoSeconds) {
    // Without a confirmed settlement the scheduler holds back the funds and positions queries, and
    // the deferred one below would stay wanted for that reason instead of the throttle's.
    spi->m_bSettlementConfirmed = 1;
    EXPECT_EQ(spi->QueryTradingAccount(), 0);
    // A deferred query is not lost: it returns its own code, sends nothing and leaves its bit in
    // m_nWantedQueries for a later scheduler run.
    EXPECT_EQ(spi->QueryPositions(), CTP_QUERY_DEFERRED);
    EXPECT_EQ(spi->m_nWantedQueries, CTP_WANT_POSITIONS);
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqQryTradingAccount" }));

    // Three seconds already satisfy the spacing, so the run below sends nothing purely because an
    // answer is outstanding. Both conditions have to hold before the next query goes.
    Advance(3);
    spi->SendPendingQueries();  // the funds answer is still awaited
    EXPECT_EQ(api.Calls().size(), 1u);
    CThostFtdcTradingAccountField funds {};
    // The callback with the last-record argument true clears m_tOutstanding; here that opens the
    // channel for the positions query.
    spi->OnRspQryTradingAccount(&funds, nullptr, 1, true);
    EXPECT_EQ(spi->m_tOutstanding, 0);
    spi->SendPendingQueries();
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqQryTradingAccount", "ReqQryInvestorPosition" }));
    EXPECT_EQ(spi->m_nWantedQueries, 0u);
}

TEST_F(CtpSpiTest, SendsAtLeastTwoWholeSecondsApart) {
    spi->m_bSettlementConfirmed = 1;
    spi->QueryInvestor();
    // With the answer in, only the spacing is left to hold the funds query: one second after the
    // investor query it still waits, at two seconds it goes.
    Answered();
    spi->m_nWantedQueries |= CTP_WANT_FUNDS;
    Advance(1);
    spi->SendPendingQueries();
    EXPECT_EQ(api.Calls().size(), 1u);
    Advance(1);
    spi->SendPendingQueries();
    EXPECT_EQ(api.Calls().size(), 2u);
}

TEST_F(CtpSpiTest, QueryOutstandingFor120SecondsIsForgottenAndTheNextGoesOnTheFollowingRun) {
    spi->m_bSettlementConfirmed = 1;
    // Orders and trades belong to the group the scheduler holds until the positions are loaded;
    // without this the trade query would never go and the last check would fail.
    spi->m_bPositionsLoaded = 1;
    spi->QueryOrders();
    spi->m_nWantedQueries |= CTP_WANT_TRADES;
    // One second under the limit: at 119 the query still counts as outstanding, at 120 it is given
    // up.
    Advance(119);
    spi->SendPendingQueries();
    EXPECT_NE(spi->m_tOutstanding, 0);
    Advance(1);
    spi->SendPendingQueries();
    EXPECT_EQ(spi->m_tOutstanding, 0);
    EXPECT_EQ(api.Calls().size(), 1u);  // this run only frees the channel
    // No clock step is needed before this run. The last request went out 120 seconds ago, so the
    // spacing is long met and the freed channel is enough.
    spi->SendPendingQueries();
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqQryOrder", "ReqQryTrade" }));
}


TEST_F(CtpSpiTest, SchedulerKeepsItsOrderAndItsGates) {
    spi->m_nWantedQueries = 0x1FF3DF;  // every bit of the table
    // Until the settlement is confirmed only its own query may go. The other bits stay set through
    // the two idle runs and are picked up in the next stage.
    EXPECT_EQ(RunScheduler(3), std::vector<std::string>({ "ReqQrySettlementInfo" }));

    spi->m_bSettlementConfirmed = 1;
    // Six runs for four requests: the two spare runs show that the remaining bits wait for the
    // positions and are not just slow to come.
    EXPECT_EQ(RunScheduler(6),
              std::vector<std::string>({ "ReqQryInvestor", "ReqQryTradingCode", "ReqQryTradingAccount", "ReqQryInvestorPosition" }));

    spi->m_bPositionsLoaded = 1;
    // The margin rate bit alone names no instrument; the query takes it from this queue, so there
    // must be an entry for the request to appear.
    spi->QueueMarginQuery("rb2410");
    bar.transferActive = true;
    spi->m_arBankRegistrations.push_back(BankRegistrationRecord { "9999", "1", "0000", "工行", "6222", 0 });
    bar.transfer.nRegistration = 0;
    // Sixteen runs for twelve requests leave room for every remaining bit. The registration query
    // sends nothing, yet the wanted mask still ends at zero, so a bit that cannot be served does
    // not stay behind and block the ones after it.
    EXPECT_EQ(RunScheduler(16),
              std::vector<std::string>({ "ReqQryOrder", "ReqQryTrade", "ReqQryInstrumentMarginRate", "ReqQryNotice", "ReqQryTradingNotice",
                                         "ReqQueryCFMMCTradingAccountToken", "ReqQryContractBank",
                                         // no contract bank yet: no registration query
                                         "ReqQueryBankAccountMoneyByFuture", "ReqQryTransferSerial", "ReqFromBankToFutureByFuture",
                                         "ReqFromFutureToBankByFuture", "ReqQryOptionSelfClose" }));
    EXPECT_EQ(spi->m_nWantedQueries, 0u);
}

// A callback's run and the bar timer's run at once: the query the first run took goes first,
// the second run sends nothing out of turn.
TEST_F(CtpSpiTest, ARunBesideAnotherSendsNothingOutOfTurn) {
    spi->m_bSettlementConfirmed = 1;
    spi->m_bPositionsLoaded = 1;
    spi->QueueMarginQuery("rb2410");
    // Plain assignment, so that exactly these two queries are wanted whatever QueueMarginQuery
    // set. The margin query comes before the notice in the scheduler's order, which is what the
    // second run could upset.
    spi->m_nWantedQueries = CTP_WANT_MARGIN_RATE | CTP_WANT_NOTICE;
    Advance(2);
    std::thread callback;
    {
        // The margin query waits here for its queue, its bit already taken.
        CSingleLock queue(&spi->m_mtxMarginQueue, TRUE);
        callback = std::thread([&] { spi->SendPendingQueries(); });
        // The real steady clock, because the held one does not move by itself. The cleared bit is
        // the sign that the callback's run has got as far as the queue.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((spi->m_nWantedQueries & CTP_WANT_MARGIN_RATE) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(spi->m_nWantedQueries & CTP_WANT_MARGIN_RATE, 0u);
        // The notice is wanted and the spacing is met, but another run has a query in hand.
        // Sending now would put the notice ahead of the margin rate.
        spi->SendPendingQueries();
        EXPECT_TRUE(api.Calls().empty());
    }
    callback.join();
    Answered();
    Advance(2);
    spi->SendPendingQueries();
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqQryInstrumentMarginRate", "ReqQryNotice" }));
    EXPECT_EQ(spi->m_nWantedQueries, 0u);
}

TEST_F(CtpSpiTest, FlowControlRefusalIsRetriedBoundedlyOnTheApiThread) {
    // Both -2 and -3 count as flow control. Three refusals use up all the tries, so the last code
    // is what the caller gets.
    api.QueueResults({ -3, -2, -3 });
    int result = 0;
    // The query runs on a thread of its own because the retries pause between tries, which is
    // allowed only away from the GUI thread.
    std::thread worker([&] { result = spi->QueryInvestor(); });
    worker.join();
    EXPECT_EQ(result, -3);
    const auto calls = api.Calls();
    ASSERT_EQ(calls.size(), (size_t)CTP_FLOW_RETRIES);
    EXPECT_EQ(calls[1].requestId, calls[0].requestId + 1);  // each try with a new request id
    // Nobody calls Advance here: the session's own pauses move the held clock. Three tries have
    // two pauses between them, hence two seconds.
    EXPECT_EQ(platform::Now(), kMorning + 2);              // a second's pause between tries
    EXPECT_EQ(spi->m_nWantedQueries, CTP_WANT_INVESTOR);     // left to the scheduler
    EXPECT_EQ(spi->m_tOutstanding, 0);

    api.Clear();
    // One refusal, then the fake's plain success: the second try is accepted, the caller sees 0
    // and the query counts as outstanding.
    api.QueueResults({ -3 });
    // The failed attempt left the investor bit set; clearing it starts this half from an empty
    // mask.
    spi->m_nWantedQueries = 0;
    Advance(2);
    std::thread again([&] { result = spi->QueryInvestor(); });
    again.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(api.Calls().size(), 2u);
    EXPECT_NE(spi->m_tOutstanding, 0);
}

TEST_F(CtpSpiTest, FlowControlRefusalNeverSleepsOnTheGuiThread) {
    // Makes the test's own thread the GUI thread, which the next line checks, so the direct call
    // below takes the path without pauses.
    platform::EnsureApplication();
    ASSERT_TRUE(platform::IsGuiThread());
    spi->m_bSettlementConfirmed = 1;
    api.QueueResults({ -3 });
    spi->m_nWantedQueries = CTP_WANT_FUNDS;
    spi->SendPendingQueries();
    EXPECT_EQ(platform::Now(), kMorning);  // no pause
    EXPECT_EQ(api.Calls().size(), 1u);
    // The bit taken for the attempt is put back after the refusal, so the query is neither lost
    // nor repeated within the same run.
    EXPECT_EQ(spi->m_nWantedQueries, CTP_WANT_FUNDS);
    Advance(2);
    spi->SendPendingQueries();  // the next timer run sends it
    EXPECT_EQ(api.Calls().size(), 2u);
    EXPECT_EQ(spi->m_nWantedQueries, 0u);
}

TEST_F(CtpSpiTest, OtherRefusalAbandonsTheQuery) {
    // A code outside flow control is not worth repeating: one call, no bit left for the scheduler,
    // and the channel stays free for the next query.
    api.QueueResults({ -1 });
    EXPECT_EQ(spi->QueryInvestor(), -1);
    EXPECT_EQ(api.Calls().size(), 1u);
    EXPECT_EQ(spi->m_nWantedQueries, 0u);
    EXPECT_EQ(spi->m_tOutstanding, 0);
}

TEST_F(CtpSpiTest, TokenQueryIsSentOnceWithoutAwaitingAnAnswer) {
    // Even a flow control code brings no second try for this query, unlike the investor query
    // above.
    api.QueueResults({ -3 });
    EXPECT_EQ(spi->QueryCfmmcToken(), -3);
    EXPECT_EQ(api.Calls().size(), 1u);
    Advance(2);
    EXPECT_EQ(spi->QueryCfmmcToken(), 0);
    // The token query leaves the channel free, so it cannot hold up other queries. Its time is
    // kept in m_tTokenRequest instead.
    EXPECT_EQ(spi->m_tOutstanding, 0);
    EXPECT_EQ(spi->m_tTokenRequest, platform::Now());
}

// ---- login sequence and order references ------------------------------------------------------

struct OrderRefCase {
    int32_t storedDay, storedRef;
    const char* maxOrderRef;
    int32_t expected;
};
class OrderRefTest : public CtpSpiTest, public ::testing::WithParamInterface<OrderRefCase> {};

// Two candidates compete for the next reference. The stored one counts only if its day is the day
// logged in to, and is then raised by 100: 500 gives 600. Otherwise, or if it lies below the
// front's, the front's highest plus one is taken: "12" gives 13, and an empty text counts as zero
// and gives 1.
TEST_P(OrderRefTest, LoginSetsTheNextOrderReference) {
    const auto& c = GetParam();
    MakeSpi("", c.storedDay, c.storedRef);
    // TradingDay is left empty on purpose: the 20240612 expected below comes from the API object,
    // as the test of the later day shows by changing api.tradingDay.
    CThostFtdcRspUserLoginField login {};
    login.FrontID = 3;
    login.SessionID = 0x1234;
    std::snprintf(login.MaxOrderRef, sizeof login.MaxOrderRef, "%s", c.maxOrderRef);
    spi->OnRspUserLogin(&login, nullptr, 1, true);
    EXPECT_EQ(spi->m_nNextOrderRef, c.expected);
    EXPECT_EQ(spi->m_nFrontId, 3);
    EXPECT_EQ(spi->m_nSessionId, 0x1234);
    EXPECT_EQ(spi->m_nTradingDay, 20240612);
    EXPECT_EQ(g_CtpTradingDay, 20240612);
}
INSTANTIATE_TEST_SUITE_P(References, OrderRefTest,
                         ::testing::Values(OrderRefCase { 20240612, 500, "12", 600 },  // same day: past the stored one
                                           OrderRefCase { 20240611, 500, "12", 13 },   // another day
                                           OrderRefCase { 20240612, 5, "12", 13 },     // stored below the front's
                                           OrderRefCase { 0, 0, "", 1 }));

TEST_F(CtpSpiTest, FrontConnectedAuthenticatesWithTheProgramsTextsOrLogsInDirectly) {
    spi->OnFrontConnected();
    ASSERT_EQ(api.Names(), std::vector<std::string>({ "ReqUserLogin" }));
    auto login = api.Calls()[0].As<CThostFtdcReqUserLoginField>();
    EXPECT_STREQ(login.UserID, "10001");
    EXPECT_STREQ(login.Password, "123456");
    EXPECT_STREQ(login.UserProductInfo, "LiranoV38");
    EXPECT_EQ(spi->m_nLoginState, CTP_LOGIN_SENT);

    api.Clear();
    // Twenty characters go in and the request carries the first sixteen, ending at F.
    MakeSpi("0123456789ABCDEFGHIJ");  // longer than the field: cut and terminated
    spi->OnFrontConnected();
    ASSERT_EQ(api.Names(), std::vector<std::string>({ "ReqAuthenticate" }));
    auto auth = api.Calls()[0].As<CThostFtdcReqAuthenticateField>();
    EXPECT_STREQ(auth.AuthCode, "0123456789ABCDEF");
    EXPECT_STREQ(auth.AppID, "client_lirano38");
    EXPECT_STREQ(auth.UserProductInfo, "LiranoV38");
    EXPECT_STREQ(auth.BrokerID, "9999");
    // A null error argument counts as success, so the login follows from inside this callback.
    spi->OnRspAuthenticate(nullptr, nullptr, 1, true);
    EXPECT_EQ(api.Names().back(), "ReqUserLogin");
}

TEST_F(CtpSpiTest, SettlementConfirmedEarlierIsConfirmedWithoutAQuery) {
    // The key is built from the account and the broker index, here 10001 and 2, and the value is
    // the trading day already confirmed. As it equals the day of the login, the session skips the
    // statement query and confirms at once.
    WritePrivateProfileString("AccountDate", "Js10001_2", "20240612", g_TradeIniPath);
    CThostFtdcRspUserLoginField login {};
    spi->OnRspUserLogin(&login, nullptr, 1, true);
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqSettlementInfoConfirm" }));
    EXPECT_EQ(spi->m_bConfirmedEarlier, 1);
    CThostFtdcSettlementInfoConfirmField confirm {};
    spi->OnRspSettlementInfoConfirm(&confirm, nullptr, 2, true);
    // No token query after a confirmation of an earlier run.
    EXPECT_EQ(spi->m_nWantedQueries & CTP_WANT_CFMMC_TOKEN, 0u);
    EXPECT_EQ(api.Names().back(), "ReqQryInvestor");
}

TEST_F(CtpSpiTest, ReconnectionRunsNoSettlementStep) {
    // Loaded positions are how the session recognises a reconnection; a first login would go on to
    // the settlement step.
    spi->m_bPositionsLoaded = 1;
    CThostFtdcRspUserLoginField login {};
    spi->OnRspUserLogin(&login, nullptr, 1, true);
    EXPECT_TRUE(api.Calls().empty());
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "login 10001 20240612 1" }));
    // The front's orders and trades are asked for: what went while the link was down.
    EXPECT_EQ(spi->m_nWantedQueries, CTP_WANT_ORDERS | CTP_WANT_TRADES);
}

// A reconnection into a later trading day (the night session opened) logs in to that day as the
// first login did: its statement is confirmed and its lists come again.
TEST_F(CtpSpiTest, AReconnectionIntoALaterDayConfirmsThatDaysStatement) {
    CThostFtdcRspUserLoginField login {};
    spi->OnRspUserLogin(&login, nullptr, 1, true);
    // Sets by hand what a finished first login leaves behind. The statement query sent by that
    // login is also marked as answered, or it would block the one expected after the second login.
    spi->m_bPositionsLoaded = 1;
    spi->m_bSettlementConfirmed = 1;
    spi->m_tOutstanding = 0;
    api.Clear();
    bar.Clear();
    // The day is the only thing that differs from a plain reconnection. It makes the session drop
    // both flags and start again with the statement, which it has to query because the ini holds
    // no confirmation for 20240613.
    api.tradingDay = "20240613";
    Advance(2);
    spi->OnRspUserLogin(&login, nullptr, 2, true);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "login 10001 20240613 1" }));
    EXPECT_EQ(spi->m_bPositionsLoaded, 0);
    EXPECT_EQ(spi->m_bSettlementConfirmed, 0);
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqQrySettlementInfo" }));
}

// ---- request fields ----------------------------------------------------------------------------

struct OrderFieldCase {
    const char* name;
    double price;
    BYTE attributes, flags;
    char market;
    char priceType, timeCondition, volumeCondition, direction, offset, hedge;
    const char* exchange;
};
class OrderFieldTest : public CtpSpiTest, public ::testing::WithParamInterface<OrderFieldCase> {};

// Covers both directions of InsertOrder: the record is translated into the request, and the
// reference, front and session are written back into the record, which a later cancel needs to
// name the order. The reference used is 41 and the counter moves on to 42.
TEST_P(OrderFieldTest, OrderInsertFields) {
    const auto& c = GetParam();
    spi->m_nNextOrderRef = 41;
    spi->m_nFrontId = 5;
    spi->m_nSessionId = 77;
    OrderRecord order;
    order.market = c.market;
    std::strcpy(order.instrumentId, "rb2410");
    order.price = c.price;
    order.lots = 3;
    order.attributes = c.attributes;
    order.flags = c.flags;
    ASSERT_EQ(spi->InsertOrder(order), 0);
    auto r = api.Calls("ReqOrderInsert").at(0).As<CThostFtdcInputOrderField>();
    EXPECT_EQ(r.OrderPriceType, c.priceType) << c.name;
    EXPECT_EQ(r.TimeCondition, c.timeCondition) << c.name;
    EXPECT_EQ(r.VolumeCondition, c.volumeCondition) << c.name;
    EXPECT_EQ(r.Direction, c.direction) << c.name;
    EXPECT_EQ(r.CombOffsetFlag[0], c.offset) << c.name;
    EXPECT_EQ(r.CombHedgeFlag[0], c.hedge) << c.name;
    EXPECT_STREQ(r.ExchangeID, c.exchange) << c.name;
    EXPECT_STREQ(r.OrderRef, "41");
    EXPECT_EQ(r.LimitPrice, c.price);
    EXPECT_EQ(r.VolumeTotalOriginal, 3);
    EXPECT_EQ(r.MinVolume, 1);
    EXPECT_EQ(r.ContingentCondition, THOST_FTDC_CC_Immediately);
    EXPECT_EQ(r.ForceCloseReason, THOST_FTDC_FCC_NotForceClose);
    EXPECT_EQ(order.orderRef, 41);
    EXPECT_EQ(order.frontId, 5);
    EXPECT_EQ(order.sessionId, 77);
    EXPECT_EQ(spi->m_nNextOrderRef, 42);
}
// Attribute bits are 1 for FAK, 2 for FOK, 4 for TAS and 8 for GFS. FOK asks for the full volume
// only on a limit order; at price 0 it goes as immediate or cancel with any volume. Attributes 6
// show TAS overriding FOK: a limit order for the day. In the flags, 0x0D is sell (1), hedge (4)
// and close today (8), while 0x03 is sell (1) and close (2).
INSTANTIATE_TEST_SUITE_P(
    Attributes, OrderFieldTest,
    ::testing::Values(OrderFieldCase { "limit", 3500, 0, 0, '0', '2', '3', '1', '0', '0', '1', "SHFE" },
                      OrderFieldCase { "market FOK", 0, 2, 0, '1', '1', '1', '1', '0', '0', '1', "DCE" },
                      OrderFieldCase { "limit FOK", 3500, 2, 0, '2', '2', '1', '3', '0', '0', '1', "CZCE" },
                      OrderFieldCase { "limit FAK", 3500, 1, 0, '3', '2', '1', '1', '0', '0', '1', "INE" },
                      OrderFieldCase { "limit GFS", 3500, 8, 0, '4', '2', '2', '1', '0', '0', '1', "GFEX" },
                      OrderFieldCase { "TAS FOK", 0, 6, 0, '5', '2', '3', '1', '0', '0', '1', "CFFEX" },
                      OrderFieldCase { "sell close today hedge", 3500, 0, 0x0D, '0', '2', '3', '1', '1', '3', '3', "SHFE" },
                      OrderFieldCase { "sell close", 3500, 0, 0x03, '0', '2', '3', '1', '1', '1', '1', "SHFE" },
                      OrderFieldCase { "market 7", 3500, 0, 0, '7', '2', '3', '1', '0', '0', '1', "" }));

struct TasCase {
    const char* id;
    const char* sent;
};
class TasIdTest : public CtpSpiTest, public ::testing::WithParamInterface<TasCase> {};

// A TAS order gets the suffix when its id ends in a digit: SR409 becomes SR409TAS. An id ending in
// a letter is left alone, so sending the same record twice does not add it again. The record is
// changed along with the request.
TEST_P(TasIdTest, SuffixFollowsTheIdsLastCharacter) {
    OrderRecord order;
    order.market = '2';
    std::strcpy(order.instrumentId, GetParam().id);
    order.attributes = 4;
    spi->InsertOrder(order);
    EXPECT_STREQ(api.Calls("ReqOrderInsert").at(0).As<CThostFtdcInputOrderField>().InstrumentID, GetParam().sent);
    EXPECT_STREQ(order.instrumentId, GetParam().sent);
}
INSTANTIATE_TEST_SUITE_P(Ids, TasIdTest,
                         ::testing::Values(TasCase { "SR409", "SR409TAS" }, TasCase { "sc2409", "sc2409TAS" }, TasCase { "ab12345", "ab12345TAS" },
                                           TasCase { "sc2409TAS", "sc2409TAS" }));

TEST_F(CtpSpiTest, RefusedInsertIsReportedToTheBar) {
    // The refusal comes from the request call itself, with no callback to follow, so the session
    // has to tell the bar. It names the order by the reference it had been given, 9.
    api.QueueResults({ -1 });
    spi->m_nNextOrderRef = 9;
    OrderRecord order;
    order.market = '0';
    EXPECT_EQ(spi->InsertOrder(order), -1);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "refused 9" }));
}

TEST_F(CtpSpiTest, OrderActionAlignsTheReferenceWhenTheOrderSaysSo) {
    OrderRecord order;
    order.market = '1';
    order.orderRef = 123;
    order.frontId = 4;
    order.sessionId = 99;
    std::strcpy(order.instrumentId, "m2501");
    spi->OrderAction(order, '0');
    // With this bit the reference is padded on the left to twelve characters, nine blanks and 123;
    // without it the bare digits go out.
    order.handlingFlags = 0x80;
    spi->OrderAction(order, '0');
    auto calls = api.Calls("ReqOrderAction");
    auto plain = calls.at(0).As<CThostFtdcInputOrderActionField>();
    EXPECT_STREQ(plain.OrderRef, "123");
    EXPECT_EQ(plain.FrontID, 4);
    EXPECT_EQ(plain.SessionID, 99);
    EXPECT_STREQ(plain.ExchangeID, "DCE");
    EXPECT_STREQ(plain.InstrumentID, "m2501");
    EXPECT_STREQ(calls.at(1).As<CThostFtdcInputOrderActionField>().OrderRef, "         123");
}

// One exercise order and its expected codes. Bit 0x40 chooses exercise, action 1; without it the
// option is abandoned, action 2. Bits 0x04 and 0x08 mean hedge and close today, as they do for
// orders.
struct ExerciseCase {
    const char* name;
    BYTE flags;
    char market;
    char offset, hedge, action, reserve, close;
};
class ExerciseFieldTest : public CtpSpiTest, public ::testing::WithParamInterface<ExerciseCase> {};

// The offset depends on the market: SHFE sends 4, or 3 when the close today bit is set, while DCE
// and CFFEX send 1. CFFEX also swaps the reserve and close flags to 1 and 0. Exercise orders draw
// their reference from the same counter as ordinary orders, so the two cannot collide.
TEST_P(ExerciseFieldTest, ExerciseFlags) {
    const auto& c = GetParam();
    ExerciseOrderRecord record;
    record.code.key.market = (BYTE)c.market;
    std::strcpy(record.instrumentId, "cu2409C70000");
    record.flags = c.flags;
    record.lots = 2;
    spi->m_nNextOrderRef = 70;
    spi->InsertExecOrder(record);
    auto r = api.Calls("ReqExecOrderInsert").at(0).As<CThostFtdcInputExecOrderField>();
    EXPECT_EQ(r.OffsetFlag, c.offset) << c.name;
    EXPECT_EQ(r.HedgeFlag, c.hedge) << c.name;
    EXPECT_EQ(r.ActionType, c.action) << c.name;
    EXPECT_EQ(r.ReservePositionFlag, c.reserve) << c.name;
    EXPECT_EQ(r.CloseFlag, c.close) << c.name;
    EXPECT_EQ(r.PosiDirection, THOST_FTDC_PD_Long);
    EXPECT_EQ(r.Volume, 2);
    EXPECT_STREQ(r.ExecOrderRef, "70");
    EXPECT_EQ(record.execRef, 70);
}
INSTANTIATE_TEST_SUITE_P(Flags, ExerciseFieldTest,
                         ::testing::Values(ExerciseCase { "SHFE exercise", 0x40, '0', '4', '1', '1', '0', '1' },
                                           ExerciseCase { "SHFE close today abandon", 0x08, '0', '3', '1', '2', '0', '1' },
                                           ExerciseCase { "DCE hedge exercise", 0x44, '1', '1', '3', '1', '0', '1' },
                                           ExerciseCase { "CFFEX exercise", 0x40, '5', '1', '1', '1', '1', '0' }));

TEST_F(CtpSpiTest, RefusedExerciseRequestsMarkTheirRecords) {
    ExerciseOrderRecord record;
    // One refusal for each of the two requests. A refused insert marks the record C, a refused
    // cancel overwrites that with F and stamps the time from the held clock.
    api.QueueResults({ -1, -1 });
    spi->InsertExecOrder(record);
    EXPECT_EQ(record.result, 'C');
    spi->CancelExecOrder(record);
    EXPECT_EQ(record.result, 'F');
    EXPECT_EQ(record.cancelTime, (int32_t)kMorning);
}

TEST(CtpExchangeIds, FromMarket) {
    const struct {
        char market;
        const char* id;
    } cases[] = { { '0', "SHFE" }, { '1', "DCE" }, { '2', "CZCE" }, { '3', "INE" }, { '4', "GFEX" }, { '5', "CFFEX" }, { '7', "" }, { 0, "" } };
    for (const auto& c : cases) {
        char out[9] {};
        ExchangeIdFromMarket(out, c.market);
        EXPECT_STREQ(out, c.id) << c.market;
    }
}

TEST(CtpHedgeFlags, FromOrderFlags) {
    const struct {
        BYTE flags;
        char expected;
    } cases[] = { { 0, '1' }, { 0x04, '3' }, { 0x24, '3' }, { 0x20, '5' }, { 0x30, '5' }, { 0x10, '2' }, { 0x01, 'x' } };
    for (const auto& c : cases) {
        char out = 'x';
        HedgeFlagFromOrderFlags(c.flags, out);
        EXPECT_EQ(out, c.expected) << (int)c.flags;
    }
}

TEST_F(CtpSpiTest, FensServerRegistersNameServersWithTheProxy) {
    g_ProxyKind = 2;
    g_ProxyUser = "pu";
    g_ProxyPassword = "pw";
    g_ProxyAddress = "127.0.0.1";
    g_ProxyPort = 1080;
    // The server name decides the kind of registration, and its case matters: "Fens" registers
    // name servers, while "fens" further down registers ordinary fronts. The proxy is appended to
    // each address after a blank, as sock5 for kind 2 and sock4 for kind 1.
    RegisterCtpAddresses(&api, { "tcp://127.0.0.1:17711", "tcp://127.0.0.1:17721" }, "9999", "10001", "Fens");
    ASSERT_TRUE(api.fensRegistered);
    EXPECT_STREQ(api.fens.BrokerID, "9999");
    EXPECT_STREQ(api.fens.UserID, "10001");
    EXPECT_EQ(api.fens.LoginMode, '0');
    EXPECT_TRUE(api.fronts.empty());
    EXPECT_EQ(api.nameServers, std::vector<std::string>({ "tcp://127.0.0.1:17711 sock5://pu:pw@127.0.0.1:1080",
                                                           "tcp://127.0.0.1:17721 sock5://pu:pw@127.0.0.1:1080" }));

    CFakeTraderApi plain;
    g_ProxyKind = 1;
    RegisterCtpAddresses(&plain, { "tcp://127.0.0.1:17711" }, "9999", "10001", "fens");
    EXPECT_FALSE(plain.fensRegistered);
    EXPECT_EQ(plain.fronts, std::vector<std::string>({ "tcp://127.0.0.1:17711 sock4://pu:pw@127.0.0.1:1080" }));
    // The proxy settings are globals that the fixture does not reset, so the kind is put back for
    // the tests that follow.
    g_ProxyKind = 0;
}

TEST_F(CtpSpiTest, PasswordsAreWipedWithTheSession) {
    bar.oneTimePassword = "778899";
    CtpSessionAccount a;
    std::snprintf(a.password, sizeof a.password, "%s", "123456");
    // The session is built in storage owned by the test, so that its destructor can run without
    // the memory being released and the password bytes can be examined afterwards. The pointers
    // are taken while the object is alive.
    alignas(CCtpTraderSpi) unsigned char storage[sizeof(CCtpTraderSpi)];
    auto* p = new (storage) CCtpTraderSpi("", &api, "9999", a, &bar);
    EXPECT_STREQ(p->m_szOneTimePassword, "778899");
    EXPECT_TRUE(bar.oneTimePassword.empty());  // taken over, the bar forgets it
    const char* password = p->m_szPassword;
    const char* oneTime = p->m_szOneTimePassword;
    p->~CCtpTraderSpi();
    // All 41 bytes are compared, not just the text, so a wipe that only cut the string at its
    // first character would fail.
    EXPECT_EQ(std::string(password, 41), std::string(41, '\0'));
    EXPECT_EQ(std::string(oneTime, 41), std::string(41, '\0'));
}

}  // namespace

namespace {

TEST(CtpSessionAccount, TakesAnAccountRecordsFieldsWithinTheirArrays) {
    AccountRecord record;
    record.brokerIndex = 3;
    record.accountKey = 21;
    record.groupNumber = 2;
    record.tradingDay = 20240612;
    // A record filled to the end has no terminator, so copying it as a plain string would run into
    // the next field. The copy has to stop at the array's size and add its own terminator, which
    // the comparisons below rely on.
    std::memset(record.accountId, '7', sizeof record.accountId);  // filled to the last byte
    std::memset(record.password, 'p', sizeof record.password);
    const CtpSessionAccount a = CtpSessionAccountOf(record, 812);
    EXPECT_EQ(std::string(a.accountId), std::string(sizeof record.accountId, '7'));
    EXPECT_EQ(std::string(a.password), std::string(sizeof record.password, 'p'));
    EXPECT_EQ(a.brokerIndex, 3);
    EXPECT_EQ(a.accountKey, 21);
    EXPECT_EQ(a.group, 2);
    EXPECT_EQ(a.storedTradingDay, 20240612);
    EXPECT_EQ(a.storedOrderRef, 812);

    CFakeTraderApi api;
    CRecordingCtpBar bar;
    // The session's field is narrower than the account's text, so a second cut happens here:
    // twelve characters are kept and terminated.
    CCtpTraderSpi spi("", &api, "9999", a, &bar);
    EXPECT_EQ(std::string(spi.m_szInvestorId), std::string(12, '7'));  // as much as the field holds
}

}  // namespace
