// The gateway link's framing, send pump, hello and timing rules, against the gateway simulator.
#include <thread>

#include "platform/core/Clock.h"
#include "tests/trading/gateway/GatewayLinkFixture.h"
#include "trading/gateway/GatewayEnvelope.h"
#include "trading/gateway/GatewayLinkBin.h"
#include "trading/gateway/MachineKey.h"

namespace {

struct ReceiveCase {
    const char* name;
    std::vector<std::vector<BYTE>> chunks;  // sent with a pause between them
    std::vector<std::string> delivered;
    int frames;  // empty ones included
    int alive;
};

class GatewayReceiveTest : public GatewayLinkTest, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(GatewayReceiveTest, FindsEveryFrameAndAliveByteInTheStream) {
    const ReceiveCase& c = GetParam();
    ConnectAndGreet();
    for (const auto& chunk : c.chunks) {
        sim.LastSession()->SendRaw(chunk);
        PumpFor(30);
    }
    ASSERT_TRUE(Pump([&] { return bar.packets.size() >= c.delivered.size(); }));
    PumpFor(30);
    std::vector<std::string> got;
    for (const auto& p : bar.packets) {
        got.emplace_back(p.bytes.begin(), p.bytes.end());
        EXPECT_EQ(p.wParam, MAKEWPARAM(3, 0x1234));
        EXPECT_EQ(p.nReceived, (int)p.bytes.size());
    }
    EXPECT_EQ(got, c.delivered);
    int payload = 0;
    for (const auto& d : c.delivered) payload += (int)d.size();
    EXPECT_EQ(link->m_nMessagesReceived, c.frames + c.alive);
    EXPECT_EQ(link->m_nBytesReceived, payload + c.alive);
    EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
}

std::vector<BYTE> Part(const std::vector<BYTE>& v, size_t from, size_t to) {
    return std::vector<BYTE>(v.begin() + (ptrdiff_t)from, v.begin() + (ptrdiff_t)std::min(to, v.size()));
}

const std::vector<BYTE> kHelloWorld = Frame("hello world");
const std::string kBig(3000, 'b');

INSTANTIATE_TEST_SUITE_P(Streams, GatewayReceiveTest, ::testing::Values(
    ReceiveCase{"alive", {Concat({{0xFB}, Frame("abc")})}, {"abc"}, 1, 1},
    ReceiveCase{"garbage", {Concat({{0x00}, Frame("abc")})}, {"abc"}, 1, 0},
    // A header whose complement does not match is searched again from its second byte.
    ReceiveCase{"badheader", {Concat({{0xFD, 0x00, 0x00, 0x03, 0, 0, 0}, Frame("abc")})}, {"abc"}, 1, 0},
    ReceiveCase{"split", {Part(kHelloWorld, 0, 4), Part(kHelloWorld, 4, 9), Part(kHelloWorld, 9, 99)},
                {"hello world"}, 1, 0},
    ReceiveCase{"merged", {Concat({Frame("one"), {0xFB}, Frame("two")})}, {"one", "two"}, 2, 1},
    ReceiveCase{"large", {Frame(kBig)}, {kBig}, 1, 0},
    // An empty frame counts as heard and carries nothing.
    ReceiveCase{"empty", {Concat({Frame(""), Frame("x")})}, {"x"}, 2, 0}),
    [](const ::testing::TestParamInfo<ReceiveCase>& info) { return std::string(info.param.name); });

TEST_F(GatewayLinkTest, AnOversizedLengthClosesTheLinkWithoutTakingTheMemory) {
    ConnectAndGreet();
    std::vector<BYTE> header(kFrameHeaderSize);
    WriteFrameHeader(header.data(), (2u << 20) + 5);
    sim.LastSession()->SendRaw(Concat({header, Bytes("more")}));
    ASSERT_TRUE(Pump([&] { return bar.nClosed == 1; }));
    EXPECT_EQ(link->m_nState, CGatewayLink::kClosed);
    EXPECT_EQ(link->m_nConnectResult, 1);
    EXPECT_TRUE(bar.packets.empty());
    EXPECT_NE(LogText().find("Gateway frame of 2097157 bytes refused"), std::string::npos);
}

TEST_F(GatewayLinkTest, AnEnvelopeIsDeliveredPlainAndABrokenOneIsDropped) {
    ConnectAndGreet();
    std::vector<BYTE> env = MakeGatewayEnvelope("confirmed", 9, "24681357");
    std::vector<BYTE> broken = env;
    broken[20] ^= 1;
    sim.LastSession()->SendRaw(Concat({Frame(broken), Frame(env)}));
    ASSERT_TRUE(Pump([&] { return !bar.packets.empty(); }));
    PumpFor(30);
    ASSERT_EQ(bar.packets.size(), 1u);
    EXPECT_EQ(bar.packets[0].bytes, Concat({Bytes("confirmed"), std::vector<BYTE>(7, 0)}));
    EXPECT_EQ(link->m_nMessagesReceived, 2);  // the broken one still counts as heard
    EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
}

// A handler that runs a loop of its own gets the readable notifications of that time once it
// returns; one that deletes the link leaves the walk at once.
TEST_F(GatewayLinkTest, AMessageHandlerMayPumpTheLoopOrDeleteTheLink) {
    ConnectAndGreet();
    bar.onPacket = [&](GatewayDelivery& d) {
        if (d.pPacket[0] != 'A') return;
        sim.LastSession()->SendFrame(Bytes("B"));
        PumpFor(100);
    };
    sim.LastSession()->SendFrame(Bytes("A"));
    ASSERT_TRUE(Pump([&] { return bar.packets.size() == 2; }));
    EXPECT_EQ(bar.packets[1].bytes, Bytes("B"));

    bar.onPacket = [&](GatewayDelivery& d) {
        if (d.pPacket[0] == 'C') link.reset();
    };
    sim.LastSession()->SendRaw(Concat({Frame("C"), Frame("D")}));
    ASSERT_TRUE(Pump([&] { return !link; }));
    PumpFor(50);
    EXPECT_EQ(bar.packets.size(), 3u);
    MakeLink();
}

TEST_F(GatewayLinkTest, AMessageLeavesInPiecesOfAtMost1024Bytes) {
    ConnectAndGreet();
    link->sends.clear();
    std::vector<BYTE> message(3000, 'm');
    ASSERT_EQ(link->Send(message.data(), (int)message.size()), 1);
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kFrame) == 1; }));
    EXPECT_EQ(link->sends, (std::vector<int> { 1024, 1024, 959 }));
    EXPECT_EQ(sim.Of(GatewaySimLogEntry::kFrame)[0], message);
}

