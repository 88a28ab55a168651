// Input: Qt events of window widgets become Win32 messages (VK_ codes, WM_CHAR with GBK bytes,
// MK_ flags, client coordinates), pre-translated and sent to the window procedure; the state
// GetKeyState answers, which also gives the key messages their previous-state bit; simulated
// input for tests.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Gbk.h"
#include "platform/wm/SimInput.h"
#include "platform/wm/detail/WndData.h"

namespace platform::detail {

bool DispatchKey(QWidget* w, QKeyEvent* k);

// One Qt input event while the messages made from it are handled.
struct InputCtx {
    HWND hwnd { nullptr };
    QWidget* widget { nullptr };  // where Qt delivered the event
    QEvent* event { nullptr };
    MSG active {};                // the message being handled now
    bool hasActive { false };
    bool textPending { false };   // the key makes characters
    bool keyDefault { false };    // its WM_KEYDOWN reached the default
    bool forwarded { false };
    bool translate { false };     // TranslateMessage asked for the characters of a swallowed key
    bool plainPress { false };    // a double-click whose first press went elsewhere, a press here
};
InputCtx* g_inputCtx = nullptr;
POINT g_lastMouse {0, 0};

namespace {

struct CtxScope {
    explicit CtxScope(InputCtx* c) : saved(g_inputCtx) { g_inputCtx = c; }
    ~CtxScope() { g_inputCtx = saved; }
    InputCtx* saved;
};

// Our own forwarding of an event to a control's widget: the filter lets it through there and
// keeps it from propagating to the parents (Windows has no such propagation).
struct Passthrough {
    QEvent* event { nullptr };
    QWidget* widget { nullptr };
};
Passthrough g_pass;

void SendThrough(QWidget* w, QEvent* e) {
    InQtCallback inCallback;  // a window destroyed meanwhile leaves its widget to Qt
    Passthrough saved = g_pass;
    g_pass = Passthrough {e, w};
    QCoreApplication::sendEvent(w, e);
    g_pass = saved;
}

std::array<std::atomic<uint8_t>, 256> g_keys {};  // bit 0x80 down, bit 1 toggled
InputHook g_inputHook;

bool Same(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// ---- Key codes -----------------------------------------------------------------------------

UINT VkFromQt(int key, Qt::KeyboardModifiers mods) {
    bool keypad = mods & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    // Shifted symbols of a US keyboard give the key they are on.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
    }
}

// The Qt key of a virtual key, with the keypad modifier where the key lives there.
int QtKeyFromVk(UINT vk, Qt::KeyboardModifiers* extra) {
    *extra = Qt::NoModifier;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + int(vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        *extra = Qt::KeypadModifier;
        return Qt::Key_0 + int(vk - VK_NUMPAD0);
    }
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + int(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_CLEAR: return Qt::Key_Clear;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return Qt::Key_Shift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return Qt::Key_Control;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return Qt::Key_Alt;
    case VK_PAUSE: return Qt::Key_Pause;
    case VK_CAPITAL: return Qt::Key_CapsLock;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_SNAPSHOT: return Qt::Key_Print;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_HELP: return Qt::Key_Help;
    case VK_LWIN:
    case VK_RWIN: return Qt::Key_Meta;
    case VK_APPS: return Qt::Key_Menu;
    case VK_NUMLOCK: return Qt::Key_NumLock;
    case VK_SCROLL: return Qt::Key_ScrollLock;
    case VK_MULTIPLY: *extra = Qt::KeypadModifier; return Qt::Key_Asterisk;
    case VK_ADD: *extra = Qt::KeypadModifier; return Qt::Key_Plus;
    case VK_SUBTRACT: *extra = Qt::KeypadModifier; return Qt::Key_Minus;
    case VK_DECIMAL: *extra = Qt::KeypadModifier; return Qt::Key_Period;
    case VK_DIVIDE: *extra = Qt::KeypadModifier; return Qt::Key_Slash;
    case VK_OEM_1: return Qt::Key_Semicolon;
    case VK_OEM_PLUS: return Qt::Key_Equal;
    case VK_OEM_COMMA: return Qt::Key_Comma;
    case VK_OEM_MINUS: return Qt::Key_Minus;
    case VK_OEM_PERIOD: return Qt::Key_Period;
    case VK_OEM_2: return Qt::Key_Slash;
    case VK_OEM_3: return Qt::Key_QuoteLeft;
    case VK_OEM_4: return Qt::Key_BracketLeft;
    case VK_OEM_5: return Qt::Key_Backslash;
    case VK_OEM_6: return Qt::Key_BracketRight;
    case VK_OEM_7: return Qt::Key_Apostrophe;
    default: return Qt::Key_unknown;
    }
}

// What a key types by itself on a US keyboard (simulated keys without a text).
QString KeyDefaultText(UINT vk, UINT mk) {
    bool shift = mk & MK_SHIFT, ctrl = mk & MK_CONTROL, alt = mk & MK_ALT;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl && !alt) return QString(QChar(char16_t(vk - 'A' + 1)));
        return QString(QChar(char16_t(shift ? vk : vk - 'A' + 'a')));
    }
    if (ctrl) return QString();
    if (vk >= '0' && vk <= '9' && !shift) return QString(QChar(char16_t(vk)));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return QString(QChar(char16_t('0' + vk - VK_NUMPAD0)));
    switch (vk) {
    case VK_SPACE: return QStringLiteral(" ");
    case VK_RETURN: return QStringLiteral("\r");
    case VK_ESCAPE: return QString(QChar(char16_t(0x1B)));
    case VK_BACK: return QStringLiteral("\b");
    case VK_TAB: return QStringLiteral("\t");
    case VK_MULTIPLY: return QStringLiteral("*");
    case VK_ADD: return QStringLiteral("+");
    case VK_SUBTRACT: return QStringLiteral("-");
    case VK_DECIMAL: return QStringLiteral(".");
    case VK_DIVIDE: return QStringLiteral("/");
    case VK_OEM_1: return shift ? QStringLiteral(":") : QStringLiteral(";");
    case VK_OEM_PLUS: return shift ? QStringLiteral("+") : QStringLiteral("=");
    case VK_OEM_COMMA: return shift ? QStringLiteral("<") : QStringLiteral(",");
    case VK_OEM_MINUS: return shift ? QStringLiteral("_") : QStringLiteral("-");
    case VK_OEM_PERIOD: return shift ? QStringLiteral(">") : QStringLiteral(".");
    case VK_OEM_2: return shift ? QStringLiteral("?") : QStringLiteral("/");
    case VK_OEM_3: return shift ? QStringLiteral("~") : QStringLiteral("`");
    case VK_OEM_4: return shift ? QStringLiteral("{") : QStringLiteral("[");
    case VK_OEM_5: return shift ? QStringLiteral("|") : QStringLiteral("\\");
    case VK_OEM_6: return shift ? QStringLiteral("}") : QStringLiteral("]");
    case VK_OEM_7: return shift ? QStringLiteral("\"") : QStringLiteral("'");
    default: return QString();
    }
}

