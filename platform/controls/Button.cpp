// Buttons (class "Button"): push buttons (also owner-drawn and push-like), check boxes, radio
// buttons and group boxes over Qt buttons, with the Win32 check logic (automatic styles only
// change by themselves) and BN_ notifications.
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

#include "platform/controls/Button.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"
#include "platform/gdi/detail/ImageDraw.h"

using namespace platform::detail;

namespace {


// Implements the "Button" window class by pairing a Qt widget with a message procedure. A static
// initializer registers the class; CreateButton then picks the widget from the style's type bits,
// and ButtonProc reads and changes it through window messages. A click runs the widget's
// nextCheckState first and then the clicked signal, which CreateButton turns into BN_CLICKED, so
// the owner's handler already sees the new check state. The check state lives in the widget, while
// the type is read again from the window style when needed. CButton's state, check, style and
// image calls just send messages to the same procedure.
UINT TypeOf(HWND h) { return (UINT)::GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK; }

// The class name is tested as well because the low style bits mean something else in other window
// classes. Round and push-like radio buttons both pass, since only the type bits count. A name cut
// off at 15 characters cannot turn into a false match.
bool IsAutoRadio(HWND h) {
    char name[16] = {};
    ::GetClassName(h, name, sizeof name);
    return CString(name).CompareNoCase("Button") == 0 && TypeOf(h) == BS_AUTORADIOBUTTON;
}

// An automatic radio button that gets checked clears the others of its group.
void ClearGroup(HWND h) {
    HWND parent = ::GetParent(h);
    if (!parent) return;
    std::vector<HWND> sibs;
    // The siblings are collected before any message is sent, so the walk does not depend on what
    // the message handlers do to the window order.
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) sibs.push_back(c);
    auto it = std::find(sibs.begin(), sibs.end(), h);
    if (it == sibs.end()) return;
    // A group starts at the nearest WS_GROUP window at or before h, or at the first sibling if
    // there is none, and ends before the next WS_GROUP. With A (WS_GROUP), B, C, D (WS_GROUP) and
    // h = C, first goes from 2 to 0, A and B are cleared, and the loop stops at D.
    size_t at = (size_t)(it - sibs.begin()), first = at;
    while (first > 0 && !(::GetWindowLong(sibs[first], GWL_STYLE) & WS_GROUP)) --first;
    for (size_t i = first; i < sibs.size(); ++i) {
        if (i > first && (::GetWindowLong(sibs[i], GWL_STYLE) & WS_GROUP)) break;
        // BM_SETCHECK ends in SetCheck, which neither sends BN_CLICKED nor calls ClearGroup, so
        // clearing the others cannot start another round.
        if (sibs[i] != h && IsAutoRadio(sibs[i])) ::SendMessage(sibs[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Text with '&' mnemonics: shown underlined, pressed by the dialog manager (not by Qt).
template <class B>
void SetButtonText(B* b, const QString& text) {
    b->setText(text);
    // Must follow setText, because Qt derives a shortcut from the '&' each time the text is set.
    b->setShortcut(QKeySequence());
}

// Check boxes and radio buttons draw on their parent's WM_CTLCOLORSTATIC colours.
template <class B>
void PaintOnCtlColors(B* b) {
    HWND h = HandleFromWidget(b);
    if (!h) return;
    CtlColors c = QueryCtlColors(h, WM_CTLCOLORSTATIC);
    ApplyCtlColors(b, c, QPalette::Window, QPalette::WindowText);
    // With a transparent brush nothing is filled and what lies behind stays visible. The temporary
    // painter ends with this statement, before the caller lets Qt open its own on the same widget.
    if (!c.transparentBrush) QPainter(b).fillRect(b->rect(), c.brush);
}

class PushW : public QPushButton {
public:
    explicit PushW(bool checkable) { setCheckable(checkable); }
    bool m_auto { false };      // push-like automatic check box or radio button
    bool m_radio { false };
    bool m_tristate { false };
    HBITMAP m_bitmap { nullptr };
    HICON m_icon { nullptr };
    // Kept beside Qt's checked flag because that flag has only two values; an indeterminate button
    // looks checked, and only this field tells them apart.
    int m_checkState { BST_UNCHECKED };

protected:
    void nextCheckState() override {
        if (!isCheckable()) return;
        // Without an automatic style a click still sends BN_CLICKED, but the owner has to change
        // the check itself.
        if (!m_auto) return;
        if (m_radio) {
            m_checkState = BST_CHECKED;
            if (HWND h = HandleFromWidget(this)) ClearGroup(h);
        } else {
            // Three states cycle 0, 1, 2 and back: (2 + 1) % 3 = 0, from indeterminate to
            // unchecked. With two states, any nonzero value goes to unchecked.
            m_checkState = m_tristate ? (m_checkState + 1) % 3 : (m_checkState ? BST_UNCHECKED : BST_CHECKED);
        }
        setChecked(m_checkState != BST_UNCHECKED);
    }
    void paintEvent(QPaintEvent* e) override {
        HWND h = HandleFromWidget(this);
        // The parent is asked as on Windows; a push button keeps its face and text, an
        // owner-drawn one starts from the brush it is given.
        CtlColors colors;
        if (h) colors = QueryCtlColors(h, WM_CTLCOLORBTN);
        if (h && TypeOf(h) == BS_OWNERDRAW) {
            DRAWITEMSTRUCT dis {};
            dis.CtlType = ODT_BUTTON;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) |
                            (isEnabled() ? 0 : ODS_DISABLED) | (isDefault() ? ODS_DEFAULT : 0);
            dis.rcItem = RECT {0, 0, width(), height()};
            QImage img = OwnerDrawImage(h, dis, size(), colors.transparentBrush ? SysQColor(COLOR_3DFACE) : colors.brush);
            if (!img.isNull()) QPainter(this).drawImage(0, 0, img);
            // Returning here keeps Qt's own face and text from being painted over the owner's
            // drawing.
            return;
        }
        if (auto bmp = LookupBitmap(m_bitmap)) {
            // The face is painted first so that the picture lies on top of it. A bitmap wins over
            // an icon; if the handle finds no bitmap, the icon is tried next.
            QPushButton::paintEvent(e);
            QPainter p(this);
            // For a 40 by 20 button and a 16 by 16 picture the centre is (19, 9), so drawing
            // starts at (11, 1), or at (12, 2) while pressed.
            QPoint at = rect().center() - QPoint(bmp->image.width() / 2, bmp->image.height() / 2);
            if (isDown()) at += QPoint(1, 1);
            p.drawImage(at, bmp->image);
            return;
        }
        if (m_icon) {
            const QImage icon = platform::detail::IconImage(m_icon);
            // An icon that yields no image falls through to the ordinary text button below.
            if (!icon.isNull()) {
                QPushButton::paintEvent(e);
                QPainter p(this);
                QPoint at = rect().center() - QPoint(icon.width() / 2, icon.height() / 2);
                if (isDown()) at += QPoint(1, 1);
                p.drawImage(at, icon);
                return;
            }
        }
        QPushButton::paintEvent(e);
        // The default button wears the black frame of Windows' dialogs.
        if (isDefault() && isEnabled()) {
            QPainter p(this);
            p.setPen(SysQColor(COLOR_WINDOWFRAME));
            // drawRect's outline reaches one pixel past the given size, so the rectangle is shrunk
            // by one to keep the right and bottom edges inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

class CheckW : public QCheckBox {
public:
    bool m_auto { false };

protected:
    // Unchecked, checked, then indeterminate for three states, as Windows cycles them.
    void nextCheckState() override {
        // Non-automatic boxes keep their state on a click until the owner sends BM_SETCHECK.
        if (!m_auto) return;
        if (!isTristate()) {
            setChecked(!isChecked());
            return;
        }
        switch (checkState()) {
        case Qt::Unchecked: setCheckState(Qt::Checked); break;
        case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
        default: setCheckState(Qt::Unchecked); break;
        }
    }
    void paintEvent(QPaintEvent* e) override {
        // Has to come before Qt's painting, since its fill would otherwise cover the indicator and
        // the text.
        PaintOnCtlColors(this);
        QCheckBox::paintEvent(e);
    }
};

class RadioW : public QRadioButton {
public:
    // Qt's own exclusivity works per parent widget and knows nothing of WS_GROUP. It would also
    // refuse to uncheck the checked button, which ClearGroup and BM_SETCHECK need to do.
    RadioW() { setAutoExclusive(false); }
    bool m_auto { false };

protected:
    void nextCheckState() override {
        if (!m_auto) return;
        // Sets rather than toggles, so clicking a checked radio button again leaves it checked.
        setChecked(true);
        if (HWND h = HandleFromWidget(this)) ClearGroup(h);
    }
    void paintEvent(QPaintEvent* e) override {
        PaintOnCtlColors(this);
        QRadioButton::paintEvent(e);
    }
};

// A group box is a frame with a title; it takes neither the mouse nor the focus.
class GroupW : public QWidget {
public:
    GroupW() {
        // Lets clicks through to the controls that lie inside the frame.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QString m_text;

protected:
    void paintEvent(QPaintEvent*) override {
        HWND h = HandleFromWidget(this);
        if (!h) return;
        CtlColors c = QueryCtlColors(h, WM_CTLCOLORSTATIC);
        QPainter p(this);
        p.setFont(font());
        QFontMetrics fm(font());
        // The frame's top edge runs through the middle of the title: a font height of 16 puts it
        // at y = 8.
        int top = fm.height() / 2;
        QRect box(0, top, width() - 1, height() - top - 1);
        p.setPen(SysQColor(COLOR_3DSHADOW));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(SysQColor(COLOR_3DHIGHLIGHT));
        // The same rectangle moved by one pixel in the highlight colour gives the etched look. In
        // a 200 by 100 box the shadow ends at x = 198 and the highlight at x = 199, the last
        // visible column.
        p.drawRect(box.adjusted(1, 1, 0, 0));
        if (m_text.isEmpty()) return;
        int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
        // The title starts 8 pixels in; max keeps the width from going negative in a very narrow
        // box.
        QRect textRect = p.boundingRect(QRect(8, 0, std::max(0, width() - 10), fm.height()), flags, m_text);
        // Wipes out the piece of frame behind the title, with one spare pixel on either side, so
        // the line does not cross the letters.
        p.fillRect(textRect.adjusted(-1, 0, 1, 0), c.transparentBrush ? SysQColor(COLOR_3DFACE) : c.brush);
        p.setPen(isEnabled() ? c.text : SysQColor(COLOR_GRAYTEXT));
        p.drawText(textRect, flags, m_text);
    }
};

QAbstractButton* AsButton(QWidget* w) { return dynamic_cast<QAbstractButton*>(w); }

int GetCheck(QWidget* w) {
    if (auto* c = dynamic_cast<CheckW*>(w)) return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                  : c->isChecked()                        ? BST_CHECKED
                                                                                          : BST_UNCHECKED;
    if (auto* r = dynamic_cast<RadioW*>(w)) return r->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    // Reads the stored value, as isChecked would report an indeterminate button as checked.
    if (auto* p = dynamic_cast<PushW*>(w)) return p->isCheckable() ? p->m_checkState : BST_UNCHECKED;
    return BST_UNCHECKED;
}

// Changes the check without telling the owner, because only Qt's clicked signal is connected.
// Checking a radio button this way leaves the rest of its group alone; the caller must clear them.
void SetCheck(QWidget* w, int state) {
    if (auto* c = dynamic_cast<CheckW*>(w)) {
        // A two-state box takes indeterminate as checked. Passing PartiallyChecked on would make
        // Qt switch the box to three states.
        if (state == BST_INDETERMINATE && !c->isTristate()) state = BST_CHECKED;
        c->setCheckState(state == BST_INDETERMINATE ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    } else if (auto* r = dynamic_cast<RadioW*>(w)) {
        r->setChecked(state != BST_UNCHECKED);
    } else if (auto* p = dynamic_cast<PushW*>(w); p && p->isCheckable()) {
        p->m_checkState = state;
        p->setChecked(state != BST_UNCHECKED);
    }
}

// Returns true when the message is dealt with here and false to leave it to the caller, even if
// something was already done for it, as with the font and focus messages. Exactly one of b and
// group is set once the first check has passed.
bool ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    QWidget* w = WidgetFromHandle(h);
    QAbstractButton* b = AsButton(w);
    auto* group = dynamic_cast<GroupW*>(w);
    if (!b && !group) return false;
    // Read afresh for each message because BM_SETSTYLE can change the type after creation.
    DWORD style = (DWORD)::GetWindowLong(h, GWL_STYLE);
    UINT type = style & BS_TYPEMASK;
    bool notify = (style & BS_NOTIFY) != 0;
    switch (message) {
    case WM_SETTEXT: {
        QString text = QtText(reinterpret_cast<LPCTSTR>(lParam), true);
        if (group) {
            group->m_text = text;
            group->update();
        } else if (auto* p = dynamic_cast<PushW*>(b)) {
            // Goes through SetButtonText again, since new text would otherwise bring back Qt's
            // shortcut.
            SetButtonText(p, text);
        } else if (auto* c = dynamic_cast<CheckW*>(b)) {
            SetButtonText(c, text);
        } else if (auto* r = dynamic_cast<RadioW*>(b)) {
            SetButtonText(r, text);
        }
        *result = TRUE;
        return true;
    }
    case WM_GETTEXT: *result = CopyTextOut(WinText(group ? group->m_text : b->text(), true), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *result = WinLength(group ? group->m_text : b->text(), true); return true;
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); return false;
    case WM_GETDLGCODE:
        // The answer follows the current type bits, so a button turned into BS_DEFPUSHBUTTON by
        // BM_SETSTYLE reports itself as the default from then on.
        switch (type) {
        case BS_GROUPBOX: *result = DLGC_STATIC; break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: *result = DLGC_BUTTON | DLGC_RADIOBUTTON; break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: *result = DLGC_BUTTON; break;
        case BS_DEFPUSHBUTTON: *result = DLGC_BUTTON | DLGC_DEFPUSHBUTTON; break;
        default: *result = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON; break;
        }
        return true;
    case WM_SETFOCUS:
        if (notify) NotifyCommand(h, BN_SETFOCUS);
        return false;
    case WM_KILLFOCUS:
        if (notify) NotifyCommand(h, BN_KILLFOCUS);
        return false;
    case WM_LBUTTONDBLCLK:
        // Radio and owner-drawn buttons report double clicks without BS_NOTIFY; an automatic check
        // box without it, for example, does not.
        if (notify || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW)
            NotifyCommand(h, BN_DOUBLECLICKED);
        return false;
    default: break;
    }
    // From here on b is used without a test, and for a group box it is null.
    if (group) return false;
    switch (message) {
    case BM_GETCHECK: *result = GetCheck(b); return true;
    case BM_SETCHECK: SetCheck(b, (int)wParam); *result = 0; return true;
    // Combines the check value with the pushed and focus bits: checked, held down and focused
    // gives 1 | 4 | 8 = 0x0D.
    case BM_GETSTATE:
        *result = GetCheck(b) | (b->isDown() ? BST_PUSHED : 0) | (b->hasFocus() ? BST_FOCUS : 0);
        return true;
    // Only the pressed look changes; there is no click and no new check state.
    case BM_SETSTATE: b->setDown(wParam != 0); b->update(); *result = 0; return true;
    case BM_CLICK:
        // Takes the same path as a mouse click: nextCheckState, then the clicked signal and
        // BN_CLICKED.
        if (b->isEnabled()) b->click();
        *result = 0;
        return true;
    case BM_SETSTYLE: {
        // Only the kind of push button and the owner-drawn style can change here.
        DWORD newStyle = (style & ~BS_TYPEMASK) | ((DWORD)wParam & BS_TYPEMASK);
        ::SetWindowLong(h, GWL_STYLE, (LONG)newStyle);
        // The widget chosen in CreateButton stays the same whatever the new type bits say; only a
        // PushW reacts, by gaining or losing its default state.
        if (auto* p = dynamic_cast<PushW*>(b)) p->setDefault(((DWORD)wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (LOWORD(lParam)) b->update();
        *result = 0;
        return true;
    }
    case BM_SETIMAGE: {
        auto* p = dynamic_cast<PushW*>(b);
        if (!p) return true;
        // Bitmap and icon have separate slots, and any wParam other than IMAGE_BITMAP means the
        // icon. The old handle is returned and not deleted, so releasing it is left to the caller.
        if (wParam == IMAGE_BITMAP) {
            *result = reinterpret_cast<LRESULT>(p->m_bitmap);
            p->m_bitmap = reinterpret_cast<HBITMAP>(lParam);
        } else {
            *result = reinterpret_cast<LRESULT>(p->m_icon);
            p->m_icon = reinterpret_cast<HICON>(lParam);
        }
        p->update();
        return true;
    }
    case BM_GETIMAGE: {
        auto* p = dynamic_cast<PushW*>(b);
        *result = !p ? 0 : wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(p->m_bitmap) : reinterpret_cast<LRESULT>(p->m_icon);
        return true;
    }
    default: return false;
    }
}

QWidget* CreateButton(const CREATESTRUCT& cs) {
    DWORD style = (DWORD)cs.style;
    UINT type = style & BS_TYPEMASK;
    QString text = QtText(cs.lpszName, true);
    QWidget* w = nullptr;
    bool pushLike = (style & BS_PUSHLIKE) != 0;
    switch (type) {
    case BS_GROUPBOX: {
        auto* g = new GroupW;
        g->m_text = text;
        w = g;
        break;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        if (pushLike) {
            auto* p = new PushW(true);
            // BS_AUTO3STATE with BS_PUSHLIKE, for instance, gives a checkable PushW with both
            // m_auto and m_tristate set.
            p->m_auto = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
            p->m_tristate = type == BS_3STATE || type == BS_AUTO3STATE;
            SetButtonText(p, text);
            w = p;
        } else {
            auto* c = new CheckW;
            c->m_auto = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
            c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            // A right-to-left layout moves the box to the right of its text.
            if (style & BS_LEFTTEXT) c->setLayoutDirection(Qt::RightToLeft);
            SetButtonText(c, text);
            w = c;
        }
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (pushLike) {
            auto* p = new PushW(true);
            p->m_auto = type == BS_AUTORADIOBUTTON;
            p->m_radio = true;
            SetButtonText(p, text);
            w = p;
        } else {
            auto* r = new RadioW;
            r->m_auto = type == BS_AUTORADIOBUTTON;
            if (style & BS_LEFTTEXT) r->setLayoutDirection(Qt::RightToLeft);
            SetButtonText(r, text);
            w = r;
        }
        break;
    // Owner-drawn buttons land here too; PushW recognises them by their type bits when it paints.
    default: {
        auto* p = new PushW(false);
        // Qt would otherwise let push buttons in a dialog become the default when they get the
        // focus; here the style alone decides.
        p->setAutoDefault(false);
        p->setDefault(type == BS_DEFPUSHBUTTON);
        if (style & BS_FLAT) p->setFlat(true);
        SetButtonText(p, text);
        w = p;
        break;
    }
    }
    if (auto* b = AsButton(w)) {
        b->setFocusPolicy(Qt::StrongFocus);
        // Using b as the context ends the connection with the widget. The handle is looked up at
        // click time and may be null, in which case nothing is sent.
        QObject::connect(b, &QAbstractButton::clicked, b, [b] {
            if (HWND h = HandleFromWidget(b)) NotifyCommand(h, BN_CLICKED);
        });
    }
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// The value itself is not needed; initializing it registers the class during static
// initialization. CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive for the double-click case in
// ButtonProc.
const bool kButtonClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS | CS_PARENTDC;
    info.createWidget = CreateButton;
    info.proc = ButtonProc;
    info.makeObject = []() -> CWnd* { return new CButton; };
    return RegisterWndClass("Button", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

UINT CButton::GetState() const { return (UINT)::SendMessage(m_hWnd, BM_GETSTATE, 0, 0); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, (WPARAM)bHighlight, 0); }
int CButton::GetCheck() const { return (int)::SendMessage(m_hWnd, BM_GETCHECK, 0, 0); }
// Sends no BN_CLICKED and does not clear the other radio buttons of the group.
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, (WPARAM)nCheck, 0); }
// The mask keeps more than the type: an automatic check box with BS_LEFTTEXT gives 0x03 | 0x20 =
// 0x23. Higher bits such as BS_PUSHLIKE and BS_NOTIFY are dropped.
UINT CButton::GetButtonStyle() const { return (UINT)::GetWindowLong(m_hWnd, GWL_STYLE) & 0xFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
// Returns the previous bitmap, which the button does not delete. The new one must stay valid while
// it is set, because painting looks it up by handle.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CButton::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
}
HICON CButton::SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
}
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0)); }

// Meant for overriding: an owner-drawn CButton that does not override it adds nothing to the
// background.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// WM_DRAWITEM comes back to the button's own object here. It counts as handled even if DrawItem
// draws nothing.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
}
