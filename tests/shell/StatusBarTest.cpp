/*
 * Runs the information status bar on a real frame window and checks its pane widths, texts, mouse
 * commands, height and link icons. Each test starts from the fixture's six panes, and some then
 * replace them through SetIndicators. Mouse and timer messages are sent straight to the bar, and
 * the frame's WindowProc records the commands that come back, so both ends of a click are seen.
 * The icon tests paint a pane and the expected icon on equal black bitmaps and compare them pixel
 * by pixel.
 */
#include <gtest/gtest.h>

#include "platform/afx/App.h"
#include "platform/core/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Cursor.h"
#include "shell/StatusBar.h"
#include "tests/shell/StatusBarFixture.h"
#include "trading/book/TradeGlobals.h"

namespace {

class StatusBarTest : public ::testing::Test, public StatusBarFrame {
protected:
    void SetUp() override { ASSERT_TRUE(Create()); }
    void TearDown() override {
        // The fake clock is process-wide, so it is taken back after each test, also where none was
        // set.
        platform::UseRealClock();
        Destroy();
    }
    CRect PaneRect(int i) {
        CRect r;
        m_bar.GetPaneRect(i, &r);
        return r;
    }
};

TEST_F(StatusBarTest, CarePanesShareWhatTheFixedPanesLeave) {
    m_bar.LayoutCarePanes(1000);
    int fixed = 0;
    for (int i = 3; i < 6; ++i) fixed += m_bar.m_Panes[i].cxText + 2 + 4;
    // Each fixed pane takes its text width plus 6 pixels. The three care panes share the rest
    // equally: if fixed were 84, each would get (2 + 1000 - 84 - 6 - 12) / 3 = 300.
    int each = (2 + 1000 - fixed - 3 * 2 - 12) / 3;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_bar.m_Panes[i].cxText, each);
    EXPECT_EQ(m_bar.m_Panes[3].cxText, 16);  // the link icons
}

TEST_F(StatusBarTest, CarePanesNeverGoNegativeOnANarrowFrame) {
    int fixed = 0;
    for (int i = 3; i < 6; ++i) fixed += m_bar.m_Panes[i].cxText + 2 + 4;
    // The formula comes down to (cx - fixed - 16) / 3, so fixed + 16 and fixed + 17 both give 0,
    // the latter by integer division, and fixed + 100 gives 28. Narrower frames turn it negative,
    // where the width must stop at 0.
    for (int cx : { 11, 40, fixed, fixed + 16, fixed + 17, fixed + 100 }) {
        SCOPED_TRACE(cx);
        m_bar.LayoutCarePanes(cx);
        const int each = (2 + cx - fixed - 3 * 2 - 12) / 3;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m_bar.m_Panes[i].cxText, each > 0 ? each : 0);
    }
    // Ten pixels and less leave the panes as they were.
    m_bar.LayoutCarePanes(10);
    // Still 28 from the last width of the loop: (2 + 100 - 6 - 12) / 3.
    EXPECT_EQ(m_bar.m_Panes[0].cxText, (2 + fixed + 100 - fixed - 3 * 2 - 12) / 3);
}

TEST_F(StatusBarTest, StretchingPaneTakesWhatTheOthersLeave) {
    // Id 0 makes a pane without a string of its own, which stretches; its stored width starts at a
    // quarter of the screen.
    static const UINT kIds[] = { 0, 59142 };
    ASSERT_TRUE(m_bar.SetIndicators(kIds, 2));
    EXPECT_EQ(m_bar.m_Panes[0].nStyle, PANE_STRETCH | PANE_NOBORDERS);
    EXPECT_EQ(m_bar.m_Panes[0].cxText, GetSystemMetrics(SM_CXSCREEN) / 4);
    m_bar.MoveWindow(0, 0, 900, 24);
    // The stored width is only nominal: on the 900 pixel bar the pane still reaches to 2 pixels
    // before the clock, whatever is set here.
    m_bar.m_Panes[0].cxText = 100;
    CRect client;
    m_bar.GetClientRect(&client);
    EXPECT_EQ(PaneRect(0).left, 0);
    EXPECT_EQ(PaneRect(1).left, PaneRect(0).right + 2);
    EXPECT_EQ(PaneRect(1).right, client.right);  // the clock keeps its width at the right end
    EXPECT_EQ(PaneRect(1).Width(), m_bar.m_Panes[1].cxText + 4);
}

