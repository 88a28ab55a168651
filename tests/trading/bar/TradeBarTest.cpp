// The trade bar: its geometry and hot keys, the session windows, its window made from template
// 326 with or without brokers, the message line, the error log and the notices to the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "resources/Resources.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/SinkHost.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "tests/trading/bar/TradeBarFixture.h"

namespace {

// ---- Pure functions -------------------------------------------------------------------

struct HeightCase { int saved, frame, expected; };
class TradeBarHeightTest : public ::testing::TestWithParam<HeightCase> {};
TEST_P(TradeBarHeightTest, FollowsTheSavedHeightWithinLimits) {
    EXPECT_EQ(TradeBarHeight(GetParam().saved, GetParam().frame), GetParam().expected);
}
// The pair 129 and 130 pins the edge: 130 is kept as it is, but one pixel less gives 150 and not
// 130, so the lower limit and the height used in its place are two different numbers.
INSTANTIATE_TEST_SUITE_P(Heights, TradeBarHeightTest, ::testing::Values(
    HeightCase{250, 700, 250},
    HeightCase{120, 700, 150},     // below 130
    HeightCase{129, 700, 150},
    HeightCase{130, 700, 130},
    HeightCase{400, 300, 250},     // a frame too low
    HeightCase{65536 + 300, 700, 300}));  // read as 16 bits

// The expected values are left as sums so that the margins can be seen. With a ratio of 0.5 the
// left list gets 606 * 0.5 = 303, and 194 is the client height of 200 less 6.
TEST(TradeBarLayoutTest, TheTwoListTabSplitsTheUsableWidthByTheRatio) {
    // Docked: W' = W - 10, so a client 616 px wide has 606 usable pixels.
    const TradeBarLayout l = ComputeTradeBarLayout(CRect(0, 0, 616, 200), false, false, 4, 0.5);
    ASSERT_TRUE(l.valid);
    EXPECT_EQ(l.width, 606);
    EXPECT_EQ(l.leftListWidth, 303);
    EXPECT_EQ(l.list, CRect(3, 23, 306, 23 + 194 - 52));
    // The order list starts 1 px after the left one, at 307, and is 606 - 303 - 7 = 296 wide, so
    // it ends at 603.
    EXPECT_EQ(l.orderList.left, 3 + 303 + 1);
    EXPECT_EQ(l.orderList.Width(), 606 - 303 - 7);
    EXPECT_EQ(l.tabs, CRect(12, 8, 12 + 606, 8 + 194 - 24));
    EXPECT_EQ(l.messageLine.x, 14);
    EXPECT_EQ(l.messageLine.y, 3 + 194 - 18);
    EXPECT_EQ(l.messageWidth, 601);
}

TEST(TradeBarLayoutTest, EachTabShowsItsListsAndFloatingUsesTheNarrowMargins) {
    // On tab 2 the order list stands alone, so the ratio has no effect: it gets 606 - 6 = 600 px
    // and the other list's rectangle is empty.
    const TradeBarLayout orders = ComputeTradeBarLayout(CRect(0, 0, 616, 200), false, false, 2, 0.5);
    EXPECT_TRUE(orders.list.IsRectEmpty());
    EXPECT_EQ(orders.orderList.Width(), 600);
    // Floating takes 2 px off the client width where docking takes 10: 616 - 2 = 614, and the
    // single list has 614 - 6 = 608.
    const TradeBarLayout funds = ComputeTradeBarLayout(CRect(0, 0, 616, 200), true, false, 0, 0.5);
    EXPECT_EQ(funds.x0, 3);
    EXPECT_EQ(funds.width, 614);
    EXPECT_EQ(funds.list.Width(), 608);
    EXPECT_TRUE(funds.orderList.IsRectEmpty());
    // With the last flag set there is no tab control, and tab 4 no longer splits the width: its
    // list takes the whole 600 px instead of 303.
    const TradeBarLayout side = ComputeTradeBarLayout(CRect(0, 0, 616, 200), false, true, 4, 0.5);
    EXPECT_TRUE(side.tabs.IsRectEmpty());
    EXPECT_EQ(side.list.Width(), 600);
    // A client without width gives a layout marked invalid, so a caller has to look at valid
    // before using the rectangles.
    EXPECT_FALSE(ComputeTradeBarLayout(CRect(0, 0, 0, 200), false, false, 0, 0.5).valid);
}

struct HotKeyCase { UINT key; char function; };
class HotKeyTest : public ::testing::TestWithParam<HotKeyCase> {};
TEST_P(HotKeyTest, TheDefaultKeysSitOnTheKeypadAsTradersUseIt) {
    // For the digit row, the place in the string gives the function: '7' is fifth in "123479" and
    // returns '5', '9' is sixth and returns '6'. Keypad codes are 0x60 plus the digit and do not
    // follow the same places beyond 4: keypad 6 returns '5' and keypad 7 returns '6'.
    EXPECT_EQ(MatchOneKeyHotKey(GetParam().key, "123479"), GetParam().function);
}
// A key without a function returns 0. Keypad 9 (0x69) is one of these although '9' on the digit
// row has a function, so the two sets of keys must not be folded into one before matching.
INSTANTIATE_TEST_SUITE_P(Default, HotKeyTest, ::testing::Values(
    HotKeyCase{'1', '1'}, HotKeyCase{0x61, '1'}, HotKeyCase{'4', '4'}, HotKeyCase{0x64, '4'},
    HotKeyCase{'7', '5'}, HotKeyCase{0x66, '5'},   // keypad 6
    HotKeyCase{'9', '6'}, HotKeyCase{0x67, '6'},   // keypad 7
    HotKeyCase{'5', 0}, HotKeyCase{0x65, 0}, HotKeyCase{0x69, 0}, HotKeyCase{'0', 0}));

TEST(SessionWindowsTest, TheDaysWindowsAreBuiltFromMidnight) {
    // This value is 16:00 UTC of the day before, so it is a midnight only at UTC+8. The windows
    // are this value plus a number of seconds.
    const time_t day = 1760025600;  // 2025-10-10 00:00 China time
    BuildSessionWindows(day);
    const QuoteBreakGroup& g0 = g_QuoteBreakIntervals[0];
    ASSERT_EQ(g0.count, 4);
    EXPECT_EQ(g0.interval[0].start, day + 8 * 3600 + 56 * 60 + 30);  // 08:56:30
    EXPECT_EQ(g0.interval[0].end, day + 8 * 3600 + 59 * 60 + 30);
    EXPECT_EQ(g0.interval[2].start, day + 11 * 3600 + 28 * 60);      // 11:28:00-13:29:00
    EXPECT_EQ(g0.interval[2].end, day + 13 * 3600 + 29 * 60);
    EXPECT_EQ(g0.interval[3].end, day + 20 * 3600 + 59 * 60 + 30);
    const QuoteBreakGroup& g1 = g_QuoteBreakIntervals[1];
    ASSERT_EQ(g1.count, 2);
    EXPECT_EQ(g1.interval[0].start, day + 9 * 3600 + 11 * 60 + 30);  // 09:11:30
    EXPECT_EQ(g1.interval[1].end, day + 12 * 3600 + 59 * 60);
    struct tm t {};
    // The sums above would hold for any value of day. Reading the end back as local time also
    // shows that day is a local midnight, since 12 * 3600 + 59 * 60 seconds after it must read
    // 12:59.
    ASSERT_TRUE(platform::LocalTime(g1.interval[1].end, &t));
    EXPECT_EQ(t.tm_hour, 12);
    EXPECT_EQ(t.tm_min, 59);
}

TEST(TradeNoticeTest, BlocksKeepTheirOffsetsAndAFourByteWindowId) {
    // The block holds the window in its first four bytes, so the handle must fit in 32 bits to
    // come back unchanged, and the text starts at offset 4.
    const HWND h = reinterpret_cast<HWND>(uintptr_t(0x12344));
    BYTE* p = MakeTradeNotice(h, "委托失败");
    EXPECT_EQ(TradeNoticeWindow(p), h);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 4), "委托失败");
    FreeTradeNotice(p);
    // Here a kind byte follows the window at offset 4 and the caption starts at 5. Its field is 81
    // bytes, 80 characters and the terminator, which puts the text at 5 + 81 = 86 however long the
    // caption is; 100 characters are cut to 80.
    const std::string longCaption(100, 'c');
    p = MakeTradeErrorBox(h, "text", longCaption.c_str(), 7);
    EXPECT_EQ(p[4], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 5)), std::string(80, 'c'));
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 86), "text");
    FreeTradeNotice(p);
    // The text has a limit too: of 1200 characters 1000 are kept, and the result is still
    // terminated, or strlen would run on.
    const std::string longText(1200, 't');
    p = MakeTradeNotice(h, longText.c_str());
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(p + 4)), 1000u);
    FreeTradeNotice(p);
}

