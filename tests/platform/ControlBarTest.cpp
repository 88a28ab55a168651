// Control bars in a frame: the status bar's panes, texts and owner-drawn panes, the tool bar's
// buttons, clicks and idle updates, docking at the edges, floating, and the bar state kept in
// the profile.
#include <cmath>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/wm/Cursor.h"
#include "platform/gdi/DC.h"
#include "platform/afx/DialogBar.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/afx/DockBar.h"
#include "platform/core/Resources.h"
#include "platform/wm/SimInput.h"
#include "platform/afx/StatusBar.h"
#include "platform/afx/ToolBar.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/FrameTestUtil.h"
#include "tests/platform/TempDir.h"

using namespace fwtest;

namespace {

// Opens a frame with a docked tool bar and a status bar, and checks geometry, pixels, pane texts
// and the commands that arrive. BarFrame builds its bars in OnCreate from the string and tool bar
// tables below, which the fixture has to register first. Open then runs one idle pass, because
// pane texts and button states come from the frame's update handlers. Clicks go in as simulated
// mouse input and come back as log entries written by the frame's command handlers. A test that
// changes something the update handlers read calls Idle again before it looks.
enum : UINT {
    kPaneCode = 0x8201,
    kPaneTime = 0x8202,
    kPaneDrawn = 0x8203,
    kToolBarId = 0x8301,
    kBtnOne = 0x8311,
    kBtnTwo = 0x8312,
    kBtnNone = 0x8313,
};

// Pane texts are found by the pane's id, so the time pane starts as "20:30:30". In a button's
// string the part before the line break is the status bar prompt; the hover test expects "First
// button" alone.
const StringResource kBarStrings[] = {
    {kPaneCode, "CODE"},
    {kPaneTime, "20:30:30"},
    {kPaneDrawn, "drawn pane"},
    {kBtnOne, "First button\nFirst"},
};

// Three 8 x 8 images side by side, 24 characters a row. Each image has 48 filled cells and 16
// dots, so the pixel checks for more than 20 of a colour leave a wide margin.
const char* const kStrip[] = {
    "rrrrrrrrbbbbbbbbgggggggg",
    "rrrrrrrrbbbbbbbbgggggggg",
    "rr....rrbb....bbgg....gg",
    "rr....rrbb....bbgg....gg",
    "rr....rrbb....bbgg....gg",
    "rr....rrbb....bbgg....gg",
    "rrrrrrrrbbbbbbbbgggggggg",
    "rrrrrrrrbbbbbbbbgggggggg",
};
// Four entries but three images: the separator takes an index in the bar and no image, so the
// button at index 2 shows the second image. BarFrame maps no handler for kBtnNone, which is why
// the idle update disables it.
const UINT kButtons[] = {kBtnOne, ID_SEPARATOR, kBtnTwo, kBtnNone};
// The 8, 8 is the size of one image and the 4 the number of entries in kButtons; that count has to
// follow the array when a button is added.
const ToolBarResource kToolBars[] = {
    {kToolBarId, 8, 8, kButtons, 4, kStrip, nullptr, 0},
};

// A status bar whose owner-drawn pane fills itself red.
class DrawnStatusBar : public CStatusBar {
public:
    // itemID holds the pane's index, not its command id, so a paint of the drawn pane is logged as
    // 3. The plain red fill gives the tests a colour they can count pixel by pixel.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override {
        drawn.push_back(lpDrawItemStruct->itemID);
        CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
        dc->FillSolidRect(&lpDrawItemStruct->rcItem, RGB(255, 0, 0));
    }
    // Grows with every paint, so a test clears it before the paint it wants to check.
    std::vector<UINT> drawn;
};