bool IsExtendedKey(UINT vk, Qt::KeyboardModifiers mods) {
    switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP:
    case VK_RIGHT: case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE:
    case VK_NUMLOCK: case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
        return !(mods & Qt::KeypadModifier) || vk == VK_DIVIDE;
    case VK_RETURN: return (mods & Qt::KeypadModifier) != 0;
    default: return false;
    }
}

LPARAM KeyLParam(const QKeyEvent* k, UINT vk, bool down, bool alt, bool wasDown) {
    DWORD lp = (DWORD)std::max<int>(1, k->count()) & 0xFFFF;
    lp |= (k->nativeScanCode() & 0xFF) << 16;
    if (IsExtendedKey(vk, k->modifiers())) lp |= 1u << 24;
    if (alt) lp |= 1u << 29;
    if (!down || wasDown) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    return (LPARAM)lp;
}

// ---- Key state ------------------------------------------------------------------------------
// A press of a key that is down already is a repeat. X sends a held key as release+press pairs
// at one timestamp, and the toolkit marks a pair as a repeat only when its press is queued by
// the time the release is handled; the rest are sorted out here.

// The last release from the window system that went out as a key-up.
struct LastRelease {
    quint32 code { 0 };
    quint64 time { 0 };
    UINT vk { 0 };
};
LastRelease g_lastRelease;

// The virtual key each hardware key went down as, by its code: its repeats and its release are
// that key, whatever a modifier pressed meanwhile makes of its name (Shift on the keypad with
// Num Lock on, Shift on a digit, AltGr on a letter).
std::array<uint8_t, 256> g_codeVk {};

bool HasCode(const QKeyEvent* k) { return k->nativeScanCode() && k->nativeScanCode() < 256; }

// The virtual key of a key event: while its hardware key is down, the one it went down as.
UINT KeyVk(const QKeyEvent* k) {
    if (HasCode(k) && g_codeVk[k->nativeScanCode()]) return g_codeVk[k->nativeScanCode()];
    return VkFromQt(k->key(), k->modifiers());
}

// The keys the X server holds down now, a bit per key code; nothing off X.
using ServerKeymap = std::array<uint8_t, 32>;
std::optional<ServerKeymap> QueryServerKeymap() {
#if QT_CONFIG(xcb)
    xcb_connection_t* c = XcbConnection();
    if (!c) return std::nullopt;
    xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!r) return std::nullopt;
    ServerKeymap keys;
    std::copy(std::begin(r->keys), std::end(r->keys), keys.begin());
    free(r);
    return keys;
#else
    return std::nullopt;
#endif
}

bool IsDownIn(const ServerKeymap& keys, quint32 keycode) { return keys[keycode / 8] & (1u << (keycode % 8)); }

// Whether the X server holds the key down now; nothing off X. The press of a pair reaches the
// server's state with its release, so a release of a key that is down again has a press behind it.
std::optional<bool> ServerKeyDown(quint32 keycode) {
    if (!keycode || keycode > 255) return std::nullopt;
    const std::optional<ServerKeymap> keys = QueryServerKeymap();
    if (!keys) return std::nullopt;
    return IsDownIn(*keys, keycode);
}

// A press from the window system that the server's key map never showed down was sent to one
// window alone (an on-screen keyboard's or an automation tool's): its release may never come, as
// the window it was sent to can be gone by then (a box the press answered), so it leaves no key
// down. A quick tap let go before its press is read is up by then either way.
bool SentAlone(const QKeyEvent* k) {
    if (k->type() != QEvent::KeyPress || !k->spontaneous() || !HasCode(k) || k->isAutoRepeat()) return false;
    const std::optional<bool> serverDown = ServerKeyDown(k->nativeScanCode());
    return serverDown && !*serverDown;
}

// The top window each held key went down in, and whether it was a box or dialog being answered.
// The repeats of a hold belong to its window: they stop short of any other box or dialog (one
// the key opened, or one that came up while it was held), so a held key answers no box but the
// one it began in; a hold that began in a box ends with it, and its repeats reach nothing once
// the box is gone (a held Enter that answered a box does not go on into the page below).
struct KeyHold {
    QPointer<QWidget> top;
    bool inBox { false };
};
std::array<KeyHold, 256> g_keyHold;

// The key code and time of the last pair of the server's: its release the toolkit marked as the
// first half of a pair, or its press told by the time (its release held back, or gone out before
// it). Release and press of a pair share both.
struct KeyPair {
    quint32 code { 0 };
    quint64 time { 0 };
};
KeyPair g_lastPair;

void NotePair(const QKeyEvent* k) { g_lastPair = {k->nativeScanCode(), k->timestamp()}; }

bool OfLastPair(const QKeyEvent* k) { return k->nativeScanCode() == g_lastPair.code && k->timestamp() == g_lastPair.time; }

// The toolkit goes on marking the presses of a key as repeats after a marked release until it
// sees the key go up, which it never does when the key is let go while another program has the
// keyboard: its mark on a press holds only for the press of the pair.
bool CompletesMarkedPair(const QKeyEvent* k) {
    if (!HasCode(k) || !k->timestamp()) return true;  // no pairs to tell it by (not from X)
    return OfLastPair(k);
}

