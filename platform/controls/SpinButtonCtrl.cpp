// The up-down control (class "msctls_updown32"): two arrow buttons that step a position within
// a range, ask the parent first (UDN_DELTAPOS), tell it after (WM_VSCROLL / WM_HSCROLL) and can
// show the position in a buddy window.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QWidget>

#include "platform/controls/SpinButtonCtrl.h"
#include "platform/controls/detail/ControlImpl.h"

using namespace platform::detail;

namespace {

// Draws two arrow buttons and turns presses, held buttons and the buddy's arrow keys into steps of
// one stored position. All three go through SpinW::Step, which reads the buddy's number, asks the
// parent, applies the change, writes the buddy and then reports the new position. SpinProc handles
// the program's UDM_ messages on the same fields without notifying the parent through Step. Range
// ends may be given in either order, so code that compares positions uses Min and Max, while Step
// looks at the order to find the direction. CSpinButtonCtrl wraps these messages for callers.
class SpinW;

// Up and Down in the buddy step the control (UDS_ARROWKEYS), before the buddy sees them.
class BuddyKeys : public QObject {
public:
    // The spin widget is the QObject parent, so the filter is deleted with it and m_spin cannot
    // outlive its target.
    explicit BuddyKeys(SpinW* spin);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    SpinW* m_spin;
};

class SpinW : public QWidget {
public:
    explicit SpinW(DWORD style) : m_style(style) {
        setFocusPolicy(Qt::NoFocus);
        m_repeat.setSingleShot(false);
        QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
            // The press starts the timer with 500 ms; the first timeout shortens it to 50 ms for
            // the rest of the hold. The interval is set before Step because a parent's handler may
            // destroy the control during Step, so nothing here may touch it afterwards.
            m_repeat.setInterval(50);
            Step(m_pressed);
        });
    }
    DWORD m_style;
    int m_lower { 100 };  // Windows' starting range: 100 down to 0
    int m_upper { 0 };
    int m_pos { 0 };
    // 10 or 16; SpinProc refuses other bases. It governs both how Format writes the position and
    // how BuddyValue reads it.
    int m_base { 10 };
    // Step takes its increment from the first entry. The list starts with a step of 1, and
    // UDM_SETACCEL refuses an empty one.
    std::vector<UDACCEL> m_accel {UDACCEL {0, 1}};
    // Not owned. The buddy can be destroyed before the control, so ShowInBuddy checks the handle
    // first.
    HWND m_buddy { nullptr };
    int m_pressed { 0 };  // +1 the up (right) arrow, -1 the down (left) arrow
    QTimer m_repeat;
    BuddyKeys* m_keys { nullptr };

    bool Horizontal() const { return (m_style & UDS_HORZ) != 0; }
    int Min() const { return std::min(m_lower, m_upper); }
    int Max() const { return std::max(m_lower, m_upper); }

    // Base 16 gives at least four digits, so 26 becomes 0x001A. Base 10 gets commas unless
    // UDS_NOTHOUSANDS is set; BuddyValue has to be able to read both forms back.
    CString Format(int pos) const {
        CString s;
        if (m_base == 16) {
            s.Format("0x%04X", (unsigned)pos);
            return s;
        }
        s.Format("%d", pos);
        if (m_style & UDS_NOTHOUSANDS) return s;
        // Thousands separated by commas, as the Chinese number format writes them.
        CString digits = pos < 0 ? s.Mid(1) : s;
        CString grouped;
        for (int i = 0; i < digits.GetLength(); ++i) {
            // A comma goes in wherever a multiple of three digits remains. For -1234567 the sign
            // is set aside, seven digits are left, commas fall before indexes 1 and 4, and the
            // result is -1,234,567.
            if (i > 0 && (digits.GetLength() - i) % 3 == 0) grouped += ',';
            grouped += digits[i];
        }
        return pos < 0 ? "-" + grouped : grouped;
    }

    // The buddy's number, as UDM_GETPOS reads it; false when it is not one in the range.
    bool BuddyValue(int* out) const {
        // Only a buddy that shows the number (UDS_SETBUDDYINT) is read; false leaves *out
        // untouched, so callers keep their old position.
        if (!m_buddy || !(m_style & UDS_SETBUDDYINT)) return false;
        CWnd* b = CWnd::FromHandle(m_buddy);
        if (!b) return false;
        CString t;
        b->GetWindowText(t);
        t.Remove(',');
        t.Trim();
        char* end = nullptr;
        long v = strtol(t, &end, m_base == 16 ? 16 : 10);
        // Empty text, trailing characters and numbers out of range are all refused: with a range
        // of 0 to 2000, "1,250" gives 1250, while "12a" and "2500" fail.
        if (t.IsEmpty() || (end && *end) || v < Min() || v > Max()) return false;
        *out = (int)v;
        return true;
    }

    void ShowInBuddy() {
        if (m_buddy && (m_style & UDS_SETBUDDYINT) && IsWindow(m_buddy)) ::SetWindowText(m_buddy, Format(m_pos));
    }

    // Clamps without wrapping, even with UDS_WRAP, and sends the parent no scroll message.
    void SetPos(int pos) {
        m_pos = std::clamp(pos, Min(), Max());
        ShowInBuddy();
    }

    // One step of an arrow: the parent sees the proposed change first and may refuse it.
    void Step(int arrow) {
        HWND h = HandleFromWidget(this);
        if (!h || !arrow) return;
        // The user may have typed a new number since the last step, so the step starts from the
        // text. Unreadable text leaves m_pos as the start.
        if (m_buddy && (m_style & UDS_SETBUDDYINT)) {
            int v;
            if (BuddyValue(&v)) m_pos = v;
        }
        int inc = m_accel.empty() ? 1 : (int)m_accel.front().nInc;
        NMUPDOWN nm {};
        nm.iPos = m_pos;
        // The up arrow moves towards m_upper. With the starting range of 100 down to 0 the upper
        // end is the smaller number, so arrow +1 gives a delta of -1.
        nm.iDelta = (m_upper >= m_lower ? arrow : -arrow) * inc;
        // Nothing has been changed yet except for the number taken from the buddy, so a refusal
        // needs no undoing. The handler may also rewrite iDelta, which is why it is read back from
        // nm below.
        if (NotifyParent(h, &nm.hdr, UDN_DELTAPOS)) return;
        // The parent's handler may have destroyed the control, after which no member may be used.
        if (!IsWindow(h)) return;
        int next = m_pos + nm.iDelta;
        if (next < Min() || next > Max()) {
            // Wrapping lands exactly on the other end, without carrying the excess: in 0 to 10, a
            // step of 3 from 9 makes 12 and ends at 0, not 2. Without UDS_WRAP the same step stops
            // at 10, and the parent still gets its scroll message.
            if (m_style & UDS_WRAP) next = next < Min() ? Max() : Min();
            else next = std::clamp(next, Min(), Max());
        }
        m_pos = next;
        ShowInBuddy();
        HWND parent = NotifyTarget(h);
        // Setting the buddy's text can run program code as well, so the window is checked once
        // more before the message.
        if (!parent || !IsWindow(h)) return;
        InQtCallback inCallback;
        ::SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_pos & 0xFFFF),
                      reinterpret_cast<LPARAM>(h));
    }

    // Tells the parent that the series of steps is over; sent when the button is released, not
    // after steps made with the keys.
    void EndScroll() {
        HWND h = HandleFromWidget(this);
        HWND parent = h ? NotifyTarget(h) : nullptr;
        if (!parent) return;
        InQtCallback inCallback;
        ::SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, m_pos & 0xFFFF),
                      reinterpret_cast<LPARAM>(h));
    }

    // The arrows sit over the buddy's edge; the buddy gets narrower by their width.
    void AttachBuddy(HWND buddy) {
        if (m_keys && m_buddy) {
            if (QWidget* old = WidgetFromHandle(m_buddy)) old->removeEventFilter(m_keys);
        }
        m_buddy = buddy;
        HWND h = HandleFromWidget(this);
        if (!buddy || !h) return;
        // Keys go to the widget that really has the focus, so a buddy with a focus proxy gets the
        // filter on the proxy.
        if ((m_style & UDS_ARROWKEYS) && WidgetFromHandle(buddy)) {
            if (!m_keys) m_keys = new BuddyKeys(this);
            QWidget* bw = WidgetFromHandle(buddy);
            (bw->focusProxy() ? bw->focusProxy() : bw)->installEventFilter(m_keys);
        }
        // Alignment moves both windows in the coordinates of one parent, so a buddy with a
        // different parent is attached but not moved.
        if (!(m_style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || ::GetParent(buddy) != ::GetParent(h)) return;
        CRect b;
        ::GetWindowRect(buddy, &b);
        ::ScreenToClient(::GetParent(h), reinterpret_cast<LPPOINT>(&b.left));
        ::ScreenToClient(::GetParent(h), reinterpret_cast<LPPOINT>(&b.right));
        int w = width();
        // With a buddy from 10 to 110 and a control 16 wide, right alignment makes the buddy 84
        // wide and puts the control at 94. Left alignment puts the control at 10 and moves the
        // buddy to 26. In both cases the control takes the buddy's height.
        if (m_style & UDS_ALIGNRIGHT) {
            ::SetWindowPos(buddy, nullptr, 0, 0, std::max(0, b.Width() - w), b.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::SetWindowPos(h, nullptr, b.right - w, b.top, w, b.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            ::SetWindowPos(buddy, nullptr, b.left + w, b.top, std::max(0, b.Width() - w), b.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            ::SetWindowPos(h, nullptr, b.left, b.top, w, b.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

protected:
    // Halves the control; an odd pixel goes to the down or right arrow. At a height of 21 the up
    // arrow gets 10 rows and the down arrow 11, so no row is left out when mousePressEvent tests
    // the position.
    QRect ArrowRect(int arrow) const {
        if (Horizontal()) {
            int half = width() / 2;
            return arrow > 0 ? QRect(half, 0, width() - half, height()) : QRect(0, 0, half, height());
        }
        int half = height() / 2;
        return arrow > 0 ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int arrow : {1, -1}) {
            QStyleOptionButton b;
            b.initFrom(this);
            b.rect = ArrowRect(arrow);
            b.state |= (m_pressed == arrow) ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawControl(QStyle::CE_PushButtonBevel, &b, &p, this);
            QStyleOption a;
            a.initFrom(this);
            a.rect = b.rect.adjusted(2, 2, -2, -2);
            if (m_pressed == arrow) a.rect.translate(1, 1);
            QStyle::PrimitiveElement pe = Horizontal() ? (arrow > 0 ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft)
                                                       : (arrow > 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown);
            style()->drawPrimitive(pe, &a, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !isEnabled()) return;
        m_pressed = ArrowRect(1).contains(e->position().toPoint()) ? 1 : -1;
        update();
        Step(m_pressed);
        m_repeat.start(500);
    }
    // Qt delivers the second of two quick presses as a double click; without this, fast clicking
    // would lose steps.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !m_pressed) return;
        m_repeat.stop();
        m_pressed = 0;
        update();
        EndScroll();
    }
};

BuddyKeys::BuddyKeys(SpinW* spin) : QObject(spin), m_spin(spin) {}

// A vertical control takes Up and Down, a horizontal one Left and Right; the other pair goes on to
// the buddy, for example to move its caret. Returning true keeps a used key from the buddy.
bool BuddyKeys::eventFilter(QObject*, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    int arrow = 0;
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Right) arrow = 1;
    if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Left) arrow = -1;
    if (!arrow || (m_spin->Horizontal() != (k->key() == Qt::Key_Right || k->key() == Qt::Key_Left))) return false;
    m_spin->Step(arrow);
    return true;
}

bool SpinProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<SpinW>(h);
    if (!w) return false;
    switch (message) {
    // Buddy attachment needs the window handle, which the constructor does not have yet.
    // GW_HWNDPREV gives the sibling just before this one; false lets normal WM_CREATE handling go
    // on.
    case WM_CREATE:
        if (w->m_style & UDS_AUTOBUDDY) w->AttachBuddy(::GetWindow(h, GW_HWNDPREV));
        return false;
    // Upper is in the low word and lower in the high word, both read as signed 16 bits. The
    // position is not clamped here; the next SetPos or step brings it into range.
    case UDM_SETRANGE:
        w->m_upper = (short)LOWORD(lParam);
        w->m_lower = (short)HIWORD(lParam);
        return true;
    case UDM_GETRANGE: *result = MAKELONG(w->m_upper, w->m_lower); return true;
    case UDM_SETRANGE32:
        w->m_lower = (int)(intptr_t)wParam;
        w->m_upper = (int)lParam;
        return true;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = w->m_lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = w->m_upper;
        return true;
    case UDM_SETPOS:
    case UDM_SETPOS32:
        *result = w->m_pos;
        w->SetPos(message == UDM_SETPOS ? (short)LOWORD(lParam) : (int)lParam);
        return true;
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        bool error = false;
        // Reading the position also stores what the user typed. If the text is no valid number,
        // the last good position is returned together with the error mark.
        if (w->m_buddy && (w->m_style & UDS_SETBUDDYINT)) {
            int v;
            if (w->BuddyValue(&v)) w->m_pos = v;
            else error = true;
        }
        if (message == UDM_GETPOS32) {
            if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
            *result = w->m_pos;
        } else {
            *result = MAKELONG(w->m_pos, error ? 1 : 0);
        }
        return true;
    }
    case UDM_SETBUDDY:
        *result = reinterpret_cast<LRESULT>(w->m_buddy);
        w->AttachBuddy(reinterpret_cast<HWND>(wParam));
        return true;
    case UDM_GETBUDDY: *result = reinterpret_cast<LRESULT>(w->m_buddy); return true;
    case UDM_SETACCEL: {
        auto* accel = reinterpret_cast<const UDACCEL*>(lParam);
        if (!accel || !wParam) {
            *result = FALSE;
            return true;
        }
        w->m_accel.assign(accel, accel + wParam);
        *result = TRUE;
        return true;
    }
    case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        // Copies no more than the caller has room for, but the result is the full count, so a call
        // with a null pointer asks for the size.
        for (size_t i = 0; out && i < std::min<size_t>(wParam, w->m_accel.size()); ++i) out[i] = w->m_accel[i];
        *result = (LRESULT)w->m_accel.size();
        return true;
    }
    case UDM_SETBASE:
        *result = (wParam == 10 || wParam == 16) ? w->m_base : 0;
        if (wParam == 10 || wParam == 16) w->m_base = (int)wParam;
        return true;
    case UDM_GETBASE: *result = w->m_base; return true;
    default: return false;
    }
}

