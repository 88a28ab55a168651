// The frame's work queue in the running frame: what each action code and each panel report
// does, and the frame's menu commands beside them.
#include <gtest/gtest.h>

#include <cstring>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ColorFile.h"
#include "market/DynamicMenus.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/QuotePush.h"
#include "market/RequestHeader.h"
#include "pages/ReportPageView.h"
#include "platform/core/Unaligned.h"
#include "platform/wm/CmdUI.h"
#include "platform/wm/Menu.h"
#include "shell/CarePanes.h"
#include "shell/VmSplitWnd.h"
#include "tests/shell/RunningFrame.h"

namespace {

class FrameCommandsTest : public RunningFrameTest {
protected:
    void TearDown() override {
        // The hook set by a test captures that test's local variables by reference, so it must not
        // stay installed after the test body has ended.
        platform::SetPopupMenuHook(nullptr);
        RunningFrameTest::TearDown();
        // Globals outlive the frame when the whole binary runs in one process.
        g_ScreenFileName = "";
        g_StationMinVersion = 0;
        g_BigOrderLevel = 1;
        g_DrawToolBarShown = 0;
    }
    LRESULT Command(WPARAM code, LPARAM arg = 0) { return m_pFrame->SendMessage(WM_FRAME_COMMAND, code, arg); }
    // A window standing in for a floating panel in its slot.
    CWnd* OpenPanel(int k) {
        auto pPanel = std::make_unique<CWnd>();
        pPanel->Create(nullptr, "panel", WS_CHILD, CRect(0, 0, 10, 10), m_pFrame, 900 + k);
        m_pFrame->m_pPanels[k] = std::move(pPanel);
        return m_pFrame->m_pPanels[k].get();
    }
};

TEST_F(FrameCommandsTest, CodesWithoutAnActionChangeNothing) {
    const PageDescriptor page = Active()->m_Page;
    const uint16_t seq = g_RequestSeq;
    // The argument is the id of a care pane, so a code that strayed into the pane commands would
    // have something to act on.
    for (WPARAM code : { 250, 251, 3, 0x7FF }) Command(code, 59146);
    EXPECT_EQ(std::memcmp(&Active()->m_Page, &page, sizeof page), 0);
    EXPECT_EQ(g_RequestSeq, seq);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FrameCommandsTest, StartScreenIsLoadedOnlyWhenItsFileExists) {
    Open(114);
    ASSERT_TRUE(m_pFrame->SaveScreen(Native("start.scr").c_str()));
    // Leaves the saved page 114 for page 64, so that a layout really loaded shows as a change of
    // page.
    Open(64);
    Profile("System", "启动屏幕", nullptr);
    Command(1);  // the default names vmClient.cfg, which holds no layout
    EXPECT_EQ(Active()->m_Page.pageId, 64);
    // Cleared so that the next check tells whether the missing file's name was stored; a name is
    // to be kept only when its file exists.
    g_ScreenFileName = "";
    Profile("System", "启动屏幕", "missing.scr");
    Command(1);
    EXPECT_EQ(g_ScreenFileName, "");
    EXPECT_EQ(Active()->m_Page.pageId, 64);
    Profile("System", "启动屏幕", "start.scr");
    Command(1);
    EXPECT_EQ(g_ScreenFileName, "start.scr");
    EXPECT_EQ(Active()->m_Page.pageId, 114);
}

TEST_F(FrameCommandsTest, TradeBarIsShownAndHiddenOnceItHasAWindow) {
    Command(120, 1);  // no window yet: nothing
    EXPECT_FALSE(m_pFrame->m_TradeBar.GetSafeHwnd());
    ASSERT_TRUE(m_pFrame->m_TradeBar.Create(nullptr, "trade", WS_CHILD, CRect(0, 0, 50, 20), m_pFrame, 950));
    Command(120, 1);
    EXPECT_TRUE(m_pFrame->m_TradeBar.IsWindowVisible());
    Command(120, 0);
    EXPECT_FALSE(m_pFrame->m_TradeBar.IsWindowVisible());
    // The argument is a flag, not a mode: 3 shows the bar just as 1 does.
    Command(120, 3);
    EXPECT_TRUE(m_pFrame->m_TradeBar.IsWindowVisible());
    m_pFrame->m_TradeBar.DestroyWindow();
}

TEST_F(FrameCommandsTest, DoubleClickOnACarePaneChoosesItsInstrument) {
    for (CarePaneRecord& pane : g_CarePanes) ClearCarePane(pane);
    // Index -1 marks the code as not looked up yet. RefreshCarePanes has to resolve it before a
    // double click can choose the instrument, here row 1 of the futures table.
    g_CarePanes[1].item = CodeItem { { '0', { 'r', 'b', '0', '4', '1', '0' } }, -1, CODE_EXACT };
    ASSERT_EQ(RefreshCarePanes(false), 1);  // pane 2 holds nothing
    g_pCurInstrument = nullptr;
    g_CurInstrumentKind = 0;
    // The pane index is the id minus 59146, as 59147 chooses pane 1 below. So 59145 gives -1,
    // 59146 and 59148 give the cleared panes 0 and 2, and 59149 gives 3, which holds no instrument
    // either.
    for (LPARAM id : { 59145, 59146, 59148, 59149 }) Command(200, id);  // out of range or empty
    EXPECT_EQ(g_pCurInstrument, nullptr);
    EXPECT_EQ(g_CurInstrumentKind, 0);
    Command(200, 59147);
    EXPECT_EQ(g_pCurInstrument, &g_FuturesTable[1]);
    EXPECT_EQ(g_SelectedCodeId, 1);
    EXPECT_EQ(g_CurInstrumentKind, 'f');
}

TEST_F(FrameCommandsTest, RightClickOnACarePaneShowsItsMenu) {
    int shown = 0;
    UINT firstId = 0;
    // Takes the place of the real popup, which would wait for the user. Returning 0 means that no
    // item was chosen.
    platform::SetPopupMenuHook([&](HMENU hMenu, UINT, POINT, HWND) {
        ++shown;
        firstId = ::GetMenuItemID(hMenu, 0);
        return 0u;
    });
    Command(201, 59148);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(firstId, 35005u);
    EXPECT_EQ(m_pFrame->m_nCarePaneMenuRow, 2);
    // Id 59150 gives index 4. The row is stored before the range is checked, so it changes
    // although no menu comes up and the count stays at 1.
    Command(201, 59150);  // the index is kept even out of range
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_pFrame->m_nCarePaneMenuRow, 4);
}

