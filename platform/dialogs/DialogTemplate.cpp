// The registry of dialog templates and the dialog units of a font.
#include "platform/dialogs/DialogTemplate.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/DC.h"
#include "platform/dialogs/detail/DialogImpl.h"

namespace platform {
namespace {

// Shared by both lookups and by registration; lock guards byId, while the templates themselves are
// only pointed to.
struct Templates {
    std::mutex lock;
    std::unordered_map<UINT, const DialogTemplate*> byId;
};

// Built on the first call, so a table can register itself during static initialisation whatever
// order the files are initialised in.
Templates& Registry() {
    static Templates templates;
    return templates;
}

// a * b / c rounded half away from zero, as Windows' MulDiv (c > 0 here).
int MulDiv(int a, int b, int c) {
    // The product is taken in 64 bits so that it cannot overflow before the division. Half of c is
    // added away from zero: MulDiv(7, 6, 4) is 44 / 4 = 11, and MulDiv(-7, 6, 4) is -44 / 4 = -11.
    int64_t p = (int64_t)a * b;
    return (int)((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

}  // namespace

void RegisterDialogTemplates(const DialogTemplate* table, size_t count) {
    auto& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (size_t i = 0; i < count; ++i) r.byId[table[i].id] = &table[i];
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    auto& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byId.find(id);
    return it == r.byId.end() ? nullptr : it->second;
}

const DialogTemplate* FindDialogTemplate(LPCTSTR name) {
    // Must come before name is read, since such a value is a number in a pointer's place and not
    // an address. Null counts as one too and looks up id 0.
    if (IS_INTRESOURCE(name)) return FindDialogTemplate((UINT)(uintptr_t)name);
    if (name[0] == '#') return FindDialogTemplate((UINT)strtoul(name + 1, nullptr, 10));
    return nullptr;
}

CSize DialogBaseUnits(HFONT hFont) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, hFont ? (HGDIOBJ)hFont : ::GetStockObject(DEFAULT_GUI_FONT));
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent {0, 0};
    ::GetTextExtentPoint32(dc, kLetters, 52, &extent);
    TEXTMETRIC tm {};
    ::GetTextMetrics(dc, &tm);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // Dividing by 26 gives twice the average letter width, and (n + 1) / 2 halves it with
    // rounding: an extent of 340 gives 13, then 7.
    CSize base((extent.cx / 26 + 1) / 2, tm.tmHeight);
    // A failed measurement leaves zeros, and zero units would collapse each rectangle scaled by
    // them.
    if (base.cx <= 0) base.cx = 6;
    if (base.cy <= 0) base.cy = 12;
    return base;
}

CRect DialogUnitsToPixels(const RECT& rc, CSize base) {
    // With a base of 6 by 12, a corner at (50, 14) becomes (75, 21). The edges are rounded one by
    // one, not the width and height.
    return CRect(MulDiv(rc.left, base.cx, 4), MulDiv(rc.top, base.cy, 8), MulDiv(rc.right, base.cx, 4),
                 MulDiv(rc.bottom, base.cy, 8));
}

HFONT CreateTemplateFont(const DialogTemplate& tmpl) {
    if (!(tmpl.style & DS_SETFONT) || !tmpl.fontFace || !*tmpl.fontFace) return nullptr;
    LOGFONT lf {};
    // A negative height asks for the character height without internal leading; 9 points at 96
    // dots per inch give -12. A size of 0 is taken as 9.
    lf.lfHeight = -MulDiv(tmpl.pointSize ? tmpl.pointSize : 9, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    CopyGbk(lf.lfFaceName, sizeof lf.lfFaceName, tmpl.fontFace);
    return ::CreateFontIndirect(&lf);
}

}  // namespace platform

LONG GetDialogBaseUnits() {
    // Measured once, on the first call, and kept for the life of the process.
    static const CSize base = platform::DialogBaseUnits(nullptr);
    return MAKELONG(base.cx, base.cy);
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    if (!lpRect || !IsWindow(hDlg)) return FALSE;
    *lpRect = platform::DialogUnitsToPixels(*lpRect, platform::detail::DialogUnitsOf(hDlg));
    return TRUE;
}
