// Our thosttraderapi_se when links fail: the front dropping or falling silent, reconnecting
// and picking up the private flow where it stopped, the query limits, and frames that do not
// fit on either side.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "tests/ctp/CtpHarness.h"
#include "tests/ctp/RawSocket.h"
#include "tests/platform/TempDir.h"

namespace {

class CtpLinkTest : public CtpTest {
protected:
    // Every trade the client was told of, by its trade id; false when one came twice.
    bool TradeIds(CtpClient& c, std::set<std::string>& ids) {
        ids.clear();
        for (auto& e : c.spi.Events("OnRtnTrade")) {
            if (!ids.insert(e.As<CThostFtdcTradeField>().TradeID).second) return false;
        }
        return true;
    }
    // The order returns of one order (front, session, reference).
    std::vector<char> Statuses(CtpClient& c, int frontId, int sessionId, const std::string& ref) {
        std::vector<char> out;
        for (auto& e : c.spi.Events("OnRtnOrder")) {
            const auto o = e.As<CThostFtdcOrderField>();
            if (o.FrontID == frontId && o.SessionID == sessionId && ctpwire::Text(o.OrderRef) == ref) out.push_back(o.OrderStatus);
        }
        return out;
    }
    int SessionOf(CtpClient& c) {
        auto logins = c.spi.Events("OnRspUserLogin");
        return logins.empty() ? 0 : logins.back().As<CThostFtdcRspUserLoginField>().SessionID;
    }
    std::string Buy(CtpClient& c, int ref) {
        CThostFtdcInputOrderField order = LimitOrder(Rebar().id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, Rebar().UpperLimit(), 1, ref);
        EXPECT_EQ(c.api->ReqOrderInsert(&order, c.NextId()), 0);
        return std::to_string(ref);
    }
    // What a front of the test's own says to a link whose hello it has read.
    static std::vector<uint8_t> WelcomeFrame() {
        ctpwire::WelcomeBody welcome {};
        welcome.frontId = 1;
        ctpwire::SetText(welcome.tradingDay, "20260310");
        welcome.heartbeatSeconds = 10;
        welcome.queriesPerSecond = 1;
        welcome.queriesInFlight = 1;
        return ctpwire::EncodeControl(ctpwire::kWelcome, &welcome, sizeof(welcome));
    }
};

TEST_F(CtpLinkTest, DroppedFrontIsResumedWithoutLossOrRepeat) {
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(c.LogIn());
    const int session = SessionOf(c);
    Buy(c, 1);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") == 1; }));

    EXPECT_EQ(front->Control("drop"), "ok dropped");
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == 1; }));
    EXPECT_EQ(c.spi.Events("OnFrontDisconnected")[0].value, 0x1001);
    // While the link is down another terminal of the account trades twice.
    const std::string ordered = front->Control("order 9999 10001 " + Rebar().id + " buy open " + std::to_string(Rebar().UpperLimit()) + " 2");
    EXPECT_EQ(ordered.rfind("ok order ref", 0), 0u) << ordered;
    CThostFtdcQryTradingAccountField q {};
    EXPECT_EQ(c.api->ReqQryTradingAccount(&q, 99), -1);

    // The library reconnects by itself; after the next login the missed returns arrive.
    ASSERT_TRUE(c.LogIn());
    EXPECT_NE(SessionOf(c), session);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") >= 2; }));
    Buy(c, 2);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") >= 3; }));
    std::set<std::string> ids;
    EXPECT_TRUE(TradeIds(c, ids));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(Statuses(c, 1, session, "1"), (std::vector<char> { THOST_FTDC_OST_Unknown, THOST_FTDC_OST_NoTradeQueueing, THOST_FTDC_OST_AllTraded }));
    EXPECT_EQ(Statuses(c, 99, 99, "           1").size(), 3u);
    EXPECT_EQ(Statuses(c, 1, SessionOf(c), "2").size(), 3u);

    // A program started again on the same flow folder resumes after all of it; started with
    // "restart" it gets the day's returns in full, once.
    c.Release();
    CtpClient& again = NewClient("a");
    again.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(again.LogIn());
    EXPECT_EQ(again.spi.Count("OnRtnOrder"), 0);  // its places were written at the release
    EXPECT_EQ(again.spi.Count("OnRtnTrade"), 0);
    Buy(again, 3);
    ASSERT_TRUE(WaitFor([&] { return again.spi.Count("OnRtnTrade") == 1; }));
    again.Release();
    CtpClient& fresh = NewClient("a");
    fresh.Start(front->Port(), THOST_TERT_RESTART);
    ASSERT_TRUE(fresh.LogIn());
    ASSERT_TRUE(WaitFor([&] { return fresh.spi.Count("OnRtnTrade") == 4; }));
    EXPECT_TRUE(TradeIds(fresh, ids));
    EXPECT_EQ(ids.size(), 4u);
}

