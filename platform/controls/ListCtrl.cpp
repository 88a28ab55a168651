// The list view (class "SysListView32") in report view over a QTreeWidget: columns, rows of
// texts with item data and states, check boxes, and the LVN_ / NM_ notifications. Every change
// of an item's state, by the user or by the program, reaches the parent as LVN_ITEMCHANGED.
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "platform/controls/ListCtrl.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {

// Role on column 0 that holds the row's lParam, stored as a 64-bit integer; notifications,
// searches and the sort callback read it back from there.
constexpr int kListParamRole = Qt::UserRole;
// Also the home of state bits that the widget cannot express, such as LVIS_CUT, so it must not be
// cleared as if it were only a cache.
constexpr int kListStateRole = Qt::UserRole + 1;  // the state last told to the parent
// The bits LiveState works out afresh from the widget: selection, current row and check mark. Bits
// outside this mask come from the stored role.
constexpr UINT kToldBits = LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK;


// Only the justify bits of fmt count; other flags are masked off, and a value that is neither
// right nor centre falls back to left.
Qt::Alignment AlignOf(int fmt) {
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Declared ahead because the delegate keeps a pointer to the list while the list creates the
// delegate. The delegate's bodies therefore come after ListViewW, whose members they use.
class ListViewW;

// Draws the cells by hand so that the Windows rules for selection bands, text colours, grid lines
// and owner drawing hold whatever the Qt style does.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListViewW* list);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Also the delegate's QObject parent, so the list deletes the delegate and this pointer does
    // not outlive its target.
    ListViewW* m_list;
};

// What is kept per column beside Qt's header, which holds the text and the width. fmt stays as the
// program gave it, even where the display overrides it.
struct Column {
    int fmt { LVCFMT_LEFT };
};

// The widget behind the control. Qt owns rows, selection, current row and check marks; this class
// adds the Windows styles and colours and compares Qt's live state with the state last told, to
// produce notifications. ListViewProc and the helper functions below it work directly on its
// public members.
class ListViewW : public QTreeWidget {
public:
    // The style is copied once here, and the code below consults this copy rather than asking the
    // window again.
    explicit ListViewW(DWORD style) : m_style(style) {
        setColumnCount(0);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        // Qt may then measure one row and use its height for all, which holds because sizeHint
        // gives each row the same RowHeight.
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        // This mode governs mouse and keyboard only. Selections made through the selection model
        // bypass it, so SetState handles LVS_SINGLESEL itself.
        setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setContextMenuPolicy(Qt::NoContextMenu);
        setFocusPolicy(Qt::StrongFocus);
        // The view does not take ownership of a delegate; it is freed because the list is passed
        // to it as parent.
        setItemDelegate(new ListDelegate(this));
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        header()->setStretchLastSection(false);
        // With LVS_NOSORTHEADER the sections do not react to clicks, so sectionClicked, the source
        // of LVN_COLUMNCLICK, does not fire.
        header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        header()->setSectionsMovable(false);
        // Without this Qt would enforce its own minimum, and a column set to width 0 to hide it
        // would stay visible.
        header()->setMinimumSectionSize(0);
        header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if ((style & LVS_NOCOLUMNHEADER) || (style & LVS_TYPEMASK) != LVS_REPORT) header()->hide();
        // Views other than report need one column for the item text although the program inserts
        // none. m_columns stays empty then, so its size can be smaller than Qt's column count.
        if ((style & LVS_TYPEMASK) != LVS_REPORT) setColumnCount(1);
    }
    DWORD m_style;
    DWORD m_exStyle { 0 };
    // Runs parallel to the tree's columns by logical index; inserting or deleting a column must
    // change both. Its size is the bound that column messages check against.
    std::vector<Column> m_columns;
    int m_rowHeight { 0 };  // from a small image list; 0: the font's
    // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE (0 to 2). The handles are only stored;
    // nothing here destroys them.
    HIMAGELIST m_images[3] {};
    // In the three colours CLR_DEFAULT means the system colour, looked up at the time of use.
    COLORREF m_bk { CLR_DEFAULT };
    COLORREF m_text { CLR_DEFAULT };
    COLORREF m_textBk { CLR_DEFAULT };
    int m_selMark { -1 };
    // While set, SyncStates returns at once, so signals raised in the middle of inserting,
    // deleting or sorting send nothing. Differences are not lost: they remain between stored and
    // live state until the next SyncStates. It is a flag and not a count, so held stretches must
    // not nest.
    bool m_holdSync { false };

    // The larger of the image height and the font height plus 3: a 13-pixel font gives 16, and a
    // 32-pixel small image raises that to 32. Layout, page count and scrolling all use this value.
    int RowHeight() const { return std::max(m_rowHeight, fontMetrics().height() + 3); }
    bool Checkboxes() const { return (m_exStyle & LVS_EX_CHECKBOXES) != 0; }
    // Returns nullptr for an index out of range; the message helpers rely on this to reject bad
    // rows.
    QTreeWidgetItem* Row(int i) const { return i >= 0 && i < topLevelItemCount() ? topLevelItem(i) : nullptr; }

    // Builds the state from two sources: untold bits from the stored role, the rest from the
    // widget as it is now. A selected, checked row without the focus gives LVIS_SELECTED |
    // INDEXTOSTATEIMAGEMASK(2), that is 0x2 | 0x2000 = 0x2002. Without check boxes the state image
    // bits are 0.
    UINT LiveState(QTreeWidgetItem* item, int row) const {
        UINT s = item->data(0, kListStateRole).toUInt() & ~kToldBits;
        if (item->isSelected()) s |= LVIS_SELECTED;
        if (currentIndex().isValid() && currentIndex().row() == row) s |= LVIS_FOCUSED;
        if (Checkboxes()) s |= INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
        return s;
    }

