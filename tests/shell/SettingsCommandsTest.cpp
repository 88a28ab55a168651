// The frame's settings commands in the running frame: each writes its value at once to the file
// that holds it, leaves the file alone when nothing changed and refuses values out of range.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "framework/DrawTable.h"
#include "market/AppPaths.h"
#include "market/ColorFile.h"
#include "market/FrameSettings.h"
#include "platform/afx/DialogBar.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/wm/CmdUI.h"
#include "tests/shell/RunningFrame.h"

namespace {

// Sends settings commands to the running frame and compares three things: the global, the key in
// the settings or colour file, and the menu's check mark. A dialog opens and closes inside the
// command, so Answer or ChooseFile has to install its hook before Command is called. Two tables of
// cases cover accepted and refused values, and the single tests cover toggles, colour files, the
// start screen and the editors. Message texts are read from m_messages, where an empty list means
// the command ran quietly.
class SettingsCommandsTest : public RunningFrameTest {
protected:
    void TearDown() override {
        // The frame goes first, so nothing it does while closing can overwrite the values put back
        // below.
        RunningFrameTest::TearDown();
        // Globals outlive the frame when the whole binary runs in one process.
        g_PriceDecimalUnderline = 0;
        g_AxisWithMA = 0;
        g_WindowLink = 0;
        g_RowGap = 0;
        g_ColumnGap = 0;
        g_MaxQuoteRows = 33;
        g_GridRaster = 0;
        g_OddEvenBackDiff = 0;
        g_TechRightPanelMode = 1;
        g_FlashOrderMode = 2;
    }
    // SendMessage returns only after the handler and any modal dialog it ran are done, so results
    // can be checked on the next line.
    void Command(UINT nID) { m_pFrame->SendMessage(WM_COMMAND, nID); }
    // The default "?" tells a missing key apart from a stored "0".
    CString Setup(const char* key) { return GetPrivateProfileCString("Setup", key, "?", g_ClientCfgPath); }
    // The path is taken from the frame on each call, so this follows a switch to another colour
    // file.
    CString ColorSetup(const char* key) { return GetPrivateProfileCString("Setup", key, "?", m_pFrame->m_strColorFile); }
    std::string Bytes(const char* path) {
        CFile f;
        std::string out;
        // A file that cannot be opened reads as an empty string.
        if (!f.Open(path, CFile::modeRead)) return out;
        out.resize((size_t)f.GetLength());
        f.Read(out.data(), (UINT)out.size());
        return out;
    }
    // The next modal dialog gets these texts in its controls and then the button.
    void Answer(std::vector<std::pair<int, const char*>> texts, int button = IDOK) {
        // The hook runs after Answer has returned, so it holds copies of the list and the button.
        // The texts themselves are copied as pointers and must outlive the command, as string
        // literals do.
        platform::SetModalDialogHook([texts, button](CWnd* pDialog) {
            for (const auto& [id, text] : texts) pDialog->SetDlgItemText(id, text);
            pDialog->SendMessage(WM_COMMAND, button);
            // A refused value keeps the dialog open: the user gives up.
            if (pDialog->ContinueModal()) static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
        });
    }
    // The next file dialog answers with this path.
    void ChooseFile(const std::string& path, CString* pTitle = nullptr) {
        // The path is copied into the hook, but pTitle points at the caller's string, which must
        // still exist when the command runs.
        platform::SetModalDialogHook([path, pTitle](CWnd* pDialog) {
            auto* pFile = static_cast<CFileDialog*>(pDialog);
            if (pTitle) *pTitle = pFile->m_ofn.lpstrTitle;
            // The path goes straight into the dialog's result buffer, cut to nMaxFile if it is
            // longer.
            std::snprintf(pFile->m_ofn.lpstrFile, pFile->m_ofn.nMaxFile, "%s", path.c_str());
            pFile->EndDialog(IDOK);
        });
    }
};

// One command and where its value lands; `file` 'c' vmClient.cfg, 'k' the colour file.
struct WriteCase {
    UINT nID;
    std::vector<std::pair<int, const char*>> answer;  // the dialog's fields, when it opens one
    char file;
    const char* key;
    const char* expected;
};
class SettingWrittenTest : public SettingsCommandsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SettingWrittenTest, CommandWritesItsKeyAtOnce) {
    const WriteCase& c = GetParam();
    // An empty answer installs no hook, as these commands are expected to open no dialog.
    if (!c.answer.empty()) Answer(c.answer);
    Command(c.nID);
    EXPECT_EQ(c.file == 'c' ? Setup(c.key) : ColorSetup(c.key), c.expected);
    EXPECT_TRUE(m_messages.empty());
}