// A front told to hold keeps the requests unanswered, and answers them in order when let go:
// an answer that comes late, while the client has a box open.
TEST_F(CtpLinkTest, HeldRequestsAreAnsweredInOrderWhenLetGo) {
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(c.LogIn());
    EXPECT_EQ(front->Control("hold on"), "ok hold on");
    Buy(c, 1);
    CThostFtdcInputOrderField refused = LimitOrder("xx9999", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 1, 2);
    EXPECT_EQ(c.api->ReqOrderInsert(&refused, c.NextId()), 0);
    EXPECT_FALSE(WaitFor([&] { return c.spi.Count("OnRtnOrder") + c.spi.Count("OnRspOrderInsert") > 0; }, 300));
    EXPECT_EQ(front->Control("hold off"), "ok hold off, 2 answered");
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") == 1 && c.spi.Count("OnRspOrderInsert") == 1; }));
    EXPECT_NE(front->Control("help").find("hold on|keep|off"), std::string::npos);
}

// A request path that lags the queries: an order the front got just before the link dropped is
// kept while the reconnected client is answered, so its order query does not list the order;
// let go, the order is carried out for the closed link, and its returns reach the new link under
// the old session's numbers.
TEST_F(CtpLinkTest, AKeptOrderOfAClosedLinkIsCarriedOutAfterTheNewLinksOrderQuery) {
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(c.LogIn());
    const int session = SessionOf(c);
    EXPECT_EQ(front->Control("hold on"), "ok hold on");
    Buy(c, 1);
    EXPECT_FALSE(WaitFor([&] { return c.spi.Count("OnRtnOrder") > 0; }, 300));  // the front has it now
    EXPECT_EQ(front->Control("drop"), "ok dropped");
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == 1; }));
    EXPECT_EQ(front->Control("hold keep"), "ok hold keep");
    ASSERT_TRUE(c.LogIn());
    ASSERT_NE(SessionOf(c), session);
    CThostFtdcQryOrderField query {};
    const auto rows = c.Query([&](int id) { return c.api->ReqQryOrder(&query, id); });
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.back().record.empty()) << "the kept order is listed already";
    EXPECT_EQ(c.spi.Count("OnRtnOrder"), 0);

    EXPECT_EQ(front->Control("hold off"), "ok hold off, 1 answered");
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") == 1; }));
    const std::vector<char> statuses = Statuses(c, 1, session, "1");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), THOST_FTDC_OST_AllTraded);
    EXPECT_EQ(front->Book().FindAccount("9999", "10001")->orders.size(), 1u);
}

// Programs on one flow folder, each released while its returns still arrive: every trade of the
// day reaches exactly one of them, none is lost or comes twice.
TEST_F(CtpLinkTest, ReleasesWhileReturnsArriveLoseAndRepeatNothing) {
    StartFront();
    std::set<std::string> seen;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        CtpClient& c = NewClient("s");
        c.Start(front->Port(), THOST_TERT_RESUME);
        ASSERT_TRUE(c.LogIn());
        for (int ref = 1; ref <= 20; ++ref) Buy(c, ref);
        ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") >= round % 3; }));
        c.Release();
        std::set<std::string> ids;
        EXPECT_TRUE(TradeIds(c, ids));
        for (const std::string& id : ids) EXPECT_TRUE(seen.insert(id).second) << id;
    }
    CtpClient& last = NewClient("s");
    last.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(last.LogIn());
    std::set<std::string> ids;
    EXPECT_TRUE(TradeIds(last, ids));
    for (const std::string& id : ids) EXPECT_TRUE(seen.insert(id).second) << id;
    std::set<std::string> traded;
    for (const auto& t : front->Book().FindAccount(kBroker, kUser)->trades) traded.insert(t.TradeID);
    EXPECT_EQ(seen, traded);
}

