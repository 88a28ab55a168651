// The tab control (class "SysTabControl32"): a QTabBar along the top (or bottom) of the control
// and a framed display area under it, where the program puts its pages as child windows.
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QWidget>

#include "platform/controls/TabCtrl.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {

// Wraps a QTabBar in a window that speaks the tab control's message protocol. CTabCtrl turns its
// calls into TCM_ messages, TabProc carries them out on the bar inside a TabW, and TabW places the
// bar and draws the frame of the page area. User input goes the other way: TabBarW asks the parent
// through AskChange before Qt moves the tab, and the currentChanged handler set up in CreateTab
// reports the move afterwards. Both stay silent while m_quiet is non-zero, which is how changes
// made by the program are kept from the parent. Whatever alters the bar's height has to be
// followed by Layout, since no Qt layout manages the bar.
class TabW;

// QTabBar signals a tab change only after it has happened, so the input handlers are overridden to
// put the question to the parent first.
class TabBarW : public QTabBar {
public:
    explicit TabBarW(TabW* owner);
    // A zero component leaves that dimension to Qt's own size hint.
    CSize m_fixed {0, 0};
    int m_minWidth { 0 };
    QSize m_padding {6, 3};

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // QTabBar would switch tabs on the wheel without passing through AskChange. Ignoring the event
    // also lets it travel on to the parent widget.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    // Starts from Qt's hint and overrides it step by step. With a hint of 40x20, m_fixed (60, 0)
    // and m_minWidth 80, the width goes 40, 60, 80 and the height stays 20.
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        if (m_fixed.cx > 0) s.setWidth(m_fixed.cx);
        if (m_fixed.cy > 0) s.setHeight(m_fixed.cy);
        // Applied last, so the minimum also wins over a smaller fixed width.
        s.setWidth(std::max(s.width(), m_minWidth));
        return s;
    }

private:
    TabW* m_owner;
};

