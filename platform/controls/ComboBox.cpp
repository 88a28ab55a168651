// The combo box (class "ComboBox") over a QComboBox: drop-down (editable) or drop-down list,
// item data, sorted insertion, a byte limit for the edit and the CBN_ notifications.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QValidator>

#include "platform/controls/ComboBox.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {

// An item's data is kept under this role as a qulonglong, separate from its display text. For
// owner-drawn items without strings it holds the lParam given when the item was added.
constexpr int kDataRole = Qt::UserRole;

class ComboW;

// Runs on the user's edits in the combo's QLineEdit. It rewrites the case of the input in place
// for CBS_UPPERCASE and CBS_LOWERCASE, then refuses text that is over the limit.
class ComboLimit : public QValidator {
public:
    ComboLimit(QObject* parent, const int* limit, DWORD style) : QValidator(parent), m_limit(limit), m_style(style) {}
    State validate(QString& input, int&) const override {
        for (QChar& c : input) {
            // Characters outside ASCII keep their case: with CBS_UPPERCASE "aé" becomes "Aé".
            if (c.unicode() >= 0x80) continue;
            if (m_style & CBS_UPPERCASE) c = c.toUpper();
            else if (m_style & CBS_LOWERCASE) c = c.toLower();
        }
        // A limit of 0 means no limit. The length comes from WinLength, not from the QString's own
        // size, and Invalid makes the QLineEdit reject the edit and keep its former text.
        return *m_limit > 0 && WinLength(input, false) > *m_limit ? Invalid : Acceptable;
    }

private:
    // Points at ComboW::m_limit and is read at each validation, so a later CB_LIMITTEXT takes
    // effect without a new validator.
    const int* m_limit;
    DWORD m_style;
};

// Fixed owner-drawn items (CBS_OWNERDRAWFIXED) are drawn by the parent.
class ComboDelegate : public QStyledItemDelegate {
public:
    explicit ComboDelegate(ComboW* combo);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Also the delegate's QObject parent, so the combo deletes the delegate and the pointer does
    // not outlive its target.
    ComboW* m_combo;
};

// The widget behind a "ComboBox" window. It holds the state that ComboProc reads and writes
// (limit, heights, widths) and sends the drop-down and close notifications from its popup
// overrides; CreateCombo connects the signals for selection and edit changes.
class ComboW : public QComboBox {
public:
    explicit ComboW(DWORD style) : m_style(style) {
        // The low two bits are a number, not separate flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
        // CBS_DROPDOWNLIST 3. They must be compared as a whole, since 3 contains the bits of both
        // others. A simple combo gets the same editable drop-down widget.
        UINT kind = style & 0x3;
        setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
        // Without this Qt would add the typed text to the list when Enter is pressed.
        setInsertPolicy(QComboBox::NoInsert);
        setFocusPolicy(Qt::StrongFocus);
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setContextMenuPolicy(Qt::NoContextMenu);
        setItemDelegate(new ComboDelegate(this));
        if (QLineEdit* e = lineEdit()) {
            // A drop-down combo keeps what is typed: no item completes it inline ("8" for group
            // 8 would become the first line that begins with 8).
            setCompleter(nullptr);
            // The edit owns the validator. m_limit has its initial 0 by now, because member
            // initializers run before the constructor's body.
            e->setValidator(new ComboLimit(e, &m_limit, style));
            e->setContextMenuPolicy(Qt::NoContextMenu);
        }
    }
    DWORD m_style;
    // Marked by the QuietScope in ComboProc. While it is nonzero the currentIndexChanged handler
    // sends no CBN_SELCHANGE, so changes made by messages are not reported as the user's.
    int m_quiet { 0 };
    // Set by CB_LIMITTEXT; 0 means unlimited. ComboLimit holds its address.
    int m_limit { 0 };
    int m_dropHeight { 0 };   // the template's height: the box with its list dropped
    int m_itemHeight { 0 };   // list items; 0: the font's
    // Set by CB_SETDROPPEDWIDTH; 0 leaves the list's width to Qt.
    int m_droppedWidth { 0 };
    // Cleared in showPopup, set by the signal handlers in CreateCombo, and read in hidePopup to
    // pick CBN_SELENDOK or CBN_SELENDCANCEL.
    bool m_chosen { false };  // an item was chosen while the list was dropped