    // Tells the parent every item whose state changed since it was last told.
    void SyncStates() {
        // Compares the stored with the live state of each row. It is called from the selection,
        // current-row and item signals and at the end of SetState, so a repeated call finds no
        // difference and sends nothing.
        HWND h = HandleFromWidget(this);
        if (!h || m_holdSync) return;
        // Copies of all that a notification needs, because a handler in the parent may delete the
        // row before its message is built.
        struct Change {
            int row;
            UINT before, after;
            LPARAM param;
        };
        std::vector<Change> changes;
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = topLevelItem(i);
            UINT before = item->data(0, kListStateRole).toUInt();
            UINT after = LiveState(item, i);
            if (before == after) continue;
            // Stored before this row's message is sent. The write itself raises itemChanged and so
            // enters SyncStates again; the inner call finds the row settled, which ends the
            // recursion and prevents a second report.
            item->setData(0, kListStateRole, after);
            changes.push_back(Change {i, before, after, (LPARAM)item->data(0, kListParamRole).toLongLong()});
        }
        for (const Change& c : changes) {
            // The parent may destroy the list while handling a message; h and the changes are
            // locals, so the loop can stop without touching the widget.
            if (!IsWindow(h)) return;
            NMLISTVIEW nm {};
            nm.iItem = c.row;
            nm.uNewState = c.after;
            nm.uOldState = c.before;
            nm.uChanged = LVIF_STATE;
            nm.lParam = c.param;
            NotifyParent(h, &nm.hdr, LVN_ITEMCHANGED);
        }
    }

    // Sends a mouse notification for the place clicked, also when no row is there: iItem is then
    // -1. The hit test uses viewport coordinates, while ptAction is given in those of the whole
    // control, where the header counts.
    void NotifyActivate(UINT code, QPoint viewportPos, Qt::KeyboardModifiers mods) {
        HWND h = HandleFromWidget(this);
        if (!h) return;
        QModelIndex idx = indexAt(viewportPos);
        QPoint client = viewport()->mapTo(this, viewportPos);
        NMITEMACTIVATE nm {};
        nm.iItem = idx.isValid() ? idx.row() : -1;
        // Beside or below the rows the column is still found from x alone, with 0 if x is past the
        // last column.
        nm.iSubItem = idx.isValid() ? idx.column() : (columnAt(viewportPos.x()) >= 0 ? columnAt(viewportPos.x()) : 0);
        nm.ptAction = POINT {client.x(), client.y()};
        if (QTreeWidgetItem* item = Row(nm.iItem)) {
            nm.lParam = (LPARAM)item->data(0, kListParamRole).toLongLong();
            nm.uNewState = nm.uOldState = LiveState(item, nm.iItem);
        }
        if (mods & Qt::AltModifier) nm.uKeyFlags |= LVKF_ALT;
        if (mods & Qt::ControlModifier) nm.uKeyFlags |= LVKF_CONTROL;
        if (mods & Qt::ShiftModifier) nm.uKeyFlags |= LVKF_SHIFT;
        NotifyParent(h, &nm.hdr, code);
        // A double click on a row is also its activation and reuses the same structure. The window
        // is tested again because the NM_DBLCLK handler may have closed it.
        if (code == NM_DBLCLK && nm.iItem >= 0 && IsWindow(h)) NotifyParent(h, &nm.hdr, LVN_ITEMACTIVATE);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPoint at = e->position().toPoint();
        Qt::MouseButton button = e->button();
        Qt::KeyboardModifiers mods = e->modifiers();
        // The base class goes first: a release can toggle a check box, and the resulting
        // LVN_ITEMCHANGED should reach the parent before NM_CLICK, so that a click handler reads
        // the new state.
        QTreeWidget::mouseReleaseEvent(e);
        if (button == Qt::LeftButton) NotifyActivate(NM_CLICK, at, mods);
        else if (button == Qt::RightButton) NotifyActivate(NM_RCLICK, at, mods);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QPoint at = e->position().toPoint();
        Qt::MouseButton button = e->button();
        Qt::KeyboardModifiers mods = e->modifiers();
        // As on release, Qt's own handling comes first, so the notification describes the state
        // after it. Buttons other than left and right send nothing.
        QTreeWidget::mouseDoubleClickEvent(e);
        if (button == Qt::LeftButton) NotifyActivate(NM_DBLCLK, at, mods);
        else if (button == Qt::RightButton) NotifyActivate(NM_RDBLCLK, at, mods);
    }
};

ListDelegate::ListDelegate(ListViewW* list) : QStyledItemDelegate(list), m_list(list) {}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Keeps Qt's width but replaces the height, since the row height follows the font and the
    // image lists and not the cell's contents.
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(m_list->RowHeight());
    return s;
}

// Called by Qt once per cell. An owner-drawn list gets its whole row painted by the parent;
// otherwise the layers go down in a fixed order: text background, check box, selection band, text,
// grid lines, focus frame. A later layer covers the earlier ones.
void ListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QRect r = opt.rect;
    HWND h = HandleFromWidget(m_list);
    if ((m_list->m_style & LVS_OWNERDRAWFIXED) && h) {
        // One WM_DRAWITEM stands for the entire row, so it is made while painting column 0 and the
        // other cells draw nothing.
        if (index.column() != 0) return;
        // Covers the viewport or all the columns, whichever is wider, so that the parent can also
        // paint to the right of the last column.
        QRect row(0, r.top(), std::max(m_list->viewport()->width(), m_list->header()->length()), r.height());
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_LISTVIEW;
        dis.itemID = (UINT)index.row();
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ((opt.state & QStyle::State_Selected) ? ODS_SELECTED : 0) | ((opt.state & QStyle::State_HasFocus) ? ODS_FOCUS : 0);
        // The parent draws into an image of its own, so the rectangle starts at 0,0; the image is
        // placed at the row's position afterwards.
        dis.rcItem = RECT {0, 0, row.width(), row.height()};
        dis.itemData = (ULONG_PTR)index.data(kListParamRole).toLongLong();
        QImage img = OwnerDrawImage(h, dis, row.size(), m_list->viewport()->palette().color(QPalette::Base));
        if (!img.isNull()) p->drawImage(row.topLeft(), img);
        return;
    }
    // A list without the focus hides its selection unless LVS_SHOWSELALWAYS is set; this is why
    // the focus messages repaint the viewport.
    bool showSel = (m_list->m_style & LVS_SHOWSELALWAYS) || m_list->hasFocus();
    // Without LVS_EX_FULLROWSELECT only the first column is shown as selected, though Qt selects
    // whole rows.
    bool selected = (opt.state & QStyle::State_Selected) && showSel &&
                    ((m_list->m_exStyle & LVS_EX_FULLROWSELECT) || index.column() == 0);
    if (m_list->m_textBk != CLR_DEFAULT && m_list->m_textBk != CLR_NONE) p->fillRect(r, ToQColor(m_list->m_textBk));
    // A second-column cell 100 pixels wide leaves 100 - 6 - 6 = 88 for its text. SetColumnWidth
    // adds 12 for these margins, so change the two together.
    QRect textRect = r.adjusted(index.column() == 0 ? 2 : 6, 0, -6, 0);
    if (index.column() == 0 && m_list->Checkboxes()) {
        QStyleOptionViewItem c = opt;
        // Asks the style for the same rectangle that QStyledItemDelegate tests clicks against, so
        // the drawn box and the clickable one agree.
        QRect check = m_list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, m_list);
        c.rect = check;
        c.state = (c.state & ~QStyle::State_HasFocus) |
                  (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        m_list->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &c, p, m_list);
        // Moves the text clear of the box; the selection band is derived from textRect and so does
        // not cover the box when full-row selection is off.
        textRect.setLeft(check.right() + 4);
    }
    QString text = index.data(Qt::DisplayRole).toString();
    QFontMetrics fm(m_list->font());
    // In a column narrower than its margins the width would be negative: 10 pixels give 10 - 12 =
    // -2, which is raised to 0.
    QString shown = fm.elidedText(text, Qt::ElideRight, std::max(0, textRect.width()));
    if (selected) {
        // Without full-row selection the band hugs the text as shown, after shortening: a 40-pixel
        // text gets a band of 43, starting one pixel before it.
        QRect band = (m_list->m_exStyle & LVS_EX_FULLROWSELECT) ? r
                                                                : QRect(textRect.left() - 1, r.top(), fm.horizontalAdvance(shown) + 3, r.height());
        p->fillRect(band, SysQColor(COLOR_HIGHLIGHT));
    }
    // A selected cell takes the highlight colour, then comes a colour set by the program, then the
    // palette; a disabled list overrides all three with grey below.
    QColor color = selected ? SysQColor(COLOR_HIGHLIGHTTEXT)
                   : m_list->m_text != CLR_DEFAULT ? ToQColor(m_list->m_text)
                                                   : m_list->viewport()->palette().color(QPalette::Text);
    if (!m_list->isEnabled()) color = SysQColor(COLOR_GRAYTEXT);
    p->setPen(color);
    p->setFont(m_list->font());
    int col = index.column();
    // In views without inserted columns m_columns is empty, so the index has to be checked.
    int fmt = col < (int)m_list->m_columns.size() ? m_list->m_columns[(size_t)col].fmt : LVCFMT_LEFT;
    // The first column is drawn left-aligned whatever its fmt says, in step with how InsertColumn
    // and LVM_SETCOLUMN align its heading.
    p->drawText(textRect, (int)(col == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : AlignOf(fmt)), shown);
    // Each cell draws only its bottom and right edge, so neighbours do not double a line and the
    // area below the last row stays without a grid.
    if (m_list->m_exStyle & LVS_EX_GRIDLINES) {
        p->setPen(SysQColor(COLOR_3DFACE));
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    }
    // Drawn from column 0 alone, but as wide as all the columns, so the row gets one frame and not
    // one per cell.
    if ((opt.state & QStyle::State_HasFocus) && m_list->hasFocus() && col == 0) {
        QStyleOptionFocusRect fo;
        fo.rect = QRect(0, r.top(), m_list->header()->length(), r.height());
        fo.state = opt.state;
        fo.backgroundColor = selected ? SysQColor(COLOR_HIGHLIGHT) : SysQColor(COLOR_WINDOW);
        m_list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, p, m_list);
    }
}

