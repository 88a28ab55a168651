// Messages 0x0C00 at the simulated station: feedback is kept, and only the privileged user's
// notices reach other users as station messages.
#include <gtest/gtest.h>

#include <string>

#include "pages/FeedbackDialog.h"
#include "tests/platform/TempDir.h"
#include "tests/station/StationLink.h"

namespace {

struct NoticeCase {
    const char* privileged;  // the station's privileged user; the test logs in as "user"
    const char* target;
    BYTE mode;
    bool delivered;
};

class StationFeedbackTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(StationFeedbackTest, OnlyThePrivilegedUsersNoticeReachesItsUser) {
    const NoticeCase& c = GetParam();
    TempDir dir;
    StationConfig config;
    config.nQuoteIntervalMs = 0;
    config.strPrivilegedUser = c.privileged;
    CStationServer station(config);
    CReplyCatcher catcher;
    VMHANDLE link = ConnectToStation(station, dir / "vmClient.ini", catcher);
    ASSERT_NE(link, nullptr);
    catcher.replies.clear();

    const std::vector<BYTE> message = BuildFeedbackMessage("明日休市", c.target, c.mode);
    ASSERT_EQ(VMSendData(link, message.data(), (int)message.size()), 1);
    ASSERT_TRUE(PumpUntil([&] { return !station.Feedback().empty(); }));
    const StationFeedback& got = station.Feedback()[0];
    EXPECT_EQ(got.strText, "明日休市");
    EXPECT_EQ(got.strSender, "user");
    EXPECT_EQ(got.bNotice, std::string(c.privileged) == "user");
    // A notice leaves in the same turn as the request is handled: a short wait shows it.
    for (int i = 0; i < 30 && catcher.replies.empty(); ++i) platform::ProcessPendingEvents(10);
    ASSERT_EQ(catcher.replies.size(), c.delivered ? 1u : 0u);
    if (c.delivered) {
        const std::vector<BYTE>& reply = catcher.replies[0];
        ASSERT_GE(reply.size(), 14u);
        EXPECT_EQ(reply[0] | reply[1] << 8, 0x0C00);
        EXPECT_EQ(std::string(reply.begin() + 14, reply.end()), "明日休市");
    }
    VMCloseAll(nullptr);
    platform::ProcessPendingEvents();
}

INSTANTIATE_TEST_SUITE_P(Senders, StationFeedbackTest, ::testing::Values(
    NoticeCase{"user", "", NOTICE_MODE, true},         // to every user
    NoticeCase{"user", "user", NOTICE_MODE, true},     // to its user
    NoticeCase{"user", "other", NOTICE_MODE, false},   // another user's
    NoticeCase{"admin", "user", NOTICE_MODE, false},   // no right to send one
    NoticeCase{"admin", "", FEEDBACK_MODE, false}));   // feedback stays at the station

}  // namespace
