// The sizing dialog bar's layout and dock notices, and the self-drawn buttons: the tab buttons
// of a group and the flat button's hover states.
#include <gtest/gtest.h>

#include "framework/FlatButton.h"
#include "framework/SelfdrawButton.h"
#include "framework/SizingDialogBar.h"
#include "market/AppMessages.h"
#include "platform/afx/FrameWnd.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/wm/Cursor.h"
#include "platform/wm/OwnerDraw.h"
#include "shell/MainFrame.h"
#include "tests/platform/GdiTestSupport.h"
#include "trading/book/TradeGlobals.h"

namespace {

constexpr UINT kBarTemplate = 9201;
constexpr UINT kBarId = 0xE810;

// A single edit field, so the template has a child control to create without the tests depending
// on its contents.
const DialogItemTemplate kBarItems[] = {
    {1001, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 20, 4, 60, 12},
};
const DialogTemplate kBarTemplates[] = {
    {kBarTemplate, nullptr, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 300, 60, 9, "宋体", kBarItems, std::size(kBarItems)},
};

// Counts the dock notices the bar posts to itself.
class CCountingBar : public CSizingDialogBar {
public:
    // Counts the notice and still hands it to the base, so the bar reacts as it would without the
    // counter. The notices are posted, so the counter moves only once the queue has been pumped.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRADE_EVENT && wParam == TRADE_EVENT_DOCK_CHANGED) ++m_nDockNotices;
        return CSizingDialogBar::WindowProc(message, wParam, lParam);
    }
    int m_nDockNotices { 0 };
};

class SizingDialogBarTest : public ::testing::Test {
protected:
    // Builds a 640 x 400 frame ready for docking. The width of its borders is measured from this
    // very frame, because SizingLayoutTest subtracts g_FrameNonClientWidth from the window width
    // to get the client width it expects.
    void SetUp() override {
        platform::RegisterDialogTemplates(kBarTemplates, std::size(kBarTemplates));
        m_pFrame = new CFrameWnd;  // a frame deletes itself when it is destroyed
        ASSERT_TRUE(m_pFrame->Create(nullptr, "框架", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 400)));
        m_pFrame->EnableDocking(CBRS_ALIGN_ANY);
        CRect window, client;
        m_pFrame->GetWindowRect(&window);
        m_pFrame->GetClientRect(&client);
        g_FrameNonClientWidth = window.Width() - client.Width();
    }
    // The bar is a local of the test body and its object is gone by the time this runs, so its
    // window is reached through the saved handle and checked with IsWindow first. Pumping the
    // queue afterwards keeps messages posted here from reaching the next test.
    void TearDown() override {
        if (::IsWindow(m_hBar)) ::DestroyWindow(m_hBar);
        m_pFrame->DestroyWindow();
        platform::ProcessPendingEvents();
    }
    // On failure m_hBar keeps its old value. Each successful call overwrites it, so TearDown knows
    // only the last bar made.
    bool MakeBar(CSizingDialogBar& bar, BOOL bResizable, UINT style = WS_VISIBLE | CBRS_TOP) {
        if (!bar.Create(m_pFrame, kBarTemplate, style, kBarId, bResizable)) return false;
        m_hBar = bar.m_hWnd;
        return true;
    }

    CFrameWnd* m_pFrame { nullptr };
    HWND m_hBar { nullptr };
};

struct LayoutCase {
    const char* what;
    int dockedHeight;  // given before the call
    // -1 when no length is given.
    int length;
    DWORD mode;
    CSize expected;
};

class SizingLayoutTest : public SizingDialogBarTest, public ::testing::WithParamInterface<LayoutCase> {};

