// The custom period dialog: only the minutes are edited, their range enforced, OK storing the
// program's custom periods.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "analysis/CustomPeriodDlg.h"
#include "app/FrameSettings.h"
#include "platform/core/EventLoop.h"
#include "resources/Resources.h"
#include "tests/app/ProgramFolder.h"

namespace {

class CustomPeriodDlgTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
        platform::SetModalDialogHook([this](CWnd* w) {
            if (m_drive) m_drive(w);
            if (w->ContinueModal()) w->SendMessage(WM_COMMAND, IDCANCEL);
        });
        g_FlexPeriods[0] = 10;
        g_FlexPeriods[1] = 15;
        g_FlexPeriods[2] = 30;
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        g_FlexPeriods[0] = 10;
        g_FlexPeriods[1] = 15;
        g_FlexPeriods[2] = 30;
        ProgramFolder::TearDown();
    }
    static void SetText(CWnd* w, int id, const char* text) { w->GetDlgItem(id)->SetWindowText(text); }
    static std::string Text(CWnd* w, int id) {
        CString s;
        w->GetDlgItem(id)->GetWindowText(s);
        return s.str();
    }
    std::function<void(CWnd*)> m_drive;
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
        for (const char* refused : { "1", "1440" }) {
            SetText(w, 1022, refused);
            w->SendMessage(WM_COMMAND, IDOK);
            EXPECT_TRUE(w->ContinueModal()) << refused;
        }
        SetText(w, 1022, "45");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(g_FlexPeriods[0], 45);
    EXPECT_EQ(g_FlexPeriods[1], 15);
    EXPECT_EQ(g_FlexPeriods[2], 30);
}

TEST_F(CustomPeriodDlgTest, CancelKeepsThePeriods) {
    CCustomPeriodDlg dlg;
    m_drive = [](CWnd* w) { SetText(w, 1022, "60"); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(g_FlexPeriods[0], 10);
}

}  // namespace
