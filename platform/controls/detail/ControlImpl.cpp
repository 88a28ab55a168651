// What the control classes share: notifications to the parent, the parent's colours, GBK
// positions and the classic look of the widgets.
#include "platform/controls/detail/ControlImpl.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QPalette>
#include <QWidget>

#include <cstring>

#include "platform/core/EventLoop.h"
#include "platform/gdi/DC.h"
#include "platform/core/Gbk.h"
#include "platform/gdi/detail/GdiImpl.h"
#include "platform/gdi/detail/Surface.h"

namespace platform::detail {

HWND NotifyTarget(HWND hCtl) { return ::GetParent(hCtl); }

// The notification code travels in the high word of wParam and the control id in the low word, so
// id 1001 with code 5 arrives as 0x000503E9. A control without a parent sends nothing.
void NotifyCommand(HWND hCtl, int code) {
    HWND parent = NotifyTarget(hCtl);
    if (!parent) return;
    InQtCallback inCallback;
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hCtl), code), reinterpret_cast<LPARAM>(hCtl));
}

// The header is filled in before the parent is looked up, so the caller finds it complete even
// when no parent exists and the answer is 0. hdr may be the first member of a larger notification
// structure, since only its address is passed on, and the parent can write its results there.
LRESULT NotifyParent(HWND hCtl, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = hCtl;
    hdr->idFrom = (UINT_PTR)::GetDlgCtrlID(hCtl);
    hdr->code = code;
    HWND parent = NotifyTarget(hCtl);
    if (!parent) return 0;
    InQtCallback inCallback;
    return ::SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// Asks the parent through a temporary memory DC: the handler sets text colours and background mode
// on it and returns a brush. Edits and list boxes start from the window colour, other messages
// from the button face, and those defaults stand when there is no parent to ask.
CtlColors QueryCtlColors(HWND hCtl, UINT message) {
    CtlColors c;
    bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    c.brush = ToQColor(GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
    c.text = ToQColor(GetSysColor(COLOR_WINDOWTEXT));
    c.textBk = c.brush;
    HWND parent = NotifyTarget(hCtl);
    if (!parent) return c;
    HDC hdc = ::CreateCompatibleDC(nullptr);
    CDC* dc = DCFromHandle(hdc);
    if (!dc) return c;
    InQtCallback inCallback;
    auto brush = reinterpret_cast<HBRUSH>(::SendMessage(parent, message, reinterpret_cast<WPARAM>(hdc),
                                                        reinterpret_cast<LPARAM>(hCtl)));
    // The DC is looked up again because the parent's handler ran in between and the earlier
    // pointer may no longer hold. The text colours are taken from the DC whether or not a brush
    // came back.
    if ((dc = DCFromHandle(hdc))) {
        c.text = ToQColor(dc->GetTextColor());
        c.textBk = ToQColor(dc->GetBkColor());
        c.opaqueText = dc->GetBkMode() == OPAQUE;
    }
    LOGBRUSH lb {};
    // Only a handle that yields a full LOGBRUSH counts as an answer; anything else leaves the
    // default background in place. A null-style brush has no colour to read and asks for
    // transparency instead.
    if (brush && ::GetObject(brush, sizeof lb, &lb) == (int)sizeof lb) {
        c.answered = true;
        if (lb.lbStyle == BS_NULL) c.transparentBrush = true;
        else c.brush = ToQColor(lb.lbColor);
    }
    ::DeleteDC(hdc);
    return c;
}

// The two roles arrive as plain ints and are cast to QPalette::ColorRole, so callers must pass
// valid role values.
bool ApplyCtlColors(QWidget* w, const CtlColors& colors, int backgroundRole, int textRole) {
    QPalette p = w->palette();
    auto bgRole = QPalette::ColorRole(backgroundRole);
    auto fgRole = QPalette::ColorRole(textRole);
    QColor bg = colors.transparentBrush ? QColor(Qt::transparent) : colors.brush;
    bool changed = false;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (p.color(group, bgRole) != bg) {
            p.setColor(group, bgRole, bg);
            changed = true;
        }
        // The disabled group keeps its own text colour, so a disabled control stays grey whatever
        // the parent answered; its background does follow the answer.
        if (group != QPalette::Disabled && p.color(group, fgRole) != colors.text) {
            p.setColor(group, fgRole, colors.text);
            changed = true;
        }
    }
    // The palette is set only on a real difference, because setPalette sends the widget a change
    // event and makes it repaint.
    if (changed) w->setPalette(p);
    return changed;
}

// The DRAWITEMSTRUCT is taken by value: window, id and DC are filled in here, while the item,
// action, state and rectangle must come from the caller. Without a parent or with an empty size
// the result is a null image.
QImage OwnerDrawImage(HWND hCtl, DRAWITEMSTRUCT dis, QSize size, QColor background) {
    QImage out;
    HWND parent = NotifyTarget(hCtl);
    if (!parent || size.isEmpty()) return out;
    HDC hdc = ::CreateCompatibleDC(nullptr);
    HBITMAP bmp = ::CreateBitmap(size.width(), size.height(), 1, 32, nullptr);
    HGDIOBJ oldBmp = ::SelectObject(hdc, bmp);
    HGDIOBJ oldFont = nullptr;
    if (auto font = reinterpret_cast<HFONT>(::SendMessage(hCtl, WM_GETFONT, 0, 0))) oldFont = ::SelectObject(hdc, font);
    RECT all {0, 0, size.width(), size.height()};
    HBRUSH bg = ::CreateSolidBrush(RGB(background.red(), background.green(), background.blue()));
    ::FillRect(hdc, &all, bg);
    ::DeleteObject(bg);
    dis.hwndItem = hCtl;
    dis.CtlID = (UINT)::GetDlgCtrlID(hCtl);
    dis.hDC = hdc;
    {
        InQtCallback inCallback;
        ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    // The pixels need a copy of their own, since the bitmap is deleted below. The old font and
    // bitmap go back into the DC first, because GDI objects must not be deleted while selected.
    if (auto data = LookupBitmap(bmp)) out = data->image.copy();
    if (oldFont) ::SelectObject(hdc, oldFont);
    ::SelectObject(hdc, oldBmp);
    ::DeleteDC(hdc);
    ::DeleteObject(bmp);
    return out;
}

// ---- Text ------------------------------------------------------------------------------------

namespace {

// Bytes one UTF-16 unit takes in GBK. The common ranges are answered without a conversion, as this
// runs for each character of a text on each position lookup. The result is at least 1, so a
// character that converts to nothing still advances the position.
int CharBytes(QChar c) {
    char16_t u = c.unicode();
    if (u < 0x80) return 1;
    if (u >= 0x4E00 && u <= 0x9FA5) return 2;  // every unified ideograph of GBK
    if (c.isSurrogate()) return 2;             // a pair is four bytes in GB18030
    return std::max<int>(1, (int)Utf8ToGbk(QString(c).toStdString()).size());
}

}  // namespace

int WinLength(const QString& text, bool crlf) { return WinPosFromQt(text, (int)text.size(), crlf); }

int WinPosFromQt(const QString& text, int qtPos, bool crlf) {
    int n = std::clamp(qtPos, 0, (int)text.size());
    int pos = 0;
    for (int i = 0; i < n; ++i) pos += (crlf && text[i] == QLatin1Char('\n')) ? 2 : CharBytes(text[i]);
    return pos;
}

// A position inside a two-byte character or a "\r\n" pair falls back to its start. For "a中b" the
// characters begin at bytes 0, 1 and 3, so winPos 2 gives Qt position 1, and winPos 3 gives 2.
// Positions past the end give the text's length.
int QtPosFromWin(const QString& text, int winPos, bool crlf) {
    if (winPos <= 0) return 0;
    int pos = 0;
    for (int i = 0; i < (int)text.size(); ++i) {
        int len = (crlf && text[i] == QLatin1Char('\n')) ? 2 : CharBytes(text[i]);
        if (pos + len > winPos) return i;
        pos += len;
    }
    return (int)text.size();
}

CString WinText(const QString& text, bool crlf) {
    if (!crlf) return FromQString(text);
    QString t = text;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(t);
}

// The pair must be replaced before the lone '\r'; the other way round, each "\r\n" would turn into
// two line breaks. Null counts as empty text.
QString QtText(const char* gbk, bool multiline) {
    QString s = ToQString(gbk ? gbk : "");
    if (multiline) {
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return s;
}

// max includes the terminator. The length is measured in the buffer afterwards, because the copy
// may be shorter than the text.
LRESULT CopyTextOut(const CString& text, WPARAM max, LPARAM buffer) {
    if (!max || !buffer) return 0;
    auto* out = reinterpret_cast<char*>(buffer);
    CopyGbk(out, (size_t)max, text);
    return (LRESULT)strlen(out);
}

// ---- Items of list boxes and combo boxes ----------------------------------------------------

bool ItemTextMatches(const CString& text, const CString& key, bool whole) {
    // For a prefix match the text is cut to the key's length in bytes, so an empty key matches
    // each item.
    return whole ? text.CompareNoCase(key) == 0 : text.Left(key.GetLength()).CompareNoCase(key) == 0;
}

// The search begins behind start and tests start itself last. With four items and start 2 the
// order is 3, 0, 1, 2; a negative start gives 0, 1, 2, 3.
int FindItemText(const std::vector<CString>& texts, int start, const char* what, bool whole) {
    int n = (int)texts.size();
    if (!what || n == 0) return -1;
    CString key(what);
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        if (ItemTextMatches(texts[(size_t)i], key, whole)) return i;
    }
    return -1;
}

// No buffer size is passed, so the caller must provide the reported length plus one byte for the
// terminator, which is copied but not counted. Without strings the buffer must hold a ULONG_PTR.
LRESULT ItemTextOut(bool hasStrings, const QString& text, ULONG_PTR data, bool copy, LPARAM buffer) {
    if (!hasStrings) {
        if (copy && buffer) *reinterpret_cast<ULONG_PTR*>(buffer) = data;
        return sizeof(ULONG_PTR);
    }
    CString s = FromQString(text);
    if (copy && buffer) memcpy(reinterpret_cast<char*>(buffer), (const char*)s, (size_t)s.GetLength() + 1);
    return s.GetLength();
}

// The given width and height are the suggestion in the structure; a parent that leaves it
// untouched thereby answers with the given height.
UINT MeasureOwnerItem(HWND hCtl, UINT ctlType, int width, int height) {
    MEASUREITEMSTRUCT mis {ctlType, (UINT)::GetDlgCtrlID(hCtl), 0, (UINT)width, (UINT)height, 0};
    ::SendMessage(NotifyTarget(hCtl), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return mis.itemHeight;
}

// ---- Widgets ---------------------------------------------------------------------------------

namespace {

// Setting a role without a group changes all three groups, so the disabled colours have to come
// after the general ones or they would be overwritten. Roles not named here keep their values from
// the palette passed in.
QPalette ClassicPalette(QPalette p) {
    auto sys = [](int index) { return ToQColor(GetSysColor(index)); };
    p.setColor(QPalette::Window, sys(COLOR_3DFACE));
    p.setColor(QPalette::WindowText, sys(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Base, sys(COLOR_WINDOW));
    p.setColor(QPalette::AlternateBase, sys(COLOR_WINDOW));
    p.setColor(QPalette::Text, sys(COLOR_WINDOWTEXT));
    p.setColor(QPalette::Button, sys(COLOR_3DFACE));
    p.setColor(QPalette::ButtonText, sys(COLOR_BTNTEXT));
    p.setColor(QPalette::Highlight, sys(COLOR_HIGHLIGHT));
    p.setColor(QPalette::HighlightedText, sys(COLOR_HIGHLIGHTTEXT));
    p.setColor(QPalette::Light, sys(COLOR_3DHIGHLIGHT));
    p.setColor(QPalette::Midlight, sys(COLOR_3DLIGHT));
    p.setColor(QPalette::Mid, sys(COLOR_3DSHADOW));
    p.setColor(QPalette::Dark, sys(COLOR_3DSHADOW));
    p.setColor(QPalette::Shadow, sys(COLOR_3DDKSHADOW));
    p.setColor(QPalette::ToolTipBase, sys(COLOR_INFOBK));
    p.setColor(QPalette::ToolTipText, sys(COLOR_INFOTEXT));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, sys(COLOR_GRAYTEXT));
    p.setColor(QPalette::Disabled, QPalette::Base, sys(COLOR_3DFACE));
    return p;
}

// The classic look of the program's screens for the whole application: Qt's "Windows" style
// and the system colours (button face 192, 192, 192 ...).
void ApplyClassicDesktop() {
    // The style goes first because switching styles can reset the application's palette. The
    // application takes ownership of the style object.
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(s);
    QApplication::setPalette(ClassicPalette(QApplication::palette()));
}

// Registers the setup while globals are initialised; the comma expression makes the call and then
// yields true for the constant.
const bool kClassicDesktop = (AddApplicationSetup(ApplyClassicDesktop), true);

}  // namespace

void ApplyClassicLook(QWidget* w) { w->setPalette(ClassicPalette(w->palette())); }

void ApplyFont(QWidget* w, HFONT hFont) { w->setFont(ToQFont(hFont)); }

}  // namespace platform::detail
