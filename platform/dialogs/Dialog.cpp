// The dialog manager: the dialog window class "#32770", windows made from templates, the
// keyboard interface (IsDialogMessage), the default button, and CDialog with its modal loop.
#include "platform/dialogs/Dialog.h"

#include <QWidget>

#include <cstdio>
#include <unordered_map>

#include "platform/core/Module.h"
#include "platform/wm/WinThread.h"
#include "platform/gdi/DC.h"
#include "platform/core/Gbk.h"
#include "platform/core/Sync.h"
#include "platform/wm/Menu.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/detail/DialogImpl.h"
#include "platform/wm/detail/WndImpl.h"
#include "platform/gdi/detail/Surface.h"

using namespace platform::detail;

namespace {

// What the dialog manager keeps per dialog window.
struct DlgState {
    // The font sent to the dialog and its controls. When the template yields none, it is the stock
    // GUI font, which must not be deleted; ownsFont tells the two cases apart.
    HFONT font { nullptr };
    bool ownsFont { false };
    // Average character size that dialog units scale by. By the Win32 rule a horizontal unit is a
    // quarter of the width and a vertical unit an eighth of the height, so with 6 by 12 an item of
    // 40 by 16 units takes 60 by 24 pixels.
    CSize base { 6, 12 };
    // Zero means that there is no default button: DM_GETDEFID then answers 0 and Enter falls back
    // to IDOK.
    UINT defId { 0 };
    // Written when the dialog is deactivated. The control may be destroyed or moved elsewhere
    // before the focus returns, so each reader checks IsWindow and IsChild first.
    HWND savedFocus { nullptr };
};

// An entry here is what makes a window count as a dialog (see IsDialogWindow). CreateDialogWindow
// adds it after the window exists and WM_NCDESTROY erases it. The map is a function-local static,
// so it is built on first use whatever the order of static initialisation.
std::unordered_map<HWND, DlgState>& States() {
    static std::unordered_map<HWND, DlgState> states;
    return states;
}

// The pointer lasts until the dialog's entry is erased. Any sent message may destroy the dialog,
// so look the state up again after a send instead of keeping the pointer.
DlgState* StateOf(HWND h) {
    auto it = States().find(h);
    return it == States().end() ? nullptr : &it->second;
}

platform::ModalDialogHook& ModalHook() {
    static platform::ModalDialogHook hook;
    return hook;
}

UINT HookMessage() {
    static const UINT msg = ::RegisterWindowMessage("LiranoModalDialogHook");
    return msg;
}

bool IsButtonClass(HWND h) {
    char name[16] = {};
    ::GetClassName(h, name, sizeof name);
    return CString(name).CompareNoCase("Button") == 0;
}

// Meaningful for windows of class Button alone, as other classes give these style bits other
// meanings; check IsButtonClass first.
UINT ButtonType(HWND h) { return (UINT)::GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK; }

bool IsPushButton(HWND h) {
    if (!IsButtonClass(h)) return false;
    UINT t = ButtonType(h);
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// Shown and enabled by its own style: a dialog still hidden has its controls ready for the focus.
bool Usable(HWND h) { return (::GetWindowLong(h, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

bool IsControlParent(HWND h) { return (::GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// The controls of a dialog in tab order, child dialogs (WS_EX_CONTROLPARENT) opened up.
void CollectControls(HWND parent, std::vector<HWND>& out, bool onlyUsable) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // The test comes before the descent, so a hidden or disabled child dialog takes all its
        // controls out of the list with it, whatever their own styles say.
        if (onlyUsable && !Usable(c)) continue;
        if (IsControlParent(c)) {
            // The container itself is not listed, just the controls inside it, at the place the
            // container has in the order.
            CollectControls(c, out, onlyUsable);
            continue;
        }
        out.push_back(c);
    }
}

// The window's id among the dialog's descendants (the dialog's own children first).
HWND FindDialogItem(HWND hDlg, int id) {
    // The direct child wins when the same id also occurs inside a child dialog. Among nested
    // controls the first in tab order wins, hidden and disabled ones included.
    if (HWND h = ::GetDlgItem(hDlg, id)) return h;
    std::vector<HWND> all;
    CollectControls(hDlg, all, false);
    for (HWND h : all) {
        if (::GetDlgCtrlID(h) == id) return h;
    }
    return nullptr;
}

// Push buttons look default: the focused one, else the dialog's default.
void UpdateDefaultLook(HWND hDlg, HWND focus) {
    DlgState* s = StateOf(hDlg);
    UINT defId = s ? s->defId : 0;
    bool focusIsPush = focus && IsPushButton(focus);
    std::vector<HWND> all;
    CollectControls(hDlg, all, false);
    for (HWND b : all) {
        if (!IsPushButton(b)) continue;
        // With OK as the default, focus on a Browse push button gives Browse the default look and
        // takes it from OK; moving on to an edit field gives it back to OK. The stored defId does
        // not change in either step.
        bool want = focusIsPush ? b == focus : (defId && (UINT)::GetDlgCtrlID(b) == defId);
        bool is = ButtonType(b) == BS_DEFPUSHBUTTON;
        // Sent just when the look changes, since BM_SETSTYLE with TRUE also redraws the button.
        if (want != is) ::SendMessage(b, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void FocusControl(HWND hDlg, HWND ctl) {
    ::SetFocus(ctl);
    // Selects the whole text (0 to -1) of a control that has a selection, so that typing after a
    // Tab replaces the old content.
    if (::SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessage(ctl, EM_SETSEL, 0, -1);
    // The look is settled for the outermost dialog, because hDlg may be a child dialog whose
    // buttons share one default with the rest. Windows without dialog state have no root and stand
    // for themselves.
    UpdateDefaultLook(DialogRoot(hDlg) ? DialogRoot(hDlg) : hDlg, ctl);
}

void SetDefId(HWND hDlg, UINT id) {
    DlgState* s = StateOf(hDlg);
    if (!s) return;
    s->defId = id;
    HWND focus = ::GetFocus();
    // A focus outside this dialog counts as none, so the default button gets the look.
    UpdateDefaultLook(hDlg, focus && ::IsChild(hDlg, focus) ? focus : nullptr);
}

// Enter: the focused push button, else the default button (IDOK without one).
void PressDefault(HWND root, HWND target, UINT code) {
    // A focused push button takes Enter for itself. Its command goes to its own parent, which may
    // be a child dialog and not the root, and a disabled one swallows the key without passing it
    // on to the default button.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        if (::IsWindowEnabled(target))
            ::SendMessage(::GetParent(target), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(target), BN_CLICKED),
                          reinterpret_cast<LPARAM>(target));
        return;
    }
    LRESULT def = ::SendMessage(root, DM_GETDEFID, 0, 0);
    // An answer of MAKELONG(7, DC_HASDEFID) gives id 7; an answer of 0 has no DC_HASDEFID in its
    // high word and gives IDOK.
    int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    HWND button = FindDialogItem(root, id);
    // A disabled button blocks the command. With no such button at all the command is still sent,
    // with a null handle, so Enter works in a dialog without an OK button.
    if (button && !::IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    ::SendMessage(root, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Esc sends IDCANCEL even when the dialog has no Cancel button; a disabled Cancel button stops it
// with a beep.
void PressCancel(HWND root) {
    HWND button = FindDialogItem(root, IDCANCEL);
    if (button && !::IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    ::SendMessage(root, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Whether a text marks ch as its mnemonic ("&A"; "&&" is a plain ampersand).
bool HasMnemonic(const CString& text, char ch) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    // Stops one short of the end, so text[i + 1] exists and a trailing ampersand marks nothing.
    for (int i = 0; i + 1 < text.GetLength(); ++i) {
        // Both bytes of a double-byte character are stepped over, so its second byte is not
        // examined as a character of its own.
        if (platform::IsGbkLeadByte((unsigned char)text[i])) {
            ++i;
            continue;
        }
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // The first real mnemonic decides. In "Save && E&xit" the pair is skipped, then the x is
        // compared, so X matches and S does not.
        return lower(text[i + 1]) == lower(ch);
    }
    return false;
}

// Alt with a letter (or the letter alone where the focus takes no characters): presses the
// button that shows it, or focuses the control after the label that shows it.
bool Mnemonic(HWND root, char ch) {
    // Space and the control characters (Tab, Enter, Esc) are no mnemonics. The cast matters where
    // char is signed: bytes from 0x80 up would be negative and be refused here.
    if ((unsigned char)ch <= ' ') return false;
    std::vector<HWND> all;
    CollectControls(root, all, true);
    for (size_t i = 0; i < all.size(); ++i) {
        HWND c = all[i];
        // This bit turns mnemonics off for a static control, but among button styles it means
        // something else, so buttons are exempt.
        if (::GetWindowLong(c, GWL_STYLE) & SS_NOPREFIX && !IsButtonClass(c)) continue;
        CString text;
        CWnd* w = CWnd::FromHandle(c);
        if (!w) continue;
        w->GetWindowText(text);
        if (!HasMnemonic(text, ch)) continue;
        UINT code = (UINT)::SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_STATIC) {
            // A label cannot take the focus, so it goes to the next tab stop after it. The list
            // holds usable controls alone, so hidden and disabled ones are passed over.
            for (size_t j = i + 1; j < all.size(); ++j) {
                if (::GetWindowLong(all[j], GWL_STYLE) & WS_TABSTOP) {
                    FocusControl(root, all[j]);
                    break;
                }
            }
        } else if (code & DLGC_BUTTON) {
            // A push button is clicked without taking the focus first; check boxes and radio
            // buttons are focused, then clicked.
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) FocusControl(root, c);
            ::SendMessage(c, BM_CLICK, 0, 0);
        } else {
            FocusControl(root, c);
        }
        // The first control with the letter ends the search, even if it is a label with no tab
        // stop after it, so a letter used twice does not cycle between its controls.
        return true;
    }
    return false;
}

// The dialog window class's own handling of messages (DefDlgProc).
bool DialogClassProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // True means that the message is finished and *result holds the answer; false hands it back to
    // the caller. WM_SETFONT and WM_NCDESTROY do their work here and still return false, so that
    // the ordinary handling follows.
    switch (message) {
    case WM_ERASEBKGND: {
        auto brush = reinterpret_cast<HBRUSH>(::SendMessage(h, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(h)));
        // The colour handler may give no brush or may even destroy the dialog; either way nothing
        // is painted here.
        if (!brush || !IsWindow(h)) return false;
        RECT rc;
        ::GetClientRect(h, &rc);
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        *result = 1;
        return true;
    }
    // The command is posted, not sent, so WM_CLOSE has returned before a handler ends the dialog.
    // It is posted with a null handle when there is no Cancel button.
    case WM_CLOSE:
        // The close box cancels, as the Cancel button would (unless it is disabled).
        if (HWND cancel = FindDialogItem(h, IDCANCEL); cancel && !::IsWindowEnabled(cancel)) {
            MessageBeep(0);
        } else {
            ::PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        *result = 0;
        return true;
    case DM_GETDEFID: {
        DlgState* s = StateOf(h);
        *result = s && s->defId ? MAKELONG(s->defId, DC_HASDEFID) : 0;
        return true;
    }
    case DM_SETDEFID:
        SetDefId(h, (UINT)wParam);
        *result = TRUE;
        return true;
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // A nonzero low word means that wParam is the handle of the control to focus. Otherwise
        // wParam is a direction: 0 for the next tab stop, anything else for the previous one.
        if (LOWORD(lParam)) {
            target = reinterpret_cast<HWND>(wParam);
        } else {
            HWND cur = ::GetFocus();
            if (cur && !::IsChild(h, cur)) cur = nullptr;
            target = ::GetNextDlgTabItem(h, cur, wParam != 0);
            // Tabbing into a group of radio buttons lands on the checked one.
            if (target && (::SendMessage(target, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                ::SendMessage(target, BM_GETCHECK, 0, 0) != BST_CHECKED) {
                // Walks once round the group; coming back to the target means that no button is
                // checked, and the target stays as it was.
                for (HWND r = ::GetNextDlgGroupItem(h, target, FALSE); r && r != target; r = ::GetNextDlgGroupItem(h, r, FALSE)) {
                    if ((::SendMessage(r, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) && ::SendMessage(r, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                        target = r;
                        break;
                    }
                }
            }
        }
        if (target && IsWindow(target)) FocusControl(h, target);
        *result = 0;
        return true;
    }
    case WM_ACTIVATE: {
        // The control that had the focus gets it back when the dialog is activated again.
        DlgState* s = StateOf(h);
        // The focus is remembered on deactivation if it lies inside the dialog. On activation a
        // nonzero high word means that the window is minimised, and the focus is left alone.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = ::GetFocus();
            if (s && f && ::IsChild(h, f)) s->savedFocus = f;
        } else if (!HIWORD(wParam)) {
            HWND f = ::GetFocus();
            if (!f || !::IsChild(h, f)) {
                HWND restore = s && IsWindow(s->savedFocus) && ::IsChild(h, s->savedFocus) ? s->savedFocus
                                                                                          : ::GetNextDlgTabItem(h, nullptr, FALSE);
                if (restore) FocusControl(h, restore);
            }
        }
        *result = 0;
        return true;
    }
    case WM_SETFOCUS: {
        // The dialog passes the focus on to the control that had it, else to its first one.
        DlgState* s = StateOf(h);
        HWND restore = s && IsWindow(s->savedFocus) && ::IsChild(h, s->savedFocus) ? s->savedFocus
                                                                                : ::GetNextDlgTabItem(h, nullptr, FALSE);
        // The check against h keeps the dialog from giving the focus to itself and coming back
        // into this case.
        if (restore && restore != h) FocusControl(h, restore);
        *result = 0;
        return true;
    }
    // The answer when no handler deals with the message: FALSE tells CreateDialogWindow not to
    // move the focus.
    case WM_INITDIALOG: *result = FALSE; return true;
    case WM_SETFONT:
        if (DlgState* s = StateOf(h)) {
            // An owned font is deleted when another replaces it. The handle comparison matters:
            // CreateDialogWindow sends WM_SETFONT with the very font it has just stored, which
            // must survive. A font that arrives from outside is not owned.
            if (s->ownsFont && s->font != reinterpret_cast<HFONT>(wParam)) {
                ::DeleteObject(s->font);
                s->ownsFont = false;
            }
            s->font = reinterpret_cast<HFONT>(wParam);
        }
        return false;
    // The last message of the window: the owned font and the state go here, and from then on the
    // handle no longer counts as a dialog.
    case WM_NCDESTROY:
        if (DlgState* s = StateOf(h)) {
            if (s->ownsFont) ::DeleteObject(s->font);
            States().erase(h);
        }
        return false;
    default: return false;
    }
}

// The constant exists for its initialiser, which registers the window class during static
// initialisation, before a dialog can be created by that name.
const bool kDialogClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS | CS_SAVEBITS;
    // Win32 takes a system colour in place of a class brush as its index plus one, so that index 0
    // is not mistaken for no brush.
    info.background = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_3DFACE + 1));
    info.proc = DialogClassProc;
    return RegisterWndClass("#32770", info);
}();

}  // namespace

namespace platform::detail {

bool IsDialogWindow(HWND hWnd) { return StateOf(hWnd) != nullptr; }

HWND DialogRoot(HWND hDlg) {
    if (!IsDialogWindow(hDlg)) return nullptr;
    HWND root = hDlg;
    // Climbs while the dialog is a child with WS_EX_CONTROLPARENT directly inside another dialog.
    // A page made with DS_CONTROL thus yields the dialog around it, while a child dialog without
    // that style is its own root.
    while ((::GetWindowLong(root, GWL_STYLE) & WS_CHILD) && IsControlParent(root)) {
        HWND up = ::GetParent(root);
        if (!up || !IsDialogWindow(up)) break;
        root = up;
    }
    return root;
}

CSize DialogUnitsOf(HWND hDlg) {
    if (DlgState* s = StateOf(hDlg)) return s->base;
    return platform::DialogBaseUnits(nullptr);
}

void RunModalHook(CWnd* dlg) {
    platform::ModalDialogHook hook = ModalHook();  // a copy: the hook may replace itself
    if (hook) hook(dlg);
}

bool HasModalHook() { return (bool)ModalHook(); }

UINT ModalHookMessage() { return HookMessage(); }

// Tries the given parent, then the innermost modal window, then the main window. It ends on a
// window that is not a child, since disabling a mere child would leave the rest of its top-level
// window open to input.
HWND ModalOwner(CWnd* parent) {
    HWND h = parent ? parent->GetSafeHwnd() : nullptr;
    if (!h) h = InnermostModal();
    if (!h) {
        CWnd* main = AfxGetMainWnd();
        h = main ? main->m_hWnd : nullptr;
    }
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return h;
}

// Runs the loop and takes the window down, also when creation failed. The order matters: the owner
// is enabled before the dialog is destroyed, because a disabled owner cannot be activated and the
// system could bring some other window to the front.
void RunModalAndClose(CWnd* wnd, bool created, HWND owner, bool enableOwner, DWORD loopFlags) {
    // If the dialog was already ended while it was being initialised, the flag is gone and the
    // loop must not start, as nothing would end it.
    if (created && (wnd->m_nFlags & WF_CONTINUEMODAL)) {
        // Posted, so that it is delivered from inside the loop started below; a hook that ran
        // before the loop would have none to end.
        if (HasModalHook()) wnd->PostMessage(HookMessage(), 0, 0);
        wnd->RunModalLoop(loopFlags);
    }
    // The caller sets the flag before creation, so it is cleared here even when no loop has run.
    wnd->m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    if (wnd->m_hWnd) ::SetWindowPos(wnd->m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // The owner is enabled again if this run disabled it; one that was disabled before stays so
    // for whoever did it.
    if (enableOwner && IsWindow(owner)) ::EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner)) {
        HWND active = ::GetActiveWindow();
        // Activation moves to the owner if nothing is active or the closing dialog still is;
        // another active window keeps its place.
        if (!active || active == wnd->m_hWnd) ::SetActiveWindow(owner);
    }
    if (wnd->m_hWnd) wnd->DestroyWindow();
}

bool CreateDialogWindow(CWnd* wnd, const DialogTemplate& tmpl, HWND hParent, DWORD styleAdd, DWORD styleRemove,
                        LPARAM initParam) {
    // Removal is applied last, so a bit in both masks ends up cleared.
    DWORD style = (tmpl.style | styleAdd) & ~styleRemove;
    bool visible = (style & WS_VISIBLE) != 0;
    // The window stays hidden until controls, initial values and position are settled, and is
    // shown at the very end if the style asked for it.
    style &= ~WS_VISIBLE;
    DWORD exStyle = tmpl.exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    bool child = (style & WS_CHILD) != 0;

    HFONT font = platform::CreateTemplateFont(tmpl);
    bool ownsFont = font != nullptr;
    if (!font) font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    CSize base = platform::DialogBaseUnits(font);
    CRect px = platform::DialogUnitsToPixels(CRect(tmpl.x, tmpl.y, tmpl.x + tmpl.cx, tmpl.y + tmpl.cy), base);
    int x = px.left, y = px.top;
    // A popup's position counts from the client area of its owner: 30 pixels with an owner origin
    // at 200 gives 230 on the screen. DS_ABSALIGN means that the position is in screen coordinates
    // already, and a child's is relative to its parent.
    if (!child && hParent && !(style & DS_ABSALIGN)) {
        POINT origin {0, 0};
        ::ClientToScreen(hParent, &origin);
        x += origin.x;
        y += origin.y;
    }
    // A template's menu becomes the dialog's menu bar (a child dialog has none).
    HMENU menu = tmpl.menuId && !child ? ::LoadMenu(nullptr, MAKEINTRESOURCE(tmpl.menuId)) : nullptr;
    if (!wnd->CreateEx(exStyle, "#32770", tmpl.caption ? tmpl.caption : "", style, x, y, px.Width(), px.Height(),
                       hParent, menu, nullptr)) {
        // Without a window nothing else will free the menu, and without a state entry nothing else
        // will free the font.
        if (menu) ::DestroyMenu(menu);
        if (ownsFont) ::DeleteObject(font);
        return false;
    }
    HWND h = wnd->m_hWnd;
    // The entry does not exist while CreateEx runs, so the messages sent during creation find no
    // dialog state.
    DlgState& state = States()[h];
    state.font = font;
    state.ownsFont = ownsFont;
    state.base = base;

    // The template gives the client area; borders and scroll bars come on top.
    if (QWidget* w = WidgetFromHandle(h)) {
        RECT cr;
        ::GetClientRect(h, &cr);
        // If 300 pixels of width were asked for and the client area came out as 294, dx is 6 and
        // the whole window grows by 6.
        int dx = px.Width() - cr.right, dy = px.Height() - cr.bottom;
        if (dx || dy)
            ::SetWindowPos(h, nullptr, 0, 0, w->width() + dx, w->height() + dy,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!IsWindow(h)) return false;

    for (size_t i = 0; i < tmpl.itemCount; ++i) {
        const DialogItemTemplate& item = tmpl.items[i];
        CRect r = platform::DialogUnitsToPixels(CRect(item.x, item.y, item.x + item.cx, item.y + item.cy), base);
        CWnd* ctl = NewPlatformObject(item.className);
        // The id travels in the menu parameter, as for any Win32 child window. Until this call
        // succeeds the object belongs to this function, hence the delete on failure.
        if (!ctl->CreateEx(item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD, r.left,
                           r.top, r.Width(), r.Height(), h, reinterpret_cast<HMENU>(uintptr_t(item.id)), nullptr)) {
            delete ctl;
            fprintf(stderr, "dialog %u: control %d of class \"%s\" could not be made\n", tmpl.id, item.id,
                    item.className ? item.className : "");
            // With DS_NOFAILCREATE the dialog goes on without the control. Otherwise the whole
            // window is destroyed, and its WM_NCDESTROY releases the font.
            if (style & DS_NOFAILCREATE) continue;
            ::DestroyWindow(h);
            return false;
        }
        HWND hc = ctl->m_hWnd;
        SetPlatformOwned(hc);
        ::SendMessage(hc, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (IsButtonClass(hc) && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            // The state is looked up afresh because messages have been sent since it was made. If
            // several buttons carry the default style, the last one in the template wins.
            if (DlgState* s = StateOf(h)) s->defId = (UINT)item.id;
        }
    }

    // Done before the position is noted, so that this centring is not taken for a move made during
    // WM_INITDIALOG.
    if (style & DS_CENTER) wnd->CenterWindow();
    CRect before;
    ::GetWindowRect(h, &before);
    HWND first = ::GetNextDlgTabItem(h, nullptr, FALSE);
    LRESULT init = ::SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(h)) return false;
    if (init) {
        // The first tab stop is asked for again, because the handler may have hidden, disabled or
        // added controls since it was given the earlier one.
        if (HWND f = ::GetNextDlgTabItem(h, nullptr, FALSE)) FocusControl(h, f);
    } else if (HWND f = ::GetFocus(); !f || !::IsChild(h, f)) {
        UpdateDefaultLook(h, nullptr);
    }
    // A modal dialog (its owner disabled) that its initialisation left in place is centred on
    // the owner, as the class library does.
    if (!child && !(::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE)) {
        CRect after;
        ::GetWindowRect(h, &after);
        HWND owner = ::GetWindow(h, GW_OWNER);
        // Just the top-left corner is compared, so a handler that resizes the dialog still gets it
        // centred. An enabled owner marks a modeless dialog, which keeps its template position.
        if (after.TopLeft() == before.TopLeft() && (!owner || !::IsWindowEnabled(owner))) wnd->CenterWindow();
    }
    if (visible) ::ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
    // Showing the window can run handlers that destroy it, so success is decided last.
    return IsWindow(h);
}

}  // namespace platform::detail

namespace platform {

void SetModalDialogHook(ModalDialogHook hook) { ModalHook() = std::move(hook); }

}  // namespace platform

// ---- Tab order and the keyboard interface ----------------------------------------------------

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    // The search covers the outermost dialog, so Tab can leave a child dialog for the controls
    // around it.
    HWND root = DialogRoot(hDlg);
    if (!root) root = hDlg;
    std::vector<HWND> all;
    CollectControls(root, all, true);
    std::vector<HWND> stops;
    for (HWND c : all) {
        // The starting control is kept even without WS_TABSTOP, to mark the place from which the
        // search goes on; the loop below will not return it as a stop.
        if ((::GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) || c == hCtl) stops.push_back(c);
    }
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), hCtl);
    int n = (int)stops.size();
    // With no starting control, forward starts at n - 1 so that the first step lands on 0, and
    // backward starts at 0 so that it lands on n - 1.
    int start = it == stops.end() ? (bPrevious ? 0 : n - 1) : (int)(it - stops.begin());
    for (int k = 1; k <= n; ++k) {
        // The second modulo repairs the negative remainder: with 3 stops, one step back from 0
        // gives -1, then 2.
        int i = ((start + (bPrevious ? -k : k)) % n + n) % n;
        if (stops[i] != hCtl && (::GetWindowLong(stops[i], GWL_STYLE) & WS_TABSTOP)) return stops[i];
    }
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND, HWND hCtl, BOOL bPrevious) {
    HWND parent = ::GetParent(hCtl);
    if (!parent) return nullptr;
    std::vector<HWND> sibs;
    // Hidden and disabled siblings are kept, because their WS_GROUP style still bounds a group;
    // they are passed over when the result is picked.
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) sibs.push_back(c);
    auto it = std::find(sibs.begin(), sibs.end(), hCtl);
    if (it == sibs.end()) return nullptr;
    // The group runs from the last WS_GROUP at or before the control to the next WS_GROUP.
    size_t at = (size_t)(it - sibs.begin());
    // For siblings A, B, C, D with WS_GROUP on A and D, starting at C gives first 0 and end 3. The
    // group is A, B, C, and the next item after C is A.
    size_t first = at;
    while (first > 0 && !(::GetWindowLong(sibs[first], GWL_STYLE) & WS_GROUP)) --first;
    size_t end = at + 1;
    while (end < sibs.size() && !(::GetWindowLong(sibs[end], GWL_STYLE) & WS_GROUP)) ++end;
    std::vector<HWND> group(sibs.begin() + (long)first, sibs.begin() + (long)end);
    int n = (int)group.size();
    int start = (int)(at - first);
    for (int k = 1; k < n; ++k) {
        int i = ((start + (bPrevious ? -k : k)) % n + n) % n;
        if (Usable(group[i])) return group[i];
    }
    // No other usable control in the group: the control itself comes back, which callers read as
    // no move.
    return hCtl;
}

BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !IsWindow(hDlg)) return FALSE;
    if (lpMsg->hwnd != hDlg && !::IsChild(hDlg, lpMsg->hwnd)) return FALSE;
    // Just keyboard messages are taken; for the rest FALSE leaves the dispatching to the caller.
    // TRUE means that the message was consumed or already dispatched here, so the caller must not
    // dispatch it again.
    if (lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) return FALSE;
    HWND root = DialogRoot(hDlg);
    if (!root) root = hDlg;
    HWND target = lpMsg->hwnd;
    // The control sees the message itself and can claim this very key with DLGC_WANTMESSAGE; it
    // then falls through to the normal dispatch below.
    UINT code = (UINT)::SendMessage(target, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
    bool handled = false;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
        switch (lpMsg->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) break;
            ::SendMessage(root, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
            handled = true;
            break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & (DLGC_WANTARROWS | DLGC_WANTMESSAGE)) break;
            bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
            HWND next = ::GetNextDlgGroupItem(root, target, back);
            if (next && next != target) {
                FocusControl(root, next);
                // An arrow key that lands on a radio button also selects it, through the same
                // click as the mouse.
                if (::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) ::SendMessage(next, BM_CLICK, 0, 0);
            }
            // The arrow is used up even when there is nowhere to go, so the control does not see
            // it.
            handled = true;
            break;
        }
        case VK_RETURN:
            if (code & DLGC_WANTMESSAGE) break;
            PressDefault(root, target, code);
            handled = true;
            break;
        case VK_ESCAPE:
            if (code & DLGC_WANTMESSAGE) break;
            PressCancel(root);
            handled = true;
            break;
        default: break;
        }
        break;
    case WM_CHAR:
        // A bare letter works as a mnemonic on a button, say, but goes into an edit field, which
        // asks for characters. With Alt (WM_SYSCHAR) the control is not asked.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) handled = Mnemonic(root, (char)lpMsg->wParam);
        break;
    case WM_SYSCHAR: handled = Mnemonic(root, (char)lpMsg->wParam); break;
    default: break;
    }
    if (handled) return TRUE;
    // Everything else takes its normal way here, so that the windows above the dialog (the
    // frame's accelerators) never see the dialog's keys.
    if (!IsWindow(lpMsg->hwnd)) return TRUE;
    // Translation produces the character messages that typing and mnemonics depend on. A key
    // handled above is not translated, so no character follows it from here.
    if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN) TranslateMessage(lpMsg);
    DispatchMessage(lpMsg);
    return TRUE;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    if (!IsWindow(hDlg)) return FALSE;
    // A CDialog goes through its member function, which records the result and ends a modal loop;
    // any other window is just hidden.
    if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandle(hDlg))) {
        dlg->EndDialog((int)nResult);
        return TRUE;
    }
    ::ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// ---- CDialog ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