// A press from the window system that no pair of the server's makes a repeat. The X server sends
// a release before every repeat, so such a press finds its key down here only when the release
// went to no window of ours: let go in the moment between a box's going and the keyboard's
// return to the window below, when the server's keyboard is nowhere. The key went up meanwhile.
bool FreshPressOverMissedRelease(const QKeyEvent* k) {
    return k->type() == QEvent::KeyPress && k->spontaneous() && HasCode(k) && k->timestamp() && !k->isAutoRepeat() && !OfLastPair(k);
}

// Brings the key state up to a key event and answers the key's previous state.
bool NoteKey(const QKeyEvent* k, UINT vk) {
    const bool down = k->type() == QEvent::KeyPress;
    const bool wasDown = vk && vk < 256 && (g_keys[vk] & 0x80) && !FreshPressOverMissedRelease(k);
    if (!down && k->isAutoRepeat()) {  // the toolkit's own mark: the key stays down
        NotePair(k);
        return wasDown;
    }
    SyncModifiers(k->modifiers());
    // A press that does not count as down names no key for its code either.
    const bool counts = !SentAlone(k);
    if (HasCode(k) && vk < 256) g_codeVk[k->nativeScanCode()] = down && counts ? (uint8_t)vk : 0;
    if (down && !wasDown && vk < 256) g_keyHold[vk] = {};  // a fresh hold; its window is noted on its way
    if (vk && counts) SetKeyDown(vk, down);
    if (!down && k->timestamp()) g_lastRelease = {k->nativeScanCode(), k->timestamp(), vk};  // the system's own
    return wasDown || (down && k->isAutoRepeat() && CompletesMarkedPair(k));
}

// Whether a top window is a box or dialog the user must answer: the toolkit's boxes are modal to
// it, our dialogs run their own modal loop.
bool IsModalTop(QWidget* top) {
    if (QApplication::activeModalWidget() == top) return true;
    WndData* d = DataOfWidget(top);
    return d && d->wnd && (d->wnd->m_nFlags & WF_MODALLOOP);
}

// Notes the top window of a fresh press; true for a repeat that left the hold's window for a box,
// or a box's hold for any other window.
bool RepeatLeftItsWindow(QWidget* w, UINT vk, bool down, bool wasDown) {
    if (!down || !vk || vk >= 256 || !w) return false;
    QWidget* top = w->window();
    KeyHold& hold = g_keyHold[vk];
    if (!wasDown) {
        hold = KeyHold {top, IsModalTop(top)};
        return false;
    }
    if (hold.top == top) return false;
    return hold.inBox || IsModalTop(top);
}

bool SameKey(const QKeyEvent* a, const QKeyEvent* b) {
    if (a->nativeScanCode() || b->nativeScanCode()) return a->nativeScanCode() == b->nativeScanCode();
    return a->key() == b->key();
}

// A release that may be the first half of a pair waits for the next input, or at most this long
// (a press that never comes: the key was pressed again for another program).
constexpr int kHeldReleaseMs = 200;
struct HeldRelease {
    QPointer<QWidget> widget;
    std::unique_ptr<QKeyEvent> event;
};
HeldRelease g_held;
unsigned g_heldGeneration = 0;

// The held release goes out as the key-up it was, before the input that came after it.
void FlushHeldRelease() {
    if (!g_held.event) return;
    HeldRelease held = std::move(g_held);
    g_held = {};
    if (held.widget) DispatchKey(held.widget, held.event.get());
    else NoteKey(held.event.get(), KeyVk(held.event.get()));  // its window went
}

// Holds back a release of a key that the X server holds down again; true when held. The key-up
// goes to the window when what comes next shows the release was real; with no window, the
// release is only noted then (the toolkit's own widget has had it).
bool HoldPairRelease(QWidget* w, QKeyEvent* k) {
    if (k->type() != QEvent::KeyRelease || !k->spontaneous() || !k->timestamp() || k->isAutoRepeat()) return false;
    std::optional<bool> serverDown = ServerKeyDown(k->nativeScanCode());
    if (!serverDown || !*serverDown) return false;
    g_held.widget = w;
    g_held.event.reset(static_cast<QKeyEvent*>(k->clone()));
    const unsigned generation = ++g_heldGeneration;
    QTimer::singleShot(kHeldReleaseMs, Router(), [generation] {
        if (generation == g_heldGeneration) FlushHeldRelease();
    });
    return true;
}

// Whether a press is the second half of the held release's pair: the key never went up.
bool CompletesHeldPair(const QKeyEvent* k) {
    return g_held.event && k->type() == QEvent::KeyPress && k->spontaneous() && k->timestamp() && SameKey(k, g_held.event.get()) &&
           k->timestamp() == g_held.event->timestamp();
}

// Sorts a key event from a window widget into X's pairs; true when it was taken here (a release
// held back). The press of a pair drops its release: the key never went up.
bool PairKeyEvent(QWidget* w, QKeyEvent* k) {
    const bool down = k->type() == QEvent::KeyPress;
    const bool fromSystem = k->spontaneous() && k->timestamp();
    if (g_held.event) {
        if (CompletesHeldPair(k)) {
            NotePair(k);
            g_held = {};
            return false;
        }
        FlushHeldRelease();
    }
    if (down) {
        // A press that came after its release had gone out: still the pair's, a repeat.
        if (fromSystem && g_lastRelease.vk && k->timestamp() == g_lastRelease.time &&
            k->nativeScanCode() == g_lastRelease.code) {
            NotePair(k);
            g_keys[g_lastRelease.vk] = g_keys[g_lastRelease.vk] | 0x80;
            if (HasCode(k)) g_codeVk[k->nativeScanCode()] = (uint8_t)g_lastRelease.vk;
        }
        return false;
    }
    if (!HoldPairRelease(w, k)) return false;
    k->accept();
    return true;
}

bool IsMouseInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

bool IsRefusableInput(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod || IsMouseInput(type);
}

// The widget the last press from the window system went to. A double-click is two presses in one
// window: the toolkit makes one of any second press in time and in place, even when the first went
// to another window (a box's button that the first click answered, gone now).
struct LastPress {
    QPointer<QWidget> widget;
    QEvent::Type type { QEvent::None };
    quint64 time { 0 };
    bool elsewhere { false };  // a double-click whose first press went to another widget
};
LastPress g_lastPress;

