// The CTP callbacks against a recording bar: what each posts, merges and asks next.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpTraderSpi.h"

namespace {

// Start time of the fake clock in each test. It is also used as a non-zero m_tOutstanding, where 0
// means that no query is awaiting its answer.
constexpr time_t kMorning = 1781056800;

// The array is taken by reference so that N is the field's real size; a plain pointer does not
// compile here. Text longer than N - 1 bytes is cut, and the field is terminated either way.
template <size_t N>
void Set(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// Builds the error block that comes with an answer. An id of 0 gives a block that reports success,
// which the callbacks must treat like a null pointer; the insert error test plays both.
CThostFtdcRspInfoField Error(int id, const char* text = "CTP:错误") {
    CThostFtdcRspInfoField info {};
    info.ErrorID = id;
    Set(info.ErrorMsg, text);
    return info;
}

// Calls the callbacks directly on the test's thread, without a front or a network. What the
// session sends is recorded by the fake api, and what it reports is recorded by the bar, so a test
// plays an answer and then reads both.
class CtpCallbackTest : public ::testing::Test {
protected:
    // Key 0x1234 and user 10001 come back in the expectations: the key as the lParam of the
    // disconnection and login-failed posts, the user in the settlement text and in the filter on
    // returns.
    void SetUp() override {
        platform::SetFakeClock(kMorning, 0);
        CtpSessionAccount a;
        a.brokerIndex = 1;
        a.accountKey = 0x1234;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        std::snprintf(a.password, sizeof a.password, "%s", "123456");
        // The session is handed the addresses of api and bar. Both are declared before spi and are
        // therefore destroyed after it; keep that order when adding members.
        spi = std::make_unique<CCtpTraderSpi>("", &api, "9999", a, &bar);
    }
    // Puts the real clock back so that the held time does not reach the next test. The session
    // itself is destroyed later, with the fixture, when the real clock is already running.
    void TearDown() override { platform::UseRealClock(); }

    CFakeTraderApi api;
    CRecordingCtpBar bar;
    std::unique_ptr<CCtpTraderSpi> spi;
};

// ---- each code and its lParam ----------------------------------------------------------------

TEST_F(CtpCallbackTest, DisconnectionIsReportedUnlessTheSessionCloses) {
    spi->OnFrontDisconnected(0x1001);
    auto posts = bar.Events(0xFF03);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].lParam, 0x1234);
    // From here a drop counts as part of closing the account. The recorded posts accumulate, so a
    // count that stays at 1 means the second call posted nothing.
    spi->m_bClosing = 1;
    spi->OnFrontDisconnected(0x1001);
    EXPECT_EQ(bar.Events(0xFF03).size(), 1u);
}

// Both refusals end in the same 0xFF08 post, but they are different steps: the first comes before
// a login was sent, the second answers one. In "error 63 1" the first number is the ErrorID and
// the second the context of the failing call.
TEST_F(CtpCallbackTest, FailedAuthenticationOrLoginPostsLoginFailedWithTheKey) {
    auto info = Error(63);
    spi->OnRspAuthenticate(nullptr, &info, 1, true);
    ASSERT_EQ(bar.Events(0xFF08).size(), 1u);
    EXPECT_EQ(bar.Events(0xFF08)[0].lParam, 0x1234);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "error 63 1" }));
    EXPECT_TRUE(api.Calls().empty());  // no login after a refused authentication

    spi->SendUserLogin();
    info = Error(3);
    spi->OnRspUserLogin(nullptr, &info, 2, true);
    // The count includes the post from the refused authentication above, so 2 means one more for
    // the refused login.
    EXPECT_EQ(bar.Events(0xFF08).size(), 2u);
    EXPECT_EQ(std::string(spi->m_szLastError), "CTP:错误");
    EXPECT_EQ(spi->m_nLastErrorId, 3);
}

// Pairs a login error with the bit it leaves in m_nLoginState. Error 140, for example, leaves
// CTP_LOGIN_SENT | 2, which the end-to-end test checks as CTP_LOGIN_REFUSED_140.
struct RefusalCase {
    int error;
    BYTE bit;
};
class LoginRefusalTest : public CtpCallbackTest, public ::testing::WithParamInterface<RefusalCase> {};