// ---- The bar's window ----------------------------------------------------------------


class TradeBarWindowTest : public TradeBarWindowFixture<> {};

TEST_F(TradeBarWindowTest, WithoutBrokersTheBarStaysEmptyAndSaysSo) {
    ASSERT_TRUE(CreateBar());
    // The notice is posted, not sent, so the queue has to run before the frame's record of it is
    // read.
    Pump();
    EXPECT_EQ(m_bar.m_ctlTabs.GetItemCount(), 0);
    EXPECT_EQ(g_TradeTab, -1);
    EXPECT_EQ(m_bar.m_nBrokerCount, 0);
    ASSERT_EQ(m_frame.posted.size(), 1u);
    EXPECT_EQ(m_frame.posted[0].wParam, (WPARAM)FRAME_NOTICE_TEXT);
    const BYTE* p = reinterpret_cast<const BYTE*>(m_frame.posted[0].lParam);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 4), "Error in LrTrade.ini");
    EXPECT_EQ(TradeNoticeWindow(p), m_bar.GetSafeHwnd());
    EXPECT_FALSE(::KillTimer(m_bar.GetSafeHwnd(), TRADE_BAR_TIMER));  // none was started
}

// The top row's buttons lie over the tab control's area: a click there reaches the button.
TEST_F(TradeBarWindowTest, AClickOnATopRowButtonReachesTheButton) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    // WindowFromPoint passes over hidden windows, so this must be a tab that shows the three
    // buttons; tab 3, for one, hides 1390.
    m_bar.SelectTab(2);
    Pump();
    for (int id : {1390, 1391, 1392}) {
        CWnd* pButton = m_bar.GetDlgItem(id);
        ASSERT_NE(pButton, nullptr);
        CRect r;
        pButton->GetWindowRect(&r);
        // The hit test answers with the topmost window at the point. If the tab control lay above
        // the button, its handle would come back here.
        EXPECT_EQ(::WindowFromPoint(r.CenterPoint()), pButton->GetSafeHwnd()) << id;
    }
    // KillTimer succeeds only for a timer that exists, so this both stops the bar's clock and
    // shows that a bar with brokers had started it.
    EXPECT_TRUE(::KillTimer(m_bar.GetSafeHwnd(), TRADE_BAR_TIMER));
}

