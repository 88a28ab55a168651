// The frame's trading commands in the running frame: the quick order bar, the toggles, the
// order program list, the trade login and the notices of the trade code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameSettings.h"
#include "market/TradeState.h"
#include "platform/controls/Edit.h"
#include "market/IniFile.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/shell/RunningFrame.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeGlobals.h"
#include "trading/dialogs/MarginCentreDialog.h"

namespace {

class FrameTradingTest : public RunningFrameTest {
protected:
    // The bar opens the trade login once it is made: no one logs in here.
    void SetUp() override {
        RunningFrameTest::SetUp();
        platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    }
    void TearDown() override {
        g_pfnRunOrderProgramList = nullptr;
        RunningFrameTest::TearDown();
        g_OneKeyMode = 0;
        g_TradeTab = -1;
    }
    CDialogBar& QuickBar() { return m_pFrame->m_wndQuickOrderBar; }
    std::string Field(int id) {
        CString text;
        QuickBar().GetDlgItemText(id, text);
        return text.c_str();
    }
    void Spin(int id, int delta) {
        NMUPDOWN n {};
        n.hdr.hwndFrom = QuickBar().GetDlgItem(id)->GetSafeHwnd();
        n.hdr.idFrom = (UINT_PTR)id;
        n.hdr.code = UDN_DELTAPOS;
        n.iDelta = delta;
        QuickBar().SendMessage(WM_NOTIFY, (WPARAM)id, (LPARAM)&n);
    }
    // The trade login of a logged-in frame makes the bar's window; true when it is there.
    bool OpenTradeBar() {
        m_pFrame->m_bLoggedIn = 1;
        m_pFrame->SendMessage(WM_COMMAND, 35339);
        platform::PumpUntil([] { return false; }, 50);
        return m_pFrame->m_TradeBar.GetSafeHwnd() != nullptr;
    }
    CString MenuText(UINT id) {
        CString text;
        CMenu* pMenu = m_pFrame->TradeMenu();
        if (pMenu) pMenu->GetMenuString(id, text, MF_BYCOMMAND);
        return text;
    }
};

TEST_F(FrameTradingTest, QuickOrderLotsStepFromTheirSpinnersAndTheFocusedField) {
    QuickBar().SetDlgItemText(1031, "-3");
    Spin(1371, -1);  // its own spinner, up: step 1 from 0
    EXPECT_EQ(Field(1031), "1");
    QuickBar().SetDlgItemText(1031, "-3");
    Spin(1376, -1);  // the field has the focus now: up by 5
    EXPECT_EQ(Field(1031), "5");
    Spin(1378, 1);   // down by 50: never below 0
    EXPECT_EQ(Field(1031), "0");
    m_pFrame->SendMessage(WM_COMMAND, 1261);  // the label "20" steps up
    EXPECT_EQ(Field(1031), "20");
    m_pFrame->SetFocus();  // no lots field focused: nothing
    Spin(1377, -1);
    EXPECT_EQ(Field(1031), "20");
    for (int id = 1030; id <= 1035; ++id) EXPECT_EQ(Field(id), id == 1031 ? "20" : "1");
}

TEST_F(FrameTradingTest, AQuickOrderWithoutLotsIsRefused) {
    QuickBar().SetDlgItemText(1034, "0");
    m_pFrame->SendMessage(WM_COMMAND, 1011);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "请先输入下单手数!");
}

