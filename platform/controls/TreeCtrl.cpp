// The tree view (class "SysTreeView32") over a QTreeWidget: items addressed by HTREEITEM
// handles from a table of the control (a deleted item's handle is refused), the selection as
// the caret, and the TVN_ / NM_ notifications.
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <unordered_map>

#include "platform/controls/TreeCtrl.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {

// Runs a QTreeWidget behind the tree view's message protocol. CTreeCtrl packs its calls into TVM_
// messages, TreeProc resolves the handles through TreeW's table and does the work with the helper
// functions, and the parent hears of it through TVN_ and NM_ notifications. A handle is a number
// stored in the item under this role, not a pointer, so items must enter m_items on insertion and
// leave it before they are deleted. While m_quiet is non-zero the Qt signal handlers of CreateTree
// do nothing; the helpers then send what notifications are due themselves.
constexpr int kIdRole = Qt::UserRole;
// Holds the caller's lParam as a 64-bit integer, so a pointer survives the round trip.
constexpr int kTreeParamRole = Qt::UserRole + 1;
constexpr int kTreeStateRole = Qt::UserRole + 2;  // bits the view does not keep itself (TVIS_CUT ...)

class TreeW;

// Exists to set the row height, which a QTreeWidget takes from its delegate's size hint.
class TreeDelegate : public QStyledItemDelegate {
public:
    explicit TreeDelegate(TreeW* tree);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TreeW* m_tree;
};

// Holds the per-control state that Qt has no place for and sends the notifications. Mouse input is
// overridden here because the parent must be asked before Qt acts.
class TreeW : public QTreeWidget {
public:
    explicit TreeW(DWORD style) : m_style(style) {
        setColumnCount(1);
        header()->hide();
        setRootIsDecorated((style & TVS_LINESATROOT) != 0);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // Qt's in-place editor stays closed whatever key or click would normally open it.
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setContextMenuPolicy(Qt::NoContextMenu);
        setFocusPolicy(Qt::StrongFocus);
        // Lets Qt measure one row and use its height for the rest. This holds because TreeDelegate
        // gives the same height for each index; rows of differing heights would need it off.
        setUniformRowHeights(true);
        // The delegate takes the tree as its QObject parent and is deleted with it; the view
        // itself does not own delegates.
        setItemDelegate(new TreeDelegate(this));
        setIndentation(19);
    }
    DWORD m_style;
    // Raised through QuietScope around changes the program makes, so that the signal handlers do
    // not report them as the user's.
    int m_quiet { 0 };
    // Starts at 1 because 0 is the null handle. It only counts up, so the handle of a deleted item
    // is not given to a later one.
    uintptr_t m_nextId { 1 };
    // Has every live item under its id. An entry left behind after its item was deleted would make
    // ItemOf return a dangling pointer.
    std::unordered_map<uintptr_t, QTreeWidgetItem*> m_items;
    // Icon height of the normal image list, 0 without one.
    int m_rowHeight { 0 };
    UINT m_action { TVC_BYKEYBOARD };  // how the next selection change comes about
    // Tells the currentItemChanged handler that TVN_SELCHANGING has already gone out for this
    // change, so it is not sent twice.
    bool m_changingSent { false };
    COLORREF m_bk { CLR_DEFAULT };
    COLORREF m_text { CLR_DEFAULT };
    // Index 0 is the normal list, which also sets the row height; index 1 takes any other list
    // type.
    HIMAGELIST m_images[2] {};

    // The larger of icon and text height counts: with a 14 pixel font, a 20 pixel icon gives 20
    // and no icon gives 16.
    int RowHeight() const { return std::max(m_rowHeight, fontMetrics().height() + 2); }

    HTREEITEM HandleOf(QTreeWidgetItem* item) const {
        return item ? reinterpret_cast<HTREEITEM>((uintptr_t)item->data(0, kIdRole).toULongLong()) : nullptr;
    }
    // Only looks the value up and never dereferences it, so a stale or made-up handle gives
    // nullptr instead of a crash.
    QTreeWidgetItem* ItemOf(HTREEITEM h) const {
        auto it = m_items.find(reinterpret_cast<uintptr_t>(h));
        return it == m_items.end() ? nullptr : it->second;
    }
    // Takes the whole subtree out of the table but deletes nothing. It has to run while the items
    // still exist, as the ids are read from them.
    void Forget(QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
        m_items.erase((uintptr_t)item->data(0, kIdRole).toULongLong());
    }

