// Receive reassembly: frames over any split, alive bytes, corrupt bytes and hostile lengths.
#include "tests/link/LinkFixture.h"

#include "platform/net/AsyncSocket.h"
#include "tests/link/AllocationProbe.h"

namespace {

struct DataEvent {
    int event, total, done;
    bool operator==(const DataEvent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const DataEvent& e) {
    return os << "{" << e.event << "," << e.total << "," << e.done << "}";
}

std::vector<DataEvent> DataEvents(const COwnerWnd& owner) {
    std::vector<DataEvent> out;
    for (const Note& n : owner.Of(VMN_DATA)) out.push_back({ n.event, n.total, n.done });
    return out;
}

// The order of data frames (by their complete payload) and alive bytes the owner saw.
std::vector<std::string> Sequence(const COwnerWnd& owner) {
    std::vector<std::string> out;
    for (const Note& n : owner.notes) {
        if (n.IsAlive()) out.push_back("alive");
        if (n.kind == VMN_DATA && n.event == VMN_DATA_COMPLETE) out.push_back(std::string(n.data.begin(), n.data.end()));
    }
    return out;
}

}  // namespace

struct SplitCase {
    const char* name;
    std::vector<int> splits;
    int payload;
    std::vector<DataEvent> expected;
};
class SplitFrameTest : public LinkTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitFrameTest, ReportsHeaderOncePartsPerReceiveAndCompleteOnce) {
    const auto& c = GetParam();
    ConnectAndLogIn();
    station.Config().splits = c.splits;
    std::vector<BYTE> payload = Pattern(c.payload);
    Session().SendFrame(payload);
    ASSERT_TRUE(Pump([&] { return owner.Find(VMN_DATA, VMN_DATA_COMPLETE) != nullptr; }));
    EXPECT_EQ(DataEvents(owner), c.expected);
    EXPECT_EQ(owner.Find(VMN_DATA, VMN_DATA_COMPLETE)->data, payload);
}