TEST_F(FrameTradingTest, QuickOrderButtonsMapToSidesAndOffsets) {
    const QuickOrderButton expected[6] = {{0, 0}, {1, 0}, {0, 2}, {1, 2}, {0, 1}, {1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(QuickOrderButtonOf(1007 + i).nSide, expected[i].nSide);
        EXPECT_EQ(QuickOrderButtonOf(1007 + i).nOffset, expected[i].nOffset);
    }
    EXPECT_EQ(QuickOrderButtonOf(1013).nSide, -1);
    EXPECT_EQ(StepLotsValue(-4, 5, -1), 5);
    EXPECT_EQ(StepLotsValue(3, 5, 1), 0);
}

TEST_F(FrameTradingTest, TogglesFlipTheirSettingsAndShowTheirMarks) {
    const BYTE sound = g_SoundOff;
    m_pFrame->SendMessage(WM_COMMAND, 35389);
    EXPECT_EQ(g_SoundOff, !sound);
    EXPECT_EQ(Checked(35389), g_SoundOff ? 1 : 0);
    m_pFrame->SendMessage(WM_COMMAND, 35389);
    EXPECT_EQ(g_SoundOff, sound);
    m_pFrame->SendMessage(WM_COMMAND, 35408);
    EXPECT_EQ(Checked(35408), 1);
    m_pFrame->SendMessage(WM_COMMAND, 35408);
    m_pFrame->SendMessage(WM_COMMAND, 35362);
    EXPECT_EQ(g_OneKeyMode, 1);
    EXPECT_EQ(Checked(35362), 1);
    const BYTE shown = m_pFrame->m_nKsxdBar;
    m_pFrame->SendMessage(WM_COMMAND, 35337);
    EXPECT_EQ(m_pFrame->m_nKsxdBar != 0, !shown);
    EXPECT_EQ(QuickBar().IsWindowVisible() != 0, !shown);
    EXPECT_EQ(Checked(35337), shown ? 0 : 1);
}

TEST_F(FrameTradingTest, TheOrderProgramListRewritesTheMenuAndItsFile) {
    ASSERT_NE(m_pFrame->TradeMenu(), nullptr);
    const CString file = g_AppDir + "MenuTrade.Cfg";
    // Twelve programs: every one has its item.
    static CStringArray s_names, s_paths;
    s_names.RemoveAll();
    s_paths.RemoveAll();
    for (int i = 0; i < 12; ++i) {
        CString n, p;
        n.Format("程序%d", i);
        p.Format("/opt/p%d", i);
        s_names.Add(n);
        s_paths.Add(p);
    }
    g_pfnRunOrderProgramList = [](CWnd*, CStringArray& names, CStringArray& paths) {
        names.Copy(s_names);
        paths.Copy(s_paths);
    };
    m_pFrame->SendMessage(WM_COMMAND, 35338);
    EXPECT_STREQ(MenuText(33900).c_str(), "程序0");
    EXPECT_STREQ(MenuText(33911).c_str(), "程序11");
    CStringArray keys;
    ReadIniSectionKeys("交易", keys, file);
    ASSERT_EQ(keys.GetSize(), 12);
    // One renamed: only its item changes.
    s_names[3] = "改名";
    m_pFrame->SendMessage(WM_COMMAND, 35338);
    EXPECT_STREQ(MenuText(33903).c_str(), "改名");
    EXPECT_STREQ(MenuText(33904).c_str(), "程序4");
    char path[64] = {};
    GetPrivateProfileString("交易", "改名", "", path, sizeof path, file);
    EXPECT_STREQ(path, "/opt/p3");
    // One removed: the items are built again.
    s_names.RemoveAt(0);
    s_paths.RemoveAt(0);
    m_pFrame->SendMessage(WM_COMMAND, 35338);
    EXPECT_STREQ(MenuText(33900).c_str(), "程序1");
    EXPECT_STREQ(MenuText(33910).c_str(), "程序11");
    EXPECT_TRUE(MenuText(33911).IsEmpty());
    keys.RemoveAll();
    ReadIniSectionKeys("交易", keys, file);
    EXPECT_EQ(keys.GetSize(), 11);
    // Nothing changed: nothing written.
    std::remove(Native("MenuTrade.Cfg").c_str());
    m_pFrame->SendMessage(WM_COMMAND, 35338);
    EXPECT_FALSE(PathFileExists(file));
    // A missing file is made when the list changed.
    s_paths[0] = "/opt/other";
    m_pFrame->SendMessage(WM_COMMAND, 35338);
    GetPrivateProfileString("交易", "程序1", "", path, sizeof path, file);
    EXPECT_STREQ(path, "/opt/other");
}

TEST_F(FrameTradingTest, TradeLoginNeedsTheStationAndTheTradeIni) {
    m_pFrame->m_bLoggedIn = 0;
    m_pFrame->SendMessage(WM_COMMAND, 35339);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "您必须先登录行情, 然后才能登录交易!");
    m_pFrame->m_bLoggedIn = 1;
    std::remove(Native("LrTrade.ini").c_str());
    m_pFrame->SendMessage(WM_COMMAND, 35339);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1], "您不能使用 Lirano交易师,  请与期货公司联系");
    EXPECT_FALSE(m_pFrame->m_TradeBar.GetSafeHwnd());
}