// Created through its runtime class, hence the DYNCREATE macros. The bars are members, so their
// objects live exactly as long as the frame object.
class BarFrame : public RouteFrame {
    DECLARE_DYNCREATE(BarFrame)
public:
    // The order of the steps counts. EnableDocking comes before the status bar is created, so the
    // dock bars' windows precede it and take their edges first; the dialog bar test relies on
    // this. Returning -1 makes the creation of the frame fail.
    int OnCreate(LPCREATESTRUCT lpcs) override {
        if (RouteFrame::OnCreate(lpcs) == -1) return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        if (!m_wndStatusBar.Create(this)) return -1;
        // The separator in first place becomes pane 0, the stretching pane that also takes the
        // frame's messages. The other three panes start with the string of their id.
        static const UINT indicators[] = {ID_SEPARATOR, kPaneCode, kPaneTime, kPaneDrawn};
        if (!m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
        // Has to follow SetIndicators, which creates the panes. It makes pane 3 owner-drawn with a
        // fixed inside width of 40.
        m_wndStatusBar.SetPaneInfo(3, kPaneDrawn, SBPS_OWNERDRAW, 40);
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER)) return -1;
        if (!m_wndToolBar.LoadToolBar(kToolBarId)) return -1;
        m_wndToolBar.SetWindowText("工具");
        m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
        // Needs both EnableDocking calls before it: the frame's creates the dock bars, the tool
        // bar's names the sides it accepts. No dock bar is given here, so CBRS_TOP in the bar's
        // style leads it to the top one.
        DockControlBar(&m_wndToolBar);
        return 0;
    }
    // Note leaves an entry that the tests read through Log(), here "frame:0x8311".
    afx_msg void OnBtnOne() { Note("frame", kBtnOne); }
    afx_msg void OnBtnTwo() { Note("frame", kBtnTwo); }
    // Takes the check from the flag at the time of the update, so a test changes m_bTwoChecked and
    // calls Idle to see the button follow.
    afx_msg void OnUpdateBtnTwo(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bTwoChecked); }
    // Replaces the string table's "CODE" in the idle pass, so the pane already reads "IF2401" when
    // Open returns.
    afx_msg void OnUpdatePaneCode(CCmdUI* pCmdUI) { pCmdUI->SetText(m_strCode); }
    // Disabling a pane sets SBPS_DISABLED in its style; the text stays stored, and GetPaneText
    // still returns "20:30:30".
    afx_msg void OnUpdatePaneTime(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DrawnStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    BOOL m_bTwoChecked { TRUE };
    CString m_strCode { "IF2401" };
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(BarFrame, RouteFrame)

BEGIN_MESSAGE_MAP(BarFrame, RouteFrame)
    ON_COMMAND(kBtnOne, &BarFrame::OnBtnOne)
    ON_COMMAND(kBtnTwo, &BarFrame::OnBtnTwo)
    ON_UPDATE_COMMAND_UI(kBtnTwo, &BarFrame::OnUpdateBtnTwo)
    ON_UPDATE_COMMAND_UI(kPaneCode, &BarFrame::OnUpdatePaneCode)
    ON_UPDATE_COMMAND_UI(kPaneTime, &BarFrame::OnUpdatePaneTime)
END_MESSAGE_MAP()

class ControlBarTest : public FrameTest {
protected:
    // Runs before each test, but the static flag lets the tables be registered once per process.
    // The tables are static arrays and stay valid for the whole run.
    void SetUp() override {
        FrameTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            platform::RegisterStringTable(kBarStrings, sizeof kBarStrings / sizeof kBarStrings[0]);
            platform::RegisterToolBarTable(kToolBars, 1);
        }
    }
    // Returns null when the frame could not be opened, so callers assert on the result before they
    // use it. The cast holds because the runtime class asked for is BarFrame's own.
    BarFrame* Open() {
        auto* frame = static_cast<BarFrame*>(OpenFrame(RUNTIME_CLASS(BarFrame)));
        if (frame) Idle();
        return frame;
    }
    // What the program does when it is idle: bars and panes are updated.
    void Idle() {
        // A count of 0 asks for the first round of idle work, the one in which bars are updated
        // and delayed shows and hides take effect.
        m_app.OnIdle(0);
        Pump();
    }
    // Goes by way of screen coordinates because a docked bar is a child of its dock bar, not of
    // the frame. Rectangles of windows at different depths can then be compared in one client
    // space.
    static CRect RectIn(CWnd* w, CWnd* in) {
        CRect r;
        w->GetWindowRect(&r);
        in->ScreenToClient(&r);
        return r;
    }
    // r is in w's client coordinates, as GetItemRect gives them, with the right and bottom edges
    // left out. The match is exact, so a blended pixel at the edge of a letter does not count.
    static int CountColor(CWnd* w, const CRect& r, COLORREF c) {
        // Paints what is still invalid first; otherwise the pixels read below could be from before
        // the change.
        w->UpdateWindow();

        CClientDC dc(w);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += dc.GetPixel(x, y) == c;
        return n;
    }
};

