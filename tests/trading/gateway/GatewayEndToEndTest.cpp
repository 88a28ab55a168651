// The link and the gateway simulator end to end: greeted directly and through every proxy kind,
// an enciphered message echoed back enciphered, and a gateway gone silent left and dialled again
// by the bar timer's rules.
#include "platform/core/Clock.h"
#include "tests/link/TestProxy.h"
#include "tests/trading/gateway/GatewayLinkFixture.h"

namespace {

struct RouteCase {
    const char* name;
    int proxyKind;  // 0 direct
    const char* host;
    const char* user;
};
class GatewayRouteTest : public GatewayLinkTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(GatewayRouteTest, GreetsTheGatewayAndGetsItsEnvelopeBack) {
    const RouteCase& c = GetParam();
    std::unique_ptr<CTestProxy> proxy;
    if (c.proxyKind) {
        TestProxyConfig config;
        config.kind = c.proxyKind;
        config.user = c.user;
        config.password = "secret";
        proxy = std::make_unique<CTestProxy>(config);
        ASSERT_TRUE(proxy->Start());
        UseProxy(c.proxyKind, proxy->Port(), c.user, "secret");
    }
    ASSERT_EQ(link->Connect(c.host, sim.Port(), ""), 1);
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kHello) == 1; }));
    EXPECT_EQ(sim.Count(GatewaySimLogEntry::kBadHello), 0);
    EXPECT_EQ(sim.LastSession()->Hello().strText1, "hello-one");
    if (proxy) {
        EXPECT_EQ(proxy->Tunnels(), 1);
    }

    ASSERT_EQ(link->SendEnciphered("order 42", 8), 1);
    ASSERT_TRUE(Pump([&] { return !bar.packets.empty(); }));
    ASSERT_EQ(sim.Of(GatewaySimLogEntry::kEnvelope).size(), 1u);
    EXPECT_EQ(sim.Of(GatewaySimLogEntry::kEnvelope)[0], Bytes("order 42"));
    EXPECT_EQ(bar.packets[0].bytes, Bytes("order 42"));
    EXPECT_EQ(bar.packets[0].wParam, MAKEWPARAM(3, 0x1234));
    EXPECT_NE(std::string(sim.LastSession()->SessionCode()), std::string(link->m_szSessionCode));
    EXPECT_EQ(bar.nStatus, 1);
    EXPECT_EQ(bar.nClosed, 0);
}
INSTANTIATE_TEST_SUITE_P(Routes, GatewayRouteTest, ::testing::Values(
    RouteCase{"Direct", 0, "127.0.0.1", ""},
    RouteCase{"Socks4", 1, "127.0.0.1", ""},
    RouteCase{"Socks4a", 1, "localhost", ""},
    RouteCase{"Socks5", 2, "localhost", ""},
    RouteCase{"Socks5User", 2, "127.0.0.1", "trader"},
    RouteCase{"HttpConnect", 3, "127.0.0.1", ""}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// The trade bar timer's step for one link, once a fake second, the loop running a little in each.
class GatewaySilenceTest : public GatewayLinkTest {
protected:
    void SetUp() override {
        GatewayLinkTest::SetUp();
        start = platform::Now();
    }
    void RunSeconds(int n) {
        for (int i = 0; i < n; ++i) {
            platform::AdvanceFakeClock(1000);
            GatewayServer server { "127.0.0.1", sim.Port(), "hello-one", "hello-two" };
            int sockets = link->nSockets;
            EXPECT_TRUE(link->OnBarTimer(3, 0x1234, &server));
            if (link->nSockets > sockets) attempts.push_back(Now());
            PumpFor(3);
        }
    }
    time_t Now() const { return platform::Now() - start; }

    time_t start { 0 };
    std::vector<time_t> attempts;
};

TEST_F(GatewaySilenceTest, ASilentGatewayIsLeftAfter90SecondsAndDialledAgain) {
    ConnectAndGreet();
    time_t lastHeard = 0;
    for (int i = 0; i < 200; ++i) {  // an alive byte every 20 s keeps the link
        if (i % 20 == 0) {
            // Heard within this fake second, however long the loop takes to read it.
            const int32_t heard = link->m_nMessagesReceived;
            sim.LastSession()->SendRaw({0xFB});
            ASSERT_TRUE(Pump([&] { return link->m_nMessagesReceived > heard; }));
            lastHeard = Now();
        }
        RunSeconds(1);
    }
    EXPECT_EQ(bar.nClosed, 0);
    EXPECT_EQ(sim.SessionCount(), 1);

    sim.SetSilent(true);
    while (bar.nClosed == 0 && Now() < 500) RunSeconds(1);
    ASSERT_EQ(bar.nClosed, 1);
    time_t closedAt = Now();
    // Checked every 90 s: a link is left between 90 and 180 s after the last byte it heard.
    EXPECT_GT(closedAt - lastHeard, 90);
    EXPECT_LE(closedAt - lastHeard, 181);
    // The direct attempt's result cleared its time: the next tick dials again.
    RunSeconds(1);
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kHello) == 2; }));
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_LE(attempts[0] - closedAt, 1);
    EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
}

// Through a proxy an attempt keeps its time: after the silent gateway is left, a refused attempt
// is followed by the next only a minute later.
TEST_F(GatewaySilenceTest, ThroughAProxyTheNextAttemptWaitsAMinute) {
    TestProxyConfig config;
    CTestProxy proxy(config);
    ASSERT_TRUE(proxy.Start());
    UseProxy(1, proxy.Port());
    sim.SetSilent(true);
    ConnectAndGreet();
    attempts.push_back(Now());

    proxy.Config().refuse = true;  // the next attempt is refused
    while (attempts.size() < 2 && Now() < 300) RunSeconds(1);
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(bar.nClosed, 1);
    EXPECT_EQ(attempts[1] - attempts[0], 92);  // left after more than 90 s, dialled at the next tick
    ASSERT_TRUE(Pump([&] { return link->m_nState == CGatewayLink::kClosed; }));

    proxy.Config().refuse = false;
    while (attempts.size() < 3 && Now() < 400) RunSeconds(1);
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[2] - attempts[1], 61);  // a minute after the refused one
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kHello) == 2; }));
}

}  // namespace
