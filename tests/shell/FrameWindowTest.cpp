// The frame's window services in the running frame: F11 maximising of one pane and its restore,
// the frame's size commands, the beep request, the about box and the care-varieties panel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "market/AppMessages.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "platform/controls/ComboBox.h"
#include "platform/wm/CmdUI.h"
#include "shell/AboutDialog.h"
#include "shell/CarePanes.h"
#include "shell/WatchListDlg.h"
#include "tests/shell/RunningFrame.h"

namespace {

// Runs window-level tests on a live frame: each test sends menu commands to it, reads the
// resulting menu state through a recording object, and compares the splitter tree or the globals
// with what was there before. The sound flag and the beep function are process-wide, so they have
// to be put back after each test.
class FrameWindowTest : public RunningFrameTest {
protected:
    void TearDown() override {
        RunningFrameTest::TearDown();
        g_SoundOff = 0;
        g_pfnPlayBeep = ::Beep;
    }
    // The frame keeps ownership; the pointer is only borrowed for the test.
    CVmSplitWnd* Root() { return m_pFrame->m_pRootSplitter.get(); }
    void Command(UINT nID) { m_pFrame->SendMessage(WM_COMMAND, nID); }
    // -1 means that no handler set the value, which keeps "never asked" apart from a real 0.
    struct UiState {
        int enabled { -1 };
        int checked { -1 };
    };
    // Sends a recording CCmdUI through the frame's own update routing, so the result is what a
    // menu would show. FALSE asks not to disable a command that has no handler, so its fields stay
    // at -1.
    UiState Ui(UINT nID) {
        struct CRecordCmdUI : CCmdUI {
            UiState state;
            void Enable(BOOL bOn) override { state.enabled = bOn ? 1 : 0; }
            void SetCheck(int n) override { state.checked = n; }
        } ui;
        ui.m_nID = nID;
        ui.DoUpdate(m_pFrame, FALSE);
        return ui.state;
    }
};

// ---- F11 ----

TEST_F(FrameWindowTest, MaximisingNeedsTwoPanes) {
    ASSERT_EQ(ViewCount(), 1);
    // With a single pane the command must change nothing: neither the flag nor the menu mark.
    Command(33158);
    EXPECT_FALSE(g_PaneMaximized);
    EXPECT_EQ(Ui(33158).checked, 0);
}

TEST_F(FrameWindowTest, MaximiseAndRestoreKeepThePaneAndItsHistory) {
    Command(35330);  // two panes, one above the other
    ASSERT_EQ(ViewCount(), 2);
    CBasePageView* pView = Active();
    // Taken before maximising, because the view's splitter pointer moves to the root while the
    // pane is maximised and would no longer lead to the leaf.
    CVmSplitWnd* pLeaf = pView->m_pSplitWnd;
    CVmSplitWnd* pTree = Root()->GetChild(0);
    const WORD paneId = pLeaf->m_nPaneId;
    PaneState* pState = pLeaf->GetPaneState();
    ASSERT_NE(pState, nullptr);
    // The page switch below is checked against this count, so the test doesn't depend on how many
    // pages the pane has already seen.
    const int history = pState->m_nCntPvInfo;

    Command(33158);
    ASSERT_TRUE(g_PaneMaximized);
    EXPECT_EQ(Ui(33158).checked, 1);
    EXPECT_EQ(Active(), pView);
    EXPECT_EQ(pView->m_pSplitWnd, Root());
    EXPECT_EQ(pView->GetParent(), Root());
    EXPECT_EQ(Root()->m_nPaneId, paneId);   // the station still knows the pane by its id
    // The state record moves and is not copied: the root has the same pointer and the leaf has
    // none, so only one of the two holds it at a time.
    EXPECT_EQ(Root()->GetPaneState(), pState);
    EXPECT_EQ(pLeaf->GetPaneState(), nullptr);
    EXPECT_FALSE(pTree->IsWindowVisible());
    // The frame's layout gives the client area to the child with this id, so the root must keep it
    // while the pane tree is hidden.
    EXPECT_EQ(m_pFrame->GetDlgItem(AFX_IDW_PANE_FIRST), Root());
    CRect view, root;
    pView->GetWindowRect(&view);
    Root()->GetWindowRect(&root);
    // Ten pixels are left for borders: in a root 800 wide the view must be at least 791 wide.
    EXPECT_GT(view.Width(), root.Width() - 10);
    EXPECT_GT(view.Height(), root.Height() - 10);

    // A page switch while maximised happens in the root and goes into the pane's history.
    ASSERT_EQ(Open(64), 1);
    // The switch yields another view object, so the restore must hand this one to the leaf and not
    // the view that was maximised.
    CBasePageView* pNew = Active();
    ASSERT_NE(pNew, pView);
    EXPECT_EQ(pNew->m_pSplitWnd, Root());
    EXPECT_EQ(pState->m_nCntPvInfo, history + 1);

    // The same command restores. Everything lent to the root must return: view, pane id and state
    // to the leaf, and the old tree to its place as the root's first child.
    Command(33158);
    EXPECT_FALSE(g_PaneMaximized);
    EXPECT_EQ(Active(), pNew);
    EXPECT_EQ(pNew->m_pSplitWnd, pLeaf);
    EXPECT_EQ(pNew->GetParent(), pLeaf);
    EXPECT_EQ(pLeaf->GetLeafView(), pNew);
    EXPECT_EQ(pLeaf->m_nPaneId, paneId);
    EXPECT_EQ(pLeaf->GetPaneState(), pState);
    EXPECT_EQ(Root()->GetPaneState(), nullptr);
    EXPECT_EQ(Root()->m_nPaneId, 0);
    EXPECT_EQ(Root()->GetChild(0), pTree);
    EXPECT_EQ(pTree->GetParent(), Root());
    EXPECT_TRUE(pTree->IsWindowVisible());
    EXPECT_EQ(m_pFrame->m_pPlaceholderView, nullptr);
    EXPECT_EQ(ViewCount(), 2);  // the placeholder went again
    // Without a page document the value is 0, so the check fails instead of reading a view.
    EXPECT_EQ(m_pFrame->m_pPageDoc ? Active()->m_Page.pageId : 0, 64);

    // Back in the pane goes to the page shown before maximising.
    m_pFrame->GoBack();
    EXPECT_EQ(pLeaf->GetLeafView(), Active());
    EXPECT_NE(Active()->m_Page.pageId, 64);
}

TEST_F(FrameWindowTest, RestoreWithoutAnActiveViewBringsTheLayoutBack) {
    Command(35330);
    CVmSplitWnd* pLeaf = Active()->m_pSplitWnd;
    CBasePageView* pView = Active();
    CVmSplitWnd* pTree = Root()->GetChild(0);
    Command(33158);
    ASSERT_TRUE(g_PaneMaximized);
    // With no active view the restore can't find the pane through it, yet the view must return to
    // its old leaf.
    m_pFrame->SetActiveView(nullptr);
    Command(33158);
    EXPECT_FALSE(g_PaneMaximized);
    EXPECT_EQ(pTree->GetParent(), Root());
    EXPECT_TRUE(pTree->IsWindowVisible());
    EXPECT_EQ(pLeaf->GetLeafView(), pView);
    EXPECT_EQ(pView->m_pSplitWnd, pLeaf);
    EXPECT_NE(pLeaf->GetPaneState(), nullptr);
    EXPECT_EQ(ViewCount(), 2);
}

TEST_F(FrameWindowTest, FrameClosesWhileAPaneIsMaximised) {
    Command(35330);
    Command(33158);
    ASSERT_TRUE(g_PaneMaximized);
    // The tear-down destroys the frame with the layout parked.
}

// ---- the frame's own commands ----

TEST_F(FrameWindowTest, SizeCommandsFollowTheFramesState) {
    Command(61202 - 15);  // 61187: maximised
    // The new size may arrive only through later messages, so the test pumps until the frame has
    // recorded it, for at most two seconds; the menu state is read after that.
    ASSERT_TRUE(platform::PumpUntil([&] { return m_pFrame->m_nSizeType == SIZE_MAXIMIZED; }, 2000));
    EXPECT_EQ(Ui(61187).enabled, 0);
    EXPECT_EQ(Ui(61184).enabled, 0);
    EXPECT_EQ(Ui(61185).enabled, 0);
    EXPECT_EQ(Ui(61186).enabled, 1);
    EXPECT_EQ(Ui(61202).enabled, 1);
    Command(61202);
    ASSERT_TRUE(platform::PumpUntil([&] { return m_pFrame->m_nSizeType == SIZE_RESTORED; }, 2000));
    EXPECT_EQ(Ui(61187).enabled, 1);
    EXPECT_EQ(Ui(61184).enabled, 1);
    EXPECT_EQ(Ui(61202).enabled, 0);
}

TEST_F(FrameWindowTest, FlagsOfTheViewMenu) {
    EXPECT_EQ(Ui(32778).checked, 1);
    EXPECT_EQ(Ui(32911).checked, 1);
    Command(32911);
    EXPECT_EQ(Ui(32911).checked, 0);
    // The second toggle also leaves the flag as the test found it.
    Command(32911);
    EXPECT_EQ(Ui(32911).checked, 1);
}

TEST_F(FrameWindowTest, BeepOnlyWithSoundOn) {
    // Static, so that the lambda below can reach it without a capture and still convert to a plain
    // function pointer. Clearing it keeps a repeated run in the same process from seeing old
    // beeps.
    static std::vector<std::pair<DWORD, DWORD>> beeps;
    beeps.clear();
    g_pfnPlayBeep = [](DWORD f, DWORD d) -> BOOL {
        beeps.emplace_back(f, d);
        return TRUE;
    };
    g_SoundOff = 1;
    // The first parameter is the frequency and the second the duration; both must reach the beep
    // function unchanged.
    m_pFrame->SendMessage(WM_PLAY_BEEP, 330, 100);
    EXPECT_TRUE(beeps.empty());
    g_SoundOff = 0;
    m_pFrame->SendMessage(WM_PLAY_BEEP, 330, 100);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], std::make_pair(DWORD(330), DWORD(100)));
}