// ---- Messages ------------------------------------------------------------------------------

int TextCompare(const QString& a, const QString& b) { return FromQString(a).CompareNoCase(FromQString(b)); }

void SetCellText(QTreeWidgetItem* item, int col, LPCSTR text) {
    // LPSTR_TEXTCALLBACK is a marker value and not a readable address, so it must be compared
    // before any conversion. Such a cell is left empty.
    item->setText(col, text == LPSTR_TEXTCALLBACK ? QString() : QtText(text, false));
}

// Inserts a column by adding one at the right end and moving contents over, then returns the index
// really used. With A B C and at = 1, C moves to column 3, B to 2, and column 1 becomes the new
// one. An index beyond the ends is clamped, so 99 appends.
int InsertColumn(ListViewW* w, int at, const LVCOLUMN* c) {
    int n = (int)w->m_columns.size();
    at = std::clamp(at, 0, n);
    // The extra column must exist before the loop below can move the last one into it.
    w->setColumnCount(n + 1);
    QTreeWidgetItem* head = w->headerItem();
    // The texts of later columns move right by one.
    for (int col = n; col > at; --col) {
        head->setText(col, head->text(col - 1));
        head->setTextAlignment(col, Qt::Alignment(head->textAlignment(col - 1)));
        w->setColumnWidth(col, w->columnWidth(col - 1));
        for (int i = 0; i < w->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->topLevelItem(i);
            item->setText(col, item->text(col - 1));
        }
    }
    // Column at still has the texts that were just copied to its right; the new column has to
    // start empty.
    for (int i = 0; i < w->topLevelItemCount(); ++i) w->topLevelItem(i)->setText(at, QString());
    Column column;
    if (c && (c->mask & LVCF_FMT)) column.fmt = c->fmt;
    w->m_columns.insert(w->m_columns.begin() + at, column);
    head->setText(at, c && (c->mask & LVCF_TEXT) && c->pszText ? QtText(c->pszText, false) : QString());
    // Only the heading's alignment is forced to the left in column 0; the stored fmt keeps the
    // caller's value for LVM_GETCOLUMN.
    head->setTextAlignment(at, AlignOf(at == 0 ? LVCFMT_LEFT : column.fmt));
    // 60 pixels stand in when no width is given or cx is negative, which includes the LVSCW_
    // constants; these are not worked out here.
    w->setColumnWidth(at, c && (c->mask & LVCF_WIDTH) && c->cx >= 0 ? c->cx : 60);
    return at;
}

// Accepts pixels or an LVSCW_ constant. Automatic size is the widest text plus 12: texts of up to
// 80 pixels give 92. With LVSCW_AUTOSIZE_USEHEADER a heading of 100 raises that to 112, and the
// last column also fills the view, so with 400 visible and 250 used it becomes at least 150.
void SetColumnWidth(ListViewW* w, int col, int cx) {
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        QFontMetrics fm(w->font());
        int want = 0;
        for (int i = 0; i < w->topLevelItemCount(); ++i) want = std::max(want, fm.horizontalAdvance(w->topLevelItem(i)->text(col)));
        want += 12;
        if (cx == LVSCW_AUTOSIZE_USEHEADER) {
            want = std::max(want, fm.horizontalAdvance(w->headerItem()->text(col)) + 12);
            // The last column takes what is left of the width.
            if (col == (int)w->m_columns.size() - 1) {
                int used = 0;
                for (int c = 0; c < col; ++c) used += w->columnWidth(c);
                want = std::max(want, w->viewport()->width() - used);
            }
        }
        cx = want;
    }
    // Any other negative width ends up as 0, which hides the column.
    w->setColumnWidth(col, std::max(0, cx));
}

