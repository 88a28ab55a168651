#pragma once
// Dialog templates by id, as the resource compiler would leave them: a caption, a font, a size
// and the controls, all placed in dialog units. resources/ registers the program's tables at
// start-up; dialogs, property pages and dialog bars are created from them by id.
//
// Dialog units come from the dialog's font as Windows computes them: the horizontal base unit is
// the average width of the 52 Latin letters, the vertical one the font's height; a dialog unit
// is a quarter of the first and an eighth of the second.
#include <cstddef>

#include "platform/wm/ControlDefs.h"
#include "platform/gdi/Gdi.h"

// One control of a template. The style is the whole style: WS_VISIBLE, WS_TABSTOP, WS_BORDER,
// WS_GROUP and the class's own bits are as the template wants them (WS_CHILD is always added).
struct DialogItemTemplate {
    int id;                 // IDC_STATIC (-1) for labels nobody addresses
    const char* className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR",
                            // "SysListView32", "SysTreeView32", "SysTabControl32",
                            // "msctls_updown32", "msctls_progress32", "SysDateTimePick32",
                            // "msctls_hotkey32", "RICHEDIT", "RichEdit20A" or a registered class
    const char* text;       // GBK; may be null
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;     // dialog units; a combo box's cy is its height with the list dropped
};

struct DialogTemplate {
    UINT id;
    const char* caption;  // GBK; may be null
    DWORD style;          // WS_POPUP | WS_CAPTION | DS_MODALFRAME ..., or WS_CHILD | DS_CONTROL
    DWORD exStyle;
    short x, y, cx, cy;   // dialog units; cx, cy give the client area
    WORD pointSize;       // the font, with DS_SETFONT (9 and "宋体" in the program's dialogs)
    const char* fontFace;
    const DialogItemTemplate* items;
    size_t itemCount;
    UINT menuId { 0 };    // the menu resource of a popup dialog's menu bar (0: none)
};

namespace platform {

// Adds templates (kept by pointer, so the table must be static); a later table wins for an id.
LIRANO_EXPORT void RegisterDialogTemplates(const DialogTemplate* table, size_t count);
LIRANO_EXPORT const DialogTemplate* FindDialogTemplate(UINT id);
// A template given as MAKEINTRESOURCE(id) or as "#id".
LIRANO_EXPORT const DialogTemplate* FindDialogTemplate(LPCTSTR name);

// The horizontal and vertical base units of a font (null: the default GUI font).
LIRANO_EXPORT CSize DialogBaseUnits(HFONT hFont);
// Dialog units to pixels with the given base units.
LIRANO_EXPORT CRect DialogUnitsToPixels(const RECT& rcDlu, CSize baseUnits);

// The font a template asks for (DS_SETFONT), made for the screen; null without DS_SETFONT.
LIRANO_EXPORT HFONT CreateTemplateFont(const DialogTemplate& tmpl);

}  // namespace platform

// The base units of the system font: horizontal in the low word, vertical in the high word.
LIRANO_EXPORT LONG GetDialogBaseUnits();
// A rectangle in the dialog's units to its client pixels.
LIRANO_EXPORT BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
