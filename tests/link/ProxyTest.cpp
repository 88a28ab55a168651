// Connecting through a proxy: each kind carries a real login to the station, every way a proxy
// can fail ends in VMN_FAILED, and the settings' limits and the protected password.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/DataProtection.h"
#include "tests/link/LinkFixture.h"
#include "tests/link/TestProxy.h"

namespace {

// High byte first, as the SOCKS messages carry it: port 1080 becomes 0x04, 0x38.
std::vector<BYTE> Port(UINT port) { return { (BYTE)(port >> 8), (BYTE)port }; }

TestProxyConfig ProxyOf(int kind, const std::string& user = "", const std::string& password = "") {
    TestProxyConfig c;
    c.kind = kind;
    c.user = user;
    c.password = password;
    return c;
}

// Host and port are passed twice so that one helper serves formats with one pair or two; arguments
// the format does not use are ignored.
std::string Fmt(const char* fmt, const std::string& host, UINT port) {
    CString s;
    s.Format(fmt, host.c_str(), (int)port, host.c_str(), (int)port);
    return s.str();
}

}  // namespace

// Gives each test its own config directory and writes the client's proxy settings. The two Expect
// helpers hold the checks shared by working and failing proxies. Their ASSERT_ lines leave only
// the helper, so the calling test carries on after a failure there.
class ProxyTest : public LinkTest {
protected:
    void SetUp() override {
        // Set before the base set-up, so the library starts with the private directory in effect;
        // TearDown drops it only after the link is closed.
        setenv("XDG_CONFIG_HOME", m_user.path().c_str(), 1);  // the key of the protected password
        LinkTest::SetUp();
    }
    void TearDown() override {
        LinkTest::TearDown();
        unsetenv("XDG_CONFIG_HOME");
    }

    // Kind 0 is a direct connect, 1 SOCKS4 or 4a, 2 SOCKS5, 3 HTTP/1.0 and 4 HTTP/1.1. All five
    // keys are written each time, so nothing remains from an earlier call. Call it before
    // connecting.
    void UseProxy(int kind, UINT port, const char* user = "", const char* password = "",
                  const char* address = "127.0.0.1") {
        CString value;
        value.Format("%d", kind);
        WritePrivateProfileString("ProxySet", "Used", value, ini.c_str());
        WritePrivateProfileString("ProxySet", "Address", address, ini.c_str());
        value.Format("%u", port);
        WritePrivateProfileString("ProxySet", "port", value, ini.c_str());
        WritePrivateProfileString("ProxySet", "ID", user, ini.c_str());
        WritePrivateProfileString("ProxySet", "PWD", password, ini.c_str());
    }

    CString IniValue(const char* section, const char* key) {
        char buf[2048] = {};
        // A missing key reads as empty, so the result does not tell an absent value from an empty
        // one.
        GetPrivateProfileString(section, key, "", buf, sizeof buf, ini.c_str());
        return CString(buf);
    }

    // Logged in through the tunnel, and a frame after the login reaches the station.
    void ExpectTunnelCarriesTheLink(VMHANDLE h) {
        // Waiting for either outcome lets a failed login end the wait at once instead of after the
        // full timeout.
        ASSERT_TRUE(Pump([&] { return owner.Count(VMN_LOGGED_IN) > 0 || owner.Count(VMN_FAILED) > 0; }));
        ASSERT_EQ(owner.Count(VMN_FAILED), 0);
        ASSERT_TRUE(PumpStation(StationLogEntry::kLogin, 1));
        EXPECT_EQ(Session().Login().strUser, "user");
        EXPECT_EQ(Session().Login().strPassword, "secret");
        std::vector<BYTE> payload = Concat({ { 0x01, 0x02 }, Pattern(40) });
        ASSERT_EQ(VMSendData(h, payload.data(), (int)payload.size()), 1);
        ASSERT_TRUE(PumpStation(StationLogEntry::kFrame, 1));
        EXPECT_EQ(station.Frames()[0], payload);
    }

