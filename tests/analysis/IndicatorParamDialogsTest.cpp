// The built-in indicators' integer parameter dialogs: stored values shown, ranges enforced,
// OK writing the list back to the configuration file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "analysis/IndicatorParamDialogs.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/Dialog.h"
#include "resources/Resources.h"
#include "tests/app/ProgramFolder.h"

namespace {

// Runs each dialog without a user: a modal hook hands the open window to m_drive, which types and
// presses buttons as the test needs.
class IntParamDialogTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
        // The hook runs m_drive first, then cancels a dialog that is still open, so a test whose
        // drive never closes it still returns from DoModal.
        platform::SetModalDialogHook([this](CWnd* w) {
            if (m_drive) m_drive(w);
            if (w->ContinueModal()) w->SendMessage(WM_COMMAND, IDCANCEL);
        });
        // Only MIKE has a stored value, so a dialog for another section shows its defaults.
        Write("vmClient.cfg", "[MIKE]\r\n12=30;\r\n");
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is.
        platform::SetModalDialogHook(nullptr);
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

TEST_F(IntParamDialogTest, MikeRefusesZeroDaysAndWritesTheDaysGiven) {
    CIndicatorIntParamDlg dlg("MIKE", "12", 1);
    EXPECT_EQ(dlg.m_nValues[0], 30);
    m_drive = [](CWnd* w) {
        EXPECT_EQ(Text(w, 1002), "30");
        SetText(w, 1002, "0");
        w->SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(w->ContinueModal());  // refused: the dialog stays
        SetText(w, 1002, "40");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // One message in all, for the refused 0; the 40 adds none.
    EXPECT_EQ(m_messages.size(), 1u);
    int values[2] = {};
    // The result is the count of values found: 1, though the array has room for 2.
    EXPECT_EQ(ReadIniIntValues("MIKE", "12", values, 2), 1);
    EXPECT_EQ(values[0], 40);
}

TEST_F(IntParamDialogTest, VolumeAveragesStartAtTheirDefaultsAndTakeZero) {
    CIndicatorIntParamDlg dlg("VOLTICK", "0", 2);
    EXPECT_EQ(dlg.m_nValues[0], 5);
    EXPECT_EQ(dlg.m_nValues[1], 10);
    m_drive = [](CWnd* w) {
        SetText(w, 1002, "0");
        SetText(w, 1003, "20");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(m_messages.empty());
    int values[2] = {};
    ASSERT_EQ(ReadIniIntValues("VOLTICK", "0", values, 2), 2);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 20);
    // Each value is written with a semicolon after it, the last one too.
    EXPECT_NE(Read("vmClient.cfg").find("0=0;20;"), std::string::npos);
}

TEST_F(IntParamDialogTest, CancelWritesNothing) {
    CIndicatorIntParamDlg dlg("MIKE", "12", 1);
    // Neither button is pressed here, so the hook's IDCANCEL ends the dialog with 99 still typed
    // in.
    m_drive = [](CWnd* w) { SetText(w, 1002, "99"); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Read("vmClient.cfg"), "[MIKE]\r\n12=30;\r\n");
}

}  // namespace