TEST_F(FrameWindowTest, AboutBoxShowsTheVersions) {
    // The box shows this number with two decimals, so 455 must appear as 4.55.
    g_StationMinVersion = 455;
    CString version, station;
    // The texts are copied while the dialog still exists, and EndDialog then lets the modal loop
    // return. Without it the command below would not come back.
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        pDialog->GetDlgItemText(CAboutDialog::IDC_VERSION, version);
        pDialog->GetDlgItemText(CAboutDialog::IDC_STATION_INFO, station);
        static_cast<CDialog*>(pDialog)->EndDialog(IDOK);
    });
    Command(35409);
    // The fixture's tear-down doesn't reset this global, so the test does.
    g_StationMinVersion = 0;
    EXPECT_EQ(version, "4.62 (看穿)");
    CString expected;
    expected.Format("最低版本要求:4.55, QhCnt=%d", g_FuturesCount);
    EXPECT_EQ(station, expected);
}

// ---- the care-varieties panel ----

class WatchListTest : public FrameWindowTest {
protected:
    void SetUp() override {
        FrameWindowTest::SetUp();
        SetPane(0, "浦发", 0x11, "600000", 10);
        SetPane(1, "螺纹", '0', "rb0405", 0);
        SetPane(2, "IF", '5', "IF0406", 2);
    }
    // Copies exactly six code bytes and no terminator, so the code needs at least six characters;
    // the label is copied whole and must fit its field.
    static void SetPane(int n, const char* label, BYTE market, const char* code, int16_t index) {
        CarePaneRecord& pane = g_CarePanes[n];
        ClearCarePane(pane);
        std::strcpy(pane.label, label);
        pane.item.key.market = market;
        std::memcpy(pane.item.key.code, code, 6);
        pane.item.index = index;
    }
    // Null when the panel is closed or the slot holds another kind of panel, so tests check it
    // before they use the helpers that go through it.
    CWatchListDlg* Panel() { return dynamic_cast<CWatchListDlg*>(m_pFrame->m_pPanels[2].get()); }
    CString Text(int nID) {
        CString text;
        Panel()->GetDlgItemText(nID, text);
        return text;
    }
    CComboBox* Relative(int n) { return static_cast<CComboBox*>(Panel()->GetDlgItem(CWatchListDlg::IDC_SLOT_RELATIVE + n)); }
    // The key is stored first because the command itself doesn't carry it. In these tests 0x20000
    // plus a row picks a futures contract and 0x10000 plus a row picks a stock: 0x20005 is futures
    // row 5.
    void Pick(int key) {
        m_pFrame->m_CodeLookup.m_nPickedKey = key;
        Panel()->SendMessage(WM_COMMAND, LOOKUP_PICK_CMD);
    }
};

