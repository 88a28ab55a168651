// User input through the widgets: keys, characters, mouse, wheel, pre-translation, capture,
// and Qt controls under a window.
#include <QLineEdit>
#include <QPointer>

#include "platform/wm/SimInput.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/WndTestUtil.h"

namespace {

// Sends simulated keys, text, mouse and wheel input to platform windows and checks which messages
// and handler calls result. Each test builds its windows with MakeTop and MakeChild, aims input at
// an HWND, then compares the message log of a RecordingWnd, or values that a handler override
// stored, with what Windows would deliver. Logs grow for the life of a window, so tests filter by
// message or clear them before the part that counts. Later tests put a QLineEdit behind a window
// class to follow input on into Qt, and the last ones destroy or close a window from its own
// handlers.
class KeyWnd : public RecordingWnd {
public:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        // GetKeyState returns a negative value while a key is down. It has to be read here, inside
        // the handler, because Shift is up again once SimulateKeyPress returns.
        shiftDown = GetKeyState(VK_SHIFT) < 0;
        repeat = nRepCnt;
        flags = nFlags;
        RecordingWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    bool shiftDown { false };
    UINT repeat { 0 };
    UINT flags { 0 };
};

// One key press and the messages it should cause. The key-up message is not stored, since the test
// derives it from downMessage.
struct KeyCase {
    UINT vk;
    UINT mk;
    UINT downMessage;
    const char* chars;  // the WM_CHAR bytes, in order
};
class KeyTest : public WndTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, KeyReachesHandlersAsVirtualKeyAndCharacters) {
    const auto& c = GetParam();
    KeyWnd w;
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    w.SetFocus();
    // Drops what creation, showing and focusing logged, so the log holds the key press alone.
    w.Clear();
    platform::SimulateKeyPress(w.m_hWnd, c.vk, c.mk);
    std::vector<Seen> keys;
    for (const Seen& s : w.m_log) {
        // The range takes in key and character messages, the WM_SYS ones included, and leaves out
        // whatever else the press causes.
        if (s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST) keys.push_back(s);
    }
    std::string chars(c.chars);
    // One key-down, one message per character byte and one key-up. Shift+A must therefore give
    // three entries, with none for Shift itself. The assertion also guards the front, back and
    // index accesses below.
    ASSERT_EQ(keys.size(), chars.size() + 2);
    EXPECT_EQ(keys.front().message, c.downMessage);
    EXPECT_EQ(keys.front().wParam, (WPARAM)c.vk);
    EXPECT_EQ(LOWORD(keys.front().lParam), 1);  // repeat count
    for (size_t i = 0; i < chars.size(); ++i) {
        EXPECT_EQ(keys[i + 1].message, c.downMessage == WM_SYSKEYDOWN ? (UINT)WM_SYSCHAR : (UINT)WM_CHAR);
        // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended into
        // a huge WPARAM.
        EXPECT_EQ(keys[i + 1].wParam, (WPARAM)(unsigned char)chars[i]);
    }
    // Adding 1 works for both families: WM_KEYDOWN 0x100 gives WM_KEYUP 0x101, and WM_SYSKEYDOWN
    // 0x104 gives WM_SYSKEYUP 0x105.
    EXPECT_EQ(keys.back().message, c.downMessage + 1);  // the matching key-up
    EXPECT_EQ(keys.back().wParam, (WPARAM)c.vk);
    EXPECT_TRUE(keys.back().lParam & (LPARAM)0x80000000u);  // transition: released
}