TEST_F(StatusBarTest, ClockPaneShowsTheLocalTime) {
    platform::SetFakeClock(1700010307, 0);  // 2023-11-15 09:05:07 China time
    // Sending the timer message directly updates the clock pane at once, without waiting for a
    // real tick.
    m_bar.SendMessage(WM_TIMER, CInfoStatusBar::CLOCK_TIMER_ID, 0);
    EXPECT_EQ(m_bar.GetPaneText(5), "09:05:07");
    EXPECT_EQ(g_ClockMinute, 5);
}

TEST_F(StatusBarTest, MissingPaneStringLeavesThatPaneEmpty) {
    static const UINT kIds[] = { 59146, 12345, 59142 };
    // The result reports the missing string, but all three panes are still set up, so the clock
    // after the gap keeps its text and its index.
    EXPECT_FALSE(m_bar.SetIndicators(kIds, 3));
    ASSERT_EQ(m_bar.GetCount(), 3);
    EXPECT_EQ(m_bar.GetPaneText(0), "关注1");
    EXPECT_EQ(m_bar.GetPaneText(1), "");
    EXPECT_EQ(m_bar.m_Panes[1].cxText, 0);
    EXPECT_EQ(m_bar.GetPaneText(2), "20:30:30");
    EXPECT_EQ(m_bar.CommandToIndex(59142), 2);
}

// A press of each mouse button on a pane.
struct ClickCase {
    const char* name;
    UINT message;
    int pane;
    // A left press sends WM_COMMAND with the pane's id in wParam. The right press and the
    // double-click send WM_FRAME_COMMAND with 201 or 200 there and the id in lParam.
    FrameCommand expected;
};
class StatusBarClickTest : public StatusBarTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(StatusBarClickTest, SendsThePanesCommandToTheFrame) {
    const auto& c = GetParam();
    m_bar.MoveWindow(0, 0, 1000, 24);
    const CPoint at = PaneRect(c.pane).CenterPoint();
    // Drops anything recorded while the frame was built and the bar moved, so the one command
    // counted below belongs to this press.
    m_pFrame->commands.clear();
    m_bar.SendMessage(c.message, 0, MAKELPARAM(at.x, at.y));
    ASSERT_EQ(m_pFrame->commands.size(), 1u);
    EXPECT_EQ(m_pFrame->commands[0], c.expected);