TEST_F(FrameTradingTest, TradeLoginCreatesTheBarWithTheSystemKeysThenTogglesIt) {
    m_pFrame->m_bLoggedIn = 1;
    WritePrivateProfileString("System", "Cof2ListsTrade", "0.3", g_TradeIniPath);
    WritePrivateProfileString("System", "WtFocus", "9", g_TradeIniPath);
    m_pFrame->SendMessage(WM_COMMAND, 35339);
    CTradeBar& bar = m_pFrame->m_TradeBar;
    ASSERT_TRUE(bar.GetSafeHwnd());
    EXPECT_DOUBLE_EQ(bar.m_dListRatio, 0.3);
    EXPECT_EQ(bar.m_ctlTabs.GetItemCount(), 8);
    EXPECT_FALSE(bar.IsWindowVisible());  // the login shows it
    bar.SelectTab(3);
    m_pFrame->SendMessage(WM_COMMAND, 35339);  // hidden without accounts: back to the first tab
    EXPECT_EQ(g_TradeTab, 0);
    EXPECT_FALSE(bar.IsWindowVisible());
    m_pFrame->SendMessage(WM_FRAME_COMMAND, 120, 1);
    ASSERT_TRUE(bar.IsWindowVisible());
    m_pFrame->SendMessage(WM_COMMAND, 35339);  // a visible bar is hidden
    EXPECT_FALSE(bar.IsWindowVisible());
    g_TradeListRatio = 0.5;
}

TEST_F(FrameTradingTest, NoticesShowTheirOwnTextsAndFreeTheirBlocks) {
    CTradeBar& bar = m_pFrame->m_TradeBar;
    ASSERT_TRUE(OpenTradeBar());
    m_messages.clear();
    bar.LogError("第一个错误");  // the bar is hidden: boxes on the frame
    bar.LogError("第二个错误");
    bar.PostNotice("通知");
    bar.PostErrorBox("错误内容", "标题", 0);
    ASSERT_TRUE(platform::PumpUntil([&] { return m_messages.size() >= 4; }, 3000));
    EXPECT_EQ(m_messages[0], "第一个错误");
    EXPECT_EQ(m_messages[1], "第二个错误");
    EXPECT_EQ(m_messages[2], "通知");
    EXPECT_EQ(m_messages[3], "错误内容");
}

// A notice on screen is not stacked on itself: each reconnect of a session repeats its
// greeting. Another notice still shows, and the same one again once the first has closed.
TEST_F(FrameTradingTest, ANoticeOnScreenIsNotStackedOnItself) {
    CTradeBar& bar = m_pFrame->m_TradeBar;
    ASSERT_TRUE(OpenTradeBar());
    std::vector<std::string> shown;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        shown.push_back(text.str());
        if (shown.size() == 1) {  // a reconnect while the box is open
            bar.PostNotice("欢迎使用");
            bar.PostNotice("另一通知");
            platform::PumpUntil([] { return false; }, 100);
        }
        return IDOK;
    });
    bar.PostNotice("欢迎使用");
    platform::PumpUntil([&] { return shown.size() >= 2; }, 3000);
    bar.PostNotice("欢迎使用");
    platform::PumpUntil([&] { return shown.size() >= 3; }, 3000);
    platform::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(shown, (std::vector<std::string> { "欢迎使用", "另一通知", "欢迎使用" }));
}

