// Floating panels in the running client: where they open, the frame's code lookup popup they
// borrow and give back, the keys they route to it and what they report to their owner.
#include <gtest/gtest.h>

#include <memory>

#include "framework/CodeLookupPopup.h"
#include "framework/FloatingPanel.h"
#include "market/AppMessages.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/wm/SimInput.h"
#include "tests/shell/RunningFrame.h"
#include "trading/book/TradeGlobals.h"

namespace {

constexpr UINT kPanelTemplate = 9101;
constexpr UINT kOtherTemplate = 9102;
// A panel treats the field with this id as a code field and sends its keys to the popup;
// kNoteField is the ordinary one beside it.
constexpr UINT kCodeField = 1296;
constexpr UINT kNoteField = 1001;
constexpr UINT kPanelId = 2048;

// Both templates share these fields, so the two kinds of panel differ in id and title.
const DialogItemTemplate kPanelItems[] = {
    {(int)kCodeField, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 5, 5, 60, 12},
    {(int)kNoteField, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 5, 22, 60, 12},
};
const DialogTemplate kPanelTemplates[] = {
    {kPanelTemplate, "面板", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 120, 60, 9, "宋体", kPanelItems, std::size(kPanelItems)},
    {kOtherTemplate, "另一面板", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 120, 60, 9, "宋体", kPanelItems,
     std::size(kPanelItems)},
};

// Records what the panels report.
class CRecordingOwner : public CWnd {
public:
    BOOL CreateHidden() { return CreateEx(0, AFX_WND, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    // Records the report and still passes the message on, so the window behaves as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FRAME_COMMAND) m_Reports.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> m_Reports;
};

// Adds to the panel the id it reports under and the slot of g_PanelPositions it uses, both fixed
// before the window exists.
class CTestPanel : public CFloatingPanel {
public:
    CTestPanel(UINT nDialogId, WORD nSlot, CWnd* pOwner) : CFloatingPanel(kPanelId, nDialogId, pOwner) { m_nPosSlot = nSlot; }
    BOOL Open() {
        if (!Create(m_nDialogId, m_pParentWnd)) return FALSE;
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    CPoint TopLeft() {
        CRect r;
        GetWindowRect(&r);
        return r.TopLeft();
    }
};

class FloatingPanelTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        platform::RegisterDialogTemplates(kPanelTemplates, std::size(kPanelTemplates));
        // A fatal failure in SetUp keeps the test body from running without an owner window.
        ASSERT_TRUE(m_owner.CreateHidden());
    }
    void TearDown() override {
        // The panel goes first, because it refers to the owner and may still hold the popup that
        // belongs to the frame.
        m_pPanel.reset();
        m_owner.DestroyWindow();
        RunningFrameTest::TearDown();
    }
    CTestPanel& OpenPanel(UINT nDialogId = kPanelTemplate, WORD nSlot = 1) {
        // Replaces an earlier panel, which is destroyed here before the new one opens; references
        // returned by a former call are dead afterwards.
        m_pPanel = std::make_unique<CTestPanel>(nDialogId, nSlot, &m_owner);
        EXPECT_TRUE(m_pPanel->Open());
        return *m_pPanel;
    }
    CCodeLookupPopup& Popup() { return m_pFrame->m_CodeLookup; }

    CRecordingOwner m_owner;
    std::unique_ptr<CTestPanel> m_pPanel;
};

// ---- Where a panel opens ---------------------------------------------------------------------

struct PlaceCase {
    const char* what;
    PanelPosition stored;  // what slot 1 holds before the panel opens
    UINT dialogId;
    WORD slot;
    POINT expected;
};

class PanelPlaceTest : public FloatingPanelTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PanelPlaceTest, OpensWhereItsKindWasClosed) {
    const PlaceCase& c = GetParam();
    // The slot is filled before the panel is created, as the place is looked up while it opens.
    g_PanelPositions[1] = c.stored;
    EXPECT_EQ(OpenPanel(c.dialogId, c.slot).TopLeft(), CPoint(c.expected)) << c.what;
}

// A stored place counts if it was left by the same template: the slot holding kOtherTemplate at
// (500, 200) is ignored and the panel opens at (300, 60). Slot 3 takes nothing from slot 1.
INSTANTIATE_TEST_SUITE_P(Slots, PanelPlaceTest, ::testing::Values(
    PlaceCase{"first of its kind", {0, 0, 0}, kPanelTemplate, 1, {300, 60}},
    PlaceCase{"closed before", {(int32_t)kPanelTemplate, 500, 200}, kPanelTemplate, 1, {500, 200}},
    PlaceCase{"another kind in the slot", {(int32_t)kOtherTemplate, 500, 200}, kPanelTemplate, 1, {300, 60}},
    PlaceCase{"no slot", {(int32_t)kPanelTemplate, 500, 200}, kPanelTemplate, 3, {300, 60}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(FloatingPanelTest, ClosedPanelLeavesItsPlaceForTheNextOfItsKind) {
    CTestPanel& first = OpenPanel(kPanelTemplate, 1);
    first.SetWindowPos(nullptr, 500, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // SendMessage returns after the panel has handled Cancel, so its place can be read from the
    // slot at once.
    first.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(g_PanelPositions[1].dialogId, (int32_t)kPanelTemplate);
    EXPECT_EQ(OpenPanel(kPanelTemplate, 1).TopLeft(), CPoint(500, 200));
    // Another kind in the same slot opens at the first place and takes the slot when it closes.
    m_pPanel->SendMessage(WM_COMMAND, IDCANCEL);
    CTestPanel& other = OpenPanel(kOtherTemplate, 1);
    EXPECT_EQ(other.TopLeft(), CPoint(300, 60));
    other.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(g_PanelPositions[1].dialogId, (int32_t)kOtherTemplate);
    EXPECT_EQ(g_PanelPositions[1].x, 300);
}

// ---- The popup ---------------------------------------------------------------------------------

TEST_F(FloatingPanelTest, PanelHoldsThePopupAgainstItsLeftEdgeAndGivesItBack) {
    m_pPanel = std::make_unique<CTestPanel>(kPanelTemplate, 1, &m_owner);
    // Scope and empty contract choice are read while the panel opens, so they are set between
    // construction and Open.
    m_pPanel->m_nPreferredScope = SCOPE_FUTURES_CMD;
    m_pPanel->m_bShowEmptyContract = 1;
    ASSERT_TRUE(m_pPanel->Open());
    EXPECT_FALSE(Popup().IsFree());
    EXPECT_EQ(Popup().GetOwner(), m_pPanel.get());
    EXPECT_TRUE(Popup().GetList().m_bInstrumentsOnly);
    EXPECT_EQ(Popup().GetScopeId(), (UINT)SCOPE_FUTURES_CMD);
    EXPECT_TRUE(Popup().IsWindowVisible());
    EXPECT_TRUE(Popup().GetDlgItem(IDC_LOOKUP_EMPTY_CONTRACT)->IsWindowVisible());
    CRect panel, popup;
    m_pPanel->GetWindowRect(&panel);
    Popup().GetWindowRect(&popup);
    // The popup stands to the left with no gap: its right edge is the panel's left edge, and the
    // tops are level.
    EXPECT_EQ(popup.right, panel.left);
    EXPECT_EQ(popup.top, panel.top);

    // Cancel gives the scope back and reports; the popup is still the panel's until it goes.
    m_pPanel->SendMessage(WM_COMMAND, IDCANCEL);
    // Lets posted messages arrive before the owner's list is read.
    platform::ProcessPendingEvents();
    EXPECT_EQ(Popup().GetScopeId(), (UINT)SCOPE_ALL_CMD);
    EXPECT_FALSE(Popup().GetList().m_bInstrumentsOnly);
    EXPECT_FALSE(Popup().GetDlgItem(IDC_LOOKUP_EMPTY_CONTRACT)->IsWindowVisible());
    ASSERT_EQ(m_owner.m_Reports.size(), 1u);
    EXPECT_EQ(m_owner.m_Reports[0].first, (WPARAM)kPanelId);
    // Destroying the panel is what frees the popup: the frame becomes its owner again and it is
    // hidden.
    m_pPanel.reset();
    EXPECT_TRUE(Popup().IsFree());
    EXPECT_EQ(Popup().GetOwner(), m_pFrame);
    EXPECT_FALSE(Popup().IsWindowVisible());
}

TEST_F(FloatingPanelTest, PanelThatNeverOpenedLeavesThePopupAlone) {
    m_pPanel = std::make_unique<CTestPanel>(kPanelTemplate, 1, &m_owner);
    m_pFrame->ShowCodeLookup(5);
    // The frame showed the popup by itself. A panel that was constructed but never opened does not
    // hold it, so its end must not hide it.
    m_pPanel.reset();
    EXPECT_TRUE(Popup().IsFree());
    EXPECT_TRUE(Popup().IsWindowVisible());
}

// ---- OK and Cancel -------------------------------------------------------------------------------

struct OkCase {
    BYTE options;
    BYTE stayOption;  // trade option byte 11
    bool staysOpen;
};

class PanelOkTest : public FloatingPanelTest, public ::testing::WithParamInterface<OkCase> {};

// The panel stays when PANEL_STAYS_OPEN and option byte 11 are both set; either one alone lets OK
// close it.
TEST_P(PanelOkTest, OkReportsAndClosesUnlessTheTradeOptionKeepsIt) {
    const OkCase& c = GetParam();
    g_TradeBaseOptions[11] = c.stayOption;
    g_TradeBarFocused = 1;
    CTestPanel& panel = OpenPanel();
    panel.m_nOptions = c.options;
    panel.SendMessage(WM_COMMAND, IDOK);
    platform::ProcessPendingEvents();
    ASSERT_EQ(m_owner.m_Reports.size(), 1u);
    // OK adds PANEL_OK to the panel's id, whereas Cancel reports the bare id.
    EXPECT_EQ(m_owner.m_Reports[0].first, (WPARAM)(kPanelId | PANEL_OK));
    EXPECT_EQ(m_owner.m_Reports[0].second, 1);
    EXPECT_EQ(panel.IsWindowVisible() != FALSE, c.staysOpen);
    EXPECT_EQ(Popup().GetList().m_bInstrumentsOnly != 0, c.staysOpen);  // still held
    g_TradeBaseOptions[11] = 0;
    g_TradeBarFocused = 0;
}

INSTANTIATE_TEST_SUITE_P(Options, PanelOkTest, ::testing::Values(
    OkCase{PANEL_STAYS_OPEN, 1, true},
    OkCase{PANEL_STAYS_OPEN, 0, false},
    OkCase{0, 1, false}));

// Without an owner of its own a panel reports to the main window.
TEST_F(FloatingPanelTest, PanelWithoutAnOwnerReportsToTheMainWindow) {
    auto panel = std::make_unique<CTestPanel>(kPanelTemplate, 1, nullptr);
    ASSERT_TRUE(panel->Open());
    panel->SendMessage(WM_COMMAND, IDCANCEL);
    MSG msg {};
    bool reported = false;
    // Takes the report from the frame's queue before the frame can handle it. Frame commands with
    // another id are passed over, and an empty queue ends the loop.
    while (!reported && ::PeekMessage(&msg, m_pFrame->m_hWnd, WM_FRAME_COMMAND, WM_FRAME_COMMAND, PM_REMOVE))
        reported = msg.wParam == (WPARAM)kPanelId;
    EXPECT_TRUE(reported);
}

// ---- Keys ------------------------------------------------------------------------------------------

TEST_F(FloatingPanelTest, EnterAndEscapeLeaveThePanelOpen) {
    CTestPanel& panel = OpenPanel();
    panel.GetDlgItem(kNoteField)->SetFocus();
    // A dialog normally turns these two keys into OK and Cancel; here neither may close the panel
    // or send a report.
    for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
        platform::SimulateKeyPress(::GetFocus(), vk);
        platform::ProcessPendingEvents();
    }
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_TRUE(m_owner.m_Reports.empty());
}

// A key typed into a code field goes to the popup, whose line takes the focus; the field
// keeps nothing.
TEST_F(FloatingPanelTest, KeysOfACodeFieldGoToThePopup) {
    CTestPanel& panel = OpenPanel();
    panel.GetDlgItem(kCodeField)->SetFocus();
    platform::SimulateKeyPress(::GetFocus(), '5', 0, "5");
    // Handling one message can post another, as when the key is handed on and the focus moves, so
    // several rounds are run.
    for (int i = 0; i < 3; ++i) platform::ProcessPendingEvents();
    EXPECT_EQ(::GetFocus(), Popup().GetInputWnd());
    CString text;
    panel.GetDlgItemText(kCodeField, text);
    EXPECT_EQ(text, "");
    // The keys that follow are typed into the popup's line, behind the first.
    platform::SimulateKeyPress(::GetFocus(), '6', 0, "6");
    for (int i = 0; i < 3; ++i) platform::ProcessPendingEvents();
    // The first key was not lost on the way: it stands in the popup's line before the second.
    EXPECT_STREQ(Popup().GetInput(), "56");
    // Other fields keep their keys.
    panel.GetDlgItem(kNoteField)->SetFocus();
    platform::SimulateKeyPress(::GetFocus(), '7', 0, "7");
    for (int i = 0; i < 3; ++i) platform::ProcessPendingEvents();
    panel.GetDlgItemText(kNoteField, text);
    EXPECT_EQ(text, "7");
}

}  // namespace