TEST_F(WatchListTest, OpensOnceForThePaneOfItsMenu) {
    // Row 2 must select the third radio button, 1295 + 2 = 1297. Opening the panel uses the row up
    // and sets it to -1.
    m_pFrame->m_nCarePaneMenuRow = 2;
    Command(35005);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(m_pFrame->m_nCarePaneMenuRow, -1);
    EXPECT_EQ(Panel()->GetCheckedRadioButton(1295, 1298), 1297);
    CWatchListDlg* pFirst = Panel();
    Command(35005);
    EXPECT_EQ(Panel(), pFirst);

    // Control ids run on by slot: the code is at 1305 + n and the label at 1022 + n, so slot 2
    // uses 1307 and 1024.
    EXPECT_EQ(Text(1305), "600000");
    EXPECT_EQ(Text(1299), "浦发银行");
    EXPECT_EQ(Text(1022), "浦发");
    EXPECT_EQ(Text(1307), "IF2406");  // the exchange's code, not the key's
    EXPECT_EQ(Text(1024), "IF");
    // Only a contract listed in its variety's row chooses a relative contract.
    EXPECT_FALSE(Relative(0)->IsWindowEnabled());
    EXPECT_TRUE(Relative(1)->IsWindowEnabled());
    EXPECT_TRUE(Relative(2)->IsWindowEnabled());
    EXPECT_EQ(Relative(2)->GetCount(), 7);
    EXPECT_EQ(Relative(2)->GetCurSel(), 0);
    EXPECT_FALSE(Panel()->GetDlgItem(1298)->IsWindowEnabled());
}

