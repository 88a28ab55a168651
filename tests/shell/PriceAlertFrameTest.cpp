// The frame's alert commands over a running client: the settings panel with the code lookup
// popup it borrows, and the switch.
#include <gtest/gtest.h>

#include <string>

#include "market/AppMessages.h"
#include "market/FrameSettings.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "pages/AlertListDlg.h"
#include "pages/AlertSettingsDlg.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/SimInput.h"
#include "tests/shell/RunningFrame.h"
#include "tools/station/InitialData.h"

namespace {

// 2026-03-25 10:00 China time.
constexpr time_t kWednesday = 1774404000;

// Each test starts from the generated station's futures and an empty alert list. g_PriceAlerts is
// a global, so it is cleared on both sides of a test. A failed ASSERT in SetUp skips the test
// body, but TearDown still runs.
class PriceAlertFrameTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        CStationInitialData data(7, kWednesday);
        std::vector<BYTE> futures = data.FuturesReply(nullptr, 0);
        ASSERT_EQ(ProcessInitData(*m_pFrame, futures.data(), (int)futures.size()), 1);
        platform::ProcessPendingEvents();
        g_PriceAlerts.RemoveAll();
    }
    void TearDown() override {
        g_PriceAlerts.RemoveAll();
        RunningFrameTest::TearDown();
    }
    static void Settle() {
        // Several rounds, so that work one round queues for a later one is done too.
        for (int i = 0; i < 3; ++i) platform::ProcessPendingEvents();
    }
    // Looks the panel up anew on each call. The result is null both for an empty slot and for a
    // panel of another type, which lets the test see that the panel is gone.
    CAlertSettingsDlg* Panel() {
        return dynamic_cast<CAlertSettingsDlg*>(m_pFrame->m_pPanels[ALERT_SETTINGS_PANEL_ID - 0x800].get());
    }
};

TEST_F(PriceAlertFrameTest, AnInstrumentChosenInTheBorrowedPopupBecomesANewAlert) {
    m_pFrame->SendMessage(WM_COMMAND, 35324, 0);
    CAlertSettingsDlg* pPanel = Panel();
    ASSERT_NE(pPanel, nullptr);
    ASSERT_NE(pPanel->m_pCodePopup, nullptr);
    EXPECT_FALSE(pPanel->m_pCodePopup->IsWindowVisible());

    // The new alert is appended, so this count is also the index of its row in m_List and m_Work.
    const int before = pPanel->m_List.GetItemCount();  // the active page's instrument, when it has one
    pPanel->SendMessage(WM_COMMAND, 1369, 0);  // "添加品种"
    ASSERT_TRUE(pPanel->m_pCodePopup->IsWindowVisible());
    ASSERT_EQ(::GetFocus(), pPanel->m_pCodePopup->GetInputWnd());
    // Keys go to whatever window has the focus at that moment, so the popup's input must keep it
    // from letter to letter.
    for (const char* p = "RB"; *p; ++p) {
        char c[2] = {*p, 0};
        platform::SimulateKeyPress(::GetFocus(), (UINT)*p, 0, c);
        Settle();
    }
    platform::SimulateKeyPress(::GetFocus(), VK_RETURN);
    Settle();
    ASSERT_EQ(pPanel->m_List.GetItemCount(), before + 1);
    // Picked keys number the futures after the rows before them; taking LOOKUP_FUTURES_ROWS off
    // gives the index into g_FuturesTable.
    const int key = pPanel->m_pCodePopup->m_nPickedKey;
    ASSERT_GE(key, (int)LOOKUP_FUTURES_ROWS);
    const InstrumentRecord& picked = g_FuturesTable[key - LOOKUP_FUTURES_ROWS];
    EXPECT_EQ(pPanel->m_Work[before].code.index, key - (int)LOOKUP_FUTURES_ROWS);
    const CString shown = pPanel->m_List.GetItemText(before, 0);
    char code[31];
    GetInstrumentCodeText(&picked, code);
    EXPECT_EQ(std::string(shown.c_str()), code);  // the contract's own code, as the quote lists show it
    // Starts non-empty, so the check below passes only if the window text was really read as
    // empty.
    char typed[16] = "?";
    ::GetWindowText(pPanel->m_pCodePopup->GetInputWnd(), typed, (int)sizeof typed);
    EXPECT_STREQ(typed, "");

    // Cancel closes the panel, so pPanel must not be used after this. The row lived only in the
    // panel's working copy and never reached g_PriceAlerts.
    pPanel->SendMessage(WM_COMMAND, IDCANCEL, 0);
    Settle();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(g_PriceAlerts.GetSize(), 0);
}

TEST_F(PriceAlertFrameTest, TheSwitchHidesTheListWhenTurnedOff) {
    // Starting from off makes the first switch command turn the alerts on, which leaves the opened
    // list visible; the second one hides it.
    g_PriceAlertsOn = 0;
    m_pFrame->SendMessage(WM_COMMAND, 35325, 0);
    ASSERT_TRUE(m_pFrame->m_pAlertList->IsWindowVisible());
    m_pFrame->SendMessage(WM_COMMAND, 35323, 0);
    EXPECT_EQ(g_PriceAlertsOn, 1);
    EXPECT_TRUE(m_pFrame->m_pAlertList->IsWindowVisible());
    m_pFrame->SendMessage(WM_COMMAND, 35323, 0);
    EXPECT_EQ(g_PriceAlertsOn, 0);
    EXPECT_FALSE(m_pFrame->m_pAlertList->IsWindowVisible());
}

}  // namespace