struct UpdateCase {
    // Decides the wording: 463 announces the installation with a plain OK, while 462 still asks
    // and can be answered with no.
    int32_t minVersion;
    int answer;
    const char* firstMessage;
    int messageCount;
};
class FrameUpdateTest : public FrameCommandsTest, public ::testing::WithParamInterface<UpdateCase> {};

// A downloaded updater is never started unverified: the user learns it cannot be installed and
// it stays pending.
TEST_P(FrameUpdateTest, DownloadedUpdateIsAnnouncedAndKeptPending) {
    const auto& c = GetParam();
    g_StationMinVersion = c.minVersion;
    m_answer = c.answer;
    auto pDlg = std::make_unique<CWnd>();
    pDlg->Create(nullptr, "upd", WS_CHILD, CRect(0, 0, 10, 10), m_pFrame, 960);
    // The handle is taken before the window is moved into the frame, because the command destroys
    // the window and only the handle can then be tested.
    const HWND hDlg = pDlg->GetSafeHwnd();
    m_pFrame->m_pUpdateDlg = std::move(pDlg);
    Command(260);
    EXPECT_FALSE(::IsWindow(hDlg));
    EXPECT_EQ(m_pFrame->m_pUpdateDlg, nullptr);
    ASSERT_EQ((int)m_messages.size(), c.messageCount);
    EXPECT_EQ(m_messages[0], c.firstMessage);
    // The second message follows an accepted installation; after IDNO the question remains the
    // only one.
    if (c.messageCount == 2) {
        EXPECT_EQ(m_messages[1], "升级文件未经校验, 不能安装!");
    }
    EXPECT_TRUE(IsUpdatePending());
    EXPECT_EQ(m_pFrame->m_bUpdatePending, 1);
    // Since nothing is installed, the frame must not be marked for closing, whatever the answer
    // was.
    EXPECT_FALSE(m_pFrame->m_bCloseConfirmed);
}
INSTANTIATE_TEST_SUITE_P(Versions, FrameUpdateTest, ::testing::Values(
    UpdateCase{463, IDOK, "升级文件下载完毕, 现在安装", 2},
    UpdateCase{462, IDYES, "升级文件下载完毕, 现在安装吗?", 2},
    UpdateCase{462, IDNO, "升级文件下载完毕, 现在安装吗?", 1}));