TEST_F(GatewayLinkTest, FramesQueuedBeforeTheConnectionFollowTheHelloAndTheQueueHasALimit) {
    ASSERT_EQ(link->Connect("127.0.0.1", sim.Port(), ""), 1);
    ASSERT_EQ(link->m_nState, CGatewayLink::kConnecting);
    for (int i = 0; i <= CGatewayLink::kMaxQueued; ++i) ASSERT_EQ(link->Send("q", 1), 1) << i;
    EXPECT_EQ(link->Send("q", 1), 0);
    EXPECT_EQ(link->Send("q", -1), 0);
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kFrame) >= 2; }));
    EXPECT_EQ(sim.Count(GatewaySimLogEntry::kHello), 1);
    EXPECT_EQ(sim.Log()[1].kind, GatewaySimLogEntry::kHello);  // after the connect, before any frame
    EXPECT_EQ(sim.Of(GatewaySimLogEntry::kFrame)[0], Bytes("q"));
}

TEST_F(GatewayLinkTest, ASendFromAnotherThreadIsPumpedThroughTheBarsWindow) {
    ConnectAndGreet();
    int result = 0;
    std::thread worker([&] { result = link->Send("from a worker", 13); });
    worker.join();
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kFrame) == 1; }));
    EXPECT_EQ(bar.nSendPosts, 1);
    EXPECT_EQ(link->m_nPostedSends, 0);
    EXPECT_EQ(sim.Of(GatewaySimLogEntry::kFrame)[0], Bytes("from a worker"));
}