    TVITEM Describe(QTreeWidgetItem* item) const {
        TVITEM t {};
        // No item, as when nothing was selected before, is described by an all-zero structure with
        // a null handle.
        if (!item) return t;
        // Text is not among the fields given; a parent that needs it asks for it by handle.
        t.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        t.hItem = HandleOf(item);
        t.lParam = (LPARAM)item->data(0, kTreeParamRole).toLongLong();
        t.state = StateOf(item);
        t.stateMask = 0xFFFFFFFFu;
        return t;
    }
    // Puts the state together from where each part lives: the view, the font, the check box and
    // kTreeStateRole. A selected, bold, checked item gives 0x0002 | 0x0010 | 0x2000 = 0x2012.
    UINT StateOf(QTreeWidgetItem* item) const {
        UINT s = item->data(0, kTreeStateRole).toUInt();
        // Selected means Qt's current item here, not its selection flag, in keeping with the
        // selection being the caret.
        if (item == currentItem()) s |= TVIS_SELECTED;
        if (item->isExpanded()) s |= TVIS_EXPANDED;
        if (item->font(0).bold()) s |= TVIS_BOLD;
        // State image 1 is the empty box and 2 the ticked one; the index sits in bits 12 to 15.
        if (m_style & TVS_CHECKBOXES) s |= INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
        return s;
    }

    // TVN_SELCHANGING: a non-zero answer keeps the old selection.
    bool AskChange(QTreeWidgetItem* to, UINT action) {
        HWND h = HandleFromWidget(this);
        // Without a window there is nobody to object.
        if (!h) return true;
        NMTREEVIEW nm {};
        nm.action = action;
        nm.itemOld = Describe(currentItem());
        nm.itemNew = Describe(to);
        // Set before the parent is called, so it already holds while the parent's handler runs.
        m_changingSent = true;
        return NotifyParent(h, &nm.hdr, TVN_SELCHANGING) == 0;
    }
    void TellChanged(QTreeWidgetItem* now, QTreeWidgetItem* before) {
        HWND h = HandleFromWidget(this);
        if (!h) return;
        NMTREEVIEW nm {};
        // Read from the member because Qt's signal does not say what caused the change.
        nm.action = m_action;
        nm.itemOld = Describe(before);
        nm.itemNew = Describe(now);
        NotifyParent(h, &nm.hdr, TVN_SELCHANGED);
    }
    void TellExpand(QTreeWidgetItem* item, UINT code, UINT action) {
        HWND h = HandleFromWidget(this);
        if (!h) return;
        NMTREEVIEW nm {};
        nm.action = action;
        nm.itemNew = Describe(item);
        NotifyParent(h, &nm.hdr, code);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QTreeWidgetItem* target = itemAt(e->position().toPoint());
        // A press on the expand button changes no selection.
        bool onButton = target && e->position().x() < visualItemRect(target).left();
        // The parent is asked only when a left press would move the selection. On a refusal the
        // press never reaches Qt, so the old item stays current.
        if (target && !onButton && target != currentItem() && e->button() == Qt::LeftButton) {
            if (!AskChange(target, TVC_BYMOUSE)) return;
            m_action = TVC_BYMOUSE;
        }
        // Qt changes the current item inside this call, and the signal handler reads m_action and
        // m_changingSent then. They may therefore be reset only afterwards.
        QTreeWidget::mousePressEvent(e);
        m_action = TVC_BYKEYBOARD;
        m_changingSent = false;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The click is reported after Qt has finished with the release, whether or not an item was
        // hit.
        Qt::MouseButton button = e->button();
        QTreeWidget::mouseReleaseEvent(e);
        HWND h = HandleFromWidget(this);
        NMHDR hdr {};
        if (h && button == Qt::LeftButton) NotifyParent(h, &hdr, NM_CLICK);
        else if (h && button == Qt::RightButton) NotifyParent(h, &hdr, NM_RCLICK);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        HWND h = HandleFromWidget(this);
        NMHDR hdr {};
        bool left = e->button() == Qt::LeftButton;
        // A non-zero answer to NM_DBLCLK keeps the item from expanding or collapsing.
        if (h && left && NotifyParent(h, &hdr, NM_DBLCLK)) return;
        // Any button other than the left is reported as a right double click, and its answer is
        // not used.
        if (h && !left) NotifyParent(h, &hdr, NM_RDBLCLK);
        QTreeWidget::mouseDoubleClickEvent(e);
    }
};