void NotePress(QWidget* w, const QMouseEvent* me) {
    if (me->type() == g_lastPress.type && me->timestamp() == g_lastPress.time) return;  // going on to a parent
    const bool elsewhere = me->type() == QEvent::MouseButtonDblClick && g_lastPress.widget != w;
    g_lastPress = LastPress {w, me->type(), me->timestamp(), elsewhere};
}

bool DoubleClickBegunElsewhere(const QMouseEvent* me) {
    return me->type() == QEvent::MouseButtonDblClick && me->spontaneous() && g_lastPress.elsewhere &&
           g_lastPress.time == me->timestamp();
}

// Key events of widgets that are no window's (the toolkit's boxes and menus) keep the key state
// too, and any other input lets a held release go first, and presses are noted wherever they go;
// leaving the program forgets the keys, whose releases go elsewhere.
class KeyStateWatch : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ApplicationStateChange && o == qApp) {
            if (static_cast<QApplicationStateChangeEvent*>(e)->applicationState() != Qt::ApplicationActive) {
                FlushHeldRelease();
                ResetKeyState();
            }
            return false;
        }
        if (!e->spontaneous() || !IsUserInput(e->type()) || !o->isWidgetType()) return false;
        const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
        if (key && DataOfWidget(static_cast<QWidget*>(o))) return false;  // its window sorts it
        if (!key) {
            FlushHeldRelease();
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                NotePress(static_cast<QWidget*>(o), static_cast<QMouseEvent*>(e));
            return false;
        }
        auto* k = static_cast<QKeyEvent*>(e);
        // A key the focus widget ignores goes on to its parents, through here again: once is enough.
        if (k == m_pLast && k->type() == m_lastType && k->timestamp() == m_lastTime) return m_bLastDropped;
        m_pLast = k;
        m_lastType = k->type();
        m_lastTime = k->timestamp();
        m_bLastDropped = false;
        if (CompletesHeldPair(k)) {
            NotePair(k);
            g_held = {};
        }
        FlushHeldRelease();
        if (HoldPairRelease(nullptr, k)) return false;
        const UINT vk = KeyVk(k);
        const bool wasDown = NoteKey(k, vk);
        m_bLastDropped = RepeatLeftItsWindow(static_cast<QWidget*>(o), vk, k->type() == QEvent::KeyPress, wasDown);
        return m_bLastDropped;
    }

private:
    const QKeyEvent* m_pLast { nullptr };
    QEvent::Type m_lastType { QEvent::None };
    quint64 m_lastTime { 0 };
    bool m_bLastDropped { false };

    static bool IsUserInput(QEvent::Type type) { return type != QEvent::ContextMenu && IsRefusableInput(type); }
};

// The toolkit drops the keys of a window that a box has just blocked, a release among them (a
// key let go as the box it opened comes up): when the keyboard moves between our windows, a key
// that the server no longer holds is up.
void ForgetKeysReleasedMeanwhile() {
    const std::optional<ServerKeymap> keys = QueryServerKeymap();
    if (!keys) return;
    const quint32 heldCode = g_held.event ? g_held.event->nativeScanCode() : 0;
    for (quint32 code = 1; code < g_codeVk.size(); ++code) {
        if (!g_codeVk[code] || code == heldCode || IsDownIn(*keys, code)) continue;
        SetKeyDown(g_codeVk[code], false);
        g_codeVk[code] = 0;
    }
}

void WatchKeyState() {
    qApp->installEventFilter(new KeyStateWatch);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] { ForgetKeysReleasedMeanwhile(); });
}
const bool kKeyStateWatched = (AddApplicationSetup(WatchKeyState), true);

// The GBK bytes a key press types, as TranslateMessage would make them.
std::string KeyCharBytes(const QKeyEvent* k, UINT vk) {
    QString text = k->text();
    Qt::KeyboardModifiers mods = k->modifiers();
    bool ctrl = mods & Qt::ControlModifier;
    if (text.isEmpty()) {
        switch (vk) {
        case VK_RETURN: return "\r";
        case VK_ESCAPE: return "\x1b";
        case VK_BACK: return "\b";
        case VK_TAB: return ctrl ? "" : "\t";
        default: break;
        }
        if (ctrl && !(mods & Qt::AltModifier) && vk >= 'A' && vk <= 'Z') return std::string(1, char(vk - 'A' + 1));
        return "";
    }
    QString kept;
    for (QChar c : text) {
        if (c.unicode() != 0x7F) kept += c;  // Delete types nothing on Windows
    }
    return Utf8ToGbk(kept.toStdString());
}

UINT MkFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT mk = 0;
    if (buttons & Qt::LeftButton) mk |= MK_LBUTTON;
    if (buttons & Qt::RightButton) mk |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) mk |= MK_SHIFT;
    if (mods & Qt::ControlModifier) mk |= MK_CONTROL;
    return mk;
}