// These refusals can be cured by the user, so the login is kept open: one menu command goes to the
// bar's window, and neither a login-failed post nor an error report is made. The size check on all
// posts proves that nothing else was sent.
TEST_P(LoginRefusalTest, AskForANewPasswordInsteadOfFailing) {
    spi->SendUserLogin();
    auto info = Error(GetParam().error);
    spi->OnRspUserLogin(nullptr, &info, 1, true);
    EXPECT_EQ(spi->m_nLoginState, CTP_LOGIN_SENT | GetParam().bit);
    EXPECT_TRUE(bar.Events(0xFF08).empty());
    EXPECT_TRUE(bar.Calls().empty());  // not reported as an error
    auto posts = bar.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].message, (UINT)WM_COMMAND);
    EXPECT_EQ(posts[0].wParam, 35375u);
    EXPECT_EQ(posts[0].lParam, 0);
}
INSTANTIATE_TEST_SUITE_P(Codes, LoginRefusalTest, ::testing::Values(RefusalCase { 131, 1 }, RefusalCase { 140, 2 }, RefusalCase { 141, 4 }));

// A null info means success, and the new password is then taken from the answer's record. The
// 0xFF08 post follows a successful change as well as a failed one, so its count goes from 1 to 2
// while the state bits tell the two results apart.
TEST_F(CtpCallbackTest, PasswordChangeDuringLoginEndsTheLoginEitherWay) {
    spi->SendUserLogin();
    CThostFtdcUserPasswordUpdateField update {};
    Set(update.NewPassword, "654321");
    spi->OnRspUserPasswordUpdate(&update, nullptr, 2, true);
    EXPECT_STREQ(spi->m_szPassword, "654321");
    ASSERT_EQ(bar.Events(0xFF06).size(), 1u);
    // This lParam is the session's address, not the account key that 0xFF03 and 0xFF08 carry. A
    // handler must not mix up the two kinds.
    EXPECT_EQ(bar.Events(0xFF06)[0].lParam, (LPARAM)spi.get());
    EXPECT_EQ(spi->m_nLoginState & CTP_LOGIN_PASSWORD_CHANGED, CTP_LOGIN_PASSWORD_CHANGED);
    EXPECT_EQ(bar.Events(0xFF08).size(), 1u);

    auto info = Error(14);
    spi->OnRspUserPasswordUpdate(&update, &info, 3, true);
    EXPECT_EQ(spi->m_nLoginState & CTP_LOGIN_PASSWORD_FAILED, CTP_LOGIN_PASSWORD_FAILED);
    EXPECT_EQ(bar.Events(0xFF08).size(), 2u);

    spi->OnRspTradingAccountPasswordUpdate(nullptr, nullptr, 4, true);
    ASSERT_EQ(bar.Events(0xFFA1).size(), 1u);
    EXPECT_EQ(bar.Events(0xFFA1)[0].lParam, (LPARAM)spi.get());
}

// Each row names the context number that the callback has to pass to the bar's error report. The
// records are null, so the callbacks must look at the error before they touch the record.
TEST_F(CtpCallbackTest, ErrorContextsReachTheBarsReport) {
    const struct {
        int context;
        std::function<void(CThostFtdcRspInfoField*)> call;
    } cases[] = {
        { 4, [&](CThostFtdcRspInfoField* i) { spi->OnRspOrderAction(nullptr, i, 1, true); } },
        { 2, [&](CThostFtdcRspInfoField* i) { spi->OnRspSettlementInfoConfirm(nullptr, i, 1, true); } },
        { 0, [&](CThostFtdcRspInfoField* i) { spi->OnRspError(i, 1, true); } },
        { 23, [&](CThostFtdcRspInfoField* i) { spi->OnRspQryOrder(nullptr, i, 1, true); } },
        { 20, [&](CThostFtdcRspInfoField* i) { spi->OnRspQryInvestorPosition(nullptr, i, 1, true); } },
        { 22, [&](CThostFtdcRspInfoField* i) { spi->OnRspQryInstrumentMarginRate(nullptr, i, 1, true); } },
        { 16, [&](CThostFtdcRspInfoField* i) { spi->OnRspQrySettlementInfo(nullptr, i, 1, true); } },
        { 29, [&](CThostFtdcRspInfoField* i) { spi->OnRspQryContractBank(nullptr, i, 1, true); } },
        { 36, [&](CThostFtdcRspInfoField* i) { spi->OnRspQryOptionSelfClose(nullptr, i, 1, true); } },
        { 32, [&](CThostFtdcRspInfoField* i) { spi->OnRspFromBankToFutureByFuture(nullptr, i, 1, true); } },
    };
    // The bar is cleared for each row because the whole call list is compared. Setting
    // m_tOutstanding makes the session look as if a query were under way when the error arrives.
    for (const auto& c : cases) {
        bar.Clear();
        spi->m_tOutstanding = kMorning;
        auto info = Error(90);
        c.call(&info);
        EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "error 90 " + std::to_string(c.context) })) << c.context;
        EXPECT_TRUE(bar.Events(1).empty() && bar.Events(0xFF09).empty()) << c.context;
    }
}

