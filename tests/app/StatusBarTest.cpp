/*
 * Tests the layout, clock and indicator setup of the status bar inside a real frame window. The
 * fixture registers the string resources before it sets the six indicators, since a pane whose
 * string is missing makes SetIndicators fail.
 */
#include <gtest/gtest.h>

#include "app/StatusBar.h"
#include "platform/core/Clock.h"
#include "platform/afx/FrameWnd.h"
#include "resources/Resources.h"

namespace {

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResources();
        m_pFrame = new CFrameWnd;  // a frame deletes itself when its window goes
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame"));
        ASSERT_TRUE(m_bar.Create(m_pFrame));
        static const UINT kIds[] = { 59146, 59147, 59148, 59149, 59150, 59142 };
        ASSERT_TRUE(m_bar.SetIndicators(kIds, 6));
    }
    void TearDown() override {
        // The fake clock is global, so it is put back after every test, even those that did not
        // set it.
        platform::UseRealClock();
        m_pFrame->DestroyWindow();
    }
    CFrameWnd* m_pFrame { nullptr };
    CInfoStatusBar m_bar;
};

TEST_F(StatusBarTest, CarePanesShareWhatTheFixedPanesLeave) {
    m_bar.LayoutCarePanes(1000);
    int fixed = 0;
    // Each fixed pane costs its text width plus 6 pixels.
    for (int i = 3; i < 6; ++i) fixed += m_bar.m_Panes[i].cxText + 2 + 4;
    // If the fixed panes took 208, each care pane would get (2 + 1000 - 208 - 6 - 12) / 3 = 258,
    // with the remainder dropped.
    int each = (2 + 1000 - fixed - 3 * 2 - 12) / 3;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_bar.m_Panes[i].cxText, each);
    EXPECT_EQ(m_bar.m_Panes[3].cxText, 16);  // the link icons
}

TEST_F(StatusBarTest, ClockPaneShowsTheLocalTime) {
    platform::SetFakeClock(1700010307, 0);  // 2023-11-15 09:05:07 China time
    m_bar.SendMessage(WM_TIMER, CInfoStatusBar::CLOCK_TIMER_ID, 0);
    EXPECT_EQ(m_bar.GetPaneText(5), "09:05:07");
    EXPECT_EQ(g_ClockMinute, 5);
}

TEST_F(StatusBarTest, MissingPaneStringStopsTheIndicators) {
    static const UINT kIds[] = { 59146, 12345 };
    EXPECT_FALSE(m_bar.SetIndicators(kIds, 2));
    // The pane before the missing string stays, so the count is 1, not 0.
    EXPECT_EQ(m_bar.GetCount(), 1);
}

}  // namespace