// A program that takes the flows from now on gets, across a drop, only what came after its first
// login: nothing from earlier in the day, whether its folder is new or holds an older place, and
// everything that happened while the link was down.
TEST_F(CtpLinkTest, QuickFlowsGoOnFromWhereTheyBeganAcrossADrop) {
    StartFront();
    CtpClient& earlier = NewClient("older");
    earlier.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(earlier.LogIn());
    Buy(earlier, 1);
    ASSERT_TRUE(WaitFor([&] { return earlier.spi.Count("OnRtnTrade") == 1; }));
    earlier.Release();
    const std::string otherOrder = "order 9999 10001 " + Rebar().id + " buy open " + std::to_string(Rebar().UpperLimit()) + " 1";
    for (const char* folder : { "new", "older" }) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(front->Control(otherOrder).rfind("ok", 0), 0u);  // before this program's start
        CtpClient& c = NewClient(folder);
        c.Start(front->Port(), THOST_TERT_QUICK);
        ASSERT_TRUE(c.LogIn());
        EXPECT_EQ(c.spi.Count("OnRtnOrder"), 0);
        EXPECT_EQ(c.spi.Count("OnRtnTrade"), 0);

        front->DropLinks();
        ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == 1; }));
        const std::string ordered = front->Control(otherOrder);
        ASSERT_EQ(ordered.rfind("ok order ref", 0), 0u) << ordered;
        ASSERT_TRUE(c.LogIn());
        ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") >= 1; }));
        const std::string ref = ordered.substr(std::string("ok order ref ").size(), 12);
        EXPECT_EQ(Statuses(c, 99, 99, ref).size(), 3u);
        EXPECT_EQ(c.spi.Count("OnRtnOrder"), 3);
        EXPECT_EQ(c.spi.Count("OnRtnTrade"), 1);
        c.Release();
    }
}

// While the library knows the link is down every request is refused at once with -1, and none
// of them goes out or is answered once a front is back.
TEST_F(CtpLinkTest, RequestsWhileTheLinkIsDownAreRefused) {
    StartFront();
    const UINT port = front->Port();
    CtpClient& c = NewClient();
    c.Start(port);
    ASSERT_TRUE(c.LogIn());
    front->Stop();
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == 1; }));
    CThostFtdcInputOrderField order = LimitOrder(Rebar().id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, RebarPrice(), 1, 5);
    CThostFtdcInputOrderActionField cancel {};
    CThostFtdcQryTradingAccountField funds {};
    CThostFtdcQryProductField product {};
    CThostFtdcReqUserLoginField login {};
    const struct {
        const char* what;
        std::function<int(int)> send;
    } requests[] = {
        { "order", [&](int id) { return c.api->ReqOrderInsert(&order, id); } },
        { "cancel", [&](int id) { return c.api->ReqOrderAction(&cancel, id); } },
        { "query", [&](int id) { return c.api->ReqQryTradingAccount(&funds, id); } },
        { "a request the library answers itself", [&](int id) { return c.api->ReqQryProduct(&product, id); } },
        { "login", [&](int id) { return c.api->ReqUserLogin(&login, id); } },
    };
    std::vector<int> ids;
    for (const auto& r : requests) {
        SCOPED_TRACE(r.what);
        ids.push_back(c.NextId());
        EXPECT_EQ(r.send(ids.back()), -1);
    }
    ASSERT_TRUE(front->Start(port));
    ASSERT_TRUE(c.LogIn());
    CThostFtdcQryTradingAccountField q {};
    ctpwire::SetText(q.BrokerID, kBroker);
    ctpwire::SetText(q.InvestorID, kUser);
    EXPECT_EQ(c.Query([&](int id) { return c.api->ReqQryTradingAccount(&q, id); }).size(), 1u);
    for (int id : ids) EXPECT_TRUE(c.spi.Answers(id).empty()) << id;
    EXPECT_TRUE(front->Book().FindAccount(kBroker, kUser)->orders.empty());
}