// The account's name on the top row's right stays inside the bar, whatever the bar's width: a
// name cut at the bar's edge cannot be read.
TEST_F(TradeBarWindowTest, TheAccountNameEndsInsideTheBar) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    m_bar.SetDlgItemText(1403, "模拟投资");
    for (int width : {616, 1000, 1600}) {
        m_bar.SetWindowPos(nullptr, 0, 0, width, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_bar.RecalcLayout();
        CRect client, name, settings;
        m_bar.GetClientRect(&client);
        // GetWindowRect answers in screen coordinates; both rectangles are brought into the bar's
        // client area so that they can be compared with client.
        m_bar.GetDlgItem(1403)->GetWindowRect(&name);
        m_bar.ScreenToClient(&name);
        m_bar.GetDlgItem(1392)->GetWindowRect(&settings);
        m_bar.ScreenToClient(&settings);
        EXPECT_LE(name.right, client.right) << width;
        EXPECT_GE(name.left, settings.right) << width;  // and right of "设置"
    }
    EXPECT_TRUE(::KillTimer(m_bar.GetSafeHwnd(), TRADE_BAR_TIMER));
}

TEST_F(TradeBarWindowTest, WithBrokersItHasEightTabsAndItsTitle) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    CString title;
    m_bar.GetWindowText(title);
    EXPECT_STREQ(title.c_str(), "交易管理");
    ASSERT_EQ(m_bar.m_ctlTabs.GetItemCount(), 8);
    EXPECT_EQ(g_TradeTab, 0);
    EXPECT_EQ(g_NextLocalNo, 1005);
    EXPECT_EQ(g_TradeBarReady, 1);
    CString caption;
    m_bar.GetDlgItemText(1390, caption);
    EXPECT_STREQ(caption.c_str(), "多帐户");
    // The tabs share the top row's buttons: choosing a tab gives them new captions and hides some,
    // so captions and visibility have to be read again after each SelectTab.
    m_bar.SelectTab(5);
    m_bar.GetDlgItemText(1391, caption);
    EXPECT_STREQ(caption.c_str(), "撤销");
    m_bar.GetDlgItemText(1393, caption);
    EXPECT_STREQ(caption.c_str(), "市价平");
    EXPECT_FALSE(m_bar.GetDlgItem(1398)->IsWindowVisible());
    m_bar.SelectTab(3);
    EXPECT_FALSE(m_bar.GetDlgItem(1390)->IsWindowVisible());
    EXPECT_TRUE(::KillTimer(m_bar.GetSafeHwnd(), TRADE_BAR_TIMER));
}