Qt::KeyboardModifiers ModsFromMk(UINT mk) {
    Qt::KeyboardModifiers m;
    if (mk & MK_SHIFT) m |= Qt::ShiftModifier;
    if (mk & MK_CONTROL) m |= Qt::ControlModifier;
    if (mk & MK_ALT) m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons ButtonsFromMk(UINT mk) {
    Qt::MouseButtons b;
    if (mk & MK_LBUTTON) b |= Qt::LeftButton;
    if (mk & MK_RBUTTON) b |= Qt::RightButton;
    if (mk & MK_MBUTTON) b |= Qt::MiddleButton;
    return b;
}

Qt::KeyboardModifiers CurrentMods() {
    Qt::KeyboardModifiers m;
    if (g_keys[VK_SHIFT] & 0x80) m |= Qt::ShiftModifier;
    if (g_keys[VK_CONTROL] & 0x80) m |= Qt::ControlModifier;
    if (g_keys[VK_MENU] & 0x80) m |= Qt::AltModifier;
    return m;
}

// The Qt mouse event type and button of a mouse message.
bool MouseOfMessage(UINT message, QEvent::Type* type, Qt::MouseButton* button) {
    switch (message) {
    case WM_MOUSEMOVE: *type = QEvent::MouseMove; *button = Qt::NoButton; return true;
    case WM_LBUTTONDOWN: *type = QEvent::MouseButtonPress; *button = Qt::LeftButton; return true;
    case WM_LBUTTONUP: *type = QEvent::MouseButtonRelease; *button = Qt::LeftButton; return true;
    case WM_LBUTTONDBLCLK: *type = QEvent::MouseButtonDblClick; *button = Qt::LeftButton; return true;
    case WM_RBUTTONDOWN: *type = QEvent::MouseButtonPress; *button = Qt::RightButton; return true;
    case WM_RBUTTONUP: *type = QEvent::MouseButtonRelease; *button = Qt::RightButton; return true;
    case WM_RBUTTONDBLCLK: *type = QEvent::MouseButtonDblClick; *button = Qt::RightButton; return true;
    case WM_MBUTTONDOWN: *type = QEvent::MouseButtonPress; *button = Qt::MiddleButton; return true;
    case WM_MBUTTONUP: *type = QEvent::MouseButtonRelease; *button = Qt::MiddleButton; return true;
    case WM_MBUTTONDBLCLK: *type = QEvent::MouseButtonDblClick; *button = Qt::MiddleButton; return true;
    default: return false;
    }
}

UINT MessageOfMouse(QEvent::Type type, Qt::MouseButton button, bool dblClks) {
    int base;
    switch (button) {
    case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
    default: return 0;
    }
    switch (type) {
    case QEvent::MouseButtonPress: return base;
    case QEvent::MouseButtonRelease: return base + 1;
    case QEvent::MouseButtonDblClick: return dblClks ? base + 2 : base;
    default: return 0;
    }
}

// One message made from a Qt event: pre-translated, then to the window procedure. False when
// pre-translation swallowed it.
bool RunInput(InputCtx& c, MSG m) {
    c.active = m;
    c.hasActive = true;
    if (PreTranslate(&m)) return false;
    if (!Data(m.hwnd)) return false;
    c.active = m;
    CallProcMsg(m);
    return true;
}

void ForwardOriginal(InputCtx& c) {
    if (c.forwarded || !c.widget) return;
    c.forwarded = true;
    if (c.plainPress) {
        auto* me = static_cast<QMouseEvent*>(c.event);
        QMouseEvent press(QEvent::MouseButtonPress, me->position(), me->scenePosition(), me->globalPosition(), me->button(),
                          me->buttons(), me->modifiers(), me->pointingDevice());
        SendThrough(c.widget, &press);
        return;
    }
    SendThrough(c.widget, c.event);
}

bool HandleKey(WndData* d, QWidget* w, QKeyEvent* k) {
    bool down = k->type() == QEvent::KeyPress;
    Qt::KeyboardModifiers mods = k->modifiers();
    UINT vk = KeyVk(k);
    const bool wasDown = NoteKey(k, vk);
    if (RepeatLeftItsWindow(w, vk, down, wasDown)) {
        k->accept();
        return true;
    }
    const bool pairRelease = !down && k->isAutoRepeat();  // Windows repeats key-downs only
    if (g_inputHook && vk && !pairRelease) {
        InputHook hook = g_inputHook;
        if (hook(down ? WM_KEYDOWN : WM_KEYUP, g_lastMouse, 0, vk)) {
            k->accept();
            return true;
        }
    }
    if (!vk && (!down || k->text().isEmpty())) return !d->selfDrawn ? false : true;  // a control's own
    k->accept();
    if (pairRelease) return true;
    bool alt = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    bool sys = alt || vk == VK_F10 || (vk == VK_MENU);
    HWND h = d->hwnd;
    POINT pt = g_lastMouse;
    LPARAM lp = KeyLParam(k, vk, down, alt, wasDown);
    InputCtx c;
    c.hwnd = h;
    c.widget = w;
    c.event = k;
    std::string chars = down ? KeyCharBytes(k, vk) : std::string();
    c.textPending = !chars.empty();
    c.keyDefault = vk == 0;  // characters of a key Windows has no code for stand alone
    CtxScope scope(&c);
    bool passed = true;
    if (vk) {
        UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        passed = RunInput(c, MSG {h, msg, vk, lp, GetTickCount(), pt});
    }
    if (down && (passed || c.translate)) {
        for (unsigned char b : chars) {
            if (!Data(h)) break;
            RunInput(c, MSG {h, sys ? (UINT)WM_SYSCHAR : (UINT)WM_CHAR, b, lp, GetTickCount(), pt});
        }
    }
    return true;
}

bool HandleImeCommit(WndData* d, QWidget* w, QInputMethodEvent* im) {
    if (im->commitString().isEmpty()) return false;
    std::string bytes = Utf8ToGbk(im->commitString().toStdString());
    HWND h = d->hwnd;
    InputCtx c;
    c.hwnd = h;
    c.widget = w;
    c.event = im;
    CtxScope scope(&c);
    for (unsigned char b : bytes) {
        if (!Data(h)) break;
        RunInput(c, MSG {h, WM_CHAR, b, 1, GetTickCount(), g_lastMouse});
    }
    im->accept();
    return true;
}

// A press on a part of a window that answers a frame hit code moves or sizes its top window.
bool SystemMoveOrSize(WndData* d, LRESULT ht) {
    Qt::Edges edges;
    switch (ht) {
    case HTLEFT: edges = Qt::LeftEdge; break;
    case HTRIGHT: edges = Qt::RightEdge; break;
    case HTTOP: edges = Qt::TopEdge; break;
    case HTBOTTOM: edges = Qt::BottomEdge; break;
    case HTTOPLEFT: edges = Qt::TopEdge | Qt::LeftEdge; break;
    case HTTOPRIGHT: edges = Qt::TopEdge | Qt::RightEdge; break;
    case HTBOTTOMLEFT: edges = Qt::BottomEdge | Qt::LeftEdge; break;
    case HTBOTTOMRIGHT: edges = Qt::BottomEdge | Qt::RightEdge; break;
    case HTCAPTION: break;
    default: return false;
    }
    QWindow* win = d->widget ? d->widget->window()->windowHandle() : nullptr;
    if (!win) return true;
    if (ht == HTCAPTION) win->startSystemMove();
    else win->startSystemResize(edges);
    return true;
}

bool HandleMouse(WndData* d, QWidget* w, QMouseEvent* me) {
    me->accept();
    QPoint global = me->globalPosition().toPoint();
    ClipToCursorRect(&global);
    ForgetCursorPos();
    g_lastMouse = POINT {global.x(), global.y()};
    SyncModifiers(me->modifiers());
    SyncButtons(me->buttons());
    if (g_inputHook) {
        UINT hookMsg = me->type() == QEvent::MouseMove ? (UINT)WM_MOUSEMOVE : MessageOfMouse(me->type(), me->button(), false);
        InputHook hook = g_inputHook;
        if (hookMsg && hook(hookMsg, g_lastMouse, MkFlags(me->buttons(), me->modifiers()), 0)) return true;
    }
    HWND capture = CaptureWindow();
    WndData* td = d;
    if (capture && capture != d->hwnd) {
        td = Data(capture);
        if (!td || !td->widget) return true;
    }
    const bool plainPress = DoubleClickBegunElsewhere(me);
    UINT msg = me->type() == QEvent::MouseMove
                   ? (UINT)WM_MOUSEMOVE
                   : MessageOfMouse(me->type(), me->button(), (td->cls.style & CS_DBLCLKS) && !plainPress);
    if (!msg) return true;
    if (!capture) {
        // Hit test and cursor, as Windows asks before every mouse message; transparent parts
        // let the window below have it.
        LRESULT ht = HTCLIENT;
        HWND th = td->hwnd;
        for (;;) {
            ht = CallProc(th, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
            td = Data(th);
            if (!td) return true;
            if (ht != HTTRANSPARENT || !td->parent) break;
            th = td->parent;
        }
        NoteMouseWindow(th);
        CallProc(th, WM_SETCURSOR, reinterpret_cast<WPARAM>(th), MAKELPARAM(ht, msg));
        td = Data(th);
        if (!td || !td->widget) return true;
        if (ht != HTCLIENT) {
            if (me->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) SystemMoveOrSize(td, ht);
            return true;
        }
        // A press first asks the window whether it activates (views become the active view).
        if (me->type() == QEvent::MouseButtonPress || me->type() == QEvent::MouseButtonDblClick) {
            HWND top = GetAncestor(th, GA_ROOT);
            LRESULT ma = CallProc(th, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(ht, msg));
            td = Data(th);
            if (!td || !td->widget) return true;
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return true;
        }
    } else {
        NoteMouseWindow(capture);
    }
    QPoint client = td->widget->mapFromGlobal(global) - ClientOrigin(td);
    if (td->hwnd != capture && !ClientRectOf(td).contains(client)) return true;  // a border
    InputCtx c;
    c.hwnd = td->hwnd;
    c.widget = td == d ? w : nullptr;  // the event goes on only to the widget Qt gave it to
    c.event = me;
    c.plainPress = plainPress;
    CtxScope scope(&c);
    UINT mk = MkFlags(me->buttons(), me->modifiers());
    RunInput(c, MSG {td->hwnd, msg, mk, MAKELPARAM(client.x(), client.y()), GetTickCount(), g_lastMouse});
    return true;
}

bool HandleWheel(WndData* d, QWidget* w, QWheelEvent* we) {
    we->accept();
    QPoint global = we->globalPosition().toPoint();
    g_lastMouse = POINT {global.x(), global.y()};
    SyncModifiers(we->modifiers());
    QPoint delta = we->angleDelta();
    bool horizontal = delta.y() == 0 && delta.x() != 0;
    int amount = horizontal ? -delta.x() : delta.y();  // WM_MOUSEHWHEEL: positive to the right
    if (amount == 0) return true;
    HWND h = d->hwnd;
    if (HWND capture = CaptureWindow()) h = capture;
    InputCtx c;
    c.hwnd = h;
    c.widget = h == d->hwnd ? w : nullptr;
    c.event = we;
    CtxScope scope(&c);
    UINT mk = MkFlags(we->buttons(), we->modifiers());
    RunInput(c, MSG {h, horizontal ? (UINT)WM_MOUSEHWHEEL : (UINT)WM_MOUSEWHEEL, MAKEWPARAM(mk, (SHORT)amount),
                     MAKELPARAM(global.x(), global.y()), GetTickCount(), g_lastMouse});
    return true;
}

bool HandleContextMenu(WndData* d, QWidget* w, QContextMenuEvent* ce) {
    ce->accept();
    bool byKey = ce->reason() == QContextMenuEvent::Keyboard;
    // By mouse, a self-drawn window gets WM_CONTEXTMENU from its WM_RBUTTONUP's default.
    if (!byKey && d->selfDrawn) return true;
    QPoint g = ce->globalPos();
    LPARAM lp = byKey ? (LPARAM)(DWORD)0xFFFFFFFF : MAKELPARAM(g.x(), g.y());
    InputCtx c;
    c.hwnd = d->hwnd;
    c.widget = w;
    c.event = ce;
    CtxScope scope(&c);
    MSG m {d->hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(d->hwnd), lp, GetTickCount(), g_lastMouse};
    c.active = m;
    c.hasActive = true;
    CallProcMsg(m);
    return true;
}

// DefWindowProc of a control for an input message the program made itself: the widget gets
// the Qt event the message stands for.
std::map<HWND, unsigned char> g_leadBytes;

bool SynthesizeInput(WndData* d, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* w = d->widget;
    if (!w) return false;
    QWidget* keyTarget = w->focusProxy() ? w->focusProxy() : w;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        Qt::KeyboardModifiers extra;
        int key = QtKeyFromVk((UINT)wParam, &extra);
        bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, CurrentMods() | extra, QString(),
                     false, (quint16)std::max<int>(1, LOWORD(lParam)));
        SendThrough(keyTarget, &ev);
        return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        unsigned char b = (unsigned char)(wParam & 0xFF);
        std::string bytes;
        auto lead = g_leadBytes.find(d->hwnd);
        if (lead != g_leadBytes.end()) {
            bytes = {char(lead->second), char(b)};
            g_leadBytes.erase(lead);
        } else if (IsGbkLeadByte(b)) {
            g_leadBytes[d->hwnd] = b;
            return true;
        } else {
            bytes = std::string(1, char(b));
        }
        QString text = QString::fromStdString(GbkToUtf8(bytes));
        int key = Qt::Key_unknown;
        if (b == '\r') key = Qt::Key_Return;
        else if (b == '\b') key = Qt::Key_Backspace;
        else if (b == '\t') key = Qt::Key_Tab;
        else if (b == 0x1B) key = Qt::Key_Escape;
        else if (text.size() == 1 && text[0].unicode() < 0x80 && text[0].isLetterOrNumber())
            key = text[0].toUpper().unicode();
        else if (b == ' ') key = Qt::Key_Space;
        QKeyEvent ev(QEvent::KeyPress, key, CurrentMods(), text);
        SendThrough(keyTarget, &ev);
        return true;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        QPoint global(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int delta = (SHORT)HIWORD(wParam);
        QPoint angle = message == WM_MOUSEWHEEL ? QPoint(0, delta) : QPoint(-delta, 0);
        QWheelEvent ev(w->mapFromGlobal(global), global, QPoint(), angle, ButtonsFromMk(LOWORD(wParam)),
                       ModsFromMk(LOWORD(wParam)), Qt::NoScrollPhase, false);
        SendThrough(w, &ev);
        return true;
    }
    default: {
        QEvent::Type type;
        Qt::MouseButton button;
        if (!MouseOfMessage(message, &type, &button)) return false;
        QPoint local(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        local += ClientOrigin(d);
        QMouseEvent ev(type, local, w->mapToGlobal(local), button, ButtonsFromMk((UINT)wParam),
                       ModsFromMk((UINT)wParam));
        SendThrough(w, &ev);
        return true;
    }
    }
}

}  // namespace