INSTANTIATE_TEST_SUITE_P(Splits, SplitFrameTest, ::testing::Values(
    SplitCase{"PayloadOverFourReceives", {300}, 1000,
              {{1, 1000, 0}, {2, 1000, 293}, {2, 1000, 593}, {2, 1000, 893}, {4, 1000, 1000}}},
    // A header over two receives reports nothing until it is whole; the receive that completes
    // it leaves the frame incomplete, so event 2 follows with nothing received yet.
    SplitCase{"HeaderSplit", {3, 4, 100, 50}, 150,
              {{1, 150, 0}, {2, 150, 0}, {2, 150, 100}, {4, 150, 150}}},
    SplitCase{"ByteByByteTail", {7, 1, 1}, 3,
              {{1, 3, 0}, {2, 3, 0}, {2, 3, 1}, {2, 3, 2}, {4, 3, 3}}},
    SplitCase{"OneReceive", {}, 500, {{1, 500, 0}, {4, 500, 500}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, FramesAndAliveBytesInOneReceiveAreHandledInOrder) {
    ConnectAndLogIn();
    std::vector<BYTE> a = Bytes("first"), b = Bytes("second");
    Session().SendRaw(Concat({ StationFrame(a.data(), 5), { 0xFB }, StationFrame(b.data(), 6), { 0xFB, 0xFB } }));
    ASSERT_TRUE(Pump([&] { return owner.CountAlive() >= 3; }));
    EXPECT_EQ(Sequence(owner), (std::vector<std::string> { "first", "alive", "second", "alive", "alive" }));
    EXPECT_EQ(owner.Find(VMN_DATA, VMN_DATA_PART), nullptr);  // nothing was left incomplete
    for (const Note& n : owner.notes) {
        if (n.IsAlive()) {
            EXPECT_EQ(n.kind, 0);  // lParam 0
        }
    }
}

TEST_F(LinkTest, AliveByteInsideAPayloadOrAHeaderIsData) {
    ConnectAndLogIn();
    // Length 0xFB puts the alive byte into the header's length field.
    std::vector<BYTE> payload(0xFB, 0xFB);
    payload[0] = 0x01;
    Session().SendFrame(payload);
    ASSERT_TRUE(Pump([&] { return owner.Find(VMN_DATA, VMN_DATA_COMPLETE) != nullptr; }));
    PumpFor(30);
    EXPECT_EQ(owner.CountAlive(), 0);
    EXPECT_EQ(owner.Find(VMN_DATA, VMN_DATA_COMPLETE)->data, payload);
}

TEST_F(LinkTest, GarbageBeforeAHeaderIsSkippedSilently) {
    ConnectAndLogIn();
    size_t before = owner.notes.size();
    std::vector<BYTE> payload = Bytes("quote");
    Session().SendRaw(Concat({ { 0x00, 0xFD, 0x12, 0xFD, 0xFD, 0x34, 0x56, 0x78, 0x9A }, StationFrame(payload.data(), 5) }));
    ASSERT_TRUE(Pump([&] { return owner.Find(VMN_DATA, VMN_DATA_COMPLETE) != nullptr; }));
    PumpFor(30);
    EXPECT_EQ(owner.notes.size(), before + 2);  // the frame's events 1 and 4, nothing for the garbage
    EXPECT_EQ(Sequence(owner), (std::vector<std::string> { "quote" }));
}

TEST_F(LinkTest, HeaderWithWrongComplementIsRejectedAndTheSearchResumesAtItsSecondByte) {
    ConnectAndLogIn();
    std::vector<BYTE> bad = StationFrameHeader(5);
    bad[1] ^= 0x01;
    std::vector<BYTE> good = Bytes("tick!");
    // The rejected header is directly followed by a valid frame; a mark byte in front of a
    // valid frame is dropped alone, not with the six bytes after it.
    Session().SendRaw(Concat({ bad, Bytes("abcde"), { 0xFD }, StationFrame(good.data(), 5) }));
    ASSERT_TRUE(Pump([&] { return owner.Find(VMN_DATA, VMN_DATA_COMPLETE) != nullptr; }));
    PumpFor(30);
    EXPECT_EQ(Sequence(owner), (std::vector<std::string> { "tick!" }));
    EXPECT_EQ(owner.Count(VMN_DATA), 2);
}

TEST_F(LinkTest, EmptyFrameIsReportedAndTheNextFrameFollows) {
    ConnectAndLogIn();
    std::vector<BYTE> next = Bytes("next");
    Session().SendRaw(Concat({ StationFrame(nullptr, 0), StationFrame(next.data(), 4) }));
    ASSERT_TRUE(Pump([&] { return owner.Of(VMN_DATA).size() >= 4; }));
    EXPECT_EQ(DataEvents(owner), (std::vector<DataEvent> { { 1, 0, 0 }, { 4, 0, 0 }, { 1, 4, 0 }, { 4, 4, 4 } }));
    EXPECT_EQ(Sequence(owner), (std::vector<std::string> { "", "next" }));
}

struct HostileCase {
    DWORD declared;
    bool closes;
};
class HostileLengthTest : public LinkTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileLengthTest, LengthAbove64MiBClosesTheLinkAsFailed) {
    const auto& c = GetParam();
    VMHANDLE h = ConnectAndLogIn();
    Session().SendRaw(Concat({ StationFrameHeader(c.declared), Pattern(10) }));
    if (c.closes) {
        ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) > 0; }));
        EXPECT_EQ(owner.Find(VMN_CLOSED)->byPeer, 1);
        EXPECT_EQ(owner.Count(VMN_DATA), 0);
        EXPECT_EQ(VMIsConnect(h), 0);
        EXPECT_EQ(VMGetLastError(), VM_ERR_BAD_HANDLE);
        EXPECT_TRUE(Pump([&] { return !Session().IsOpen(); }));
    } else {
        // Accepted: the buffer grows with what arrives, so a large claim costs nothing yet.
        ASSERT_TRUE(Pump([&] { return owner.Find(VMN_DATA, VMN_DATA_PART) != nullptr; }));
        EXPECT_EQ(DataEvents(owner), (std::vector<DataEvent> { { 1, (int)c.declared, 0 }, { 2, (int)c.declared, 10 } }));
        EXPECT_EQ(VMIsConnect(h), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, HostileLengthTest, ::testing::Values(
    HostileCase{64u << 20, false},
    HostileCase{(64u << 20) + 1, true},
    HostileCase{0xFFFFFFFFu, true}));

TEST_F(LinkTest, ClaimedLengthIsNotAllocatedBeforeItsBytesArrive) {
    ConnectAndLogIn();
    ResetLargestAllocation();
    const size_t resident = ResidentBytes();
    Session().SendRaw(Concat({ StationFrameHeader(64u << 20), Pattern(3000) }));
    ASSERT_TRUE(Pump([&] {
        const std::vector<Note> data = owner.Of(VMN_DATA);
        return !data.empty() && data.back().event == VMN_DATA_PART && data.back().done == 3000;  // all of it arrived
    }));
    EXPECT_LT(LargestAllocation(), 1u << 20);
    // Room mapped for the whole frame takes memory only as its bytes come.
    EXPECT_LT(ResidentBytes(), resident + (16u << 20));
}

TEST_F(LinkTest, HostileLengthInTheLoginReplyFailsDuringLogin) {
    station.Config().loginMode = StationConfig::kIgnore;
    VMHANDLE h = Connect();
    ASSERT_TRUE(PumpStation(StationLogEntry::kLogin, 1));
    Session().SendRaw(StationFrameHeader(0xFFFFFFF0u));
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_FAILED) > 0; }));
    const Note* failed = owner.Find(VMN_FAILED);
    EXPECT_EQ(failed->connection, h);
    EXPECT_EQ(failed->duringLogin, 1);
    EXPECT_FALSE(failed->hasText);
}