    // One failure, reported as a failed connect outside the login, and nothing after it.
    void ExpectFailedOutsideLogin(VMHANDLE h, const CTestProxy& proxy) {
        ASSERT_TRUE(Pump([&] { return owner.Count(VMN_FAILED) > 0; }));
        // Goes on pumping after the first failure, or a second notification would come too late
        // for the count below to catch it.
        PumpFor(60);
        std::vector<Note> failed = owner.Of(VMN_FAILED);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].connection, h);
        // A note starts with duringLogin at -1, so 0 also proves that the field was decoded from a
        // failure record.
        EXPECT_EQ(failed[0].duringLogin, 0);
        EXPECT_FALSE(failed[0].hasText);
        EXPECT_EQ(owner.Count(VMN_LOGGED_IN), 0);
        EXPECT_EQ(station.Count(StationLogEntry::kLogin), 0);
        EXPECT_TRUE(proxy.AfterRefusal().empty()) << "the login went to the proxy";
        EXPECT_EQ(VMIsConnect(h), 0);
        // Read straight after VMIsConnect, so that no other link call can replace the error in
        // between.
        EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
    }

    // Kept as a member so that a test can look into the directory, or switch back to it after
    // using another.
    TempDir m_user;
};

// ---- every kind carries a real login ------------------------------------------------------

struct GoodProxyCase {
    const char* name;
    int kind;
    const char* stationHost;
    const char* proxyUser;      // what the client is configured with
    const char* proxyPassword;
    // Empty where the proxy asks for no login. The password it demands is the client's own,
    // proxyPassword, so in this table the two agree.
    const char* demandUser;     // what the proxy demands
    // The method the proxy is made to answer with; -1 in the cases that do not force one.
    int socks5Method;
    std::vector<int> splits;
};

class GoodProxyTest : public ProxyTest, public ::testing::WithParamInterface<GoodProxyCase> {
protected:
    // The negotiation messages the client must have sent.
    std::vector<std::vector<BYTE>> ExpectedRequests(UINT port) const {
        const auto& c = GetParam();
        std::string host = c.stationHost;
        // Decides the address form: four raw bytes for the dotted address, the name itself for
        // anything else. No case uses another dotted address, which would be taken for a name
        // here.
        bool dotted = host == "127.0.0.1";
        std::vector<BYTE> hostBytes = Bytes(host);
        switch (c.kind) {
        case 1:
            // Version 4, command 1, port, address, and a lone zero that ends an empty user id. The
            // user id is empty even when a proxy user is configured, which Socks4UserNotSent
            // checks.
            if (dotted) return { Concat({ { 4, 1 }, Port(port), { 127, 0, 0, 1, 0 } }) };
            return { Concat({ { 4, 1 }, Port(port), { 0, 0, 0, 1, 0 }, hostBytes, { 0 } }) };
        case 2: {
            // Address type 1 is followed by four bytes, type 3 by a length byte and the name. For
            // localhost that is 5, 1, 0, 3, 9, the nine letters and the port, 16 bytes in all.
            std::vector<BYTE> connect = dotted ? Concat({ { 5, 1, 0, 1, 127, 0, 0, 1 }, Port(port) })
                                               : Concat({ { 5, 1, 0, 3, (BYTE)host.size() }, hostBytes, Port(port) });
            // Without a user the client offers one method, 0 for no login. With a user it offers
            // two, 2 for user and password and then 0.
            if (!*c.proxyUser) return { { 5, 1, 0 }, connect };
            if (c.socks5Method == 0) return { { 5, 2, 2, 0 }, connect };  // offered, not taken: stage 1 to 3
            std::string u = c.proxyUser, p = c.proxyPassword;
            // The login message has version 1 and a length byte before each text: 1, 4, user, 4,
            // pass makes 11 bytes. The single length byte is why 256 characters are refused in the
            // limit cases.
            return { { 5, 2, 2, 0 }, Concat({ { 1, (BYTE)u.size() }, Bytes(u), { (BYTE)p.size() }, Bytes(p) }), connect };
        }
        case 3:
            // The Host header takes the name without a port, so the last argument Fmt passes goes
            // unused.
            return { Bytes(Fmt("CONNECT %s:%d HTTP/1.0\r\nHost:%s\r\n\r\n", host, port)) };
        default: {
            std::string text = Fmt("CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n", host, port);
            if (*c.proxyUser) {
                // The credentials are a literal, so a kind 4 case with a user must keep to user
                // and pass, as those in the table do.
                text += "Authorization: Basic dXNlcjpwYXNz\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n";
            } else {
                text += "\r\n";
            }
            return { Bytes(text) };
        }
        }
    }
};

