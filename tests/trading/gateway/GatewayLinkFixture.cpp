/*
 * Runs a gateway link against a simulator on loopback and records what passes at both ends.
 * Sockets made by the link note the result of each send, while a test window receives the link's
 * messages, keeps their contents and hands packets and closes to optional handlers. Setup prepares
 * the clock, key, simulator and window before the link that depends on them, and teardown removes
 * the link first. The helpers run the event loop on the test's own thread, so messages arrive only
 * while a test pumps.
 */
#include "tests/trading/gateway/GatewayLinkFixture.h"

#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "trading/gateway/GatewayEnvelope.h"

namespace {

// The vector belongs to the link that makes the socket and is only borrowed here, so it must
// outlive the socket's last send.
class CWatchedSocket : public CGatewayLinkSocket {
public:
    CWatchedSocket(CGatewayLink* pLink, std::vector<int>* pSends) : CGatewayLinkSocket(pLink), m_pSends(pSends) {}
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override {
        int n = CGatewayLinkSocket::Send(lpBuf, nBufLen, nFlags);
        // The result is recorded, not the length asked for, so a short or failed send shows as
        // what it was.
        m_pSends->push_back(n);
        return n;
    }

private:
    std::vector<int>* m_pSends;
};

}  // namespace

bool CTestBarWnd::Create() { return CreateEx(0, nullptr, "bar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE; }

LRESULT CTestBarWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GATEWAY_PACKET: {
        auto& d = *(GatewayDelivery*)lParam;
        // The bytes are copied before the handler runs, because it may take the buffer out of the
        // delivery or delete the link. The return value then tells the two apart: 0 while the
        // buffer is still there, 1 once it was taken.
        packets.push_back(Packet { wParam, std::vector<BYTE>(d.pPacket.get(), d.pPacket.get() + d.nLength), d.nReceived });
        if (onPacket) onPacket(d);
        return d.pPacket ? 0 : 1;
    }
    case WM_GATEWAY_SEND: {
        auto* link = (CGatewayLink*)lParam;
        ++nSendPosts;
        // Each post handled takes one off the count, so it is back at 0 when none is under way.
        --link->m_nPostedSends;
        link->OnSend();
        return 0;
    }
    case WM_GATEWAY_STATUS:
        ++nStatus;
        statusWParams.push_back(wParam);
        return 0;
    case WM_GATEWAY_CLOSED:
        ++nClosed;
        closedWParams.push_back(wParam);
        // The handler comes last, since it may delete the link and may read the wParam just
        // stored.
        if (onClosed) onClosed((CGatewayLink*)lParam);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

std::unique_ptr<CGatewayLinkSocket> CWatchedLink::NewSocket() {
    ++nSockets;
    return std::make_unique<CWatchedSocket>(this, &sends);
}

// A failed assertion returns from here at once and leaves the link null, so teardown has to cope
// with a setup that stopped halfway.
void GatewayLinkTest::SetUp() {
    platform::EnsureApplication();
    platform::SetFakeClock(1700000000, 1000);
    g_LogPath = (dir / "log.txt").c_str();
    g_ProxyKind = 0;
    ASSERT_TRUE(SetGatewayKey("Tq3#Lw8z"));
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(bar.Create());
    MakeLink();
}

void GatewayLinkTest::TearDown() {
    // The link holds the bar's window handle, so it goes while that window still exists.
    link.reset();
    sim.Stop();
    bar.DestroyWindow();
    SetGatewayKey("");
    g_ProxyKind = 0;
    platform::UseRealClock();
}

void GatewayLinkTest::MakeLink() {
    link = std::make_unique<CWatchedLink>();
    // The handle is copied now, so the bar's window must have been created before.
    link->m_hTradeBar = bar.m_hWnd;
    link->m_nAccountSlot = 3;
    link->m_nAccountKey = 0x1234;
    link->m_nServerIndex = 0;
    link->m_strHello1 = "hello-one";
    link->m_strHello2 = "hello-two";
}

void GatewayLinkTest::ConnectAndGreet(UINT nPort) {
    // Counting first makes a second connection wait for its own hello: with one already logged,
    // the wait ends at two.
    int hellos = sim.Count(GatewaySimLogEntry::kHello);
    ASSERT_EQ(link->Connect("127.0.0.1", nPort ? nPort : sim.Port(), ""), 1);
    ASSERT_TRUE(Pump([&] { return sim.Count(GatewaySimLogEntry::kHello) > hellos; }));
    ASSERT_EQ(link->m_nState, CGatewayLink::kConnected);
}

bool GatewayLinkTest::Pump(const std::function<bool()>& done, int timeoutMs) { return platform::PumpUntil(done, timeoutMs); }

void GatewayLinkTest::PumpFor(int ms) {
    // The condition never holds, so the loop runs for the whole timeout.
    platform::PumpUntil([] { return false; }, ms);
}

void GatewayLinkTest::AdvanceSeconds(int n) {
    // Stepping second by second lets the loop handle what falls due in between, which a single
    // jump of n seconds would not.
    for (int i = 0; i < n; ++i) {
        platform::AdvanceFakeClock(1000);
        platform::ProcessPendingEvents(0);
    }
}

void GatewayLinkTest::UseProxy(int nKind, UINT nPort, const char* pszUser, const char* pszPassword) {
    g_ProxyKind = nKind;
    g_ProxyAddress = "127.0.0.1";
    g_ProxyPort = (int)nPort;
    g_ProxyUser = pszUser;
    g_ProxyPassword = pszPassword;
}

std::string GatewayLinkTest::LogText() const { return TempDir::Read(dir / "log.txt"); }

std::vector<BYTE> Frame(const std::vector<BYTE>& payload) {
    // The header's room is made first and its length field counts the payload alone. A 3000-byte
    // payload thus travels as 3007 bytes, and an empty one as a bare header.
    std::vector<BYTE> out(kFrameHeaderSize);
    WriteFrameHeader(out.data(), (DWORD)payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<BYTE> Frame(const std::string& payload) { return Frame(Bytes(payload)); }

std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
