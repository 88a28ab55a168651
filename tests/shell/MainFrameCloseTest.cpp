/*
 * Closes the started main window as a user would and checks what is asked, what is written and
 * whether the window goes away. A test sets the program's globals, m_nAnswer and m_strScreenName
 * first, then sends the close. The modal dialog hook installed in SetUp answers each dialog and
 * notes in m_questions which controls the exit dialog showed. Afterwards the tests look at the
 * window handle, the collected messages and the files in the program folder, in some cases by
 * loading them as the next start would.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "framework/PanelWidths.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/afx/FrameIds.h"
#include "platform/controls/TabCtrl.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/CommonDialogs.h"
#include "shell/ExitDialog.h"
#include "shell/FrameDataFiles.h"
#include "shell/MainFrame.h"
#include "shell/VmSplitWnd.h"
#include "tests/market/FileSizeLimit.h"
#include "tests/shell/RunningFrame.h"

namespace {

// What the exit dialog showed when the close asked.
struct ExitQuestion {
    bool warning;
    bool saveButton;
};

// A started client whose exit dialog is answered by the test; every other dialog is cancelled.
class MainFrameCloseTest : public RunningFrameTest {
protected:
    void SetUp() override {
        // Taken before the base SetUp starts the program, so that TearDown can put back the
        // directory that was current before the test.
        m_cwd = std::filesystem::current_path();
        RunningFrameTest::SetUp();
        // The bare handle is kept because ::IsWindow can still be asked about it after the frame
        // is destroyed, when m_pFrame must no longer be used.
        m_hFrame = m_pFrame->GetSafeHwnd();
        platform::SetModalDialogHook([this](CWnd* pDialog) {
            if (auto* pFile = dynamic_cast<CFileDialog*>(pDialog)) {
                ++m_nNameAsked;
                std::strcpy(pFile->m_ofn.lpstrFile, m_strScreenName.c_str());
                pFile->EndDialog(m_strScreenName.empty() ? IDCANCEL : IDOK);
                return;
            }
            auto* pExit = dynamic_cast<CExitDialog*>(pDialog);
            if (!pExit) {
                static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
                return;
            }
            // Visibility has to be read before the answer is sent, since the answer may end the
            // dialog.
            m_questions.push_back({ pExit->GetDlgItem(CExitDialog::IDC_DOWNLOAD_WARNING)->IsWindowVisible() != FALSE,
                                    pExit->GetDlgItem(CExitDialog::IDC_SAVE_AND_EXIT)->IsWindowVisible() != FALSE });
            // The answer goes in as a button click instead of a direct EndDialog, so the dialog's
            // own command handling runs for Save and Exit too.
            pExit->SendMessage(WM_COMMAND, MAKEWPARAM(m_nAnswer, BN_CLICKED), 0);
        });
    }
    void TearDown() override {
        // These globals outlive the fixture; a maximised pane or a running download left by one
        // test would change the close in the next.
        g_UpdateState = UPDATE_IDLE;
        g_PaneMaximized = 0;
        g_ScreenFileName.Empty();
        RunningFrameTest::TearDown();
        std::filesystem::current_path(m_cwd);  // the save dialog starts in the program folder
    }
    // The user closes the window; true when the frame is gone.
    bool Close() {
        ::SendMessage(m_hFrame, WM_CLOSE, 0, 0);
        // Part of the close may be carried out by queued messages, so they are handled before the
        // window is looked for.
        platform::ProcessPendingEvents(50);
        return !::IsWindow(m_hFrame);
    }
    std::string ReadFile(const std::string& name) { return TempDir::Read(m_dir / name); }

    HWND m_hFrame { nullptr };
    std::filesystem::path m_cwd;
    // A page that can be saved as a screen.
    void OpenQuotePage() { ASSERT_EQ(Open(114, 0x8400), 1); }
    // Returns the start screen entered in the client's INI file, or an empty string when there is
    // no entry.
    std::string StartScreen() {
        char value[512] = {};
        GetPrivateProfileString("System", "启动屏幕", "", value, sizeof value, Native("vmClient.INI").c_str());
        return value;
    }

    int m_nAnswer { IDOK };
    std::vector<ExitQuestion> m_questions;
    std::string m_strScreenName;  // the file dialog's answer; empty: cancelled
    int m_nNameAsked { 0 };
};

TEST_F(MainFrameCloseTest, CancelLeavesEverythingRunning) {
    m_nAnswer = IDCANCEL;
    EXPECT_FALSE(Close());
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_FALSE(m_questions[0].warning);
    EXPECT_FALSE(m_pFrame->m_bCloseConfirmed);
    EXPECT_TRUE(m_pFrame->KillTimer(FRAME_TIMER_ID));  // the timer still ran
    EXPECT_NE(m_pFrame->m_pRootSplitter, nullptr);
}

// Checks each kind of state by its own rule: panel widths are flagged dirty and must be written,
// the spread layout is altered without being flagged and must not create its file, and the flags
// end up as one digit each, so a 2 in the first place reads "200000".
TEST_F(MainFrameCloseTest, ExitClosesAndWritesTheChangedFilesForTheNextStart) {
    PanelWidthEntry entry {};
    entry.code.key.market = '0';
    entry.width = 233;
    g_PanelWidths.Add(entry);
    g_PanelWidthsDirty = 1;
    g_SpreadLayouts.records.SetSize(1);
    g_SpreadLayouts.records[0].lastUsed = 1700000000;  // "Cvi.dat" unchanged all the same
    g_FakFlags[0] = 2;

    EXPECT_TRUE(Close());
    EXPECT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // The streamed front() is evaluated only when the expectation fails, which means the list is
    // not empty then.
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_FALSE(std::filesystem::exists(Native("Cvi.dat")));
    char fak[16] = {};
    GetPrivateProfileString("Setup", "FAK", "", fak, sizeof fak, Native("vmClient.INI").c_str());
    EXPECT_STREQ(fak, "200000");

    // The next start reads what this one wrote.
    g_PanelWidths.RemoveAll();
    // The list was emptied first, so the one entry found afterwards can only have come from the
    // file.
    LoadPanelWidths();
    ASSERT_EQ(g_PanelWidths.GetSize(), 1);
    EXPECT_EQ(g_PanelWidths[0].width, 233);
    EXPECT_EQ(g_PanelWidths[0].code.key.market, '0');
}

TEST_F(MainFrameCloseTest, ExitWithAFailedWriteKeepsTheOldFileAndSaysSo) {
    const std::string old(sizeof(ChartLayoutBlock) + 1277, 'o');
    TempDir::Write(m_dir / "TorPanhou.dat", old);
    LoadLayoutFile(Native("TorPanhou.dat").c_str(), g_ChartLayouts[LAYOUT_KLINE]);
    g_ChartLayouts[LAYOUT_KLINE].records.SetSize(8);
    // Marks the layout as changed so that the close tries to write it; the limit below then makes
    // that write fail.
    g_ChartLayouts[LAYOUT_KLINE].changed = 1;
    {
        // The limit lasts only for this block, so the checks after it run without it.
        FileSizeLimit full(8192);
        EXPECT_TRUE(Close());
    }
    // The comparison is byte for byte: a write that fails midway must not have truncated or partly
    // overwritten the previous file.
    EXPECT_EQ(ReadFile("TorPanhou.dat"), old);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("TorPanhou.dat"), std::string::npos);
}

// The next start restores each bar from its own record.
TEST_F(MainFrameCloseTest, BarLayoutIsSavedWithOneRecordPerBar) {
    EXPECT_TRUE(Close());
    const std::string profile = Native("vmClient.INI");
    int bars = (int)GetPrivateProfileInt("General-Summary", "Bars", 0, profile.c_str());
    EXPECT_EQ(bars, 5);
    std::set<UINT> ids;
    for (int i = 0; i < bars; ++i) {
        std::string section = "General-Bar" + std::to_string(i);
        UINT id = GetPrivateProfileInt(section.c_str(), "BarID", 0, profile.c_str());
        ids.insert(id);
        if (id == AFX_IDW_STATUS_BAR) {
            EXPECT_EQ(GetPrivateProfileInt(section.c_str(), "Visible", 0, profile.c_str()), 1u);
        }
    }
    // The set drops duplicates, so equal sizes prove that each record has a different id. Two
    // records without a BarID would both read as 0 and make the set smaller.
    EXPECT_EQ((int)ids.size(), bars);
}

// Each tab becomes one line, with its item data as the key and its text as the value, in tab order
// and not sorted by number: 35 comes before 7.
TEST_F(MainFrameCloseTest, EditedTabsAreSavedAtTheClose) {
    CTabCtrl& tabs = m_pFrame->m_wndTabBar.m_Tabs;
    tabs.DeleteAllItems();
    tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, "郑商所", 0, 35);
    tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, "夜盘", 0, 7);
    // Set by hand because the tabs were filled directly in the control, past the frame's own
    // editing.
    m_pFrame->m_bTabsChanged = 1;
    EXPECT_TRUE(Close());
    char section[256] = {};
    DWORD n = GetPrivateProfileSection("LrTab", section, sizeof section, Native("BlkAttr.cfg").c_str());
    // The section comes back as zero-terminated lines, hence the explicit length. The 17 counts
    // GBK bytes: 3 + 6 + 1 for the first line and 2 + 4 + 1 for the second.
    EXPECT_EQ(std::string(section, n), std::string("35=郑商所\0" "7=夜盘\0", 17));
}

// The close takes two rounds here: the first asks, requests the stop and sets m_bCloseConfirmed;
// the second finds that flag and goes through without asking. Close() is not used because it pumps
// events, which could let the second round pass before the state in between is checked.
TEST_F(MainFrameCloseTest, RunningDownloadIsWarnedOfStoppedAndNotAskedAgain) {
    g_UpdateState = UPDATE_DOWNLOADING;
    ::SendMessage(m_hFrame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(::IsWindow(m_hFrame));  // the download is told to stop; the close comes again
    EXPECT_EQ(g_UpdateState, UPDATE_STOP_REQUESTED);
    EXPECT_TRUE(m_pFrame->m_bCloseConfirmed);
    EXPECT_TRUE(platform::PumpUntil([&] { return !::IsWindow(m_hFrame); }, 3000));
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(m_questions[0].warning);
}

// Cancelling keeps the frame alive, so one test can ask three times: on the blank page, on a quote
// page, and on that page with a pane maximised. Only the second offers the save button.
TEST_F(MainFrameCloseTest, ScreenCannotBeSavedFromAMaximisedPaneOrTheBlankPage) {
    m_nAnswer = IDCANCEL;
    Close();  // the first page is the blank page alone
    OpenQuotePage();
    Close();
    g_PaneMaximized = 1;
    Close();
    ASSERT_EQ(m_questions.size(), 3u);
    EXPECT_FALSE(m_questions[0].saveButton);
    EXPECT_TRUE(m_questions[1].saveButton);
    EXPECT_FALSE(m_questions[2].saveButton);
}

// Without a screen file of its own (the start screen is the client configuration) the user
// names one; the client configuration is never written.
TEST_F(MainFrameCloseTest, SaveAndExitWithoutAScreenFileAsksForItsName) {
    OpenQuotePage();
    g_ScreenFileName = g_AppDir + "vmClient.cfg";
    const std::string config = ReadFile("vmClient.cfg");
    m_nAnswer = CExitDialog::IDC_SAVE_AND_EXIT;
    m_strScreenName = Native("mine.scr");
    EXPECT_TRUE(Close());
    EXPECT_EQ(m_nNameAsked, 1);
    EXPECT_EQ(ReadFile("vmClient.cfg"), config);
    EXPECT_EQ(ReadFile("mine.scr").size(), 55u);
    EXPECT_EQ(StartScreen(), m_strScreenName);
}

// The name already loaded is used without asking and is entered as the start screen just as it
// stands, here a relative one.
TEST_F(MainFrameCloseTest, SaveAndExitOverwritesTheLoadedScreen) {
    OpenQuotePage();
    TempDir::Write(m_dir / "two.scr", "old");
    g_ScreenFileName = "two.scr";  // the program folder is the current directory
    m_nAnswer = CExitDialog::IDC_SAVE_AND_EXIT;
    EXPECT_TRUE(Close());
    EXPECT_EQ(m_nNameAsked, 0);
    EXPECT_EQ(ReadFile("two.scr").size(), 55u);
    EXPECT_EQ(StartScreen(), "two.scr");
}

// m_strScreenName stays empty, so the hook cancels the file dialog; that gives up the saving but
// not the exit.
TEST_F(MainFrameCloseTest, NoNameForTheScreenStillExits) {
    OpenQuotePage();
    const std::string before = StartScreen();
    m_nAnswer = CExitDialog::IDC_SAVE_AND_EXIT;
    EXPECT_TRUE(Close());
    EXPECT_EQ(m_nNameAsked, 1);
    EXPECT_EQ(StartScreen(), before);  // nothing saved, nothing changed
}

// The refusal comes before the exit dialog: one message and no question.
TEST_F(MainFrameCloseTest, PrintPreviewRefusesTheClose) {
    m_pFrame->m_bPrintPreview = 1;
    EXPECT_FALSE(Close());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "请先退出打印预览!");
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(MainFrameCloseTest, ConfirmedCloseAsksNothing) {
    m_pFrame->m_bCloseConfirmed = 1;
    EXPECT_TRUE(Close());
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(MainFrameCloseTest, CloseWaitOfTheTimerAsksAgain) {
    m_nAnswer = IDCANCEL;
    m_pFrame->KillTimer(FRAME_TIMER_ID);  // one tick, the test's own: the real one may come any time
    m_pFrame->m_tTradeCloseWait = 1;      // long since reached
    // Sent directly, the tick is handled exactly once although the timer is stopped. It must lead
    // to the exit question with no WM_CLOSE from the test.
    m_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_ID, 0);
    platform::ProcessPendingEvents(50);
    EXPECT_EQ(m_questions.size(), 1u);
}

}  // namespace