TEST_P(GoodProxyTest, NegotiatesThenLogsInThroughTheTunnel) {
    const auto& c = GetParam();
    // Replaces the station entry written by SetUp, so that the client asks the proxy for the host
    // in the form this case tests.
    WriteStation(0, c.stationHost, station.Port());
    TestProxyConfig cfg;
    cfg.kind = c.kind;
    cfg.user = c.demandUser;
    cfg.password = c.proxyPassword;
    cfg.socks5Method = c.socks5Method;
    cfg.splits = c.splits;
    CTestProxy proxy(cfg);
    ASSERT_TRUE(proxy.Start());
    UseProxy(c.kind, proxy.Port(), c.proxyUser, c.proxyPassword);

    VMHANDLE h = Connect();
    ASSERT_NE(h, nullptr);
    ExpectTunnelCarriesTheLink(h);
    // The first thing the owner sees is the connecting notice, ahead of any login result.
    EXPECT_EQ(owner.notes[0].kind, VMN_CONNECTING);
    EXPECT_EQ(proxy.Tunnels(), 1);
    // Compares the whole list, so an extra, missing or reordered message fails as well, also when
    // the proxy's answers come in pieces.
    EXPECT_EQ(proxy.Requests(), ExpectedRequests(station.Port()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoodProxyTest, ::testing::Values(
    GoodProxyCase{"Socks4", 1, "127.0.0.1", "", "", "", -1, {}},
    GoodProxyCase{"Socks4UserNotSent", 1, "127.0.0.1", "user", "pass", "", -1, {}},
    GoodProxyCase{"Socks4aForAName", 1, "localhost", "", "", "", -1, {}},
    GoodProxyCase{"Socks5", 2, "127.0.0.1", "", "", "", -1, {}},
    GoodProxyCase{"Socks5Auth", 2, "localhost", "user", "pass", "user", -1, {}},
    GoodProxyCase{"Socks5AuthOfferedNotTaken", 2, "127.0.0.1", "user", "pass", "", 0, {}},
    GoodProxyCase{"Http10", 3, "127.0.0.1", "", "", "", -1, {}},
    GoodProxyCase{"Http11", 4, "127.0.0.1", "", "", "", -1, {}},
    GoodProxyCase{"Http11Basic", 4, "localhost", "user", "pass", "user", -1, {}},
    // Good answers that arrive in pieces are collected, not judged on their first piece.
    GoodProxyCase{"Socks4Split", 1, "127.0.0.1", "", "", "", -1, {1}},
    GoodProxyCase{"Socks5AuthSplit", 2, "localhost", "user", "pass", "user", -1, {1, 3}},
    GoodProxyCase{"Http10Split", 3, "127.0.0.1", "", "", "", -1, {4, 9}},
    GoodProxyCase{"Http11Split", 4, "127.0.0.1", "user", "pass", "user", -1, {12, 1, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- every failing proxy gives VMN_FAILED -----------------------------------------------------

struct BadProxyCase {
    const char* name;
    int kind;
    // Only the user varies; the test always configures the password pass. A wrong password is made
    // by letting the proxy demand another one.
    const char* proxyUser;  // configured in the client
    TestProxyConfig proxy;
};

class BadProxyTest : public ProxyTest, public ::testing::WithParamInterface<BadProxyCase> {};

TEST_P(BadProxyTest, FailsOutsideTheLoginAndSendsTheProxyNothingMore) {
    const auto& c = GetParam();
    TestProxyConfig cfg = c.proxy;
    // The helpers that build these configurations leave the kind unset, so it is taken from the
    // case.
    cfg.kind = c.kind;
    CTestProxy proxy(cfg);
    ASSERT_TRUE(proxy.Start());
    UseProxy(c.kind, proxy.Port(), c.proxyUser, "pass");
    VMHANDLE h = Connect();
    // The connect itself succeeds and yields a handle; the proxy's fault is reported later by a
    // notification. Settings that do not fit, tested further down, fail in the call instead.
    ASSERT_NE(h, nullptr);
    ExpectFailedOutsideLogin(h, proxy);
    EXPECT_EQ(proxy.Tunnels(), 0);
}

namespace {

TestProxyConfig Refusing() {
    TestProxyConfig c;
    c.refuse = true;
    return c;
}
// Takes a std::string so that a reply may hold zero bytes. A literal with zeros needs an explicit
// length, as in Socks4ShortThenClose, or it would end at the first one.
TestProxyConfig Replying(const std::string& reply, bool close = false, std::vector<int> splits = {}) {
    TestProxyConfig c;
    c.reply.assign(reply.begin(), reply.end());
    c.closeAfterReply = close;
    c.splits = std::move(splits);
    return c;
}
TestProxyConfig Closing() {
    TestProxyConfig c;
    c.closeOnRequest = true;
    return c;
}
TestProxyConfig Demanding(const char* user, const char* password, int socks5Method = -1) {
    TestProxyConfig c;
    c.socks5Method = socks5Method;
    c.user = user;
    c.password = password;
    return c;
}

}  // namespace

// Several replies look like success and must still fail. Socks4ShortThenClose has the granting
// code 0x5A but stops after 3 of 8 bytes. Http10AnswersWithVersion11 says 200 under the wrong
// version, Http10FakeLineInAHeader has its good status line inside a header of a 407, and
// Http11CutBeforeBlankLine closes before the headers end.
INSTANTIATE_TEST_SUITE_P(Faults, BadProxyTest, ::testing::Values(
    BadProxyCase{"Socks4Refuses", 1, "", Refusing()},
    BadProxyCase{"Socks4Garbage", 1, "", Replying("\x05garbage")},
    BadProxyCase{"Socks4ShortThenClose", 1, "", Replying(std::string("\0\x5A\0", 3), true)},
    BadProxyCase{"Socks4Closes", 1, "", Closing()},
    BadProxyCase{"Socks5NoAcceptableMethod", 2, "", Demanding("", "", 0xFF)},
    BadProxyCase{"Socks5AuthNotOffered", 2, "", Demanding("user", "pass", 2)},
    BadProxyCase{"Socks5WrongPassword", 2, "user", Demanding("user", "other")},
    BadProxyCase{"Socks5RefusesConnect", 2, "", Refusing()},
    BadProxyCase{"Socks5Garbage", 2, "", Replying("garbage")},
    BadProxyCase{"Socks5Closes", 2, "", Closing()},
    BadProxyCase{"Http10Refuses", 3, "", Refusing()},
    BadProxyCase{"Http10AnswersWithVersion11", 3, "", Replying("HTTP/1.1 200 Connection established\r\n\r\n")},
    BadProxyCase{"Http10FakeLineInAHeader", 3, "",
                 Replying("HTTP/1.0 407 Denied\r\nX-Note: HTTP/1.0 200 Connection established\r\n\r\n")},
    BadProxyCase{"Http10Closes", 3, "", Closing()},
    BadProxyCase{"Http11Needs407", 4, "", Demanding("user", "pass")},
    BadProxyCase{"Http11Refuses", 4, "", Refusing()},
    BadProxyCase{"Http11Status407", 4, "user",
                 Replying("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n")},
    BadProxyCase{"Http11Status407Split", 4, "user",
                 Replying("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", false, {3})},
    BadProxyCase{"Http11Status302", 4, "", Replying("HTTP/1.1 302 Found\r\nLocation: x\r\n\r\n")},
    BadProxyCase{"Http11Garbage", 4, "", Replying("garbage\r\n\r\n")},
    BadProxyCase{"Http11CutBeforeBlankLine", 4, "", Replying("HTTP/1.1 200 OK\r\n", true)},
    BadProxyCase{"Http11Closes", 4, "", Closing()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyTest, UnreachableProxyFailsAsADirectConnectDoes) {
    UINT port = 0;
    {
        CTestProxy gone;  // a port that was free a moment ago and has nobody listening now
        ASSERT_TRUE(gone.Start());
        // Copied out while the proxy still exists; leaving the block destroys it.
        port = gone.Port();
    }
    UseProxy(2, port);
    VMHANDLE h = Connect();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_FAILED) > 0; }));
    // The failure names the handle that the connect returned, so an owner can tell which link it
    // belongs to.
    EXPECT_EQ(owner.Of(VMN_FAILED)[0].connection, h);
    EXPECT_EQ(owner.Of(VMN_FAILED)[0].duringLogin, 0);
}

// ---- settings that do not fit are refused, not cut ------------------------------------------

struct LimitCase {
    const char* name;
    int kind;
    std::string stationHost, proxyHost, user, password;
};
class ProxyLimitTest : public ProxyTest, public ::testing::WithParamInterface<LimitCase> {};

// Settings that are too long, or a kind that does not exist, make VMConnect itself return 0. The
// proxy is running and would accept, so a count of 0 accepted connections shows that the client
// stopped before the network.
TEST_P(ProxyLimitTest, RefusesTheConnectWithoutTouchingTheProxy) {
    const auto& c = GetParam();
    CTestProxy proxy;
    ASSERT_TRUE(proxy.Start());
    WriteStation(0, c.stationHost.c_str(), station.Port());
    UseProxy(c.kind, proxy.Port(), c.user.c_str(), c.password.c_str(), c.proxyHost.c_str());
    // Calls VMConnect directly, because the Connect helper expects it to return 1.
    VMConnectParams p = Params();
    EXPECT_EQ(VMConnect(&p), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_FAILED);
    EXPECT_EQ(hLink, nullptr);
    // Delivers the posted failure, and leaves time for a connecting notice or a proxy connection
    // that should not come.
    PumpFor(50);
    ASSERT_EQ(owner.Count(VMN_FAILED), 1);  // posted by the connection that was not started
    EXPECT_EQ(owner.Count(VMN_CONNECTING), 0);
    EXPECT_EQ(proxy.Accepted(), 0);
}

// Each case breaks one limit. The station names have 76 + 4 = 80 characters, one more than the 79
// that still connect below. In Http11Request300 the name has only 78, so it passes by itself;
// twice the name and two headers with the encoded credentials make the request too long.
INSTANTIATE_TEST_SUITE_P(Limits, ProxyLimitTest, ::testing::Values(
    LimitCase{"DirectStationHost80", 0, std::string(76, 'a') + ".com", "127.0.0.1", "", ""},
    LimitCase{"StationHost80", 2, std::string(76, 'a') + ".com", "127.0.0.1", "", ""},
    LimitCase{"ProxyHost80", 1, "127.0.0.1", std::string(80, 'p'), "", ""},
    LimitCase{"Socks5User256", 2, "127.0.0.1", "127.0.0.1", std::string(256, 'u'), "pass"},
    LimitCase{"Socks5Password256", 2, "127.0.0.1", "127.0.0.1", "user", std::string(256, 'p')},
    // A long name with long credentials passes 299 bytes.
    LimitCase{"Http11Request300", 4, std::string(70, 'h') + ".example", "127.0.0.1", std::string(40, 'u'),
              std::string(40, 'p')},
    LimitCase{"UnknownKind", 7, "127.0.0.1", "127.0.0.1", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyTest, LongestNamesThatFitStillConnect) {
    CTestProxy proxy(ProxyOf(4));
    ASSERT_TRUE(proxy.Start());
    // 71 + 8 = 79 characters. Even with the name in it twice, the request stays below 299 bytes
    // because no credentials are added.
    std::string station79 = std::string(71, 'h') + ".example";
    ASSERT_EQ(station79.size(), 79u);
    WriteStation(0, station79.c_str(), station.Port());
    UseProxy(4, proxy.Port());
    VMHANDLE h = Connect();
    ASSERT_NE(h, nullptr);
    // The test ends at the request: the name is made up and leads to no station, so no login is
    // awaited.
    ASSERT_TRUE(Pump([&] { return proxy.Requests().size() == 1; }));
    EXPECT_EQ(proxy.Requests()[0], Bytes(Fmt("CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n\r\n", station79, station.Port())));
}

// ---- the proxy password ----------------------------------------------------------------------

TEST_F(ProxyTest, ClearPasswordIsUsedAndWrittenBackProtected) {
    CTestProxy proxy(ProxyOf(2, "user", "pa ss"));
    ASSERT_TRUE(proxy.Start());
    UseProxy(2, proxy.Port(), "user", "pa ss");
    VMHANDLE h = Connect();
    ExpectTunnelCarriesTheLink(h);

    // Read after the login, by which time the value in the ini file must have been replaced.
    CString stored = IniValue("ProxySet", "PWD");
    EXPECT_TRUE(platform::IsProtectedSettingText(stored)) << stored.c_str();
    EXPECT_EQ(stored.Find("pa ss"), -1);
    CString clear;
    // Turning the text back proves that the stored value is still the same password and not merely
    // something unreadable.
    ASSERT_TRUE(platform::UnprotectSettingText(stored, clear));
    EXPECT_EQ(clear, "pa ss");

    // The protected value is what the next connect reads, and it stays as it is.
    VMDisconnect(h);
    // Lets notifications left from the first link arrive before the list is cleared, so that they
    // are not counted for the second.
    PumpFor(20);
    // Without this the first login's note would satisfy the wait below at once.
    owner.notes.clear();
    VMHANDLE h2 = Connect();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_LOGGED_IN) > 0 || owner.Count(VMN_FAILED) > 0; }));
    EXPECT_EQ(owner.Count(VMN_LOGGED_IN), 1);
    EXPECT_NE(h2, h);
    // Identical text shows that a value already protected is not protected a second time.
    EXPECT_EQ(IniValue("ProxySet", "PWD"), stored);
}

TEST_F(ProxyTest, PasswordProtectedForSomeoneElseIsUsedAsItStandsAndKept) {
    CString foreign;
    {
        // Another config directory means another key, so the text made here cannot be turned back
        // with the key in m_user.
        TempDir other;
        setenv("XDG_CONFIG_HOME", other.path().c_str(), 1);
        foreign = platform::ProtectSettingText("pass");
        // Switched back before connecting, since the client must look for its key in this test's
        // own directory.
        setenv("XDG_CONFIG_HOME", m_user.path().c_str(), 1);
    }
    ASSERT_FALSE(foreign.IsEmpty());
    // The proxy demands the protected text itself as the password, so a login succeeds only if the
    // client sends it unchanged.
    CTestProxy proxy(ProxyOf(2, "user", foreign.str()));
    ASSERT_TRUE(proxy.Start());
    UseProxy(2, proxy.Port(), "user", foreign);
    ExpectTunnelCarriesTheLink(Connect());
    EXPECT_EQ(IniValue("ProxySet", "PWD"), foreign);
}

TEST_F(ProxyTest, NoProxyPasswordWritesNothing) {
    // Kind 0 connects directly, so the port is not used; the password is written as an empty
    // value.
    UseProxy(0, 1);
    ConnectAndLogIn();
    EXPECT_EQ(IniValue("ProxySet", "PWD"), "");
    // Protecting a password needs the key file, so its absence shows that nothing was protected.
    // The empty ini value alone would not prove that.
    EXPECT_FALSE(std::filesystem::exists(m_user.path() / "lirano" / "protect.key"));
}