    bool OwnerDrawn() const { return (m_style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
    // When this is false the lParam of an added item is plain data and must not be read as a
    // string pointer.
    bool HasStrings() const { return !OwnerDrawn() || (m_style & CBS_HASSTRINGS); }
    int ItemHeight() const { return m_itemHeight > 0 ? m_itemHeight : fontMetrics().height() + 2; }

    // CBN_DROPDOWN goes out before the sizes are worked out, so a parent that fills the list or
    // changes its item height or width in the handler sees the result in this very drop.
    void showPopup() override {
        HWND h = HandleFromWidget(this);
        if (h) NotifyCommand(h, CBN_DROPDOWN);
        m_chosen = false;
        // The room below the box decides the row count: a template height of 100 with a box of 20
        // and items of 16 gives 80 / 16 = 5 rows. A template no taller than the box gives 8. The
        // two max calls prevent a division by zero and a list of no rows.
        int rows = m_dropHeight > height() ? (m_dropHeight - height()) / std::max(1, ItemHeight()) : 8;
        setMaxVisibleItems(std::max(1, rows));
        if (m_droppedWidth > 0) view()->setMinimumWidth(m_droppedWidth);
        QComboBox::showPopup();
    }
    // Qt may call this when no list is open, so the notifications depend on whether the view was
    // visible. That has to be read before the base class hides it.
    void hidePopup() override {
        bool wasShown = view()->isVisible();
        QComboBox::hidePopup();
        HWND h = HandleFromWidget(this);
        if (!h || !wasShown) return;
        NotifyCommand(h, m_chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
        // The parent's handler for the previous notification may have destroyed the window, so the
        // handle is tested again.
        if (IsWindow(h)) NotifyCommand(h, CBN_CLOSEUP);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        HWND h = HandleFromWidget(this);
        if (!h) return;
        // The parent is asked for its colours at every paint, so a changed answer shows at the
        // next repaint without being stored here.
        ApplyCtlColors(this, QueryCtlColors(h, WM_CTLCOLOREDIT), QPalette::Base, QPalette::Text);
        // An editable combo is painted by Qt even when owner-drawn, as its line edit covers the
        // selection field; the list rows still go to the parent through ComboDelegate.
        if (!OwnerDrawn() || isEditable()) {
            QComboBox::paintEvent(e);
            return;
        }
        // The selection field of an owner-drawn list: the frame, then the parent's drawing.
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_COMBOBOX;
        // With nothing selected the index -1 becomes 0xFFFFFFFF, and itemData below is 0. The
        // parent's drawing code has to expect that item ID.
        dis.itemID = (UINT)currentIndex();
        dis.itemAction = ODA_DRAWENTIRE;
        // ODS_COMBOBOXEDIT lets the parent tell the closed box's field from a row of the list.
        dis.itemState = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        // The rectangle starts at 0,0 because the parent draws into an image of the field's size,
        // which is then placed at the field's corner.
        dis.rcItem = RECT {0, 0, field.width(), field.height()};
        dis.itemData = currentIndex() >= 0 ? (ULONG_PTR)itemData(currentIndex(), kDataRole).toULongLong() : 0;
        QImage img = OwnerDrawImage(h, dis, field.size(), palette().color(QPalette::Base));
        if (!img.isNull()) p.drawImage(field.topLeft(), img);
    }
};

// Defined after ComboW because passing the combo on as a QObject parent needs the complete class.
ComboDelegate::ComboDelegate(ComboW* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

QSize ComboDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Rows get the same height that showPopup divides by, so the computed row count fits the list.
    s.setHeight(m_combo->ItemHeight());
    return s;
}

// Items that are not owner-drawn are painted here with the system colours rather than by the Qt
// style. The others are drawn by the parent into an image in row coordinates, as in
// ComboW::paintEvent.
void ComboDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    HWND h = HandleFromWidget(m_combo);
    if (!m_combo->OwnerDrawn() || !h) {
        QStyleOptionViewItem o = option;
        if (o.state & QStyle::State_Selected) {
            p->fillRect(o.rect, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
            p->setPen(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
        } else {
            p->fillRect(o.rect, ToQColor(GetSysColor(COLOR_WINDOW)));
            p->setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
        }
        p->setFont(m_combo->font());
        p->drawText(o.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        return;
    }
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = (UINT)index.row();
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (option.state & QStyle::State_Selected) ? ODS_SELECTED | ODS_FOCUS : 0;
    dis.rcItem = RECT {0, 0, option.rect.width(), option.rect.height()};
    dis.itemData = (ULONG_PTR)index.data(kDataRole).toULongLong();
    QImage img = OwnerDrawImage(h, dis, option.rect.size(), ToQColor(GetSysColor(COLOR_WINDOW)));
    if (!img.isNull()) p->drawImage(option.rect.topLeft(), img);
}

// Copies the item texts in list order for FindItemText, so a position in the vector is also the
// item index.
std::vector<CString> Texts(ComboW* w) {
    std::vector<CString> out;
    for (int i = 0; i < w->count(); ++i) out.push_back(FromQString(w->itemText(i)));
    return out;
}

// An index outside the list, such as -1, removes the selection and empties the edit, so no typed
// text stays behind.
void Select(ComboW* w, int index) {
    if (index < 0 || index >= w->count()) {
        w->setCurrentIndex(-1);
        if (w->lineEdit()) w->lineEdit()->clear();
        return;
    }
    w->setCurrentIndex(index);
}

// The closed box is as high as its font needs; the template's height is for the dropped list.
void FitHeight(HWND h, ComboW* w) {
    int want = w->sizeHint().height();
    if (w->height() != want) ::SetWindowPos(h, nullptr, 0, 0, w->width(), want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Handles the messages of a combo window. True means the message is finished, with its answer in
// *result; false passes it on to further handling, which the creation, font and focus messages
// rely on.
bool ComboProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<ComboW>(h);
    if (!w) return false;
    // Taken before the message changes anything, so the insertion code can use it as the append
    // position and valid() tests against the old list.
    int n = w->count();
    auto valid = [&](intptr_t i) { return i >= 0 && i < n; };
    QuietScope quiet(w->m_quiet);
    switch (message) {
    case WM_NCCREATE:
        // The edit is a separate QLineEdit inside the combo, so its input has to be routed to the
        // combo's window.
        if (w->lineEdit()) RouteInput(w->lineEdit(), h);
        return false;
    case WM_CREATE:
        // The full height must be saved before FitHeight shrinks the box. With a template height
        // of 100 and a box of 21, m_dropHeight stays 100 and the later row count uses the
        // difference.
        w->m_dropHeight = w->height();
        FitHeight(h, w);
        if (w->OwnerDrawn()) {
            // A measured height of 0 leaves m_itemHeight alone, so the font's height remains in
            // use.
            if (UINT height = MeasureOwnerItem(h, ODT_COMBOBOX, w->width(), w->ItemHeight())) w->m_itemHeight = (int)height;
        }
        return false;
    case WM_SETFONT:
        ApplyFont(w, reinterpret_cast<HFONT>(wParam));
        FitHeight(h, w);
        return false;
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        // While the list is open the combo claims Enter and Escape, so a dialog does not take them
        // for its default and cancel buttons. With the list closed they stay with the dialog.
        // lParam may be null when no particular key is being asked about.
        if (w->view()->isVisible() && msg && msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        if (w->isEditable()) code |= DLGC_HASSETSEL;
        *result = code;
        return true;
    }
    case WM_SETFOCUS: NotifyCommand(h, CBN_SETFOCUS); return false;
    case WM_KILLFOCUS: NotifyCommand(h, CBN_KILLFOCUS); return false;
    case WM_SETTEXT: {
        QString text = QtText(reinterpret_cast<LPCTSTR>(lParam), false);
        if (w->isEditable()) {
            w->setEditText(text);
            *result = TRUE;
        } else {
            // MatchFixedString compares whole texts without regard to case, so "red" selects
            // "Red". If nothing matches, the selection stays as it was and the answer is CB_ERR.
            int i = w->findText(text, Qt::MatchFixedString);
            if (i >= 0) w->setCurrentIndex(i);
            *result = i >= 0 ? TRUE : CB_ERR;
        }
        return true;
    }
    case WM_GETTEXT: *result = CopyTextOut(FromQString(w->currentText()), wParam, lParam); return true;
    // Measured on the converted CString, the same form WM_GETTEXT copies from, so the two agree
    // where a character's converted length differs from its QString length.
    case WM_GETTEXTLENGTH: *result = FromQString(w->currentText()).GetLength(); return true;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        QString text = w->HasStrings() ? QtText(reinterpret_cast<LPCTSTR>(lParam), false) : QString();
        int at = n;
        if (message == CB_INSERTSTRING) {
            at = (int)(intptr_t)wParam;
            // A negative index appends. In a list of 3 items, -1 and 3 both add at the end and 4
            // gives CB_ERR.
            if (at < 0) at = n;
            if (at > n) {
                *result = CB_ERR;
                return true;
            }
        } else if ((w->m_style & CBS_SORT) && w->HasStrings()) {
            // Searches back from the end past larger texts, which relies on the list being in
            // order already. Adding "Beta" to alpha, beta, gamma passes gamma and stops at beta,
            // so it lands at index 2, after its equal.
            CString key = FromQString(text);
            while (at > 0 && FromQString(w->itemText(at - 1)).CompareNoCase(key) > 0) --at;
        }
        // Adding items chooses none of them (Qt would choose the first of an empty box).
        QString keep = w->lineEdit() ? w->lineEdit()->text() : QString();
        bool none = w->currentIndex() < 0;
        w->insertItem(at, text);
        if (!w->HasStrings()) w->setItemData(at, (qulonglong)lParam, kDataRole);
        // Clearing the selection also affects the edit's text, so the saved text is put back after
        // it, not before. A combo that already had a selection needs no repair.
        if (none) {
            w->setCurrentIndex(-1);
            if (w->lineEdit()) w->lineEdit()->setText(keep);
        }
        *result = at;
        return true;
    }
    case CB_DELETESTRING:
        if (!valid((intptr_t)wParam)) {
            *result = CB_ERR;
            return true;
        }
        w->removeItem((int)wParam);
        *result = w->count();
        return true;
    case CB_RESETCONTENT:
        w->clear();
        if (w->lineEdit()) w->lineEdit()->clear();
        return true;
    case CB_GETCOUNT: *result = n; return true;
    case CB_GETCURSEL: *result = w->currentIndex() >= 0 ? w->currentIndex() : CB_ERR; return true;
    case CB_SETCURSEL: {
        int i = (int)(intptr_t)wParam;
        // Passing -1 clears the selection and still answers CB_ERR, so that answer does not by
        // itself mean failure.
        Select(w, i);
        *result = valid(i) ? i : CB_ERR;
        return true;
    }
    // Both messages share ItemTextOut; its flag tells whether text is to be written to lParam or
    // just its length reported. Items without strings hand over their data value instead.
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        if (!valid((intptr_t)wParam)) {
            *result = CB_ERR;
            return true;
        }
        *result = ItemTextOut(w->HasStrings(), w->itemText((int)wParam), (ULONG_PTR)w->itemData((int)wParam, kDataRole).toULongLong(),
                              message == CB_GETLBTEXT, lParam);
        return true;
    }
    case CB_SETITEMDATA:
        if (!valid((intptr_t)wParam)) {
            *result = CB_ERR;
            return true;
        }
        w->setItemData((int)wParam, (qulonglong)lParam, kDataRole);
        *result = 0;
        return true;
    case CB_GETITEMDATA:
        *result = valid((intptr_t)wParam) ? (LRESULT)w->itemData((int)wParam, kDataRole).toULongLong() : CB_ERR;
        return true;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        *result = FindItemText(Texts(w), (int)(intptr_t)wParam, reinterpret_cast<LPCTSTR>(lParam), message == CB_FINDSTRINGEXACT);
        return true;
    case CB_SELECTSTRING: {
        // The last argument asks for a match that need not be exact. If none is found the current
        // selection is kept.
        int i = FindItemText(Texts(w), (int)(intptr_t)wParam, reinterpret_cast<LPCTSTR>(lParam), false);
        if (i >= 0) Select(w, i);
        *result = i;
        return true;
    }
    case CB_LIMITTEXT: w->m_limit = (int)wParam; *result = TRUE; return true;
    case CB_GETEDITSEL: {
        QLineEdit* e = w->lineEdit();
        DWORD s = 0, t = 0;
        if (e) {
            QString text = e->text();
            // Without selected text, start and end are both the cursor position. The Qt positions
            // are then converted to the caller's units; a combo without an edit reports 0 and 0.
            int qs = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            int qe = e->hasSelectedText() ? e->selectionEnd() : qs;
            s = (DWORD)WinPosFromQt(text, qs, false);
            t = (DWORD)WinPosFromQt(text, qe, false);
        }
        // Both output pointers are optional. The returned value packs the two positions into 16
        // bits each, so the pointers are the way to get larger ones.
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = t;
        *result = (LRESULT)(DWORD)MAKELONG(s, t);
        return true;
    }
    case CB_SETEDITSEL: {
        QLineEdit* e = w->lineEdit();
        if (!e) {
            *result = CB_ERR;
            return true;
        }
        // The casts to short bring back negative values: 0xFFFF becomes -1. A negative start
        // removes the selection, while a negative end means the end of the text, so 0 and -1 on
        // "abcd" select 4 characters from 0.
        int s = (short)LOWORD(lParam), t = (short)HIWORD(lParam);
        QString text = e->text();
        if (s < 0) {
            e->deselect();
        } else {
            int qs = QtPosFromWin(text, s, false), qe = t < 0 ? (int)text.size() : QtPosFromWin(text, t, false);
            e->setSelection(qs, qe - qs);
        }
        *result = TRUE;
        return true;
    }
    case CB_SHOWDROPDOWN:
        // Goes through the same overrides as the user's action, so the parent also gets
        // CBN_DROPDOWN and the closing notifications here.
        if (wParam) w->showPopup();
        else w->hidePopup();
        *result = TRUE;
        return true;
    case CB_GETDROPPEDSTATE: *result = w->view()->isVisible() ? TRUE : FALSE; return true;
    case CB_GETDROPPEDCONTROLRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
            ::GetWindowRect(h, r);
            // Reports the box together with its list, using the template height even while the
            // list is closed, but no less than the box itself.
            r->bottom = r->top + std::max(w->m_dropHeight, w->height());
        }
        *result = TRUE;
        return true;
    case CB_SETITEMHEIGHT:
        // Index -1 stands for the closed box, whose height FitHeight takes from the font, so that
        // request changes nothing. Any other index sets one height for all items, at least 1.
        if ((intptr_t)wParam >= 0) w->m_itemHeight = std::max<int>(1, (int)lParam);
        *result = 0;
        return true;
    case CB_GETITEMHEIGHT: *result = (intptr_t)wParam < 0 ? w->height() : w->ItemHeight(); return true;
    case CB_SETDROPPEDWIDTH: w->m_droppedWidth = (int)wParam; *result = (LRESULT)wParam; return true;
    case CB_GETDROPPEDWIDTH: *result = std::max(w->m_droppedWidth, w->width()); return true;
    case CB_GETTOPINDEX: *result = 0; return true;
    case CB_SETTOPINDEX: *result = valid((intptr_t)wParam) ? 0 : CB_ERR; return true;
    case CB_SETEXTENDEDUI:
    case CB_GETEXTENDEDUI:
    case CB_INITSTORAGE: *result = 0; return true;
    case WM_CUT:
        // A drop-down list has no line edit; the clipboard messages are then consumed without
        // effect.
        if (w->lineEdit()) w->lineEdit()->cut();
        return true;
    case WM_COPY:
        if (w->lineEdit()) w->lineEdit()->copy();
        return true;
    case WM_PASTE:
        if (w->lineEdit()) w->lineEdit()->paste();
        return true;
    case WM_CLEAR:
        if (w->lineEdit()) w->lineEdit()->del();
        return true;
    default: return false;
    }
}

// Builds the widget and turns its signals into CBN_ notifications. The handlers use the widget as
// their context object, so the connections end with it, and look the window handle up when they
// run because none is passed in here.
QWidget* CreateCombo(const CREATESTRUCT& cs) {
    auto* w = new ComboW((DWORD)cs.style);
    if (w->lineEdit()) w->lineEdit()->setText(QtText(cs.lpszName, false));
    QObject::connect(w, &QComboBox::currentIndexChanged, w, [w](int) {
        if (w->m_quiet) return;
        if (w->view()->isVisible()) w->m_chosen = true;
        if (HWND h = HandleFromWidget(w)) NotifyCommand(h, CBN_SELCHANGE);
    });
    // Choosing the item that is already current does not emit currentIndexChanged. This signal
    // still comes, so the list closes with CBN_SELENDOK rather than CBN_SELENDCANCEL.
    QObject::connect(w, QOverload<int>::of(&QComboBox::activated), w, [w](int) { w->m_chosen = true; });
    if (QLineEdit* e = w->lineEdit()) {
        // textEdited is emitted for the user's edits but not for setText, so WM_SETTEXT and
        // selection changes cause no edit notifications.
        QObject::connect(e, &QLineEdit::textEdited, w, [w] {
            HWND h = HandleFromWidget(w);
            if (!h) return;
            NotifyCommand(h, CBN_EDITUPDATE);
            // The CBN_EDITUPDATE handler may have destroyed the window.
            if (IsWindow(h)) NotifyCommand(h, CBN_EDITCHANGE);
        });
    }
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// Registers the window class during static initialization, with no explicit call. The order
// between source files is not fixed at that stage, so the code run here must not depend on globals
// of another file.
const bool kComboClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS | CS_PARENTDC;
    info.createWidget = CreateCombo;
    info.proc = ComboProc;
    info.makeObject = []() -> CWnd* { return new CComboBox; };
    return RegisterWndClass("ComboBox", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The class name leads to CreateCombo and ComboProc through the registration above.
    return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

// The methods from here to Paste mostly pack their arguments into a message; the behaviour, range
// checks and CB_ERR answers are in ComboProc.
int CComboBox::GetCount() const { return (int)::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0); }
int CComboBox::GetCurSel() const { return (int)::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0); }
int CComboBox::SetCurSel(int nSelect) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)(intptr_t)nSelect, 0); }
DWORD CComboBox::GetEditSel() const { return (DWORD)::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0); }
BOOL CComboBox::LimitText(int nMaxChars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)nMaxChars, 0); }
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
    // MAKELONG keeps 16 bits of each position, which ComboProc reads as signed, so positions can
    // go up to 32767. SetEditSel(0, -1) selects the whole text.
    return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar));
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return (DWORD_PTR)::SendMessage(m_hWnd, CB_GETITEMDATA, (WPARAM)nIndex, 0);
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return (int)SendMessage(CB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)dwItemData);
}
// The combo stores the pointer's value alone. DeleteString and ResetContent do not free what it
// points to; that stays with the caller.
void* CComboBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CComboBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
// The caller's buffer must have room for GetLBTextLen(nIndex) characters and the terminating null.
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const {
    return (int)::SendMessage(m_hWnd, CB_GETLBTEXT, (WPARAM)nIndex, reinterpret_cast<LPARAM>(lpszText));
}
void CComboBox::GetLBText(int nIndex, CString& rString) const {
    int n = GetLBTextLen(nIndex);
    // A negative length is CB_ERR for an index outside the list; the string is emptied so that no
    // old text remains.
    if (n < 0) {
        rString.Empty();
        return;
    }
    // One more than the length for the terminating null, from which ReleaseBuffer then finds the
    // string's length again.
    GetLBText(nIndex, rString.GetBuffer(n + 1));
    rString.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int nIndex) const { return (int)::SendMessage(m_hWnd, CB_GETLBTEXTLEN, (WPARAM)nIndex, 0); }
