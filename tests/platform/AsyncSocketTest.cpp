/*
 * Exercises CAsyncSocket over loopback and checks its notifications, return values and error codes
 * against WinSock behaviour. TestSocket turns a callback into a string such as "Receive(0)" and
 * then runs an optional hook, so a test sets hooks, starts traffic, pumps the event loop until a
 * string or byte count shows up, and compares. Handlers run while the loop turns, so what a test
 * sets between two pumps governs the events of the next one. The stream tests mostly share the
 * fixture's listener, client and peer, which ConnectPair joins through an Accept made inside the
 * listener's handler. Parameterized suites run one body over tables of frame sizes, connection
 * endings, deleting handlers and failing calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/AsyncSocket.h"
#include "platform/core/EventLoop.h"

namespace {

// Records every event as "Name(code)"; hooks act on it; deleteOn names the event whose handler
// deletes the socket.
class TestSocket : public CAsyncSocket {
public:
    using Hook = std::function<void(TestSocket&)>;

    // The flag lives outside the object, so a test can learn of a deletion without touching the
    // freed socket.
    ~TestSocket() override {
        if (m_pDestroyed) *m_pDestroyed = true;
    }

    // Kept in order of arrival. A hook may push its own marker here to show where it ended
    // relative to the callbacks.
    std::vector<std::string> events;
    // Only ever ANDed with the current check, so a single event on another thread leaves it false
    // for good.
    bool allOnGuiThread { true };
    // Holds the bare event name without a code: "Close" matches both Close(0) and Close(10054).
    std::string deleteOn;
    // Borrowed pointer, not owned: the bool must outlive the socket, since the destructor writes
    // to it.
    bool* m_pDestroyed { nullptr };
    Hook onReceive, onSend, onAccept, onClose;

    // Matches the whole string including the code, so Count("Close(0)") does not see a
    // "Close(10054)".
    int Count(const std::string& e) const { return (int)std::count(events.begin(), events.end(), e); }
    bool Has(const std::string& e) const { return Count(e) > 0; }

protected:
    void OnReceive(int e) override { Handle("Receive", e, onReceive); }
    void OnSend(int e) override { Handle("Send", e, onSend); }
    void OnOutOfBandData(int e) override { Handle("OutOfBandData", e, nullptr); }
    void OnAccept(int e) override { Handle("Accept", e, onAccept); }
    void OnConnect(int e) override { Handle("Connect", e, nullptr); }
    void OnClose(int e) override { Handle("Close", e, onClose); }

private:
    // The common path of the six callbacks. The event is recorded before the hook runs, so a hook
    // that pumps a nested loop or inspects events already finds its own entry. Handle("Close",
    // 10054, onClose) records "Close(10054)" and then calls onClose if one is set.
    void Handle(const char* name, int e, const Hook& hook) {
        events.push_back(std::string(name) + "(" + std::to_string(e) + ")");
        allOnGuiThread = allOnGuiThread && platform::IsGuiThread();
        // After the delete nothing may touch a member, and hook itself refers to a member of the
        // deleted object, hence the immediate return. A socket set to delete itself on an event
        // therefore skips that event's hook.
        if (deleteOn == name) {
            delete this;
            return;
        }
        if (hook) hook(*this);
    }
};

const LONG kAll = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// Turns the loop until done holds or the time is up, so a missing event becomes a failed assertion
// and not a hang. Several callers send or drain inside done, so it has to bear being called again
// and again.
bool Pump(const std::function<bool()>& done, int timeoutMs = 5000) {
    return platform::PumpUntil(done, timeoutMs);
}

// Sockets here are mostly created with port 0, which lets the system choose, so the real number
// can be asked for only after Create. It comes back in host byte order: tests compare it with
// ntohs of a sockaddr's port.
UINT PortOf(CAsyncSocket& s) {
    CString addr;
    UINT port = 0;
    EXPECT_TRUE(s.GetSockName(addr, port));
    return port;
}

// Drains what is readable now; returns the bytes.
std::string ReadAll(CAsyncSocket& s) {
    std::string out;
    char buf[65536];
    for (;;) {
        int n = s.Receive(buf, sizeof buf);
        // Zero (orderly close) and SOCKET_ERROR (nothing left, or a failure) both end the loop, so
        // the caller cannot tell them apart from the result. On a datagram socket one pass takes
        // one datagram, and the contents are joined without a boundary.
        if (n <= 0) break;
        out.append(buf, (size_t)n);
    }
    return out;
}

// gtest builds a new fixture for each test, so the three sockets start without events, hooks or
// handles from an earlier one.
class AsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }

    // listener on an ephemeral loopback port; client connected to it; peer the accepted end.
    // Returns once both ends have had their first OnSend.
    void ConnectPair() {
        ASSERT_TRUE(listener.Create(0, SOCK_STREAM, kAll, "127.0.0.1"));
        ASSERT_TRUE(listener.Listen());
        // Runs inside the Pump below, not here: peer has no connection until the loop has
        // delivered the listener's OnAccept.
        listener.onAccept = [this](TestSocket& l) { EXPECT_TRUE(l.Accept(peer)); };
        ASSERT_TRUE(client.Create());
        // A non-blocking connect that has merely started returns FALSE with WSAEWOULDBLOCK. That
        // is the normal path; the outcome arrives later through OnConnect.
        EXPECT_FALSE(client.Connect("127.0.0.1", PortOf(listener)));
        EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
        // Waiting for both ends gives the tests a fixed baseline: client holds Connect(0) and
        // Send(0), peer holds one Send(0). Later counts and size checks build on these entries.
        ASSERT_TRUE(Pump([this] { return client.Has("Send(0)") && peer.Has("Send(0)"); }));
    }

    // Sends all of sent from the peer, as fast as its socket takes it, until got holds as much.
    bool SendAllWhilePumping(const std::string& sent, const std::string& got) {
        // Offset of the first byte not yet taken. Send may accept part of the rest: if it takes
        // 100000 of 300000 bytes, the next call offers 200000 starting at 100000. A would-block
        // result is negative and leaves the offset alone, so the same bytes are offered again.
        size_t at = 0;
        return Pump([&] {
            const int n = at < sent.size() ? peer.Send(sent.data() + at, (int)(sent.size() - at)) : 0;
            if (n > 0) at += (size_t)n;
            // Compares lengths only, so callers still have to compare contents. The receiving hook
            // must append to this same string, which has to start out empty.
            return got.size() == sent.size();
        }, 20000);
    }

    TestSocket listener, client, peer;
};

TEST_F(AsyncSocketTest, StreamEventsArriveInWinSockOrder) {
    ConnectPair();
    EXPECT_EQ(client.events, (std::vector<std::string> { "Connect(0)", "Send(0)" }));
    // The accepted end never called Connect, so it hears of its connection through OnSend alone.
    EXPECT_EQ(peer.events, (std::vector<std::string> { "Send(0)" }));

    CString peerAddr, clientAddr;
    UINT peerPort = 0, clientPort = 0;
    ASSERT_TRUE(peer.GetPeerName(peerAddr, peerPort));
    ASSERT_TRUE(client.GetSockName(clientAddr, clientPort));
    EXPECT_EQ(peerAddr, "127.0.0.1");
    // The peer of the accepted socket is the client's own local endpoint, so the two ports must
    // agree.
    EXPECT_EQ(peerPort, clientPort);

    std::string atPeer, atClient;
    peer.onReceive = [&](TestSocket& s) { atPeer += ReadAll(s); };
    client.onReceive = [&](TestSocket& s) { atClient += ReadAll(s); };
    EXPECT_EQ(client.Send("ping", 4), 4);
    ASSERT_TRUE(Pump([&] { return atPeer == "ping"; }));

    EXPECT_EQ(peer.Send("hello", 5), 5);
    // Closing straight after the send puts the data and the end of the stream close together. The
    // client must still hand out "hello" before it reports the close.
    peer.Close();
    ASSERT_TRUE(Pump([&] { return client.Has("Close(0)"); }));
    EXPECT_EQ(atClient, "hello");
    // Comparing the whole list also rules out surplus events, such as a second Receive after
    // ReadAll has emptied the socket.
    EXPECT_EQ(client.events,
              (std::vector<std::string> { "Connect(0)", "Send(0)", "Receive(0)", "Close(0)" }));
    char buf[8];
    EXPECT_EQ(client.Receive(buf, sizeof buf), 0);  // the orderly close, as recv reports it
    EXPECT_TRUE(client.allOnGuiThread);
    EXPECT_TRUE(listener.allOnGuiThread);
}

TEST_F(AsyncSocketTest, ConnectResolvesHostNames) {
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, kAll, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    ASSERT_TRUE(client.Create());
    // The host name has to be resolved first, yet the call must answer like one with a numeric
    // address: FALSE and would-block, with the result left to OnConnect.
    EXPECT_FALSE(client.Connect("localhost", PortOf(listener)));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    // No onAccept hook is set: the system completes the connection from the listen queue, so the
    // client's OnConnect does not depend on an Accept.
    ASSERT_TRUE(Pump([this] { return !client.events.empty(); }));
    EXPECT_EQ(client.events[0], "Connect(0)");
}

// WinSock takes data on a connection that stands even before its FD_CONNECT was handled: a
// link can write its first message while the loop still has window events ahead of the report.
TEST_F(AsyncSocketTest, StandingConnectionTakesASendBeforeItsOnConnect) {
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, kAll, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    std::string atPeer;
    listener.onAccept = [&](TestSocket& l) { EXPECT_TRUE(l.Accept(peer)); };
    peer.onReceive = [&](TestSocket& s) { atPeer += ReadAll(s); };
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", PortOf(listener)));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    // The kernel finishes the handshake on its own; the loop does not turn meanwhile.
    CString address;
    UINT port = 0;
    // GetPeerName succeeds once the connection stands. The wait sleeps and does not pump, because
    // pumping would deliver OnConnect and defeat the test. It gives up after 5000 sleeps of at
    // least 1 ms, and the next assertion then fails.
    for (int i = 0; i < 5000 && !client.GetPeerName(address, port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(client.GetPeerName(address, port));
    // Proves that the send below really comes before the OnConnect report.
    EXPECT_TRUE(client.events.empty());
    EXPECT_EQ(client.Send("early", 5), 5);
    ASSERT_TRUE(Pump([&] { return atPeer == "early" && client.Has("Send(0)"); }));
    // The early send must neither swallow nor reorder the two reports that are still due.
    EXPECT_EQ(client.events, (std::vector<std::string> { "Connect(0)", "Send(0)" }));
}

TEST_F(AsyncSocketTest, ConnectToClosedPortReportsRefusedThroughOnConnect) {
    TestSocket bound;  // holds the port without listening, so nothing else takes it
    ASSERT_TRUE(bound.Create(0, SOCK_STREAM, kAll, "127.0.0.1"));
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", PortOf(bound)));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(Pump([this] { return !client.events.empty(); }));
    // Extra turns of the loop give a wrongly sent OnSend or OnClose the chance to show up before
    // the list is compared.
    platform::ProcessPendingEvents(50);
    // 10061 is WSAECONNREFUSED. The failure is the socket's single event.
    EXPECT_EQ(client.events, (std::vector<std::string> { "Connect(10061)" }));
    // The handle is still open after the refusal, so the error is "not connected" and not "not a
    // socket".
    EXPECT_EQ(client.Send("x", 1), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTCONN);
}

TEST_F(AsyncSocketTest, SendThatWouldBlockIsFollowedByOnSendOnceThePeerDrains) {
    ConnectPair();
    // Small buffers on both ends make the connection fill up after little data. The peer has no
    // receive hook, so nothing drains it during the send loop.
    int small = 16384;
    ASSERT_TRUE(client.SetSockOpt(SO_SNDBUF, &small, sizeof small));
    ASSERT_TRUE(peer.SetSockOpt(SO_RCVBUF, &small, sizeof small));

    std::vector<char> chunk(65536, 'z');
    long long sent = 0;
    bool blocked = false;
    // The cap of 10000 chunks of 65536 bytes, about 655 MB, ends the loop if the socket never
    // reports itself full.
    for (int i = 0; i < 10000 && !blocked; ++i) {
        int n = client.Send(chunk.data(), (int)chunk.size());
        // A full socket shows in two ways: a would-block error, or a count below the chunk size. A
        // partial count is added to sent before the loop stops, because the final comparison needs
        // the exact number of accepted bytes.
        if (n == SOCKET_ERROR) {
            ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
            blocked = true;
        } else {
            sent += n;
            blocked = n < (int)chunk.size();
        }
    }
    ASSERT_TRUE(blocked);
    // Drops the Send(0) left by ConnectPair, which would otherwise satisfy the wait below at once.
    client.events.clear();

    long long drained = 0;
    // The draining happens in the condition itself, outside any handler. Taking bytes from peer
    // frees room, and that is what lets the client become writable.
    ASSERT_TRUE(Pump([&] {
        drained += (long long)ReadAll(peer).size();
        return client.Has("Send(0)");
    }));
    // Send(0) can come while bytes are still on their way, so a second wait collects the rest.
    // Equal totals show that no accepted byte was lost or doubled.
    ASSERT_TRUE(Pump([&] {
        drained += (long long)ReadAll(peer).size();
        return drained == sent;
    }));
    // One blocked send earns exactly one OnSend, however many times the peer was read.
    EXPECT_EQ(client.Count("Send(0)"), 1);
}

TEST_F(AsyncSocketTest, PeerResetGivesOnCloseWithConnReset) {
    ConnectPair();
    // Linger on with a time of zero makes the close abort the connection with a reset in place of
    // the orderly shutdown.
    LINGER abort { 1, 0 };
    ASSERT_TRUE(peer.SetSockOpt(SO_LINGER, &abort, sizeof abort));
    peer.Close();
    // Connect(0) and Send(0) are already in the list, so a third entry is the first news after the
    // reset.
    ASSERT_TRUE(Pump([this] { return client.events.size() > 2; }));
    // 10054 is WSAECONNRESET.
    EXPECT_EQ(client.events.back(), "Close(10054)");
}

TEST_F(AsyncSocketTest, OnReceiveComesBackOnlyAfterAReceive) {
    ConnectPair();
    std::string got;
    // Takes a single byte, and it is this receive that re-arms the event. For "abcde" the handler
    // runs five times, with 4, 3, 2, 1 and 0 bytes left after each run.
    client.onReceive = [&](TestSocket& s) {
        char c;
        if (s.Receive(&c, 1) == 1) got += c;
    };
    ASSERT_EQ(peer.Send("abcde", 5), 5);
    ASSERT_TRUE(Pump([&] { return got == "abcde"; }));
    platform::ProcessPendingEvents(30);
    EXPECT_EQ(client.Count("Receive(0)"), 5);  // one byte read per event, as long as data remains

    client.onReceive = nullptr;  // a handler that reads nothing gets no second event
    ASSERT_EQ(peer.Send("xyz", 3), 3);
    ASSERT_TRUE(Pump([&] { return client.Count("Receive(0)") == 6; }));
    platform::ProcessPendingEvents(50);
    EXPECT_EQ(client.Count("Receive(0)"), 6);
    // Shows that the seventh event is missing although data is there: the three bytes still wait
    // unread.
    DWORD pending = 0;
    ASSERT_TRUE(client.IOCtl(FIONREAD, &pending));
    EXPECT_EQ(pending, 3u);

    ASSERT_TRUE(client.AsyncSelect());  // selecting again re-reports what is readable
    ASSERT_TRUE(Pump([&] { return client.Count("Receive(0)") == 7; }));
    // The hook is still null, so the event just counted consumed nothing and the bytes can be read
    // directly.
    EXPECT_EQ(ReadAll(client), "xyz");
}

// Small receives are served from bytes read ahead: every byte in order, an event after each
// receive while bytes remain, none for a handler that reads nothing, the close only after the
// last byte; a peek leaves the bytes where they are.
TEST_F(AsyncSocketTest, BytesReadAheadKeepTheEventOrder) {
    ConnectPair();
    std::string sent;
    for (int i = 0; i < 3000; ++i) sent += (char)('a' + i % 26);
    std::string got;
    // Steers the handler through three events: the first takes 10 bytes, the second up to 1000,
    // the third returns without reading and so stops further events.
    int reads = 0;
    client.onReceive = [&](TestSocket& s) {
        if (reads == 2) return;  // reads nothing: no further event until it selects again
        char buf[1000];
        char peeked[10];
        // The peek has to come before the real receive, which consumes the bytes. Both must then
        // start with the same data.
        const int p = s.Receive(peeked, sizeof peeked, MSG_PEEK);
        const int n = s.Receive(buf, reads == 0 ? 10 : (int)sizeof buf);
        ASSERT_GT(n, 0);
        // Compares only the length both calls delivered: with p = 10 and n = 1000 that is the
        // first 10 bytes.
        EXPECT_EQ(std::string(peeked, (size_t)std::min(p, 10)), std::string(buf, (size_t)std::min({ p, n, 10 })));
        got.append(buf, (size_t)n);
        ++reads;
    };
    ASSERT_EQ(peer.Send(sent.data(), (int)sent.size()), (int)sent.size());
    ASSERT_TRUE(Pump([&] { return client.Count("Receive(0)") == 3; }));
    peer.Close();
    // Time for a fourth Receive or an early Close to appear, neither of which may come while bytes
    // are unread and the last handler read nothing.
    platform::ProcessPendingEvents(100);
    EXPECT_EQ(client.Count("Receive(0)"), 3);
    EXPECT_FALSE(client.Has("Close(0)"));  // bytes before the close are unread
    DWORD pending = 0;
    ASSERT_TRUE(client.IOCtl(FIONREAD, &pending));
    // The count must include bytes already read ahead inside the socket object, not just those in
    // the system's buffer. If the two reads took 10 and 1000 bytes, 3000 - 1010 = 1990 remain.
    EXPECT_EQ(pending, (DWORD)(sent.size() - got.size()));

    client.onReceive = [&](TestSocket& s) { got += ReadAll(s); };
    // Needed because the last handler read nothing: without selecting again no event would come,
    // and the new hook would never run.
    ASSERT_TRUE(client.AsyncSelect());
    ASSERT_TRUE(Pump([&] { return client.Has("Close(0)"); }));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(client.events.back(), "Close(0)");
    EXPECT_EQ(client.Count("Close(0)"), 1);
}

// A receive in place hands out the bytes where the stream read them ahead: all of them in order,
// each receive's right after the one before until a read ahead is used up, with a copying
// receive's events; a datagram socket copies into the caller's buffer.
TEST_F(AsyncSocketTest, ReceiveInPlaceHandsOutTheBytesReadAheadInOrder) {
    ConnectPair();
    std::string sent;
    // The period 251 is prime and does not divide the 1000-byte receive size, so a repeated or
    // misplaced block shows up in the comparison.
    for (int i = 0; i < 300000; ++i) sent += (char)(i % 251);
    std::string got;
    // End of the previous receive's bytes. It is compared as an address and never read through,
    // since the memory behind it may have been reused by then.
    const BYTE* pLastEnd = nullptr;
    int following = 0;
    client.onReceive = [&](TestSocket& s) {
        char buf[1000];
        const BYTE* p = nullptr;
        const int n = s.ReceiveInPlace(buf, (int)sizeof buf, &p, (int)sizeof buf);
        if (n <= 0) return;
        // Counts receives that begin exactly where the last one ended. A copying receive would
        // hand back buf, whose start is not that end.
        following += p == pLastEnd ? 1 : 0;
        pLastEnd = p + n;
        got.append((const char*)p, (size_t)n);
    };
    ASSERT_TRUE(SendAllWhilePumping(sent, got));
    EXPECT_EQ(got, sent);
    // 300000 bytes at no more than 1000 each take at least 300 receives. The chain may break where
    // a new read-ahead starts, so the bound stays well below that number.
    EXPECT_GT(following, 100);  // left where they were read, not copied

    TestSocket from, to;
    ASSERT_TRUE(from.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_TRUE(to.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    std::string datagram;
    bool intoBuffer = false;
    to.onReceive = [&](TestSocket& s) {
        char buf[100];
        const BYTE* p = nullptr;
        const int n = s.ReceiveInPlace(buf, (int)sizeof buf, &p, (int)sizeof buf);
        // A datagram socket must point p at the caller's buffer, which is why buf has to be large
        // enough for the message.
        intoBuffer = p == (const BYTE*)buf;
        if (n > 0) datagram.assign((const char*)p, (size_t)n);
    };
    ASSERT_EQ(from.SendTo("note", 4, PortOf(to), "127.0.0.1"), 4);
    ASSERT_TRUE(Pump([&] { return !datagram.empty(); }));
    EXPECT_EQ(datagram, "note");
    EXPECT_TRUE(intoBuffer);
}

// A handler that takes in place all the stream read ahead at once and keeps the head of the
// frame it has not seen whole (frames of a fixed size, the last at most a read-ahead) finds
// that head right before each next receive's bytes, every byte in order, none of it copied; the
// read behind a kept head still takes a whole read-ahead when the peer has sent that much.
struct KeepCase {
    const char* name;
    // Size of the pretend frames. The handler keeps got.size() % frame bytes, so a kept head is
    // always shorter than this.
    size_t frame;
};
class KeepInPlaceTest : public AsyncSocketTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepInPlaceTest, KeptBytesComeRightBeforeTheNextReceives) {
    const auto& c = GetParam();
    ConnectPair();
    std::string sent;
    // 1048576 + 12345 = 1060921 bytes. The total is no multiple of 1000 or 15000, so the stream
    // also ends inside a frame: 921 bytes into one of 1000.
    for (size_t i = 0; i < (1u << 20) + 12345; ++i) sent += (char)(i * 7 % 251);
    std::string got;
    int copied = 0, headsWrong = 0, kept = 0, wholeAfterKept = 0;
    client.onReceive = [&](TestSocket& s) {
        char buf[100];
        const BYTE* p = nullptr;
        // The limit of 1 MiB lets one receive take whatever has been read ahead, while buf is
        // there just in case the call has to copy.
        const int n = s.ReceiveInPlace(buf, (int)sizeof buf, &p, 1 << 20);
        if (n <= 0) return;
        copied += p == (const BYTE*)buf ? 1 : 0;
        // Length of the unfinished frame, the same value the previous run passed to KeepInPlace.
        // With frames of 1000 and 2500 bytes received, head is 500, and the 500 bytes before p
        // must equal the last 500 of got. Reading before p is valid only because they were kept.
        const size_t head = got.size() % c.frame;
        headsWrong += std::memcmp(p - head, got.data() + got.size() - head, head) != 0 ? 1 : 0;
        kept += head > 0 ? 1 : 0;
        // Counts full-sized reads behind a kept head: keeping bytes must not shrink the room for
        // the next read.
        wholeAfterKept += head > 0 && n == CAsyncSocket::kReadAhead ? 1 : 0;
        got.append((const char*)p, (size_t)n);
        // Must follow the append, so that the new bytes count. With 2500 bytes held and 4000
        // arriving, 6500 % 1000 keeps 500 for the next receive.
        s.KeepInPlace((int)(got.size() % c.frame));
    };
    ASSERT_TRUE(SendAllWhilePumping(sent, got));
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(headsWrong, 0);
    // This and the next check make sure the run met the cases at issue; a stream that happened to
    // arrive on frame boundaries would prove nothing.
    EXPECT_GT(kept, 10);
    EXPECT_GT(wholeAfterKept, 0);
}

// The last case is the extreme: with frames of kReadAhead - 1 bytes a kept head can reach
// kReadAhead - 2.
INSTANTIATE_TEST_SUITE_P(Frames, KeepInPlaceTest, ::testing::Values(
    KeepCase { "Small", 1000 },
    KeepCase { "Middling", 15000 },
    KeepCase { "AlmostAReadAhead", (size_t)CAsyncSocket::kReadAhead - 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// Handlers that take all the bytes read ahead get the next ones in the same round, which reads
// the descriptor itself: what that read meets, more bytes or the peer's close or reset, reaches
// the handlers as their own receives would have met it, and OnClose follows once.
struct RoundReadCase {
    const char* name;
    size_t extra;      // bytes after the first full read-ahead
    bool reset;        // the peer resets instead of closing
    bool readsTheEnd;  // the handler after the last byte still receives
    // Expected both in the OnClose event and from the handler's own last receive. Zero stands for
    // the orderly end, where Receive returns 0 and not an error.
    int closeCode;
};
class RoundReadTest : public AsyncSocketTest, public ::testing::WithParamInterface<RoundReadCase> {};

TEST_P(RoundReadTest, WhatTheRoundsOwnReadMeetsReachesTheHandlers) {
    const auto& c = GetParam();
    ConnectPair();
    std::string sent;
    for (size_t i = 0; i < (64u << 10) + c.extra; ++i) sent += (char)(i % 253);
    // Off while the peer sends and closes, so the handler leaves the data in place and the end can
    // line up behind it.
    bool reading = false;
    std::string got;
    std::vector<int> ends;  // what receives returned other than bytes
    client.onReceive = [&](TestSocket& s) {
        // Returns without reading before the start signal and, in the cases that leave the end
        // unread, once the last byte is in. In those cases OnClose has to come without the handler
        // having met the end itself.
        if (!reading || (got.size() == sent.size() && !c.readsTheEnd)) return;
        char buf[1024];
        const int n = s.Receive(buf, (int)sizeof buf);
        if (n > 0) got.append(buf, (size_t)n);
        else ends.push_back(n == 0 ? 0 : CAsyncSocket::GetLastError());
    };
    // All of it waits in the client's socket with the end behind it: the first read takes a
    // full read-ahead.
    ASSERT_EQ(peer.Send(sent.data(), (int)sent.size()), (int)sent.size());
    // Lets the first Receive event pass while reading is still off, so that the later AsyncSelect
    // is what starts the reading.
    ASSERT_TRUE(Pump([&] { return client.Has("Receive(0)"); }));
    if (c.reset) {
        LINGER abort { 1, 0 };
        ASSERT_TRUE(peer.SetSockOpt(SO_LINGER, &abort, sizeof abort));
    }
    peer.Close();
    platform::ProcessPendingEvents(50);
    reading = true;
    // The idle handler read nothing and so gets no further event by itself; selecting again
    // reports the waiting bytes.
    ASSERT_TRUE(client.AsyncSelect());
    const std::string close = "Close(" + std::to_string(c.closeCode) + ")";
    ASSERT_TRUE(Pump([&] { return client.Has(close); }));
    platform::ProcessPendingEvents(30);
    EXPECT_EQ(got, sent);
    // One entry, not several: a handler that receives the end must meet it once, with the same
    // code that OnClose then carries.
    EXPECT_EQ(ends, c.readsTheEnd ? std::vector<int> { c.closeCode } : std::vector<int> {});
    EXPECT_EQ(client.Count(close), 1);
    // Searches from the close entry onward, so a Receive reported after it would be found.
    const auto at = std::find(client.events.begin(), client.events.end(), close);
    EXPECT_EQ(std::find(at, client.events.end(), "Receive(0)"), client.events.end());  // the end comes last
}

// With no extra bytes the data is exactly one 64 KiB read-ahead, so the following read meets the
// close or reset. With 3000 extra it meets more bytes first, 68536 in all.
INSTANTIATE_TEST_SUITE_P(Ends, RoundReadTest, ::testing::Values(
    RoundReadCase { "Close", 0, false, true, 0 },
    RoundReadCase { "Reset", 0, true, true, WSAECONNRESET },
    RoundReadCase { "CloseUnread", 0, false, false, 0 },
    RoundReadCase { "ResetUnread", 0, true, false, WSAECONNRESET },
    RoundReadCase { "MoreBytesThenClose", 3000, false, true, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// The handler's own read finds the close; OnClose waits until that handler has returned.
TEST_F(AsyncSocketTest, CloseFoundByTheHandlersReadComesAfterIt) {
    ConnectPair();
    client.onReceive = [&](TestSocket& s) {
        ReadAll(s);
        // The marker goes into the same list as the events, so an OnClose called from within
        // ReadAll would stand before it.
        s.events.push_back("end of Receive");
    };
    ASSERT_EQ(peer.Send("bye", 3), 3);
    peer.Close();
    ASSERT_TRUE(Pump([&] { return client.Has("Close(0)"); }));
    // Leaves time for a second Close to turn up before the count is checked.
    platform::ProcessPendingEvents(30);
    EXPECT_EQ(client.Count("Close(0)"), 1);
    ASSERT_GE(client.events.size(), 2u);
    EXPECT_EQ(client.events[client.events.size() - 2], "end of Receive");
    EXPECT_EQ(client.events.back(), "Close(0)");
}

TEST_F(AsyncSocketTest, OnSendComesAgainOnlyAfterAsyncSelect) {
    ConnectPair();
    EXPECT_EQ(client.Send("full", 4), 4);  // a send taken whole does not re-enable OnSend
    platform::ProcessPendingEvents(50);
    // The one counted is the Send(0) from ConnectPair; the four-byte send has added none.
    EXPECT_EQ(client.Count("Send(0)"), 1);
    ASSERT_TRUE(client.AsyncSelect());  // the send pump's way to hear of the next writable moment
    ASSERT_TRUE(Pump([this] { return client.Count("Send(0)") == 2; }));
}

TEST_F(AsyncSocketTest, OtherSocketsReportWhileAHandlerRunsANestedLoop) {
    ConnectPair();
    TestSocket u1, u2;
    ASSERT_TRUE(u1.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_TRUE(u2.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    bool nestedSawIt = false;
    client.onReceive = [&](TestSocket& s) {  // as a handler that shows a modal message box
        ReadAll(s);
        // Sent from inside the handler, so the datagram can be reported only by the nested loop
        // while this handler is still on the stack.
        u1.SendTo("n", 1, PortOf(u2), "127.0.0.1");
        // The limit of 3 seconds stays below the outer Pump's 5, so a nested loop that sees
        // nothing ends in nestedSawIt being false.
        nestedSawIt = platform::PumpUntil([&] { return u2.Has("Receive(0)"); }, 3000);
    };
    ASSERT_EQ(peer.Send("go", 2), 2);
    ASSERT_TRUE(Pump([&] { return client.Has("Receive(0)"); }));
    EXPECT_TRUE(nestedSawIt);
}

// A stream with much waiting, whose handler takes a whole read-ahead a receive and takes its
// time over it, holds the event loop for a bounded round of receives only: another socket's
// datagram is reported long before the stream has been read dry.
TEST_F(AsyncSocketTest, OtherSocketsReportBeforeALongStreamIsReadDry) {
    ConnectPair();
    TestSocket u1, u2;
    ASSERT_TRUE(u1.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_TRUE(u2.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    // Large buffers let well over a few read-aheads pile up before the client starts reading.
    const int room = 1 << 20;
    ASSERT_TRUE(client.SetSockOpt(SO_RCVBUF, &room, sizeof room));
    ASSERT_TRUE(peer.SetSockOpt(SO_SNDBUF, &room, sizeof room));
    bool reading = false;
    size_t received = 0, receivedWhenReported = 0;
    client.onReceive = [&](TestSocket& s) {
        if (!reading) return;
        char buf[100];
        const BYTE* p = nullptr;
        const int n = s.ReceiveInPlace(buf, (int)sizeof buf, &p, CAsyncSocket::kReadAhead);
        if (n <= 0) return;
        // Sent on the first receive, so the measurement starts with the reading of the stream.
        if (received == 0) u1.SendTo("n", 1, PortOf(u2), "127.0.0.1");
        received += (size_t)n;
        // Burns 1 ms per receive without yielding to the loop, so reading the backlog takes long
        // enough for a late datagram report to show.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    u2.onReceive = [&](TestSocket& s) {
        ReadAll(s);
        // Snapshot of the stream's progress at the moment the other socket got its turn.
        receivedWhenReported = received;
    };
    // Both ends' buffers fill while the client reads nothing.
    const std::string chunk(64 << 10, 'f');
    size_t waiting = 0;
    // Stops at the first send that takes nothing. The loop does not turn here, so the client
    // cannot drain anything meanwhile.
    for (int n; (n = peer.Send(chunk.data(), (int)chunk.size())) > 0;) waiting += (size_t)n;
    // With more than eight read-aheads waiting, half of it is more than four, which leaves a
    // bounded round room to finish below the limit checked at the end.
    ASSERT_GT(waiting, 8u * CAsyncSocket::kReadAhead);
    reading = true;
    ASSERT_TRUE(client.AsyncSelect());  // reports what is readable again
    ASSERT_TRUE(Pump([&] { return u2.Has("Receive(0)"); }, 20000));
    EXPECT_GT(receivedWhenReported, 0u);
    // Had the stream been read dry first, the snapshot would equal waiting.
    EXPECT_LT(receivedWhenReported, waiting / 2);
}

TEST_F(AsyncSocketTest, HandleDetachedFromOneSocketWorksInAnother) {
    TestSocket a, b, sender;
    ASSERT_TRUE(a.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    // Asked before Detach, because afterwards a has no handle to ask.
    UINT port = PortOf(a);
    SOCKET h = a.Detach();
    EXPECT_EQ(a.m_hSocket, INVALID_SOCKET);
    // The new owner names its own event mask; events for the handle must now reach b and no longer
    // a.
    ASSERT_TRUE(b.Attach(h, FD_READ));
    EXPECT_EQ(b.m_hSocket, h);
    ASSERT_TRUE(sender.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_EQ(sender.SendTo("x", 1, port, "127.0.0.1"), 1);
    ASSERT_TRUE(Pump([&] { return b.Has("Receive(0)"); }));
    EXPECT_TRUE(a.events.empty());
}

TEST_F(AsyncSocketTest, OnAcceptComesForEveryPendingConnection) {
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, kAll, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    // Held by pointer so that an accepted socket keeps its address when the vector grows; hooks
    // and event delivery refer to the object itself.
    std::vector<std::unique_ptr<TestSocket>> accepted;
    std::set<UINT> peerPorts;
    listener.onAccept = [&](TestSocket& l) {  // one Accept per event
        auto s = std::make_unique<TestSocket>();
        SOCKADDR_IN from {};
        // Goes in as the size of the address buffer, as with the accept call of the socket API.
        int len = sizeof from;
        ASSERT_TRUE(l.Accept(*s, (SOCKADDR*)&from, &len));
        EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
        peerPorts.insert(ntohs(from.sin_port));
        accepted.push_back(std::move(s));
    };
    TestSocket clients[3];
    std::set<UINT> clientPorts;
    for (auto& c : clients) {
        // Binding explicitly fixes the local port before Connect, so it can be recorded for the
        // comparison with what the listener sees.
        ASSERT_TRUE(c.Create(0, SOCK_STREAM, kAll, "127.0.0.1"));
        clientPorts.insert(PortOf(c));
        EXPECT_FALSE(c.Connect("127.0.0.1", PortOf(listener)));
    }
    ASSERT_TRUE(Pump([&] { return accepted.size() == 3; }));
    // Equal sets show that the three accepted sockets belong to the three different clients, none
    // of them taken twice.
    EXPECT_EQ(peerPorts, clientPorts);
    EXPECT_EQ(listener.Count("Accept(0)"), 3);
}

TEST_F(AsyncSocketTest, OutOfBandByteIsReportedAndReadWithMsgOob) {
    ConnectPair();
    ASSERT_EQ(peer.Send("!", 1, MSG_OOB), 1);
    ASSERT_TRUE(Pump([this] { return client.Has("OutOfBandData(0)"); }));
    char c = 0;
    // The urgent byte is kept apart from the normal stream, so it takes the same flag to read it.
    EXPECT_EQ(client.Receive(&c, 1, MSG_OOB), 1);
    EXPECT_EQ(c, '!');
}

TEST_F(AsyncSocketTest, UdpRoundTripReportsTheSender) {
    TestSocket a, b;
    ASSERT_TRUE(a.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_TRUE(b.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    CString seenAddr;
    UINT seenPort = 0;
    b.onReceive = [&](TestSocket& s) {  // echo
        char buf[100];
        // This end uses the overload that gives address text and a host-order port; the other end
        // below uses the raw sockaddr overload, whose port needs ntohs. The test covers both.
        int n = s.ReceiveFrom(buf, sizeof buf, seenAddr, seenPort);
        ASSERT_EQ(n, 5);
        EXPECT_EQ(s.SendTo(buf, n, seenPort, seenAddr), 5);
    };
    std::string echo;
    SOCKADDR_IN echoFrom {};
    a.onReceive = [&](TestSocket& s) {
        char buf[100];
        int len = sizeof echoFrom;
        int n = s.ReceiveFrom(buf, sizeof buf, (SOCKADDR*)&echoFrom, &len);
        if (n > 0) echo.assign(buf, (size_t)n);
    };
    EXPECT_EQ(a.SendTo("probe", 5, PortOf(b), "127.0.0.1"), 5);
    ASSERT_TRUE(Pump([&] { return !echo.empty(); }));
    EXPECT_EQ(echo, "probe");
    EXPECT_EQ(seenAddr, "127.0.0.1");
    EXPECT_EQ(seenPort, PortOf(a));
    EXPECT_EQ(ntohs(echoFrom.sin_port), PortOf(b));
    EXPECT_EQ(echoFrom.sin_addr.s_addr, inet_addr("127.0.0.1"));
}

TEST_F(AsyncSocketTest, DatagramLargerThanTheBufferReportsMsgSize) {
    TestSocket a, b;
    ASSERT_TRUE(a.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_TRUE(b.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    std::vector<int> results;
    std::vector<int> errors;
    b.onReceive = [&](TestSocket& s) {
        char buf[100];
        CString addr;
        UINT port = 0;
        int n = s.ReceiveFrom(buf, sizeof buf, addr, port);
        results.push_back(n);
        // Stores 0 on success, since the last error says nothing about a call that did not fail.
        errors.push_back(n == SOCKET_ERROR ? CAsyncSocket::GetLastError() : 0);
    };
    char big[120] = {};
    char fits[64] = {};
    ASSERT_EQ(a.SendTo(big, sizeof big, PortOf(b), "127.0.0.1"), 120);
    ASSERT_EQ(a.SendTo(fits, sizeof fits, PortOf(b), "127.0.0.1"), 64);
    ASSERT_TRUE(Pump([&] { return results.size() == 2; }));
    // The 120-byte datagram does not fit into 100 bytes and fails as a whole. Its excess is
    // dropped: the second receive returns the 64 bytes of the next datagram, not a leftover.
    EXPECT_EQ(results, (std::vector<int> { SOCKET_ERROR, 64 }));
    EXPECT_EQ(errors[0], WSAEMSGSIZE);
}

TEST_F(AsyncSocketTest, WorkerThreadSendsOnAUdpSocketArrive) {
    TestSocket sender, receiver;
    ASSERT_TRUE(sender.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_TRUE(receiver.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    const int kCount = 100;
    // A set, so a datagram counted twice could not hide a missing one.
    std::set<int> arrived;
    int echoes = 0;
    receiver.onReceive = [&](TestSocket& s) {
        int index = -1;
        CString addr;
        UINT port = 0;
        if (s.ReceiveFrom(&index, sizeof index, addr, port) == (int)sizeof index) {
            arrived.insert(index);
            s.SendTo(&index, sizeof index, port, addr);
        }
    };
    sender.onReceive = [&](TestSocket& s) {
        int index;
        if (s.Receive(&index, sizeof index) == (int)sizeof index) ++echoes;
    };
    // Looked up before the worker starts, so the thread needs just the number and does not touch
    // receiver.
    UINT port = PortOf(receiver);
    // Atomic because the worker writes it. The set and the echo count are changed by handlers on
    // the pumping thread alone and need no lock.
    std::atomic<int> failures { 0 };
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            if (sender.SendTo(&i, sizeof i, port, "127.0.0.1") != (int)sizeof i) ++failures;
        }
    });
    // The result is stored and checked after the join: a failing assertion that left the test with
    // the thread still joinable would end the process through std::terminate.
    bool done = Pump([&] { return (int)arrived.size() == kCount && echoes == kCount; });
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ((int)arrived.size(), kCount);
    EXPECT_TRUE(sender.allOnGuiThread);  // its events stay on the thread that created it
    EXPECT_TRUE(receiver.allOnGuiThread);
}

TEST_F(AsyncSocketTest, CloseWhileAWorkerSendsEndsItsSendsCleanly) {
    TestSocket sender, receiver;
    ASSERT_TRUE(sender.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_TRUE(receiver.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    receiver.onReceive = [](TestSocket& s) { ReadAll(s); };
    UINT port = PortOf(receiver);
    std::atomic<int> sent { 0 };
    std::atomic<int> lastError { 0 };
    std::thread worker([&] {
        char byte = 'x';
        // Has no stop flag: the loop ends when SendTo fails with something other than would-block,
        // which the Close on the main thread must bring about.
        for (;;) {
            int n = sender.SendTo(&byte, 1, port, "127.0.0.1");
            if (n == 1) {
                ++sent;
                continue;
            }
            int e = CAsyncSocket::GetLastError();
            // A full send buffer passes by itself, so the worker tries again and does not take it
            // for the end.
            if (e == WSAEWOULDBLOCK) continue;
            lastError = e;
            return;
        }
    });
    // Makes sure the worker is in full swing, so that the Close falls among running sends.
    ASSERT_TRUE(Pump([&] { return sent.load() > 100; }));
    sender.Close();  // the core goes to the event loop while the worker still sends
    platform::ProcessPendingEvents(20);
    worker.join();
    // The worker has to see the code for a closed handle, as with any other call on a closed
    // socket.
    EXPECT_EQ(lastError.load(), WSAENOTSOCK);
}

// The parameter is the name of the event whose handler deletes the socket, handed on as deleteOn.
class DeleteInHandlerTest : public AsyncSocketTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeleteInHandlerTest, SocketDeletedInItsOwnHandlerIsSafe) {
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, kAll, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    listener.onAccept = [this](TestSocket& l) { EXPECT_TRUE(l.Accept(peer)); };
    bool destroyed = false;
    // Allocated with new because the handler runs delete on it. From here on the pointer may be
    // used only while destroyed is false.
    auto* victim = new TestSocket;
    victim->m_pDestroyed = &destroyed;
    victim->deleteOn = GetParam();
    victim->onReceive = [](TestSocket& s) { ReadAll(s); };  // so that the close gets reported
    ASSERT_TRUE(victim->Create());
    victim->Connect("127.0.0.1", PortOf(listener));

    Pump([&] { return destroyed || peer.Has("Send(0)"); });
    // The Connect and Send cases can be over by now; the Receive and Close cases still need data
    // and an end of the stream to trigger their handlers.
    if (!destroyed) {
        ASSERT_EQ(peer.Send("data", 4), 4);
        peer.Close();
        Pump([&] { return destroyed; });
    }
    EXPECT_TRUE(destroyed);
    platform::ProcessPendingEvents(50);  // deferred clean-up and any late readiness
    // Reached if the event never came: the test has failed by then, and this frees the socket.
    if (!destroyed) delete victim;
}

INSTANTIATE_TEST_SUITE_P(Handlers, DeleteInHandlerTest,
                         ::testing::Values("Connect", "Send", "Receive", "Close"));

// One call that must fail, with the WinSock code it must leave.
struct FailureCase {
    const char* name;
    int expected;
    // A plain function pointer, so the table's lambdas cannot capture and must build their own
    // sockets. The call under test has to come last, because the error code is read after the
    // function returns.
    bool (*fails)();  // runs the call; true when it returned its failure value
};

class SocketFailureTest : public AsyncSocketTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SocketFailureTest, FailsWithWinSockCode) {
    const auto& c = GetParam();
    // Clears a code left by earlier calls, which could otherwise pass for the expected one.
    WSASetLastError(0);
    ASSERT_TRUE(c.fails()) << c.name;
    // The case's sockets are already destroyed here, so closing them must leave the last error
    // untouched.
    EXPECT_EQ(CAsyncSocket::GetLastError(), c.expected) << c.name;
    // WSAGetLastError and GetLastError must report the same value, as they do on Windows.
    EXPECT_EQ(WSAGetLastError(), (int)GetLastError());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SocketFailureTest,
    ::testing::Values(
        FailureCase { "ReceiveAfterClose", WSAENOTSOCK,
                      [] {
                          CAsyncSocket s;
                          s.Create();
                          s.Close();
                          char b[4];
                          // Close must also reset the handle; the && then runs the receive only if
                          // it did.
                          return s.m_hSocket == INVALID_SOCKET && s.Receive(b, 4) == SOCKET_ERROR;
                      } },
        FailureCase { "SendAfterClose", WSAENOTSOCK,
                      [] {
                          CAsyncSocket s;
                          s.Create(0, SOCK_DGRAM);
                          s.Close();
                          return s.SendTo("x", 1, 9, "127.0.0.1") == SOCKET_ERROR;
                      } },
        FailureCase { "ReceiveOnUnconnectedStream", WSAENOTCONN,
                      [] {
                          CAsyncSocket s;
                          s.Create();
                          char b[4];
                          return s.Receive(b, 4) == SOCKET_ERROR;
                      } },
        FailureCase { "SendOnUnconnectedStream", WSAENOTCONN,
                      [] {
                          CAsyncSocket s;
                          s.Create();
                          return s.Send("x", 1) == SOCKET_ERROR;
                      } },
        FailureCase { "SecondDatagramSocketOnAPort", WSAEADDRINUSE,
                      [] {
                          CAsyncSocket a, b;
                          a.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1");
                          UINT port = 0;
                          CString addr;
                          a.GetSockName(addr, port);
                          // A failed bind must make Create fail as a whole and leave no handle
                          // behind.
                          return !b.Create(port, SOCK_DGRAM, FD_READ, "127.0.0.1") &&
                                 b.m_hSocket == INVALID_SOCKET;
                      } },
        FailureCase { "SecondListenerOnAPort", WSAEADDRINUSE,
                      [] {
                          CAsyncSocket a, b;
                          a.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1");
                          a.Listen();
                          UINT port = 0;
                          CString addr;
                          a.GetSockName(addr, port);
                          return !b.Create(port, SOCK_STREAM, FD_ACCEPT, "127.0.0.1");
                      } },
        FailureCase { "SecondConnectWhileConnecting", WSAEALREADY,
                      [] {
                          CAsyncSocket l, s;
                          l.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1");
                          l.Listen();
                          UINT port = 0;
                          CString addr;
                          l.GetSockName(addr, port);
                          s.Create();
                          // The result is ignored: FALSE with would-block is expected. The loop
                          // does not turn before the next line, so the first attempt still counts
                          // as running.
                          s.Connect("127.0.0.1", port);
                          return !s.Connect("127.0.0.1", port);
                      } },
        FailureCase { "ConnectToAnotherFamily", WSAEAFNOSUPPORT,
                      [] {
                          CAsyncSocket s;
                          s.Create();
                          SOCKADDR_IN sa {};
                          // Any value other than AF_INET serves here, as the socket was created
                          // for IPv4.
                          sa.sin_family = 23;
                          return !s.Connect((SOCKADDR*)&sa, sizeof sa);
                      } },
        FailureCase { "BindToTextThatIsNoAddress", WSAEINVAL,
                      [] {
                          CAsyncSocket s;
                          return !s.Create(0, SOCK_STREAM, FD_READ, "not-an-address");
                      } },
        FailureCase { "BlockingMode", WSAEINVAL,
                      [] {
                          CAsyncSocket s;
                          s.Create();
                          // FIONBIO with zero asks for blocking mode, which an event-driven socket
                          // must refuse.
                          DWORD blocking = 0;
                          return !s.IOCtl(FIONBIO, &blocking);
                      } },
        FailureCase { "UnknownOption", WSAENOPROTOOPT,
                      [] {
                          CAsyncSocket s;
                          s.Create();
                          int v = 1;
                          return !s.SetSockOpt(0x1234, &v, sizeof v);
                      } }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(AsyncSocketTest, OptionsReadBackAsSet) {
    CAsyncSocket s;
    ASSERT_TRUE(s.Create());
    // len goes in as the buffer size and is handed to the calls by pointer, so it must fit the
    // variable being read.
    int v = -1, len = sizeof v;
    ASSERT_TRUE(s.GetSockOpt(SO_REUSEADDR, &v, &len));
    EXPECT_EQ(v, 0);  // the bind-over-TIME_WAIT setting of streams stays out of sight
    int on = 1;
    ASSERT_TRUE(s.SetSockOpt(TCP_NODELAY, &on, sizeof on, IPPROTO_TCP));
    ASSERT_TRUE(s.GetSockOpt(TCP_NODELAY, &v, &len, IPPROTO_TCP));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(s.GetSockOpt(SO_TYPE, &v, &len));
    EXPECT_EQ(v, SOCK_STREAM);
    int buf = 65536;
    ASSERT_TRUE(s.SetSockOpt(SO_RCVBUF, &buf, sizeof buf));
    ASSERT_TRUE(s.GetSockOpt(SO_RCVBUF, &v, &len));
    // At least and not exactly: a system may grant a larger buffer than requested.
    EXPECT_GE(v, buf);
    LINGER l { 1, 3 };
    ASSERT_TRUE(s.SetSockOpt(SO_LINGER, &l, sizeof l));
    LINGER back {};
    // Set again because the LINGER structure is larger than the int used so far.
    len = sizeof back;
    ASSERT_TRUE(s.GetSockOpt(SO_LINGER, &back, &len));
    EXPECT_EQ(back.l_onoff, 1);
    EXPECT_EQ(back.l_linger, 3);

    CAsyncSocket u;
    ASSERT_TRUE(u.Create(0, SOCK_DGRAM, FD_READ));
    ASSERT_TRUE(u.SetSockOpt(SO_BROADCAST, &on, sizeof on));
    ASSERT_TRUE(u.GetSockOpt(SO_BROADCAST, &v, &len));
    EXPECT_EQ(v, 1);
}

TEST(WinSockHelpers, AddressesAndByteOrder) {
    // The swapped value holds on a little-endian machine, where 0x1234 has to be turned around for
    // the network.
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohl(htonl(0x01020304u)), 0x01020304u);
    EXPECT_EQ(inet_addr("127.0.0.1"), htonl(INADDR_LOOPBACK));
    // 256 does not fit into one byte of the address, so the text is rejected and not wrapped
    // around.
    EXPECT_EQ(inet_addr("1.2.3.256"), INADDR_NONE);
    // inet_addr parses numeric text only and does not look up names; that is the job of
    // ResolveHostName below.
    EXPECT_EQ(inet_addr("station.example"), INADDR_NONE);
    EXPECT_EQ(inet_addr(""), INADDR_NONE);

    SOCKADDR_IN sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(8000);
    sa.sin_addr.s_addr = inet_addr("192.168.1.10");
    // Looks at the raw layout: two bytes of family, two of port, then the address. 8000 is 31 *
    // 256 + 64, thus 0x1F followed by 0x40, and 192 is the address's first byte.
    const auto* bytes = (const unsigned char*)&sa;
    EXPECT_EQ(bytes[2], 0x1F);  // the port in network order
    EXPECT_EQ(bytes[3], 0x40);
    EXPECT_EQ(bytes[4], 192);
    EXPECT_EQ(sa.sin_addr.S_un.S_un_b.s_b4, 10);
    // inet_ntoa returns a shared buffer that a later call may overwrite, so the text is compared
    // at once.
    EXPECT_STREQ(inet_ntoa(sa.sin_addr), "192.168.1.10");

    IN_ADDR local {};
    ASSERT_TRUE(ResolveHostName("localhost", &local));
    EXPECT_STREQ(inet_ntoa(local), "127.0.0.1");

    WSADATA data;
    // Zero means success here, unlike AfxSocketInit below, which returns TRUE.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_TRUE(AfxSocketInit());
    EXPECT_EQ(WSACleanup(), 0);
}

}  // namespace
