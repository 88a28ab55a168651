#include <gtest/gtest.h>
#include <sys/wait.h>

#include "framework/QuoteColumns.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/FrameSettings.h"
#include "platform/controls/TabCtrl.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Resources.h"
#include "platform/wm/Menu.h"
#include "resources/Resources.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "tests/shell/ClientFolder.h"

namespace {

class ClientStartTest : public ClientAppTest {};

TEST_F(ClientStartTest, FirstStartShowsTheFrameAndPostsTheLogin) {
    AllowMultiRun();
    for (const char* name : { "FhkgSh.dat", "FhkgSh.Idx", "FhkgSz.dat", "FhkgSz.Idx" })
        std::filesystem::remove(Native(std::string("data/Info/") + name));
    ASSERT_TRUE(m_app.InitInstance());
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    CMainFrame* pFrame = GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), pFrame);
    EXPECT_EQ(CString(m_app.m_pszProfileName), g_AppDir + "vmClient.INI");
    CString title;
    pFrame->GetWindowText(title);
    EXPECT_EQ(title, "VelmorLirano");
    EXPECT_TRUE(pFrame->IsZoomed());

    // The frame command 0 is the first thing the frame handles: it takes the page document.
    EXPECT_EQ(pFrame->m_pPageDoc, nullptr);
    EXPECT_EQ(pFrame->m_nReconnect, -1);
    EXPECT_TRUE(platform::PumpUntil([&] { return pFrame->m_pPageDoc != nullptr; }, 3000));

    // The menus of the resource and those of the configuration files, in their places.
    CMenu* pBar = pFrame->GetMenu();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetMenuItemCount(), 10u);
    EXPECT_EQ(MenuText(pBar, 1), "财经信息");
    EXPECT_EQ(MenuText(pBar, 2), "行情报价");
    EXPECT_EQ(MenuText(pBar, 4), "沪深排行");
    EXPECT_EQ(MenuText(pBar, 7), "交易");
    EXPECT_EQ(MenuText(pBar->GetSubMenu(6), 0), "颜色风格");

    // The bars.
    EXPECT_EQ(pFrame->m_wndStatusBar.GetCount(), 6);
    EXPECT_EQ(pFrame->m_wndStatusBar.GetPaneText(0), "关注1");
    EXPECT_TRUE(pFrame->m_wndToolBar.IsWindowVisible());
    EXPECT_FALSE(pFrame->m_wndDrawToolBar.IsWindowVisible());
    CString drawTitle;
    pFrame->m_wndDrawToolBar.GetWindowText(drawTitle);
    EXPECT_EQ(drawTitle, "画线工具");
    EXPECT_TRUE(pFrame->m_bTabBarOn);
    EXPECT_EQ(pFrame->m_wndTabBar.m_Tabs.GetItemCount(), 10);
    EXPECT_FALSE(pFrame->m_wndQuickOrderBar.IsWindowVisible());

    // Empty tables of the first start; what is shipped is loaded.
    EXPECT_EQ(g_DrawingRing.GetCapacity(), 20);
    EXPECT_EQ(g_SpreadLayouts.records.GetSize(), 0);
    EXPECT_EQ(g_QuoteColumnCount, 77);
    EXPECT_EQ(g_MaxQuoteRows, 33);
    EXPECT_EQ(g_DefaultIndicatorLists[CHART_MINUTE][0], "FenShiTu");

    EXPECT_TRUE(std::filesystem::exists(Native("data/Info/FhkgSz.Idx")));  // created empty
    EXPECT_FALSE(pFrame->m_bUpdatePending);

    // The one-second timer runs.
    EXPECT_TRUE(pFrame->KillTimer(FRAME_TIMER_ID));
}

// A downloaded update is not started only because its file is there: the user is told.
TEST_F(ClientStartTest, PendingUpdateIsNotStarted) {
    AllowMultiRun();
    WritePrivateProfileString("Setup", "Update", "1", Native("vmClient.cfg").c_str());
    TempDir::Write(Native("KOVA.exe"), "#!/bin/sh\ntouch ran\n");
    std::filesystem::permissions(Native("KOVA.exe"), std::filesystem::perms::owner_all);
    m_answer = IDYES;
    ASSERT_TRUE(m_app.InitInstance());
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "发现未安装的升级文件, 现在安装吗?");
    EXPECT_EQ(m_messages[1], "升级文件未经校验, 不能安装!");
    EXPECT_TRUE(GetMainFrame()->m_bUpdatePending);
    EXPECT_FALSE(GetMainFrame()->m_bCloseConfirmed);
    platform::ProcessPendingEvents(200);
    EXPECT_FALSE(std::filesystem::exists(Native("ran")));
    EXPECT_TRUE(IsWindow(GetMainFrame()->GetSafeHwnd()));
}

// A quote-column catalogue out of sequence: the start goes through, then the frame closes
// without asking.
TEST_F(ClientStartTest, BrokenColumnCatalogueClosesTheFrame) {
    AllowMultiRun();
    TempDir::Write(Native("TblCol.cfg"), "[报价表列]\r\n时间=0 1 0 0 0 2 8\r\n外盘=5 2 40 0 0 2 81\r\n");
    ASSERT_TRUE(m_app.InitInstance());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "行情字段配置文件有误!");
    HWND hFrame = GetMainFrame()->GetSafeHwnd();
    EXPECT_TRUE(GetMainFrame()->m_bCloseConfirmed);
    EXPECT_TRUE(platform::PumpUntil([&] { return !IsWindow(hFrame); }, 3000));
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(ClientStartTest, TitleEndsWithTheProfilesAppName) {
    AllowMultiRun();
    Profile("System", "AppName", "(模拟)");
    ASSERT_TRUE(m_app.InitInstance());
    platform::ProcessPendingEvents(100);
    CString title;
    AfxGetMainWnd()->GetWindowText(title);
    EXPECT_EQ(title, "VelmorLirano(模拟)");
    EXPECT_EQ(g_AppTitle, title);
}