// A front that starts its flows afresh (a simulator started again) is not resumed from the
// old front's places: its returns all arrive.
TEST_F(CtpLinkTest, RestartedFrontsFlowsArriveInFull) {
    StartFront();
    {
        CtpClient& c = NewClient();
        c.Start(front->Port());
        ASSERT_TRUE(c.LogIn());
        Buy(c, 1);
        Buy(c, 2);
        ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") == 2; }));
        clients.clear();
    }
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port());
    ASSERT_TRUE(c.LogIn());
    Buy(c, 1);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") == 1; }));
}

// Fronts started one after another on one trading day (seconds apart) never give the same
// session, order number, exchange number or trade number: a client whose book of the day holds
// the earlier front's orders tells them apart from the new ones, whose references start at 1
// again.
TEST_F(CtpLinkTest, FrontsStartedAgainOnOneDayRepeatNoSessionOrNumber) {
    std::set<std::string> seen;
    for (int start = 0; start < 3; ++start) {
        platform::AdvanceFakeClock(5000);
        StartFront();
        CtpClient& c = NewClient("restart" + std::to_string(start));
        c.Start(front->Port());
        ASSERT_TRUE(c.LogIn());
        Buy(c, 1);
        ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") == 1; }));
        const auto trade = c.spi.Events("OnRtnTrade")[0].As<CThostFtdcTradeField>();
        for (const std::string& number : { "session " + std::to_string(SessionOf(c)), "local " + ctpwire::Text(trade.OrderLocalID),
                                           "exchange " + ctpwire::Text(trade.OrderSysID), "trade " + ctpwire::Text(trade.TradeID) })
            EXPECT_TRUE(seen.insert(number).second) << number;
        clients.clear();
    }
}

TEST_F(CtpLinkTest, SilentFrontIsWarnedAboutAndLeft) {
    config.nHeartbeatSeconds = 1;
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port());
    ASSERT_TRUE(c.LogIn());
    front->SetSilent(true);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == 1; }, 8000));
    EXPECT_EQ(c.spi.Count("OnHeartBeatWarning"), 1);
    EXPECT_EQ(c.spi.Events("OnFrontDisconnected")[0].value, 0x2001);
    front->SetSilent(false);
    ASSERT_TRUE(WaitFor([&] { return c.Up(); }));
}

// One query at a time, and no more a second than the front allows.
TEST_F(CtpLinkTest, QueriesAreHeldToTheFrontsLimits) {
    config.nQueriesPerSecond = 2;
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port());
    ASSERT_TRUE(c.LogIn());
    CThostFtdcQryTradingAccountField q {};
    ctpwire::SetText(q.BrokerID, kBroker);
    ctpwire::SetText(q.InvestorID, kUser);
    ASSERT_EQ(c.api->ReqQryTradingAccount(&q, 10), 0);
    EXPECT_EQ(c.api->ReqQryTradingAccount(&q, 11), -2);
    // Orders are no queries: they go while one is in flight.
    CThostFtdcInputOrderField order = LimitOrder(Rebar().id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, RebarPrice(), 1, 1);
    EXPECT_EQ(c.api->ReqOrderInsert(&order, 12), 0);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Answered(10); }));
    ASSERT_EQ(c.api->ReqQryTradingAccount(&q, 13), 0);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Answered(13); }));
    EXPECT_EQ(c.api->ReqQryTradingAccount(&q, 14), -3);
    // A second on, the next one goes.
    int result = -3;
    ASSERT_TRUE(WaitFor([&] { return (result = c.api->ReqQryTradingAccount(&q, 15)) == 0; }, 3000));
    ASSERT_TRUE(WaitFor([&] { return c.spi.Answered(15); }));
    EXPECT_EQ(c.spi.Answers(15).back().errorId, 0);
}

// The name server names the front; the library then trades through it.
TEST_F(CtpLinkTest, NameServerNamesTheFront) {
    StartFront();
    CtpClient& c = NewClient();
    c.api = CThostFtdcTraderApi::CreateFtdcTraderApi(FlowFolder("a").c_str());
    c.api->RegisterSpi(&c.spi);
    CThostFtdcFensUserInfoField fens {};
    ctpwire::SetText(fens.BrokerID, kBroker);
    ctpwire::SetText(fens.UserID, kUser);
    fens.LoginMode = THOST_FTDC_LM_Trade;
    c.api->RegisterFensUserInfo(&fens);
    std::string address = "tcp://127.0.0.1:" + std::to_string(front->Port());
    c.api->RegisterNameServer(&address[0]);
    c.api->SubscribePrivateTopic(THOST_TERT_QUICK);
    c.api->SubscribePublicTopic(THOST_TERT_QUICK);
    c.api->Init();
    ASSERT_TRUE(c.LogIn());
    EXPECT_GE(front->SessionCount(), 2);  // the name query, then the front
}