// An empty string means that no character message may come. F10 is a system key even without Alt,
// Delete has no character while Backspace has one, and Ctrl+C gives byte 3, the letter's place in
// the alphabet. The two 6 keys differ in virtual key but type the same character.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::Values(
    KeyCase{VK_F1, 0, WM_KEYDOWN, ""},
    KeyCase{VK_F12, 0, WM_KEYDOWN, ""},
    KeyCase{VK_F10, 0, WM_SYSKEYDOWN, ""},
    KeyCase{VK_LEFT, 0, WM_KEYDOWN, ""},
    KeyCase{VK_DOWN, 0, WM_KEYDOWN, ""},
    KeyCase{VK_PRIOR, 0, WM_KEYDOWN, ""},
    KeyCase{VK_NEXT, 0, WM_KEYDOWN, ""},
    KeyCase{VK_HOME, 0, WM_KEYDOWN, ""},
    KeyCase{VK_END, 0, WM_KEYDOWN, ""},
    KeyCase{VK_DELETE, 0, WM_KEYDOWN, ""},
    KeyCase{VK_RETURN, 0, WM_KEYDOWN, "\r"},
    KeyCase{VK_ESCAPE, 0, WM_KEYDOWN, "\x1b"},
    KeyCase{VK_TAB, 0, WM_KEYDOWN, "\t"},
    KeyCase{VK_BACK, 0, WM_KEYDOWN, "\b"},
    KeyCase{'6', 0, WM_KEYDOWN, "6"},
    KeyCase{VK_NUMPAD6, 0, WM_KEYDOWN, "6"},
    KeyCase{'A', 0, WM_KEYDOWN, "a"},
    KeyCase{'A', MK_SHIFT, WM_KEYDOWN, "A"},
    KeyCase{'C', MK_CONTROL, WM_KEYDOWN, "\x03"},
    KeyCase{'X', MK_ALT, WM_SYSKEYDOWN, "x"},
    KeyCase{VK_OEM_PERIOD, 0, WM_KEYDOWN, "."}));

// Bit 30 is the key's previous state: a press of a key that is down already is a repeat, whatever
// the toolkit marked; the characters carry their key-down's lParam. A key released while its
// window took no input (a box was up) is up all the same.
TEST_F(WndTest, TheRepeatBitIsTheKeysPreviousState) {
    RecordingWnd w;
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    w.SetFocus();
    const struct {
        bool down;
        bool disabled;  // the window takes no input meanwhile
    } steps[] = {{true, false}, {true, false}, {true, false}, {false, false}, {true, false},
                 {true, false}, {false, true}, {true, false}, {false, false}};
    for (const auto& s : steps) {
        if (s.disabled) w.EnableWindow(FALSE);
        platform::SimulateKey(w.m_hWnd, 'A', s.down);
        // Runs after each step, so a disabled step covers exactly one key event.
        w.EnableWindow(TRUE);
    }
    // One letter per key message: D for a first press, r for a repeat, U for a release.
    std::string bits;
    LPARAM down = 0;
    for (const Seen& s : w.m_log) {
        const DWORD lp = (DWORD)s.lParam;
        if (s.message == WM_KEYDOWN) {
            bits += (lp & 0x40000000u) ? "r" : "D";
            EXPECT_EQ(LOWORD(lp), 1);
            EXPECT_FALSE(lp & 0x80000000u);
            // Kept for the WM_CHAR that follows, which has to carry the same lParam, repeat bit
            // included.
            down = s.lParam;
        } else if (s.message == WM_CHAR) {
            EXPECT_EQ(s.lParam, down);
        } else if (s.message == WM_KEYUP) {
            bits += "U";
            // A release has bit 31 set because the key goes up and bit 30 because it was down
            // before.
            EXPECT_EQ(lp & 0xC0000000u, 0xC0000000u);
        }
    }
    // The seventh step releases the key while the window is disabled, so no U is logged for it.
    // The eighth still reads D rather than r, which shows that the key state changed although no
    // message arrived.
    EXPECT_EQ(bits, "DrrUDrDU");
    // One character for each D or r: three presses before the first U, two after it and one after
    // the unseen release.
    EXPECT_EQ(w.Only(WM_CHAR).size(), 6u);
    EXPECT_GE(GetKeyState('A'), 0);
}

