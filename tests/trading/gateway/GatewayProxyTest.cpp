// The gateway link through SOCKS4, SOCKS4a, SOCKS5 and HTTP CONNECT proxies on loopback, and the
// refusals that leave it closed without a word to the bar.
#include "tests/link/TestProxy.h"
#include "tests/trading/gateway/GatewayLinkFixture.h"

namespace {

std::vector<BYTE> Port(UINT nPort) { return { (BYTE)(nPort >> 8), (BYTE)nPort }; }

class GatewayProxyTest : public GatewayLinkTest {
protected:
    // Starts the proxy, points the settings at it and connects the link to the simulator
    // through it under the given name.
    void ConnectThrough(TestProxyConfig config, const char* pszHost = "127.0.0.1", const char* pszUser = "",
                        const char* pszPassword = "") {
        proxy = std::make_unique<CTestProxy>(std::move(config));
        ASSERT_TRUE(proxy->Start());
        UseProxy(proxy->Config().kind, proxy->Port(), pszUser, pszPassword);
        ASSERT_EQ(link->Connect(pszHost, sim.Port(), ""), 1);
        ASSERT_EQ(link->m_nState, CGatewayLink::kProxyConnecting);
    }
    // The link gave up: closed, with nothing said to the bar and nothing but the negotiation
    // sent to the proxy.
    void ExpectRefused() {
        ASSERT_TRUE(Pump([&] { return link->m_nState == CGatewayLink::kClosed; }));
        PumpFor(50);
        EXPECT_EQ(bar.nStatus, 0);
        EXPECT_EQ(bar.nClosed, 0);
        EXPECT_TRUE(proxy->AfterRefusal().empty());
        EXPECT_EQ(sim.Count(GatewaySimLogEntry::kHello), 0);
        EXPECT_NE(LogText().find("Gateway proxy negotiation failed"), std::string::npos);
    }
    void ExpectGreeted() {
        ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kHello) == 1; }));
        EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
        EXPECT_EQ(link->m_nConnectResult, 1);  // only a direct connection sets it
        ASSERT_TRUE(Pump([&] { return bar.nStatus == 1; }));
    }

    std::unique_ptr<CTestProxy> proxy;
};

TEST_F(GatewayProxyTest, Socks4CarriesTheDottedAddress) {
    ConnectThrough({});
    ExpectGreeted();
    ASSERT_EQ(proxy->Requests().size(), 1u);
    EXPECT_EQ(proxy->Requests()[0], Concat({{4, 1}, Port(sim.Port()), {127, 0, 0, 1, 0}}));
}

TEST_F(GatewayProxyTest, Socks4aCarriesTheNameBehindAddressOne) {
    ConnectThrough({}, "localhost");
    ExpectGreeted();
    ASSERT_EQ(proxy->Requests().size(), 1u);
    EXPECT_EQ(proxy->Requests()[0], Concat({{4, 1}, Port(sim.Port()), {0, 0, 0, 1, 0}, Bytes("localhost"), {0}}));
}

TEST_F(GatewayProxyTest, Socks5WithoutAUserOffersNoAuthentication) {
    TestProxyConfig config;
    config.kind = 2;
    ConnectThrough(config, "localhost");
    ExpectGreeted();
    ASSERT_EQ(proxy->Requests().size(), 2u);
    EXPECT_EQ(proxy->Requests()[0], (std::vector<BYTE> { 5, 1, 0 }));
    EXPECT_EQ(proxy->Requests()[1], Concat({{5, 1, 0, 3, 9}, Bytes("localhost"), Port(sim.Port())}));
}

TEST_F(GatewayProxyTest, Socks5WithAUserSendsItAsRfc1929Says) {
    TestProxyConfig config;
    config.kind = 2;
    config.user = "trader";
    config.password = "pa55";
    ConnectThrough(config, "127.0.0.1", "trader", "pa55");
    ExpectGreeted();
    ASSERT_EQ(proxy->Requests().size(), 3u);
    EXPECT_EQ(proxy->Requests()[0], (std::vector<BYTE> { 5, 2, 2, 0 }));
    EXPECT_EQ(proxy->Requests()[1], Concat({{1, 6}, Bytes("trader"), {4}, Bytes("pa55")}));
    EXPECT_EQ(proxy->Requests()[2], Concat({{5, 1, 0, 1, 127, 0, 0, 1}, Port(sim.Port())}));
}