TEST_F(LinkTest, AliveByteFromTheStationIsReportedWithWParam168) {
    ConnectAndLogIn();
    Session().SendAlive();
    ASSERT_TRUE(Pump([&] { return owner.CountAlive() > 0; }));
    EXPECT_EQ(owner.notes.back().wParam, (WPARAM)VM_ALIVE_WPARAM);
}

namespace {

// An owner that keeps only the complete payloads and the first and last bytes each part shows:
// frames of megabytes come in a thousand parts, and copying each part's bytes so far would take
// the test's time.
class CFrameSink : public CWnd {
public:
    struct Part {
        size_t frame;
        int done;
        BYTE first, last;
    };
    std::vector<std::vector<BYTE>> frames;
    std::vector<Part> partsSeen;
    int parts { 0 };

    bool Create() {
        m_nMessage = ::RegisterWindowMessage(VM_MESSAGE_NAME);
        return CreateEx(0, nullptr, "sink", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != m_nMessage || !lParam) return CWnd::WindowProc(message, wParam, lParam);
        const auto* rec = (const VMNotifyData*)lParam;
        if (rec->kind == VMN_DATA && rec->event == VMN_DATA_PART) {
            ++parts;
            if (rec->done > 0) partsSeen.push_back({ frames.size(), rec->done, rec->data[0], rec->data[rec->done - 1] });
        }
        if (rec->kind == VMN_DATA && rec->event == VMN_DATA_COMPLETE) frames.emplace_back(rec->data, rec->data + rec->total);
        return 0;
    }

private:
    UINT m_nMessage { 0 };
};

}  // namespace

// A link whose owner is a frame sink: frames sent as one stream, the complete ones and the parts
// the sink saw set against them.
class FrameSinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(sink.Create());
        VMConnectParams p = Params();
        p.owner = sink.GetSafeHwnd();
        ASSERT_EQ(VMConnect(&p), 1);
        ASSERT_TRUE(PumpStation(StationLogEntry::kLogin, 1));
    }
    void TearDown() override {
        VMCloseAll(nullptr);
        sink.DestroyWindow();
        LinkTest::TearDown();
    }
    // Sends the payloads' frames in one piece and waits until as many have come whole.
    bool SendFrames(const std::vector<std::vector<BYTE>>& payloads) {
        std::vector<BYTE> stream;
        for (const auto& payload : payloads) {
            const std::vector<BYTE> frame = StationFrame(payload.data(), (int)payload.size());
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        Session().SendRaw(stream);
        return Pump([&] { return sink.frames.size() == payloads.size(); }, 20000);
    }
    // Each part the sink saw shows its frame's bytes so far.
    void ExpectPartsShowTheirBytes(const std::vector<std::vector<BYTE>>& payloads) {
        for (const CFrameSink::Part& part : sink.partsSeen) {
            ASSERT_LT(part.frame, payloads.size());
            const std::vector<BYTE>& payload = payloads[part.frame];
            ASSERT_LT(part.done, (int)payload.size());
            EXPECT_EQ(part.first, payload[0]);
            EXPECT_EQ(part.last, payload[(size_t)part.done - 1]) << "frame " << part.frame << " at " << part.done;
        }
    }

    CFrameSink sink;
};