TEST_F(WndTest, ModifierStateIsKnownWhileAKeyIsHandled) {
    KeyWnd w;
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    platform::SimulateKeyPress(w.m_hWnd, VK_F5, MK_SHIFT);
    EXPECT_TRUE(w.shiftDown);
    // The second press, without the modifier, shows that the simulated Shift does not stay down
    // after the first.
    platform::SimulateKeyPress(w.m_hWnd, VK_F5, 0);
    EXPECT_FALSE(w.shiftDown);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WndTest, TypedChineseArrivesAsGbkBytes) {
    RecordingWnd w;
    MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    platform::SimulateText(w.m_hWnd, "行情");
    std::string got;
    // Each WM_CHAR carries one byte, so a double-byte character takes two messages and the string
    // is put together bytewise.
    for (const Seen& s : w.Only(WM_CHAR)) got += char(s.wParam);
    EXPECT_EQ(got, "行情");
    // Two characters of two bytes each. In UTF-8 the literal would have 6 bytes, so this also pins
    // the encoding the source is compiled with.
    EXPECT_EQ(got.size(), 4u);
}

// Stores the arguments of the last call to each handler. With takesWheel or takesMenu off, the
// event goes to the base class, whose default handling passes it on to the parent.
class MouseWnd : public RecordingWnd {
public:
    using RecordingWnd::RecordingWnd;
    void OnLButtonDown(UINT nFlags, CPoint point) override {
        downFlags = nFlags;
        down = point;
    }
    void OnLButtonUp(UINT nFlags, CPoint point) override {
        upFlags = nFlags;
        up = point;
    }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override {
        if (!takesWheel) return RecordingWnd::OnMouseWheel(nFlags, zDelta, pt);
        wheel = zDelta;
        wheelAt = pt;
        return TRUE;
    }
    void OnContextMenu(CWnd* pWnd, CPoint pos) override {
        if (!takesMenu) return RecordingWnd::OnContextMenu(pWnd, pos);
        menuFrom = pWnd;
        menuAt = pos;
    }
    UINT downFlags { 0 }, upFlags { 0 };
    // (-1, -1) stands for a handler that was not called; the capture test relies on it.
    CPoint down { -1, -1 }, up { -1, -1 }, wheelAt { -1, -1 }, menuAt { -1, -1 };
    short wheel { 0 };
    bool takesWheel { true }, takesMenu { true };
    CWnd* menuFrom { nullptr };
};

