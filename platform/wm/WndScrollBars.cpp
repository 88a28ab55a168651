// The scroll bars of windows with WS_HSCROLL/WS_VSCROLL: Qt scroll bars in the non-client
// area that keep the SCROLLINFO of the window. As on Windows a bar does not move by itself:
// the user's actions arrive as WM_HSCROLL/WM_VSCROLL with SB_ codes and the window sets the
// new position.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/wm/detail/ScrollAction.h"
#include "platform/wm/detail/WndData.h"

namespace platform::detail {
namespace {

// Keeps one SCROLLINFO per bar as the truth and makes the Qt bars follow it. User actions go from
// the bar through OnBarAction to the window procedure, whose handler is expected to answer with
// SetScrollInfo or SetScrollPos; these store the values, and SyncScrollBar copies them to the bar.
// Bar 0 is horizontal and 1 vertical, matching SB_HORZ and SB_VERT, so the API's bar number
// indexes the arrays directly. Showing or hiding a bar changes the window style and lays out the
// frame again, which can run window handlers, so WndData is looked up again from the handle
// afterwards.
const DWORD kBarStyle[2] = {WS_HSCROLL, WS_VSCROLL};

// Windows hides a bar whose range has nothing to scroll.
bool NeedsBar(const SCROLLINFO& si) {
    if (si.nMax <= si.nMin) return false;
    // With a range of 0 to 99, a page of 99 still needs a bar and a page of 100 does not, as it
    // covers all 100 units. A page of 0 means none was given, so a range that isn't empty is
    // enough.
    return si.nPage == 0 || (int)si.nPage <= si.nMax - si.nMin;
}

// The position travels in the high 16 bits, so 70000 arrives as 4464. A handler with a longer
// range has to read nTrackPos through GetScrollInfo, where it is whole.
void SendScroll(HWND h, int bar, int code, int pos) {
    CallProc(h, bar ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos & 0xFFFF), 0);
}

// Sends SB_ENDSCROLL after the bar has handled a button release, as the end of Windows'
// tracking loop does.
class BarReleaseFilter : public QObject {
public:
    BarReleaseFilter(HWND h, int bar, QObject* parent) : QObject(parent), m_hwnd(h), m_bar(bar) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The release is sent to the bar a second time from within the filter; m_inRelease lets
        // that inner pass through to the bar.
        if (e->type() != QEvent::MouseButtonRelease || m_inRelease) return false;
        InQtCallback inCallback;
        m_inRelease = true;
        QCoreApplication::sendEvent(o, e);
        m_inRelease = false;
        // Tracking ends before SB_ENDSCROLL goes out, so a position set by its handler reaches the
        // thumb again.
        if (WndData* d = Data(m_hwnd)) {
            d->tracking[m_bar] = false;
            SendScroll(m_hwnd, m_bar, SB_ENDSCROLL, 0);
        }
        // The bar has already had the event, so the outer delivery stops here.
        return true;
    }

private:
    HWND m_hwnd;
    int m_bar;
    bool m_inRelease { false };
};

// Qt emits actionTriggered after moving the slider position but before changing the value. Setting
// the slider position back to the value therefore cancels the move, and the bar waits for the
// window to set a new one.
void OnBarAction(HWND h, int bar, QScrollBar* sb, int action) {
    WndData* d = Data(h);
    if (!d) return;
    InQtCallback inCallback;
    int code = ScrollCodeFromAction(sb, action);
    if (code < 0) return;
    int pos = 0;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) d->scroll[bar].nTrackPos = pos = sb->sliderPosition();
    // Set before the message is sent: during it, GetScrollInfo must report the drag position and
    // SyncScrollBar must leave the thumb alone.
    d->tracking[bar] = code == SB_THUMBTRACK;
    // The thumb follows the mouse while dragged; otherwise the window decides the position.
    if (code != SB_THUMBTRACK) sb->setSliderPosition(sb->value());
    SendScroll(h, bar, code, pos);
}

// Returns the existing bar, or null while the window has no widget. Placing a new bar is left to
// LayoutNonClient.
QScrollBar* EnsureBar(WndData* d, int bar) {
    if (d->bars[bar] || !d->widget) return d->bars[bar];
    auto* sb = new QScrollBar(bar ? Qt::Vertical : Qt::Horizontal, d->widget);
    sb->setFocusPolicy(Qt::NoFocus);
    sb->setTracking(false);
    // The connection and the filter hold the handle, not the WndData, and look it up at each
    // event. Both go with the bar.
    HWND h = d->hwnd;
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb,
                     [h, bar, sb](int action) { OnBarAction(h, bar, sb, action); });
    sb->installEventFilter(new BarReleaseFilter(h, bar, sb));
    // Stored before the sync, which finds the bar through this array.
    d->bars[bar] = sb;
    SyncScrollBar(d, bar);
    return sb;
}

