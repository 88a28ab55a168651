#pragma once
// Static control (class "Static"): text with SS_LEFT (word-wrapped), SS_CENTER, SS_RIGHT,
// SS_LEFTNOWORDWRAP, SS_SIMPLE, SS_CENTERIMAGE; rectangles, frames and etched lines
// (SS_BLACKRECT ... SS_ETCHEDFRAME, SS_SUNKEN); a bitmap (SS_BITMAP) or icon (SS_ICON); or drawn
// by its parent (SS_OWNERDRAW, WM_DRAWITEM). With SS_NOTIFY clicks send STN_CLICKED and
// STN_DBLCLK. Its colours come from the parent's WM_CTLCOLORSTATIC.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);

    HBITMAP SetBitmap(HBITMAP hBitmap);  // the bitmap stays the caller's
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;

    // Owner-drawn statics of a subclass draw here (reflected WM_DRAWITEM).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