// ---- Layout --------------------------------------------------------------------------------

TEST_F(ControlBarTest, BarsTakeTheirEdgesAndTheViewTheRest) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    CRect status = RectIn(&frame->m_wndStatusBar, frame);
    CRect tool = RectIn(&frame->m_wndToolBar, frame);
    CRect view = RectIn(frame->GetActiveView(), frame);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.Width(), client.Width());
    EXPECT_GT(status.Height(), 10);
    EXPECT_EQ(tool.top, client.top);  // docked in the top dock bar
    EXPECT_EQ(frame->m_wndToolBar.GetParent(), frame->GetDockBar(AFX_IDW_DOCKBAR_TOP));
    // Shared edges are compared for equality, so a gap or an overlap of a single pixel fails.
    EXPECT_EQ(view.top, tool.bottom);
    EXPECT_EQ(view.bottom, status.top);
    EXPECT_EQ(view.left, client.left);
    EXPECT_EQ(view.right, client.right);
}

TEST_F(ControlBarTest, HiddenBarGivesItsSpaceToTheView) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CRect before = RectIn(frame->GetActiveView(), frame);
    // The last argument is the delay: FALSE lays the frame out before the call returns, so no idle
    // pass is needed before measuring.
    frame->ShowControlBar(&frame->m_wndStatusBar, FALSE, FALSE);
    CRect after = RectIn(frame->GetActiveView(), frame);
    EXPECT_GT(after.bottom, before.bottom);
    // The view menu's command shows it again.
    frame->ShowControlBar(&frame->m_wndToolBar, FALSE, TRUE);  // at the next idle time
    EXPECT_TRUE(frame->m_wndToolBar.IsWindowVisible());
    Idle();
    EXPECT_FALSE(frame->m_wndToolBar.IsWindowVisible());
    // The empty dock bar takes no height, so the view begins at the very top.
    EXPECT_EQ(RectIn(frame->GetActiveView(), frame).top, 0);
}

// ---- Status bar ----------------------------------------------------------------------------

TEST_F(ControlBarTest, StatusPaneShowsItsTextAndOwnerDrawnPanePaintsThroughItsHandler) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    DrawnStatusBar& bar = frame->m_wndStatusBar;
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(kPaneTime), 2);
    EXPECT_TRUE(bar.GetPaneText(2) == "20:30:30");  // the string of its id
    EXPECT_TRUE(bar.GetPaneText(1) == "IF2401");    // set by the update handler at idle time
    EXPECT_TRUE(bar.GetPaneStyle(2) & SBPS_DISABLED);
    ASSERT_TRUE(bar.SetPaneText(0, "就绪"));
    EXPECT_TRUE(bar.GetPaneText(0) == "就绪");
    CRect pane0, pane3;
    bar.GetItemRect(0, &pane0);
    bar.GetItemRect(3, &pane3);
    // The low limit of 10 keeps the check free of the font's exact shapes.
    EXPECT_GT(CountColor(&bar, pane0, GetSysColor(COLOR_BTNTEXT)), 10);  // text drawn
    bar.drawn.clear();
    // With the log emptied and the whole bar invalid, the UpdateWindow inside CountColor does the
    // one paint that counts. DrawItem must then appear exactly once, with index 3.
    bar.Invalidate();
    EXPECT_GT(CountColor(&bar, pane3, RGB(255, 0, 0)), 20);
    EXPECT_EQ(bar.drawn, std::vector<UINT> {3});
    EXPECT_EQ(CountColor(&bar, pane0, RGB(255, 0, 0)), 0);
}

TEST_F(ControlBarTest, StretchingPaneTakesWhatTheOthersLeave) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    DrawnStatusBar& bar = frame->m_wndStatusBar;
    CRect p0, p1, p2, p3;
    bar.GetItemRect(0, &p0);
    bar.GetItemRect(1, &p1);
    bar.GetItemRect(2, &p2);
    bar.GetItemRect(3, &p3);
    // The 2 is the gap between neighbouring panes.
    EXPECT_EQ(p1.left, p0.right + 2);
    // The pane's rectangle is wider than the 40 given to SetPaneInfo: its borders add 6.
    EXPECT_EQ(p3.Width(), 40 + 6);
    frame->MoveWindow(50, 50, 800, 480);
    Pump();
    CRect q0, q3;
    bar.GetItemRect(0, &q0);
    bar.GetItemRect(3, &q3);
    EXPECT_EQ(q3.Width(), p3.Width());
    EXPECT_GT(q0.Width(), p0.Width());  // only the stretching pane grew
}