void ShowBar(HWND h, int bar, bool show) {
    WndData* d = Data(h);
    if (!d) return;
    DWORD old = d->style;
    if (show) d->style |= kBarStyle[bar];
    else d->style &= ~kBarStyle[bar];
    // An unchanged style ends here, so repeated range updates cost no layout.
    if (old == d->style) return;
    if (show) EnsureBar(d, bar);
    LayoutNonClient(h);
    if ((d = Data(h)) && d->widget) d->widget->update();
}

}  // namespace

void CreateScrollBars(WndData* d) {
    for (int bar = 0; bar < 2; ++bar) {
        if (d->style & kBarStyle[bar]) EnsureBar(d, bar);
    }
}

void SyncScrollBar(WndData* d, int bar) {
    QScrollBar* sb = d->bars[bar];
    if (!sb) return;
    const SCROLLINFO& si = d->scroll[bar];
    QSignalBlocker block(sb);
    sb->setRange(si.nMin, ScrollMaxPos(si));
    sb->setPageStep(std::max<int>(1, (int)si.nPage));
    sb->setSingleStep(1);
    // During a drag the thumb stays under the mouse, even if the handler sets another position;
    // that one is kept in the SCROLLINFO.
    if (!d->tracking[bar]) sb->setValue(si.nPos);
    sb->setEnabled(!d->scrollDisabled[bar] && NeedsBar(si));
}

void LayoutNonClient(HWND h) {
    WndData* d = Data(h);
    if (!d || !d->widget) return;
    if (d->selfDrawn) {
        int ext = ScrollBarExtent();
        QRect client = ClientAreaOf(d);
        for (int bar = 0; bar < 2; ++bar) {
            QScrollBar* sb = d->bars[bar];
            bool shown = d->style & kBarStyle[bar];
            if (shown && !sb) sb = EnsureBar(d, bar);
            if (!sb) continue;
            if (shown) {
                // QRect's right() is the last column inside: a client 200 wide at x 0 ends at 199,
                // and the bar starts at 200.
                if (bar) sb->setGeometry(client.right() + 1, client.top(), ext, client.height());
                else sb->setGeometry(client.left(), client.bottom() + 1, client.width(), ext);
                sb->raise();
                sb->show();
            } else {
                sb->hide();
            }
        }
        // Child windows keep their client coordinates when the frame around the client changes.
        QPoint origin = ClientOrigin(d);
        // If the origin goes from (0,0) to (2,2), a child widget at (10,10) moves to (12,12) and
        // keeps its client position (10,10). The new origin is recorded before the moves, so a
        // layout entered from one of them doesn't shift the children twice.
        if (origin != d->appliedOrigin) {
            QPoint delta = origin - d->appliedOrigin;
            d->appliedOrigin = origin;
            for (HWND c : Children(h)) {
                if (WndData* cd = Data(c); cd && cd->widget) cd->widget->move(cd->widget->pos() + delta);
            }
            if (!(d = Data(h))) return;  // a child's WM_MOVE may have ended it
        }
    }
    if (!d->deferReport) ReportGeometry(h);
}

}  // namespace platform::detail

using namespace platform::detail;

