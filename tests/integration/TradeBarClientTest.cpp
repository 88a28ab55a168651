// The trade bar in the running client: the frame creates its window as the trade login does,
// the bar shows its eight tabs, an error goes red onto the message line, and the message ring
// comes back when the bar is created again after the frame's close of it.
#include <filesystem>
#include <vector>

#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "platform/dialogs/Dialog.h"
#include "tests/integration/LinkClientFixture.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/dialogs/TradeListDlg.h"
#include "trading/list/TradeListPage.h"

namespace {

class TradeBarClientTest : public LinkClientTest {
protected:
    // The bar opens the trade login once it is made: no one logs in here.
    void SetUp() override {
        LinkClientTest::SetUp();
        platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    }
    std::string LineText(CTradeBar& bar) {
        bar.m_ctlMessageLine.SetSel(0, -1);
        return bar.m_ctlMessageLine.GetSelText().c_str();
    }
    COLORREF LineColour(CTradeBar& bar) {
        bar.m_ctlMessageLine.SetSel(1, 2);
        CHARFORMAT cf {};
        cf.cbSize = sizeof cf;
        bar.m_ctlMessageLine.GetSelectionCharFormat(cf);
        return cf.crTextColor;
    }
};

TEST_F(TradeBarClientTest, TheFrameCreatesTheBarAndItsRingOutlivesIt) {
    ASSERT_NE(StartClient(), nullptr);
    CTradeBar& bar = m_pFrame->m_TradeBar;
    ASSERT_TRUE(m_pFrame->CreateTradeBar());
    EXPECT_FALSE(bar.IsWindowVisible());  // the login command shows it
    m_pFrame->SendMessage(WM_FRAME_COMMAND, 120, 1);
    ASSERT_TRUE(bar.IsWindowVisible());
    CString title;
    bar.GetWindowText(title);
    EXPECT_STREQ(title.c_str(), "交易管理");
    EXPECT_EQ(bar.m_ctlTabs.GetItemCount(), 8);
    EXPECT_EQ(g_TradeTab, 0);
    // Docked at the bottom of the frame, above the status bar.
    CRect barRect, frameRect;
    bar.GetWindowRect(&barRect);
    m_pFrame->GetWindowRect(&frameRect);
    EXPECT_GT(barRect.Height(), 100);
    EXPECT_LE(barRect.bottom, frameRect.bottom);

    bar.LogError("链路不通:客户<==>Lirano网关!");
    ASSERT_TRUE(Pump([&] { return LineText(bar).find("Lirano网关") != std::string::npos; }));
    EXPECT_EQ(LineColour(bar), RGB(255, 0, 0));
    EXPECT_NE(TempDir::Read(Native("TradeErrlog.txt")).find("链路不通"), std::string::npos);

    EXPECT_EQ(bar.OnFrameClose(), 0);
    bar.DestroyWindow();
    EXPECT_TRUE(std::filesystem::exists(Native("LrTrade2/TradeMsg.Log")));
    ASSERT_TRUE(m_pFrame->CreateTradeBar());
    ASSERT_EQ(bar.m_arMessages.GetSize(), 100);
    ASSERT_EQ(bar.m_nLastMessage, 99);
    EXPECT_NE(std::string(bar.m_arMessages[99].text.c_str()).find("链路不通"), std::string::npos);
    EXPECT_EQ(bar.m_arMessages[99].kind, TRADE_MSG_ERROR);
}

TEST_F(TradeBarClientTest, TheBarSitsOnTheStatusBarAndItsRingOutlivesARestart) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(m_pFrame->CreateTradeBar());
    m_pFrame->SendMessage(WM_FRAME_COMMAND, 120, 1);
    CTradeBar& bar = m_pFrame->m_TradeBar;
    ASSERT_TRUE(bar.IsWindowVisible());
    m_pFrame->RecalcLayout();
    CRect barRect, statusRect;
    bar.GetWindowRect(&barRect);
    m_pFrame->m_wndStatusBar.GetWindowRect(&statusRect);
    EXPECT_GT(barRect.Height(), 100);
    EXPECT_EQ(barRect.bottom, statusRect.top);

