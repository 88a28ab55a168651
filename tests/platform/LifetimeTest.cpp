// Windows that end inside their own handlers, and device contexts kept across a resize or the
// window's end: the platform must not touch what the window left behind.
#include <QApplication>
#include <QImage>

#include "platform/core/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"

namespace {

// Destroys itself the first time it gets `m_endOn`.
class SelfEndingWnd : public CWnd {
public:
    // Starts unarmed, so that messages sent while the window is being created do not end it before
    // its maker has the handle.
    explicit SelfEndingWnd(UINT endOn) : m_endOn(endOn) {}
    // Disarms before it destroys, since DestroyWindow sends messages of its own that come back in
    // here and could include the awaited one. It then returns without the base class, which would
    // otherwise work on a window that has just gone.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == m_endOn && m_armed) {
            m_armed = false;
            ended = true;
            DestroyWindow();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // To be called once the window exists and its creation messages have been handled.
    void Arm() { m_armed = true; }
    // Tells an end from the awaited message apart from a window that went for some other reason.
    bool ended { false };

private:
    UINT m_endOn;
    bool m_armed { false };
};

// What is done to the window while it waits to end.
enum class Action { Show, ShowMaximized, Hide, Move, Resize, ShowByPos, FocusAndReparent, Restyle, Paint, Timer, Focus, Disable };

// One pairing of a message to end on with the action that must bring it about; child chooses
// between a child of the test's parent window and a top-level window.
struct EndCase {
    const char* name;
    UINT endOn;
    Action action;
    bool child;
};

// WndTest already brings the gtest base class, so the parameter comes through WithParamInterface;
// TestWithParam would add that base a second time.
class EndInsideHandlerTest : public WndTest, public ::testing::WithParamInterface<EndCase> {};

// Runs the action; the window ends inside it (or in the pumping after it).
void RunAction(Action action, HWND h, CWnd& other) {
    switch (action) {
    case Action::Show: ShowWindow(h, SW_SHOW); break;
    case Action::ShowMaximized: ShowWindow(h, SW_SHOWMAXIMIZED); break;
    case Action::Hide: ShowWindow(h, SW_HIDE); break;
    // SWP_NOSIZE makes the zero width and height count for nothing, so this is a move alone.
    case Action::Move: SetWindowPos(h, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER); break;
    // Position and size both differ from those the window was made with, so neither part of the
    // change can be skipped as already done.
    case Action::Resize: MoveWindow(h, 10, 10, 123, 77, TRUE); break;
    case Action::ShowByPos: SetWindowPos(h, HWND_TOP, 15, 16, 200, 150, SWP_SHOWWINDOW); break;
    case Action::FocusAndReparent:
        // The focus has to have arrived before the parent changes, or there would be no focus to
        // lose and no WM_KILLFOCUS.
        SetFocus(h);
        // The toolkit's focus comes with the window system's activation of the parent.
        platform::PumpUntil([h] { return QApplication::focusWidget() == platform::detail::WidgetFromHandle(h); }, 2000);
        SetParent(h, other.m_hWnd);  // the focus leaves the widget as it moves
        break;
    // A scroll bar and a border take room from the client area, which is what brings the WM_SIZE
    // awaited by ChildSizeOnRestyle.
    case Action::Restyle: SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_VSCROLL | WS_BORDER); break;
    case Action::Paint:
        // TRUE asks for the background to be erased as well, which ChildEraseOnPaint waits for.
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
        break;
    case Action::Timer:
        SetTimer(h, 5, 10, nullptr);
        // Stops as soon as the handle is dead; the 2000 limits the wait if the timer message does
        // not come.
        platform::PumpUntil([h] { return !IsWindow(h); }, 2000);
        break;
    case Action::Focus: SetFocus(h); break;
    case Action::Disable: EnableWindow(h, FALSE); break;
    }
}

TEST_P(EndInsideHandlerTest, TheCallReturnsAndTheHandleIsDead) {
    const EndCase& c = GetParam();
    CWnd parent;
    MakeTop(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CWnd other;
    MakeTop(other, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, CRect(600, 100, 900, 400));
    SelfEndingWnd w(c.endOn);
    // A window that is to be shown starts hidden, and the others start visible; showing one that
    // is already visible would change nothing and send no WM_SHOWWINDOW.
    HWND h = c.child ? MakeChild(w, parent, 7, CRect(5, 5, 105, 85), c.action == Action::Show ? 0 : WS_VISIBLE)
                     : MakeTop(w, WS_OVERLAPPEDWINDOW | (c.action == Action::Show || c.action == Action::ShowMaximized ? 0 : WS_VISIBLE));
    ASSERT_TRUE(IsWindow(h));
    // Lets messages left over from creation go by before arming, so that the end comes from the
    // action under test.
    Pump(10);
    w.Arm();
    RunAction(c.action, h, other);
    Pump(10);
    EXPECT_TRUE(w.ended) << c.name;
    // The handle must be dead, the object must have let go of it, and the parent must have
    // outlived the child. In ChildSizeOnResize, for example, a child of 100 by 80 is sized to 123
    // by 77, gets WM_SIZE and destroys itself while MoveWindow still has to return.
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindow(parent.m_hWnd));
}