// The record is valid in both calls and the error alone decides. The refused answer must still
// reset m_tOutstanding, since it ends the query just as a good one does; the second answer then
// merges the funds and raises the stamp from 0 to 1.
TEST_F(CtpCallbackTest, ErrorAnswerMergesNothing) {
    CThostFtdcTradingAccountField funds {};
    auto info = Error(90);
    spi->m_tOutstanding = kMorning;
    spi->OnRspQryTradingAccount(&funds, &info, 1, true);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "error 90 19" }));
    EXPECT_EQ(spi->m_tOutstanding, 0);
    spi->OnRspQryTradingAccount(&funds, nullptr, 2, true);
    EXPECT_EQ(bar.CountCalls("funds"), 1);
    ASSERT_EQ(bar.Events(0).size(), 1u);
    EXPECT_EQ(bar.Events(0)[0].lParam, 1);  // the funds stamp
    EXPECT_EQ(bar.Calls().back(), "wait 查询资金账户成功");
}

// Two successful answers come first, one with a null info and one with ErrorID 0, and must stay
// silent. In "insert error 17 31 3 55" the order reference and the error come from the answer,
// while front 3 and session 55 come from the session, as the input record has no such fields.
TEST_F(CtpCallbackTest, InsertErrorGoesToTheBarWithTheSessionsNumbers) {
    spi->m_nFrontId = 3;
    spi->m_nSessionId = 55;
    CThostFtdcInputOrderField input {};
    Set(input.OrderRef, "17");
    spi->OnRspOrderInsert(&input, nullptr, 1, true);
    auto ok = Error(0);
    spi->OnRspOrderInsert(&input, &ok, 1, true);
    EXPECT_TRUE(bar.Calls().empty());
    auto info = Error(31, "CTP:资金不足");
    spi->OnRspOrderInsert(&input, &info, 1, true);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "insert error 17 31 3 55" }));
}

// ---- positions, orders, trades -----------------------------------------------------------------

TEST_F(CtpCallbackTest, EmptyPositionAnswerClearsOnceAndCompletesTheLogin) {
    spi->QueryPositions();
    spi->OnRspQryInvestorPosition(nullptr, nullptr, 1, true);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "wait 请求查询持仓......", "position none 0" }));
    auto done = bar.Events(0xFF09);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].lParam, (LPARAM)spi.get());
    EXPECT_EQ(bar.Events(1).size(), 1u);
    EXPECT_EQ(spi->m_bPositionsLoaded, 1);

    // Later queries report positions done instead; rows count from 0 again.
    bar.Clear();
    // The fake clock stands still by itself, so time between two queries passes only when the test
    // moves it.
    platform::AdvanceFakeClock(2000);
    spi->QueryPositions();
    CThostFtdcInvestorPositionField p {};
    spi->OnRspQryInvestorPosition(&p, nullptr, 2, false);
    spi->OnRspQryInvestorPosition(&p, nullptr, 2, true);
    // Two rows of one answer arrive as 0 and 1. The row count has to start again with each query,
    // because row 0 is what tells the bar that a new list begins.
    EXPECT_EQ(bar.CountCalls("position record 0"), 1);
    EXPECT_EQ(bar.CountCalls("position record 1"), 1);
    // The first completed position answer posted 0xFF09; m_bPositionsLoaded is now set, so this
    // one posts 0xFF04 and the login is not completed a second time.
    EXPECT_EQ(bar.Events(0xFF04).size(), 1u);
    EXPECT_TRUE(bar.Events(0xFF09).empty());
}