// Changes only the bits named in mask, applying each to the part of Qt that holds it, and then
// reports. A row out of range is ignored without a message.
void SetState(ListViewW* w, int row, UINT state, UINT mask) {
    QTreeWidgetItem* item = w->Row(row);
    if (!item) return;
    QModelIndex idx = w->model()->index(row, 0);
    if (mask & LVIS_SELECTED) {
        bool on = state & LVIS_SELECTED;
        // The selection model does not enforce single selection by itself, so the previous row
        // must be cleared in the same step or two rows would be selected.
        if (on && (w->m_style & LVS_SINGLESEL))
            w->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            w->selectionModel()->select(idx, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                 QItemSelectionModel::Rows);
    }
    if (mask & LVIS_FOCUSED) {
        // NoUpdate moves the focus without touching the selection, as LVIS_FOCUSED and
        // LVIS_SELECTED are independent bits.
        if (state & LVIS_FOCUSED) w->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        else if (w->currentIndex().row() == row) w->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // State image 2 is the checked box: 0x2000 >> 12 = 2. Any other image, 0 included, unchecks
    // the row.
    if ((mask & LVIS_STATEIMAGEMASK) && w->Checkboxes())
        item->setCheckState(0, ((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
    // The remaining bits have no counterpart in Qt, so the stored role is changed directly, bit by
    // bit under the mask.
    UINT other = mask & ~kToldBits;
    if (other) item->setData(0, kListStateRole, (item->data(0, kListStateRole).toUInt() & ~other) | (state & other));
    w->SyncStates();
}

// Returns the row where the item landed, which can differ from iItem when the list sorts, or -1
// for a null pointer. The order matters: fill the item, insert it, send LVN_INSERTITEM, and only
// then apply the state asked for, so that the parent hears of the row before its selection.
int ListInsertItem(ListViewW* w, const LVITEM* it) {
    if (!it) return -1;
    int n = w->topLevelItemCount();
    // A position past the end appends: 1000 in a list of three rows becomes 3. A negative one
    // becomes 0.
    int at = std::clamp(it->iItem, 0, n);
    // Belongs to this function until insertTopLevelItem hands it to the tree. Texts and roles set
    // before that raise no itemChanged.
    auto* item = new QTreeWidgetItem;
    if (it->mask & LVIF_TEXT) SetCellText(item, 0, it->pszText);
    // A sorted list ignores the requested position. The scan stops at the first row that belongs
    // after the new text, so equal texts keep their order of insertion: "b" into a, b, b, c lands
    // at 3. It presumes that the rows are already in order.
    if (w->m_style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool desc = w->m_style & LVS_SORTDESCENDING;
        at = 0;
        while (at < n) {
            int c = TextCompare(w->topLevelItem(at)->text(0), item->text(0));
            if (desc ? c < 0 : c > 0) break;
            ++at;
        }
    }
    item->setData(0, kListParamRole, (qlonglong)((it->mask & LVIF_PARAM) ? it->lParam : 0));
    item->setData(0, kListStateRole, 0u);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | (w->Checkboxes() ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    if (w->Checkboxes()) {
        item->setCheckState(0, Qt::Unchecked);
        // The stored state must match the unchecked box from the start, or the next SyncStates
        // would report a change nobody made.
        item->setData(0, kListStateRole, INDEXTOSTATEIMAGEMASK(1));
    }
    // Keeps signals raised by the insertion from sending LVN_ITEMCHANGED before the parent has
    // been told of the new row.
    w->m_holdSync = true;
    w->insertTopLevelItem(at, item);
    w->m_holdSync = false;
    if (HWND h = HandleFromWidget(w)) {
        NMLISTVIEW nm {};
        nm.iItem = at;
        nm.lParam = (LPARAM)item->data(0, kListParamRole).toLongLong();
        NotifyParent(h, &nm.hdr, LVN_INSERTITEM);
    }
    // Goes through SetState, so a row inserted as selected produces LVN_ITEMCHANGED, after
    // LVN_INSERTITEM.
    if ((it->mask & LVIF_STATE) && it->stateMask) SetState(w, at, it->state, it->stateMask);
    return at;
}

// Removes one row; tell is false when the parent has declined the per-row messages of a full
// deletion.
void DeleteRow(ListViewW* w, HWND h, int row, bool tell) {
    QTreeWidgetItem* item = w->Row(row);
    if (!item) return;
    // LVN_DELETEITEM goes out while the row still exists, so the parent can use lParam to free
    // what it hung on the row.
    if (tell) {
        NMLISTVIEW nm {};
        nm.iItem = row;
        nm.lParam = (LPARAM)item->data(0, kListParamRole).toLongLong();
        NotifyParent(h, &nm.hdr, LVN_DELETEITEM);
        // The handler may itself have removed rows, so the old pointer cannot be used; the index
        // is looked up again.
        item = w->Row(row);
        if (!item) return;
    }
    w->m_holdSync = true;
    // takeTopLevelItem gives ownership back to the caller, which is why the item is deleted here.
    delete w->takeTopLevelItem(row);
    w->m_holdSync = false;
}

// Fills only the fields named in mask and returns false for a null pointer or a bad row. The text
// comes from iSubItem and is copied into the caller's buffer; lParam and state belong to the row
// as a whole.
bool GetItem(ListViewW* w, LVITEM* it) {
    QTreeWidgetItem* item = it ? w->Row(it->iItem) : nullptr;
    if (!item) return false;
    if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0)
        CopyGbk(it->pszText, (size_t)it->cchTextMax, FromQString(item->text(it->iSubItem)));
    if (it->mask & LVIF_PARAM) it->lParam = (LPARAM)item->data(0, kListParamRole).toLongLong();
    if (it->mask & LVIF_STATE) it->state = w->LiveState(item, it->iItem) & it->stateMask;
    if (it->mask & LVIF_IMAGE) it->iImage = 0;
    return true;
}

// The counterpart of GetItem: text goes to iSubItem, lParam to the row. State goes through
// SetState, so it is reported like a change by the user.
bool SetItem(ListViewW* w, const LVITEM* it) {
    QTreeWidgetItem* item = it ? w->Row(it->iItem) : nullptr;
    if (!item) return false;
    if (it->mask & LVIF_TEXT) SetCellText(item, it->iSubItem, it->pszText);
    if (it->mask & LVIF_PARAM) item->setData(0, kListParamRole, (qlonglong)it->lParam);
    if (it->mask & LVIF_STATE) SetState(w, it->iItem, it->state, it->stateMask);
    return true;
}

// Searches from the row after start, so -1 begins at row 0, or upwards with LVNI_ABOVE. All the
// requested states must be present together; with none requested the next row matches. With rows 2
// and 5 selected, successive calls from -1 give 2, 5 and -1.
int ListNextItem(ListViewW* w, int start, UINT flags) {
    int n = w->topLevelItemCount();
    int step = (flags & LVNI_ABOVE) ? -1 : 1;
    UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
    for (int i = start + step; i >= 0 && i < n; i += step) {
        if (start < 0 && step < 0) break;
        UINT s = w->LiveState(w->topLevelItem(i), i);
        UINT need = ((want & LVNI_SELECTED) ? LVIS_SELECTED : 0) | ((want & LVNI_FOCUSED) ? LVIS_FOCUSED : 0) |
                    ((want & LVNI_CUT) ? LVIS_CUT : 0) | ((want & LVNI_DROPHILITED) ? LVIS_DROPHILITED : 0);
        if ((s & need) == need) return i;
    }
    return -1;
}

// visualRect answers in viewport coordinates; callers expect those of the control, in which the
// header takes up room above the rows.
QRect RowRect(ListViewW* w, int row, int col) {
    QRect r = w->visualRect(w->model()->index(row, col));
    r.moveTopLeft(w->viewport()->mapTo(w, r.topLeft()));
    return r;
}

// Fills info and also returns the row, or -1. The point arrives in the control's coordinates and
// is moved into the viewport's for the search. A hit counts as being on the label, wherever in the
// row it falls.
int ListHitTest(ListViewW* w, LVHITTESTINFO* info, bool sub) {
    if (!info) return -1;
    QPoint vp = w->viewport()->mapFrom(w, QPoint(info->pt.x, info->pt.y));
    QModelIndex idx = w->indexAt(vp);
    info->iItem = idx.isValid() ? idx.row() : -1;
    info->iSubItem = sub && idx.isValid() ? idx.column() : 0;
    info->flags = idx.isValid() ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    if (!idx.isValid()) {
        // A point over the header has a negative y in the viewport: with a 20-pixel header and no
        // frame, y = 5 becomes -15 and is reported as above.
        if (vp.y() < 0) info->flags |= LVHT_ABOVE;
        else if (vp.y() >= w->viewport()->height()) info->flags |= LVHT_BELOW;
    }
    return info->iItem;
}

// Takes the complete new extended style; merging with a mask is done by
// LVM_SETEXTENDEDLISTVIEWSTYLE before the call.
void ApplyExStyle(ListViewW* w, DWORD ex) {
    bool checks = ex & LVS_EX_CHECKBOXES, hadChecks = w->Checkboxes();
    w->m_exStyle = ex;
    w->header()->setSectionsMovable(ex & LVS_EX_HEADERDRAGDROP);
    // Rows are touched only when the check box bit flips. Doing it on each call would wipe the
    // user's check marks whenever another bit is set.
    if (checks != hadChecks) {
        w->m_holdSync = true;
        for (int i = 0; i < w->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->topLevelItem(i);
            Qt::ItemFlags f = item->flags();
            item->setFlags(checks ? f | Qt::ItemIsUserCheckable : f & ~Qt::ItemIsUserCheckable);
            // Boxes start unchecked. When they go, the role is emptied rather than set to
            // Unchecked, leaving the item without a check state, like a row inserted without
            // boxes.
            if (checks) item->setCheckState(0, Qt::Unchecked);
            else item->setData(0, Qt::CheckStateRole, QVariant());
            UINT s = item->data(0, kListStateRole).toUInt() & ~LVIS_STATEIMAGEMASK;
            // Brings the stored state in line with the boxes, so that switching them on or off is
            // not reported as a change of each row.
            item->setData(0, kListStateRole, checks ? s | INDEXTOSTATEIMAGEMASK(1) : s);
        }
        w->m_holdSync = false;
    }
    w->viewport()->update();
}

// Answers the control's messages. True means the message was dealt with here; false leaves it to
// the caller, as with the focus and key messages, where only a notification is added. n is the row
// count on entry and can be outdated once a notification has run.
bool ListViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<ListViewW>(h);
    if (!w) return false;
    int n = w->topLevelItemCount();
    switch (message) {
    // In a Qt scroll area the mouse events arrive at the viewport, a widget of its own, so it has
    // to be linked to the window as well.
    case WM_NCCREATE: RouteInput(w->viewport(), h); return false;
    // Asks a dialog to leave the arrow keys and characters to the list instead of using them for
    // navigation.
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    // Row heights depend on the font, so the rows must be laid out again after it changes.
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); w->doItemsLayout(); return false;
    case WM_SETFOCUS: {
        NMHDR hdr {};
        NotifyParent(h, &hdr, NM_SETFOCUS);
        w->viewport()->update();
        return false;
    }
    case WM_KILLFOCUS: {
        NMHDR hdr {};
        NotifyParent(h, &hdr, NM_KILLFOCUS);
        w->viewport()->update();
        return false;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN nm {};
        nm.wVKey = (WORD)wParam;
        // Sent before the widget acts on the key; the reply is not used, so the parent cannot
        // swallow the key here.
        NotifyParent(h, &nm.hdr, LVN_KEYDOWN);
        return false;
    }
    case LVM_GETITEMCOUNT: *result = n; return true;
    // Rows live in the tree and need no reserved space, so the count is accepted and not used.
    case LVM_SETITEMCOUNT: *result = TRUE; return true;
    case LVM_INSERTITEM: *result = ListInsertItem(w, reinterpret_cast<const LVITEM*>(lParam)); return true;
    case LVM_SETITEM: *result = SetItem(w, reinterpret_cast<const LVITEM*>(lParam)); return true;
    case LVM_GETITEM: *result = GetItem(w, reinterpret_cast<LVITEM*>(lParam)); return true;
    case LVM_SETITEMTEXT: {
        auto* it = reinterpret_cast<const LVITEM*>(lParam);
        // The row comes from wParam here, not from iItem as in LVM_SETITEM.
        QTreeWidgetItem* item = w->Row((int)wParam);
        if (item && it) SetCellText(item, it->iSubItem, it->pszText);
        *result = item && it;
        return true;
    }
    case LVM_GETITEMTEXT: {
        auto* it = reinterpret_cast<LVITEM*>(lParam);
        QTreeWidgetItem* item = w->Row((int)wParam);
        *result = 0;
        if (!item || !it || !it->pszText || it->cchTextMax <= 0) return true;
        // The answer is the length found in the buffer after copying, so it counts bytes of GBK,
        // and a shortened text counts only what fitted.
        CopyGbk(it->pszText, (size_t)it->cchTextMax, FromQString(item->text(it->iSubItem)));
        *result = (LRESULT)strlen(it->pszText);
        return true;
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEM*>(lParam);
        if (!it) return true;
        int row = (int)(intptr_t)wParam;
        // -1 addresses all rows. If a handler removes rows during the loop, SetState skips the
        // indexes that no longer exist.
        if (row == -1) {
            for (int i = 0; i < n; ++i) SetState(w, i, it->state, it->stateMask);
        } else {
            SetState(w, row, it->state, it->stateMask);
        }
        *result = TRUE;
        return true;
    }
    case LVM_GETITEMSTATE: {
        QTreeWidgetItem* item = w->Row((int)wParam);
        *result = item ? w->LiveState(item, (int)wParam) & (UINT)lParam : 0;
        return true;
    }
    case LVM_DELETEITEM:
        *result = w->Row((int)wParam) != nullptr;
        DeleteRow(w, h, (int)wParam, true);
        return true;
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm {};
        nm.iItem = -1;
        // A nonzero reply from the parent means that it does not want LVN_DELETEITEM for each row.
        // Rows go from the last to the first, so no index shifts, and the window is checked on
        // each round because a handler may destroy it.
        bool perItem = !NotifyParent(h, &nm.hdr, LVN_DELETEALLITEMS);
        while (IsWindow(h) && w->topLevelItemCount() > 0) DeleteRow(w, h, w->topLevelItemCount() - 1, perItem);
        *result = TRUE;
        return true;
    }
    case LVM_GETNEXTITEM: *result = ListNextItem(w, (int)(intptr_t)wParam, (UINT)lParam); return true;
    // selectedItems returns an item once however many columns it has, so this counts rows and not
    // cells.
    case LVM_GETSELECTEDCOUNT: *result = (LRESULT)w->selectedItems().size(); return true;
    case LVM_GETSELECTIONMARK: *result = w->m_selMark; return true;
    case LVM_SETSELECTIONMARK:
        *result = w->m_selMark;
        w->m_selMark = (int)lParam;
        return true;
    case LVM_GETTOPINDEX: {
        // Takes the row just inside the top left corner of the viewport; an empty list answers 0.
        QModelIndex top = w->indexAt(QPoint(1, 1));
        *result = top.isValid() ? top.row() : 0;
        return true;
    }
    // The viewport excludes the header. 200 pixels with 16-pixel rows give 12; even a tiny view
    // answers at least 1.
    case LVM_GETCOUNTPERPAGE: *result = std::max(1, w->viewport()->height() / std::max(1, w->RowHeight())); return true;
    case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* item = w->Row((int)wParam)) w->scrollToItem(item, QAbstractItemView::EnsureVisible);
        *result = TRUE;
        return true;
    case LVM_SCROLL:
        // The horizontal bar counts pixels, as set in the constructor, while the vertical one is
        // driven in rows: a distance of 48 with 16-pixel rows moves 3, and one of 10 moves none.
        w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->value() + (int)(intptr_t)wParam);
        w->verticalScrollBar()->setValue(w->verticalScrollBar()->value() + (int)lParam / std::max(1, w->RowHeight()));
        *result = TRUE;
        return true;
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !w->Row((int)wParam)) {
            *result = FALSE;
            return true;
        }
        // The rectangle is both input and output: left brings the LVIR_ code and must be read
        // before the result overwrites it.
        int code = r->left;
        QRect rc = RowRect(w, (int)wParam, 0);
        // Full bounds reach to the end of the last column and not just of the first cell.
        if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS) rc.setRight(rc.left() + w->header()->length() - 1 - w->columnViewportPosition(0));
        // A zero width yields left equal to right. QRect's right and bottom edges are inclusive
        // and RECT's are exclusive, hence the + 1 below: a cell from 0, 100 wide, has right() = 99
        // and gives 100.
        if (code == LVIR_ICON) rc.setWidth(0);
        *r = RECT {rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
        *result = TRUE;
        return true;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !w->Row((int)wParam)) {
            *result = FALSE;
            return true;
        }
        // On entry top carries the subitem and left the area code; the result replaces both.
        int sub = r->top;
        QRect rc = RowRect(w, (int)wParam, sub);
        // Subitem 0 with LVIR_BOUNDS stands for the whole row; any other request gets a single
        // cell.
        if (sub == 0 && r->left == LVIR_BOUNDS) rc.setRight(rc.left() + w->header()->length() - 1);
        *r = RECT {rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
        *result = TRUE;
        return true;
    }
    case LVM_HITTEST: *result = ListHitTest(w, reinterpret_cast<LVHITTESTINFO*>(lParam), false); return true;
    case LVM_SUBITEMHITTEST: *result = ListHitTest(w, reinterpret_cast<LVHITTESTINFO*>(lParam), true); return true;
    case LVM_FINDITEM: {
        auto* fi = reinterpret_cast<const LVFINDINFO*>(lParam);
        *result = -1;
        if (!fi || n == 0) return true;
        int start = (int)(intptr_t)wParam;
        // Begins after start, so -1 searches from the first row. With LVFI_WRAP the start row
        // itself comes last: 4 rows and start 2 give 3, 0, 1, 2. Without it the search ends at the
        // last row.
        for (int k = 1; k <= n; ++k) {
            int i = start + k;
            if (i >= n) {
                if (!(fi->flags & LVFI_WRAP)) break;
                i -= n;
            }
            QTreeWidgetItem* item = w->topLevelItem(i);
            bool match = false;
            // A search by lParam takes precedence over one by text. Texts are compared with the
            // first column only.
            if (fi->flags & LVFI_PARAM) {
                match = (LPARAM)item->data(0, kListParamRole).toLongLong() == fi->lParam;
            } else if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz) {
                match = ItemTextMatches(FromQString(item->text(0)), fi->psz, !(fi->flags & LVFI_PARTIAL));
            }
            if (match) {
                *result = i;
                return true;
            }
        }
        return true;
    }
    // Sorts by taking all rows out, ordering the pointers and putting them back. Meanwhile the
    // list is empty, so the callback must work from the two lParam values and not ask the list for
    // its rows.
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare) {
            *result = FALSE;
            return true;
        }
        std::vector<QTreeWidgetItem*> items;
        // Taking the rows out drops selection and focus, and putting them back restores both; the
        // parent must not hear of either.
        w->m_holdSync = true;
        int current = w->currentIndex().row();
        // Remembered as a pointer because the row number changes in the sort. With no current row
        // this is nullptr and matches nothing later.
        QTreeWidgetItem* focused = w->Row(current);
        while (w->topLevelItemCount() > 0) items.push_back(w->takeTopLevelItem(0));
        LPARAM data = (LPARAM)wParam;
        // Stable, so rows that compare equal keep their order, and sorting by one column after
        // another works as expected.
        std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return compare((LPARAM)a->data(0, kListParamRole).toLongLong(), (LPARAM)b->data(0, kListParamRole).toLongLong(), data) < 0;
        });
        for (QTreeWidgetItem* item : items) w->addTopLevelItem(item);
        for (int i = 0; i < (int)items.size(); ++i) {
            // The live selection was lost with the removal, so it is rebuilt from the stored
            // state, which travels with each item.
            if (items[(size_t)i]->data(0, kListStateRole).toUInt() & LVIS_SELECTED) items[(size_t)i]->setSelected(true);
            if (items[(size_t)i] == focused)
                w->selectionModel()->setCurrentIndex(w->model()->index(i, 0), QItemSelectionModel::NoUpdate);
        }
        w->m_holdSync = false;
        *result = TRUE;
        return true;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: w->viewport()->update(); *result = TRUE; return true;
    case LVM_GETSTRINGWIDTH: *result = w->fontMetrics().horizontalAdvance(QtText(reinterpret_cast<LPCTSTR>(lParam), false)); return true;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        *result = (LRESULT)w->m_exStyle;
        // A mask of 0 means all bits. With style 0x4, mask 0x20 and value 0x20, the result is
        // 0x24: bits outside the mask survive.
        DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFFu;
        ApplyExStyle(w, (w->m_exStyle & ~mask) | ((DWORD)lParam & mask));
        return true;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: *result = (LRESULT)w->m_exStyle; return true;
    case LVM_INSERTCOLUMN: *result = InsertColumn(w, (int)wParam, reinterpret_cast<const LVCOLUMN*>(lParam)); return true;
    case LVM_DELETECOLUMN: {
        int col = (int)wParam, cols = (int)w->m_columns.size();
        if (col < 0 || col >= cols) {
            *result = FALSE;
            return true;
        }
        QTreeWidgetItem* head = w->headerItem();
        // Moves the following columns one to the left, in ascending order so that each is read
        // before it is overwritten; the surplus last column is cut off at the end.
        for (int c = col; c + 1 < cols; ++c) {
            head->setText(c, head->text(c + 1));
            w->setColumnWidth(c, w->columnWidth(c + 1));
            for (int i = 0; i < n; ++i) w->topLevelItem(i)->setText(c, w->topLevelItem(i)->text(c + 1));
        }
        w->m_columns.erase(w->m_columns.begin() + col);
        w->setColumnCount(cols - 1);
        *result = TRUE;
        return true;
    }
    case LVM_GETCOLUMN: {
        auto* c = reinterpret_cast<LVCOLUMN*>(lParam);
        int col = (int)wParam;
        if (!c || col < 0 || col >= (int)w->m_columns.size()) {
            *result = FALSE;
            return true;
        }
        if (c->mask & LVCF_FMT) c->fmt = w->m_columns[(size_t)col].fmt;
        if (c->mask & LVCF_WIDTH) c->cx = w->columnWidth(col);
        if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0)
            CopyGbk(c->pszText, (size_t)c->cchTextMax, FromQString(w->headerItem()->text(col)));
        if (c->mask & LVCF_SUBITEM) c->iSubItem = col;
        // The position on screen, which differs from col once the user has dragged headings under
        // LVS_EX_HEADERDRAGDROP.
        if (c->mask & LVCF_ORDER) c->iOrder = w->header()->visualIndex(col);
        *result = TRUE;
        return true;
    }
    case LVM_SETCOLUMN: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
        int col = (int)wParam;
        if (!c || col < 0 || col >= (int)w->m_columns.size()) {
            *result = FALSE;
            return true;
        }
        if (c->mask & LVCF_FMT) {
            w->m_columns[(size_t)col].fmt = c->fmt;
            w->headerItem()->setTextAlignment(col, AlignOf(col == 0 ? LVCFMT_LEFT : c->fmt));
        }
        // Passes through SetColumnWidth, so the LVSCW_ constants work here too.
        if (c->mask & LVCF_WIDTH) SetColumnWidth(w, col, c->cx);
        if ((c->mask & LVCF_TEXT) && c->pszText) w->headerItem()->setText(col, QtText(c->pszText, false));
        w->viewport()->update();
        *result = TRUE;
        return true;
    }
    case LVM_GETCOLUMNWIDTH: *result = w->columnWidth((int)wParam); return true;
    case LVM_SETCOLUMNWIDTH:
        if ((int)wParam < 0 || (int)wParam >= (int)w->m_columns.size()) {
            *result = FALSE;
            return true;
        }
        // The width is packed into the low 16 bits and must be widened with its sign:
        // LVSCW_AUTOSIZE, -1, arrives as 0xFFFF and becomes -1 again through short.
        SetColumnWidth(w, (int)wParam, (short)LOWORD(lParam));
        *result = TRUE;
        return true;
    // The heading is a Qt widget inside the list, with no window handle to offer.
    case LVM_GETHEADER: *result = 0; return true;
    case LVM_SETBKCOLOR: {
        w->m_bk = (COLORREF)lParam;
        QPalette p = w->viewport()->palette();
        // CLR_NONE paints like the default window colour, but m_bk keeps it, so LVM_GETBKCOLOR
        // returns what was set.
        p.setColor(QPalette::Base, w->m_bk == CLR_NONE || w->m_bk == CLR_DEFAULT ? SysQColor(COLOR_WINDOW) : ToQColor(w->m_bk));
        w->viewport()->setPalette(p);
        w->setPalette(p);
        *result = TRUE;
        return true;
    }
    case LVM_GETBKCOLOR: *result = (LRESULT)(w->m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : w->m_bk); return true;
    case LVM_SETTEXTCOLOR: w->m_text = (COLORREF)lParam; w->viewport()->update(); *result = TRUE; return true;
    case LVM_GETTEXTCOLOR: *result = (LRESULT)(w->m_text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : w->m_text); return true;
    case LVM_SETTEXTBKCOLOR: w->m_textBk = (COLORREF)lParam; w->viewport()->update(); *result = TRUE; return true;
    case LVM_GETTEXTBKCOLOR: *result = (LRESULT)(w->m_textBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : w->m_textBk); return true;
    case LVM_SETIMAGELIST: {
        int which = (int)wParam;
        if (which < 0 || which > 2) return true;
        *result = reinterpret_cast<LRESULT>(w->m_images[which]);
        w->m_images[which] = reinterpret_cast<HIMAGELIST>(lParam);
        int cy = 0;
        // Computed anew from the lists now set, so removing one lets the rows shrink again. Small
        // images of 16 and state images of 20 give 20; the normal list has no influence.
        w->m_rowHeight = 0;
        for (int k : {LVSIL_SMALL, LVSIL_STATE}) {
            if (w->m_images[k] && ImageList_GetIconSize(w->m_images[k], nullptr, &cy)) w->m_rowHeight = std::max(w->m_rowHeight, cy);
        }
        w->doItemsLayout();
        return true;
    }
    case LVM_GETIMAGELIST:
        *result = (int)wParam >= 0 && wParam <= 2 ? reinterpret_cast<LRESULT>(w->m_images[wParam]) : 0;
        return true;
    default: return false;
    }
}