TEST_F(WndTest, ClickReachesHandlersInClientCoordinates) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MouseWnd w;
    // The border, client edge and scroll bar make the client area differ from the window
    // rectangle, so a mix-up of the two coordinate systems would shift the points.
    MakeChild(w, top, 1, CRect(20, 20, 220, 120), WS_VISIBLE | WS_BORDER | WS_VSCROLL, nullptr, WS_EX_CLIENTEDGE);
    platform::SimulateMouse(w.m_hWnd, WM_LBUTTONDOWN, POINT {15, 25}, MK_CONTROL);
    platform::SimulateMouse(w.m_hWnd, WM_LBUTTONUP, POINT {16, 26}, MK_CONTROL);
    EXPECT_EQ(w.down, CPoint(15, 25));
    // The simulation was given just MK_CONTROL. The button's own flag is present on the press and
    // gone on the release, since the flags describe the state after the event.
    EXPECT_EQ(w.downFlags, (UINT)(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(w.up, CPoint(16, 26));
    EXPECT_EQ(w.upFlags, (UINT)MK_CONTROL);
    // Windows asks for the hit and the cursor before a mouse message.
    auto cursor = w.Only(WM_SETCURSOR);
    ASSERT_FALSE(cursor.empty());
    // The low word is the hit-test result and the high word is the mouse message that caused the
    // query. The first entry belongs to the press.
    EXPECT_EQ(LOWORD(cursor[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(cursor[0].lParam), WM_LBUTTONDOWN);
}

TEST_F(WndTest, DoubleClicksNeedTheClassStyle) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RecordingWnd dbl, plain;
    MakeChild(dbl, top, 1, CRect(0, 0, 50, 50));  // AfxWnd has CS_DBLCLKS
    // A class registered with style 0 lacks CS_DBLCLKS, so its second press must arrive as a plain
    // WM_LBUTTONDOWN.
    MakeChild(plain, top, 2, CRect(60, 0, 110, 50), WS_VISIBLE, AfxRegisterWndClass(0));
    for (CWnd* w : {(CWnd*)&dbl, (CWnd*)&plain}) {
        platform::SimulateMouse(w->m_hWnd, WM_LBUTTONDOWN, POINT {5, 5});
        platform::SimulateMouse(w->m_hWnd, WM_LBUTTONUP, POINT {5, 5});
        platform::SimulateMouse(w->m_hWnd, WM_LBUTTONDBLCLK, POINT {5, 5});
        platform::SimulateMouse(w->m_hWnd, WM_LBUTTONUP, POINT {5, 5});
    }
    std::vector<UINT> withStyle {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    std::vector<UINT> without {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(dbl.Messages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), withStyle);
    EXPECT_EQ(plain.Messages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), without);
}

// A disabled child window is no target of the mouse: a click or a double-click on it goes to the
// nearest window around it that takes input, at that window's client point, as a dialog bar hears
// a double-click on its disabled message line. Under a disabled top window (the owner of a box)
// no window gets it.
TEST_F(WndTest, TheMouseOnADisabledChildGoesToTheWindowAroundIt) {
    // The first three values index windows and at below. NONE lies past their end, so it must be
    // tested for before either array is used.
    enum { TOP, CHILD, INNER, NONE };
    const struct {
        bool topOff, childOff, innerOff;
        int target;
    } cases[] = {
        {false, false, false, INNER}, {false, false, true, CHILD}, {false, true, false, TOP},
        {false, true, true, TOP},     {true, false, false, NONE},
    };
    for (const auto& c : cases) {
        // The three windows share one log, which keeps the order of messages across them and shows
        // which window heard each.
        std::vector<Seen> log;
        RecordingWnd top(&log), child(&log), inner(&log);
        MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        MakeChild(child, top, 1, CRect(30, 40, 230, 140));
        MakeChild(inner, child, 2, CRect(10, 10, 110, 60));
        if (c.topOff) top.EnableWindow(FALSE);
        if (c.childOff) child.EnableWindow(FALSE);
        if (c.innerOff) inner.EnableWindow(FALSE);
        log.clear();
        for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
            platform::SimulateMouse(inner.m_hWnd, m, POINT {5, 6});
        const CWnd* windows[] = {&top, &child, &inner};
        // The same screen point seen from each window: (5, 6) in inner, plus inner's offset (10,
        // 10) is (15, 16) in child, plus child's offset (30, 40) is (45, 56) in top.
        const CPoint at[] = {CPoint(45, 56), CPoint(15, 16), CPoint(5, 6)};
        std::vector<std::pair<HWND, UINT>> got, want;
        for (const Seen& s : log) {
            if (s.message != WM_LBUTTONDOWN && s.message != WM_LBUTTONDBLCLK) continue;
            got.push_back({s.hwnd, s.message});
            if (c.target != NONE) {
                EXPECT_EQ(CPoint(GET_X_LPARAM(s.lParam), GET_Y_LPARAM(s.lParam)), at[c.target]);
            }
        }
        // For NONE, want stays empty, so the comparison demands that no window heard a press.
        if (c.target != NONE)
            want = {{windows[c.target]->m_hWnd, WM_LBUTTONDOWN}, {windows[c.target]->m_hWnd, WM_LBUTTONDBLCLK}};
        EXPECT_EQ(got, want) << "case " << (&c - cases);
    }
}

TEST_F(WndTest, RightButtonUpAsksForAContextMenuThatBubblesToTheParent) {
    MouseWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MouseWnd child;
    child.takesMenu = false;
    MakeChild(child, top, 1, CRect(30, 40, 130, 140));
    platform::SimulateMouse(child.m_hWnd, WM_RBUTTONDOWN, POINT {3, 4});
    platform::SimulateMouse(child.m_hWnd, WM_RBUTTONUP, POINT {3, 4});
    CPoint screen(3, 4);
    child.ClientToScreen(&screen);
    EXPECT_EQ(top.menuAt, screen);       // screen coordinates, as Windows gives them
    EXPECT_EQ(top.menuFrom, &child);     // wParam: the window clicked
    // The child is asked first and once; its declining is what sends the message on to top.
    ASSERT_EQ(child.Only(WM_CONTEXTMENU).size(), 1u);
}

TEST_F(WndTest, WheelGivesDeltaAndScreenPointAndBubblesWhenNotTaken) {
    MouseWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MouseWnd child;
    MakeChild(child, top, 1, CRect(30, 40, 130, 140));
    // One wheel notch is 120, so this is two notches toward the user. The negative value checks
    // that the sign survives the packing into wParam.
    platform::SimulateWheel(child.m_hWnd, -240, POINT {10, 10}, MK_SHIFT);
    CPoint screen(10, 10);
    child.ClientToScreen(&screen);
    EXPECT_EQ(child.wheel, -240);
    EXPECT_EQ(child.wheelAt, screen);
    child.takesWheel = false;
    platform::SimulateWheel(child.m_hWnd, 120, POINT {10, 10});
    EXPECT_EQ(top.wheel, 120);
    auto wheel = child.Only(WM_MOUSEWHEEL);
    // The child's log has both turns, even the first, whose handler did not call the base:
    // messages are logged before the handlers decide.
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(LOWORD(wheel[0].wParam), MK_SHIFT);
}

// A parent that keeps Enter from its children, as dialogs and panels do.
class FilteringParent : public RecordingWnd {
public:
    // Returning TRUE ends the message here, with neither translation nor dispatch. The key-up is
    // filtered as well, so the child does not see a release without its press.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        seen.push_back(*pMsg);
        return (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) && pMsg->wParam == VK_RETURN;
    }
    std::vector<MSG> seen;
};

TEST_F(WndTest, PreTranslateMessageFromParentCanSwallowAKey) {
    FilteringParent top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RecordingWnd child;
    MakeChild(child, top, 1, CRect(0, 0, 50, 50));
    child.SetFocus();
    platform::SimulateKeyPress(child.m_hWnd, VK_RETURN);
    EXPECT_TRUE(child.Only(WM_KEYDOWN).empty());
    EXPECT_TRUE(child.Only(WM_CHAR).empty());  // no translation of a swallowed key
    EXPECT_TRUE(child.Only(WM_KEYUP).empty());
    ASSERT_FALSE(top.seen.empty());
    // The parent filters the message, but hwnd still names the child it was meant for.
    EXPECT_EQ(top.seen[0].hwnd, child.m_hWnd);
    EXPECT_EQ(top.seen[0].message, (UINT)WM_KEYDOWN);

    platform::SimulateKeyPress(child.m_hWnd, 'B');
    EXPECT_EQ(child.Messages({WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT> {WM_KEYDOWN, WM_CHAR, WM_KEYUP}));

    // Posted messages go through the same filter; sent ones do not.
    top.seen.clear();
    // The lParam values tell the two apart: 0 for the posted message, 1 for the sent one.
    child.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    child.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    Pump(20);
    // One key-down from B and one from SendMessage. The posted Enter was swallowed, and it is the
    // one entry in top.seen.
    ASSERT_EQ(child.Only(WM_KEYDOWN).size(), 2u);
    EXPECT_EQ(child.Only(WM_KEYDOWN)[1].lParam, 1);
    ASSERT_EQ(top.seen.size(), 1u);
}

TEST_F(WndTest, CaptureTakesTheMouseAndIsToldWhenLost) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MouseWnd a, b;
    MakeChild(a, top, 1, CRect(0, 0, 50, 50));
    MakeChild(b, top, 2, CRect(100, 0, 150, 50));
    a.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &a);
    platform::SimulateMouse(b.m_hWnd, WM_LBUTTONDOWN, POINT {5, 5});
    EXPECT_EQ(a.down, CPoint(105, 5));  // in a's coordinates, outside a
    EXPECT_EQ(b.down, CPoint(-1, -1));
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ASSERT_EQ(a.Only(WM_CAPTURECHANGED).size(), 1u);
    // lParam names the window that gains the capture, and here there is none.
    EXPECT_EQ(a.Only(WM_CAPTURECHANGED)[0].lParam, 0);
    platform::SimulateMouse(b.m_hWnd, WM_LBUTTONDOWN, POINT {5, 5});
    EXPECT_EQ(b.down, CPoint(5, 5));
}