// Docked width 200 and floating size 250 x 70 differ in both directions, so the result tells which
// stored size was used. A docked height of 450 comes back as 380, 20 less than the frame's 400,
// while 120 fits and is returned unchanged.
TEST_P(SizingLayoutTest, LayoutGivesTheBarItsSize) {
    const LayoutCase& c = GetParam();
    CSizingDialogBar bar;
    ASSERT_TRUE(MakeBar(bar, TRUE));
    bar.m_sizeDocked = CSize(200, c.dockedHeight);
    bar.m_sizeFloating = CSize(250, 70);
    CRect window;
    m_pFrame->GetWindowRect(&window);
    CSize expected = c.expected;
    // Worked out at run time, since the border widths depend on the platform.
    if (expected.cx == -1) expected.cx = window.Width() - g_FrameNonClientWidth;
    EXPECT_EQ(bar.CalcDynamicLayout(c.length, c.mode), expected) << c.what;
}

// A stretched bar gets 32767 in the direction it is stretched and keeps its docked size in the
// other. For a floating bar a given length replaces one side: with LM_LENGTHY 90 becomes the
// height, {250, 90}; without it 300 becomes the width, {300, 70}.
INSTANTIATE_TEST_SUITE_P(Modes, SizingLayoutTest, ::testing::Values(
    // -1: the frame's client width.
    LayoutCase{"taller than the frame", 450, -1, LM_HORZ | LM_HORZDOCK, {-1, 380}},
    LayoutCase{"fits the frame", 120, -1, LM_HORZ | LM_HORZDOCK, {-1, 120}},
    LayoutCase{"stretched across", 120, -1, LM_STRETCH | LM_HORZ | LM_HORZDOCK, {32767, 120}},
    LayoutCase{"stretched down", 120, -1, LM_STRETCH | LM_VERTDOCK, {200, 32767}},
    LayoutCase{"floating", 120, -1, LM_HORZ | LM_MRUWIDTH, {250, 70}},
    LayoutCase{"floating height", 120, 90, LM_HORZ | LM_LENGTHY | LM_COMMIT, {250, 90}},
    LayoutCase{"floating width", 120, 300, LM_HORZ | LM_COMMIT, {300, 70}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Committing a height of 120 changes the floating size of either bar, but reaches the docked size
// only when the bar was created resizable.
TEST_F(SizingDialogBarTest, DraggedHeightStaysOnlyWithAResizableBar) {
    for (BOOL bResizable : {TRUE, FALSE}) {
        CSizingDialogBar bar;
        ASSERT_TRUE(MakeBar(bar, bResizable));
        const CSize docked = bar.m_sizeDocked;
        EXPECT_EQ(docked, bar.m_sizeDefault);
        bar.CalcDynamicLayout(120, LM_HORZ | LM_LENGTHY | LM_COMMIT);
        EXPECT_EQ(bar.m_sizeFloating.cy, 120);
        EXPECT_EQ(bar.m_sizeDocked.cy, bResizable ? 120 : docked.cy) << bResizable;
        // Destroyed here because the second pass overwrites m_hBar, after which TearDown could no
        // longer find this window.
        bar.DestroyWindow();
    }
}

// The first docking posts nothing; the move to floating and the move back each add one. The queue
// is emptied before each check, because a posted notice would otherwise be missed, or be counted
// in the following step.
TEST_F(SizingDialogBarTest, DockingAndFloatingPostOneNoticeEach) {
    CCountingBar bar;
    ASSERT_TRUE(MakeBar(bar, TRUE));
    bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    m_pFrame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    m_pFrame->RecalcLayout();
    platform::ProcessPendingEvents();
    EXPECT_EQ(bar.m_nDockNotices, 0);
    m_pFrame->FloatControlBar(&bar, CPoint(100, 100));
    m_pFrame->RecalcLayout();
    platform::ProcessPendingEvents();
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.m_nDockNotices, 1);
    m_pFrame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    m_pFrame->RecalcLayout();
    platform::ProcessPendingEvents();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.m_nDockNotices, 2);
}

// Reads the pixels back from the bar's own client area after asking for a non-client paint; a
// WM_NCPAINT with wParam 1 repaints the whole frame. Only the highlight follows the focus flag,
// the shadow colour is the same in both passes.
TEST_F(SizingDialogBarTest, GripTurnsRedWhileTheTradeBarHasTheFocus) {
    CSizingDialogBar bar;
    ASSERT_TRUE(MakeBar(bar, TRUE));
    m_pFrame->RecalcLayout();
    for (BYTE focused : {0, 1}) {
        g_TradeBarFocused = focused;
        bar.SendMessage(WM_NCPAINT, 1, 0);
        CClientDC dc(&bar);
        const COLORREF highlight = focused ? kRed : GetSysColor(COLOR_BTNHIGHLIGHT);
        EXPECT_EQ(dc.GetPixel(2, 10), highlight);
        EXPECT_EQ(dc.GetPixel(6, 10), highlight);  // the second grip, 4 pixels on
        CRect client;
        bar.GetClientRect(&client);
        EXPECT_EQ(dc.GetPixel(4, client.bottom - 11), GetSysColor(COLOR_BTNSHADOW));
    }
    // The flag is a global, so a value left at 1 would colour the grips in later tests.
    g_TradeBarFocused = 0;
}

// ---- CSelfdrawButton ---------------------------------------------------------------------------

class CHost : public CWnd {
public:
    // EXPECT_TRUE because a constructor cannot use the ASSERT macros, which return from the
    // function they stand in.
    CHost() { EXPECT_TRUE(CreateEx(0, AFX_WND, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr)); }
    ~CHost() override { DestroyWindow(); }
};

// Drawing is what switches the tab here. Both buttons point at the same variable, so when the
// second is drawn with the focus it writes its id 1202 there, and the first, drawn next, finds an
// id other than its own 1201 and draws itself closed.
TEST(SelfdrawButtonTest, FocusedTabOpensAndTheGroupMovesToIt) {
    CHost host;
    CSelfdrawButton first, second;
    ASSERT_TRUE(first.Create("持仓", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 60, 20), &host, 1201));
    ASSERT_TRUE(second.Create("委托", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(60, 0, 120, 20), &host, 1202));
    UINT selected = 1201;
    first.SetGroup(&selected, nullptr);
    second.SetGroup(&selected, nullptr);
    EXPECT_EQ(second.m_strCaption, "委托");

    // Calls DrawItem directly with a hand-made record, so the pixels land in a memory canvas of
    // the button's size instead of the window.
    auto draw = [](CSelfdrawButton& button, UINT state, MemoryCanvas& canvas) {
        DRAWITEMSTRUCT dis {ODT_BUTTON, (UINT)button.GetDlgCtrlID(), 0, ODA_DRAWENTIRE, state, button.m_hWnd, canvas.dc.m_hDC,
                            {0, 0, 60, 20}, 0};
        button.DrawItem(&dis);
    };
    const COLORREF face = RGB(192, 192, 192);
    MemoryCanvas open(60, 20), closed(60, 20);
    draw(second, ODS_FOCUS, open);
    EXPECT_EQ(selected, 1202u);
    EXPECT_EQ(second.m_bPressed, 1);
    EXPECT_EQ(open.At(30, 19), face);             // no edge towards the area below
    EXPECT_EQ(open.At(0, 19), kWhite);
    // Must come after the draw of the second button, which is what moved the variable away from
    // 1201.
    draw(first, 0, closed);
    EXPECT_EQ(first.m_bPressed, 0);
    EXPECT_EQ(closed.At(30, 17), kBlack);         // the closing edge
    EXPECT_EQ(closed.At(2, 10), kWhite);          // the lit left side
    EXPECT_EQ(closed.At(57, 10), RGB(128, 128, 128));
}