int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
    return (int)SendMessage(CB_SETITEMHEIGHT, (WPARAM)(intptr_t)nIndex, (LPARAM)cyItemHeight);
}
int CComboBox::GetItemHeight(int nIndex) const {
    return (int)::SendMessage(m_hWnd, CB_GETITEMHEIGHT, (WPARAM)(intptr_t)nIndex, 0);
}
int CComboBox::GetDroppedWidth() const { return (int)::SendMessage(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0); }
int CComboBox::SetDroppedWidth(UINT nWidth) { return (int)SendMessage(CB_SETDROPPEDWIDTH, nWidth, 0); }
void CComboBox::GetDroppedControlRect(LPRECT lprect) const {
    ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
}
BOOL CComboBox::GetDroppedState() const { return (BOOL)::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0); }
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, (WPARAM)bShowIt, 0); }
int CComboBox::GetTopIndex() const { return (int)::SendMessage(m_hWnd, CB_GETTOPINDEX, 0, 0); }
int CComboBox::SetTopIndex(int nIndex) { return (int)SendMessage(CB_SETTOPINDEX, (WPARAM)nIndex, 0); }
int CComboBox::AddString(LPCTSTR lpszString) {
    return (int)SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString));
}
int CComboBox::DeleteString(UINT nIndex) { return (int)SendMessage(CB_DELETESTRING, nIndex, 0); }
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) {
    return (int)SendMessage(CB_INSERTSTRING, (WPARAM)(intptr_t)nIndex, reinterpret_cast<LPARAM>(lpszString));
}
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const {
    return (int)::SendMessage(m_hWnd, CB_FINDSTRING, (WPARAM)(intptr_t)nStartAfter, reinterpret_cast<LPARAM>(lpszString));
}
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return (int)::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, (WPARAM)(intptr_t)nIndexStart, reinterpret_cast<LPARAM>(lpszFind));
}
int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString) {
    return (int)SendMessage(CB_SELECTSTRING, (WPARAM)(intptr_t)nStartAfter, reinterpret_cast<LPARAM>(lpszString));
}
void CComboBox::Clear() { SendMessage(WM_CLEAR, 0, 0); }
void CComboBox::Copy() { SendMessage(WM_COPY, 0, 0); }
void CComboBox::Cut() { SendMessage(WM_CUT, 0, 0); }
void CComboBox::Paste() { SendMessage(WM_PASTE, 0, 0); }

// Empty defaults for subclasses of an owner-drawn combo to override; OnChildNotify calls them.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Receives the owner-draw messages the parent reflects back. Both are reported as handled even if
// the subclass overrides neither method; other messages go to CWnd.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult) *pResult = TRUE;
    return TRUE;
}