// Each row posts event 2, but the stamp in its lParam moves on only with the last row. A reader
// can therefore tell a list still arriving from a finished one.
TEST_F(CtpCallbackTest, OrderAnswersMergeWithRowsAndPostTheOrdersStamp) {
    spi->QueryOrders();
    CThostFtdcOrderField o {};
    spi->OnRspQryOrder(&o, nullptr, 1, false);
    spi->OnRspQryOrder(&o, nullptr, 1, true);
    // After the last row the bar hears which login's orders the list answered.
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "order 0", "order 1", "orders listed 10001 0 0" }));
    auto posts = bar.Events(2);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].lParam, 0);  // the stamp as it was
    EXPECT_EQ(posts[1].lParam, 1);  // renewed by the last answer
}

// The second id, 100012, begins with the account's own 10001, so a comparison by prefix would let
// it through. Row -1 in the expected calls marks a pushed return, as opposed to a row of a query's
// answer.
TEST_F(CtpCallbackTest, ReturnsOfOtherInvestorsAreIgnored) {
    CThostFtdcOrderField order {};
    Set(order.InvestorID, "10002");
    spi->OnRtnOrder(&order);
    Set(order.InvestorID, "100012");
    spi->OnRtnOrder(&order);
    Set(order.InvestorID, "10001");
    spi->OnRtnOrder(&order);
    CThostFtdcTradeField trade {};
    Set(trade.InvestorID, "10001");
    spi->OnRtnTrade(&trade);
    CThostFtdcExecOrderField exec {};
    Set(exec.InvestorID, "10001");
    spi->OnRtnExecOrder(&exec);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "order -1", "trade -1", "exec -1" }));
    EXPECT_EQ(bar.Events(3).size(), 1u);
}

// With two instruments queued, the first answer leaves one over: it sets the wanted bit again and
// holds back 0xFF05. The second answer finds the queue empty, posts once and asks for nothing
// more.
TEST_F(CtpCallbackTest, MarginAnswersPostWhenTheQueueIsEmptyAndAskForTheNext) {
    spi->QueueMarginQuery("rb2410");
    spi->QueueMarginQuery("cu2409");
    spi->QueryNextMarginRate();
    EXPECT_STREQ(api.Calls().at(0).As<CThostFtdcQryInstrumentMarginRateField>().InstrumentID, "cu2409");  // last in, first out
    CThostFtdcInstrumentMarginRateField rate {};
    Set(rate.InstrumentID, "cu2409");
    spi->OnRspQryInstrumentMarginRate(&rate, nullptr, 1, true);
    EXPECT_TRUE(bar.Events(0xFF05).empty());
    EXPECT_EQ(spi->m_nWantedQueries, CTP_WANT_MARGIN_RATE);
    platform::AdvanceFakeClock(2000);
    // The scheduler does not run here, so the test takes the wanted bit off itself before it sends
    // the next query. The 0 expected at the end then shows that the last answer did not set it
    // again.
    spi->m_nWantedQueries = 0;
    spi->QueryNextMarginRate();
    spi->OnRspQryInstrumentMarginRate(&rate, nullptr, 2, true);
    ASSERT_EQ(bar.Events(0xFF05).size(), 1u);
    EXPECT_EQ(bar.Events(0xFF05)[0].lParam, (LPARAM)spi.get());
    EXPECT_EQ(spi->m_nWantedQueries, 0u);
}

// A margin-rate query the API refuses on the GUI thread (the bar's timer sends the queued ones)
// keeps its instrument queued: the next try asks for the same one, and only an accepted call
// takes it off.
struct MarginRefusalCase {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // What the fake api returns for the first request. In the CTP API, -1 is a network failure, -2
    // too many requests unanswered and -3 too many requests in a second.
    int result;
    bool wantedAgain;  // flow control: the scheduler tries again by itself
};
class MarginRefusalTest : public CtpCallbackTest, public ::testing::WithParamInterface<MarginRefusalCase> {};