const DialogTemplate* CDialog::GetTemplate() const {
    return m_lpszTemplateName ? platform::FindDialogTemplate(m_lpszTemplateName) : nullptr;
}

void CDialog::PreInitDialog() {}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    // A help id that is already set is kept; a template given by name supplies none.
    if (IS_INTRESOURCE(lpszTemplateName) && !m_nIDHelp) m_nIDHelp = (UINT)(uintptr_t)lpszTemplateName;
    const DialogTemplate* t = GetTemplate();
    if (!t) {
        fprintf(stderr, "no dialog template %u\n", (unsigned)(uintptr_t)lpszTemplateName);
        return FALSE;
    }
    return CreateIndirect(t, pParentWnd);
}

BOOL CDialog::CreateIndirect(const DialogTemplate* lpDialogTemplate, CWnd* pParentWnd) {
    // An object can hold one window at a time, so a second creation is refused while the first
    // exists.
    if (!lpDialogTemplate || m_hWnd) return FALSE;
    if (!pParentWnd) pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    m_bModal = false;
    return CreateDialogWindow(this, *lpDialogTemplate, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, 0, 0,
                              m_lInitParam)
               ? TRUE
               : FALSE;
}

HWND CDialog::PreModal() {
    return ModalOwner(m_pParentWnd);
}