// Each case starts in a fresh program folder, so none depends on an earlier one. The grid items
// count from 33134: 33136 stores 2 and 33137 stores 3. The answers 80 and 25 are the last column
// gap and the first row count still accepted.
INSTANTIATE_TEST_SUITE_P(Commands, SettingWrittenTest, ::testing::Values(
    WriteCase{32974, {}, 'c', "小数划线", "1"},
    WriteCase{33140, {}, 'c', "坐标考虑均线", "1"},
    WriteCase{32975, {}, 'c', "窗口联动", "0"},  // shipped on
    WriteCase{33146, {}, 'c', "LrTab", "0"},     // shipped on
    WriteCase{33128, {{1166, "3"}, {1167, "12"}}, 'c', "行间隔", "3"},
    WriteCase{33128, {{1166, "0"}, {1167, "80"}}, 'c', "ColSpace", "80"},
    WriteCase{35406, {{1394, "50"}}, 'c', "最大行数", "50"},
    WriteCase{35406, {{1394, "25"}}, 'c', "最大行数", "25"},
    WriteCase{33136, {}, 'k', "Grid", "2"},
    WriteCase{33137, {}, 'k', "Grid", "3"},
    WriteCase{33138, {}, 'k', "OddEvenBackDiff", "1"}));

TEST_F(SettingsCommandsTest, TogglesFlipBackAndShowTheirCheckMark) {
    struct Toggle { UINT nID; BYTE* pValue; };
    for (Toggle t : { Toggle{32974, &g_PriceDecimalUnderline}, Toggle{33140, &g_AxisWithMA}, Toggle{32975, &g_WindowLink},
                      Toggle{33146, &m_pFrame->m_bTabBarOn}, Toggle{33138, &g_OddEvenBackDiff} }) {
        // A toggle may start on or off, so the checks are relative to the value read here. The tab
        // bar, for example, goes 1, 0, 1.
        const BYTE before = *t.pValue;
        Command(t.nID);
        EXPECT_EQ(*t.pValue, !before) << t.nID;
        EXPECT_EQ(Checked(t.nID), !before) << t.nID;
        Command(t.nID);
        EXPECT_EQ(*t.pValue, before) << t.nID;
        EXPECT_EQ(Checked(t.nID), before) << t.nID;
    }
    // Switching back must reach the file too, not just the first flip.
    EXPECT_EQ(Setup("小数划线"), "0");
    EXPECT_EQ(Setup("LrTab"), "1");
}

TEST_F(SettingsCommandsTest, TabBarCommandShowsAndHidesTheBar) {
    ASSERT_EQ(m_pFrame->m_bTabBarOn, 1);
    Command(33146);
    EXPECT_FALSE(m_pFrame->m_wndTabBar.IsWindowVisible());
    Command(33146);
    EXPECT_TRUE(m_pFrame->m_wndTabBar.IsWindowVisible());
    // Print preview takes the bar away only while it lasts.
    m_pFrame->SetPrintPreviewMode(1);
    EXPECT_FALSE(m_pFrame->m_wndTabBar.IsWindowVisible());
    m_pFrame->SetPrintPreviewMode(0);
    EXPECT_TRUE(m_pFrame->m_wndTabBar.IsWindowVisible());
}