// A front behind a SOCKS5 proxy with a user, as the address's proxy part names it.
TEST_F(CtpLinkTest, FrontThroughASocks5Proxy) {
    StartFront();
    rawsocket::Socks5Proxy proxy;
    CtpClient& c = NewClient();
    const std::string target = "127.0.0.1:" + std::to_string(front->Port());
    c.Start("tcp://" + target + " sock5://trader:s3cret@127.0.0.1:" + std::to_string(proxy.Port()));
    ASSERT_TRUE(c.LogIn());
    EXPECT_EQ(proxy.Seen(), "trader:s3cret " + target);
    EXPECT_EQ(proxy.Links(), 1);
}

// Frames that do not fit end that link, logged; the other clients go on.
TEST_F(CtpLinkTest, MalformedFramesCloseOnlyTheirLink) {
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port());
    ASSERT_TRUE(c.LogIn());
    ctpwire::HelloBody hello {};
    hello.version = ctpwire::kVersion;
    CThostFtdcInputOrderField order {};
    std::vector<uint8_t> oversized = ctpwire::EncodeControl(ctpwire::kHeartbeat, nullptr, 0);
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(oversized.data() + 4, &huge, 4);
    std::vector<uint8_t> wrongSize = ctpwire::EncodeFrame(ctpwire::RequestKind(ctpwire::api::ReqOrderInsert), 1, 0, 0, 0, nullptr, &order,
                                                          sizeof(order) - 8);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool hello;  // sent after a proper hello
    } cases[] = {
        { "garbage", std::vector<uint8_t>(64, 0x5A), false },
        { "a body of 2 GB", oversized, false },
        { "an order cut short", wrongSize, true },
        { "a request before the hello", ctpwire::EncodeFrame(ctpwire::RequestKind(ctpwire::api::ReqOrderInsert), 1, 0, 0, 0, nullptr, &order, sizeof(order)), false },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const size_t logged = front->LogLines().size();
        const int fd = RawLink();
        ASSERT_GE(fd, 0);
        if (k.hello) {
            ASSERT_TRUE(rawsocket::SendAll(fd, ctpwire::EncodeControl(ctpwire::kHello, &hello, sizeof(hello))));
        }
        ASSERT_TRUE(rawsocket::SendAll(fd, k.bytes));
        // The front closes the link: reading ends (after the welcome, if one was owed).
        EXPECT_TRUE(WaitFor([&] { return rawsocket::PeerClosed(fd); }));
        rawsocket::Close(fd);
        bool explained = false;
        for (size_t i = logged; i < front->LogLines().size(); ++i) {
            explained |= front->LogLines()[i].find("the link is closed") != std::string::npos;
        }
        EXPECT_TRUE(explained);
    }
    // The client's link is untouched.
    EXPECT_EQ(c.spi.Count("OnFrontDisconnected"), 0);
    CThostFtdcQryTradingAccountField q {};
    ctpwire::SetText(q.BrokerID, kBroker);
    ctpwire::SetText(q.InvestorID, kUser);
    EXPECT_EQ(c.Query([&](int id) { return c.api->ReqQryTradingAccount(&q, id); }).size(), 1u);
}