bool HandlingInputOf(const MSG& msg) {
    return g_inputCtx && g_inputCtx->hasActive && Same(g_inputCtx->active, msg);
}

bool RequestCharacters(const MSG* keyDown) {
    if (!HandlingInputOf(*keyDown)) return false;
    if (keyDown->message != WM_KEYDOWN && keyDown->message != WM_SYSKEYDOWN) return false;
    g_inputCtx->translate = true;
    return g_inputCtx->textPending;
}

bool IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           message == WM_CONTEXTMENU;
}

bool ForwardInputDefault(WndData* d, UINT message, WPARAM wParam, LPARAM lParam) {
    InputCtx* c = g_inputCtx;
    if (c && c->hwnd == d->hwnd && c->hasActive && c->active.message == message && c->active.wParam == wParam &&
        c->active.lParam == lParam) {
        switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (c->textPending) c->keyDefault = true;  // the widget gets the key with its characters
            else ForwardOriginal(*c);
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (c->event->type() == QEvent::InputMethod || c->keyDefault) ForwardOriginal(*c);
            return true;
        default: ForwardOriginal(*c); return true;
        }
    }
    if (message == WM_CONTEXTMENU) return false;
    return SynthesizeInput(d, message, wParam, lParam);
}

// A window takes no input while it or a parent of it is disabled (the owner of a modal dialog
// and everything in it). Qt shows its event filters such input all the same.
bool TakesNoInput(const WndData* d) {
    for (int depth = 0; d && depth < 64; ++depth) {
        if (d->style & WS_DISABLED) return true;
        d = d->parent ? Data(d->parent) : nullptr;
    }
    return false;
}