TEST_F(GatewayLinkTest, AClosedLinkRefusesAndTellsTheBarOnce) {
    EXPECT_EQ(link->Send("x", 1), 0);
    ConnectAndGreet();
    EXPECT_EQ(bar.nStatus, 1);
    EXPECT_EQ(bar.statusWParams[0], MAKEWPARAM(3, 0x1234));
    EXPECT_EQ(link->m_nConnectResult, 5);
    link->OnClose();
    PumpFor(30);
    EXPECT_EQ(bar.nClosed, 1);
    EXPECT_EQ(link->m_nConnectResult, 1);
    EXPECT_EQ(link->Send("x", 1), 0);
    ASSERT_TRUE(Pump([&] { return sim.OpenSessions() == 0; }));

    // The gateway's close is reported the same way.
    link->m_tLastAttempt = 0;
    ConnectAndGreet();
    sim.DropLinks();
    ASSERT_TRUE(Pump([&] { return bar.nClosed == 2; }));
    EXPECT_EQ(link->m_nState, CGatewayLink::kClosed);
}

TEST(GatewayHelloTest, CarriesTheTextsTheFixedValuesTheAddressAndTheAdapter) {
    std::vector<BYTE> hello = BuildGatewayHello("AB", "xyz", "C0A8010A", "A0B1C2D3E4F5");
    std::vector<BYTE> expected = Concat({{10, 2, 0}, Bytes("AB"), {3, 0}, Bytes("xyz"), {27, 0, 0, 0, 1, 0},
                                         Bytes("C0A8010A A0B1C2D3E4F5"), {0}});
    EXPECT_EQ(hello, expected);
    // A failed adapter lookup leaves the address out and sends a blank for the adapter.
    EXPECT_EQ(BuildGatewayHello("", "", "", " "), Concat({{10, 0, 0, 0, 0, 27, 0, 0, 0, 1, 0}, Bytes("  "), {0}}));
}

TEST_F(GatewayLinkTest, TheHelloOpensEveryConnection) {
    ConnectAndGreet();
    const GatewayHello& h = sim.LastSession()->Hello();
    EXPECT_EQ(h.strText1, "hello-one");
    EXPECT_EQ(h.strText2, "hello-two");
    char mac[40];
    if (GetAdapterMacForIp("127.0.0.1", mac) == 0) {
        EXPECT_EQ(h.strIpHex, "7F000001");
        EXPECT_EQ(h.strMac, mac);
    } else {
        EXPECT_EQ(h.strIpHex, "");
        EXPECT_EQ(h.strMac, " ");
    }
    EXPECT_EQ(link->m_nAttempts, 0);
}

// Attempts are a minute apart, except after a direct attempt's result; a clock set back does
// not hold the next attempt off for good.
TEST_F(GatewayLinkTest, ConnectionAttemptsFollowTheMinuteRule) {
    ASSERT_EQ(link->Connect("127.0.0.1", sim.Port(), ""), 1);
    EXPECT_EQ(link->Connect("127.0.0.1", sim.Port(), ""), 0);
    ASSERT_TRUE(Pump([&] { return link->m_nState == CGatewayLink::kConnected; }));
    EXPECT_EQ(link->m_tLastAttempt, 0);

    link->OnClose();
    EXPECT_TRUE(link->ReconnectDue());
    link->m_bClosing = 1;
    EXPECT_FALSE(link->ReconnectDue());
    link->m_bClosing = 0;

    time_t now = platform::Now();
    link->m_tLastAttempt = now + 100;
    EXPECT_TRUE(link->ReconnectDue());
    EXPECT_EQ(link->Connect("127.0.0.1", sim.Port(), ""), 0);
    EXPECT_EQ(link->m_tLastAttempt, now);
    AdvanceSeconds(60);
    EXPECT_FALSE(link->ReconnectDue());
    EXPECT_EQ(link->Connect("127.0.0.1", sim.Port(), ""), 1);

    // An empty entry uses up the attempt.
    link->m_tLastAttempt = 0;
    EXPECT_EQ(link->Connect("", sim.Port(), ""), 0);
    EXPECT_EQ(link->m_tLastAttempt, platform::Now());
}

