// Sending: framing, the send queue and its limit, alive signs.
#include "tests/link/LinkFixture.h"

#include "link/LinkFrame.h"
#include "platform/net/AsyncSocket.h"

TEST_F(LinkTest, SentFrameIsReportedQueuedInPartsAndSent) {
    VMHANDLE h = ConnectAndLogIn();
    std::vector<BYTE> payload = Pattern(3000);
    ASSERT_EQ(VMSendData(h, payload.data(), (int)payload.size()), 1);
    EXPECT_EQ(VMGetLastError(), VM_OK);
    ASSERT_TRUE(PumpStation(StationLogEntry::kFrame, 1));
    EXPECT_EQ(station.Frames()[0], payload);

    // 3007 bytes go out in steps of 1024.
    std::vector<Note> sends = owner.Of(VMN_SEND);
    ASSERT_EQ(sends.size(), 4u);
    const int events[] = { VMN_SEND_QUEUED, VMN_SEND_PART, VMN_SEND_PART, VMN_SEND_DONE };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sends[i].event, events[i]);
        EXPECT_EQ(sends[i].total, 3007);
        EXPECT_EQ(sends[i].done, 3007);
        EXPECT_EQ(sends[i].size, (int)sizeof(VMNotifyData));
    }
    // The frame bytes with their header: mark, complement of the length, length.
    std::vector<BYTE> frame = Concat({ { 0xFD, 0x47, 0xF4, 0xB8, 0x0B, 0, 0 }, payload });
    EXPECT_EQ(sends[0].data, frame);
}

TEST_F(LinkTest, QueueHolds2001WaitingFramesAndRefusesThe2002nd) {
    VMHANDLE h = ConnectAndLogIn();
    // Frames longer than one send step stay queued while the loop does not run.
    std::vector<BYTE> payload = Pattern(1100);
    for (int i = 0; i < 2001; ++i) {
        payload[0] = (BYTE)i;
        payload[1] = (BYTE)(i >> 8);
        ASSERT_EQ(VMSendData(h, payload.data(), (int)payload.size()), 1) << "frame " << i;
    }
    EXPECT_EQ(VMSendData(h, payload.data(), (int)payload.size()), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_FAILED);
    EXPECT_EQ(owner.Count(VMN_SEND), 2001 + 1);  // every queued frame, and the head's first part

    ASSERT_TRUE(PumpStation(StationLogEntry::kFrame, 2001, 20000));
    auto frames = station.Frames();
    for (int i = 0; i < 2001; ++i) {
        ASSERT_EQ(frames[(size_t)i].size(), 1100u);
        ASSERT_EQ(frames[(size_t)i][0] | frames[(size_t)i][1] << 8, i) << "frames arrive in order";
    }
    EXPECT_EQ(VMSendData(h, payload.data(), (int)payload.size()), 1);  // room again
}

TEST_F(LinkTest, NegativeLengthIsRefused) {
    VMHANDLE h = ConnectAndLogIn();
    BYTE b = 0;
    EXPECT_EQ(VMSendData(h, &b, -1), 0);
    EXPECT_EQ(VMGetLastError(), VM_ERR_FAILED);
    EXPECT_EQ(VMIsConnect(h), 1);
}

TEST_F(LinkTest, AliveSignGoesToLinksThatAreUpAndIdle) {
    ConnectAndLogIn();
    VMSendAliveSign();
    ASSERT_TRUE(PumpStation(StationLogEntry::kAlive, 1));
    ASSERT_TRUE(Pump([&] { return owner.CountAlive() > 0; }));  // the station echoes it
}

TEST_F(LinkTest, AliveSignSkipsALinkWithFramesWaiting) {
    VMHANDLE h = ConnectAndLogIn();
    std::vector<BYTE> payload = Pattern(5000);
    ASSERT_EQ(VMSendData(h, payload.data(), (int)payload.size()), 1);  // 1024 bytes out, the rest waits
    VMSendAliveSign();  // would cut into the frame
    ASSERT_TRUE(PumpStation(StationLogEntry::kFrame, 1));
    PumpFor(30);
    EXPECT_EQ(station.Frames()[0], payload);
    EXPECT_EQ(station.Count(StationLogEntry::kAlive), 0);
}

TEST_F(LinkTest, AliveSignSkipsALinkStillConnecting) {
    // A listener whose queue is full drops the link's first SYN: the connect stays in progress
    // until the SYN is sent again.
    CAsyncSocket listener, filler, first, linked;
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, 0, "127.0.0.1"));  // no events: read by hand
    ASSERT_TRUE(listener.Listen(0));
    CString address;
    UINT port = 0;
    ASSERT_TRUE(listener.GetSockName(address, port));
    ASSERT_TRUE(filler.Create(0, SOCK_STREAM, 0));
    filler.Connect("127.0.0.1", port);
    ASSERT_TRUE(Pump([&] { return filler.GetPeerName(address, port); }));
    WriteStation(0, "127.0.0.1", port);
    ASSERT_NE(Connect(), nullptr);
    VMSendAliveSign();  // the connect has not completed: the link is idle
    ASSERT_TRUE(listener.Accept(first));  // room for the SYN sent again
    ASSERT_TRUE(Pump([&] { return linked.m_hSocket != INVALID_SOCKET || listener.Accept(linked); }));
    const std::vector<BYTE> login = Concat({ { 11, 4, 0 }, Bytes("user"), { 6, 0 }, Bytes("secret"), { 0xCE, 0x01, 0, 0 } });
    std::vector<BYTE> got;
    ASSERT_TRUE(Pump([&] {
        BYTE buf[64];
        int n = linked.Receive(buf, (int)sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
        return got.size() >= (size_t)kFrameHeaderSize + login.size();
    }));
    ASSERT_EQ(got.size(), (size_t)kFrameHeaderSize + login.size());  // the login frame alone
    EXPECT_EQ(std::vector<BYTE>(got.begin() + kFrameHeaderSize, got.end()), login);
}

TEST_F(LinkTest, RequestIsAnsweredByTheStationHandlerOfItsType) {
    VMHANDLE h = ConnectAndLogIn();
    station.SetHandler(0x0102, [](CStationSession& s, const BYTE* p, int n) {
        std::vector<BYTE> reply(p, p + n);  // the request header comes back first
        reply.push_back(0x55);
        s.SendFrame(reply);
    });
    std::vector<BYTE> request = { 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0 };
    ASSERT_EQ(VMSendData(h, request.data(), (int)request.size()), 1);
    ASSERT_TRUE(Pump([&] { return owner.Find(VMN_DATA, VMN_DATA_COMPLETE) != nullptr; }));
    request.push_back(0x55);
    EXPECT_EQ(owner.Find(VMN_DATA, VMN_DATA_COMPLETE)->data, request);
    EXPECT_EQ(station.Frames().size(), 1u);
}