// An edit control over a QLineEdit, the way the control classes are built.
const char* EditClass() {
    // The static initialiser registers the class on the first call; later calls just return the
    // name.
    static bool once = [] {
        platform::detail::WndClassInfo info;
        info.createWidget = [](const CREATESTRUCT& cs) -> QWidget* {
            auto* edit = new QLineEdit;
            edit->setText(platform::detail::ToQString(cs.lpszName));
            return edit;
        };
        // Returning true means the message is handled and *result holds the answer; false leaves
        // it to the default handling. The cast relies on createWidget having made a QLineEdit for
        // this class.
        info.proc = [](HWND h, UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
            auto* edit = static_cast<QLineEdit*>(platform::detail::WidgetFromHandle(h));
            if (msg == WM_SETTEXT) {
                edit->setText(platform::detail::ToQString(reinterpret_cast<const char*>(lp)));
                *result = TRUE;
                return true;
            }
            return false;
        };
        return platform::detail::RegisterWndClass("TestEdit", info);
    }();
    // EXPECT is used because a fatal ASSERT needs a function that returns void.
    EXPECT_TRUE(once);
    return "TestEdit";
}

class TestEdit : public RecordingWnd {
public:
    // Leaving out the base call is what keeps a character from the widget. Reading the text right
    // after the base call shows that the widget takes the character before the call returns.
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        if (nChar == 'x') return;  // never typed
        RecordingWnd::OnChar(nChar, nRepCnt, nFlags);
        textAfterDefault = Text();
    }
    QString Text() const { return static_cast<QLineEdit*>(platform::detail::WidgetFromHandle(m_hWnd))->text(); }
    QString textAfterDefault;
};