TEST_F(ControlBarTest, FrameMessageTextGoesToPaneZero) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->SetMessageText("正在下载");
    EXPECT_TRUE(frame->m_wndStatusBar.GetPaneText(0) == "正在下载");
    CString text;
    // The window text of a status bar is the text of pane 0, so both ways of reading must agree.
    frame->m_wndStatusBar.GetWindowText(text);
    EXPECT_TRUE(text == "正在下载");
}

TEST_F(ControlBarTest, PaneIconIsDrawnBeforeTheText) {
    static const char* const rows[] = {"mmmm", "mmmm", "mmmm", "mmmm"};
    static const ImageResource icons[] = {{0, "TESTMAGENTA", 4, 4, rows, nullptr, 0, 0, 0}};
    platform::RegisterIconTable(icons, 1);
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    HICON icon = LoadIcon(AfxGetInstanceHandle(), "TESTMAGENTA");
    ASSERT_NE(icon, nullptr);
    frame->m_wndStatusBar.SetPaneIcon(1, icon);
    CRect pane;
    frame->m_wndStatusBar.GetItemRect(1, &pane);
    // Stretched to a square as high as the pane's inside, as the common control draws it.
    int count = CountColor(&frame->m_wndStatusBar, pane, RGB(255, 0, 255));
    // A solid square of side s has s * s pixels, so the rounded root squared must give the count
    // back: 196 gives 14 and passes, while 200 also rounds to 14 and fails. Text drawn over the
    // icon or a cut edge would show up here.
    int side = (int)std::lround(std::sqrt(count));
    EXPECT_EQ(side * side, count);
    EXPECT_GE(side, pane.Height() - 4);
}

// ---- Tool bar ------------------------------------------------------------------------------

TEST_F(ControlBarTest, ToolBarClickReachesTheCommandHandler) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CToolBar& bar = frame->m_wndToolBar;
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(kBtnTwo), 2);
    EXPECT_EQ(bar.GetItemID(1), (UINT)ID_SEPARATOR);
    CRect r;
    bar.GetItemRect(0, &r);
    EXPECT_EQ(r.Size(), CSize(15, 15));  // the images' 8 x 8 and the frame around them
    // The bar turns the click into a command for the frame, whose message map calls OnBtnOne.
    platform::SimulateClick(bar.m_hWnd, r.CenterPoint());
    EXPECT_EQ(Log(), (std::vector<std::string> {"frame:0x8311"}));
    // A press released outside the button does nothing.
    platform::SimulateMouse(bar.m_hWnd, WM_LBUTTONDOWN, r.CenterPoint());
    // A point 40 pixels to the right is off the button, and MK_LBUTTON says the mouse button is
    // still held, as in a real drag.
    platform::SimulateMouse(bar.m_hWnd, WM_MOUSEMOVE, CPoint(r.right + 40, r.top), MK_LBUTTON);
    platform::SimulateMouse(bar.m_hWnd, WM_LBUTTONUP, CPoint(r.right + 40, r.top));
    // The one entry is from the click above.
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(ControlBarTest, IdleUpdateChecksAndDisablesButtons) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CToolBar& bar = frame->m_wndToolBar;
    EXPECT_TRUE(bar.GetButtonStyle(2) & TBBS_CHECKED);
    EXPECT_TRUE(bar.GetButtonStyle(3) & TBBS_DISABLED);  // nobody handles it
    EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_DISABLED);
    frame->m_bTwoChecked = FALSE;
    Idle();
    EXPECT_FALSE(bar.GetButtonStyle(2) & TBBS_CHECKED);
    CRect r;
    bar.GetItemRect(3, &r);
    // A disabled button must swallow the click, so the log stays empty.
    platform::SimulateClick(bar.m_hWnd, r.CenterPoint());
    EXPECT_TRUE(Log().empty());
}