TEST_F(SettingsCommandsTest, UnchangedChoicesWriteNothing) {
    // Both files are read before the first command and compared whole, so any key added or altered
    // on the way shows up.
    const std::string cfg = Bytes(g_ClientCfgPath), clr = Bytes(m_pFrame->m_strColorFile);
    // The id is built from the value in force, so the item already chosen is picked again; a right
    // panel mode of 1 sends 33151.
    Command(33134 + g_GridRaster);
    Command(33150 + g_TechRightPanelMode);
    Answer({{1166, "0"}, {1167, "0"}});  // the shipped gaps
    Command(33128);
    Answer({{1394, "33"}});
    Command(35406);
    // The changed gap of 5 is cancelled, so it must reach neither the file nor g_RowGap.
    Answer({{1166, "5"}}, IDCANCEL);
    Command(33128);
    EXPECT_EQ(Bytes(g_ClientCfgPath), cfg);
    EXPECT_EQ(Bytes(m_pFrame->m_strColorFile), clr);
    EXPECT_EQ(g_RowGap, 0);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SettingsCommandsTest, SpacingChangeRelaysOutWithTheDeltasThenClearsThem) {
    Answer({{1166, "4"}, {1167, "0"}});
    Command(33128);
    EXPECT_EQ(g_RowGap, 4);
    EXPECT_EQ(g_ColumnGap, 0);
    EXPECT_EQ(Setup("行间隔"), "4");
    EXPECT_EQ(Setup("ColSpace"), "0");
    // The gaps keep the new totals, while the deltas and the relayout flag serve only this
    // command's relayout and must be 0 again once it returns.
    EXPECT_EQ(g_RowGapDelta, 0);
    EXPECT_EQ(g_ColumnGapDelta, 0);
    EXPECT_EQ(m_pFrame->m_bRelayout, 0);
}

struct RefusedCase {
    UINT nID;
    std::vector<std::pair<int, const char*>> answer;
    // The key whose stored value must survive the refusal.
    const char* key;
    const char* message;
};
class RefusedValueTest : public SettingsCommandsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedValueTest, OutOfRangeIsRefusedWithTheRangeMessage) {
    const RefusedCase& c = GetParam();
    const CString before = Setup(c.key);
    Answer(c.answer);
    Command(c.nID);
    // A fatal check, because the next line reads the first message. Answer cancels the dialog that
    // a refused value leaves open, so the command returns after one message.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], c.message);
    EXPECT_EQ(Setup(c.key), before);
}

// The values lie one step outside each range: 24 and 100 for 25 to 99, 21 for 0 to 20, 81 for 0 to
// 80. In the spacing cases the other field is valid, so the message shows which field was refused.
INSTANTIATE_TEST_SUITE_P(Values, RefusedValueTest, ::testing::Values(
    RefusedCase{35406, {{1394, "24"}}, "最大行数", "请输入一个介于 25 和 99 之间的整数。"},
    RefusedCase{35406, {{1394, "100"}}, "最大行数", "请输入一个介于 25 和 99 之间的整数。"},
    RefusedCase{33128, {{1166, "21"}, {1167, "0"}}, "行间隔", "请输入一个介于 0 和 20 之间的整数。"},
    RefusedCase{33128, {{1166, "0"}, {1167, "81"}}, "ColSpace", "请输入一个介于 0 和 80 之间的整数。"}));

TEST_F(SettingsCommandsTest, MissingSettingsFileIsCreatedRatherThanTheValueLost) {
    // The file goes away only after the frame has started, so the command's write is what meets
    // the missing file.
    std::filesystem::remove(Native("vmClient.cfg"));
    Command(32974);
    EXPECT_EQ(Setup("小数划线"), "1");
}

TEST_F(SettingsCommandsTest, RightPanelModeTellsOfTheHighlightAndChecksTheMode) {
    // The mode is the id less 33150, so 33152 selects mode 2.
    Command(33152);
    EXPECT_EQ(g_TechRightPanelMode, 2);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "重新调技术分析图表, 右栏行情买卖价会突出显示");
    EXPECT_EQ(Checked(33152), 1);
    EXPECT_EQ(Checked(33151), 0);
    Command(33150);
    EXPECT_EQ(g_TechRightPanelMode, 0);
    // Going to mode 0 adds no second message; the count stays at the one from mode 2.
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(SettingsCommandsTest, FlashOrderModeFollowsTheItem) {
    for (UINT nID : {33179u, 33180u, 33181u}) {
        Command(nID);
        // These modes count from 1: 33179 gives 1 and 33181 gives 3.
        EXPECT_EQ(g_FlashOrderMode, nID - 33178);
        // All three items are asked each time, so a mark left on the previous mode fails as well
        // as a missing one.
        for (UINT other : {33179u, 33180u, 33181u}) EXPECT_EQ(Checked(other), other == nID) << nID << " " << other;
    }
}

