// The page tab bar: its controls' layout and the news ticker that takes the tabs' place, on the
// frame's clock and where the cursor is.
#include <gtest/gtest.h>

#include "platform/afx/FrameWnd.h"
#include "platform/wm/Cursor.h"
#include "resources/Resources.h"
#include "shell/MainFrame.h"
#include "shell/PageTabBar.h"

namespace {

// Drives a tab bar in a bare frame window, with time taken from g_CurTimeT and a cursor the tests
// place on or off the bar. A title handed to SetTickerText stays pending until a tick finds the
// cursor away and the mouse at rest long enough, and then the ticker and its label take the place
// of the tabs. Tests step the clock through TickAt and read the bar's fields and the controls'
// styles to see which of the two is showing.
constexpr time_t kNow = 1700010307;

class PageTabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResources();
        m_pFrame = new CFrameWnd;  // a frame deletes itself when its window goes
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame"));
        ASSERT_TRUE(m_bar.Create(m_pFrame, 245, CBRS_ALIGN_TOP, 245));
        m_bar.MoveWindow(0, 0, 600, 20);
        g_CurTimeT = kNow;
        // A hundred seconds of rest is well past the eight the bar waits for, so a title can show
        // on the first tick unless a test moves the mouse.
        m_bar.m_tLastMouseMove = (int)kNow - 100;
        CursorOutside();
    }
    // The child bar's window goes down with the frame here, before the fixture's destructor
    // reaches m_bar.
    void TearDown() override { m_pFrame->DestroyWindow(); }

    void CursorInside() {
        CRect r;
        m_bar.GetWindowRect(&r);
        SetCursorPos(r.left + 100, r.top + 5);
    }
    void CursorOutside() {
        CRect r;
        m_bar.GetWindowRect(&r);
        SetCursorPos(r.left + 100, r.bottom + 40);
    }
    void TickAt(time_t t) {
        g_CurTimeT = t;
        m_bar.OnTick();
    }
    // Reads the control's own style bit, since IsWindowVisible would also depend on whether the
    // parent windows are shown.
    bool Visible(int id) { return (m_bar.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
    CString Ticker() {
        CString text;
        m_bar.GetDlgItem(CPageTabBar::IDC_TICKER)->GetWindowText(text);
        return text;
    }
    // Shows the title on the bar the way the news handler leaves it, then ticks until shown.
    void ShowTitle(const char* text, int serial, time_t t) {
        g_CurTimeT = t;
        m_bar.SetTickerText(text, serial);
        TickAt(t);
        // A failed ASSERT leaves only this helper, and the calling test runs on. It needs the
        // cursor off the bar and a rested mouse, as SetUp leaves them.
        ASSERT_EQ(m_bar.m_bTickerShown, 1);
    }

    CFrameWnd* m_pFrame { nullptr };
    CPageTabBar m_bar;
};

TEST_F(PageTabBarTest, ControlsAreLaidOutOverTheBar) {
    CRect client, r;
    m_bar.GetClientRect(&client);
    m_bar.GetDlgItem(CPageTabBar::IDC_TABS)->GetWindowRect(&r);
    m_bar.ScreenToClient(&r);
    EXPECT_EQ(r, client);
    m_bar.GetDlgItem(CPageTabBar::IDC_TICKER_LABEL)->GetWindowRect(&r);
    m_bar.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(client.left + 4, client.top + 2, client.left + 44, client.bottom));
    m_bar.GetDlgItem(CPageTabBar::IDC_TICKER)->GetWindowRect(&r);
    m_bar.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(client.left + 52, client.top + 4, client.right, client.bottom - 2));
}