TEST_F(WatchListTest, PickedInstrumentReplacesTheSelectedSlotOnOk) {
    Command(35005);  // no menu row: the first slot
    ASSERT_NE(Panel(), nullptr);
    Pick(0x20006);  // an option: no relative contracts
    EXPECT_EQ(Text(1305), "m2405-C-3000");
    EXPECT_FALSE(Relative(0)->IsWindowEnabled());
    Pick(0x20005);  // au2406
    EXPECT_EQ(Text(1305), "au2406");
    EXPECT_TRUE(Relative(0)->IsWindowEnabled());
    Pick(0x1000);   // not an instrument: nothing
    // The first row past the end of the futures table must be ignored too, leaving au2406 in
    // place.
    Pick(0x20000 + g_FuturesCount);
    EXPECT_EQ(Text(1305), "au2406");
    Panel()->SetDlgItemText(1023, "螺纹钢材料");  // longer than a label keeps

    Panel()->SendMessage(WM_COMMAND, IDOK);
    // The frame lets go of the panel only after further messages, so its slot is awaited before
    // the panes are checked.
    ASSERT_TRUE(platform::PumpUntil([&] { return !m_pFrame->m_pPanels[2]; }, 2000));
    // The pane stores the key's code, au0406, not the au2406 on display, and as six bare bytes,
    // hence memcmp.
    EXPECT_EQ(std::memcmp(g_CarePanes[0].item.key.code, "au0406", 6), 0);
    EXPECT_EQ(g_CarePanes[0].item.key.market, '0');
    // A pick replaces the instrument but leaves the slot's label alone.
    EXPECT_STREQ(g_CarePanes[0].label, "浦发");
    EXPECT_EQ(g_CarePanes[0].nIndex, 5);  // resolved again
    // Five characters were typed and four are kept; the cut falls between characters.
    EXPECT_STREQ(g_CarePanes[1].label, "螺纹钢材");
    EXPECT_EQ(std::memcmp(g_CarePanes[1].item.key.code, "rb0405", 6), 0);
    EXPECT_EQ(std::memcmp(g_CarePanes[2].item.key.code, "IF0406", 6), 0);
}

TEST_F(WatchListTest, CancelLeavesThePanesAlone) {
    Command(35005);
    ASSERT_NE(Panel(), nullptr);
    Pick(0x10000 + 11);  // 600036
    EXPECT_EQ(Text(1305), "600036");
    Panel()->SendMessage(WM_COMMAND, IDCANCEL);
    ASSERT_TRUE(platform::PumpUntil([&] { return !m_pFrame->m_pPanels[2]; }, 2000));
    // The pick changed only the panel's text; the shared pane record must still hold the old code
    // after a cancel.
    EXPECT_EQ(std::memcmp(g_CarePanes[0].item.key.code, "600000", 6), 0);
    EXPECT_STREQ(g_CarePanes[0].label, "浦发");
}

}  // namespace