TreeDelegate::TreeDelegate(TreeW* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

QSize TreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width from the text is kept, which the view needs for
    // horizontal scrolling.
    s.setHeight(m_tree->RowHeight());
    return s;
}

// Null and TVI_ROOT both mean the top level, which Qt models as children of an invisible root, so
// callers need no special case. An unknown handle gives nullptr, which callers must test for.
QTreeWidgetItem* ParentItem(TreeW* w, HTREEITEM h) {
    if (!h || h == TVI_ROOT) return w->invisibleRootItem();
    return w->ItemOf(h);
}

// Shared by insertion and TVM_SETITEM. Only fields named in the mask are touched, so a caller can
// leave the rest of the structure unset.
void ApplyItem(TreeW* w, QTreeWidgetItem* item, const TVITEM& t) {
    // LPSTR_TEXTCALLBACK is a marker value and not an address, so it must never be read as a
    // string; the item's text is left as it is.
    if ((t.mask & TVIF_TEXT) && t.pszText != LPSTR_TEXTCALLBACK) item->setText(0, QtText(t.pszText, false));
    if (t.mask & TVIF_PARAM) item->setData(0, kTreeParamRole, (qlonglong)t.lParam);
    // A non-zero cChildren shows the expand button even on an item without children, so a program
    // can add them when the item is first opened.
    if (t.mask & TVIF_CHILDREN)
        item->setChildIndicatorPolicy(t.cChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (t.mask & TVIF_STATE) {
        UINT mask = t.stateMask;
        // Within the state, stateMask chooses the bits: one that is set in state but not in the
        // mask is ignored.
        if (mask & TVIS_BOLD) {
            QFont f = item->font(0);
            f.setBold(t.state & TVIS_BOLD);
            item->setFont(0, f);
        }
        if (mask & TVIS_EXPANDED) {
            // Otherwise the itemExpanded and itemCollapsed handlers would report this as the
            // user's doing.
            QuietScope q(w->m_quiet);
            item->setExpanded(t.state & TVIS_EXPANDED);
        }
        // Index 2 ticks the box, 0x2000 >> 12 being 2; any other index clears it.
        if ((mask & TVIS_STATEIMAGEMASK) && (w->m_style & TVS_CHECKBOXES))
            item->setCheckState(0, ((t.state & TVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
        // Qt keeps nothing like these two bits, so they are merged into the item's data. With cut
        // (4) stored and drop highlight (8) set through mask 8, the result is (4 & ~8) | 8 = 12.
        UINT other = mask & (TVIS_CUT | TVIS_DROPHILITED);
        if (other) item->setData(0, kTreeStateRole, (item->data(0, kTreeStateRole).toUInt() & ~other) | (t.state & other));
    }
}

// Creates, fills, places and registers an item, in that order, and returns its new id as the
// handle. A null structure or unknown parent gives a null handle before anything is allocated.
HTREEITEM Insert(TreeW* w, const TVINSERTSTRUCT* ins) {
    if (!ins) return nullptr;
    QTreeWidgetItem* parent = ParentItem(w, ins->hParent);
    if (!parent) return nullptr;
    auto* item = new QTreeWidgetItem;
    uintptr_t id = w->m_nextId++;
    item->setData(0, kIdRole, (qulonglong)id);
    item->setData(0, kTreeParamRole, (qlonglong)0);
    // Replaces Qt's default flags, so items are neither editable nor draggable.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | ((w->m_style & TVS_CHECKBOXES) ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    // Qt draws a check box only for items that have a check state, so one is set even before the
    // caller's state is applied.
    if (w->m_style & TVS_CHECKBOXES) item->setCheckState(0, Qt::Unchecked);
    ApplyItem(w, item, ins->item);
    // The default is to append. TVI_LAST, a null hInsertAfter and a sibling that is unknown or
    // under another parent all end up here.
    int at = parent->childCount();
    HTREEITEM after = ins->hInsertAfter;
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        // Walks past each sibling that sorts before or equal to the new text, ignoring case.
        // Inserting "b" into "a", "B", "c" stops at 2, after its equal. The result is in order
        // only if the siblings already were.
        CString key = FromQString(item->text(0));
        at = 0;
        while (at < parent->childCount() && FromQString(parent->child(at)->text(0)).CompareNoCase(key) <= 0) ++at;
    } else if (after != TVI_LAST && after) {
        QTreeWidgetItem* sib = w->ItemOf(after);
        // parent() is null for a top-level item, while the code here holds the invisible root; the
        // two have to be matched up before comparing.
        if (sib && sib->parent() == (parent == w->invisibleRootItem() ? nullptr : parent)) at = parent->indexOfChild(sib) + 1;
    }
    {
        // Whatever the view signals while taking the item in is not a user's action.
        QuietScope q(w->m_quiet);
        parent->insertChild(at, item);
    }
    w->m_items[id] = item;
    return reinterpret_cast<HTREEITEM>(id);
}

void Delete(TreeW* w, HWND h, QTreeWidgetItem* item) {
    // Children go first, so the parent can release their data while their own parent item still
    // exists. Counting down keeps the remaining indices valid.
    for (int i = item->childCount() - 1; i >= 0; --i) Delete(w, h, item->child(i));
    NMTREEVIEW nm {};
    // Gives the parent the handle and lParam of the item, typically to free what lParam points to,
    // so it must come before the item is gone.
    nm.itemOld = w->Describe(item);
    NotifyParent(h, &nm.hdr, TVN_DELETEITEM);
    // Must precede the delete: it reads the id from the item, and from here on the handle is
    // refused.
    w->Forget(item);
    // Deleting the current item makes Qt move to another one, which would otherwise be announced
    // as a selection change. It starts after the notification, so the parent's handler does not
    // run under it.
    QuietScope q(w->m_quiet);
    delete item;
}

QTreeWidgetItem* TreeNextItem(TreeW* w, QTreeWidgetItem* item, UINT code) {
    auto siblingOf = [&](QTreeWidgetItem* it, int step) -> QTreeWidgetItem* {
        // Top-level items have no parent() and are found among the invisible root's children
        // instead.
        QTreeWidgetItem* p = it->parent() ? it->parent() : w->invisibleRootItem();
        int i = p->indexOfChild(it) + step;
        return i >= 0 && i < p->childCount() ? p->child(i) : nullptr;
    };
    switch (code) {
    case TVGN_ROOT: return w->topLevelItemCount() ? w->topLevelItem(0) : nullptr;
    case TVGN_CARET: return w->currentItem();
    case TVGN_NEXT: return item ? siblingOf(item, 1) : nullptr;
    case TVGN_PREVIOUS: return item ? siblingOf(item, -1) : nullptr;
    case TVGN_PARENT: return item ? item->parent() : nullptr;
    case TVGN_CHILD:
        // Without an item the first top-level one is given, the same as for TVGN_ROOT.
        if (!item) return w->topLevelItemCount() ? w->topLevelItem(0) : nullptr;
        return item->childCount() ? item->child(0) : nullptr;
    case TVGN_FIRSTVISIBLE: return w->itemAt(QPoint(1, 1));
    // Visible here means not hidden under a collapsed parent; the item may well be scrolled out of
    // the window.
    case TVGN_NEXTVISIBLE: return item ? w->itemBelow(item) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return item ? w->itemAbove(item) : nullptr;
    case TVGN_LASTVISIBLE: {
        // Steps down row by row from the first item, so it ends at the last expanded row, not at
        // the window's lower edge, and costs time in proportion to the rows.
        QTreeWidgetItem* last = w->topLevelItemCount() ? w->topLevelItem(0) : nullptr;
        while (last && w->itemBelow(last)) last = w->itemBelow(last);
        return last;
    }
    default: return nullptr;
    }
}

bool Expand(TreeW* w, QTreeWidgetItem* item, UINT code) {
    bool open = item->isExpanded();
    // The action is in the low four bits and flags lie above them: 0x8001, a collapse with reset,
    // masks to 1, TVE_COLLAPSE. A value that is neither expand nor collapse toggles.
    bool want = (code & 0xF) == TVE_EXPAND ? true : (code & 0xF) == TVE_COLLAPSE ? false : !open;
    // Nothing to do counts as success and sends no notification. It also means that
    // TVE_COLLAPSERESET keeps the children of an item already collapsed.
    if (want == open) return true;
    w->TellExpand(item, TVN_ITEMEXPANDING, want ? TVE_EXPAND : TVE_COLLAPSE);
    {
        // The signal handlers would send the same pair of notifications a second time.
        QuietScope q(w->m_quiet);
        item->setExpanded(want);
    }
    if ((code & TVE_COLLAPSERESET) && !want) {
        while (item->childCount()) {
            // Forget needs the child alive to read its ids. takeChild then hands ownership over,
            // so the delete is due here; it removes the grandchildren too.
            w->Forget(item->child(0));
            delete item->takeChild(0);
        }
    }
    w->TellExpand(item, TVN_ITEMEXPANDED, want ? TVE_EXPAND : TVE_COLLAPSE);
    return true;
}

// Selection on the program's behalf: asks, changes quietly and reports by hand with TVC_UNKNOWN. A
// null item clears the selection; selecting the current one again succeeds without a notification.
bool SelectTreeItem(TreeW* w, QTreeWidgetItem* item) {
    if (item == w->currentItem()) return true;
    if (!w->AskChange(item, TVC_UNKNOWN)) {
        // Left set, the flag would suppress TVN_SELCHANGING for the next change made through Qt.
        w->m_changingSent = false;
        return false;
    }
    // Has to be read before the change, which overwrites it.
    QTreeWidgetItem* before = w->currentItem();
    {
        QuietScope q(w->m_quiet);
        if (item) {
            w->setCurrentItem(item);
            w->scrollToItem(item);
        } else {
            w->setCurrentItem(nullptr);
            // Qt keeps the current item and the selection apart, so clearing one does not reliably
            // clear the other.
            w->clearSelection();
        }
    }
    w->m_changingSent = false;
    // The old cause is put back afterwards, because this can run from a parent's handler in the
    // middle of a mouse press.
    UINT saved = w->m_action;
    w->m_action = TVC_UNKNOWN;
    w->TellChanged(item, before);
    w->m_action = saved;
    return true;
}

// TVM_SETBKCOLOR / TVM_SETTEXTCOLOR: the palette role takes the colour (CLR_DEFAULT: the
// system's); the colour set before is the answer.
COLORREF SetColor(TreeW* w, COLORREF& slot, COLORREF color, QPalette::ColorRole role, int sysDefault) {
    COLORREF old = slot;
    // The slot keeps CLR_DEFAULT as such, so the getters report it unresolved; only the palette
    // gets the actual system colour.
    slot = color;
    QPalette p = w->palette();
    p.setColor(role, ToQColor(color == CLR_DEFAULT ? GetSysColor(sysDefault) : color));
    w->setPalette(p);
    return old;
}

// Returns true when *result holds the answer and false to leave the message to the caller.
bool TreeProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<TreeW>(h);
    if (!w) return false;
    auto item = [&](LPARAM v) { return w->ItemOf(reinterpret_cast<HTREEITEM>(v)); };
    switch (message) {
    // In a Qt scroll area the viewport receives the mouse, not the tree itself.
    case WM_NCCREATE: RouteInput(w->viewport(), h); return false;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    // Row height depends on the font, so the rows have to be laid out again.
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); w->doItemsLayout(); return false;
    case WM_KEYDOWN: {
        NMTVKEYDOWN nm {};
        nm.wVKey = (WORD)wParam;
        NotifyParent(h, &nm.hdr, TVN_KEYDOWN);
        return false;
    }
    case TVM_INSERTITEM: *result = reinterpret_cast<LRESULT>(Insert(w, reinterpret_cast<const TVINSERTSTRUCT*>(lParam))); return true;
    case TVM_DELETEITEM: {
        HTREEITEM target = reinterpret_cast<HTREEITEM>(lParam);
        // Null and TVI_ROOT both empty the tree, through Delete, so the parent is told of each
        // item.
        if (!target || target == TVI_ROOT) {
            while (w->topLevelItemCount() && IsWindow(h)) Delete(w, h, w->topLevelItem(w->topLevelItemCount() - 1));
            *result = TRUE;
            return true;
        }
        QTreeWidgetItem* it = item(lParam);
        // After this the pointer is only compared with null, never followed.
        if (it) Delete(w, h, it);
        *result = it != nullptr;
        return true;
    }
    case TVM_EXPAND: {
        QTreeWidgetItem* it = item(lParam);
        *result = it && Expand(w, it, (UINT)wParam);
        return true;
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // On entry the first bytes of the rectangle hold the item's handle; it must be read before
        // the result overwrites them.
        QTreeWidgetItem* it = r ? w->ItemOf(*reinterpret_cast<HTREEITEM*>(r)) : nullptr;
        if (!it) {
            *result = FALSE;
            return true;
        }
        QRect rc = w->visualItemRect(it);
        // Zero asks for the whole row, so the rectangle is stretched left over the indentation.
        if (!wParam) rc.setLeft(0);
        // Item rectangles are relative to the viewport, while the caller expects control
        // coordinates; a frame makes the two differ. The +1 below turns QRect's inclusive edges
        // into RECT's exclusive ones.
        rc.moveTopLeft(w->viewport()->mapTo(w, rc.topLeft()));
        *r = RECT {rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
        *result = rc.isValid();
        return true;
    }
    // The table holds the items of all levels, so this counts the whole tree and not just the top.
    case TVM_GETCOUNT: *result = (LRESULT)w->m_items.size(); return true;
    case TVM_GETINDENT: *result = w->indentation(); return true;
    case TVM_SETINDENT: w->setIndentation((int)wParam); return true;
    case TVM_SETIMAGELIST: {
        int which = wParam ? 1 : 0;
        *result = reinterpret_cast<LRESULT>(w->m_images[which]);
        // Only the handle is kept and it is measured again on later calls, so the list must stay
        // alive while it is set.
        w->m_images[which] = reinterpret_cast<HIMAGELIST>(lParam);
        int cy = 0;
        // Measured from the normal list whichever list was set; without one the height falls to 0
        // and RowHeight uses the font.
        w->m_rowHeight = w->m_images[0] && ImageList_GetIconSize(w->m_images[0], nullptr, &cy) ? cy : 0;
        w->doItemsLayout();
        return true;
    }
    case TVM_GETIMAGELIST: *result = reinterpret_cast<LRESULT>(w->m_images[wParam ? 1 : 0]); return true;
    case TVM_GETNEXTITEM: {
        QTreeWidgetItem* from = item(lParam);
        // An unknown handle is refused, because as a null item it would make TVGN_CHILD return the
        // first root. The three codes excepted do not depend on the item.
        if (lParam && !from && wParam != TVGN_ROOT && wParam != TVGN_CARET && wParam != TVGN_FIRSTVISIBLE) {
            *result = 0;
            return true;
        }
        *result = reinterpret_cast<LRESULT>(w->HandleOf(TreeNextItem(w, from, (UINT)wParam)));
        return true;
    }
    case TVM_SELECTITEM: {
        QTreeWidgetItem* it = item(lParam);
        // Refused here, since passing the null on would clear the selection.
        if (lParam && !it) {
            *result = FALSE;
            return true;
        }
        // Only scrolls; the selection stays and no notification is sent.
        if (wParam == TVGN_FIRSTVISIBLE) {
            if (it) w->scrollToItem(it, QAbstractItemView::PositionAtTop);
            *result = TRUE;
        } else if (wParam == TVGN_DROPHILITE) {
            *result = TRUE;
        } else {
            *result = SelectTreeItem(w, it);
        }
        return true;
    }
    case TVM_GETITEM: {
        auto* t = reinterpret_cast<TVITEM*>(lParam);
        QTreeWidgetItem* it = t ? w->ItemOf(t->hItem) : nullptr;
        if (!it) {
            *result = FALSE;
            return true;
        }
        if ((t->mask & TVIF_TEXT) && t->pszText && t->cchTextMax > 0) CopyGbk(t->pszText, (size_t)t->cchTextMax, FromQString(it->text(0)));
        if (t->mask & TVIF_PARAM) t->lParam = (LPARAM)it->data(0, kTreeParamRole).toLongLong();
        // Only the bits asked for in stateMask are returned; with a zero mask the state reads 0.
        if (t->mask & TVIF_STATE) t->state = w->StateOf(it) & t->stateMask;
        // Also true for an item that was given the expand button before its children exist.
        if (t->mask & TVIF_CHILDREN) t->cChildren = it->childCount() > 0 || it->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        *result = TRUE;
        return true;
    }
    case TVM_SETITEM: {
        auto* t = reinterpret_cast<const TVITEM*>(lParam);
        QTreeWidgetItem* it = t ? w->ItemOf(t->hItem) : nullptr;
        if (it) ApplyItem(w, it, *t);
        *result = it != nullptr;
        return true;
    }
    case TVM_GETITEMSTATE: {
        QTreeWidgetItem* it = item((LPARAM)wParam);
        *result = it ? w->StateOf(it) & (UINT)lParam : 0;
        return true;
    }
    // Whole rows only: 200 pixels at 16 per row give 12. The max guards the division.
    case TVM_GETVISIBLECOUNT: *result = w->viewport()->height() / std::max(1, w->RowHeight()); return true;
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return true;
        // itemAt works in viewport coordinates, the message in control coordinates.
        QPoint vp = w->viewport()->mapFrom(w, QPoint(info->pt.x, info->pt.y));
        QTreeWidgetItem* it = w->itemAt(vp);
        info->hItem = w->HandleOf(it);
        info->flags = TVHT_NOWHERE;
        if (it) {
            QRect r = w->visualItemRect(it);
            // With the item starting at 38 and 50 pixel text, x below 38 is the indent, 38 to 92
            // the label and anything beyond 92 the space to its right.
            info->flags = vp.x() < r.left() ? TVHT_ONITEMINDENT : vp.x() > r.left() + w->fontMetrics().horizontalAdvance(it->text(0)) + 4
                                                                      ? TVHT_ONITEMRIGHT
                                                                      : TVHT_ONITEMLABEL;
        }
        *result = reinterpret_cast<LRESULT>(info->hItem);
        return true;
    }
    case TVM_SORTCHILDREN: {
        // A null handle sorts the top level.
        QTreeWidgetItem* parent = ParentItem(w, reinterpret_cast<HTREEITEM>(lParam));
        if (parent) parent->sortChildren(0, Qt::AscendingOrder);
        *result = parent != nullptr;
        return true;
    }
    case TVM_ENSUREVISIBLE: {
        QTreeWidgetItem* it = item(lParam);
        // Each ancestor is opened through Expand, so the parent is notified; those already open
        // are passed over silently. This comes before scrolling because a hidden row has no
        // position to scroll to.
        for (QTreeWidgetItem* p = it ? it->parent() : nullptr; p; p = p->parent()) Expand(w, p, TVE_EXPAND);
        if (it) w->scrollToItem(it);
        *result = it != nullptr;
        return true;
    }
    case TVM_SETBKCOLOR: *result = (LRESULT)SetColor(w, w->m_bk, (COLORREF)lParam, QPalette::Base, COLOR_WINDOW); return true;
    case TVM_GETBKCOLOR: *result = (LRESULT)w->m_bk; return true;
    case TVM_SETTEXTCOLOR:
        *result = (LRESULT)SetColor(w, w->m_text, (COLORREF)lParam, QPalette::Text, COLOR_WINDOWTEXT);
        return true;
    case TVM_GETTEXTCOLOR: *result = (LRESULT)w->m_text; return true;
    default: return false;
    }
}

QWidget* CreateTree(const CREATESTRUCT& cs) {
    auto* w = new TreeW((DWORD)cs.style);
    // QTreeWidget draws a frame by default; it is removed unless the window styles ask for a
    // border.
    if (!(cs.style & WS_BORDER) && !(cs.dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) w->setFrameShape(QFrame::NoFrame);
    // Serves changes made by Qt itself, from mouse and keyboard. Those from SelectTreeItem are
    // quiet and reported there.
    QObject::connect(w, &QTreeWidget::currentItemChanged, w, [w](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        if (w->m_quiet) return;
        if (!w->m_changingSent) w->AskChange(now, w->m_action);
        // The flag stands for one change only.
        w->m_changingSent = false;
        w->TellChanged(now, before);
    });
    // Expansions from TVM_EXPAND and item state run under m_quiet, so this reports the user's. Qt
    // gives a single signal, from which both notifications are sent.
    QObject::connect(w, &QTreeWidget::itemExpanded, w, [w](QTreeWidgetItem* it) {
        if (w->m_quiet) return;
        w->TellExpand(it, TVN_ITEMEXPANDING, TVE_EXPAND);
        w->TellExpand(it, TVN_ITEMEXPANDED, TVE_EXPAND);
    });
    QObject::connect(w, &QTreeWidget::itemCollapsed, w, [w](QTreeWidgetItem* it) {
        if (w->m_quiet) return;
        w->TellExpand(it, TVN_ITEMEXPANDING, TVE_COLLAPSE);
        w->TellExpand(it, TVN_ITEMEXPANDED, TVE_COLLAPSE);
    });
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// Registered by a static initialiser when the module loads, so the class is known before the first
// Create.
const bool kTreeClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS;
    info.createWidget = CreateTree;
    info.proc = TreeProc;
    info.makeObject = []() -> CWnd* { return new CTreeCtrl; };
    return RegisterWndClass("SysTreeView32", info);
}();

}  // namespace

// ---- CTreeCtrl -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
}
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                                LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT ins {};
    ins.hParent = hParent;
    ins.hInsertAfter = hInsertAfter;
    // The mask decides which of the values below are used; the others are carried along without
    // effect.
    ins.item.mask = nMask;
    ins.item.pszText = const_cast<LPSTR>(lpszItem);
    ins.item.iImage = nImage;
    ins.item.iSelectedImage = nSelectedImage;
    ins.item.state = nState;
    ins.item.stateMask = nStateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent, hInsertAfter);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem)); }