// Builds the widget for a new window and connects the signals that drive the notifications. The
// widget is the context of each connection, so they end with it.
QWidget* CreateListView(const CREATESTRUCT& cs) {
    auto* w = new ListViewW((DWORD)cs.style);
    // Qt gives the view a frame by default; it stays only if the window asked for a border or an
    // edge.
    if (!(cs.style & WS_BORDER) && !(cs.dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) w->setFrameShape(QFrame::NoFrame);
    // Three signals lead to the same comparison: selection, current row, and item data, the last
    // of which covers check boxes toggled by the user.
    QObject::connect(w->selectionModel(), &QItemSelectionModel::selectionChanged, w, [w] { w->SyncStates(); });
    QObject::connect(w->selectionModel(), &QItemSelectionModel::currentChanged, w, [w] { w->SyncStates(); });
    QObject::connect(w, &QTreeWidget::itemChanged, w, [w] { w->SyncStates(); });
    // col is the logical column, so a dragged heading keeps its number in LVN_COLUMNCLICK. iItem
    // is -1, as no row is involved.
    QObject::connect(w->header(), &QHeaderView::sectionClicked, w, [w](int col) {
        HWND h = HandleFromWidget(w);
        if (!h || (w->m_style & LVS_NOSORTHEADER)) return;
        NMLISTVIEW nm {};
        nm.iItem = -1;
        nm.iSubItem = col;
        NotifyParent(h, &nm.hdr, LVN_COLUMNCLICK);
    });
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// The value is of no interest; its initialisation registers the class at program start, before a
// window of that class can be created.
const bool kListViewClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS;
    info.createWidget = CreateListView;
    info.proc = ListViewProc;
    info.makeObject = []() -> CWnd* { return new CListCtrl; };
    return RegisterWndClass("SysListView32", info);
}();

}  // namespace