int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
    if (!lpsi) return 0;
    if (nBar == SB_CTL) return (int)SendMessage(hWnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi));
    WndData* d = Data(hWnd);
    if (!d || (nBar != SB_HORZ && nBar != SB_VERT)) return 0;
    SCROLLINFO& si = d->scroll[nBar];
    if (lpsi->fMask & SIF_RANGE) {
        si.nMin = lpsi->nMin;
        si.nMax = lpsi->nMax;
    }
    if (lpsi->fMask & SIF_PAGE) si.nPage = lpsi->nPage;
    // A page larger than the range is cut to it: 150 over 0 to 99 becomes 100. This also runs when
    // only the range shrinks.
    if ((lpsi->fMask & (SIF_RANGE | SIF_PAGE)) && si.nMax >= si.nMin)
        si.nPage = std::min<UINT>(si.nPage, (UINT)(si.nMax - si.nMin + 1));
    if (lpsi->fMask & SIF_POS) si.nPos = lpsi->nPos;
    // Applies whatever the mask, so a smaller range or larger page can pull the old position back.
    si.nPos = std::clamp(si.nPos, si.nMin, ScrollMaxPos(si));
    if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool need = NeedsBar(si);
        // With this flag a visible bar with nothing to scroll stays, greyed; a hidden one isn't
        // brought up for it. Without the flag, need alone decides visibility.
        if (lpsi->fMask & SIF_DISABLENOSCROLL) {
            d->scrollDisabled[nBar] = !need;
            if (need || (d->style & kBarStyle[nBar])) ShowBar(hWnd, nBar, true);
        } else {
            d->scrollDisabled[nBar] = false;
            ShowBar(hWnd, nBar, need);
        }
        // The layout may have ended the window; `si` points into its data and isn't used past
        // here.
        d = Data(hWnd);
        if (!d) return 0;
    }
    SyncScrollBar(d, nBar);
    return d->scroll[nBar].nPos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi) {
    if (!lpsi) return FALSE;
    if (nBar == SB_CTL) return (BOOL)SendMessage(hWnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi));
    WndData* d = Data(hWnd);
    if (!d || (nBar != SB_HORZ && nBar != SB_VERT)) return FALSE;
    const SCROLLINFO& si = d->scroll[nBar];
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = si.nMin;
        lpsi->nMax = si.nMax;
    }
    if (lpsi->fMask & SIF_PAGE) lpsi->nPage = si.nPage;
    if (lpsi->fMask & SIF_POS) lpsi->nPos = si.nPos;
    // Outside a drag the track position is simply the current one.
    if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = d->tracking[nBar] ? si.nTrackPos : si.nPos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    if (nBar == SB_CTL) return (int)SendMessage(hWnd, SBM_SETPOS, (WPARAM)nPos, bRedraw);
    WndData* d = Data(hWnd);
    if (!d || (nBar != SB_HORZ && nBar != SB_VERT)) return 0;
    int old = d->scroll[nBar].nPos;
    SCROLLINFO si {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return old;
}

int GetScrollPos(HWND hWnd, int nBar) {
    if (nBar == SB_CTL) return (int)SendMessage(hWnd, SBM_GETPOS, 0, 0);
    WndData* d = Data(hWnd);
    if (!d || (nBar != SB_HORZ && nBar != SB_VERT)) return 0;
    return d->scroll[nBar].nPos;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    if (nBar == SB_CTL) {
        SendMessage(hWnd, bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, (WPARAM)nMinPos, nMaxPos);
        return TRUE;
    }
    // Without SIF_DISABLENOSCROLL in the mask, an empty range such as 0 to 0 hides the bar.
    SCROLLINFO si {sizeof(SCROLLINFO), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    if (!Data(hWnd)) return FALSE;
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
    if (nBar == SB_CTL) {
        SendMessage(hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
        return TRUE;
    }
    WndData* d = Data(hWnd);
    if (!d || (nBar != SB_HORZ && nBar != SB_VERT)) return FALSE;
    if (lpMinPos) *lpMinPos = d->scroll[nBar].nMin;
    if (lpMaxPos) *lpMaxPos = d->scroll[nBar].nMax;
    return TRUE;
}

// Shows a bar even with nothing to scroll, though disabled; the next range or page change decides
// its visibility anew.
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    if (wBar == SB_CTL) return ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE), TRUE;
    WndData* d = Data(hWnd);
    if (!d || !d->selfDrawn) return FALSE;
    if (wBar == SB_HORZ || wBar == SB_BOTH) ShowBar(hWnd, SB_HORZ, bShow);
    if (wBar == SB_VERT || wBar == SB_BOTH) ShowBar(hWnd, SB_VERT, bShow);
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
    if (wSBflags == SB_CTL) return (BOOL)SendMessage(hWnd, SBM_ENABLE_ARROWS, wArrows, 0);
    WndData* d = Data(hWnd);
    if (!d) return FALSE;
    for (int bar = 0; bar < 2; ++bar) {
        if (wSBflags != SB_BOTH && (int)wSBflags != bar) continue;
        // Disabling a single arrow leaves the whole bar enabled. SyncScrollBar still greys a bar
        // that has nothing to scroll.
        d->scrollDisabled[bar] = wArrows == ESB_DISABLE_BOTH;
        SyncScrollBar(d, bar);
    }
    return TRUE;
}
