// The custom period dialog: only the minutes are edited, their range enforced, OK storing the
// program's custom periods.
#include <gtest/gtest.h>

#include "analysis/CustomPeriodDlg.h"
#include "market/FrameSettings.h"
#include "tests/analysis/ModalDialogTest.h"

namespace {

// The periods are program globals, so they are reset on both sides of a test and no stored result
// leaks into another.
class CustomPeriodDlgTest : public ModalDialogTest {
protected:
    void SetUp() override {
        ModalDialogTest::SetUp();
        ResetPeriods();
    }
    void TearDown() override {
        ResetPeriods();
        ModalDialogTest::TearDown();
    }
    static void ResetPeriods() {
        g_FlexPeriods[0] = 10;
        g_FlexPeriods[1] = 15;
        g_FlexPeriods[2] = 30;
    }
};

TEST_F(CustomPeriodDlgTest, MinutesOutsideTheirRangeAreRefused) {
    CCustomPeriodDlg dlg;
    m_drive = [](CWnd* w) {
        EXPECT_EQ(Text(w, 1022), "10");
        EXPECT_EQ(Text(w, 1030), "15");
        EXPECT_EQ(Text(w, 1012), "30");
        EXPECT_FALSE(w->GetDlgItem(1030)->IsWindowEnabled());
        EXPECT_FALSE(w->GetDlgItem(1012)->IsWindowEnabled());
        EXPECT_FALSE(w->GetDlgItem(1013)->IsWindowVisible());
        // SendMessage returns after OK was handled, so ContinueModal shows at once whether the
        // dialog stayed open; 1 and 1440 must both leave it running.
        for (const char* refused : { "1", "1440" }) {
            SetText(w, 1022, refused);
            w->SendMessage(WM_COMMAND, IDOK);
            EXPECT_TRUE(w->ContinueModal()) << refused;
        }
        SetText(w, 1022, "45");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // One message for each refused value, none for the 45.
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(g_FlexPeriods[0], 45);
    EXPECT_EQ(g_FlexPeriods[1], 15);
    EXPECT_EQ(g_FlexPeriods[2], 30);
}

TEST_F(CustomPeriodDlgTest, CancelKeepsThePeriods) {
    CCustomPeriodDlg dlg;
    // Presses neither button, and the dialog left open this way ends with IDCANCEL; the typed 60
    // must not reach g_FlexPeriods.
    m_drive = [](CWnd* w) { SetText(w, 1022, "60"); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(g_FlexPeriods[0], 10);
}

}  // namespace
