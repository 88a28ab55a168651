// The progress bar (class "msctls_progress32"), drawn in the classic way: a sunken well and the
// bar in blocks of the highlight colour (solid with PBS_SMOOTH).
#include <QPainter>
#include <QWidget>

#include "platform/controls/ProgressCtrl.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {


// Keeps the state of a progress bar in a Qt widget and changes it through window messages. The
// wrapper's setters and getters each send a PBM_ message; ProgressProc finds the ProgressW behind
// the handle, changes or reads its fields and puts the old or requested value in the result.
// Position changes go through SetPos, which holds m_pos inside the range, and painting works the
// bar out afresh from the same fields. The window class has to be registered before Create can
// make such a control, so a static initialiser does that.
class ProgressW : public QWidget {
public:
    explicit ProgressW(DWORD style) : m_style(style) { setFocusPolicy(Qt::NoFocus); }
    DWORD m_style;
    int m_low { 0 };
    int m_high { 100 };
    int m_pos { 0 };
    int m_step { 10 };
    // CLR_DEFAULT, here and in m_bk, stands for the system colour, which is looked up at each
    // paint rather than stored.
    COLORREF m_bar { CLR_DEFAULT };
    COLORREF m_bk { CLR_DEFAULT };

    // Limits the position to the range and returns the old one, which the messages hand back to
    // their sender. With a range of 0 to 100, SetPos(130) stores 100. The bounds are sorted first
    // because std::clamp needs its lower limit not to exceed the upper one, and a range may be set
    // as 100 to 0.
    int SetPos(int pos) {
        int old = m_pos;
        m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
        if (m_pos != old) update();
        return old;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect();
        p.setPen(SysQColor(COLOR_3DSHADOW));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn after the shadow lines, so the two corners they share, bottom left and top right,
        // take the highlight colour.
        p.setPen(SysQColor(COLOR_3DHIGHLIGHT));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        QRect in = r.adjusted(1, 1, -1, -1);
        p.fillRect(in, m_bk == CLR_DEFAULT ? SysQColor(COLOR_3DFACE) : ToQColor(m_bk));
        int span = m_high - m_low;
        // An empty range has no fraction to show, and the division below needs a span other than
        // zero; the well stays without a bar.
        if (span == 0) return;
        // A reversed range works too, since both differences turn negative: low 100, high 0 and
        // position 25 give -75 / -100 = 0.75.
        double f = std::clamp((double)(m_pos - m_low) / span, 0.0, 1.0);
        QColor bar = m_bar == CLR_DEFAULT ? SysQColor(COLOR_HIGHLIGHT) : ToQColor(m_bar);
        QRect well = in.adjusted(1, 1, -1, -1);
        bool vertical = m_style & PBS_VERTICAL;
        // Adding 0.5 rounds to the nearest pixel: a well 150 wide at 0.33 gives 49.5 + 0.5, so 50.
        int length = (int)((vertical ? well.height() : well.width()) * f + 0.5);
        if (m_style & PBS_SMOOTH) {
            // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 - length makes
            // a vertical bar end exactly on that row and grow upwards.
            if (vertical) p.fillRect(QRect(well.left(), well.bottom() + 1 - length, well.width(), length), bar);
            else p.fillRect(QRect(well.left(), well.top(), length, well.height()), bar);
            return;
        }
        // Blocks two thirds as long as the bar is thick, two pixels apart.
        int thick = vertical ? well.width() : well.height();
        int block = std::max(2, thick * 2 / 3), gap = 2;
        // A block that starts before length is drawn whole, so the bar moves on in steps. With a
        // thickness of 12 the blocks are 8 long and start at 0, 10 and 20; a length of 21 already
        // shows the third one, up to 28.
        for (int at = 0; at < length; at += block + gap) {
            // Only the end of the well cuts a block short.
            int n = std::min(block, (vertical ? well.height() : well.width()) - at);
            if (n <= 0) break;
            if (vertical) p.fillRect(QRect(well.left(), well.bottom() + 1 - at - n, well.width(), n), bar);
            else p.fillRect(QRect(well.left() + at, well.top(), n, well.height()), bar);
        }
    }
};