// ---- CListCtrl -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The name must be the one registered above, as it selects ListViewProc and CreateListView.
    return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    return (int)SendMessage(LVM_INSERTCOLUMN, (WPARAM)nCol, reinterpret_cast<LPARAM>(pColumn));
}
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMN c {};
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = nFormat;
    c.pszText = const_cast<LPSTR>(lpszColumnHeading);
    // -1 means "not given": the mask bit stays off, and the column gets the default width instead.
    if (nWidth != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = nWidth;
    }
    if (nSubItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &c);
}
BOOL CListCtrl::DeleteColumn(int nCol) { return (BOOL)SendMessage(LVM_DELETECOLUMN, (WPARAM)nCol, 0); }
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
    return (BOOL)::SendMessage(m_hWnd, LVM_GETCOLUMN, (WPARAM)nCol, reinterpret_cast<LPARAM>(pColumn));
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn) {
    return (BOOL)SendMessage(LVM_SETCOLUMN, (WPARAM)nCol, reinterpret_cast<LPARAM>(pColumn));
}
int CListCtrl::GetColumnWidth(int nCol) const { return (int)::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, (WPARAM)nCol, 0); }
// Only 16 bits of the width travel in the message; LVM_SETCOLUMNWIDTH restores the sign.
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)nCol, MAKELPARAM(cx, 0)); }

