// Drag and drop inside the program: the drag loop follows the mouse through the platform's
// input hook, finds the registered target under it and tells it what happens.
#include "platform/wm/DragDrop.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstring>

#include "platform/core/EventLoop.h"
#include "platform/wm/detail/WndData.h"

using namespace platform::detail;

namespace {

// The pointers are borrowed; a target takes itself out through Revoke in its destructor. The map
// is never freed, so that a static target can still do this at exit.
std::map<HWND, COleDropTarget*>& Targets() {
    static auto* targets = new std::map<HWND, COleDropTarget*>;
    return *targets;
}

// The registered target of the window under a screen point (or of one of its parents).
COleDropTarget* TargetAt(POINT screen, HWND* hWnd) {
    for (HWND h = ::WindowFromPoint(screen); h; h = ::GetParent(h)) {
        auto it = Targets().find(h);
        if (it != Targets().end() && IsWindow(h)) {
            *hWnd = h;
            return it->second;
        }
        // Stops after the first window that is not a child, so a target on the owner of a popup or
        // dialog does not catch drops meant for the popup.
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break;
    }
    *hWnd = nullptr;
    return nullptr;
}

DWORD KeyState(UINT mk) {
    DWORD keys = mk & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL);
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0) keys |= MK_ALT;
    return keys;
}

// One shape must stand for the whole mask: move wins over copy and copy over link. It replaces the
// top override cursor, so one has to be set beforehand.
void ShowEffect(DROPEFFECT effect) {
    Qt::CursorShape shape = Qt::ForbiddenCursor;
    if (effect & DROPEFFECT_MOVE) shape = Qt::DragMoveCursor;
    else if (effect & DROPEFFECT_COPY) shape = Qt::DragCopyCursor;
    else if (effect & DROPEFFECT_LINK) shape = Qt::DragLinkCursor;
    QGuiApplication::changeOverrideCursor(QCursor(shape));
}

}  // namespace

// ---- COleDataObject ------------------------------------------------------------------------

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat) const {
    return m_pSource && m_pSource->m_data.count(cfFormat) ? TRUE : FALSE;
}

std::vector<BYTE> COleDataObject::GetData(CLIPFORMAT cfFormat) const {
    if (!m_pSource) return {};
    auto it = m_pSource->m_data.find(cfFormat);
    return it == m_pSource->m_data.end() ? std::vector<BYTE>() : it->second;
}

CString COleDataObject::GetText() const {
    std::vector<BYTE> bytes = GetData(CF_TEXT);
    return CString(std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)));
}

// ---- COleDropSource ------------------------------------------------------------------------

SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) {
    if (bEscapePressed || (dwKeyState & MK_RBUTTON)) return DRAGDROP_S_CANCEL;
    // A button released before the drag has started is only a click, so it cancels instead of
    // dropping.
    if (!(dwKeyState & MK_LBUTTON)) return m_bDragStarted ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    return 0;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

BOOL COleDropSource::OnBeginDrag(CWnd*) { return TRUE; }

// ---- COleDataSource ------------------------------------------------------------------------

void COleDataSource::CacheData(CLIPFORMAT cfFormat, const void* data, size_t size) {
    auto* p = static_cast<const BYTE*>(data);
    m_data[cfFormat] = std::vector<BYTE>(p, p + size);
}

// The terminator is stored too, so "abc" takes 4 bytes. A null text makes an empty entry: the
// format is available but its text is empty.
void COleDataSource::CacheText(LPCTSTR text) { CacheData(CF_TEXT, text, text ? strlen(text) + 1 : 0); }

void COleDataSource::Empty() { m_data.clear(); }

// Runs the whole drag and returns when it ends. The input hook below does the work and clears
// running through finish; the loop keeps events flowing. The result is the effect of the drop, or
// DROPEFFECT_NONE when it was cancelled or refused.
DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource* pDropSource) {
    COleDropSource defaultSource;
    COleDropSource* source = pDropSource ? pDropSource : &defaultSource;
    POINT start;
    ::GetCursorPos(&start);
    if (lpRectStartDrag) {
        source->m_rectStartDrag = *lpRectStartDrag;
    } else {
        int cx = std::max(1, GetSystemMetrics(SM_CXDRAG)), cy = std::max(1, GetSystemMetrics(SM_CYDRAG));
        // The rectangle is half open, hence the + 1: with a start of 100 and a drag width of 4 it
        // covers 96 to 104, and reaching 105 starts the drag.
        source->m_rectStartDrag = CRect(start.x - cx, start.y - cy, start.x + cx + 1, start.y + cy + 1);
    }
    source->m_bDragStarted = FALSE;
    if (!source->OnBeginDrag(CWnd::FromHandle(::GetCapture()))) return DROPEFFECT_NONE;

    COleDataObject data;
    data.m_pSource = this;
    bool running = true;
    DROPEFFECT result = DROPEFFECT_NONE;
    DROPEFFECT current = DROPEFFECT_NONE;
    HWND targetWnd = nullptr;
    COleDropTarget* target = nullptr;
    CPoint lastClient;
    POINT lastScreen = start;
    bool cursorSet = false;

    // The effect is cleared too, so the old target's answer cannot let a drop through at a place
    // without a target.
    auto leave = [&] {
        if (target && IsWindow(targetWnd)) target->OnDragLeave(CWnd::FromHandle(targetWnd));
        target = nullptr;
        targetWnd = nullptr;
        current = DROPEFFECT_NONE;
    };
    auto finish = [&](SCODE how) {
        if (how == DRAGDROP_S_DROP && target && IsWindow(targetWnd) && current != DROPEFFECT_NONE) {
            CWnd* w = CWnd::FromHandle(targetWnd);
            // OnDropEx goes first; its -1 means not handled, and OnDrop then decides between the
            // current effect and none.
            DROPEFFECT dropped = target->OnDropEx(w, &data, current, dwEffects, lastClient);
            if (dropped == (DROPEFFECT)-1) dropped = target->OnDrop(w, &data, current, lastClient) ? current : DROPEFFECT_NONE;
            result = dropped & ~DROPEFFECT_SCROLL;
        } else {
            leave();
        }
        running = false;
    };
    auto move = [&](POINT screen, UINT mk) {
        DWORD keys = KeyState(mk);
        HWND h = nullptr;
        COleDropTarget* t = TargetAt(screen, &h);
        CPoint client(screen);
        if (h) ::ScreenToClient(h, &client);
        // Moving to another target or window tells the old one it has been left before the new one
        // is entered; OnDragOver starts with the next move.
        if (t != target || h != targetWnd) {
            leave();
            target = t;
            targetWnd = h;
            if (t) current = t->OnDragEnter(CWnd::FromHandle(h), &data, keys, client);
        } else if (t) {
            DROPEFFECT e = t->OnDragScroll(CWnd::FromHandle(h), keys, client);
            // A target that is scrolling answers with the scroll bit, and OnDragOver is then
            // skipped for this move.
            current = (e & DROPEFFECT_SCROLL) ? e : t->OnDragOver(CWnd::FromHandle(h), &data, keys, client);
        }
        // Limits the answer to what the source allows: copy and move against a source offering
        // only copy leaves copy. The scroll bit passes.
        current &= dwEffects | DROPEFFECT_SCROLL;
        lastClient = client;
        lastScreen = screen;
        if (source->GiveFeedback(current) == DRAGDROP_S_USEDEFAULTCURSORS) {
            if (!cursorSet) {
                QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
                cursorSet = true;
            }
            ShowEffect(current & ~DROPEFFECT_SCROLL);
        }
    };

    SetInputHook([&](UINT message, POINT screen, UINT mk, UINT vk) -> bool {
        if (!running) return false;
        if (message == WM_KEYDOWN || message == WM_KEYUP) {
            bool esc = vk == VK_ESCAPE && message == WM_KEYDOWN;
            // The left button is added from the key state here, since without it a key press could
            // look like a release and end the drag.
            SCODE s = source->QueryContinueDrag(esc, KeyState(mk | (GetKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0)));
            if (s == DRAGDROP_S_CANCEL || s == DRAGDROP_S_DROP) finish(s);
            else if (source->m_bDragStarted && target) move(lastScreen, mk | MK_LBUTTON);  // Ctrl changes the effect
            return true;
        }
        if (!source->m_bDragStarted) {
            if (message == WM_MOUSEMOVE && !CRect(source->m_rectStartDrag).PtInRect(screen)) {
                // Goes on to the code below, so the move that starts the drag already looks for a
                // target.
                source->m_bDragStarted = TRUE;
            } else {
                SCODE s = source->QueryContinueDrag(FALSE, KeyState(mk));
                if (s == DRAGDROP_S_CANCEL || s == DRAGDROP_S_DROP) finish(DRAGDROP_S_CANCEL);
                return true;
            }
        }
        SCODE s = source->QueryContinueDrag(FALSE, KeyState(mk));
        if (s == DRAGDROP_S_CANCEL || s == DRAGDROP_S_DROP) {
            // Brings target, effect and client point up to date before finish uses them; the
            // button flag is put back because the release has cleared it.
            if (message == WM_LBUTTONUP) move(screen, mk | MK_LBUTTON);  // the release point counts
            finish(s);
        } else if (message == WM_MOUSEMOVE) {
            move(screen, mk);
        }
        return true;
    });
    // The window that started the drag keeps the mouse while it runs.
    HWND captured = ::GetCapture();
    while (running) {
        platform::ProcessPendingEvents(50);
        if (captured && !IsWindow(captured)) {  // the source went away
            leave();
            running = false;
        }
    }
    // The hook refers to the locals of this function, so it has to be removed before they go out
    // of scope.
    SetInputHook(nullptr);
    if (cursorSet) QGuiApplication::restoreOverrideCursor();
    return result;
}

// ---- COleDropTarget ------------------------------------------------------------------------

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* pWnd) {
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    if (m_hWnd) Revoke();
    m_hWnd = pWnd->m_hWnd;
    Targets()[m_hWnd] = this;
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (!m_hWnd) return;
    auto it = Targets().find(m_hWnd);
    // Another target may have registered for the window since; its entry has to stay.
    if (it != Targets().end() && it->second == this) Targets().erase(it);
    m_hWnd = nullptr;
}

// By default a target refuses everything; the -1 of OnDropEx passes the drop on to OnDrop.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return (DROPEFFECT)-1; }
void COleDropTarget::OnDragLeave(CWnd*) {}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint) { return DROPEFFECT_NONE; }