// ---- CFlatButton ----------------------------------------------------------------------------------

class FlatButtonTest : public ::testing::Test {
protected:
    // The window is made by a plain button first and then subclassed, the way a control from a
    // dialog template is taken over. Detach has to come before that: a window belongs to one CWnd
    // at a time, and the destructor of plain would destroy a window it still held. The opaque
    // green background makes the flat state recognisable by a single pixel.
    void SetUp() override {
        CButton plain;
        ASSERT_TRUE(plain.Create("确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 80, 44), &m_host, 1301));
        HWND h = plain.Detach();
        ASSERT_TRUE(m_button.SubclassWindow(h));
        m_button.m_bTransparent = 0;
        m_button.m_clrBackground = kGreen;
    }
    // Coordinates are the button's own. Only the message is sent; the real cursor stays where it
    // is.
    void MoveInside() { m_button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); }
    // Takes coordinates of the host, where the button covers (20, 20) to (80, 44): (30, 25) is on
    // it, (200, 150) is off it. The timer message is sent by hand, so the button checks the cursor
    // at once and the test need not wait.
    void CursorAt(int x, int y) {
        CPoint p(x, y);
        m_host.ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        m_button.SendMessage(WM_TIMER, 1, 0);
    }
    // Draws into a fresh canvas on each call, so the pixel shows the current state and no remains
    // of an earlier one.
    COLORREF Corner() {
        MemoryCanvas canvas(60, 24);
        m_button.Draw(&canvas.dc);
        return canvas.At(0, 0);
    }

    // Declared before the button, so it is destroyed after it and the parent window outlives the
    // button object.
    CHost m_host;
    CFlatButton m_button;
};

// The low four bits hold the button type. The window was created as BS_PUSHBUTTON, so the change
// comes from the subclassing.
TEST_F(FlatButtonTest, BecomesOwnerDrawn) {
    EXPECT_EQ(m_button.GetButtonStyle() & 0x0F, (UINT)BS_OWNERDRAW);
}

// Follows one full round: normal, hover on the move, pressed, released, and back to normal.
// Letting the button go does not return it to hover; it stays in the released state until a timer
// tick finds the cursor elsewhere.
TEST_F(FlatButtonTest, HoverRaisesItUntilTheCursorLeaves) {
    m_button.Redraw();
    EXPECT_EQ(Corner(), kGreen);  // flat
    MoveInside();
    EXPECT_EQ(m_button.m_nState, FLAT_HOVER);
    EXPECT_EQ(Corner(), GetSysColor(COLOR_BTNHIGHLIGHT));
    CursorAt(30, 25);  // still over it: the timer leaves it raised
    EXPECT_EQ(m_button.m_nState, FLAT_HOVER);
    m_button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(m_button.m_nState, FLAT_PRESSED);
    EXPECT_EQ(Corner(), GetSysColor(COLOR_BTNSHADOW));
    m_button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(m_button.m_nState, FLAT_RELEASED);
    CursorAt(200, 150);
    EXPECT_EQ(m_button.m_nState, FLAT_NORMAL);
    EXPECT_EQ(m_button.m_bInside, 0);
    EXPECT_EQ(Corner(), kGreen);
}

// The window itself is not disabled. The button learns of it from ODS_DISABLED in the draw record,
// which also drops the hover the first move had given it.
TEST_F(FlatButtonTest, DisabledButtonStaysFlat) {
    MemoryCanvas canvas(60, 24);
    DRAWITEMSTRUCT dis {ODT_BUTTON, 1301, 0, ODA_DRAWENTIRE, ODS_DISABLED, m_button.m_hWnd, canvas.dc.m_hDC, {0, 0, 60, 24}, 0};
    MoveInside();
    m_button.DrawItem(&dis);
    EXPECT_EQ(m_button.m_nState, FLAT_NORMAL);
    EXPECT_EQ(Corner(), kGreen);
    // Clearing the flag makes the next move count as a new entry, so the last check is about the
    // disabled state and not about a cursor already known to be inside.
    m_button.m_bInside = 0;
    MoveInside();  // no hover while disabled
    EXPECT_EQ(m_button.m_nState, FLAT_NORMAL);
}

TEST_F(FlatButtonTest, ButtonCursorShowsOverIt) {
    HCURSOR hHand = ::LoadCursor(nullptr, IDC_HAND);
    m_button.SetButtonCursor(hHand);
    // wParam is the window under the cursor; lParam carries the hit test in its low word and the
    // mouse message in its high word.
    m_button.SendMessage(WM_SETCURSOR, (WPARAM)m_button.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), hHand);
}

}  // namespace
