#pragma once
// Scroll bar control (class "ScrollBar", SBS_HORZ or SBS_VERT). The user's scrolling reaches the
// parent as WM_HSCROLL / WM_VSCROLL with the SB_ code and the control's handle; the program sets
// the position, as on Windows. CWnd is its only base: a WM_HSCROLL handler gets it cast from the
// control's CWnd.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetScrollPos() const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void ShowScrollBar(BOOL bShow = TRUE);
    BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH);
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    int GetScrollLimit();
};