// The tab bar is made and filled either way; without [Setup] "LrTab" the first frame command
// hides it again before the login.
TEST_F(ClientStartTest, TabBarSwitchedOffIsHiddenByTheFirstFrameCommand) {
    AllowMultiRun();
    WritePrivateProfileString("Setup", "LrTab", "0", Native("vmClient.cfg").c_str());
    ASSERT_TRUE(m_app.InitInstance());
    CMainFrame* pFrame = GetMainFrame();
    EXPECT_FALSE(pFrame->m_bTabBarOn);
    EXPECT_TRUE(pFrame->m_wndTabBar.IsWindowVisible());
    ASSERT_TRUE(platform::PumpUntil([&] { return pFrame->m_pPageDoc != nullptr; }, 3000));
    EXPECT_FALSE(pFrame->m_wndTabBar.IsWindowVisible());
    EXPECT_TRUE(pFrame->m_wndToolBar.IsWindowVisible());
}

TEST_F(ClientStartTest, NoQuestionWithoutTheUpdateFile) {
    AllowMultiRun();
    WritePrivateProfileString("Setup", "Update", "1", Native("vmClient.cfg").c_str());
    ASSERT_TRUE(m_app.InitInstance());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ClientStartTest, MissingClientCfgEndsBeforeAnyWindow) {
    AllowMultiRun();
    std::filesystem::remove(Native("vmClient.cfg"));
    EXPECT_FALSE(m_app.InitInstance());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Native("vmClient.cfg") + " 不存在!");  // named as this system writes paths
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(g_pMainFrame, nullptr);
}

TEST_F(ClientStartTest, MissingFormerCfgEndsStartUp) {
    AllowMultiRun();
    std::filesystem::remove(Native("former.cfg"));
    EXPECT_FALSE(m_app.InitInstance());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "找不到former.cfg文件！");
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(ClientStartTest, BrokenFunctionListEndsStartUp) {
    AllowMultiRun();
    TempDir::Write(Native("FormFun.cfg"), "[FunName]\r\n2100=3 MA(X,N)\r\n");
    EXPECT_FALSE(m_app.InitInstance());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], (g_AppDir + "FormFun.cfg Error!").str());
}

TEST_F(ClientStartTest, FirstChoiceOfStyleReplacesTheTabs) {
    AllowMultiRun();
    WritePrivateProfileString("System", "Tab", nullptr, Native("BlkAttr.cfg").c_str());
    int shown = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        ++shown;
        CheckRadioButton(pDialog->GetSafeHwnd(), 1273, 1274, 1274);
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(m_app.InitInstance());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(GetPrivateProfileInt("System", "Tab", -1, Native("BlkAttr.cfg").c_str()), 1u);
    CTabCtrl& tabs = GetMainFrame()->m_wndTabBar.m_Tabs;
    ASSERT_EQ(tabs.GetItemCount(), 9);  // the securities tabs and the empty one
    char text[64] = {};
    TCITEM item {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tabs.GetItem(0, &item);
    EXPECT_STREQ(text, "沪深Ａ股");
    EXPECT_EQ(item.lParam, 200);
}

// A second start without the multi-run value hands over to the running instance and ends.
TEST_F(ClientStartTest, SecondInstanceHandsOverToTheFirst) {
    // A title of our own, so that no other program of this user counts as the first instance.
    static std::string title = "VelmorLirano-test-" + std::to_string(getpid());
    static const StringResource kTitle[] = { { 0xE000, title.c_str() } };
    RegisterResources();
    // The shipped title comes back for the tests after this one.
    static StringResource shipped[] = { { 0xE000, platform::FindStringResource(0xE000) } };
    struct PutBack {
        ~PutBack() { platform::RegisterStringTable(shipped, 1); }
    } putBack;
    platform::RegisterStringTable(kTitle, 1);

    ASSERT_TRUE(m_app.InitInstance());
    CWnd* pFrame = AfxGetMainWnd();
    ASSERT_TRUE(pFrame->IsZoomed());

    pid_t child = fork();
    if (child == 0) {
        // The second process: it must learn of the first and end without a window.
        CClientApp second;
        char name[] = "vmClient";
        char* argv[] = { name, nullptr };
        second.SetCommandLine(1, argv);
        _exit(second.InitInstance() ? 1 : 0);
    }
    // The first one is asked to show itself: restored from maximised and brought forward.
    bool restored = platform::PumpUntil([&] { return !pFrame->IsZoomed(); }, 10000);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(restored);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FindWindowByTitleTextTest, FindsAContainedTitleInEitherDirection) {
    CWnd a, b, c;
    for (auto [w, text] : { std::pair<CWnd*, const char*>{ &a, "行情" }, { &b, "VelmorLirano信息" }, { &c, "其他" } })
        ASSERT_TRUE(w->CreateEx(0, AFX_WND, text, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    EXPECT_EQ(FindWindowByTitleText(nullptr, "Lirano"), b.GetSafeHwnd());
    EXPECT_EQ(FindWindowByTitleText(c.GetSafeHwnd(), "Lirano"), b.GetSafeHwnd());
    EXPECT_EQ(FindWindowByTitleText(a.GetSafeHwnd(), "Lirano"), b.GetSafeHwnd());
    EXPECT_EQ(FindWindowByTitleText(nullptr, "没有"), nullptr);
}

}  // namespace