TEST_P(MarginRefusalTest, TheRefusedInstrumentStaysQueued) {
    const MarginRefusalCase& c = GetParam();
    platform::EnsureApplication();
    spi->QueueMarginQuery("rb2410");
    spi->QueueMarginQuery("cu2409");
    // One result is queued, so just the first request is refused; the requests in the loop below
    // are accepted with 0.
    api.QueueResults({ c.result });
    EXPECT_EQ(spi->QueryNextMarginRate(), c.result);
    EXPECT_EQ((spi->m_nWantedQueries & CTP_WANT_MARGIN_RATE) != 0, c.wantedAgain);
    // The first pass repeats cu2409, the second asks for rb2410, and the third finds the queue
    // empty and returns -1 without calling the api. That is why four tries leave three recorded
    // requests.
    for (int i = 0; i < 3; ++i) {
        platform::AdvanceFakeClock(2000);
        spi->m_nWantedQueries = 0;
        spi->m_tOutstanding = 0;  // the last accepted query was answered
        EXPECT_EQ(spi->QueryNextMarginRate(), i < 2 ? 0 : -1);  // at the end nothing is left
    }
    std::vector<std::string> asked;
    for (const auto& call : api.Calls()) asked.push_back(call.As<CThostFtdcQryInstrumentMarginRateField>().InstrumentID);
    EXPECT_EQ(asked, (std::vector<std::string> { "cu2409", "cu2409", "rb2410" }));
}
INSTANTIATE_TEST_SUITE_P(Results, MarginRefusalTest, ::testing::Values(
    MarginRefusalCase{"FlowControlInFlight", -2, true},
    MarginRefusalCase{"FlowControlPerSecond", -3, true},
    MarginRefusalCase{"NetworkFailure", -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- texts -------------------------------------------------------------------------------------

TEST_F(CtpCallbackTest, SettlementChunksArriveJoinedWithTheAccountsHead) {
    spi->QuerySettlementInfo();
    CThostFtdcSettlementInfoField chunk {};
    Set(chunk.Content, "交易结算单 ");
    spi->OnRspQrySettlementInfo(&chunk, nullptr, 1, false);
    Set(chunk.Content, "第二段");
    spi->OnRspQrySettlementInfo(&chunk, nullptr, 1, true);
    auto posts = bar.Events(0xFF01);
    ASSERT_EQ(posts.size(), 1u);
    // The control byte stands in a literal of its own because a hex escape takes in all hex digits
    // that follow; joined with "10001" it would no longer be the single byte 1.
    EXPECT_EQ(posts[0].text, std::string("\x01") + "10001|交易结算单 第二段");
    EXPECT_EQ(spi->m_nSettlementChunks, 2);
    EXPECT_TRUE(spi->m_strSettlement.empty());
    EXPECT_EQ(api.Calls("ReqSettlementInfoConfirm").size(), 0u);  // the user confirms it
}

// With no statement there is nothing for the user to confirm, and the login would stop at this
// step, so the session confirms by itself. A day in m_szSettlementDay marks a statement the user
// asked for, and then the count of confirmations must stay at 1.
TEST_F(CtpCallbackTest, EmptySettlementOfTheFirstLoginIsConfirmedAtOnce) {
    spi->QuerySettlementInfo();
    spi->OnRspQrySettlementInfo(nullptr, nullptr, 1, true);
    EXPECT_TRUE(bar.Events(0xFF01).empty());
    EXPECT_EQ(api.Calls("ReqSettlementInfoConfirm").size(), 1u);

    // One the user asked to see is not confirmed for him.
    Set(spi->m_szSettlementDay, "20240611");
    platform::AdvanceFakeClock(2000);
    // No answer to the confirmation is played in this test, so the mark is reset by hand before
    // the next query.
    spi->m_tOutstanding = 0;
    spi->QuerySettlementInfo();
    EXPECT_STREQ(api.Calls("ReqQrySettlementInfo").back().As<CThostFtdcQrySettlementInfoField>().TradingDay, "20240611");
    spi->OnRspQrySettlementInfo(nullptr, nullptr, 2, true);
    EXPECT_EQ(api.Calls("ReqSettlementInfoConfirm").size(), 1u);
}

// One run of the scheduler sends one query. The investor query goes out at once and its bit is
// gone from the mask, while the other nine wait for later runs.
TEST_F(CtpCallbackTest, ConfirmationAsksForTheLoginQueriesAndRunsTheScheduler) {
    spi->OnRspSettlementInfoConfirm(nullptr, nullptr, 1, true);
    EXPECT_EQ(spi->m_bSettlementConfirmed, 1);
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqQryInvestor" }));
    EXPECT_EQ(spi->m_nWantedQueries, CTP_WANT_TRADING_CODE | CTP_WANT_FUNDS | CTP_WANT_POSITIONS | CTP_WANT_NOTICE | CTP_WANT_TRADING_NOTICE
                                          | CTP_WANT_CFMMC_TOKEN | CTP_WANT_CONTRACT_BANKS | CTP_WANT_ORDERS | CTP_WANT_TRADES);
}

// Compared with the test above, the trading code, token and contract bank bits are missing as well
// as the investor query. The funds query is therefore the first in turn, and its bit is already
// off the mask.
TEST_F(CtpCallbackTest, GroupMemberSkipsInvestorCodesAndTokenUnlessAGroupWasImported) {
    CtpSessionAccount a;
    a.group = 3;
    std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
    CCtpTraderSpi member("", &api, "9999", a, &bar);
    g_UserType = 1;
    member.OnRspSettlementInfoConfirm(nullptr, nullptr, 1, true);
    EXPECT_EQ(member.m_nWantedQueries, CTP_WANT_POSITIONS | CTP_WANT_NOTICE | CTP_WANT_TRADING_NOTICE | CTP_WANT_ORDERS | CTP_WANT_TRADES);  // funds went out
    EXPECT_EQ(api.Names(), std::vector<std::string>({ "ReqQryTradingAccount" }));
    // g_UserType is global and would change later tests. The checks above are EXPECTs, which go on
    // after a failure, so this line is still reached.
    g_UserType = 0;
}

// The two cases sit on either side of the limit: four bytes are dropped, five are posted.
struct NoticeCase {
    const char* content;
    bool posted;
};
class NoticeTest : public CtpCallbackTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, ShortNoticesAreDropped) {
    spi->QueryNotice();
    CThostFtdcNoticeField n {};
    Set(n.Content, GetParam().content);
    spi->OnRspQryNotice(&n, nullptr, 1, true);
    auto posts = bar.Events(0xFF07);
    ASSERT_EQ(posts.size(), GetParam().posted ? 1u : 0u);
    if (GetParam().posted) {
        EXPECT_EQ(posts[0].text, GetParam().content);
    }

    CThostFtdcTradingNoticeInfoField info {};
    Set(info.SendTime, "10:00:01");
    // The length is judged on the content alone. With the time in front, "10:00:01 abcd" has 13
    // bytes and would pass the limit, yet it must be dropped.
    Set(info.FieldContent, GetParam().content);
    spi->OnRtnTradingNotice(&info);
    auto returns = bar.Events(0xFFA0);
    ASSERT_EQ(returns.size(), GetParam().posted ? 1u : 0u);
    if (GetParam().posted) {
        EXPECT_EQ(returns[0].text, std::string("10:00:01 ") + GetParam().content);
    }
}
INSTANTIATE_TEST_SUITE_P(Lengths, NoticeTest, ::testing::Values(NoticeCase { "abcd", false }, NoticeCase { "abcde", true }));

// The notices are gathered until the answer marked as last, which strcmp picks out here. A line
// break follows each notice, the final one included.
TEST_F(CtpCallbackTest, TradingNoticesOfOneQueryArriveAsOneText) {
    spi->QueryTradingNotice();
    CThostFtdcTradingNoticeField n {};
    for (const char* text : { "一号通知", "二号通知", "三号通知" }) {
        Set(n.FieldContent, text);
        spi->OnRspQryTradingNotice(&n, nullptr, 1, std::strcmp(text, "三号通知") == 0);
    }
    auto posts = bar.Events(0xFFA0);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, "一号通知\r\n二号通知\r\n三号通知\r\n");
}

TEST_F(CtpCallbackTest, UnterminatedTextIsReadWithinItsField) {
    spi->QueryNotice();
    CThostFtdcNoticeField n {};
    std::memset(n.Content, 'x', sizeof n.Content);  // no terminator
    // SequenceLabel comes after Content in the CTP record, so a read that ran past the end of
    // Content would bring a 'y' into the posted text.
    std::memset(n.SequenceLabel, 'y', sizeof n.SequenceLabel);
    spi->OnRspQryNotice(&n, nullptr, 1, true);
    auto posts = bar.Events(0xFF07);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, std::string(sizeof n.Content, 'x'));
}

