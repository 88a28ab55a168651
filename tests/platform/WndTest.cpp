// Window life, hierarchy, geometry, text and styles.
#include <QScrollBar>
#include <QWidget>
#include <ostream>
#include <string>

#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"

namespace {

using WindowTest = WndTest;

// The child spans (10, 20) to (110, 70), so WM_SIZE must carry 110 - 10 = 100 by 70 - 20 = 50, and
// WM_MOVE the corner measured from the parent's client area. Messages() keeps log order and
// repeats, so the comparison fails on a wrong order and also on a message sent twice.
TEST_F(WindowTest, CreationSendsCreateThenSizeAndMove) {
    RecordingWnd parent;
    MakeTop(parent);
    RecordingWnd child;
    MakeChild(child, parent, 100, CRect(10, 20, 110, 70));
    EXPECT_EQ(child.Messages({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT> {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    auto size = child.Only(WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(LOWORD(size[0].lParam), 100);
    EXPECT_EQ(HIWORD(size[0].lParam), 50);
    auto move = child.Only(WM_MOVE);
    EXPECT_EQ(GET_X_LPARAM(move[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(move[0].lParam), 20);
}

// Refuses its own creation: -1 from OnCreate makes WM_CREATE fail. The two flags are read after
// the window is gone, so PostNcDestroy must not delete this object, which the test keeps on the
// stack.
class FailingWnd : public CWnd {
public:
    int OnCreate(LPCREATESTRUCT) override { return -1; }
    void OnDestroy() override { destroyed = true; }
    void PostNcDestroy() override { ncDestroyed = true; }
    bool destroyed { false };
    bool ncDestroyed { false };
};

TEST_F(WindowTest, CreateFailsWhenOnCreateRefuses) {
    FailingWnd w;
    EXPECT_FALSE(w.CreateEx(0, nullptr, "x", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    EXPECT_EQ(w.m_hWnd, nullptr);
    // A refused creation still has to run the full teardown, so that whatever a class frees in
    // OnDestroy or PostNcDestroy is freed here too.
    EXPECT_TRUE(w.destroyed);
    EXPECT_TRUE(w.ncDestroyed);
    // A null class name is accepted above, but a name that nobody registered has to make CreateEx
    // fail.
    CWnd unknownClass;
    EXPECT_FALSE(unknownClass.CreateEx(0, "NoSuchClass", "", WS_OVERLAPPED, CRect(), nullptr, 0));
}

// Windows that delete themselves after their last message, as frames and views do.
class SelfDeleting : public RecordingWnd {
public:
    // The log and the counter belong to the test, because both are read after the windows have
    // deleted themselves.
    SelfDeleting(std::vector<Seen>* log, int* deletions) : RecordingWnd(log), m_deletions(deletions) {}
    ~SelfDeleting() override { ++*m_deletions; }
    // Objects of this class must come from new, and nothing may touch one after this call.
    void PostNcDestroy() override { delete this; }
    int* m_deletions;
};

// The tree is parent with children a and b, and aa inside a. WM_DESTROY reaches a window before
// its children, WM_NCDESTROY only after them, and siblings go in creation order. All four share
// one log, since separate logs could not show the order between windows.
TEST_F(WindowTest, DestroyWindowOrdersDestroyDownAndNcDestroyUp) {
    std::vector<Seen> log;
    int deletions = 0;
    auto* parent = new SelfDeleting(&log, &deletions);
    auto* a = new SelfDeleting(&log, &deletions);
    auto* b = new SelfDeleting(&log, &deletions);
    auto* aa = new SelfDeleting(&log, &deletions);
    // Handles are kept apart from the objects: by the time the order is compared, the objects no
    // longer exist and m_hWnd cannot be read.
    HWND hp = MakeTop(*parent);
    HWND ha = MakeChild(*a, *parent, 1, CRect(0, 0, 10, 10));
    HWND hb = MakeChild(*b, *parent, 2, CRect(0, 10, 10, 20));
    HWND haa = MakeChild(*aa, *a, 3, CRect(0, 0, 5, 5));
    log.clear();
    EXPECT_TRUE(::DestroyWindow(hp));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : log) {
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.push_back({s.hwnd, s.message});
    }
    std::vector<std::pair<HWND, UINT>> expected {
        {hp, WM_DESTROY}, {ha, WM_DESTROY}, {haa, WM_DESTROY}, {hb, WM_DESTROY},
        {haa, WM_NCDESTROY}, {ha, WM_NCDESTROY}, {hb, WM_NCDESTROY}, {hp, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    // One destructor run for each of the four objects; a window that missed its PostNcDestroy
    // would leave the count short.
    EXPECT_EQ(deletions, 4);
    for (HWND h : {hp, ha, hb, haa}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, DeletingTheObjectDestroysItsWindow) {
    HWND h;
    {
        CWnd w;
        // The handle is copied out of the block because w is gone when it is checked again.
        h = MakeTop(w);
        EXPECT_TRUE(IsWindow(h));
    }
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, OwnedWindowsGoWithTheirOwner) {
    CWnd owner;
    MakeTop(owner);
    CWnd popup;
    // WS_POPUP without WS_CHILD makes the window passed here an owner, not a containing parent.
    // The popup is therefore a top-level window, yet it must still be destroyed with the owner.
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "p", WS_POPUP, CRect(0, 0, 50, 50), &owner, 0));
    EXPECT_EQ(::GetParent(popup.m_hWnd), owner.m_hWnd);  // a popup's parent is its owner
    EXPECT_EQ(popup.GetTopLevelParent(), &owner);
    owner.DestroyWindow();
    EXPECT_EQ(popup.m_hWnd, nullptr);
}

// Top-level windows from the top down.
std::vector<HWND> TopDown() {
    std::vector<HWND> out;
    // The desktop's first child is the topmost window, and GW_HWNDNEXT steps one window down until
    // null ends the walk. Hidden windows are not filtered out.
    for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

// One way of raising a window. The plain function pointer accepts only lambdas without captures,
// and operator<< lets a failing test print the name instead of raw bytes.
struct RaiseCase {
    const char* name;
    void (*raise)(HWND);
    friend std::ostream& operator<<(std::ostream& os, const RaiseCase& c) { return os << c.name; }
};

class OwnedStayAboveTest : public WndTest, public ::testing::WithParamInterface<RaiseCase> {};

// Builds a chain in which owner owns dlg and dlg owns inner, puts an unrelated window over them
// all, and then raises only the owner.
TEST_P(OwnedStayAboveTest, RaisingTheOwnerKeepsItsOwnedWindowsAboveIt) {
    CWnd owner, other;
    MakeTop(owner, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CWnd dlg, inner;
    ASSERT_TRUE(dlg.CreateEx(0, nullptr, "d", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), &owner, 0));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, "i", WS_POPUP | WS_VISIBLE, CRect(0, 0, 30, 30), &dlg, 0));
    MakeTop(other, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ::BringWindowToTop(other.m_hWnd);
    // Makes sure the owner's group starts below the other window; otherwise a raise that did
    // nothing could pass.
    ASSERT_EQ(TopDown().front(), other.m_hWnd);

    GetParam().raise(owner.m_hWnd);
    // Each window sits directly above its own owner, through both levels. The list is compared
    // whole, so a top-level window left behind by another test would fail it too.
    std::vector<HWND> expected {inner.m_hWnd, dlg.m_hWnd, owner.m_hWnd, other.m_hWnd};
    EXPECT_EQ(TopDown(), expected);
}

// The last argument names each test after its case. These names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, OwnedStayAboveTest, ::testing::Values(
    RaiseCase {"BringWindowToTop", [](HWND h) { ::BringWindowToTop(h); }},
    RaiseCase {"SetForegroundWindow", [](HWND h) { ::SetForegroundWindow(h); }},
    RaiseCase {"SetActiveWindow", [](HWND h) { ::SetActiveWindow(h); }},
    RaiseCase {"SetWindowPosTop", [](HWND h) { ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
    RaiseCase {"ShowWindow", [](HWND h) { ::ShowWindow(h, SW_SHOWNORMAL); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ChildrenAreFoundByIdAndInCreationOrder) {
    CWnd parent;
    MakeTop(parent);
    CWnd a, b, c, inner;
    MakeChild(a, parent, 1001, CRect(0, 0, 10, 10));
    MakeChild(b, parent, 1002, CRect(0, 0, 10, 10));
    MakeChild(c, parent, 1003, CRect(0, 0, 10, 10));
    MakeChild(inner, b, 1004, CRect(0, 0, 5, 5));
    EXPECT_EQ(parent.GetDlgItem(1002), &b);
    EXPECT_EQ(parent.GetDlgItem(1004), nullptr);  // only direct children
    EXPECT_EQ(parent.GetDescendantWindow(1004), &inner);
    // Child windows are walked oldest first, unlike top-level windows, where a new one goes on
    // top.
    EXPECT_EQ(parent.GetWindow(GW_CHILD), &a);
    EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &b);
    EXPECT_EQ(b.GetWindow(GW_HWNDNEXT), &c);
    EXPECT_EQ(c.GetWindow(GW_HWNDNEXT), nullptr);
    EXPECT_EQ(c.GetWindow(GW_HWNDPREV), &b);
    EXPECT_EQ(inner.GetParent(), &b);
    EXPECT_EQ(inner.GetTopLevelParent(), &parent);
    EXPECT_TRUE(parent.IsChild(&inner));
    EXPECT_EQ(b.GetDlgCtrlID(), 1002);
    // The lookup has to use the current id, not the one given at creation.
    b.SetDlgCtrlID(2002);
    EXPECT_EQ(parent.GetDlgItem(2002), &b);
}

TEST_F(WindowTest, SetParentMovesAWindowKeepingItsPlaceAndVisibility) {
    CWnd one, two, child;
    MakeTop(one);
    MakeTop(two, WS_OVERLAPPEDWINDOW, 0, nullptr, CRect(600, 100, 900, 400));
    MakeChild(child, one, 5, CRect(7, 8, 57, 38));
    // SetParent answers the former parent. The child keeps its coordinates relative to the parent,
    // so it moves on the screen along with the change from one to two.
    EXPECT_EQ(child.SetParent(&two), &one);
    EXPECT_EQ(child.GetParent(), &two);
    EXPECT_EQ(two.GetDlgItem(5), &child);
    EXPECT_EQ(one.GetDlgItem(5), nullptr);
    CRect r;
    child.GetWindowRect(&r);
    // GetWindowRect gives screen coordinates; converted to the client area of two, they must equal
    // the rectangle the child was created with.
    two.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(7, 8, 57, 38));
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(child.SetParent(&child), nullptr);  // no cycles
}

TEST_F(WindowTest, FindWindowByClassAndTitle) {
    WNDCLASS wc {};
    wc.lpszClassName = "LiranoTestMain";
    wc.style = CS_DBLCLKS;
    ASSERT_TRUE(AfxRegisterClass(&wc));
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, "LiranoTestMain", "行情主站", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    EXPECT_EQ(FindWindow("LiranoTestMain", nullptr), w.m_hWnd);
    EXPECT_EQ(FindWindow(nullptr, "行情主站"), w.m_hWnd);
    // Class names match without regard to case.
    EXPECT_EQ(FindWindow("liranotestmain", "行情主站"), w.m_hWnd);
    // A title has to match whole; its beginning is not enough.
    EXPECT_EQ(FindWindow(nullptr, "行情"), nullptr);
    char name[64];
    // The result counts the characters without the closing null: "LiranoTestMain" has 14.
    EXPECT_EQ(GetClassName(w.m_hWnd, name, sizeof(name)), 14);
    EXPECT_STREQ(name, "LiranoTestMain");
    HWND top = GetTopWindow(nullptr);
    EXPECT_EQ(top, w.m_hWnd);  // the newest top-level window is on top
}

TEST_F(WindowTest, TextRoundTripsInGbkAndReachesTheTitle) {
    CWnd w;
    MakeTop(w);
    w.SetWindowText("行情主站 1");
    CString s;
    w.GetWindowText(s);
    EXPECT_EQ(s, "行情主站 1");
    // The length is in bytes: four Chinese characters of two bytes each, a space and a digit make
    // 4 * 2 + 2 = 10.
    EXPECT_EQ(w.GetWindowTextLength(), 10);
    char small[6];
    // Six bytes leave five for text beside the closing null. Two characters take four, and the
    // third would need two more, so the copy stops at 4 and leaves one byte unused.
    EXPECT_EQ(::GetWindowText(w.m_hWnd, small, sizeof(small)), 4);  // never half a character
    EXPECT_STREQ(small, "行情");
    EXPECT_EQ(platform::detail::WidgetFromHandle(w.m_hWnd)->windowTitle(), QString::fromUtf16(u"行情主站 1"));
}

struct ClientCase {
    DWORD style;
    DWORD exStyle;
    int dx;  // window width minus client width, besides the scroll bar
    int dy;
    bool vscroll;
    bool hscroll;
};
class ClientAreaTest : public WndTest, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(ClientAreaTest, NonClientPartsShrinkTheClientArea) {
    const auto& c = GetParam();
    CWnd parent;
    MakeTop(parent);
    CWnd w;
    MakeChild(w, parent, 1, CRect(10, 10, 210, 110), WS_VISIBLE | c.style, nullptr, c.exStyle);
    // The vertical bar's width also serves as the horizontal bar's height below, so the cases rely
    // on both bars being equally thick.
    int sb = GetSystemMetrics(SM_CXVSCROLL);
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.Width(), 200 - c.dx - (c.vscroll ? sb : 0));
    EXPECT_EQ(client.Height(), 100 - c.dy - (c.hscroll ? sb : 0));
    CRect win;
    w.GetWindowRect(&win);
    EXPECT_EQ(win.Width(), 200);
    CPoint origin(0, 0);
    w.ClientToScreen(&origin);
    // Borders take the same on both sides, so half of the total lies before the client origin:
    // with dx = 6 the client area starts 3 pixels in. Scroll bars sit at the right and bottom and
    // do not shift the origin.
    EXPECT_EQ(origin.x - win.left, c.dx / 2);
    EXPECT_EQ(origin.y - win.top, c.dy / 2);
}

// A plain border costs 1 pixel a side and a client edge 2, and they add up: 2 + 4 = 6 for both
// together.
INSTANTIATE_TEST_SUITE_P(Styles, ClientAreaTest, ::testing::Values(
    ClientCase{0, 0, 0, 0, false, false},
    ClientCase{WS_BORDER, 0, 2, 2, false, false},
    ClientCase{0, WS_EX_CLIENTEDGE, 4, 4, false, false},
    ClientCase{WS_BORDER, WS_EX_CLIENTEDGE, 6, 6, false, false},
    ClientCase{WS_VSCROLL, 0, 0, 0, true, false},
    ClientCase{WS_VSCROLL | WS_HSCROLL | WS_BORDER, 0, 2, 2, true, true}));

TEST_F(WindowTest, MoveWindowSendsPositionChangesThenSizeAndMove) {
    RecordingWnd parent;
    MakeTop(parent);
    RecordingWnd w;
    MakeChild(w, parent, 1, CRect(0, 0, 50, 50));
    w.Clear();
    w.MoveWindow(5, 6, 70, 80);
    EXPECT_EQ(w.Messages({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
              (std::vector<UINT> {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    auto size = w.Only(WM_SIZE);
    // This child has no border or scroll bar, so the client size in WM_SIZE equals the 70 by 80
    // window size.
    EXPECT_EQ(size.back().lParam, MAKELPARAM(70, 80));
    w.Clear();
    w.MoveWindow(5, 6, 70, 80);  // no change, no WM_SIZE
    EXPECT_TRUE(w.Only(WM_SIZE).empty());
    // SWP_NOSIZE makes the two zeros after the position ignored; they do not shrink the window to
    // nothing.
    w.SetWindowPos(nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(w.Only(WM_SIZE).empty());
    // The log was last cleared before the repeated MoveWindow, so a single WM_MOVE also shows that
    // the call without a change sent none.
    ASSERT_EQ(w.Only(WM_MOVE).size(), 1u);
    EXPECT_EQ(w.Only(WM_MOVE)[0].lParam, MAKELPARAM(9, 9));
}

TEST_F(WindowTest, ShowWindowTellsTheWindowAndAnswersTheFormerState) {
    RecordingWnd w;
    MakeTop(w);
    EXPECT_FALSE(w.IsWindowVisible());
    // ShowWindow answers whether the window was visible before the call, not whether it succeeded.
    // MakeTop's default style lacks WS_VISIBLE, so the first answer is FALSE.
    EXPECT_FALSE(w.ShowWindow(SW_SHOW));
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_TRUE(w.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(w.ShowWindow(SW_SHOW));
    // Showing a window that is already shown sends no second WM_SHOWWINDOW.
    ASSERT_EQ(w.Only(WM_SHOWWINDOW).size(), 1u);
    EXPECT_TRUE(w.ShowWindow(SW_HIDE));
    EXPECT_FALSE(w.IsWindowVisible());
    EXPECT_EQ(w.Only(WM_SHOWWINDOW).back().wParam, (WPARAM)FALSE);

    // A visible child of a hidden parent is not visible.
    CWnd child;
    MakeChild(child, w, 1, CRect(0, 0, 10, 10));
    // The style bit is the child's own and stays set, while IsWindowVisible also asks the parent,
    // which was hidden above.
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(child.IsWindowVisible());
}

TEST_F(WindowTest, ShowMaximizedReportsAMaximizedSize) {
    RecordingWnd w;
    MakeTop(w);
    w.ShowWindow(SW_SHOWMAXIMIZED);
    // The window system may maximize the window only after ShowWindow has returned, so the state
    // is waited for. The short pump after it lets late size messages arrive before the last one is
    // read.
    ASSERT_TRUE(PumpUntil([&] { return w.IsZoomed() != FALSE; }));
    Pump(20);
    auto sizes = w.Only(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, (WPARAM)SIZE_MAXIMIZED);
    EXPECT_TRUE(w.GetStyle() & WS_MAXIMIZE);
}

TEST_F(WindowTest, EnableWindowKeepsItsOwnFlag) {
    RecordingWnd parent;
    MakeTop(parent);
    CWnd child;
    MakeChild(child, parent, 1, CRect(0, 0, 10, 10));
    EXPECT_FALSE(parent.EnableWindow(FALSE));  // was enabled
    EXPECT_TRUE(parent.EnableWindow(FALSE));   // was disabled
    EXPECT_FALSE(parent.IsWindowEnabled());
    EXPECT_TRUE(child.IsWindowEnabled());       // as on Windows: only its own state
    EXPECT_TRUE(parent.GetStyle() & WS_DISABLED);
    // The second EnableWindow(FALSE) changed nothing, so only the first sent WM_ENABLE.
    ASSERT_EQ(parent.Only(WM_ENABLE).size(), 1u);
    parent.EnableWindow(TRUE);
    EXPECT_TRUE(parent.IsWindowEnabled());
}

TEST_F(WindowTest, WindowLongsHoldStylesIdsAndUserData) {
    CWnd parent;
    MakeTop(parent);
    CWnd w;
    MakeChild(w, parent, 77, CRect(0, 0, 100, 100));
    EXPECT_EQ(GetWindowLong(w.m_hWnd, GWL_ID), 77);
    int value = 5;
    // A pointer needs the Ptr calls, since a LONG can be too narrow to hold an address.
    SetWindowLongPtr(w.m_hWnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&value));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(w.m_hWnd, GWL_USERDATA)), &value);
    // ModifyStyle answers TRUE only when a bit really changes, hence FALSE for the repeat.
    // SWP_FRAMECHANGED makes the window work out its client area again, which the width below
    // depends on.
    EXPECT_TRUE(w.ModifyStyle(0, WS_VSCROLL, SWP_FRAMECHANGED));
    EXPECT_FALSE(w.ModifyStyle(0, WS_VSCROLL));
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 100 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(w.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));
    w.GetClientRect(&client);
    // The client edge takes 2 pixels at the top and 2 at the bottom: 100 - 4 = 96.
    EXPECT_EQ(client.Height(), 96);
}

class FocusWnd : public RecordingWnd {
public:
    using RecordingWnd::RecordingWnd;
};

// The windows share one log, as only that can show that a loses the focus before b gets it.
TEST_F(WindowTest, FocusMovesWithKillBeforeSet) {
    std::vector<Seen> log;
    FocusWnd top(&log);
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    FocusWnd a(&log), b(&log);
    MakeChild(a, top, 1, CRect(0, 0, 10, 10));
    MakeChild(b, top, 2, CRect(20, 0, 30, 10));
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a);
    log.clear();
    EXPECT_EQ(b.SetFocus(), &a);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : log) {
        if (s.message == WM_SETFOCUS || s.message == WM_KILLFOCUS) order.push_back({s.hwnd, s.message});
    }
    std::vector<std::pair<HWND, UINT>> expected {{a.m_hWnd, WM_KILLFOCUS}, {b.m_hWnd, WM_SETFOCUS}};
    EXPECT_EQ(order, expected);
    // WM_SETFOCUS carries the window that lost the focus.
    EXPECT_EQ(b.Only(WM_SETFOCUS)[0].wParam, (WPARAM)a.m_hWnd);
    Pump(20);
    EXPECT_EQ(CWnd::GetFocus(), &b);  // Qt's own focus events agree
    b.DestroyWindow();
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
}

TEST_F(WindowTest, ScrollBarActionsArriveAsScrollMessagesWithoutMovingTheBar) {
    RecordingWnd w;
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE);
    // Positions run from 0 to 99, a page covers 10 of them and the bar starts at 5. The highest
    // position is the one that still fills the page: 99 - 10 + 1 = 90.
    SCROLLINFO si {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 5, 0};
    w.SetScrollInfo(SB_VERT, &si);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 5);
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 90);
    auto* bar = platform::detail::WidgetFromHandle(w.m_hWnd)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    w.Clear();
    // Stands in for a user's clicks on the bar. Qt would step the value by itself, so the platform
    // has to turn the action into WM_VSCROLL and keep the value at 5 until the window sets it.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    auto scrolls = w.Only(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_LINEDOWN);
    EXPECT_EQ(LOWORD(scrolls[1].wParam), SB_PAGEUP);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 5);  // the window moves it, not the bar
    EXPECT_EQ(bar->value(), 5);
    w.SetScrollPos(SB_VERT, 500);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 90);  // clamped to the last page

    // A range that fits the page needs no bar: it goes and the client area grows.
    CRect before;
    w.GetClientRect(&before);
    w.Clear();
    // 0 to 9 is ten positions and the page holds ten, so nothing is left to scroll. SIF_POS is
    // absent, so the zero position given here is ignored.
    si = SCROLLINFO {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
    w.SetScrollInfo(SB_VERT, &si);
    EXPECT_FALSE(w.GetStyle() & WS_VSCROLL);
    CRect after;
    w.GetClientRect(&after);
    EXPECT_EQ(after.Width(), before.Width() + GetSystemMetrics(SM_CXVSCROLL));
    // The outer size stays the same, but WM_SIZE reports the client area, so it must be sent when
    // the bar's space is given back.
    ASSERT_FALSE(w.Only(WM_SIZE).empty());
    EXPECT_EQ(LOWORD(w.Only(WM_SIZE).back().lParam), after.Width());
}

TEST_F(WindowTest, SystemMetricsDescribeTheScreen) {
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    RECT work;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // The work area may leave out parts of the screen, so it can be narrower but not wider.
    EXPECT_LE(work.right - work.left, GetSystemMetrics(SM_CXSCREEN));
    UINT lines = 0;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_GT(lines, 0u);
}

}  // namespace

namespace {

// A dialog's control made by the platform, then taken over by a program object.
TEST_F(WindowTest, ProgramObjectTakesOverAPlatformMadeControl) {
    CWnd dlg;
    MakeTop(dlg);
    // Created with new because the takeover below deletes it; an object on the stack would be
    // destroyed twice.
    auto* plain = new CWnd;
    HWND h = MakeChild(*plain, dlg, 1100, CRect(0, 0, 20, 20));
    // From here the object counts as the platform's, which lets a program object replace it. The
    // test must not use plain afterwards.
    platform::detail::SetPlatformOwned(h);
    RecordingWnd mine;
    EXPECT_TRUE(mine.SubclassDlgItem(1100, &dlg));  // the plain object is deleted
    EXPECT_EQ(mine.m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), &mine);
    ::SendMessage(h, WM_USER + 7, 0, 0);
    EXPECT_EQ(mine.Only(WM_USER + 7).size(), 1u);
    RecordingWnd other;
    EXPECT_FALSE(other.Attach(h));  // one program object per window

    EXPECT_EQ(mine.Detach(), h);
    EXPECT_EQ(mine.m_hWnd, nullptr);
    ASSERT_NE(CWnd::FromHandle(h), nullptr);  // the window lives on with a plain object
    ::SendMessage(h, WM_USER + 7, 0, 0);
    // The log is counted directly because Only() compares with m_hWnd, which Detach has set to
    // null, and would find nothing. The count stays at 1 since the second message went to the
    // plain object.
    EXPECT_EQ(std::count_if(mine.m_log.begin(), mine.m_log.end(), [](const Seen& s) { return s.message == WM_USER + 7; }), 1);
    // The same call failed while mine held the window; now only a plain object stands in the way,
    // and it gives place.
    EXPECT_TRUE(other.Attach(h));
    dlg.DestroyWindow();
    EXPECT_EQ(other.m_hWnd, nullptr);
}

}  // namespace