TEST_F(FrameCommandsTest, FailedDownloadIsReportedWithOrWithoutItsWindow) {
    // No download window has been opened here, so the report has to work with an empty
    // m_pUpdateDlg.
    Command(261);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "升级文件下载失败!");
}

struct PanelCase {
    // The low byte is the panel's slot and the 0x1000 bit marks its OK: 0x1801 is OK from slot 1,
    // 0x801 ends the same panel without it, and 0x803 ends slot 3.
    WPARAM report;
    int slot;              // opened before the report, -1 none
    uint16_t pendingPage;  // m_PendingPage afterwards
};
class PanelReportTest : public FrameCommandsTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelReportTest, ReportEndsItsPanelAndTheMultiContractOkOpensItsChart) {
    const auto& c = GetParam();
    OpenPanel(0);  // another panel stays open
    const HWND hPanel = c.slot > 0 ? OpenPanel(c.slot)->GetSafeHwnd() : nullptr;
    // A known page to start from, so that an untouched pending page (still 114) can be told from
    // the multi-contract chart, 0x8065.
    m_pFrame->m_PendingPage.pageId = 114;
    Command(c.report);
    if (c.slot > 0) {
        EXPECT_FALSE(::IsWindow(hPanel));
        EXPECT_EQ(m_pFrame->m_pPanels[c.slot], nullptr);
    }
    EXPECT_NE(m_pFrame->m_pPanels[0], nullptr);
    EXPECT_EQ(m_pFrame->m_PendingPage.pageId, c.pendingPage);
}
INSTANTIATE_TEST_SUITE_P(Reports, PanelReportTest, ::testing::Values(
    PanelCase{0x1801, 1, 0x8065},
    PanelCase{0x801, 1, 114},
    PanelCase{0x1801, -1, 0x8065},  // an empty slot still opens the chart
    PanelCase{0x1802, -1, 114},     // the care panel's OK with no panel: nothing at all
    PanelCase{0x803, 3, 114},
    PanelCase{0x1804, 4, 114}));

TEST_F(FrameCommandsTest, BigOrderLevelClearsTheCountsOnlyWhenItChanges) {
    g_BigOrderLevel = 1;
    g_StockQuotes[3].sellBigOrders.count = 4;
    g_StockQuotes[5].buyBigOrders.volume = 1200.0f;
    const uint16_t seq = g_RequestSeq;
    // The level is the command id minus 35310: 35311 stands for level 1 and 35315 for level 5.
    m_pFrame->SendMessage(WM_COMMAND, 35311);  // the level it has: nothing
    EXPECT_EQ(g_RequestSeq, seq);
    EXPECT_EQ(g_StockQuotes[3].sellBigOrders.count, 4);
    EXPECT_EQ(Checked(35311), 1);
    EXPECT_EQ(Checked(35315), 0);

    m_pFrame->SendMessage(WM_COMMAND, 35315);
    EXPECT_EQ(g_BigOrderLevel, 5);
    // The one request sent raises the sequence number by one. The cast keeps the comparison right
    // when the 16-bit number wraps from 65535 to 0.
    EXPECT_EQ(g_RequestSeq, (uint16_t)(seq + 1));
    EXPECT_EQ(g_StockQuotes[3].sellBigOrders.count, 0);
    EXPECT_EQ(g_StockQuotes[5].buyBigOrders.volume, 0.0f);
    EXPECT_EQ(Checked(35315), 1);
    EXPECT_EQ(Checked(35311), 0);
}