// The outer widget is the one the window handle stands for; the bar is its child and is deleted
// with it by Qt.
class TabW : public QWidget {
public:
    explicit TabW(DWORD style) : m_style(style), m_bar(new TabBarW(this)) {
        setFocusPolicy(Qt::NoFocus);
        m_bar->setDrawBase(false);
        // Keeps tabs at the width tabSizeHint gives instead of stretching them over the bar.
        m_bar->setExpanding(false);
        m_bar->setUsesScrollButtons(!(style & TCS_MULTILINE));
        m_bar->setShape((style & TCS_BOTTOM) ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
        m_bar->setFocusPolicy((style & TCS_FOCUSNEVER) ? Qt::NoFocus : Qt::StrongFocus);
        // Focus given to the control lands on the bar, which handles the keys; the outer widget
        // takes none itself.
        setFocusProxy(m_bar);
    }
    DWORD m_style;
    TabBarW* m_bar;
    // Non-zero while TabProc changes tabs for the program; held through QuietScope so that each
    // early exit restores it.
    int m_quiet { 0 };

    // An empty bar has no useful size hint, so the height is estimated from the font; the display
    // area then keeps room for tabs before the first one is inserted.
    int BarHeight() const { return m_bar->count() ? m_bar->sizeHint().height() : m_bar->fontMetrics().height() + 8; }
    void Layout() {
        int h = BarHeight();
        m_bar->setGeometry((m_style & TCS_BOTTOM) ? QRect(0, height() - h, width(), h) : QRect(0, 0, width(), h));
    }
    // The display area of a window rectangle (larger: the other way round).
    QRect Display(QRect r, bool larger) const {
        // With a 20 pixel bar on top, the margins are 2, 22, 2, 2: a 200x100 rectangle at (0, 0)
        // becomes 196x76 at (2, 22). Adding the same margins gives the exact inverse.
        int h = BarHeight();
        QMargins m(2, (m_style & TCS_BOTTOM) ? 2 : h + 2, 2, (m_style & TCS_BOTTOM) ? h + 2 : 2);
        return larger ? r.marginsAdded(m) : r.marginsRemoved(m);
    }
    // TCN_SELCHANGING: a non-zero answer keeps the current tab.
    bool AskChange() {
        HWND h = HandleFromWidget(this);
        // Without a window there is nobody to ask, and a change by the program needs no
        // permission, so both count as consent.
        if (!h || m_quiet) return true;
        NMHDR hdr {};
        return NotifyParent(h, &hdr, TCN_SELCHANGING) == 0;
    }

protected:
    void resizeEvent(QResizeEvent*) override { Layout(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionTabWidgetFrame f;
        f.initFrom(this);
        // Widening by 2 undoes the fixed inset of Display, so the frame fills all the space beside
        // the bar. For a 200x100 control with a 20 pixel bar on top this is 200x80 at (0, 20).
        f.rect = Display(rect(), false).adjusted(-2, -2, 2, 2);
        p.fillRect(f.rect, ToQColor(GetSysColor(COLOR_3DFACE)));
        // Shape and size of the bar tell the style on which side the tabs join the frame.
        f.shape = m_bar->shape();
        f.tabBarSize = m_bar->size();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &f, &p, this);
    }
};

TabBarW::TabBarW(TabW* owner) : QTabBar(owner), m_owner(owner) {}

void TabBarW::mousePressEvent(QMouseEvent* e) {
    int at = tabAt(e->position().toPoint());
    // Only a left press on a different tab asks. Returning before the base class sees the press is
    // what keeps the old tab after a refusal.
    if (e->button() == Qt::LeftButton && at >= 0 && at != currentIndex() && !m_owner->AskChange()) return;
    if (e->button() == Qt::LeftButton) QTabBar::mousePressEvent(e);
}

void TabBarW::mouseReleaseEvent(QMouseEvent* e) {
    // The base handler runs first, so any tab change it makes is reported before the click. The
    // notification does not depend on hitting a tab.
    Qt::MouseButton button = e->button();
    QTabBar::mouseReleaseEvent(e);
    HWND h = HandleFromWidget(m_owner);
    NMHDR hdr {};
    if (h && button == Qt::LeftButton) NotifyParent(h, &hdr, NM_CLICK);
    else if (h && button == Qt::RightButton) NotifyParent(h, &hdr, NM_RCLICK);
}

void TabBarW::keyPressEvent(QKeyEvent* e) {
    bool moves = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End;
    // The question has to come before the base call, which moves the tab at once. Other keys go
    // straight through.
    if (moves && !m_owner->AskChange()) return;
    QTabBar::keyPressEvent(e);
}

// Returning true means the message is answered in *result; false leaves further handling to the
// caller, even where some work was done here, as for WM_SETFONT.
bool TabProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<TabW>(h);
    if (!w) return false;
    QTabBar* bar = w->m_bar;
    // Taken once before the message is carried out, so valid() tests against the old count and
    // must not be used after tabs were added or removed.
    int n = bar->count();
    auto valid = [&](intptr_t i) { return i >= 0 && i < n; };
    switch (message) {
    // The user's mouse and keys reach the inner bar, not the outer widget, so the bar is the one
    // tied to this handle.
    case WM_NCCREATE: RouteInput(bar, h); return false;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_SETFONT:
        ApplyFont(w, reinterpret_cast<HFONT>(wParam));
        ApplyFont(bar, reinterpret_cast<HFONT>(wParam));
        // The bar's height follows its font.
        w->Layout();
        return false;
    case WM_KEYDOWN: {
        // The header comes first, so the pointer handed to NotifyParent is also the address of the
        // whole structure and the parent can read the key behind it.
        struct {
            NMHDR hdr;
            WORD wVKey;
            UINT flags;
        } nm {};
        nm.wVKey = (WORD)wParam;
        NotifyParent(h, &nm.hdr, TCN_KEYDOWN);
        return false;
    }
    case TCM_INSERTITEM: {
        auto* it = reinterpret_cast<const TCITEM*>(lParam);
        if (!it) {
            *result = -1;
            return true;
        }
        // Out-of-range positions are pulled in rather than refused: with 3 tabs, 99 appends at 3
        // and -1 inserts at 0.
        int at = std::clamp((int)(intptr_t)wParam, 0, n);
        {
            // Qt makes the first tab inserted into an empty bar current and signals it; the parent
            // must not take that for a user's choice.
            QuietScope q(w->m_quiet);
            at = bar->insertTab(at, (it->mask & TCIF_TEXT) && it->pszText ? QtText(it->pszText, false) : QString());
            // Stored even without TCIF_PARAM, so that a later TCM_GETITEM reads a definite 0.
            bar->setTabData(at, (qlonglong)((it->mask & TCIF_PARAM) ? it->lParam : 0));
        }
        w->Layout();
        w->update();
        *result = at;
        return true;
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lParam);
        if (!it || !valid((intptr_t)wParam)) {
            *result = FALSE;
            return true;
        }
        int i = (int)wParam;
        if (message == TCM_SETITEM) {
            if ((it->mask & TCIF_TEXT) && it->pszText) bar->setTabText(i, QtText(it->pszText, false));
            if (it->mask & TCIF_PARAM) bar->setTabData(i, (qlonglong)it->lParam);
        } else {
            // The caller supplies the buffer; without one, or with no room in it, the text is left
            // out and the call still succeeds.
            if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0)
                CopyGbk(it->pszText, (size_t)it->cchTextMax, FromQString(bar->tabText(i)));
            if (it->mask & TCIF_PARAM) it->lParam = (LPARAM)bar->tabData(i).toLongLong();
            if (it->mask & TCIF_STATE) it->dwState = 0;
        }
        *result = TRUE;
        return true;
    }
    case TCM_DELETEITEM:
        if (!valid((intptr_t)wParam)) {
            *result = FALSE;
            return true;
        }
        {
            // Removing the current tab makes Qt choose another and signal it, which is not to
            // reach the parent.
            QuietScope q(w->m_quiet);
            int cur = bar->currentIndex();
            bar->removeTab((int)wParam);
            // Windows leaves no tab selected when the selected one goes.
            if ((int)wParam == cur) bar->setCurrentIndex(-1);
        }
        w->Layout();
        *result = TRUE;
        return true;
    case TCM_DELETEALLITEMS: {
        // Covers the whole loop, because the current tab can change with each removal.
        QuietScope q(w->m_quiet);
        while (bar->count()) bar->removeTab(0);
        w->Layout();
        *result = TRUE;
        return true;
    }
    case TCM_GETITEMCOUNT: *result = n; return true;
    case TCM_GETCURSEL:
    // The bar has one current tab and no separate focus, so both messages give the same answer, -1
    // when there is none.
    case TCM_GETCURFOCUS: *result = bar->currentIndex(); return true;
    case TCM_SETCURSEL: {
        *result = bar->currentIndex();
        // The old index was read before this point, as it is the answer. An invalid index changes
        // nothing and answers -1.
        QuietScope q(w->m_quiet);
        if (valid((intptr_t)wParam)) bar->setCurrentIndex((int)wParam);
        else *result = -1;
        return true;
    }
    case TCM_SETCURFOCUS:
        // Not quiet, unlike TCM_SETCURSEL: the parent is asked, and the currentChanged handler
        // then reports the change. AskChange stands last so it is asked only about a real, valid
        // change.
        if (valid((intptr_t)wParam) && (int)wParam != bar->currentIndex() && w->AskChange()) bar->setCurrentIndex((int)wParam);
        return true;
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !valid((intptr_t)wParam)) {
            *result = FALSE;
            return true;
        }
        // From bar to control coordinates, which differ when the bar is at the bottom. QRect's
        // right and bottom are inclusive: a 50 pixel tab at 0 has right() 49 and gives RECT.right
        // 50.
        QRect t = bar->tabRect((int)wParam).translated(bar->pos());
        *r = RECT {t.left(), t.top(), t.right() + 1, t.bottom() + 1};
        *result = TRUE;
        return true;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info) return true;
        // The point arrives in control coordinates, hence the subtraction; tabAt gives -1 beside
        // the tabs.
        int at = bar->tabAt(QPoint(info->pt.x, info->pt.y) - bar->pos());
        info->flags = at >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
        *result = at;
        return true;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return true;
        // The -1 here and the +1 below convert between exclusive and inclusive edges. With a 20
        // pixel bar on top, {0, 0, 200, 100} becomes {2, 22, 198, 98}.
        QRect q = w->Display(QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)), wParam != 0);
        *r = RECT {q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        return true;
    }
    case TCM_SETITEMSIZE: {
        auto* b = static_cast<TabBarW*>(bar);
        *result = MAKELONG(b->m_fixed.cx, b->m_fixed.cy);
        b->m_fixed = CSize(LOWORD(lParam), HIWORD(lParam));
        w->Layout();
        return true;
    }
    case TCM_SETPADDING: static_cast<TabBarW*>(bar)->m_padding = QSize(LOWORD(lParam), HIWORD(lParam)); return true;
    case TCM_GETROWCOUNT: *result = 1; return true;
    case TCM_SETMINTABWIDTH: {
        auto* b = static_cast<TabBarW*>(bar);
        *result = b->m_minWidth;
        // Zero or a negative value sets no limit, because tabSizeHint takes the larger width.
        b->m_minWidth = (int)lParam;
        w->Layout();
        return true;
    }
    case TCM_HIGHLIGHTITEM: *result = valid((intptr_t)wParam); return true;
    case TCM_SETIMAGELIST: *result = 0; return true;
    default: return false;
    }
}