INSTANTIATE_TEST_SUITE_P(Handlers, EndInsideHandlerTest, ::testing::Values(
    EndCase{"TopMoveOnShow", WM_MOVE, Action::Show, false},
    EndCase{"TopSizeOnMaximize", WM_SIZE, Action::ShowMaximized, false},
    EndCase{"TopMoveOnMaximize", WM_MOVE, Action::ShowMaximized, false},
    EndCase{"TopShowWindow", WM_SHOWWINDOW, Action::Show, false},
    EndCase{"TopActivateOnShow", WM_ACTIVATE, Action::Show, false},
    EndCase{"ChildShowWindow", WM_SHOWWINDOW, Action::Show, true},
    EndCase{"ChildShowWindowOnHide", WM_SHOWWINDOW, Action::Hide, true},
    EndCase{"ChildMoveOnMove", WM_MOVE, Action::Move, true},
    EndCase{"ChildSizeOnResize", WM_SIZE, Action::Resize, true},
    EndCase{"ChildPosChanging", WM_WINDOWPOSCHANGING, Action::Resize, true},
    EndCase{"ChildPosChanged", WM_WINDOWPOSCHANGED, Action::ShowByPos, true},
    EndCase{"TopMoveOnMove", WM_MOVE, Action::Move, false},
    EndCase{"TopSizeOnResize", WM_SIZE, Action::Resize, false},
    EndCase{"ChildKillFocusOnReparent", WM_KILLFOCUS, Action::FocusAndReparent, true},
    EndCase{"ChildSizeOnRestyle", WM_SIZE, Action::Restyle, true},
    EndCase{"ChildPaint", WM_PAINT, Action::Paint, true},
    EndCase{"TopPaint", WM_PAINT, Action::Paint, false},
    EndCase{"ChildEraseOnPaint", WM_ERASEBKGND, Action::Paint, true},
    EndCase{"ChildTimer", WM_TIMER, Action::Timer, true},
    EndCase{"TopTimer", WM_TIMER, Action::Timer, false},
    EndCase{"ChildSetFocus", WM_SETFOCUS, Action::Focus, true},
    EndCase{"ChildEnable", WM_ENABLE, Action::Disable, true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// ---- Device contexts kept across the window's changes -------------------------------------

class KeptDCTest : public WndTest {
protected:
    // Asks for the surface anew on each call, as a resize can replace it; h must be a live window
    // with a surface.
    QColor SurfaceAt(HWND h, int x, int y) { return platform::detail::GetClientSurface(h)->pixelColor(x, y); }
};

TEST_F(KeptDCTest, ClientDCDrawsOnTheNewSurfaceAfterAResize) {
    CWnd w;
    // A popup without a frame, so client and window sizes agree: 300 by 200 here, and after the
    // first resize the last pixel is (99, 59).
    HWND h = MakeTop(w, WS_POPUP | WS_VISIBLE, 0, nullptr, CRect(50, 50, 350, 250));
    CClientDC dc(&w);
    MoveWindow(h, 50, 50, 100, 60, TRUE);  // smaller: the old clip would run past the new image
    dc.FillSolidRect(0, 0, 300, 200, RGB(255, 0, 0));
    EXPECT_EQ(SurfaceAt(h, 99, 59), QColor(255, 0, 0));
    MoveWindow(h, 50, 50, 400, 300, TRUE);  // larger: all of the new image can be drawn on
    dc.FillSolidRect(0, 0, 400, 300, RGB(0, 0, 255));
    EXPECT_EQ(SurfaceAt(h, 399, 299), QColor(0, 0, 255));
}

TEST_F(KeptDCTest, ClientDCOfADestroyedWindowDrawsNothing) {
    // On the heap, so that the window can go while the device context taken from it is still held.
    auto* w = new CWnd;
    HWND h = MakeTop(*w, WS_POPUP | WS_VISIBLE, 0, nullptr, CRect(50, 50, 350, 250));
    HDC hdc = ::GetDC(h);
    ASSERT_NE(hdc, nullptr);
    delete w;  // the window goes with its object
    ASSERT_FALSE(IsWindow(h));
    CDC* same = CDC::FromHandle(hdc);
    ASSERT_NE(same, nullptr);
    // Nothing is left to compare here; the test is that these calls return without reaching for
    // the surface that went with the window.
    same->FillSolidRect(0, 0, 300, 200, RGB(255, 0, 0));
    same->MoveTo(0, 0);
    same->LineTo(300, 200);
    same->TextOut(5, 5, "text");
    // The context must still be given back properly, although its window is dead.
    EXPECT_EQ(ReleaseDC(h, hdc), 1);
}

// Resizes its own window from inside WM_PAINT, then paints on with the same DC.
class ResizingPainter : public CWnd {
public:
    void OnPaint() override {
        CPaintDC dc(this);
        // Cleared before the resize, because the resize can lead to another paint, which must not
        // shrink the window again.
        if (shrink) {
            shrink = false;
            MoveWindow(0, 0, 40, 30);
        }
        // Larger than the window was before or after, so the fill has to be clipped to the surface
        // of 40 by 30 that is current now, not to the one the paint began with.
        dc.FillSolidRect(0, 0, 400, 300, RGB(0, 128, 0));
        painted = true;
    }
    bool shrink { true };
    bool painted { false };
};

TEST_F(KeptDCTest, PaintDCFollowsAResizeInsideThePaint) {
    ResizingPainter w;
    HWND h = MakeTop(w, WS_POPUP | WS_VISIBLE, 0, nullptr, CRect(50, 50, 350, 250));
    ASSERT_TRUE(PumpUntil([&] { return w.painted; }));
    // (39, 29) is the last pixel of the shrunken window, so green there shows that the fill
    // reached the new surface to its edge.
    EXPECT_EQ(SurfaceAt(h, 39, 29), QColor(0, 128, 0));
}

}  // namespace