TEST_F(CtpCallbackTest, TransferListAndResults) {
    // This is the row that nRegistration 0 below points to; the transfer list query takes its bank
    // and account from the registration chosen in the dialog.
    spi->m_arBankRegistrations.push_back(BankRegistrationRecord { "9999", "1", "0000", "工行", "622202", 0 });
    bar.transferActive = true;
    bar.transfer.nRegistration = 0;
    spi->QueryTransferSerial();
    CThostFtdcTransferSerialField t {};
    Set(t.BankAccount, "622202");
    t.FutureSerial = 7;
    Set(t.TradeCode, "202001");
    t.TradeAmount = 1000;
    Set(t.CurrencyID, "CNY");
    Set(t.TradingDay, "20240612");
    Set(t.TradeTime, "10:01:02");
    spi->OnRspQryTransferSerial(&t, nullptr, 1, true);
    auto posts = bar.Events(0xFE05);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, "银行帐号:622202 期货流水:7 银行=>期货转帐 金额:1000.00￥ 成功   20240612 10:01:02 \r\n\r\n");

    CThostFtdcRspTransferField r {};
    Set(r.BankAccount, "622202");
    r.TradeAmount = 50;
    // The ErrorID inside the transfer record decides between the success and the failure text,
    // since a pushed return has no separate error block.
    r.ErrorID = 2014;
    Set(r.ErrorMsg, "CTP:转帐金额错误");
    spi->OnRtnFromFutureToBankByFuture(&r);
    ASSERT_EQ(bar.Events(0xFE07).size(), 1u);
    EXPECT_EQ(bar.Events(0xFE07)[0].text,
              "转帐不成功!\r\n银行帐号：             622202\r\n转帐金额：                        50.00\r\n"
              "币种：                 CNY\r\nCTP:转帐金额错误\r\n");
    // Without the dialog's window there is nobody to show the result to, so the bank-to-futures
    // return posts nothing.
    bar.hasWindow = false;
    spi->OnRtnFromBankToFutureByFuture(&r);
    EXPECT_TRUE(bar.Events(0xFE06).empty());
}

