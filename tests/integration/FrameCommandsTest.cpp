// Frame commands that reach the station: the automatic login, the refresh after a
// re-initialisation and the big-order threshold.
#include "market/AppMessages.h"
#include "market/InstrumentTables.h"
#include "market/QuotePush.h"
#include "tests/integration/LinkClientFixture.h"

namespace {

class FrameCommandsLinkTest : public LinkClientTest {
protected:
    // Counts the frames in station 0's log whose first two payload bytes give this type. The log
    // covers the whole session, so a test compares with an earlier count or waits for the first
    // frame before it acts.
    int Count(WORD type) {
        int n = 0;
        for (const auto& f : m_station[0]->Frames()) n += TypeOf(f) == type ? 1 : 0;
        return n;
    }
};

TEST_F(FrameCommandsLinkTest, AutomaticLoginRunsOnce) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    PumpFor(200);
    EXPECT_EQ(LoginSeam::calls, 1);
    EXPECT_EQ(m_station[0]->Count(StationLogEntry::kLogin), 1);
}

TEST_F(FrameCommandsLinkTest, RefreshAsksAgainForTheCareQuotes) {
    ASSERT_NE(StartClient(), nullptr);
    // Without this wait the login's own 0x340 request could arrive after `before` is read and pass
    // for the refresh.
    ASSERT_TRUE(Pump([&] { return !m_pFrame->m_bFuturesInitPending && Count(0x340) == 1; }));
    const int before = Count(0x340);
    m_pFrame->PostMessage(WM_FRAME_COMMAND, 2, 0);
    EXPECT_TRUE(Pump([&] { return Count(0x340) == before + 1; }));
}

TEST_F(FrameCommandsLinkTest, BigOrderLevelGoesToTheStation) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());
    // Starts from a level other than the 3 the command sets, so that the first command is a change
    // and sends a request.
    g_BigOrderLevel = 1;
    m_pFrame->SendMessage(WM_COMMAND, 35313);
    CStationSession* pSession = m_station[0]->LastSession();
    ASSERT_TRUE(Pump([&] { return pSession->BigOrderLevel() == 3; }));
    std::vector<BYTE> request;
    // Keeps the last frame of the type, the one the command has just caused.
    for (const auto& f : m_station[0]->Frames())
        if (TypeOf(f) == 0x0001) request = f;
    // The 12-byte request header and 7 bytes behind it; the level is at offset 13.
    ASSERT_EQ(request.size(), 19u);
    EXPECT_EQ(request[10] | request[11] << 8, 1);  // count
    EXPECT_EQ(request[8] | request[9] << 8, g_RequestSeq);
    EXPECT_EQ(request[13], 3);
    const int sent = Count(0x0001);
    m_pFrame->SendMessage(WM_COMMAND, 35313);  // the same level again: nothing
    PumpFor(200);
    EXPECT_EQ(Count(0x0001), sent);
}

}  // namespace