// The mouse over a disabled child window belongs to the window around it, as Windows finds no
// disabled child under the pointer; only a disabled top window refuses it. The toolkit hands a
// disabled widget's mouse event on to its parent widget when nothing here takes it.
bool PassesMouseToParent(const WndData* d, QEvent::Type type) {
    if (!IsMouseInput(type) || !d->parent || !TakesNoInput(d)) return false;
    for (int depth = 0; d->parent && depth < 64; ++depth) {
        d = Data(d->parent);
        if (!d) return false;
    }
    return !d->parent && !(d->style & WS_DISABLED);
}


// A press on a disabled window beeps and brings forward the enabled window it owns (the modal
// dialog that disabled it), as Windows does; one that owns none (a floating panel a box holds)
// brings forward the box open now.
void PressOnDisabled(const WndData* d) {
    MessageBeep(0);
    HWND root = GetAncestor(d->hwnd, GA_ROOT);
    for (HWND top : TopLevels()) {
        if (top == root || !IsWindowVisible(top) || !IsWindowEnabled(top) || !OwnedBy(top, root)) continue;
        SetForegroundWindow(top);
        return;
    }
    BringModalForward();
}

bool RefuseInput(WndData* d, QEvent* e) {
    if (!IsRefusableInput(e->type()) || !TakesNoInput(d)) return false;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        NoteKey(k, KeyVk(k));  // a key released here is up all the same
    }
    // The window holding the mouse gets it wherever the pointer goes.
    bool mouse = e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease && e->type() != QEvent::InputMethod;
    if (mouse && e->type() != QEvent::ContextMenu) {
        HWND capture = CaptureWindow();
        if (capture && capture != d->hwnd) return false;
    }
    e->accept();
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) PressOnDisabled(d);
    return true;
}

// A key event of a window widget: refused while the window is disabled, else its messages.
bool DispatchKey(QWidget* w, QKeyEvent* k) {
    WndData* d = DataOfWidget(w);
    if (!d) return false;
    InQtCallback inCallback;
    if (RefuseInput(d, k)) return true;
    return HandleKey(d, w, k);
}