// The second bank's name carries the out-of-use mark in brackets, so it is left out of the list.
// Being the last row, it still has to start the registration queries, which begin with the first
// bank kept.
TEST_F(CtpCallbackTest, BankMarkedOutOfUseIsNotListedNorQueried) {
    CThostFtdcContractBankField b {};
    Set(b.BankID, "1");
    Set(b.BankName, "中国工商银行");
    spi->OnRspQryContractBank(&b, nullptr, 1, false);
    Set(b.BankID, "3");
    Set(b.BankName, "中国建设银行(停用)");
    spi->OnRspQryContractBank(&b, nullptr, 1, true);
    ASSERT_EQ(spi->m_arContractBanks.size(), 1u);
    auto q = api.Calls("ReqQryAccountregister");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_STREQ(q[0].As<CThostFtdcQryAccountregisterField>().BankID, "1");

    // The registration record has no field for a bank name and its BankID is left blank here. The
    // expected name can come only from the contract bank whose registrations were asked for.
    CThostFtdcAccountregisterField reg {};
    Set(reg.BankAccount, "62220200");
    Set(reg.CurrencyID, "USD");
    spi->OnRspQryAccountregister(&reg, nullptr, 2, true);
    ASSERT_EQ(spi->m_arBankRegistrations.size(), 1u);
    EXPECT_STREQ(spi->m_arBankRegistrations[0].BankName, "中国工商银行");
    EXPECT_STREQ(spi->m_arBankRegistrations[0].BankAccount, "62220200");
    EXPECT_EQ(spi->m_arBankRegistrations[0].bUsd, 1);
    EXPECT_EQ(api.Calls("ReqQryAccountregister").size(), 1u);  // no further bank
}

// ---- monitoring centre ---------------------------------------------------------------------------

