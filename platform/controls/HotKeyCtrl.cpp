// The hot-key control (class "msctls_hotkey32"): records the key the user presses with its
// modifiers and shows it as "Ctrl + Shift + A".
#include <QLineEdit>

#include "platform/controls/HotKeyCtrl.h"
#include "platform/controls/detail/ControlImpl.h"

using namespace platform::detail;

namespace {

// Records a pressed key with its modifiers and shows the pair as text in a read-only line edit.
// HotKeyProc takes the window messages and keeps the key, the modifiers and the rules in the
// fields of HotKeyW; Show then rebuilds the text from those fields through Describe and
// GetKeyName. CHotKeyCtrl keeps no copy of this state: its setters and getters send HKM_ messages
// that HotKeyProc answers. Rules are applied when a key is pressed, so a change of rules leaves a
// key already recorded as it is.
class HotKeyW : public QLineEdit {
public:
    // Read-only stops QLineEdit from entering typed characters itself; the text changes through
    // setText alone.
    HotKeyW() {
        setReadOnly(true);
        setContextMenuPolicy(Qt::NoContextMenu);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Virtual-key code of the recorded key; 0 means that none is recorded.
    WORD m_vk { 0 };
    // HOTKEYF_ flags of the recorded key, HOTKEYF_EXT included.
    WORD m_mods { 0 };
    WORD m_invalid { 0 };      // HKCOMB_ combinations refused
    WORD m_replacement { 0 };  // modifiers used instead of a refused combination
};

bool IsModifierKey(UINT vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT || vk == VK_RSHIFT ||
           vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU;
}

// Turns a modifier set into a single HKCOMB_ bit that can be tested against m_invalid. Shift with
// Ctrl gives HKCOMB_SC, not HKCOMB_S together with HKCOMB_C, so refusing Shift alone still allows
// Ctrl + Shift. The mask drops HOTKEYF_EXT, which is no part of a combination.
WORD CombinationOf(WORD mods) {
    switch (mods & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0: return HKCOMB_NONE;
    case HOTKEYF_SHIFT: return HKCOMB_S;
    case HOTKEYF_CONTROL: return HKCOMB_C;
    case HOTKEYF_ALT: return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL: return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT: return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT: return HKCOMB_CA;
    default: return HKCOMB_SCA;
    }
}

// With vk 0 the result is just the modifier prefix, such as "Ctrl + ", which serves as a preview
// while the user holds Ctrl. The word for "none" appears when there is neither a key nor a
// modifier.
CString Describe(WORD vk, WORD mods) {
    CString s;
    if (mods & HOTKEYF_CONTROL) s += "Ctrl + ";
    if (mods & HOTKEYF_SHIFT) s += "Shift + ";
    if (mods & HOTKEYF_ALT) s += "Alt + ";
    if (vk) s += CHotKeyCtrl::GetKeyName(vk, (mods & HOTKEYF_EXT) != 0);
    else if (s.IsEmpty()) s = "无";
    return s;
}

void Show(HotKeyW* w) { w->setText(ToQString(Describe(w->m_vk, w->m_mods))); }

// GetKeyState returns a negative value while the key is down, because the high bit is the "down"
// bit.
WORD CurrentMods() {
    WORD m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= HOTKEYF_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) m |= HOTKEYF_CONTROL;
    if (GetKeyState(VK_MENU) < 0) m |= HOTKEYF_ALT;
    return m;
}

bool HotKeyProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<HotKeyW>(h);
    if (!w) return false;
    switch (message) {
    case WM_GETDLGCODE: *result = DLGC_WANTCHARS | DLGC_WANTARROWS; return true;
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        UINT vk = (UINT)wParam;
        WORD mods = CurrentMods();
        // Pressed without modifiers these three keys clear the hot key; with one they are recorded
        // like other keys, so Ctrl + Delete can be a hot key.
        if (!mods && (vk == VK_BACK || vk == VK_DELETE || vk == VK_SPACE)) {
            w->m_vk = 0;
            w->m_mods = 0;
        } else if (IsModifierKey(vk)) {
            // A modifier alone only changes the text: the stored key stays and no EN_CHANGE is
            // sent.
            w->setText(ToQString(Describe(0, mods)));
            return true;
        } else {
            // A refused combination has its modifiers replaced, not extended: with HKCOMB_NONE
            // refused and Ctrl | Alt as replacement, a plain A is recorded as Ctrl + Alt + A. The
            // replacement is not tested again.
            if (w->m_invalid & CombinationOf(mods)) mods = w->m_replacement;
            w->m_vk = (WORD)vk;
            // Bit 24 of lParam marks an extended key. It is added after the rules, so replacing
            // the modifiers cannot lose it.
            w->m_mods = (WORD)(mods | ((lParam & (1 << 24)) ? HOTKEYF_EXT : 0));
        }
        Show(w);
        NotifyCommand(h, EN_CHANGE);
        return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // With no key recorded, releasing a modifier takes its preview off the display again.
        if (!w->m_vk) Show(w);
        return true;
    case WM_CHAR:
    case WM_SYSCHAR: return true;
    // Sets the key as given: the rules are not applied and the parent gets no EN_CHANGE.
    case HKM_SETHOTKEY:
        w->m_vk = LOBYTE(wParam);
        w->m_mods = HIBYTE(wParam);
        Show(w);
        return true;
    // Key in the low byte, modifiers in the high byte: Ctrl + Shift + A is 0x0341.
    case HKM_GETHOTKEY: *result = MAKEWORD(w->m_vk, w->m_mods); return true;
    case HKM_SETRULES:
        w->m_invalid = (WORD)wParam;
        w->m_replacement = LOWORD(lParam);
        return true;
    case WM_GETTEXT: *result = CopyTextOut(FromQString(w->text()), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *result = FromQString(w->text()).GetLength(); return true;
    case WM_SETTEXT: *result = TRUE; return true;
    default: return false;
    }
}

QWidget* CreateHotKey(const CREATESTRUCT&) {
    auto* w = new HotKeyW;
    Show(w);
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// Registration happens as a side effect of initialising this constant; Create finds the control by
// the same class name.
const bool kHotKeyClass = [] {
    WndClassInfo info;
    info.createWidget = CreateHotKey;
    info.proc = HotKeyProc;
    info.makeObject = []() -> CWnd* { return new CHotKeyCtrl; };
    return RegisterWndClass("msctls_hotkey32", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CHotKeyCtrl, CWnd)

BOOL CHotKeyCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("msctls_hotkey32", nullptr, dwStyle, rect, pParentWnd, nID);
}
void CHotKeyCtrl::SetHotKey(WORD wVirtualKeyCode, WORD wModifiers) {
    SendMessage(HKM_SETHOTKEY, MAKEWORD(wVirtualKeyCode, wModifiers), 0);
}
DWORD CHotKeyCtrl::GetHotKey() const { return (DWORD)::SendMessage(m_hWnd, HKM_GETHOTKEY, 0, 0); }
void CHotKeyCtrl::GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const {
    DWORD k = GetHotKey();
    wVirtualKeyCode = LOBYTE(k);
    wModifiers = HIBYTE(k);
}
void CHotKeyCtrl::SetRules(WORD wInvalidComb, WORD wModifiers) { SendMessage(HKM_SETRULES, wInvalidComb, MAKELPARAM(wModifiers, 0)); }
// Built from the stored key, not from the displayed text, so a modifier being held does not show
// up here.
CString CHotKeyCtrl::GetHotKeyName() const {
    WORD vk, mods;
    GetHotKey(vk, mods);
    return Describe(vk, mods);
}

// Letters and digits have virtual-key codes equal to their characters and are returned directly.
// Ranges are computed, so VK_F1 + 4 gives "F5"; codes without a name come out in hexadecimal.
CString CHotKeyCtrl::GetKeyName(UINT vk, BOOL) {
    CString s;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return CString((char)vk);
    if (vk >= VK_F1 && vk <= VK_F24) {
        s.Format("F%u", vk - VK_F1 + 1);
        return s;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        s.Format("Num %u", vk - VK_NUMPAD0);
        return s;
    }
    switch (vk) {
    case VK_BACK: return "Backspace";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    case VK_MULTIPLY: return "Num *";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_DECIMAL: return "Num .";
    case VK_DIVIDE: return "Num /";
    case VK_OEM_1: return ";";
    case VK_OEM_PLUS: return "=";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_PERIOD: return ".";
    case VK_OEM_2: return "/";
    case VK_OEM_3: return "`";
    case VK_OEM_4: return "[";
    case VK_OEM_5: return "\\";
    case VK_OEM_6: return "]";
    case VK_OEM_7: return "'";
    default: s.Format("0x%02X", vk); return s;
    }
}