TEST_F(ControlBarTest, ToolBarDrawsItsButtonImages) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CToolBar& bar = frame->m_wndToolBar;
    CRect one, two;
    bar.GetItemRect(0, &one);
    bar.GetItemRect(2, &two);
    EXPECT_GT(CountColor(&bar, one, RGB(255, 0, 0)), 20);
    // Blue belongs to the neighbouring image; a wrong offset into the strip would let it show
    // here.
    EXPECT_EQ(CountColor(&bar, one, RGB(0, 0, 255)), 0);
    EXPECT_GT(CountColor(&bar, two, RGB(0, 0, 255)), 20);  // the second image for the second button
}

TEST_F(ControlBarTest, HoverShowsTheCommandsTextInTheStatusBar) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CRect r;
    frame->m_wndToolBar.GetItemRect(0, &r);
    // A move without a press is enough because the bar has CBRS_FLYBY in its style.
    platform::SimulateMouse(frame->m_wndToolBar.m_hWnd, WM_MOUSEMOVE, r.CenterPoint());
    EXPECT_TRUE(frame->m_wndStatusBar.GetPaneText(0) == "First button");
}

TEST_F(ControlBarTest, MenuItemUnderThePointerShowsItsPromptUntilTheMenuCloses) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    QWidget* w = platform::detail::WidgetFromHandle(frame->m_hWnd);
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    ASSERT_NE(bar, nullptr);
    QMenu* file = bar->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    file->popup(QPoint(0, 0));
    Pump();
    QAction* both = nullptr;
    // Finds the item by the command id kept in the action's data.
    for (QAction* a : file->actions())
        if (a->data().toUInt() == kCmdBoth) both = a;
    ASSERT_NE(both, nullptr);
    // Emits the action's hovered signal without moving the pointer.
    both->hover();
    EXPECT_TRUE(frame->m_wndStatusBar.GetPaneText(0) == "Both commands");
    file->actions().value(3)->hover();  // the separator: no prompt
    EXPECT_TRUE(frame->m_wndStatusBar.GetPaneText(0).IsEmpty());
    file->hide();
    // The idle text need not be back when hide returns, so the test pumps messages until it is.
    ASSERT_TRUE(PumpUntil([&] { return frame->m_wndStatusBar.GetPaneText(0) == "就绪"; }));
}

// ---- Docking -------------------------------------------------------------------------------

TEST_F(ControlBarTest, BarDocksOnAnotherSideAndFloats) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CToolBar& bar = frame->m_wndToolBar;
    // Naming a dock bar moves the bar out of the one it is in; its parent and its alignment style
    // must both follow.
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(bar.GetParent(), frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_ALIGN_LEFT);
    CRect tool = RectIn(&bar, frame), view = RectIn(frame->GetActiveView(), frame);
    EXPECT_EQ(tool.left, 0);
    EXPECT_GT(tool.Height(), tool.Width());  // buttons stacked
    EXPECT_EQ(view.left, tool.right);
    EXPECT_EQ(view.top, 0);

    frame->FloatControlBar(&bar, CPoint(300, 300));
    EXPECT_TRUE(bar.IsFloating());
    // A floating bar sits in a small frame of its own, which is now its nearest parent frame.
    CFrameWnd* mini = bar.GetParentFrame();
    ASSERT_NE(mini, nullptr);
    EXPECT_NE(mini, frame);
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_EQ(RectIn(frame->GetActiveView(), frame).left, 0);  // the view got the space back
    // Closing the floating window hides the bar.
    mini->SendMessage(WM_CLOSE);
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_FALSE(mini->IsWindowVisible());
    // Closing left the small frame alive, so the same window can be shown again.
    frame->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_TRUE(mini->IsWindowVisible());
    // Docked again where it was last docked.
    frame->DockControlBar(&bar, bar.m_nLastDockBarID);
    // Floating does not overwrite m_nLastDockBarID, so the bar returns to the left side and not to
    // the top where it began.
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.GetParent(), frame->GetDockBar(AFX_IDW_DOCKBAR_LEFT));
}