TEST_F(TradeBarWindowTest, AnErrorIsRedOnTheLineAndLoggedAndTheRingSurvives) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    m_bar.AddMessage("登录成功", TRADE_MSG_NOTICE, 0);
    m_bar.LogError("链路不通:客户<==>Lirano网关!");
    Pump();
    // The time before the text comes from the fake clock, which stands still unless a test
    // advances it; that is why it can be compared exactly.
    EXPECT_EQ(LineText(), " 16:53:20 链路不通:客户<==>Lirano网关!");  // only the newest
    EXPECT_EQ(LineColour(), RGB(255, 0, 0));
    // The error beeps; its line is in "TradeErrlog.txt" with the time.
    EXPECT_TRUE(platform::PumpUntil([&] {
        // The beep is looked for among whatever was posted, because the frame gets other messages
        // as well and its place among them is not fixed.
        for (const auto& p : m_frame.posted)
            if (p.message == WM_PLAY_BEEP && p.wParam == 330 && p.lParam == 100) return true;
        return false;
    }, 3000));
    EXPECT_EQ(TempDir::Read(m_dir / "TradeErrlog.txt"), "10-09 16:53:20, 链路不通:客户<==>Lirano网关!\r\n");

    // Zero means the close has nothing left to wait for. With an account in the bar the same call
    // returns non-zero until the log-out's second pass is done.
    EXPECT_EQ(m_bar.OnFrameClose(), 0);
    EXPECT_EQ(g_TradeTab, -1);
    m_bar.DestroyWindow();
    // The ring of 100 entries (the empty ones too) is saved from the oldest.
    ASSERT_EQ(std::filesystem::file_size(m_dir / "LrTrade2/TradeMsg.Log"), 100 * 206u);
    // A second bar reads the file while it is created. As the entries were saved from the oldest,
    // the newest lands at 99 and the one before it at 98, and m_nLastMessage must point to 99 for
    // new lines to follow on.
    CTradeBar again;
    ASSERT_TRUE(again.Create(&m_frame, TRADE_BAR_ID, WS_CHILD, TRADE_BAR_ID, 1));
    ASSERT_EQ(again.m_arMessages.GetSize(), 100);
    EXPECT_EQ(again.m_nLastMessage, 99);
    EXPECT_STREQ(again.m_arMessages[99].text.c_str(), " 16:53:20 链路不通:客户<==>Lirano网关!");
    EXPECT_EQ(again.m_arMessages[99].kind, TRADE_MSG_ERROR);
    EXPECT_STREQ(again.m_arMessages[98].text.c_str(), " 16:53:20 登录成功");
    again.DestroyWindow();
}