bool HandleWidgetEvent(QWidget* w, QEvent* e) {
    if (g_pass.event == e) return g_pass.widget != w;
    WndData* d = DataOfWidget(w);
    if (!d) return false;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (PairKeyEvent(w, k)) return true;
        return DispatchKey(w, k);
    }
    bool own = w == d->widget;  // not a routed inner widget
    InQtCallback inCallback;
    if (PassesMouseToParent(d, e->type())) return false;
    if (RefuseInput(d, e)) return true;
    switch (e->type()) {
    case QEvent::InputMethod: return HandleImeCommit(d, w, static_cast<QInputMethodEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return HandleMouse(d, w, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel: return HandleWheel(d, w, static_cast<QWheelEvent*>(e));
    case QEvent::ContextMenu: return HandleContextMenu(d, w, static_cast<QContextMenuEvent*>(e));
    case QEvent::FocusIn: FocusChangedByQt(d->hwnd, nullptr); return false;
    case QEvent::FocusOut: {
        HWND gained = HandleFromWidget(QApplication::focusWidget());
        if (gained != d->hwnd) FocusChangedByQt(gained, d->hwnd);
        return false;
    }
    case QEvent::Resize:
        if (own) LayoutNonClient(d->hwnd);
        return false;
    case QEvent::Move:
        if (own && !d->deferReport) ReportGeometry(d->hwnd);
        return false;
    case QEvent::WindowStateChange:
        if (own && !d->parent && !d->deferReport) ReportGeometry(d->hwnd);
        return false;
    case QEvent::Close:
        if (own && !d->parent) {
            e->ignore();
            CallProc(d->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (own && !d->parent) {
            bool active = e->type() == QEvent::WindowActivate;
            if (active) {
                RaiseTopLevel(d->hwnd);
                RaiseOwnedWindows(d->hwnd);
            }
            ActivationChangedByQt(d->hwnd, active);
        }
        return false;
    default: return false;
    }
}

void SetKeyDown(UINT vk, bool down) {
    if (vk >= 256) return;
    uint8_t v = g_keys[vk];
    if (down && !(v & 0x80)) v ^= 1;  // toggled on each press, as Caps Lock shows
    v = down ? (v | 0x80) : (v & ~0x80);
    g_keys[vk] = v;
    auto side = [&](UINT sideVk) { g_keys[sideVk] = down ? (g_keys[sideVk] | 0x80) : (g_keys[sideVk] & ~0x80); };
    if (vk == VK_SHIFT) side(VK_LSHIFT);
    if (vk == VK_CONTROL) side(VK_LCONTROL);
    if (vk == VK_MENU) side(VK_LMENU);
}

void SyncModifiers(Qt::KeyboardModifiers mods) {
    auto set = [](UINT vk, bool down) {
        if (((g_keys[vk] & 0x80) != 0) != down) SetKeyDown(vk, down);
    };
    set(VK_SHIFT, mods & Qt::ShiftModifier);
    set(VK_CONTROL, mods & Qt::ControlModifier);
    set(VK_MENU, mods & Qt::AltModifier);
}

void SyncButtons(Qt::MouseButtons buttons) {
    auto set = [](UINT vk, bool down) {
        if (((g_keys[vk] & 0x80) != 0) != down) SetKeyDown(vk, down);
    };
    set(VK_LBUTTON, buttons & Qt::LeftButton);
    set(VK_RBUTTON, buttons & Qt::RightButton);
    set(VK_MBUTTON, buttons & Qt::MiddleButton);
}

void SetInputHook(InputHook hook) { g_inputHook = std::move(hook); }

void ResetKeyState() {
    for (auto& k : g_keys) k = k & 1;
    g_codeVk = {};
}

}  // namespace platform::detail

using namespace platform::detail;

SHORT GetKeyState(int nVirtKey) {
    if (nVirtKey < 0 || nVirtKey >= 256) return 0;
    uint8_t v = g_keys[(size_t)nVirtKey];
    return (SHORT)(((v & 0x80) ? 0xFF80 : 0) | (v & 1));
}

SHORT GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey >= 256) return 0;
    return (g_keys[(size_t)vKey] & 0x80) ? (SHORT)0x8000 : 0;
}

namespace platform {

static QWidget* KeyWidget(HWND hWnd) {
    QWidget* w = WidgetFromHandle(hWnd ? hWnd : GetFocus());
    if (w && w->focusProxy()) w = w->focusProxy();
    return w;
}

void SimulateKey(HWND hWnd, UINT vk, bool down, UINT mk, const char* text) {
    QWidget* w = KeyWidget(hWnd);
    if (!w) return;
    Qt::KeyboardModifiers extra;
    int key = QtKeyFromVk(vk, &extra);
    QString t = !down ? QString() : text ? ToQString(text) : KeyDefaultText(vk, mk);
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, ModsFromMk(mk) | extra, t);
    QCoreApplication::sendEvent(w, &ev);
}

void SimulateKeyPress(HWND hWnd, UINT vk, UINT mk, const char* text) {
    SimulateKey(hWnd, vk, true, mk, text);
    SimulateKey(hWnd, vk, false, mk, text);
}

void SimulateText(HWND hWnd, const char* gbk) {
    QWidget* w = KeyWidget(hWnd);
    if (!w) return;
    QInputMethodEvent ev;
    ev.setCommitString(ToQString(gbk));
    QCoreApplication::sendEvent(w, &ev);
}

static QWidget* WidgetAt(HWND hWnd, POINT client, QPoint* local) {
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return nullptr;
    QPoint p = QPoint(client.x, client.y) + ClientOrigin(d);
    QWidget* w = d->widget;
    if (QWidget* c = w->childAt(p)) {
        p = c->mapFrom(w, p);
        w = c;
    }
    *local = p;
    return w;
}

void SimulateMouse(HWND hWnd, UINT message, POINT client, UINT mk) {
    QEvent::Type type;
    Qt::MouseButton button;
    if (!MouseOfMessage(message, &type, &button)) return;
    QPoint local;
    QWidget* w = WidgetAt(hWnd, client, &local);
    if (!w) return;
    Qt::MouseButtons buttons = ButtonsFromMk(mk);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
    QMouseEvent ev(type, local, w->mapToGlobal(local), button, buttons, ModsFromMk(mk));
    QCoreApplication::sendEvent(w, &ev);
}

void SimulateClick(HWND hWnd, POINT client, UINT mk) {
    SimulateMouse(hWnd, WM_LBUTTONDOWN, client, mk);
    SimulateMouse(hWnd, WM_LBUTTONUP, client, mk);
}

void SimulateWheel(HWND hWnd, int delta, POINT client, UINT mk) {
    QPoint local;
    QWidget* w = WidgetAt(hWnd, client, &local);
    if (!w) return;
    QWheelEvent ev(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), ButtonsFromMk(mk), ModsFromMk(mk),
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &ev);
}

}  // namespace platform