struct TokenCase {
    int secondsAfter;
    bool posted;
};
class TokenTest : public CtpCallbackTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TokenTest, FormGoesToTheFrameWithinTenMinutes) {
    std::snprintf(g_CtpAuthStrings.cfmmcCompany, sizeof g_CtpAuthStrings.cfmmcCompany, "VM");
    std::snprintf(g_CtpAuthStrings.cfmmcProduct, sizeof g_CtpAuthStrings.cfmmcProduct, "LR");
    std::snprintf(g_CtpAuthStrings.cfmmcVersion, sizeof g_CtpAuthStrings.cfmmcVersion, "V3.80.0");
    spi->QueryCfmmcToken();
    platform::AdvanceFakeClock((DWORD)GetParam().secondsAfter * 1000);
    CThostFtdcCFMMCTradingAccountTokenField t {};
    // The company id in the form ends at the underscore, so "0123_01" becomes 0123. The account id
    // and token hold &, =, + and / on purpose: unescaped, they would split or change the form's
    // fields.
    Set(t.ParticipantID, "0123_01");
    Set(t.AccountID, "10001&x=1");
    t.KeyID = 42;
    Set(t.Token, "A+B/C=");
    spi->OnRtnCFMMCTradingAccountToken(&t);
    std::vector<BarPost> forms;
    for (auto& p : bar.Posts()) {
        if (p.message == WM_FRAME_NOTICE && p.wParam == 16) forms.push_back(p);
    }
    ASSERT_EQ(forms.size(), GetParam().posted ? 1u : 0u);
    if (!GetParam().posted) return;
    EXPECT_EQ(forms[0].text,
              "companyID=0123&userid=10001%26x%3D1&keyid=42&passwd=A%2BB%2FC%3D&pcompinfo=VM&productinfo=LR&productversion=V3.80.0");
    // The first token uses up the request. With the time back at 0, the same token played again
    // matches no request and adds no post.
    EXPECT_EQ(spi->m_tTokenRequest, 0);
    spi->OnRtnCFMMCTradingAccountToken(&t);  // a second token is not asked for
    EXPECT_EQ(bar.Posts().size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(Ages, TokenTest, ::testing::Values(TokenCase { 600, true }, TokenCase { 601, false }));

// ---- self-close ---------------------------------------------------------------------------------

TEST_F(CtpCallbackTest, SelfCloseMessages) {
    CThostFtdcOptionSelfCloseField s {};
    Set(s.StatusMsg, "已撤销");
    s.ExecResult = 'c';
    spi->OnRtnOptionSelfClose(&s);
    s.ExecResult = '0';
    spi->OnRtnOptionSelfClose(&s);
    s.ExecResult = 'n';
    spi->OnRtnOptionSelfClose(&s);
    auto info = Error(0, "CTP:正确");
    spi->OnRspOptionSelfCloseInsert(nullptr, &info, 1, true);
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "message 0 1 期权自对冲申请被撤销, 已撤销", "message 0 1 期权自对冲申请 通知: 已撤销",
                                                      "message 128 1 期权自对冲申请响应, 错误代码0, CTP:正确" }));
}

// The old entry has this account's key, so the first answer removes it before the new record is
// looked up. The lookup fails and nothing is added, but the query still has to finish: the post
// goes out, its time is kept and m_tOutstanding returns to 0.
TEST_F(CtpCallbackTest, SelfCloseQueryOfAnUnknownExchangeIsReportedAndSkipped) {
    spi->m_arSelfCloses.push_back(OptionSelfCloseRecord {});
    spi->m_arSelfCloses.back().accountKey = 0x1234;
    spi->QueryOptionSelfClose();
    CThostFtdcOptionSelfCloseField s {};
    Set(s.ExchangeID, "XYZ");
    Set(s.InstrumentID, "zz2409C100");
    spi->OnRspQryOptionSelfClose(&s, nullptr, 1, true);
    EXPECT_TRUE(spi->m_arSelfCloses.empty());  // the account's old entries went with the first answer
    EXPECT_EQ(bar.Calls(), std::vector<std::string>({ "message 128 1 SfitRspQryOptionSelfClose: 合约zz2409C100找不到对应的Lirano代码!" }));
    ASSERT_EQ(bar.Events(0xFFA3).size(), 1u);
    EXPECT_EQ(spi->m_tSelfCloseQuery, kMorning);
    EXPECT_EQ(spi->m_tOutstanding, 0);
}

}  // namespace