    bar.AddMessage("重启之前", TRADE_MSG_NOTICE, 0);
    PumpFor(300);  // the trade login the bar opened is cancelled first
    // The client closes as the user closes it, and starts again.
    const HWND hFrame = m_pFrame->GetSafeHwnd();
    m_pFrame->m_bCloseConfirmed = 1;
    m_pFrame->PostMessage(WM_CLOSE);
    ASSERT_TRUE(Pump([&] { return !::IsWindow(hFrame); }, 10000));
    m_pFrame = nullptr;
    // As a new process would: the profile named relative to the folder, and no claim of the
    // first start in the way.
    AllowMultiRun();
    m_app.SetProfileName("vmClient.INI");
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(m_pFrame->CreateTradeBar());
    CTradeBar& again = m_pFrame->m_TradeBar;
    ASSERT_EQ(again.m_arMessages.GetSize(), 100);
    ASSERT_EQ(again.m_nLastMessage, 99);
    EXPECT_NE(std::string(again.m_arMessages[99].text.c_str()).find("重启之前"), std::string::npos);
}

// The close logs the accounts out in two passes, the second on the bar's timer; the frame asking
// again in the meantime waits for it, so that the accounts close with the bar whole and the
// day's margin ratios are written.
TEST_F(TradeBarClientTest, TheCloseWaitsForTheLogOutsSecondPass) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(m_pFrame->CreateTradeBar());
    PumpFor(300);  // the trade login the bar opened is cancelled first
    CTradeBar& bar = m_pFrame->m_TradeBar;
    {
        CSingleLock lock(&bar.m_mtxAccounts, TRUE);
        AccountRecord& r = bar.m_arAccounts[bar.AddAccount()];
        std::snprintf(r.accountId, sizeof r.accountId, "10001");
        r.accountKey = 1;
        const CTime today(platform::Now());
        r.tradingDay = today.GetYear() * 10000 + today.GetMonth() * 100 + today.GetDay();
        r.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
        r.pMarginRatios->Add(MarginRatioEntry {});
    }
    g_CurTime = CTime(platform::Now());
    const HWND hFrame = m_pFrame->GetSafeHwnd();
    m_pFrame->m_bCloseConfirmed = 1;
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(::IsWindow(hFrame));
    // The frame's clock asks again before the bar's second pass is due.
    TickAfter(2);
    ASSERT_TRUE(Pump([&] { return !::IsWindow(hFrame); }, 10000));
    m_pFrame = nullptr;
    EXPECT_EQ(TempDir::Read(Native("LrTrade2/LrRatio10001_0.dat")).size(), 4 + sizeof(MarginRatioEntry));
}

// The group summary's rows are 15 pixels high, as the trade lists' own: its list has an image
// list of that height.
TEST_F(TradeBarClientTest, TheGroupSummaryRowsAreFifteenPixelsHigh) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(m_pFrame->CreateTradeBar());
    ASSERT_TRUE(g_TradeListDialogs.showSummary);
    std::vector<GroupSummaryRow> rows(3);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].text[1] = i == 0 ? "rb2701" : "m2701-C-3000";
    g_TradeListDialogs.showSummary("组1汇总", rows);
    ASSERT_TRUE(g_GroupSummaryDlg);
    CListCtrl& list = g_GroupSummaryDlg->m_ctlList;
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list.GetImageList(LVSIL_SMALL), &cx, &cy));
    EXPECT_EQ(cy, 15);
    RECT a {LVIR_BOUNDS, 0, 0, 0}, b {LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(list.GetItemRect(0, &a, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &b, LVIR_BOUNDS));
    EXPECT_GE(b.top - a.top, 15);
    g_GroupSummaryDlg->DestroyWindow();
    delete g_GroupSummaryDlg;
    g_GroupSummaryDlg = nullptr;
}

// A close posted to the frame while the bar's login dialog runs waits for the dialog: the frame,
// and the bar with it, would otherwise go from under the login.
TEST_F(TradeBarClientTest, AFrameCloseDuringTheLoginDialogWaitsForIt) {
    ASSERT_NE(StartClient(), nullptr);
    HWND hFrame = m_pFrame->GetSafeHwnd();
    int nDialogs = 0;
    bool bGoneInside = false;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        if (nDialogs++ == 0) {
            m_pFrame->m_bCloseConfirmed = 1;
            m_pFrame->PostMessage(WM_CLOSE);
            platform::PumpUntil([] { return false; }, 300);
            bGoneInside = !::IsWindow(hFrame);
        }
        if (::IsWindow(pDialog->GetSafeHwnd())) pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(m_pFrame->CreateTradeBar());
    ASSERT_TRUE(Pump([&] { return !::IsWindow(hFrame); }, 10000));
    m_pFrame = nullptr;
    EXPECT_GE(nDialogs, 1);
    EXPECT_FALSE(bGoneInside);
}

}  // namespace
