#pragma once
// Inside the platform only: what the control classes share. Notifications to the parent, the
// parent's WM_CTLCOLOR answer turned into widget colours, GBK text positions as Win32 counts
// them.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

#include "platform/wm/Wnd.h"
#include "platform/wm/detail/WndImpl.h"

class QWidget;

namespace platform::detail {

// ---- Messages between a control and its parent ----------------------------------------------

// WM_COMMAND (control id, code) with the control's handle, sent to its parent.
void NotifyCommand(HWND hCtl, int code);
// WM_NOTIFY to the parent with the header filled in (window, id, code); the parent's answer.
LRESULT NotifyParent(HWND hCtl, NMHDR* hdr, UINT code);

// What the parent answers to WM_CTLCOLORxxx for a control: the brush's colour fills the
// control's background (none: transparent over the parent), the text colour draws its text.
struct CtlColors {
    bool answered { false };      // a handler gave a brush (otherwise the defaults below hold)
    bool transparentBrush { false };
    QColor brush;
    QColor text;
    QColor textBk;
    bool opaqueText { true };
};
CtlColors QueryCtlColors(HWND hCtl, UINT message);
// Puts the answer into the widget's palette (background and text roles); true when it changed.
bool ApplyCtlColors(QWidget* w, const CtlColors& colors, int backgroundRole, int textRole);

// An owner-drawn control's pixels: WM_DRAWITEM to its parent with a memory DC of the given size
// (the control's font selected, the pixels starting as `background`); the image drawn.
QImage OwnerDrawImage(HWND hCtl, DRAWITEMSTRUCT dis, QSize size, QColor background);

// The parent of a control for its notifications.
HWND NotifyTarget(HWND hCtl);

// ---- Text ------------------------------------------------------------------------------------

// Win32 positions of an ANSI control count GBK bytes and, in multi-line text, two for a line
// break ("\r\n"). Qt text uses '\n'.
int WinLength(const QString& text, bool crlf);
int WinPosFromQt(const QString& text, int qtPos, bool crlf);
int QtPosFromWin(const QString& text, int winPos, bool crlf);
CString WinText(const QString& text, bool crlf);         // GBK, "\r\n" line breaks when crlf
QString QtText(const char* gbk, bool multiline);         // "\r\n" and lone '\r' become '\n'
// WM_GETTEXT into a caller's buffer: copies at most max - 1 bytes, answers the length copied.
LRESULT CopyTextOut(const CString& text, WPARAM max, LPARAM buffer);

// ---- Items of list boxes and combo boxes ----------------------------------------------------

// LB_FINDSTRING and its kin: the text starts with the key (or is it, when whole), case-blind.
bool ItemTextMatches(const CString& text, const CString& key, bool whole);
// The first item after `start` whose text matches, wrapping round; -1 (LB_ERR) for none.
int FindItemText(const std::vector<CString>& texts, int start, const char* what, bool whole);
// LB_GETTEXT and LB_GETTEXTLEN (copy false): the item's GBK text into the caller's buffer, or
// its data where the list keeps no strings; the length.
LRESULT ItemTextOut(bool hasStrings, const QString& text, ULONG_PTR data, bool copy, LPARAM buffer);
// WM_MEASUREITEM to the parent of an owner-drawn list: the item height it answers (0: none).
UINT MeasureOwnerItem(HWND hCtl, UINT ctlType, int width, int height);

// ---- Widgets ---------------------------------------------------------------------------------

// The same palette for one widget (with the disabled colours of Windows controls).
void ApplyClassicLook(QWidget* w);
// The font of a window (WM_SETFONT); null: the default GUI font.
void ApplyFont(QWidget* w, HFONT hFont);

// The control's widget as its class, or null.
template <class W>
W* ControlWidget(HWND hWnd) {
    return dynamic_cast<W*>(WidgetFromHandle(hWnd));
}

// Changes made through messages do not come back as the notifications of the user's changes.
class QuietScope {
public:
    explicit QuietScope(int& counter) : m_counter(counter) { ++m_counter; }
    ~QuietScope() { --m_counter; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    int& m_counter;
};

}  // namespace platform::detail