QWidget* CreateTab(const CREATESTRUCT& cs) {
    auto* w = new TabW((DWORD)cs.style);
    // Runs for clicks, keys and TCM_SETCURFOCUS. The handle is looked up at each signal because it
    // is not available here; w as context object ends the connection with the widget.
    QObject::connect(w->m_bar, &QTabBar::currentChanged, w, [w](int) {
        if (w->m_quiet) return;
        HWND h = HandleFromWidget(w);
        NMHDR hdr {};
        if (h) NotifyParent(h, &hdr, TCN_SELCHANGE);
    });
    ApplyClassicLook(w);
    ApplyClassicLook(w->m_bar);
    ApplyFont(w, nullptr);
    // The bar needs its own font, since BarHeight measures the bar and not the outer widget.
    ApplyFont(w->m_bar, nullptr);
    return w;
}

// The initialiser runs when the module is loaded, so the class is registered without an explicit
// call; the constant exists only for that effect.
const bool kTabClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS;
    info.createWidget = CreateTab;
    info.proc = TabProc;
    info.makeObject = []() -> CWnd* { return new CTabCtrl; };
    return RegisterWndClass("SysTabControl32", info);
}();

}  // namespace

// ---- CTabCtrl ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The name must match the one registered for kTabClass.
    return CWnd::Create("SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CTabCtrl::GetItemCount() const { return (int)::SendMessage(m_hWnd, TCM_GETITEMCOUNT, 0, 0); }
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const {
    return (BOOL)::SendMessage(m_hWnd, TCM_GETITEM, (WPARAM)nItem, reinterpret_cast<LPARAM>(pTabCtrlItem));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem) {
    return (BOOL)SendMessage(TCM_SETITEM, (WPARAM)nItem, reinterpret_cast<LPARAM>(pTabCtrlItem));
}
LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem) {
    return (LONG)SendMessage(TCM_INSERTITEM, (WPARAM)nItem, reinterpret_cast<LPARAM>(pTabCtrlItem));
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}
LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam) {
    TCITEM it {};
    it.mask = nMask;
    // The cast only satisfies the structure's type: inserting reads the text and never writes to
    // it.
    it.pszText = const_cast<LPSTR>(lpszItem);
    it.iImage = nImage;
    it.lParam = lParam;
    return InsertItem(nItem, &it);
}
BOOL CTabCtrl::DeleteItem(int nItem) { return (BOOL)SendMessage(TCM_DELETEITEM, (WPARAM)nItem, 0); }
BOOL CTabCtrl::DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS, 0, 0); }
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const {
    return (BOOL)::SendMessage(m_hWnd, TCM_GETITEMRECT, (WPARAM)nItem, reinterpret_cast<LPARAM>(lpRect));
}
int CTabCtrl::GetCurSel() const { return (int)::SendMessage(m_hWnd, TCM_GETCURSEL, 0, 0); }
int CTabCtrl::SetCurSel(int nItem) { return (int)SendMessage(TCM_SETCURSEL, (WPARAM)nItem, 0); }
int CTabCtrl::GetCurFocus() const { return (int)::SendMessage(m_hWnd, TCM_GETCURFOCUS, 0, 0); }
void CTabCtrl::SetCurFocus(int nItem) { SendMessage(TCM_SETCURFOCUS, (WPARAM)nItem, 0); }
int CTabCtrl::HitTest(TCHITTESTINFO* pHitTestInfo) const {
    return (int)::SendMessage(m_hWnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo));
}
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, (WPARAM)bLarger, reinterpret_cast<LPARAM>(lpRect)); }
CSize CTabCtrl::SetItemSize(CSize size) {
    // Both dimensions travel in 16 bits each: 60x20 is sent as 0x0014003C. The old size comes back
    // packed the same way.
    DWORD old = (DWORD)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
    return CSize(LOWORD(old), HIWORD(old));
}
void CTabCtrl::SetPadding(CSize size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
int CTabCtrl::GetRowCount() const { return (int)::SendMessage(m_hWnd, TCM_GETROWCOUNT, 0, 0); }
int CTabCtrl::SetMinTabWidth(int cx) { return (int)SendMessage(TCM_SETMINTABWIDTH, 0, cx); }
BOOL CTabCtrl::HighlightItem(int idItem, BOOL fHighlight) {
    return (BOOL)SendMessage(TCM_HIGHLIGHTITEM, (WPARAM)idItem, MAKELONG(fHighlight, 0));
}
CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
    SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr));
    return nullptr;
}

// Empty so that a subclass need override it only if it draws its own tabs; OnChildNotify calls it.
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // TRUE in both places marks the message as handled; the caller may pass no result pointer.
    if (pResult) *pResult = TRUE;
    return TRUE;
}