// Returns true when the message has been answered, with the answer in *result, and false for
// messages it doesn't know or a handle without a ProgressW. Setters store the old value in *result
// before they overwrite the field.
bool ProgressProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<ProgressW>(h);
    if (!w) return false;
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32:
        *result = MAKELONG(w->m_low, w->m_high);
        if (message == PBM_SETRANGE) {
            // The 16-bit halves are cast to short to get their sign back: -10 travels as 65526 and
            // becomes -10 again.
            w->m_low = (short)LOWORD(lParam);
            w->m_high = (short)HIWORD(lParam);
        } else {
            w->m_low = (int)(intptr_t)wParam;
            w->m_high = (int)lParam;
        }
        // The old position may lie outside the new range, so it is limited again. SetPos repaints
        // only when the position changes, but a new range alters the filled fraction even at the
        // same position, hence the separate update().
        w->SetPos(w->m_pos);
        w->update();
        return true;
    case PBM_GETRANGE:
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE {w->m_low, w->m_high};
        *result = wParam ? w->m_low : w->m_high;
        return true;
    case PBM_SETPOS: *result = w->SetPos((int)(intptr_t)wParam); return true;
    case PBM_DELTAPOS: *result = w->SetPos(w->m_pos + (int)(intptr_t)wParam); return true;
    case PBM_GETPOS: *result = w->m_pos; return true;
    case PBM_SETSTEP:
        *result = w->m_step;
        w->m_step = (int)(intptr_t)wParam;
        return true;
    case PBM_STEPIT: {
        // Past the end the bar starts over from the beginning.
        int next = w->m_pos + w->m_step;
        // The part of the step beyond the upper bound is carried over: in 0 to 100, position 95
        // with step 10 gives 105 and then 5. Landing exactly on 100 stays there until the next
        // step. A negative step doesn't wrap; SetPos stops it at the lower bound.
        if (next > std::max(w->m_low, w->m_high)) next = std::min(w->m_low, w->m_high) + (next - std::max(w->m_low, w->m_high));
        *result = w->SetPos(next);
        return true;
    }
    case PBM_SETBARCOLOR:
        *result = (LRESULT)w->m_bar;
        w->m_bar = (COLORREF)lParam;
        w->update();
        return true;
    case PBM_SETBKCOLOR:
        *result = (LRESULT)w->m_bk;
        w->m_bk = (COLORREF)lParam;
        w->update();
        return true;
    default: return false;
    }
}

QWidget* CreateProgress(const CREATESTRUCT& cs) {
    auto* w = new ProgressW((DWORD)cs.style);
    ApplyClassicLook(w);
    return w;
}

// The constant exists for its initialiser, which runs during static initialisation and ties the
// class name to the widget factory, the message handler and the wrapper object.
const bool kProgressClass = [] {
    WndClassInfo info;
    info.createWidget = CreateProgress;
    info.proc = ProgressProc;
    info.makeObject = []() -> CWnd* { return new CProgressCtrl; };
    return RegisterWndClass("msctls_progress32", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
void CProgressCtrl::SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, (WPARAM)(intptr_t)nLower, nUpper); }
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    // Starts at zero, so both results are 0 if no control fills the structure in.
    PBRANGE r {};
    ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
    nLower = r.iLow;
    nUpper = r.iHigh;
}
int CProgressCtrl::GetPos() const { return (int)::SendMessage(m_hWnd, PBM_GETPOS, 0, 0); }
int CProgressCtrl::SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)(intptr_t)nPos, 0); }
int CProgressCtrl::OffsetPos(int nPos) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)(intptr_t)nPos, 0); }
int CProgressCtrl::SetStep(int nStep) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)(intptr_t)nStep, 0); }
int CProgressCtrl::StepIt() { return (int)SendMessage(PBM_STEPIT, 0, 0); }
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)clrBar); }
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, (LPARAM)clrNew); }
