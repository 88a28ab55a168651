// The trade bar in the running client: the frame creates its window as the trade login does,
// the bar shows its eight tabs, an error goes red onto the message line, and the message ring
// comes back when the bar is created again after the frame's close of it.
#include <filesystem>

#include "market/AppMessages.h"
#include "platform/dialogs/Dialog.h"
#include "tests/integration/LinkClientFixture.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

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

}  // namespace
