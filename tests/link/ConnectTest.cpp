// Connect, login and the failures before a link is up.
#include "tests/link/LinkFixture.h"

#include <cstring>

#include "link/LinkFrame.h"
#include "platform/net/AsyncSocket.h"

// Covers a link from the connect call until login succeeds or fails. The tests set the station's
// behaviour first, since it applies to the login that follows, then connect and compare the notes
// the owner received with what the station logged. A connect that gets under way reports
// connecting and then either logged in or failed; the duringLogin field tells a failed login from
// a link that never came up. Errors found before that show in the return value and the last error,
// and the caller's handle is then null.
TEST_F(LinkTest, LogsInAndSendsTheLoginMessageAsItsFirstFrame) {
    StationConfig& cfg = station.Config();
    cfg.wFlags = 0x8123;
    cfg.nServerId = -2;
    cfg.nNewestVersion = 470;
    cfg.nMinVersion = 455;
    VMHANDLE h = ConnectAndLogIn();
    ASSERT_NE(h, nullptr);

    ASSERT_GE(owner.notes.size(), 2u);
    EXPECT_EQ(owner.notes[0].kind, VMN_CONNECTING);
    EXPECT_EQ(owner.notes[0].size, (int)sizeof(VMNotify));
    EXPECT_EQ(owner.notes[0].connection, h);
    const Note& in = owner.notes[1];
    EXPECT_EQ(in.kind, VMN_LOGGED_IN);
    EXPECT_EQ(in.size, (int)sizeof(VMNotifyLoggedIn));
    EXPECT_EQ(in.connection, h);
    // 0x8123 has the top bit of its 16 bits set and would come out as -32477 if it were read as
    // signed. The server id beside it is signed and keeps its -2.
    EXPECT_EQ(in.flags, 0x8123);  // unsigned
    EXPECT_EQ(in.serverId, -2);
    EXPECT_EQ(in.newestVersion, 470);
    EXPECT_EQ(in.minVersion, 455);
    EXPECT_EQ(VMIsConnect(h), 1);
    EXPECT_EQ(VMGetLastError(), VM_OK);

    // type 11, u16 4 "user", u16 6 "secret", i32 462
    std::vector<BYTE> expected = Concat({ { 11, 4, 0 }, Bytes("user"), { 6, 0 }, Bytes("secret"), { 0xCE, 0x01, 0, 0 } });
    EXPECT_EQ(station.Log()[1].kind, StationLogEntry::kLogin);
    EXPECT_EQ(station.Log()[1].data, expected);
    EXPECT_EQ(owner.Count(VMN_SEND), 0);  // the login frame is not reported as a sent frame
}

// A station on this machine has the connection standing when the connect returns: the login
// is written then, before the loop turns to the connect's report (and to the first paint).
TEST_F(LinkTest, LoginGoesOutBeforeTheLoopTurnsOnAStandingConnection) {
    CAsyncSocket listener, peer;
    // Port 0 lets the system choose a free port, which is read back below and written to the INI
    // as the station's.
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, 0, "127.0.0.1"));  // no events: read by hand
    ASSERT_TRUE(listener.Listen());
    CString address;
    UINT port = 0;
    ASSERT_TRUE(listener.GetSockName(address, port));
    WriteStation(0, "127.0.0.1", port);
    VMHANDLE h = Connect();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(listener.Accept(peer));
    BYTE frame[64];
    // No message has been pumped since the connect, so whatever is read here was written by the
    // connect call itself. The login takes 1 + 2 + 4 + 2 + 6 + 4 = 19 bytes after the frame
    // header.
    const int n = peer.Receive(frame, (int)sizeof frame);
    std::vector<BYTE> login = Concat({ { 11, 4, 0 }, Bytes("user"), { 6, 0 }, Bytes("secret"), { 0xCE, 0x01, 0, 0 } });
    ASSERT_EQ(n, kFrameHeaderSize + (int)login.size());
    EXPECT_EQ(std::vector<BYTE>(frame + kFrameHeaderSize, frame + n), login);
    ASSERT_EQ(owner.notes.size(), 1u);  // nothing reported but the connecting
    EXPECT_EQ(owner.notes[0].kind, VMN_CONNECTING);
}

struct ShortReplyCase {
    int length;
    int flags, serverId, newest, minimum;
};
class ShortLoginReplyTest : public LinkTest, public ::testing::WithParamInterface<ShortReplyCase> {};