void CDialog::PostModal() {}

INT_PTR CDialog::DoModal() {
    // A nested message loop runs inside this call until the dialog ends, so a lock held here would
    // stay held all that time.
    platform::CheckNoLockHeld("DoModal");
    const DialogTemplate* t = GetTemplate();
    if (!t || m_hWnd) return -1;
    HWND owner = PreModal();
    bool enableOwner = false;
    // Disabled before creation, not after: CreateDialogWindow takes a disabled owner as the sign
    // of a modal dialog when it decides on centring.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    m_bModal = true;
    // Stays -1 if the window goes away without EndDialog being called.
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;  // EndDialog may come from OnInitDialog already
    bool created = CreateDialogWindow(this, *t, owner, 0, 0, m_lInitParam);
    DWORD flags = MLF_SHOWONIDLE;
    if (created && (GetStyle() & DS_NOIDLEMSG)) flags |= MLF_NOIDLEMSG;
    RunModalAndClose(this, created, owner, enableOwner, flags);
    PostModal();
    m_bModal = false;
    return created ? m_nModalResult : -1;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    // A modal dialog just has its loop stopped; RunModalAndClose hides and destroys the window
    // afterwards, so the handler that called this can still use its controls. A modeless one is
    // hidden and remains for its owner to destroy.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(nResult);
        return;
    }
    if (m_hWnd && !m_bModal) ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    // When the exchange or validation fails, the dialog stays open with its input.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnSetFont(CFont*) {}

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0); }
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    // The 1 in lParam marks wParam as a window handle and not a direction.
    if (pWndCtrl) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return ::IsDialogMessage(m_hWnd, pMsg);
    return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // Message-map handlers come first, so a subclass that maps IDOK or IDCANCEL replaces the
    // default call below.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (nCode != CN_COMMAND || (nID != IDOK && nID != IDCANCEL)) return FALSE;
    if (pHandlerInfo) return TRUE;  // a query only: there is a handler
    if (nID == IDOK) OnOK();
    else OnCancel();
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    PreInitDialog();
    // The return value becomes the answer to WM_INITDIALOG and decides whether CreateDialogWindow
    // sets the focus.
    return OnInitDialog();
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_INITDIALOG) {
        *pResult = HandleInitDialog(wParam, lParam);
        return TRUE;
    }
    if (message == HookMessage()) {
        // The hook message can arrive before the loop has shown the window on idle, so it is shown
        // here and the hook finds a visible dialog.
        if (!IsWindowVisible()) {
            ShowWindow(SW_SHOWNORMAL);
            UpdateWindow();
        }
        RunModalHook(this);
        *pResult = 0;
        return TRUE;
    }
    // A notification ahead of the normal handling, which still follows.
    if (message == WM_SETFONT) OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- CWnd: the dialog manager's side -------------------------------------------------------

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

BOOL CWnd::CreateDlg(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    const DialogTemplate* t = platform::FindDialogTemplate(lpszTemplateName);
    if (!t || m_hWnd) return FALSE;
    return CreateDialogWindow(this, *t, pParentWnd ? pParentWnd->m_hWnd : nullptr, 0, 0, 0) ? TRUE : FALSE;
}

BOOL CWnd::IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }

BOOL CWnd::PreTranslateInput(LPMSG lpMsg) {
    // Mouse messages pass this filter, but IsDialogMessage answers FALSE for them, so just keys
    // are acted on.
    if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
        (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
        return FALSE;
    return IsDialogMessage(lpMsg);
}