TEST_F(WndTest, ControlWidgetGetsInputThroughTheDefaultHandling) {
    FilteringParent top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TestEdit edit;
    MakeChild(edit, top, 1, CRect(10, 10, 200, 34), WS_VISIBLE, EditClass());
    EXPECT_EQ(CWnd::FromHandle(platform::detail::HandleFromWidget(platform::detail::WidgetFromHandle(edit.m_hWnd))), &edit);
    edit.SetFocus();
    platform::SimulateKeyPress(edit.m_hWnd, 'A');
    platform::SimulateKeyPress(edit.m_hWnd, 'X');  // its handler keeps it away
    platform::SimulateKeyPress(edit.m_hWnd, 'B');
    EXPECT_EQ(edit.Text(), QStringLiteral("ab"));
    EXPECT_EQ(edit.textAfterDefault, QStringLiteral("ab"));  // the widget took it during the default
    platform::SimulateKeyPress(edit.m_hWnd, VK_LEFT);
    // Left moved the cursor between a and b, so c lands there.
    platform::SimulateKeyPress(edit.m_hWnd, 'C');
    EXPECT_EQ(edit.Text(), QStringLiteral("acb"));
    platform::SimulateKeyPress(edit.m_hWnd, VK_RETURN);  // the parent swallows Enter
    // A, X, B, Left and C. The X counts because its character was dropped, not its key-down; Enter
    // never got this far.
    EXPECT_EQ(edit.Only(WM_KEYDOWN).size(), 5u);

    // Characters the program sends are typed too, double-byte ones as two messages.
    edit.SendMessage(WM_CHAR, 'z', 1);
    // The BYTE cast avoids sign extension, as both bytes of the character may be above 0x7F. The
    // two have to arrive in order and with no other character between them.
    edit.SendMessage(WM_CHAR, (BYTE)"行"[0], 1);
    edit.SendMessage(WM_CHAR, (BYTE)"行"[1], 1);
    EXPECT_EQ(edit.Text(), QString::fromUtf16(u"acz行b"));

    // Goes through WM_SETTEXT to the class's proc, which replaces the whole text.
    edit.SetWindowText("新");
    EXPECT_EQ(edit.Text(), QString::fromUtf16(u"新"));
}