// A field counts only if all its bytes have arrived. The flags end at byte 3, the server id at 5,
// the newest version at 9 and the minimum version at 13. A reply of 8 bytes therefore has three of
// the newest version's four bytes and still gives 0 for it.
TEST_P(ShortLoginReplyTest, LeavesMissingFieldsZero) {
    const auto& c = GetParam();
    StationConfig& cfg = station.Config();
    // All bytes of these values differ, so a wrong offset or byte order would show in the result.
    cfg.wFlags = 0x0102;
    cfg.nServerId = 0x0304;
    cfg.nNewestVersion = 0x05060708;
    cfg.nMinVersion = 0x090A0B0C;
    cfg.nReplyLength = c.length;
    ConnectAndLogIn();
    const Note* in = owner.Find(VMN_LOGGED_IN);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->flags, c.flags);
    EXPECT_EQ(in->serverId, c.serverId);
    EXPECT_EQ(in->newestVersion, c.newest);
    EXPECT_EQ(in->minVersion, c.minimum);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortLoginReplyTest, ::testing::Values(
    ShortReplyCase{1, 0, 0, 0, 0},
    ShortReplyCase{5, 0x0102, 0x0304, 0, 0},
    ShortReplyCase{8, 0x0102, 0x0304, 0, 0},
    ShortReplyCase{9, 0x0102, 0x0304, 0x05060708, 0},
    ShortReplyCase{12, 0x0102, 0x0304, 0x05060708, 0},
    ShortReplyCase{13, 0x0102, 0x0304, 0x05060708, 0x090A0B0C}));

struct RefusalCase {
    bool nul;
    const char* text;
};
class LoginRefusalTest : public LinkTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal makes two failed notes: one with the station's text, then the posted close without
// text. Both carry the handle and count as login failures, and no closed note takes the place of
// the second.
TEST_P(LoginRefusalTest, ReportsTheTextThenThePostedClose) {
    station.Config().loginMode = StationConfig::kRefuse;
    station.Config().strRefusal = GetParam().text;
    station.Config().bRefusalNul = GetParam().nul;
    VMHANDLE h = Connect();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_FAILED) >= 2; }));

    std::vector<Note> failed = owner.Of(VMN_FAILED);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].size, (int)sizeof(VMNotifyFailed));
    EXPECT_EQ(failed[0].connection, h);
    EXPECT_EQ(failed[0].duringLogin, 1);
    EXPECT_TRUE(failed[0].hasText);
    EXPECT_EQ(failed[0].text, GetParam().text);  // without a NUL it ends with the payload
    EXPECT_EQ(failed[1].connection, h);
    EXPECT_EQ(failed[1].duringLogin, 1);
    EXPECT_FALSE(failed[1].hasText);
    EXPECT_EQ(owner.Count(VMN_LOGGED_IN), 0);
    EXPECT_EQ(VMIsConnect(h), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
}

// The texts come with and without a closing NUL. The empty one must still be reported as a text
// that is present, unlike the second note, which has none.
INSTANTIATE_TEST_SUITE_P(Texts, LoginRefusalTest, ::testing::Values(
    RefusalCase{true, "用户名或密码错误!"},
    RefusalCase{false, "用户已过期"},
    RefusalCase{false, ""}));

TEST_F(LinkTest, PeerClosingBeforeTheLoginReplyFailsDuringLogin) {
    station.Config().loginMode = StationConfig::kCloseOnLogin;
    VMHANDLE h = Connect();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_FAILED) > 0; }));
    // Time for a second note to arrive: without a refusal text there must be exactly one.
    PumpFor(50);
    std::vector<Note> failed = owner.Of(VMN_FAILED);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].connection, h);
    EXPECT_EQ(failed[0].duringLogin, 1);
    EXPECT_FALSE(failed[0].hasText);
    EXPECT_EQ(VMIsConnect(h), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
}

TEST_F(LinkTest, RefusedConnectFailsOutsideLogin) {
    // The port is read before the station stops, to have an address on this machine where nobody
    // answers.
    UINT port = station.Port();
    station.Stop();  // nobody listens there any more
    WriteStation(0, "127.0.0.1", port);
    VMHANDLE h = Connect();
    // The connect call still hands out a handle here, because the refusal becomes known later and
    // arrives as a note. After that note the handle is no longer valid.
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_FAILED) > 0; }));
    ASSERT_GE(owner.notes.size(), 2u);
    EXPECT_EQ(owner.notes[0].kind, VMN_CONNECTING);
    EXPECT_EQ(owner.notes[1].kind, VMN_FAILED);
    EXPECT_EQ(owner.notes[1].duringLogin, 0);
    EXPECT_FALSE(owner.notes[1].hasText);
    EXPECT_EQ(VMDisconnect(h), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
}