    // The border above the panes is no pane.
    m_pFrame->commands.clear();
    m_bar.SendMessage(c.message, 0, MAKELPARAM(at.x, 0));
    EXPECT_TRUE(m_pFrame->commands.empty());
}
INSTANTIATE_TEST_SUITE_P(Buttons, StatusBarClickTest, ::testing::Values(
    ClickCase{"LeftClick", WM_LBUTTONDOWN, 1, {WM_COMMAND, 59147, 0}},
    ClickCase{"LeftClickOnTheClock", WM_LBUTTONDOWN, 5, {WM_COMMAND, 59142, 0}},
    ClickCase{"RightClick", WM_RBUTTONDOWN, 2, {WM_FRAME_COMMAND, 201, 59148}},
    ClickCase{"DoubleClick", WM_LBUTTONDBLCLK, 0, {WM_FRAME_COMMAND, 200, 59146}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusBarTest, WindowTextIsThePaneWithIdZero) {
    m_bar.SetWindowText("无此格");  // no such pane: nothing happens
    EXPECT_EQ(m_bar.GetPaneText(0), "关注1");

    static const UINT kIds[] = { 59142, 0 };
    ASSERT_TRUE(m_bar.SetIndicators(kIds, 2));
    m_bar.SetWindowText("就绪");
    EXPECT_EQ(m_bar.GetPaneText(1), "就绪");
    CString text;
    m_bar.GetWindowText(text);
    EXPECT_EQ(text, "就绪");
    char shortBuffer[3];
    // The text is two characters of two bytes each; a buffer of 3 holds one of them and the
    // terminator.
    EXPECT_EQ(m_bar.GetWindowText(shortBuffer, 3), 2);
    EXPECT_EQ(m_bar.GetWindowTextLength(), 4);
}

TEST_F(StatusBarTest, EmptyFirstPaneTurnsTheSimpleModeOn) {
    m_bar.SetPaneText(0, "");
    EXPECT_EQ(m_bar.m_bSimple, 1);
    m_bar.SetPaneText(0, "x");
    EXPECT_EQ(m_bar.m_bSimple, 0);
    // Only pane 0 switches the mode; emptying another pane leaves it off.
    m_bar.SetPaneText(1, "");
    EXPECT_EQ(m_bar.m_bSimple, 0);
}

TEST_F(StatusBarTest, NewFontMakesTheBarTaller) {
    const int before = m_bar.CalcFixedLayout(TRUE, TRUE).cy;
    CFont big;
    // The size is in tenths of a point, so this is a 36 point font.
    ASSERT_TRUE(big.CreatePointFont(360, "宋体"));
    m_bar.SendMessage(WM_SETFONT, (WPARAM)(HFONT)big, 0);
    EXPECT_GT(m_bar.CalcFixedLayout(TRUE, TRUE).cy, before + 10);
    // The minimum height is a floor under what the font asks for.
    m_bar.m_nMinHeight = 200;
    EXPECT_EQ(m_bar.CalcFixedLayout(TRUE, TRUE).cy, 200);
}

// The link icons: raised (checked) shows the plain icon, else the down variant, and the trade
// link that is not marked down its "not connected" one.
struct IconCase {
    const char* name;
    const char* text;
    bool raised;
    BYTE tradeLinkDown;
    const char* icon;
};
class StatusBarIconTest : public StatusBarTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(StatusBarIconTest, LinkPaneShowsTheIconOfItsState) {
    const auto& c = GetParam();
    g_TradeLinkDown = c.tradeLinkDown;
    auto pixels = [&](auto draw) { return DrawnPixels(&m_bar, 24, 24, draw); };
    const UINT style = PANE_ICON | PANE_NOBORDERS | (c.raised ? (UINT)PANE_RAISED : 0u);
    auto pane = pixels([&](CDC& dc) { m_bar.DrawPane(&dc, CRect(0, 1, 20, 21), c.text, style); });
    auto icon = pixels([&](CDC& dc) { dc.DrawIcon(2, 2, ::LoadIcon(AfxGetResourceHandle(), c.icon)); });
    EXPECT_EQ(pane, icon);
    // Not the icon of the other state.
    CString other = c.text;
    other.MakeUpper();
    if (c.raised) other += "D";
    auto otherIcon = pixels([&](CDC& dc) { dc.DrawIcon(2, 2, ::LoadIcon(AfxGetResourceHandle(), other)); });
    EXPECT_NE(pane, otherIcon);
    // DrawPane reads this global, so it is put back for later tests; the EXPECT checks above do
    // not return early.
    g_TradeLinkDown = 0;
}
INSTANTIATE_TEST_SUITE_P(Links, StatusBarIconTest, ::testing::Values(
    IconCase{"MarketUp", "CommHq", true, 0, "COMMHQ"},
    IconCase{"MarketDown", "CommHq", false, 0, "COMMHQD"},
    IconCase{"TradeUp", "CommTrade", true, 0, "COMMTRADE"},
    IconCase{"TradeNotConnected", "CommTrade", false, 0, "COMMTRADEN"},
    IconCase{"TradeMarkedDown", "CommTrade", false, 1, "COMMTRADED"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