// A notice that comes while a box is open waits for it: a reconnect during an order's
// confirmation shows its greeting and its errors after the box, one at a time, not over it.
TEST_F(FrameTradingTest, ANoticeWaitsForTheBoxOpenWhenItCame) {
    CTradeBar& bar = m_pFrame->m_TradeBar;
    ASSERT_TRUE(OpenTradeBar());
    std::vector<std::string> shown;
    size_t shownUnderTheOrderBox = 0, shownUnderTheFirstNotice = 0;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        shown.push_back(text.str());
        if (shown.size() == 1) {
            platform::PumpUntil([] { return false; }, 100);
            shownUnderTheFirstNotice = shown.size();
        }
        return IDOK;
    });
    platform::SetModalDialogHook([&](CWnd* pBox) {
        bar.PostNotice("欢迎使用");
        bar.LogError("交易断线");  // the bar is hidden: a box on the frame
        platform::PumpUntil([] { return false; }, 300);
        shownUnderTheOrderBox = shown.size();
        pBox->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(g_pTradeBarDialogs);
    EXPECT_EQ(g_pTradeBarDialogs->RunTradeConfirm("Lirano下单确认", "合约: rb2505", "确认"), 0);
    EXPECT_EQ(shownUnderTheOrderBox, 0u);
    ASSERT_TRUE(platform::PumpUntil([&] { return shown.size() >= 2; }, 3000));
    EXPECT_EQ(shownUnderTheFirstNotice, 1u);
    EXPECT_EQ(shown, (std::vector<std::string> { "欢迎使用", "交易断线" }));
}

// The margin centre's window, which the token's answer opens, waits for the box open when it came.
TEST_F(FrameTradingTest, TheMarginCentreWaitsForTheBoxOpenWhenItsTokenCame) {
    std::vector<std::string> steps;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        if (dynamic_cast<CMarginCentreDialog*>(pDialog)) steps.push_back("centre");
        pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        if (text != "合约: rb2510") return IDOK;  // the centre's own complaints
        const char* pszForm = "companyID=0001&userid=10001&keyid=7&passwd=x";
        char* pBlock = new char[std::strlen(pszForm) + 1];
        std::strcpy(pBlock, pszForm);
        m_pFrame->PostMessage(WM_FRAME_NOTICE, FRAME_NOTICE_MARGIN_CENTRE, (LPARAM)pBlock);
        platform::PumpUntil([] { return false; }, 200);
        steps.push_back("box answered");
        return IDOK;
    });
    EXPECT_EQ(::MessageBox(m_pFrame->GetSafeHwnd(), "合约: rb2510", "Lirano下单确认", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(platform::PumpUntil([&] { return steps.size() >= 2; }, 3000));
    EXPECT_EQ(steps, (std::vector<std::string> {"box answered", "centre"}));
}

struct OrderKeyCase {
    const char* id;
    BYTE kind;
    BYTE exchange;
    LPARAM key;
    const char* expected;
};
class OrderKeyTextTest : public ::testing::TestWithParam<OrderKeyCase> {};
TEST_P(OrderKeyTextTest, NamesThePageOfTheContract) {
    FuturesContractRecord c {};
    std::strncpy(c.instrumentId, GetParam().id, sizeof c.instrumentId);
    c.kind = GetParam().kind;
    c.marketIndex = GetParam().exchange;
    EXPECT_STREQ(OrderKeyPageText(c, GetParam().key).c_str(), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Codes, OrderKeyTextTest, ::testing::Values(
    OrderKeyCase{"rb2510", KIND_FUTURES, 1, '[', "rb2510C"},
    OrderKeyCase{"m2509", KIND_FUTURES, 9, ']', "m2509-P"},
    OrderKeyCase{"cu2509C70000", KIND_OPTION, 1, '[', "cu2509C"},
    OrderKeyCase{"m2509-C-3000", KIND_OPTION, 34, ']', "m2509-P"},
    OrderKeyCase{"cu2509C70000", KIND_OPTION, 37, '\\', "cu2509"},
    OrderKeyCase{"SR509C5000", KIND_OPTION, 9, '\\', "SR509"},
    OrderKeyCase{"IO25091234567", KIND_OPTION, 5, '[', ""},  // ten characters or more
    OrderKeyCase{"IF2509&IF2512", KIND_COMBINATION, 5, '[', ""}));

TEST(ProductPageTextTest, TakesTheLettersTypedOrTheWholeMatch) {
    EXPECT_STREQ(ProductPageText("rb", "rb2510").c_str(), "rb");
    EXPECT_STREQ(ProductPageText("m", "m2509").c_str(), "m");
    EXPECT_STREQ(ProductPageText("m", "ma509").c_str(), "ma509");
    EXPECT_STREQ(ProductPageText("rb25", "rb2510").c_str(), "rb2510");
}

}  // namespace