// An error stays on the message line until it can have been read: the exchange's status that
// comes right after it waits and then takes its place; a later error replaces it at once.
TEST_F(TradeBarWindowTest, AnErrorStaysOnTheLineBeforeAPlainLineTakesItsPlace) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    const char* kPaused = "10001 交易前置仍在较早的交易日20251009 (当前交易日20251010), 该帐户暂停委托和撤单";
    m_bar.AddMessage(kPaused, TRADE_MSG_ERROR, 1);
    Pump();
    ASSERT_EQ(LineText(), std::string(" 16:53:20 ") + kPaused);
    // Both lines arrive while the error holds the place. They do not queue up: when it is free,
    // the later one is shown.
    m_bar.AddMessage("广期所 节开盘", TRADE_MSG_PLAIN, 0);
    m_bar.AddMessage("大商所 节开盘", TRADE_MSG_PLAIN, 0);
    Pump(400);
    EXPECT_EQ(LineText(), std::string(" 16:53:20 ") + kPaused);
    EXPECT_EQ(LineColour(), RGB(255, 0, 0));
    // The hold is measured on the fake clock, not by the time spent pumping: after 9 s the error
    // is still there, and the next 1000 ms complete the 10 s that free the line.
    platform::AdvanceFakeClock(9000);
    Pump(400);
    EXPECT_EQ(LineText(), std::string(" 16:53:20 ") + kPaused);
    platform::AdvanceFakeClock(1000);
    EXPECT_TRUE(platform::PumpUntil([&] { return LineText() == " 16:53:20 大商所 节开盘"; }, 2000)) << LineText();
    EXPECT_EQ(LineColour(), RGB(0, 0, 0));
    // Once gone, an error's place is free: a plain line takes it at once, and an error replaces
    // the error before it at once.
    m_bar.LogError("链路不通:客户<==>Lirano网关!");
    Pump();
    // No time passes between the two errors, so this one shows that the hold does not apply to
    // another error. Both carry 16:53:30, the start time plus the 10 s advanced so far.
    m_bar.LogError("断线, 不能委托!");
    Pump();
    EXPECT_EQ(LineText(), " 16:53:30 断线, 不能委托!");
    // The second error has its own 10 s. Once they are over, the notice appears without waiting,
    // stamped 16:53:40.
    platform::AdvanceFakeClock(10000);
    m_bar.AddMessage("交易登录成功", TRADE_MSG_NOTICE, 0);
    Pump();
    EXPECT_EQ(LineText(), " 16:53:40 交易登录成功");
}

TEST_F(TradeBarWindowTest, AnErrorWithTheBarHiddenAsksTheFrameForABoxWithItsOwnText) {
    WriteBrokers();
    // Created without WS_VISIBLE, so the message line cannot be seen and an error has to reach the
    // user through the frame.
    ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD, TRADE_BAR_ID, 1));
    Pump();
    // Drops what the creation posted, so that the counts below are those of the errors alone.
    m_frame.posted.clear();
    // The length of 5 cuts "first error" to "first"; the two bytes after it go to log.txt behind
    // "BinCode:" and not into the box. Both errors are logged before the queue runs, so a single
    // shared text would show the second one twice.
    m_bar.LogError("first error", 5, "\x01\x02", 2);
    m_bar.LogError("second error");
    Pump();
    ASSERT_EQ(m_frame.posted.size(), 2u);
    EXPECT_EQ(m_frame.posted[0].wParam, (WPARAM)FRAME_NOTICE_ERROR);
    EXPECT_EQ(m_frame.posted[0].lParam, (LPARAM)m_bar.GetSafeHwnd());
    EXPECT_EQ(m_frame.errorTexts, (std::vector<std::string> { "first", "second error" }));
    EXPECT_NE(TempDir::Read(m_dir / "log.txt").find("BinCode:\x01\x02"), std::string::npos);
    // While this global is 0 an error asks for no box, so the count stays at 2. It is set back at
    // the end because it outlives the bar.
    g_TradeErrorBoxes = 0;  // the account exit cleared it
    m_bar.LogError("third");
    Pump();
    EXPECT_EQ(m_frame.posted.size(), 2u);
    g_TradeErrorBoxes = 1;
}