int CListCtrl::GetItemCount() const { return (int)::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0); }
void CListCtrl::SetItemCount(int nItems) { SendMessage(LVM_SETITEMCOUNT, (WPARAM)nItems, 0); }
int CListCtrl::InsertItem(const LVITEM* pItem) { return (int)SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pItem)); }
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}
// All fields are filled in, but only those named in nMask have an effect. The string is not
// written to, which makes the const_cast harmless.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam) {
    LVITEM it {};
    it.mask = nMask;
    it.iItem = nItem;
    it.pszText = const_cast<LPSTR>(lpszItem);
    it.state = nState;
    it.stateMask = nStateMask;
    it.iImage = nImage;
    it.lParam = lParam;
    return InsertItem(&it);
}
BOOL CListCtrl::DeleteItem(int nItem) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)nItem, 0); }
BOOL CListCtrl::DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS, 0, 0); }
BOOL CListCtrl::GetItem(LVITEM* pItem) const { return (BOOL)::SendMessage(m_hWnd, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return (BOOL)SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam) {
    LVITEM it {};
    it.mask = nMask;
    it.iItem = nItem;
    it.iSubItem = nSubItem;
    it.pszText = const_cast<LPSTR>(lpszItem);
    it.iImage = nImage;
    it.state = nState;
    it.stateMask = nStateMask;
    it.lParam = lParam;
    return SetItem(&it);
}
CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    LVITEM it {};
    it.iSubItem = nSubItem;
    CString s;
    // The limit for one text, in bytes and with the terminator; what does not fit is cut.
    it.cchTextMax = 4096;
    it.pszText = s.GetBuffer(it.cchTextMax);
    ::SendMessage(m_hWnd, LVM_GETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&it));
    s.ReleaseBuffer();
    return s;
}
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    LVITEM it {};
    it.iSubItem = nSubItem;
    it.pszText = lpszText;
    it.cchTextMax = nLen;
    return (int)::SendMessage(m_hWnd, LVM_GETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&it));
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEM it {};
    it.iSubItem = nSubItem;
    it.pszText = const_cast<LPSTR>(lpszText);
    return (BOOL)SendMessage(LVM_SETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&it));
}
// The structure starts zeroed and GetItem leaves it alone for a bad row, so a missing row gives 0,
// just like a row without data.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEM it {};
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    GetItem(&it);
    return (DWORD_PTR)it.lParam;
}
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) { return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)dwData); }
UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return (UINT)::SendMessage(m_hWnd, LVM_GETITEMSTATE, (WPARAM)nItem, (LPARAM)nMask);
}
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEM it {};
    it.state = nState;
    it.stateMask = nMask;
    return SetItemState(nItem, &it);
}
BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem) {
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)(intptr_t)nItem, reinterpret_cast<LPARAM>(pItem));
}
// Image 2 gives 2 - 1 = 1, which is TRUE; image 1 gives 0. Without check boxes the unsigned 0 - 1
// wraps to a huge value and the answer is FALSE.
BOOL CListCtrl::GetCheck(int nItem) const { return ((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck) {
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    return (int)::SendMessage(m_hWnd, LVM_GETNEXTITEM, (WPARAM)(intptr_t)nItem, (LPARAM)nFlags);
}
UINT CListCtrl::GetSelectedCount() const { return (UINT)::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0); }
// A POSITION is the row plus 1, so that row 0 differs from the end: row 4 becomes 5, and -1,
// nothing found, becomes NULL.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    return reinterpret_cast<POSITION>((intptr_t)(1 + GetNextItem(-1, LVNI_SELECTED)));
}
// Returns the row in pos and moves pos to the next selected one, or to NULL. Call it only while
// pos is not NULL. The next row is looked up before returning, so the returned one may be
// deselected; deleting it shifts the rows that pos counts on.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    int item = (int)reinterpret_cast<intptr_t>(pos) - 1;
    pos = reinterpret_cast<POSITION>((intptr_t)(1 + GetNextItem(item, LVNI_SELECTED)));
    return item;
}
int CListCtrl::GetSelectionMark() const { return (int)::SendMessage(m_hWnd, LVM_GETSELECTIONMARK, 0, 0); }
int CListCtrl::SetSelectionMark(int iIndex) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, iIndex); }
int CListCtrl::GetTopIndex() const { return (int)::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0); }
int CListCtrl::GetCountPerPage() const { return (int)::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0); }
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)nItem, bPartialOK); }
BOOL CListCtrl::Scroll(CSize size) { return (BOOL)SendMessage(LVM_SCROLL, (WPARAM)(intptr_t)size.cx, size.cy); }
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    // The message reads the area code from left, so lpRect must point to a valid rectangle even
    // before the call.
    lpRect->left = (LONG)nCode;
    return (BOOL)::SendMessage(m_hWnd, LVM_GETITEMRECT, (WPARAM)nItem, reinterpret_cast<LPARAM>(lpRect));
}
BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
    // The request travels in the output rectangle: the subitem in top, the area in left.
    ref.top = iSubItem;
    ref.left = nArea;
    return (BOOL)::SendMessage(m_hWnd, LVM_GETSUBITEMRECT, (WPARAM)iItem, reinterpret_cast<LPARAM>(static_cast<RECT*>(&ref)));
}
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO info {};
    info.pt = pt;
    int item = HitTest(&info);
    if (pFlags) *pFlags = info.flags;
    return item;
}
int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const {
    return (int)::SendMessage(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo));
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO* pInfo) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(pInfo)); }
int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const {
    return (int)::SendMessage(m_hWnd, LVM_FINDITEM, (WPARAM)(intptr_t)nStart, reinterpret_cast<LPARAM>(pFindInfo));
}
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    // dwData reaches the callback as its third argument.
    return (BOOL)SendMessage(LVM_SORTITEMS, (WPARAM)dwData, reinterpret_cast<LPARAM>(pfnCompare));
}
BOOL CListCtrl::RedrawItems(int nFirst, int nLast) { return (BOOL)SendMessage(LVM_REDRAWITEMS, (WPARAM)nFirst, nLast); }
BOOL CListCtrl::Update(int nItem) { return (BOOL)SendMessage(LVM_UPDATE, (WPARAM)nItem, 0); }
int CListCtrl::GetStringWidth(LPCTSTR lpsz) const {
    return (int)::SendMessage(m_hWnd, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(lpsz));
}
DWORD CListCtrl::GetExtendedStyle() const { return (DWORD)::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
// The mask is 0, so the new style replaces all extended bits. To add one, combine it with
// GetExtendedStyle first.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)dwNewStyle); }
COLORREF CListCtrl::GetBkColor() const { return (COLORREF)::SendMessage(m_hWnd, LVM_GETBKCOLOR, 0, 0); }
BOOL CListCtrl::SetBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, (LPARAM)cr); }
COLORREF CListCtrl::GetTextColor() const { return (COLORREF)::SendMessage(m_hWnd, LVM_GETTEXTCOLOR, 0, 0); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, (LPARAM)cr); }
COLORREF CListCtrl::GetTextBkColor() const { return (COLORREF)::SendMessage(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, (LPARAM)cr); }
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    // The control keeps the bare handle, so the image list must live as long as the control uses
    // it; a null pointer removes it.
    SendMessage(LVM_SETIMAGELIST, (WPARAM)nImageListType, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr));
    return nullptr;
}
HIMAGELIST CListCtrl::GetImageList(int nImageList) const {
    return reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, LVM_GETIMAGELIST, (WPARAM)nImageList, 0));
}

// Empty by default; a class for an LVS_OWNERDRAWFIXED list overrides it to paint a row, in
// coordinates that start at the row's own corner.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Turns the WM_DRAWITEM handed back by the parent into a call of DrawItem and marks it as handled;
// everything else goes to CWnd.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
}
