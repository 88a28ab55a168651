// Closing: from either side, inside notifications, all at once, and on a new start.
#include "tests/link/LinkFixture.h"

// Fixes how a link ends and what its owner hears about it. The tests log in to a local test
// station, end the link by a disconnect, a close of all links, a closing peer or a second library
// start, and pump messages until the outcome shows. The closed notification is posted, so it comes
// after the call has returned and after the handle has become invalid. Its byPeer field tells the
// two sides apart, and a restart of the library closes links without any such notification.
TEST_F(LinkTest, DisconnectReportsAPostedCloseAndInvalidatesTheHandle) {
    VMHANDLE h = ConnectAndLogIn();
    // Starts as true so that the check below also fails if the handler never ran.
    bool validInside = true;
    owner.onNote = [&](const Note& n) {
        // A posted close arrives after the connection has been destroyed.
        if (n.kind == VMN_CLOSED) validInside = VMIsConnect(n.connection) != 0 || VMGetLastError() != VM_ERR_BAD_HANDLE;
    };
    EXPECT_EQ(VMDisconnect(h), 1);
    EXPECT_EQ(VMGetLastError(), VM_OK);
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) > 0; }));
    const Note* closed = owner.Find(VMN_CLOSED);
    EXPECT_EQ(closed->size, (int)sizeof(VMNotifyClosed));
    EXPECT_EQ(closed->connection, h);
    EXPECT_EQ(closed->byPeer, 0);
    EXPECT_FALSE(validInside);

    BYTE b = 1;
    EXPECT_EQ(VMIsConnect(h), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
    EXPECT_EQ(VMDisconnect(h), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
    EXPECT_EQ(VMSendData(h, &b, 1), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
    EXPECT_TRUE(Pump([&] { return !Session().IsOpen(); }));
}

TEST_F(LinkTest, PeerCloseAfterLoginIsClosedByPeer) {
    VMHANDLE h = ConnectAndLogIn();
    Session().Close();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) > 0; }));
    EXPECT_EQ(owner.Find(VMN_CLOSED)->byPeer, 1);
    EXPECT_EQ(VMIsConnect(h), 0);
}

// Of the 40 bytes sent, 33 are reported as done, so the other 7 are the frame header. The rest of
// the 100 byte payload never comes, which is why a part is reported but no complete event.
TEST_F(LinkTest, PeerCloseMidFrameDeliversWhatArrivedThenCloses) {
    ConnectAndLogIn();
    std::vector<BYTE> frame = StationFrame(Pattern(100).data(), 100);
    Session().SendRaw(frame.data(), 40);
    Session().Close();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) > 0; }));
    EXPECT_EQ(owner.Find(VMN_DATA, VMN_DATA_COMPLETE), nullptr);
    const Note* part = owner.Find(VMN_DATA, VMN_DATA_PART);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->done, 33);
    EXPECT_EQ(owner.Find(VMN_CLOSED)->byPeer, 1);
}

// The login must still be reported before the close, so the owner sees an ended link and not a
// failed login.
TEST_F(LinkTest, StationClosingRightAfterLoginClosesTheLink) {
    station.Config().bCloseAfterLogin = true;
    Connect();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) > 0; }));
    EXPECT_EQ(owner.Count(VMN_LOGGED_IN), 1);
    EXPECT_EQ(owner.Find(VMN_CLOSED)->byPeer, 1);
}

TEST_F(LinkTest, DisconnectInsideADataHandlerWaitsForTheReceiveHandler) {
    VMHANDLE h = ConnectAndLogIn();
    // The value -1 marks a result not yet taken. The handler also uses it to act on the first
    // complete frame only, so the second frame does not disconnect again.
    int disconnectResult = -1, sendResult = -1, sendError = -1, stillRegistered = -1;
    owner.onNote = [&](const Note& n) {
        if (n.kind != VMN_DATA || n.event != VMN_DATA_COMPLETE || disconnectResult != -1) return;
        disconnectResult = VMDisconnect(h);
        BYTE b = 1;
        sendResult = VMSendData(h, &b, 1);
        sendError = VMGetLastError();
        stillRegistered = VMIsConnect(h);
    };
    std::vector<BYTE> a = Bytes("one"), b = Bytes("two");
    // Both frames go out in one send, so the second is already waiting when the handler of the
    // first disconnects. It is still delivered, while sending is refused from that moment and the
    // handle stays registered until the receive is done.
    Session().SendRaw(Concat({ StationFrame(a.data(), 3), StationFrame(b.data(), 3) }));
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) > 0; }));
    EXPECT_EQ(disconnectResult, 1);
    EXPECT_EQ(sendResult, 0);
    EXPECT_EQ(sendError, VM_ERR_FAILED);
    EXPECT_EQ(stillRegistered, 1);

    // The frames of that receive were all handled before the close.
    std::vector<int> kinds;
    // Packs kind and event into one number: 161 and 164 are data events 1 and 4, and 20 is the
    // closed record with event 0. The list therefore reads first frame, second frame, close.
    for (const Note& n : owner.notes) {
        if (n.kind == VMN_DATA || n.kind == VMN_CLOSED) kinds.push_back(n.kind * 10 + n.event);
    }
    EXPECT_EQ(kinds, (std::vector<int> { 161, 164, 161, 164, 20 }));
    EXPECT_EQ(owner.Find(VMN_CLOSED)->byPeer, 0);
    EXPECT_EQ(VMIsConnect(h), 0);
    EXPECT_TRUE(Pump([&] { return !Session().IsOpen(); }));
}