TEST_F(WndTest, ClickOnControlReachesHandlerAndWidget) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TestEdit edit;
    MakeChild(edit, top, 1, CRect(10, 10, 200, 34), WS_VISIBLE, EditClass());
    edit.SetWindowText("abcdef");
    auto* line = static_cast<QLineEdit*>(platform::detail::WidgetFromHandle(edit.m_hWnd));
    // Starts the cursor at the far end, so that position 0 afterwards can come only from the
    // click.
    line->setCursorPosition(6);
    platform::SimulateClick(edit.m_hWnd, POINT {2, 5});
    ASSERT_EQ(edit.Only(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(edit.Only(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(2, 5));
    EXPECT_EQ(line->cursorPosition(), 0);  // the line edit placed its cursor at the click
}

}  // namespace

namespace {

// A window that goes away in the middle of its own click, as a panel's close button does.
class VanishingWnd : public CWnd {
public:
    // The flag belongs to the caller and must outlive the window, because the destructor writes
    // through the pointer.
    explicit VanishingWnd(bool* deleted) : m_deleted(deleted) {}
    ~VanishingWnd() override { *m_deleted = true; }
    // DestroyWindow leads to PostNcDestroy, which deletes this object, so no member may be touched
    // once it returns.
    void OnLButtonDown(UINT, CPoint) override { DestroyWindow(); }
    void PostNcDestroy() override { delete this; }
    bool* m_deleted;
};

TEST_F(WndTest, WindowMayDestroyItselfInsideItsInput) {
    CWnd top;
    MakeTop(top, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    bool deleted = false;
    // Must be on the heap and is not deleted by the test: the object frees itself in
    // PostNcDestroy.
    auto* w = new VanishingWnd(&deleted);
    HWND h = MakeChild(*w, top, 1, CRect(0, 0, 40, 40));
    QWidget* widget = platform::detail::WidgetFromHandle(h);
    // QPointer becomes null when the widget is deleted, which lets the test follow the widget's
    // life apart from the handle's.
    QPointer<QWidget> watch(widget);
    platform::SimulateMouse(h, WM_LBUTTONDOWN, POINT {5, 5});
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
    // The release goes to the parent, as the window that took the press no longer exists.
    platform::SimulateMouse(top.m_hWnd, WM_LBUTTONUP, POINT {5, 5});
    ASSERT_TRUE(PumpUntil([&] { return watch.isNull(); }));  // the widget goes once Qt is done with it
}

// Counts the close requests and destroys the window only when agree is set, since the destroying
// is done by the base OnClose.
class ClosingWnd : public CWnd {
public:
    void OnClose() override {
        ++asked;
        if (agree) CWnd::OnClose();
    }
    int asked { 0 };
    bool agree { false };
};

TEST_F(WndTest, ClosingTheWindowAsksOnCloseFirst) {
    ClosingWnd w;
    HWND h = MakeTop(w, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    QWidget* widget = platform::detail::WidgetFromHandle(h);
    widget->close();  // the title bar's close button
    EXPECT_EQ(w.asked, 1);
    // The first request was refused, so the handle has to stay valid even though Qt was told to
    // close the widget.
    EXPECT_TRUE(IsWindow(h));
    w.agree = true;
    widget->close();
    EXPECT_EQ(w.asked, 2);
    EXPECT_FALSE(IsWindow(h));
}

}  // namespace