QWidget* CreateSpin(const CREATESTRUCT& cs) {
    auto* w = new SpinW((DWORD)cs.style);
    ApplyClassicLook(w);
    return w;
}

const bool kSpinClass = [] {
    WndClassInfo info;
    info.createWidget = CreateSpin;
    info.proc = SpinProc;
    info.makeObject = []() -> CWnd* { return new CSpinButtonCtrl; };
    return RegisterWndClass("msctls_updown32", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::SetAccel(int nAccel, UDACCEL* pAccel) {
    return (BOOL)SendMessage(UDM_SETACCEL, (WPARAM)nAccel, reinterpret_cast<LPARAM>(pAccel));
}
UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const {
    return (UINT)::SendMessage(m_hWnd, UDM_GETACCEL, (WPARAM)nAccel, reinterpret_cast<LPARAM>(pAccel));
}
int CSpinButtonCtrl::SetBase(int nBase) { return (int)SendMessage(UDM_SETBASE, (WPARAM)nBase, 0); }
UINT CSpinButtonCtrl::GetBase() const { return (UINT)::SendMessage(m_hWnd, UDM_GETBASE, 0, 0); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr), 0)));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0))); }
// The position travels as 16 bits, so 40000 would arrive as -25536; SetPos32 carries the full int.
int CSpinButtonCtrl::SetPos(int nPos) { return (int)(short)LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0))); }
// Returns the packed value as it is: a position of -1 without an error comes back as 65535, so
// callers must cast the low word to short.
int CSpinButtonCtrl::GetPos() const { return (int)::SendMessage(m_hWnd, UDM_GETPOS, 0, 0); }
int CSpinButtonCtrl::SetPos32(int nPos) { return (int)SendMessage(UDM_SETPOS32, 0, nPos); }
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const {
    return (int)::SendMessage(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError));
}
void CSpinButtonCtrl::SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, (WPARAM)(intptr_t)nLower, nUpper); }
DWORD CSpinButtonCtrl::GetRange() const { return (DWORD)::SendMessage(m_hWnd, UDM_GETRANGE, 0, 0); }
// The casts to short bring back negative ends, which the packed DWORD holds as unsigned words.
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    DWORD r = GetRange();
    lower = (short)HIWORD(r);
    upper = (short)LOWORD(r);
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