// The owner's answer of 77 comes back as the return value and the note is there without any
// pumping, so this notification is delivered inside the call.
TEST_F(LinkTest, CloseAllWithoutConnectionsStillAnswersTheOwner) {
    owner.result = 77;
    EXPECT_EQ(VMCloseAll(owner.GetSafeHwnd()), 77);
    EXPECT_EQ(VMGetLastError(), VM_OK);
    ASSERT_EQ(owner.notes.size(), 1u);
    EXPECT_EQ(owner.notes[0].kind, VMN_ALL_CLOSED);
    EXPECT_EQ(owner.notes[0].size, (int)sizeof(VMNotify));
    EXPECT_EQ(owner.notes[0].connection, nullptr);
}

TEST_F(LinkTest, CloseAllWithAnInvalidOwnerReturns0) {
    // The handle is kept before the window is destroyed, so that the call receives a window handle
    // that no longer exists instead of null.
    HWND gone = owner.GetSafeHwnd();
    owner.DestroyWindow();
    EXPECT_EQ(VMCloseAll(gone), 0);
    EXPECT_EQ(VMCloseAll(nullptr), 0);
}

// The last three notes are compared in order: the answer to the call, then the closes in the order
// the links were made. The handles must still be told apart although both connections are gone by
// then.
TEST_F(LinkTest, CloseAllAnswersFirstThenEveryPostedCloseWithItsOwnHandle) {
    VMHANDLE first = ConnectAndLogIn();
    VMHANDLE second = Connect();
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_LOGGED_IN) == 2; }));
    ASSERT_NE(first, second);
    VMCloseAll(owner.GetSafeHwnd());
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) == 2; }));
    std::vector<Note> tail(owner.notes.end() - 3, owner.notes.end());
    EXPECT_EQ(tail[0].kind, VMN_ALL_CLOSED);
    EXPECT_EQ(tail[1].kind, VMN_CLOSED);
    EXPECT_EQ(tail[1].connection, first);
    EXPECT_EQ(tail[2].kind, VMN_CLOSED);
    EXPECT_EQ(tail[2].connection, second);
    EXPECT_EQ(VMIsConnect(first), 0);
    EXPECT_EQ(VMIsConnect(second), 0);
}

TEST_F(LinkTest, SecondDllInitClosesEarlierConnectionsSilently) {
    VMHANDLE h = ConnectAndLogIn();
    // The count is compared again after a short pump, which gives a wrongly posted close record
    // time to arrive.
    size_t before = owner.notes.size();
    ASSERT_EQ(VMDllInit(ini.c_str()), 1);
    EXPECT_EQ(VMIsConnect(h), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
    EXPECT_TRUE(Pump([&] { return !Session().IsOpen(); }));
    PumpFor(30);
    EXPECT_EQ(owner.notes.size(), before);
    // The library goes on working with the new start.
    Connect();
    EXPECT_TRUE(Pump([&] { return owner.Count(VMN_LOGGED_IN) == 2; }));
    EXPECT_EQ(station.SessionCount(), 2);
}

// The restart happens while the connection's own handler is still running, so the connection has
// to outlive that call.
TEST_F(LinkTest, DllInitInsideANotificationClosesThatConnectionAfterItsHandler) {
    ConnectAndLogIn();
    size_t before = owner.notes.size();
    owner.onNote = [&](const Note& n) {
        if (n.kind == VMN_DATA && n.event == VMN_DATA_COMPLETE) VMDllInit(ini.c_str());
    };
    std::vector<BYTE> a = Bytes("data");
    Session().SendFrame(a);
    ASSERT_TRUE(Pump([&] { return !Session().IsOpen(); }));
    PumpFor(30);
    EXPECT_EQ(owner.notes.size(), before + 2);  // events 1 and 4; no close record
}

// Losing the owner window does not end the link: a send still succeeds and reaches the station,
// and the disconnect works as usual.
TEST_F(LinkTest, NotificationsToAnOwnerThatIsGoneAreDropped) {
    VMHANDLE h = ConnectAndLogIn();
    owner.DestroyWindow();
    std::vector<BYTE> a = Bytes("late");
    Session().SendFrame(a);
    Session().SendAlive();
    BYTE b = 1;
    EXPECT_EQ(VMSendData(h, &b, 1), 1);
    ASSERT_TRUE(PumpStation(StationLogEntry::kFrame, 1));
    EXPECT_EQ(VMDisconnect(h), 1);
    PumpFor(30);
    EXPECT_EQ(VMIsConnect(h), 0);
}