// The payload block outlives a frame: a frame after a larger one sees only its own bytes, a frame
// larger than the socket reads ahead at once is gathered over many reads, and one larger than
// the block kept is given its own and the next frame a fresh one. A frame that fits the read-ahead
// stays where the socket read it; each part shows the bytes so far.
TEST_F(FrameSinkTest, FramesAroundLargeOnesKeepTheirOwnBytes) {
    const std::vector<std::vector<BYTE>> payloads = { Pattern(10, 1), Pattern(3000, 7), Pattern(200 << 10, 2), Pattern(3, 3),
                                                      Pattern((1 << 20) + 1, 4), Pattern(64, 5), {}, Pattern(5, 6) };
    ASSERT_TRUE(SendFrames(payloads));
    EXPECT_EQ(sink.frames, payloads);
    // A part after every receive, which takes at most a read-ahead of the socket's.
    EXPECT_GE(sink.parts, ((200 << 10) + (1 << 20)) / CAsyncSocket::kReadAhead - 2);
    ExpectPartsShowTheirBytes(payloads);
}

// Frames that fit the socket's read-ahead, cut by its reads wherever they fall, stay where the
// socket read them over the next read: each comes whole with its own bytes, each part with the
// bytes so far.
struct CutFrameCase {
    const char* name;
    int frame;
};
class CutFrameTest : public FrameSinkTest, public ::testing::WithParamInterface<CutFrameCase> {};

TEST_P(CutFrameTest, FramesCutByTheReadsComeWhole) {
    const auto& c = GetParam();
    std::vector<std::vector<BYTE>> payloads;
    for (size_t i = 0, bytes = 0; bytes < (2u << 20); ++i) {
        payloads.push_back(Pattern(c.frame - (int)(i % 3), (int)i));
        bytes += payloads.back().size();
    }
    ASSERT_TRUE(SendFrames(payloads));
    EXPECT_TRUE(sink.frames == payloads);
    EXPECT_GT(sink.partsSeen.size(), 10u);
    ExpectPartsShowTheirBytes(payloads);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CutFrameTest, ::testing::Values(
    CutFrameCase{"Small", 1000},
    CutFrameCase{"Middling", 16 << 10},
    CutFrameCase{"AReadAhead", CAsyncSocket::kReadAhead}),
    [](const auto& info) { return std::string(info.param.name); });

// The frames after the one whose notification ended the owner window find no window: nothing
// more is delivered, and the link goes on.
TEST_F(LinkTest, OwnerEndedInsideANotificationGetsNoFurtherFrame) {
    VMHANDLE h = ConnectAndLogIn();
    owner.onNote = [&](const Note& n) {
        if (n.kind == VMN_DATA && n.event == VMN_DATA_COMPLETE) owner.DestroyWindow();
    };
    std::vector<BYTE> a = Bytes("one"), b = Bytes("two"), c = Bytes("three");
    Session().SendRaw(Concat({ StationFrame(a.data(), 3), StationFrame(b.data(), 3), { 0xFB }, StationFrame(c.data(), 5) }));
    ASSERT_TRUE(Pump([&] { return owner.GetSafeHwnd() == nullptr; }));
    PumpFor(50);
    EXPECT_EQ(Sequence(owner), (std::vector<std::string> { "one" }));
    BYTE request = 1;
    EXPECT_EQ(VMSendData(h, &request, 1), 1);
    EXPECT_TRUE(PumpStation(StationLogEntry::kFrame, 1));
}