TEST_F(GatewayLinkTest, ALinkThatHearsNothingFor90SecondsIsClosedAsAnyClose) {
    ConnectAndGreet();
    AdvanceSeconds(50);
    sim.LastSession()->SendRaw({0xFB});
    ASSERT_TRUE(Pump([&] { return link->m_nMessagesReceived == 1; }));
    AdvanceSeconds(40);
    link->CheckAlive();  // 90 s: not yet due
    AdvanceSeconds(1);
    link->CheckAlive();  // heard one alive byte since the start
    PumpFor(20);
    EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
    AdvanceSeconds(90);
    link->CheckAlive();
    EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
    AdvanceSeconds(1);
    link->CheckAlive();
    EXPECT_EQ(link->m_nState, CGatewayLink::kClosed);
    ASSERT_TRUE(Pump([&] { return bar.nClosed == 1; }));
    EXPECT_NE(LogText().find("silent for 90 s"), std::string::npos);
}

// The timer's step: a discarded link makes its account due; a link that is down is dialled again
// with its server entry as it reads now, under the account's words as they are now, and waits
// while its entry is gone.
TEST_F(GatewayLinkTest, TheTimerDialsALinkThatIsDownWithItsServerEntryAsItIsNow) {
    GatewayServer server { "127.0.0.1", sim.Port(), "new-one", "new-two" };
    EXPECT_TRUE(link->OnBarTimer(5, 0x4321, nullptr));
    EXPECT_EQ(link->nSockets, 0);
    ASSERT_TRUE(link->OnBarTimer(5, 0x4321, &server));
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kHello) == 1; }));
    EXPECT_EQ(sim.LastSession()->Hello().strText1, "new-one");
    EXPECT_EQ(sim.LastSession()->Hello().strText2, "new-two");
    ASSERT_TRUE(Pump([&] { return bar.nStatus == 1; }));
    EXPECT_EQ(bar.statusWParams[0], MAKEWPARAM(5, 0x4321));

    // Connected: only its liveness is checked.
    AdvanceSeconds(61);
    EXPECT_TRUE(link->OnBarTimer(5, 0x4321, &server));
    EXPECT_EQ(link->m_nState, CGatewayLink::kConnected);
    EXPECT_EQ(link->nSockets, 1);

    link->m_bClosing = 1;
    link->OnClose();
    AdvanceSeconds(61);
    EXPECT_FALSE(link->OnBarTimer(5, 0x4321, &server));
    EXPECT_EQ(link->nSockets, 1);
}

// Links let go of are closed at once, reported as detached, and deleted by their report.
TEST_F(GatewayLinkTest, TheBinDeletesALinkWhenItsCloseIsReported) {
    ConnectAndGreet();
    CGatewayLinkBin bin;
    CGatewayLink* pClosed = nullptr;
    bar.onClosed = [&](CGatewayLink* pLink) {
        if (LOWORD(bar.closedWParams.back()) == 0xFFFF && bin.Release(pLink)) pClosed = pLink;
    };
    CGatewayLink* pLink = link.get();
    bin.Add(std::move(link));
    EXPECT_FALSE(bin.IsEmpty());
    EXPECT_EQ(pLink->m_nState, CGatewayLink::kClosed);
    EXPECT_EQ(pLink->Send("late", 4), 0);
    ASSERT_TRUE(Pump([&] { return pClosed != nullptr; }));
    EXPECT_EQ(pClosed, pLink);
    EXPECT_EQ(bar.closedWParams, (std::vector<WPARAM> { MAKEWPARAM(0xFFFF, 0x1234) }));
    EXPECT_TRUE(bin.IsEmpty());
    EXPECT_FALSE(bin.Release(pLink));
    ASSERT_TRUE(Pump([&] { return sim.OpenSessions() == 0; }));

    // A link still waiting when the bin goes is deleted with it.
    MakeLink();
    ConnectAndGreet();
    bar.onClosed = nullptr;
    {
        CGatewayLinkBin last;
        last.Add(std::move(link));
    }
    PumpFor(30);
    MakeLink();
}

}  // namespace