// Ticked on a wide bar, the one-key strip stands right of the last tab and left of "一键": the
// 触发, 预埋 and 套利 tabs stay readable, whichever of the strip's tabs shows it.
class TradeBarOneKeyStripTest : public TradeBarWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(TradeBarOneKeyStripTest, TheStripLeavesTheTabsAndTheCheckBoxFree) {
    WriteBrokers();
    m_frame.MoveWindow(0, 0, 1600, 600);
    ASSERT_TRUE(CreateBar());
    m_bar.MoveWindow(0, 340, 1600, 250);
    m_bar.SelectTab(GetParam());
    // CheckDlgButton changes the mark but notifies nobody, so the click's WM_COMMAND is sent by
    // hand; without it the bar would not show the strip.
    m_bar.CheckDlgButton(1398, BST_CHECKED);
    m_bar.SendMessage(WM_COMMAND, MAKEWPARAM(1398, BN_CLICKED), (LPARAM)m_bar.GetDlgItem(1398)->GetSafeHwnd());
    Pump();
    const auto rectOf = [this](CWnd* p) {
        CRect r;
        p->GetWindowRect(&r);
        m_bar.ScreenToClient(&r);
        return r;
    };
    CRect lastTab;
    // The item's rectangle is relative to the tab control. It goes through screen coordinates into
    // the bar's client area, where the strip's controls are measured too.
    ASSERT_TRUE(m_bar.m_ctlTabs.GetItemRect(m_bar.m_ctlTabs.GetItemCount() - 1, &lastTab));
    m_bar.m_ctlTabs.ClientToScreen(&lastTab);
    m_bar.ScreenToClient(&lastTab);
    const CRect check = rectOf(m_bar.GetDlgItem(1398));
    int shown = 0;
    for (int id : { 1397, 1400, 1402, 1395, 1370, 1396, 1371, 1399 }) {
        CWnd* p = m_bar.GetDlgItem(id);
        // Which of these controls are visible may differ by tab, so hidden ones are passed over.
        // The count keeps the test honest: with no strip on screen the loop would check nothing
        // and still pass.
        if (!p->IsWindowVisible()) continue;
        ++shown;
        const CRect r = rectOf(p);
        EXPECT_GE(r.left, lastTab.right) << id;
        EXPECT_LE(r.right, check.left) << id;
    }
    EXPECT_GE(shown, 6);
    m_bar.CheckDlgButton(1398, BST_UNCHECKED);
    m_bar.SendMessage(WM_COMMAND, MAKEWPARAM(1398, BN_CLICKED), (LPARAM)m_bar.GetDlgItem(1398)->GetSafeHwnd());
    EXPECT_TRUE(::KillTimer(m_bar.GetSafeHwnd(), TRADE_BAR_TIMER));
}
INSTANTIATE_TEST_SUITE_P(Tabs, TradeBarOneKeyStripTest, ::testing::Values(2, 4));

TEST_F(TradeBarWindowTest, CloseWritesTheHeightAndAChangedRatioOnly) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    // A bar only 90 px high and an untouched ratio must leave both keys unwritten; the empty
    // default makes a missing key read as "". The second close, at 220 px and with a ratio of
    // 0.25, writes both.
    m_bar.MoveWindow(0, 0, 800, 90);
    m_bar.OnFrameClose();
    char text[32] = {};
    GetPrivateProfileString("System", "TaHeigt", "", text, sizeof text, g_TradeIniPath);
    EXPECT_STREQ(text, "");
    GetPrivateProfileString("System", "Cof2ListsTrade", "", text, sizeof text, g_TradeIniPath);
    EXPECT_STREQ(text, "");
    m_bar.MoveWindow(0, 0, 800, 220);
    m_bar.m_dListRatio = 0.25;
    m_bar.OnFrameClose();
    GetPrivateProfileString("System", "TaHeigt", "", text, sizeof text, g_TradeIniPath);
    EXPECT_STREQ(text, "220");
    GetPrivateProfileString("System", "Cof2ListsTrade", "", text, sizeof text, g_TradeIniPath);
    EXPECT_STREQ(text, "0.250000");
    // The ratio also lives in a global that outlasts this bar, so it is put back for the tests
    // that follow.
    g_TradeListRatio = 0.5;
}