TEST_F(GatewayProxyTest, HttpConnectAsksInVersion10) {
    TestProxyConfig config;
    config.kind = 3;
    ConnectThrough(config);
    ExpectGreeted();
    ASSERT_EQ(proxy->Requests().size(), 1u);
    std::string expected = "CONNECT 127.0.0.1:" + std::to_string(sim.Port()) + " HTTP/1.0\r\nHost:127.0.0.1\r\n\r\n";
    EXPECT_EQ(proxy->Requests()[0], Bytes(expected));
}

// Replies that come a byte at a time are collected until they are whole.
TEST_F(GatewayProxyTest, AReplyInPiecesIsCollected) {
    TestProxyConfig config;
    config.kind = 2;
    config.splits = { 1 };
    config.splitPauseMs = 5;
    ConnectThrough(config);
    ExpectGreeted();
}

TEST_F(GatewayProxyTest, FramesQueuedDuringTheNegotiationWaitForTheTunnel) {
    TestProxyConfig config;
    config.kind = 2;
    ConnectThrough(config);
    ASSERT_EQ(link->Send("early", 5), 1);
    ExpectGreeted();
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kFrame) == 1; }));
    EXPECT_EQ(sim.Of(GatewaySimLogEntry::kFrame)[0], Bytes("early"));
    EXPECT_EQ(proxy->Requests().size(), 2u);  // the greeting and the connect request, nothing framed
}

TEST_F(GatewayProxyTest, BytesBehindTheProxyReplyAreTheGatewaysFirstFrame) {
    TestProxyConfig config;
    config.reply = Concat({{0, 0x5A, 0, 0, 0, 0, 0, 0}, Frame("first")});
    ConnectThrough(config);
    ASSERT_TRUE(Pump([&] { return !bar.packets.empty(); }));
    EXPECT_EQ(bar.packets[0].bytes, Bytes("first"));
    EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
}

struct RefusalCase {
    const char* name;
    int kind;
    const char* user;          // of the link's settings
    const char* password;
    std::string proxyUser;     // what the proxy demands
    int socks5Method;
    bool refuse;
    std::vector<BYTE> reply;
};
class GatewayProxyRefusalTest : public GatewayProxyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GatewayProxyRefusalTest, LeavesTheLinkClosedForTheTimer) {
    const RefusalCase& c = GetParam();
    TestProxyConfig config;
    config.kind = c.kind;
    config.user = c.proxyUser;
    config.password = "right";
    config.socks5Method = c.socks5Method;
    config.refuse = c.refuse;
    config.reply = c.reply;
    ConnectThrough(config, "127.0.0.1", c.user, c.password);
    ExpectRefused();
    EXPECT_FALSE(link->ReconnectDue());  // a proxied attempt keeps its time: a minute's wait
}
INSTANTIATE_TEST_SUITE_P(Proxies, GatewayProxyRefusalTest, ::testing::Values(
    RefusalCase{"Socks4Refused", 1, "", "", "", -1, true, {}},
    RefusalCase{"Socks4Garbage", 1, "", "", "", -1, false, {0, 0x5B, 0, 0, 0, 0, 0, 0}},
    // Without a user only "no authentication" was offered: a proxy that wants a password fails.
    RefusalCase{"Socks5ChoosesAMethodNotOffered", 2, "", "", "", 2, false, {}},
    RefusalCase{"Socks5NoAcceptableMethod", 2, "trader", "right", "trader", 0xFF, false, {}},
    RefusalCase{"Socks5WrongPassword", 2, "trader", "wrong", "trader", -1, false, {}},
    RefusalCase{"Socks5ConnectRefused", 2, "", "", "", -1, true, {}},
    RefusalCase{"HttpForbidden", 3, "", "", "", -1, true, {}},
    RefusalCase{"HttpAnswersIn11", 3, "", "", "", -1, false, Bytes("HTTP/1.1 200 Connection established\r\n\r\n")}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