// Requests from several threads at once, more than the link's socket takes while the front reads
// nothing, reach the front whole and each thread's in its order: a request goes out on its
// caller's thread when nothing waits before it; the rest of one the socket cut short, and those
// behind it, go once the socket takes more.
TEST_F(CtpLinkTest, RequestsTheSocketCannotTakeYetFollowInOrder) {
    int port = 0;
    const int listener = rawsocket::Listen(port);
    ASSERT_GE(listener, 0);
    CtpClient& c = NewClient();
    c.Start((UINT)port);
    const int fd = rawsocket::Accept(listener, 5000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(rawsocket::ReceiveExact(fd, sizeof(ctpwire::FrameHeader) + sizeof(ctpwire::HelloBody), 5000));
    ASSERT_TRUE(rawsocket::SendAll(fd, WelcomeFrame()));
    ASSERT_TRUE(WaitFor([&] { return c.Up(); }));

    constexpr int kThreads = 4, kEach = 5000;  // 8 MB of requests
    std::atomic<int> unsent { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 1; i <= kEach; ++i) {
                CThostFtdcInputOrderField o = LimitOrder("rb2605", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 3000, 1, t * kEach + i);
                if (c.api->ReqOrderInsert(&o, t * kEach + i) != 0) ++unsent;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(unsent.load(), 0);
    std::vector<uint8_t> bytes;
    const size_t frame = sizeof(ctpwire::FrameHeader) + sizeof(CThostFtdcInputOrderField);
    ASSERT_TRUE(rawsocket::ReceiveExact(fd, kThreads * kEach * frame, 20000, &bytes));
    ctpwire::FrameReader reader;
    reader.Feed(bytes.data(), bytes.size());
    ctpwire::Frame f;
    std::string error;
    std::vector<int> last;  // each thread's request seen last
    for (int t = 0; t < kThreads; ++t) last.push_back(t * kEach);
    int frames = 0, outOfTurn = 0;
    while (reader.Next(f, error) == ctpwire::FrameReader::kFrame) {
        ++frames;
        ASSERT_EQ(f.header.kind, ctpwire::RequestKind(ctpwire::api::ReqOrderInsert));
        const int id = f.header.requestId, t = (id - 1) / kEach;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        outOfTurn += id == last[t] + 1 ? 0 : 1;
        last[t] = id;
    }
    EXPECT_EQ(frames, kThreads * kEach);
    EXPECT_EQ(outOfTurn, 0);
    EXPECT_TRUE(c.Up());
    c.Release();
    rawsocket::Close(fd);
    rawsocket::Close(listener);
}

// A front that sends what does not fit is left with the reason for it, and the library goes
// on trying.
TEST_F(CtpLinkTest, LibraryLeavesAFrontThatSendsBadFrames) {
    int port = 0;
    const int listener = rawsocket::Listen(port);
    ASSERT_GE(listener, 0);
    CtpClient& c = NewClient();
    c.Start((UINT)port);

    const auto welcomeFrame = WelcomeFrame();
    CThostFtdcOrderField order {};
    // A return whose body is longer than it says, and an order return without its record.
    std::vector<uint8_t> bad = ctpwire::EncodeFrame(ctpwire::CallbackKind(ctpwire::spi::OnRtnOrder), 0, 0, 1, 1, nullptr, &order, 100);
    const std::vector<uint8_t> badFrames[] = { bad, ctpwire::EncodeControl(ctpwire::CallbackKind(ctpwire::spi::OnRtnOrder), nullptr, 0) };
    int round = 0;
    for (const auto& frame : badFrames) {
        SCOPED_TRACE(round);
        const int fd = rawsocket::Accept(listener, 5000);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(rawsocket::ReceiveExact(fd, sizeof(ctpwire::FrameHeader) + sizeof(ctpwire::HelloBody), 5000));
        ASSERT_TRUE(rawsocket::SendAll(fd, welcomeFrame));
        ASSERT_TRUE(rawsocket::SendAll(fd, frame));
        ++round;
        ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == round; }));
        EXPECT_EQ(c.spi.Events("OnFrontDisconnected").back().value, 0x2003);
        rawsocket::Close(fd);
    }
    EXPECT_EQ(c.spi.Count("OnFrontConnected"), 2);
    EXPECT_EQ(c.spi.Count("OnRtnOrder"), 0);
    c.Release();
    rawsocket::Close(listener);
}