// The close writes the day's seven lists and the next local number, and the next bar's numbers
// go on from there rather than starting again where the last run started.
TEST_F(TradeBarWindowTest, CloseSavesTheDaysBookAndTheLocalNumbersGoOn) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    Pump();
    EXPECT_EQ(g_NextLocalNo, 1005);
    // The day comes before the load because the book's files carry it in their names, such as
    // 20251009Cj.
    m_bar.m_nTradingDay = 20251009;
    m_bar.LoadOrderBook();  // as the login does: the book is the day's
    {
        CSingleLock positions(&m_bar.m_mtxPositions, TRUE);
        m_bar.AppendPosition()->longLots = 2;
    }
    {
        CSingleLock fills(&m_bar.m_mtxFills, TRUE);
        m_bar.AppendFill()->lots = 2;
    }
    {
        // One mutex covers four lists: orders, conditional, parked and arbitrage orders.
        // Positions, fills and exercises have their own, and the braces release each lock before
        // the next is taken and before the close.
        CSingleLock orders(&m_bar.m_mtxOrderBook, TRUE);
        m_bar.AppendOrder()->lots = 2;
        m_bar.AppendConditional()->stage = 4;
        m_bar.AppendParked()->lots = 1;
        m_bar.AppendArbitrage()->copies = 1;
    }
    {
        CSingleLock exercise(&m_bar.m_mtxExercise, TRUE);
        m_bar.AppendExercise()->lots = 1;
    }
    // Takes 1005 and 1006, so the close must store 1007 as the next number.
    NextLocalNo();
    NextLocalNo();
    m_bar.OnFrameClose();
    const std::pair<const char*, size_t> files[] = {
        {"Wt", sizeof(OrderRecord)}, {"Cc", sizeof(PositionRecord)}, {"Cj", sizeof(FillRecord)},
        {"Cf", sizeof(ConditionalOrderRecord)}, {"Ymd", sizeof(OrderRecord)}, {"Taoli", sizeof(ArbitrageOrderRecord)},
        {"Exec", sizeof(ExerciseOrderRecord)}};
    // Each list got one record, so each file must be exactly one record long; parked orders use
    // the same record type as orders.
    for (const auto& [suffix, size] : files)
        EXPECT_EQ(TempDir::Read(m_dir / (std::string("LrTrade/20251009") + suffix)).size(), size) << suffix;
    EXPECT_EQ(GetPrivateProfileInt("System", "TaIndex", 0, g_TradeIniPath), 1007u);
    m_bar.DestroyWindow();
    ASSERT_TRUE(CreateBar());
    // The new bar does not start at the stored 1007 but 1000 above it, at 2007, which leaves a gap
    // to the numbers of the run before.
    EXPECT_EQ(g_NextLocalNo, 2007);
    g_TradeListRatio = 0.5;
}

// The close writes the book before its log-out ends the sessions: what they merge until the
// log-out's last pass is written as well.
TEST_F(TradeBarWindowTest, WhatMergesDuringTheClosesLogOutIsSavedToo) {
    WriteBrokers();
    ASSERT_TRUE(CreateBar());
    Pump();
    m_bar.m_nTradingDay = 20251009;
    m_bar.LoadOrderBook();
    {
        // The account is what makes the close take two passes: with somebody to log out,
        // OnFrameClose returns non-zero and FinishLogOut has to follow.
        CSingleLock lock(&m_bar.m_mtxAccounts, TRUE);
        AccountRecord& r = m_bar.m_arAccounts[m_bar.AddAccount()];
        std::strcpy(r.accountId, "10001");
        r.accountKey = 1;
    }
    ASSERT_NE(m_bar.OnFrameClose(), 0);  // the log-out's second pass is still to come
    // The book was written with no fills in it, and an empty list leaves no file. The file found
    // further down can therefore come only from the second pass.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "LrTrade/20251009Cj"));
    {
        CSingleLock fills(&m_bar.m_mtxFills, TRUE);
        m_bar.AppendFill()->lots = 1;  // a session's answer meanwhile
    }
    // The last pass writes the book again, so the fill added after the first save is on disk as
    // one record. Leaving that save out would lose it.
    m_bar.FinishLogOut();
    EXPECT_EQ(TempDir::Read(m_dir / "LrTrade/20251009Cj").size(), sizeof(FillRecord));
    m_bar.DestroyWindow();
}

}  // namespace