TEST_F(PageTabBarTest, NewTitleWaitsUntilTheCursorLeavesTheBar) {
    CursorInside();
    m_bar.SetTickerText("沪铜大涨", 7);
    EXPECT_EQ(m_bar.m_cTickerMode, 'd');
    EXPECT_EQ(m_bar.m_nNewsSerial, 7);
    TickAt(kNow + 1);
    EXPECT_EQ(m_bar.m_bTickerShown, 0);
    EXPECT_TRUE(Visible(CPageTabBar::IDC_TABS));

    CursorOutside();
    TickAt(kNow + 2);
    EXPECT_EQ(m_bar.m_bTickerShown, 1);
    EXPECT_FALSE(Visible(CPageTabBar::IDC_TABS));
    EXPECT_TRUE(Visible(CPageTabBar::IDC_TICKER));
    EXPECT_TRUE(Visible(CPageTabBar::IDC_TICKER_LABEL));
    EXPECT_EQ(Ticker(), "沪铜大涨");
    EXPECT_EQ(m_bar.m_nShownSerial, m_bar.m_nTextSerial);
    EXPECT_EQ(m_bar.m_tTextChanged, (int)kNow + 2);
}

// The message stamps the move time but does not move the cursor, which stays outside, so only the
// rest time holds the title back. A rest of 7 seconds is too short and exactly 8 is enough.
TEST_F(PageTabBarTest, TitleWaitsEightSecondsAfterTheMouseMoved) {
    m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
    EXPECT_EQ(m_bar.m_tLastMouseMove, (int)kNow);
    m_bar.SetTickerText("豆粕收涨", 8);
    TickAt(kNow + 7);
    EXPECT_EQ(m_bar.m_bTickerShown, 0);
    TickAt(kNow + 8);
    EXPECT_EQ(m_bar.m_bTickerShown, 1);
}

// The limit is exclusive: x = 50 keeps the ticker and x = 51 hides it. That move also restarts the
// eight-second rest.
TEST_F(PageTabBarTest, MouseBeyondFiftyPixelsBringsTheTabsBack) {
    ShowTitle("沪铜大涨", 7, kNow);
    m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 5));  // over the label
    EXPECT_EQ(m_bar.m_bTickerShown, 1);
    m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(51, 5));
    EXPECT_EQ(m_bar.m_bTickerShown, 0);
    EXPECT_TRUE(Visible(CPageTabBar::IDC_TABS));
    EXPECT_FALSE(Visible(CPageTabBar::IDC_TICKER));
    EXPECT_FALSE(Visible(CPageTabBar::IDC_TICKER_LABEL));

    // The same title comes back once the mouse has rested.
    TickAt(kNow + 7);
    EXPECT_EQ(m_bar.m_bTickerShown, 0);
    TickAt(kNow + 8);
    EXPECT_EQ(m_bar.m_bTickerShown, 1);
    EXPECT_EQ(Ticker(), "沪铜大涨");
}

// ShowTitle stamps the text change at kNow, so the new title must wait while the difference is 1
// and replaces the old one when it reaches 2.
TEST_F(PageTabBarTest, ShownTitleIsReplacedTwoSecondsAfterItsChange) {
    ShowTitle("沪铜大涨", 7, kNow);
    m_bar.SetTickerText("螺纹回落", 9);
    TickAt(kNow + 1);
    EXPECT_EQ(Ticker(), "沪铜大涨");
    TickAt(kNow + 2);
    EXPECT_EQ(Ticker(), "螺纹回落");
    EXPECT_EQ(m_bar.m_nNewsSerial, 9);
}

// The cursor on the bar keeps the title pending. At an age of 300 seconds it is still held, at 301
// the mode is cleared, and moving the cursor away afterwards finds nothing to show.
TEST_F(PageTabBarTest, TitleNotShownWithinFiveMinutesIsDropped) {
    CursorInside();
    m_bar.SetTickerText("沪铜大涨", 7);
    TickAt(kNow + 300);
    EXPECT_EQ(m_bar.m_cTickerMode, 'd');
    TickAt(kNow + 301);
    EXPECT_EQ(m_bar.m_cTickerMode, 0);
    CursorOutside();
    TickAt(kNow + 302);
    EXPECT_EQ(m_bar.m_bTickerShown, 0);
    EXPECT_TRUE(Visible(CPageTabBar::IDC_TABS));
}

}  // namespace