// A resting order fills by the control while its program is away, at its own price and whole:
// the program that comes back finds the fill among the returns it missed.
TEST_F(CtpLinkTest, TheFillControlFillsARestingOrderWhileItsProgramIsAway) {
    StartFront();
    CtpClient& c = NewClient("f");
    c.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(c.LogIn());
    const double price = RebarPrice() - 50 * Rebar().Tick();
    CThostFtdcInputOrderField order = LimitOrder(Rebar().id, THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, price, 3, 1);
    ASSERT_EQ(c.api->ReqOrderInsert(&order, c.NextId()), 0);
    ASSERT_TRUE(WaitFor([&] { return Statuses(c, 1, SessionOf(c), "1").size() == 2; }));
    c.Release();

    EXPECT_EQ(front->Control("fill 9999 10001"), "ok filled 1");
    EXPECT_EQ(front->Control("fill 9999 10001"), "ok filled 0");  // nothing works any more
    EXPECT_EQ(front->Control("fill 9999 99999").rfind("error", 0), 0u);
    CtpClient& again = NewClient("f");
    again.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(again.LogIn());
    ASSERT_TRUE(WaitFor([&] { return again.spi.Count("OnRtnTrade") == 1; }));
    const auto trade = again.spi.Events("OnRtnTrade")[0].As<CThostFtdcTradeField>();
    EXPECT_EQ(trade.Price, price);
    EXPECT_EQ(trade.Volume, 3);
    EXPECT_EQ(again.spi.Events("OnRtnOrder").back().As<CThostFtdcOrderField>().OrderStatus, THOST_FTDC_OST_AllTraded);
    EXPECT_NE(front->Control("help").find("fill BROKER USER"), std::string::npos);
}

// The next trading day's night session opens at the control: the front drops its links, and the
// programs that come back log in to the new day with its flows from their start.
TEST_F(CtpLinkTest, TheNextDayControlOpensTheNextTradingDay) {
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(c.LogIn());
    const std::string day = c.api->GetTradingDay();
    Buy(c, 1);
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnRtnTrade") == 1; }));

    const std::string answer = front->Control("nextday");
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == 1; }));
    ASSERT_TRUE(c.LogIn());
    const std::string next = c.api->GetTradingDay();
    EXPECT_GT(next, day);
    EXPECT_EQ(answer, "ok day " + next);
    EXPECT_EQ(front->Book().TradingDay(), next);
    // The day's lots are older lots now, and the new day's flow starts empty.
    const BrokerAccount& a = *front->Book().FindAccount(kBroker, kUser);
    ASSERT_EQ(a.positions.size(), 1u);
    EXPECT_EQ(a.positions[0].ydLots, 1);
    EXPECT_TRUE(a.trades.empty());
    // The clock reaching the night of the old day does not move it a second time.
    platform::AdvanceFakeClock(11 * 3600 * 1000);
    front->Step();
    EXPECT_EQ(front->Book().TradingDay(), next);
    EXPECT_NE(front->Control("help").find("nextday"), std::string::npos);
}

// The day control makes the front answer a chosen trading day, an earlier one too (a front that
// has not rolled over yet), without a restart: the links drop and the programs that come back log
// in to that day. The clock moves it no more, and the next day opens after it.
TEST_F(CtpLinkTest, TheDayControlAnswersAChosenEarlierDay) {
    StartFront();
    CtpClient& c = NewClient();
    c.Start(front->Port(), THOST_TERT_RESUME);
    ASSERT_TRUE(c.LogIn());
    ASSERT_GT(std::string(c.api->GetTradingDay()), "20240104");
    for (const char* bad : { "day 2024010", "day 20241301", "day 20240100", "day 2024O104", "day", "day 20260231", "day 20230229",
                             "day 20240431", "day 19691231" })
        EXPECT_EQ(front->Control(bad).rfind("error", 0), 0u) << bad;

    ASSERT_EQ(front->Control("day 20240104"), "ok day 20240104");
    ASSERT_TRUE(WaitFor([&] { return c.spi.Count("OnFrontDisconnected") == 1; }));
    ASSERT_TRUE(c.LogIn());
    EXPECT_EQ(std::string(c.api->GetTradingDay()), "20240104");
    platform::AdvanceFakeClock(30 * 3600 * 1000);
    front->Step();
    EXPECT_EQ(front->Book().TradingDay(), "20240104");
    EXPECT_EQ(front->Control("nextday"), "ok day 20240105");
    EXPECT_NE(front->Control("help").find("day YYYYMMDD"), std::string::npos);
}