TEST_F(ControlBarTest, DialogBarFromItsTemplateDocksOnEachSideAndFloats) {
    // Measures are in dialog units. The button shares its id with the tool bar's first button, so
    // its click ends in the same frame handler and log entry.
    static const DialogItemTemplate items[] = {
        {IDC_STATIC, "STATIC", "代码:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 4, 6, 24, 8},
        {1001, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 30, 4, 40, 12},
        {(int)kBtnOne, "BUTTON", "查询", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 74, 3, 36, 14},
    };
    static const DialogTemplate templates[] = {
        {0x8340, nullptr, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 116, 20, 9, "宋体", items, std::size(items)},
    };
    platform::RegisterDialogTemplates(templates, std::size(templates));
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, 0x8340, WS_VISIBLE | CBRS_LEFT, AFX_IDW_DIALOGBAR));
    frame->RecalcLayout();
    // The bar's own font converts the 116 x 20 dialog units to pixels, so the expected width holds
    // whatever the font measures.
    CRect dlu(0, 0, 116, 20);
    ::MapDialogRect(bar.m_hWnd, &dlu);
    CRect r = RectIn(&bar, frame), view = RectIn(frame->GetActiveView(), frame);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.Width(), dlu.Width());  // the template's width; the bar runs down the side
    EXPECT_EQ(view.left, r.right);
    // Its button's click reaches the frame as a command.
    CWnd* button = bar.GetDlgItem((int)kBtnOne);
    ASSERT_NE(button, nullptr);
    CRect b;
    button->GetClientRect(&b);
    platform::SimulateClick(button->m_hWnd, b.CenterPoint());
    EXPECT_EQ(Log(), (std::vector<std::string> {"frame:0x8311"}));

    // Until here the bar was a direct child of the frame at a fixed edge; DockControlBar needs
    // docking enabled first.
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    Idle();  // the layout follows at idle time
    EXPECT_EQ(bar.GetParent(), frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM));
    // Bars take the edges in the order of their windows: the dock bars came before the status
    // bar (EnableDocking first), so the bottom one lies under it.
    CRect client, status = RectIn(&frame->m_wndStatusBar, frame);
    frame->GetClientRect(&client);
    r = RectIn(&bar, frame);
    view = RectIn(frame->GetActiveView(), frame);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(status.bottom, RectIn(frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM), frame).top);
    EXPECT_EQ(view.bottom, status.top);
    EXPECT_EQ(view.left, 0);

    frame->FloatControlBar(&bar, CPoint(300, 300));
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_TRUE(bar.IsWindowVisible());
    Log().clear();
    // b is in the button's own client coordinates, so it still fits after the bar has moved.
    platform::SimulateClick(button->m_hWnd, b.CenterPoint());
    EXPECT_EQ(Log(), (std::vector<std::string> {"frame:0x8311"}));  // still the frame's command
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    EXPECT_FALSE(bar.IsFloating());
    // The bar is a local object and the frame outlives it, so its window is destroyed first.
    bar.DestroyWindow();
}

TEST_F(ControlBarTest, BarStateComesBackFromTheProfile) {
    TempDir dir;
    std::string ini = dir / "fwtest.ini";
    // Keeps a pointer into ini, so ini has to live until the pointer is reset at the end. The bar
    // state goes to a file in the test's own directory.
    m_app.m_pszProfileName = ini.c_str();
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->DockControlBar(&frame->m_wndToolBar, AFX_IDW_DOCKBAR_BOTTOM);
    frame->ShowControlBar(&frame->m_wndStatusBar, FALSE, FALSE);
    frame->SaveBarState("General");
    // The default of 0 tells a missing entry from a saved one.
    EXPECT_EQ(m_app.GetProfileInt("General-Summary", "Bars", 0), 2u);
    // Back to the start, then the saved state again.
    frame->DockControlBar(&frame->m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
    // Both changes are undone before loading; otherwise the checks below would pass even if
    // LoadBarState did nothing.
    frame->ShowControlBar(&frame->m_wndStatusBar, TRUE, FALSE);
    frame->LoadBarState("General");
    EXPECT_EQ(frame->m_wndToolBar.GetParent(), frame->GetDockBar(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
    m_app.m_pszProfileName = nullptr;
}

TEST_F(ControlBarTest, ViewMenuCommandTogglesTheStatusBar) {
    BarFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
    CTestCmdUI state;
    state.m_nID = ID_VIEW_STATUS_BAR;
    // Asks for the command's state the way an idle update does. The command has to stay enabled
    // while the bar is hidden, or the user could not bring it back.
    frame->OnCmdMsg(ID_VIEW_STATUS_BAR, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_TRUE(state.m_bEnabled);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_TRUE(frame->m_wndStatusBar.IsWindowVisible());
}

}  // namespace