TEST_F(FrameCommandsTest, CheckMarksFollowTheirSettings) {
    g_OddEvenBackDiff = 1;
    g_GridRaster = 2;
    EXPECT_EQ(Checked(33138), 1);
    EXPECT_EQ(Checked(33136), 1);
    EXPECT_EQ(Checked(33134), 0);
    g_OddEvenBackDiff = 0;
    EXPECT_EQ(Checked(33138), 0);
}

TEST_F(FrameCommandsTest, DrawingToolBarToggles) {
    // The command toggles, so the test needs a hidden bar to begin with; TearDown resets the
    // global for that reason.
    ASSERT_EQ(g_DrawToolBarShown, 0);
    m_pFrame->SendMessage(WM_COMMAND, 33201);
    EXPECT_TRUE(m_pFrame->m_wndDrawToolBar.IsWindowVisible());
    EXPECT_EQ(Checked(33201), 1);
    m_pFrame->SendMessage(WM_COMMAND, 33201);
    EXPECT_FALSE(m_pFrame->m_wndDrawToolBar.IsWindowVisible());
    EXPECT_EQ(Checked(33201), 0);
}

TEST_F(FrameCommandsTest, HiddenNoticeIsShownReadable) {
    m_pFrame->SendMessage(WM_COMMAND, 35304);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Lirano 期货行情交易系统V1");
}

TEST_F(FrameCommandsTest, CompositeFieldCommandPostsItsFrameCommand) {
    MSG msg {};
    // Empties the queue of frame commands left from the start, so that the message found below can
    // only come from the menu command.
    while (::PeekMessage(&msg, m_pFrame->GetSafeHwnd(), WM_FRAME_COMMAND, WM_FRAME_COMMAND, PM_REMOVE)) {}
    m_pFrame->SendMessage(WM_COMMAND, 35319);
    // The command is posted, not sent, so it is still waiting in the queue when SendMessage
    // returns.
    ASSERT_TRUE(::PeekMessage(&msg, m_pFrame->GetSafeHwnd(), WM_FRAME_COMMAND, WM_FRAME_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 270u);
}

// A list page of a user block is built again when that block changes; the active view stays.
TEST_F(FrameCommandsTest, ChangedUserBlockRebuildsItsListPages) {
    ASSERT_NE(FindMenuItemByKey(120), nullptr);
    InstrumentKey key {};
    const DWORD menuKey = 120;
    // A user block's page carries the block's menu key in the first four bytes of the code. They
    // need not be aligned for a DWORD, hence the memcpy here and ReadUnaligned below.
    std::memcpy(key.code, &menuKey, sizeof menuKey);
    ASSERT_TRUE(Open(114, 0, key));
    // A rebuilt page has the same id and key as before, so only the window handle tells the old
    // view from the new one.
    const HWND hBefore = Active()->GetSafeHwnd();
    Command(273, 121);  // another block
    EXPECT_EQ(Active()->GetSafeHwnd(), hBefore);
    Command(273, 120);
    EXPECT_FALSE(::IsWindow(hBefore));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->m_Page.pageId, 114);
    EXPECT_EQ(platform::ReadUnaligned<DWORD>(Active()->m_Page.code.key.code), menuKey);
}

}  // namespace