// With a day file the front keeps the latest trading day it opened across its starts, so that a
// program folder's book is never ahead of it: started again it opens no earlier day, whatever day
// the control set since. Without the file it opens the clock's day.
TEST_F(CtpLinkTest, AFrontStartedAgainWithItsDayFileOpensNoEarlierDay) {
    std::filesystem::create_directories(FlowFolder("kept"));
    config.dayPath = FlowFolder("kept") + "broker.day";
    StartFront();
    const std::string today = front->Book().TradingDay();
    const std::string answer = front->Control("nextday");
    ASSERT_EQ(answer.rfind("ok day ", 0), 0u) << answer;
    const std::string next = answer.substr(7);
    front.reset();
    StartFront();
    EXPECT_EQ(front->Book().TradingDay(), next);
    ASSERT_EQ(front->Control("day 20240104"), "ok day 20240104");
    front.reset();
    StartFront();
    EXPECT_EQ(front->Book().TradingDay(), next);
    config.dayPath.clear();
    front.reset();
    StartFront();
    EXPECT_EQ(front->Book().TradingDay(), today);
}

// The day moves only forward: a front on the calendar's last day has no next day to open and
// keeps the one it has, where the next day's text (nine digits) would compare before today's.
TEST_F(CtpLinkTest, TheNextDayControlNeverGoesBack) {
    std::filesystem::create_directories(FlowFolder("kept"));
    config.dayPath = FlowFolder("kept") + "broker.day";
    TempDir::Write(config.dayPath, "99991231\n");
    StartFront();
    ASSERT_EQ(front->Book().TradingDay(), "99991231");
    EXPECT_EQ(front->Control("nextday"), "error no trading day after 99991231");
    EXPECT_EQ(front->Book().TradingDay(), "99991231");
    EXPECT_EQ(TempDir::Read(config.dayPath), "99991231\n");
    EXPECT_EQ(front->Control("day 20240229"), "ok day 20240229");  // a leap day is a day
}

// A day file that holds no trading day is said and replaced by the day the front opens, and keeps
// the days from then on; left as it was, a text that is no day compares after every day.
class BadDayFileTest : public CtpLinkTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadDayFileTest, IsSaidAndReplaced) {
    std::filesystem::create_directories(FlowFolder("kept"));
    config.dayPath = FlowFolder("kept") + "broker.day";
    TempDir::Write(config.dayPath, GetParam());
    StartFront();
    const std::string today = front->Book().TradingDay();
    EXPECT_EQ(TempDir::Read(config.dayPath), today + "\n");
    const auto& lines = front->LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("holds no trading day") != std::string::npos; }));
    const std::string answer = front->Control("nextday");
    ASSERT_EQ(answer.rfind("ok day ", 0), 0u) << answer;
    EXPECT_EQ(TempDir::Read(config.dayPath), answer.substr(7) + "\n");
}
INSTANTIATE_TEST_SUITE_P(Texts, BadDayFileTest, ::testing::Values("", "hello\n", "99999999\n", "20260231\n", "2026061x\n"));

// The thread a connection was told on, as the kernel numbers it (numbers that are not given
// again soon, unlike a thread's handle).
class ThreadNotingSpi : public RecordingSpi {
public:
    std::atomic<long> thread { 0 };
    void OnFrontConnected() override {
        thread = syscall(SYS_gettid);
        RecordingSpi::OnFrontConnected();
    }
};

// A released API's thread serves the next API made, while two APIs at once have one each.
TEST_F(CtpLinkTest, AReleasedApisThreadServesTheNextApi) {
    StartFront();
    std::string address = "tcp://127.0.0.1:" + std::to_string(front->Port());
    auto start = [&](ThreadNotingSpi& spi, const std::string& flow) {
        std::filesystem::create_directories(FlowFolder(flow));
        CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(FlowFolder(flow).c_str());
        api->RegisterSpi(&spi);
        api->RegisterFront(&address[0]);
        api->Init();
        EXPECT_TRUE(WaitFor([&] { return spi.thread != 0; })) << flow;
        return api;
    };
    ThreadNotingSpi spis[4];
    start(spis[0], "a")->Release();
    start(spis[1], "b")->Release();
    CThostFtdcTraderApi* third = start(spis[2], "c");
    CThostFtdcTraderApi* fourth = start(spis[3], "d");
    EXPECT_EQ(spis[1].thread, spis[0].thread);
    EXPECT_EQ(spis[2].thread, spis[0].thread);
    EXPECT_NE(spis[3].thread, spis[2].thread);
    third->Release();
    fourth->Release();
}

}  // namespace