// TVI_ROOT takes the branch of TVM_DELETEITEM that empties the tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
UINT CTreeCtrl::GetCount() const { return (UINT)::SendMessage(m_hWnd, TVM_GETCOUNT, 0, 0); }
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const { return (BOOL)::SendMessage(m_hWnd, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }
BOOL CTreeCtrl::SetItem(TVITEM* pItem) { return (BOOL)SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    TVITEM t {};
    t.mask = TVIF_TEXT;
    t.hItem = hItem;
    CString s;
    t.cchTextMax = 4096;
    t.pszText = s.GetBuffer(t.cchTextMax);
    // If the handle is unknown GetItem writes nothing, and this terminator makes the result an
    // empty string. ReleaseBuffer takes the length from the terminator too.
    t.pszText[0] = 0;
    GetItem(&t);
    s.ReleaseBuffer();
    return s;
}
BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    TVITEM t {};
    t.mask = TVIF_TEXT;
    t.hItem = hItem;
    t.pszText = const_cast<LPSTR>(lpszItem);
    return SetItem(&t);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEM t {};
    t.mask = TVIF_PARAM;
    t.hItem = hItem;
    // A failure is not reported: the zeroed structure makes an unknown handle give 0, the same as
    // an item whose data is 0.
    GetItem(&t);
    return (DWORD_PTR)t.lParam;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEM t {};
    t.mask = TVIF_PARAM;
    t.hItem = hItem;
    t.lParam = (LPARAM)dwData;
    return SetItem(&t);
}
UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    return (UINT)::SendMessage(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), (LPARAM)nStateMask);
}
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TVITEM t {};
    t.mask = TVIF_STATE;
    t.hItem = hItem;
    t.state = nState;
    t.stateMask = nStateMask;
    return SetItem(&t);
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    TVITEM t {};
    t.mask = TVIF_CHILDREN;
    t.hItem = hItem;
    GetItem(&t);
    return t.cChildren != 0;
}
// A ticked box gives 0x2000 >> 12 = 2, less 1 is 1, so TRUE; an empty box gives 0. State image 0,
// as without check boxes, wraps round to the largest UINT and is FALSE as well.
BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const { return ((GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
    // Takes effect only with TVS_CHECKBOXES, which ApplyItem tests.
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)); }
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem)); }
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem)); }
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(hItem)); }
// The rectangle doubles as input, carrying the handle in its first bytes, so lpRect must not be
// null. When the call returns FALSE it still holds those bytes and no usable coordinates.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    return (BOOL)::SendMessage(m_hWnd, TVM_GETITEMRECT, (WPARAM)bTextOnly, reinterpret_cast<LPARAM>(lpRect));
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    TVHITTESTINFO info {};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    // The flags are optional; the handle is null when the point hits no item.
    if (pFlags) *pFlags = info.flags;
    return h;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
    return reinterpret_cast<HTREEITEM>(::SendMessage(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
}
UINT CTreeCtrl::GetVisibleCount() const { return (UINT)::SendMessage(m_hWnd, TVM_GETVISIBLECOUNT, 0, 0); }
UINT CTreeCtrl::GetIndent() const { return (UINT)::SendMessage(m_hWnd, TVM_GETINDENT, 0, 0); }
void CTreeCtrl::SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent, 0); }
// Returns the colour set before, CLR_DEFAULT if none was.
COLORREF CTreeCtrl::SetBkColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETBKCOLOR, 0, (LPARAM)clr); }
COLORREF CTreeCtrl::GetBkColor() const { return (COLORREF)::SendMessage(m_hWnd, TVM_GETBKCOLOR, 0, 0); }
COLORREF CTreeCtrl::SetTextColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETTEXTCOLOR, 0, (LPARAM)clr); }
COLORREF CTreeCtrl::GetTextColor() const { return (COLORREF)::SendMessage(m_hWnd, TVM_GETTEXTCOLOR, 0, 0); }
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    SendMessage(TVM_SETIMAGELIST, (WPARAM)nImageListType, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr));
    return nullptr;
}
