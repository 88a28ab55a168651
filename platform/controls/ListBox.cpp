// The list box (class "ListBox") over a QListWidget: items with data, sorted insertion, single,
// multiple and extended selection, tab stops, item height and fixed owner-drawn items.
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/controls/ListBox.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {

// Implements the list box by translating LB_ messages into calls on a QListWidget. CListBox
// methods send a message, ListBoxProc carries it out on the ListBoxW, and the answer returns
// through the result pointer. Rows are painted by ListBoxDelegate, which reads style, tab stops
// and item height from the ListBoxW, or has an image drawn for owner-drawn lists. User actions
// travel the other way: Qt signals become LBN_ notifications, while m_quiet keeps changes made by
// messages from being reported. This role holds the item data in each item.
constexpr int kListBoxDataRole = Qt::UserRole;


class ListBoxW;

// Items drawn as Windows draws them: the text with its tab stops on the row, the selection in
// the highlight colour; owner-drawn items by the parent.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    explicit ListBoxDelegate(ListBoxW* list);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Not owned. The list is the delegate's QObject parent and deletes it, so the pointer is valid
    // as long as the delegate lives.
    ListBoxW* m_list;
};

// The widget behind the window. It keeps the creation style, because ListBoxProc and the delegate
// choose their behaviour from the style bits long after construction.
class ListBoxW : public QListWidget {
public:
    explicit ListBoxW(DWORD style) : m_style(style) {
        setItemDelegate(new ListBoxDelegate(this));
        // All rows share one height, so the view can measure a single item instead of each one.
        setUniformItemSizes(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy((style & WS_VSCROLL)
                                       ? ((style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                                       : Qt::ScrollBarAlwaysOff);
        // The order decides when several bits are set: LBS_NOSEL wins over LBS_EXTENDEDSEL, which
        // wins over LBS_MULTIPLESEL.
        if (style & LBS_NOSEL) setSelectionMode(QAbstractItemView::NoSelection);
        else if (style & LBS_EXTENDEDSEL) setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (style & LBS_MULTIPLESEL) setSelectionMode(QAbstractItemView::MultiSelection);
        else setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setContextMenuPolicy(Qt::NoContextMenu);
        setFocusPolicy(Qt::StrongFocus);
        if (!(style & WS_BORDER)) setFrameShape(QFrame::NoFrame);
    }
    DWORD m_style;
    // Nonzero while ListBoxProc handles a message; the selection handler in CreateListBox then
    // sends nothing.
    int m_quiet { 0 };
    int m_itemHeight { 0 };  // 0: the font's
    std::vector<int> m_tabStops;  // dialog units; empty: every 32
    int m_anchor { -1 };
    int m_extent { 0 };

    bool OwnerDrawn() const { return (m_style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    // A list that is not owner-drawn always holds text. An owner-drawn one holds text only with
    // LBS_HASSTRINGS; otherwise the caller's value is kept as item data.
    bool HasStrings() const { return !OwnerDrawn() || (m_style & LBS_HASSTRINGS); }
    bool Multi() const { return (m_style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    int ItemHeight() const { return m_itemHeight > 0 ? m_itemHeight : fontMetrics().height(); }

    // Four dialog units make one average character width. With an average width of 6 pixels a stop
    // at 32 units lies at 32 * 6 / 4 = 48 pixels. The lower bound of 1 keeps the base from
    // becoming zero.
    int TabPixels(int stopDlu) const {
        int base = std::max(1, (fontMetrics().averageCharWidth() * 4 + 2) / 4);
        return stopDlu * base / 4;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (HWND h = HandleFromWidget(this)) {
            // The colours are asked for at every paint, so an answer that changes in the meantime
            // takes effect at the next repaint. The palette is copied from the viewport to the
            // list only when ApplyCtlColors returns true.
            if (ApplyCtlColors(viewport(), QueryCtlColors(h, WM_CTLCOLORLISTBOX), QPalette::Base, QPalette::Text))
                setPalette(viewport()->palette());
        }
        QListWidget::paintEvent(e);
    }
};

ListBoxDelegate::ListBoxDelegate(ListBoxW* list) : QStyledItemDelegate(list), m_list(list) {}

// Follows ItemHeight, so a change of font or item height needs a new layout before the rows take
// it up; the message handlers for both call doItemsLayout.
QSize ListBoxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(m_list->viewport()->width(), m_list->ItemHeight());
}

void ListBoxDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QRect r = option.rect;
    bool selected = option.state & QStyle::State_Selected;
    // The item state alone is not enough: the focus frame is drawn only while the list itself has
    // the keyboard focus.
    bool focused = (option.state & QStyle::State_HasFocus) && m_list->hasFocus();
    HWND h = HandleFromWidget(m_list);
    // Without a window handle there is nobody to ask for the drawing, and the row falls through to
    // plain text.
    if (m_list->OwnerDrawn() && h) {
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_LISTBOX;
        dis.itemID = (UINT)index.row();
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (m_list->isEnabled() ? 0 : ODS_DISABLED);
        // The rectangle starts at 0,0 because drawing goes into an image of the row's size, which
        // is then placed at the row's position. The drawing code therefore sees no list
        // coordinates.
        dis.rcItem = RECT {0, 0, r.width(), r.height()};
        dis.itemData = (ULONG_PTR)index.data(kListBoxDataRole).toULongLong();
        QImage img = OwnerDrawImage(h, dis, r.size(), m_list->viewport()->palette().color(QPalette::Base));
        if (!img.isNull()) p->drawImage(r.topLeft(), img);
        return;
    }
    QColor text = m_list->viewport()->palette().color(m_list->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    if (selected) {
        p->fillRect(r, SysQColor(COLOR_HIGHLIGHT));
        text = SysQColor(COLOR_HIGHLIGHTTEXT);
    }
    p->setPen(text);
    p->setFont(m_list->font());
    QString s = index.data(Qt::DisplayRole).toString();
    QFontMetrics fm(m_list->font());
    // drawText takes the baseline, not the top edge. In a row 20 pixels high with a font height of
    // 16 and an ascent of 12, the baseline lies 2 + 12 = 14 pixels below the row's top.
    int y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    int x0 = r.left() + 2;
    if (m_list->m_style & LBS_USETABSTOPS) {
        // Each tab moves to the next stop (dialog units of the list's font).
        const auto& stops = m_list->m_tabStops;
        // A single stop is an interval repeated across the row. With several stops the list is
        // used first and 32 units is the interval after the last one.
        int every = stops.size() == 1 ? stops[0] : 32;
        int x = x0;
        for (const QString& part : s.split(QLatin1Char('\t'))) {
            if (x != x0 || !part.isEmpty()) p->drawText(x, y, part);
            x += fm.horizontalAdvance(part);
            // Stays 0 as long as no listed stop lies to the right of the text, which sends the
            // code to the regular interval below.
            int next = 0;
            if (stops.size() > 1) {
                for (int stop : stops) {
                    if (x0 + m_list->TabPixels(stop) > x) {
                        next = x0 + m_list->TabPixels(stop);
                        break;
                    }
                }
            }
            if (!next) {
                // At least one pixel, since the next line divides by it.
                int step = std::max(1, m_list->TabPixels(every));
                // Moves to the next multiple strictly beyond x. With a step of 48, text ending 50
                // pixels from x0 continues at (50 / 48 + 1) * 48 = 96; text ending exactly at 48
                // also goes on to 96.
                next = x0 + ((x - x0) / step + 1) * step;
            }
            x = next;
        }
    } else {
        p->drawText(x0, y, s);
    }
    if (focused) {
        QStyleOptionFocusRect fo;
        fo.rect = r;
        fo.state = option.state;
        fo.backgroundColor = selected ? SysQColor(COLOR_HIGHLIGHT) : SysQColor(COLOR_WINDOW);
        m_list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, p, m_list);
    }
}

// Where LB_ADDSTRING puts an item of a sorted list: after the equal ones, case-blind.
int SortedIndex(ListBoxW* w, const CString& text) {
    int n = w->count();
    // Stops at the first greater item, so it relies on the list being in order already. Adding "b"
    // to A, B, C passes A and B and gives index 2.
    for (int i = 0; i < n; ++i) {
        if (FromQString(w->item(i)->text()).CompareNoCase(text) > 0) return i;
    }
    return n;
}

// Copies all texts in row order, so an index found in the vector is also the row in the list. Each
// search pays for a full copy.
std::vector<CString> ListBoxTexts(ListBoxW* w) {
    std::vector<CString> out;
    for (int i = 0; i < w->count(); ++i) out.push_back(FromQString(w->item(i)->text()));
    return out;
}

// lParam means either a text pointer or a plain value, depending on HasStrings. The item belongs
// to no list yet; the caller must insert it, which hands ownership to the widget.
QListWidgetItem* MakeItem(ListBoxW* w, LPARAM lParam) {
    auto* item = new QListWidgetItem;
    if (w->HasStrings()) item->setText(QtText(reinterpret_cast<LPCTSTR>(lParam), false));
    else item->setData(kListBoxDataRole, (qulonglong)lParam);
    return item;
}

// Selects one row and scrolls it into view. An index outside the list, such as -1, removes the
// selection and the current row instead.
void SetSingle(ListBoxW* w, int index) {
    if (index < 0 || index >= w->count()) {
        w->clearSelection();
        w->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        return;
    }
    // ClearAndSelect drops the former selection in the same step, leaving exactly this row
    // selected.
    w->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    w->scrollToItem(w->item(index));
}

// Returns true for messages answered here and false for the rest, including those it merely reacts
// to, such as WM_SETFONT and the focus messages.
bool ListBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<ListBoxW>(h);
    if (!w) return false;
    DWORD style = w->m_style;
    // Taken before the message acts. Cases that change the number of items must read w->count()
    // again if they need the new value.
    int n = w->count();
    // Takes the full pointer-sized value and tests it before it is narrowed to int, so a wParam of
    // -1 is refused and a large one cannot wrap round to a valid row.
    auto valid = [&](intptr_t i) { return i >= 0 && i < n; };
    // Covers the whole call, so selection changes caused by a message send no LBN_SELCHANGE.
    QuietScope quiet(w->m_quiet);
    switch (message) {
    // Mouse input in a Qt scroll area arrives at the viewport, a separate child widget, so the
    // viewport has to be tied to the window as well.
    case WM_NCCREATE: RouteInput(w->viewport(), h); return false;
    case WM_CREATE:
        if (w->OwnerDrawn()) {
            // A measured height of 0 leaves m_itemHeight unset, and the font's height stays in
            // use.
            if (UINT height = MeasureOwnerItem(h, ODT_LISTBOX, w->width(), w->ItemHeight())) w->m_itemHeight = (int)height;
        }
        return false;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_SETFOCUS:
        if (style & LBS_NOTIFY) NotifyCommand(h, LBN_SETFOCUS);
        return false;
    case WM_KILLFOCUS:
        if (style & LBS_NOTIFY) NotifyCommand(h, LBN_KILLFOCUS);
        return false;
    // Rows without a set height take it from the font, so they must be laid out again after the
    // font has changed.
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); w->doItemsLayout(); return false;
    case LB_ADDSTRING: {
        QListWidgetItem* item = MakeItem(w, lParam);
        // Sorting needs text to compare, so an owner-drawn list without strings appends even with
        // LBS_SORT.
        int at = (style & LBS_SORT) && w->HasStrings() ? SortedIndex(w, FromQString(item->text())) : n;
        w->insertItem(at, item);
        *result = at;
        return true;
    }
    case LB_INSERTSTRING: {
        // A negative index appends and LBS_SORT is not consulted. An index equal to the count is
        // valid and also appends; one beyond it fails before an item has been created.
        int at = (int)(intptr_t)wParam;
        if (at < 0) at = n;
        if (at > n) {
            *result = LB_ERR;
            return true;
        }
        w->insertItem(at, MakeItem(w, lParam));
        *result = at;
        return true;
    }
    case LB_DELETESTRING:
        if (!valid((intptr_t)wParam)) {
            *result = LB_ERR;
            return true;
        }
        // takeItem gives up the widget's ownership, so the item has to be deleted here.
        delete w->takeItem((int)wParam);
        *result = w->count();
        return true;
    case LB_RESETCONTENT: w->clear(); return true;
    case LB_GETCOUNT: *result = n; return true;
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
        if (!valid((intptr_t)wParam)) {
            *result = LB_ERR;
            return true;
        }
        // Both messages share this path; the flag passed on tells whether the text is to be copied
        // out or just measured.
        QListWidgetItem* item = w->item((int)wParam);
        *result = ItemTextOut(w->HasStrings(), item->text(), (ULONG_PTR)item->data(kListBoxDataRole).toULongLong(),
                              message == LB_GETTEXT, lParam);
        return true;
    }
    case LB_SETITEMDATA:
        if (!valid((intptr_t)wParam)) {
            *result = LB_ERR;
            return true;
        }
        w->item((int)wParam)->setData(kListBoxDataRole, (qulonglong)lParam);
        *result = 0;
        return true;
    // An item whose data was never set answers 0. Stored data of -1 cannot be told apart from
    // LB_ERR.
    case LB_GETITEMDATA:
        *result = valid((intptr_t)wParam) ? (LRESULT)w->item((int)wParam)->data(kListBoxDataRole).toULongLong() : LB_ERR;
        return true;
    case LB_SETCURSEL: {
        int i = (int)(intptr_t)wParam;
        if (w->Multi()) {
            *result = LB_ERR;
            return true;
        }
        // Runs for invalid indexes too: LB_SETCURSEL with -1 clears the selection and still
        // answers LB_ERR.
        SetSingle(w, i);
        *result = valid(i) ? i : LB_ERR;
        return true;
    }
    case LB_GETCURSEL: {
        // With multiple selection this is the row with the caret, whether or not it is selected.
        if (w->Multi()) {
            *result = w->currentRow() >= 0 ? w->currentRow() : LB_ERR;
            return true;
        }
        auto sel = w->selectedItems();
        *result = sel.isEmpty() ? LB_ERR : w->row(sel.front());
        return true;
    }
    case LB_GETSEL:
        *result = valid((intptr_t)wParam) ? (w->item((int)wParam)->isSelected() ? 1 : 0) : LB_ERR;
        return true;
    // An index of -1 applies the change to the whole list: the loop runs from 0 to n, otherwise
    // just over i.
    case LB_SETSEL: {
        int i = (int)lParam;
        if (!w->Multi() || (i != -1 && !valid(i))) {
            *result = LB_ERR;
            return true;
        }
        for (int k = (i == -1 ? 0 : i); k < (i == -1 ? n : i + 1); ++k) w->item(k)->setSelected(wParam != 0);
        *result = 0;
        return true;
    }
    case LB_GETSELCOUNT:
        *result = w->Multi() ? (LRESULT)w->selectedItems().size() : LB_ERR;
        return true;
    case LB_GETSELITEMS: {
        if (!w->Multi()) {
            *result = LB_ERR;
            return true;
        }
        // The caller's array must have room for wParam entries. Rows are written in ascending
        // order and the rest is dropped when the array is full.
        auto* out = reinterpret_cast<int*>(lParam);
        int max = (int)wParam, count = 0;
        for (int i = 0; i < n && count < max; ++i) {
            if (w->item(i)->isSelected()) out[count++] = i;
        }
        *result = count;
        return true;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!w->Multi()) {
            *result = LB_ERR;
            return true;
        }
        int first, last;
        bool select;
        if (message == LB_SELITEMRANGE) {
            select = wParam != 0;
            // Both bounds travel in one 32-bit value, so this form reaches rows up to 65535; the
            // EX form carries full integers.
            first = LOWORD(lParam);
            last = HIWORD(lParam);
        } else {
            first = (int)(intptr_t)wParam;
            last = (int)lParam;
            // The order of the bounds carries the choice: 2, 5 selects rows 2 to 5 and 5, 2
            // deselects the same rows. Equal bounds select.
            select = last >= first;
            if (!select) std::swap(first, last);
        }
        // Bounds are cut to the existing rows, so a range reaching past the end is no error and an
        // empty list does nothing.
        for (int i = std::max(0, first); i <= std::min(last, n - 1); ++i) w->item(i)->setSelected(select);
        *result = 0;
        return true;
    }
    case LB_SELECTSTRING: {
        int i = FindItemText(ListBoxTexts(w), (int)(intptr_t)wParam, reinterpret_cast<LPCTSTR>(lParam), false);
        // With multiple selection the match is only reported; the selection is left alone.
        if (i >= 0 && !w->Multi()) SetSingle(w, i);
        *result = i;
        return true;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        *result = FindItemText(ListBoxTexts(w), (int)(intptr_t)wParam, reinterpret_cast<LPCTSTR>(lParam), message == LB_FINDSTRINGEXACT);
        return true;
    case LB_SETTOPINDEX:
        if (!valid((intptr_t)wParam)) {
            *result = LB_ERR;
            return true;
        }
        w->verticalScrollBar()->setValue(0);
        w->scrollToItem(w->item((int)wParam), QAbstractItemView::PositionAtTop);
        *result = 0;
        return true;
    case LB_GETTOPINDEX: {
        // The row under the viewport's upper left corner is the first visible one. An empty list
        // has none and answers 0.
        QModelIndex top = w->indexAt(QPoint(1, 1));
        *result = top.isValid() ? top.row() : 0;
        return true;
    }
    case LB_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid((intptr_t)wParam) || !r) {
            *result = LB_ERR;
            return true;
        }
        QRect v = w->visualItemRect(w->item((int)wParam));
        // Item rectangles are relative to the viewport; mapping them to the widget accounts for
        // the frame around it. LB_ITEMFROMPOINT maps the other way.
        v.moveTopLeft(w->viewport()->mapTo(w, v.topLeft()));
        *r = RECT {v.left(), v.top(), v.right() + 1, v.bottom() + 1};
        *result = 0;
        return true;
    }
    case LB_ITEMFROMPOINT: {
        QPoint p = w->viewport()->mapFrom(w, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        QModelIndex i = w->indexAt(p);
        // A point on no item yields the last row with the outside flag set. Below the end of 5
        // items the answer is row 4 with 1 in the high word; an empty list gives row 0, also
        // outside.
        int row = i.isValid() ? i.row() : std::max(0, n - 1);
        *result = MAKELONG(row, i.isValid() ? 0 : 1);
        return true;
    }
    case LB_SETITEMHEIGHT:
        // Applies to the whole list, as wParam is not read. The lower bound of 1 also keeps 0 from
        // being stored, which would mean the font's height.
        w->m_itemHeight = std::max<int>(1, LOWORD(lParam));
        w->doItemsLayout();
        w->viewport()->update();
        *result = 0;
        return true;
    case LB_GETITEMHEIGHT: *result = w->ItemHeight(); return true;
    case LB_SETTABSTOPS: {
        w->m_tabStops.clear();
        auto* stops = reinterpret_cast<const int*>(lParam);
        // The stops are copied, so the caller's array is not needed afterwards. A null pointer or
        // a count of 0 leaves the list empty and brings back the default interval.
        for (WPARAM i = 0; stops && i < wParam; ++i) w->m_tabStops.push_back(stops[i]);
        w->viewport()->update();
        *result = TRUE;
        return true;
    }
    case LB_SETCARETINDEX:
        // NoUpdate moves the caret without touching the selection.
        if (valid((intptr_t)wParam)) w->setCurrentRow((int)wParam, QItemSelectionModel::NoUpdate);
        *result = valid((intptr_t)wParam) ? 0 : LB_ERR;
        return true;
    case LB_GETCARETINDEX: *result = w->currentRow() >= 0 ? w->currentRow() : 0; return true;
    case LB_SETANCHORINDEX: w->m_anchor = (int)(intptr_t)wParam; return true;
    case LB_GETANCHORINDEX: *result = w->m_anchor; return true;
    case LB_SETHORIZONTALEXTENT: w->m_extent = (int)wParam; return true;
    case LB_GETHORIZONTALEXTENT: *result = w->m_extent; return true;
    case LB_INITSTORAGE: *result = (LRESULT)wParam; return true;
    case LB_SETCOLUMNWIDTH: return true;
    default: return false;
    }
}

QWidget* CreateListBox(const CREATESTRUCT& cs) {
    auto* w = new ListBoxW((DWORD)cs.style);
    // Must follow the constructor, which removes the frame when WS_BORDER is missing; an edge
    // style puts it back.
    if (cs.dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) w->setFrameShape(QFrame::StyledPanel);
    QObject::connect(w, &QListWidget::itemSelectionChanged, w, [w] {
        // Needs both conditions: the change did not come from a message, and the owner asked for
        // notifications with LBS_NOTIFY.
        if (w->m_quiet || !(w->m_style & LBS_NOTIFY)) return;
        if (HWND h = HandleFromWidget(w)) NotifyCommand(h, LBN_SELCHANGE);
    });
    QObject::connect(w, &QListWidget::itemDoubleClicked, w, [w] {
        if (!(w->m_style & LBS_NOTIFY)) return;
        if (HWND h = HandleFromWidget(w)) NotifyCommand(h, LBN_DBLCLK);
    });
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// Initialising this constant registers the class with its widget factory, message handler and
// object factory.
const bool kListBoxClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS | CS_PARENTDC;
    info.createWidget = CreateListBox;
    info.proc = ListBoxProc;
    info.makeObject = []() -> CWnd* { return new CListBox; };
    return RegisterWndClass("ListBox", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListBox::GetCount() const { return (int)::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0); }
int CListBox::GetHorizontalExtent() const { return (int)::SendMessage(m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0); }
void CListBox::SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, (WPARAM)cxExtent, 0); }
int CListBox::GetTopIndex() const { return (int)::SendMessage(m_hWnd, LB_GETTOPINDEX, 0, 0); }
int CListBox::SetTopIndex(int nIndex) { return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)nIndex, 0); }
DWORD_PTR CListBox::GetItemData(int nIndex) const {
    return (DWORD_PTR)::SendMessage(m_hWnd, LB_GETITEMDATA, (WPARAM)nIndex, 0);
}
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return (int)SendMessage(LB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)dwItemData);
}
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
    return (int)::SendMessage(m_hWnd, LB_GETITEMRECT, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpRect));
}
// Splits the packed answer: the row is in the low word and the outside flag in the high word, so
// rows above 65535 cannot be expressed.
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    DWORD r = (DWORD)::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(r);
    return LOWORD(r);
}
int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)nIndex, MAKELPARAM(cyItemHeight, 0));
}
int CListBox::GetItemHeight(int nIndex) const { return (int)::SendMessage(m_hWnd, LB_GETITEMHEIGHT, (WPARAM)nIndex, 0); }
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const {
    return (int)::SendMessage(m_hWnd, LB_GETTEXT, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpszBuffer));
}
// Asks for the length first. A negative length means a bad index and empties the string; otherwise
// the buffer gets one character more for the terminator.
void CListBox::GetText(int nIndex, CString& rString) const {
    int n = GetTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    GetText(nIndex, rString.GetBuffer(n + 1));
    rString.ReleaseBuffer();
}
int CListBox::GetTextLen(int nIndex) const { return (int)::SendMessage(m_hWnd, LB_GETTEXTLEN, (WPARAM)nIndex, 0); }
BOOL CListBox::SetTabStops(int nTabStops, LPINT rgTabStops) {
    return (BOOL)SendMessage(LB_SETTABSTOPS, (WPARAM)nTabStops, reinterpret_cast<LPARAM>(rgTabStops));
}
// A count of 0 clears the stops, which restores the default of one every 32 dialog units.
void CListBox::SetTabStops() { SendMessage(LB_SETTABSTOPS, 0, 0); }
// Sends a single stop, which the painting code repeats as an interval. Passing the address of the
// argument is enough because the handler copies the value during the call.
BOOL CListBox::SetTabStops(const int& cxEachStop) {
    return (BOOL)SendMessage(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&cxEachStop));
}
int CListBox::GetCurSel() const { return (int)::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0); }
int CListBox::SetCurSel(int nSelect) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)(intptr_t)nSelect, 0); }
int CListBox::GetSel(int nIndex) const { return (int)::SendMessage(m_hWnd, LB_GETSEL, (WPARAM)nIndex, 0); }
int CListBox::SetSel(int nIndex, BOOL bSelect) { return (int)SendMessage(LB_SETSEL, (WPARAM)bSelect, nIndex); }
int CListBox::GetSelCount() const { return (int)::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0); }
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const {
    return (int)::SendMessage(m_hWnd, LB_GETSELITEMS, (WPARAM)nMaxItems, reinterpret_cast<LPARAM>(rgIndex));
}
int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
    if (bSelect) return (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)nFirstItem, nLastItem);
    return (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)nLastItem, nFirstItem);
}
void CListBox::SetAnchorIndex(int nIndex) { SendMessage(LB_SETANCHORINDEX, (WPARAM)nIndex, 0); }
int CListBox::GetAnchorIndex() const { return (int)::SendMessage(m_hWnd, LB_GETANCHORINDEX, 0, 0); }
int CListBox::GetCaretIndex() const { return (int)::SendMessage(m_hWnd, LB_GETCARETINDEX, 0, 0); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) {
    return (int)SendMessage(LB_SETCARETINDEX, (WPARAM)nIndex, MAKELONG(bScroll, 0));
}
int CListBox::AddString(LPCTSTR lpszItem) { return (int)SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)); }
int CListBox::DeleteString(UINT nIndex) { return (int)SendMessage(LB_DELETESTRING, nIndex, 0); }
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) {
    return (int)SendMessage(LB_INSERTSTRING, (WPARAM)(intptr_t)nIndex, reinterpret_cast<LPARAM>(lpszItem));
}
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT, 0, 0); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const {
    return (int)::SendMessage(m_hWnd, LB_FINDSTRING, (WPARAM)(intptr_t)nStartAfter, reinterpret_cast<LPARAM>(lpszItem));
}
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return (int)::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, (WPARAM)(intptr_t)nIndexStart, reinterpret_cast<LPARAM>(lpszFind));
}
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) {
    return (int)SendMessage(LB_SELECTSTRING, (WPARAM)(intptr_t)nStartAfter, reinterpret_cast<LPARAM>(lpszItem));
}

// Empty by default; OnChildNotify calls it with the row to draw, whose rectangle starts at 0,0.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Hands the owner-draw messages to the control's own DrawItem and MeasureItem and reports them as
// handled, even when those do nothing. Other messages go to CWnd.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    // The caller may pass no result pointer.
    if (pResult) *pResult = TRUE;
    return TRUE;
}