TEST_F(LinkTest, StationWithoutAddressIsError3WithoutNotification) {
    WritePrivateProfileString("行情主站", "当前站", "1", ini.c_str());  // entry 1 has no keys
    VMConnectParams p = Params();
    // A value other than null beforehand shows that the failing call clears the handle.
    hLink = (VMHANDLE)1;
    EXPECT_EQ(VMConnect(&p), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_NO_ADDRESS);
    EXPECT_EQ(hLink, nullptr);
    PumpFor(50);
    EXPECT_TRUE(owner.notes.empty());
    EXPECT_EQ(station.SessionCount(), 0);
}

// The fixture's own station must see no session, which proves that the link went to port 8000 and
// not to the port set up before. The test is skipped if another program holds that port.
TEST_F(LinkTest, StationWithoutPortConnectsToPort8000) {
    CStationServer at8000;
    if (!at8000.Start(8000)) GTEST_SKIP() << "port 8000 is taken on this machine";
    WriteStation(0, "127.0.0.1", 0);
    Connect();
    EXPECT_TRUE(Pump([&] { return owner.Count(VMN_LOGGED_IN) > 0; }));
    EXPECT_EQ(at8000.Count(StationLogEntry::kLogin), 1);
    EXPECT_EQ(station.SessionCount(), 0);
}

TEST_F(LinkTest, SendDataBeforeLoginIsError6) {
    // The station takes the login message but never answers, so the link stays between connected
    // and logged in.
    station.Config().loginMode = StationConfig::kIgnore;
    VMHANDLE h = Connect();
    BYTE request[12] = {};
    EXPECT_EQ(VMSendData(h, request, sizeof request), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_NOT_LOGGED_IN);
    ASSERT_TRUE(PumpStation(StationLogEntry::kLogin, 1));
    // Tried again once the station has the login message, because sending it is not enough; the
    // reply has to be in.
    EXPECT_EQ(VMSendData(h, request, sizeof request), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_NOT_LOGGED_IN);
    // The answer is 0 because the login is not complete, but the last error is OK because the
    // handle is known. An invalid handle also gives 0, but with the bad handle error.
    EXPECT_EQ(VMIsConnect(h), 0);
    EXPECT_EQ(VMGetLastError(), VM_OK);
}

TEST_F(LinkTest, LoginDataTooLongForTheLoginMessageIsRefused) {
    // The 9 bytes are the type, two lengths of 2 bytes and the version of 4. With 40 and 32
    // characters that makes 81, and the limit is 80.
    std::string user(40, 'u'), password(32, 'p');  // 9 + 72 bytes: one over
    VMConnectParams p = Params(user.c_str(), password.c_str());
    EXPECT_EQ(VMConnect(&p), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_FAILED);
    EXPECT_EQ(hLink, nullptr);
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_FAILED) > 0; }));
    // The failed note is the only one: the length is refused before connecting is reported.
    EXPECT_EQ(owner.notes.size(), 1u);
    EXPECT_EQ(owner.notes[0].duringLogin, 0);
    EXPECT_FALSE(owner.notes[0].hasText);

    password.pop_back();  // exactly 80 bytes fit
    p = Params(user.c_str(), password.c_str());
    EXPECT_EQ(VMConnect(&p), 1);
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_LOGGED_IN) > 0; }));
    EXPECT_EQ(station.LastSession()->Login().strPassword, CString(password.c_str()));
}

// A section that is not the station list's, or a null one, gives 0 and opens nothing; the unknown
// name leaves the last error at OK.
TEST_F(LinkTest, CommOptionsAnswer0ForEverySectionForNow) {
    EXPECT_EQ(VMSetCommOptions("其他主站", owner.GetSafeHwnd()), 0);
    EXPECT_EQ(VMGetLastError(), VM_OK);
    EXPECT_EQ(VMSetCommOptions(nullptr, nullptr), 0);
}

TEST_F(LinkTest, CapsAndUnsupportedSendFile) {
    VMCaps caps {};
    // The caller's own structure is filled in and its address returned, so there is nothing to
    // free.
    EXPECT_EQ(VMGetMyCaps(&caps), &caps);
    EXPECT_STREQ(caps.name, "VM TCPIP");
    EXPECT_STREQ(caps.protocol, "TCP/IP");
    EXPECT_STREQ(caps.description, "Internet TCP/IP");
    const BYTE flags[5] = { 1, 1, 1, 0, 0 };
    EXPECT_EQ(std::memcmp(caps.flags, flags, 5), 0);
    EXPECT_EQ(VMSendFile(), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_UNSUPPORTED);
}