TEST_F(SettingsCommandsTest, SaveColorFileCopiesAndSwitchesToTheCopy) {
    // Kept as a copy, since the command replaces the frame's path and the title must name the file
    // used before.
    const CString old = m_pFrame->m_strColorFile;
    const std::string path = Native("mine.clr");
    CString title;
    ChooseFile(path, &title);
    Command(33132);
    EXPECT_EQ(title, "另存颜色, 当前颜色文件为:" + platform::ShownPath(old));
    EXPECT_EQ(title.Find('\\'), -1);  // the path as this system writes it
    EXPECT_EQ(Bytes(path.c_str()), Bytes(old));
    EXPECT_EQ(m_pFrame->m_strColorFile, path.c_str());
    EXPECT_EQ(ProfileGetString("System", "颜色文件", ""), path.c_str());
}

TEST_F(SettingsCommandsTest, SaveColorFileFailureKeepsTheFileInUse) {
    const CString old = m_pFrame->m_strColorFile;
    // The folder does not exist, so the copy cannot be written and the frame must stay with its
    // old file.
    ChooseFile(Native("no-such-folder/mine.clr"));
    Command(33132);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "另存颜色失败！");
    EXPECT_EQ(m_pFrame->m_strColorFile, old);
}

TEST_F(SettingsCommandsTest, LoadedAndNamedColorFilesBringTheirStyleSettings) {
    ChooseFile(Native("light.clr"));
    Command(33133);
    EXPECT_EQ(m_pFrame->m_strColorFile, Native("light.clr").c_str());
    EXPECT_EQ(ProfileGetString("System", "颜色文件", ""), Native("light.clr").c_str());
    // Both settings come from the loaded file; the next command must bring them back to 0, which
    // shows they are read anew on each switch.
    EXPECT_EQ(g_GridRaster, 1);
    EXPECT_EQ(g_OddEvenBackDiff, 1);

    Command(34900);  // "经典黑底" of "Menu.Cfg" [颜色风格]
    // The file name "default.clr" is 11 characters long, so the folder in front of it is left out
    // of the comparison.
    EXPECT_TRUE(m_pFrame->m_strColorFile.Right(11) == "default.clr") << m_pFrame->m_strColorFile.c_str();
    EXPECT_EQ(g_GridRaster, 0);
    EXPECT_EQ(g_OddEvenBackDiff, 0);
    const CString before = m_pFrame->m_strColorFile;
    Command(34900 + 3);  // past the styles of the menu
    EXPECT_EQ(m_pFrame->m_strColorFile, before);
}

TEST_F(SettingsCommandsTest, StartScreenChoiceIsWrittenToTheProfile) {
    // The former start screen is put in the profile first, because the title has to name it. It is
    // stored with a backslash and shown with a slash.
    Profile("System", "启动屏幕", "屏幕\\三窗口.scr");
    CString title;
    ChooseFile(Native("四窗口.scr"), &title);
    Command(33131);
    EXPECT_EQ(title, "选择启动屏幕, 原为:屏幕/三窗口.scr");
    EXPECT_EQ(ProfileGetString("System", "启动屏幕", ""), Native("四窗口.scr").c_str());
}

TEST_F(SettingsCommandsTest, EditorsWithoutTheirSubsystemOpenNothing) {
    // The block editor opens once for either command.
    Command(32957);
    CWnd* pEditor = m_pFrame->m_pPanels[0].get();
    ASSERT_NE(pEditor, nullptr);
    Command(33130);
    // The same pointer means the second command reused the open panel and did not build another.
    EXPECT_EQ(m_pFrame->m_pPanels[0].get(), pEditor);
    Command(33182);
    Command(33154);  // no SSE 50 index in the sample tables
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SettingsCommandsTest, TradeSettingsRunTheSheetWithItsCaption) {
    CString title;
    int pages = 0;
    // The caption and page count are read while the sheet is open, and the hook ends it so that
    // the command can return. Capturing by reference works because the sheet runs before this
    // test's locals go away.
    platform::SetModalDialogHook([&](CWnd* pWnd) {
        auto* pSheet = dynamic_cast<CPropertySheet*>(pWnd);
        ASSERT_NE(pSheet, nullptr);
        pSheet->GetWindowText(title);
        pages = pSheet->GetPageCount();
        pSheet->EndDialog(IDCANCEL);
    });
    Command(33182);
    EXPECT_EQ(title, "Lirano交易师设置");
    EXPECT_EQ(pages, 2);
}

}  // namespace
