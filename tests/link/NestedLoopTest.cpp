// An owner that runs an event loop inside a notification, as a message box does: the link's
// socket events wait until the running handler is done, the record in the owner's hands keeps its
// bytes, and once the link has given up nothing more is handed over.
#include "tests/link/LinkFixture.h"

#include "platform/core/MemoryPoison.h"

namespace {

// The complete frames the owner saw, in order.
std::vector<std::vector<BYTE>> CompleteFrames(const COwnerWnd& owner) {
    std::vector<std::vector<BYTE>> out;
    for (const Note& n : owner.Of(VMN_DATA))
        if (n.event == VMN_DATA_COMPLETE) out.push_back(n.data);
    return out;
}

// Long enough for the bytes sent just before to reach the link's socket and be reported there.
constexpr int kLoopMs = 200;

}  // namespace

struct NestedCase {
    const char* name;
    int frame;       // the payload of the frame whose part notification runs the loop
    int firstPiece;  // bytes of the stream that arrive before it
    bool copies;     // whole frames copied for the memory checker, or handed out in place
};
class NestedLoopTest : public LinkTest, public ::testing::WithParamInterface<NestedCase> {};

// Loops run inside the first part of a frame and inside the completion of the whole frame after
// it; the bytes of each loop's frame are sent from inside it.
TEST_P(NestedLoopTest, SocketEventsWaitForTheNotificationInProgress) {
    const auto& c = GetParam();
    ConnectAndLogIn();
    platform::SetCopiesForChecking(c.copies);
    const std::vector<BYTE> first = Pattern(c.frame, 1), second = Pattern(40, 2), third = Pattern(60, 3);
    const std::vector<BYTE> head = StationFrame(first.data(), (int)first.size());
    const std::vector<BYTE> rest = Concat({ std::vector<BYTE>(head.begin() + c.firstPiece, head.end()),
                                            StationFrame(second.data(), (int)second.size()) });
    int depth = 0, loops = 0;
    bool nested = false;
    auto loopInside = [&](const Note& n, const std::vector<BYTE>& send) {
        const auto* rec = (const VMNotifyData*)owner.current;
        ++depth;
        ++loops;
        Session().SendRaw(send);
        platform::PumpUntil([&] { return nested; }, kLoopMs);
        --depth;
        // Read through the record itself: a block moved under it is a use after free.
        EXPECT_EQ(std::vector<BYTE>(rec->data, rec->data + rec->done), n.data) << "event " << n.event;
    };
    owner.onNote = [&](const Note& n) {
        if (depth > 0) {
            nested = true;
            return;
        }
        if (n.kind != VMN_DATA) return;
        if (n.event == VMN_DATA_PART && loops == 0) loopInside(n, rest);
        if (n.event == VMN_DATA_COMPLETE && n.total == (int)second.size()) {
            loopInside(n, StationFrame(third.data(), (int)third.size()));
        }
    };
    Session().SendRaw(std::vector<BYTE>(head.begin(), head.begin() + c.firstPiece));
    ASSERT_TRUE(Pump([&] { return CompleteFrames(owner).size() >= 3; }, 10000));
    EXPECT_EQ(loops, 2);
    EXPECT_FALSE(nested) << "a notification arrived inside another one's loop";
    EXPECT_EQ(CompleteFrames(owner), (std::vector<std::vector<BYTE>> { first, second, third }));
}

INSTANTIATE_TEST_SUITE_P(Frames, NestedLoopTest, ::testing::Values(
    // A frame larger than the socket's read-ahead is gathered in the link's own block, which the
    // rest would grow past its first room.
    NestedCase{"Gathered", 200 << 10, 1000, true},
    // A frame that fits the socket's read-ahead stays there, kept in front of what it reads next.
    NestedCase{"InPlace", 5000, 3000, true},
    NestedCase{"InPlaceWholeFramesUncopied", 5000, 3000, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct HostileLoopCase {
    const char* name;
    int kind;   // the notification whose handler runs the loop
    int event;
};
class HostileLengthInALoopTest : public LinkTest, public ::testing::WithParamInterface<HostileLoopCase> {};

// A length past the limit inside bytes that arrive during a loop: the frames before it are
// handed over, none after it, and the link closes as failed once the handler returns.
TEST_P(HostileLengthInALoopTest, NothingAfterTheCorruptPointIsHandedOver) {
    const auto& c = GetParam();
    VMHANDLE h = ConnectAndLogIn();
    const std::vector<BYTE> before = Pattern(3000, 1), after = Pattern(30, 4);
    const std::vector<BYTE> head = StationFrame(before.data(), (int)before.size());
    // More than one receive of bytes behind the bad header, then a valid frame.
    const std::vector<BYTE> corrupt = Concat({ StationFrameHeader((64u << 20) + 1), Pattern(2000, 5),
                                               StationFrame(after.data(), (int)after.size()) });
    bool looped = false;
    owner.onNote = [&](const Note& n) {
        if (looped || n.kind != c.kind || n.event != c.event) return;
        looped = true;
        Session().SendRaw(c.kind == VMN_DATA ? Concat({ std::vector<BYTE>(head.begin() + 1000, head.end()), corrupt })
                                             : corrupt);
        platform::PumpUntil([&] {
            for (const Note& d : owner.Of(VMN_DATA))
                if (d.total == (int)after.size()) return true;
            return false;
        }, kLoopMs);
    };
    if (c.kind == VMN_DATA) {
        Session().SendRaw(std::vector<BYTE>(head.begin(), head.begin() + 1000));
    } else {
        Session().SendRaw(head);
        ASSERT_TRUE(Pump([&] { return !CompleteFrames(owner).empty(); }));
        BYTE request = 1;
        EXPECT_EQ(VMSendData(h, &request, 1), 1);
    }
    ASSERT_TRUE(Pump([&] { return owner.Count(VMN_CLOSED) > 0; }));
    EXPECT_TRUE(looped);
    EXPECT_EQ(CompleteFrames(owner), (std::vector<std::vector<BYTE>> { before }));
    for (const Note& n : owner.Of(VMN_DATA)) EXPECT_EQ(n.total, (int)before.size()) << "event " << n.event;
    EXPECT_EQ(owner.Find(VMN_CLOSED)->byPeer, 1);
    EXPECT_EQ(VMIsConnect(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Loops, HostileLengthInALoopTest, ::testing::Values(
    HostileLoopCase{"InsideAPart", VMN_DATA, VMN_DATA_PART},
    // A queued frame's notice runs outside any socket event: the loop receives, and the receive
    // that meets the bad header leaves the close pending until the notice returns.
    HostileLoopCase{"InsideASendNotice", VMN_SEND, VMN_SEND_QUEUED}),
    [](const auto& info) { return std::string(info.param.name); });
