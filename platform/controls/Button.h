#pragma once
// Buttons (class "Button"): push and default push buttons, check boxes (manual, automatic,
// three-state), radio buttons (an automatic one clears the others of its WS_GROUP group), group
// boxes and owner-drawn buttons (BS_OWNERDRAW: the parent's WM_DRAWITEM, reflected to a CButton
// subclass's DrawItem). The parent gets BN_CLICKED (a click, Space, BM_CLICK) and, for radio
// and owner-drawn buttons or with BS_NOTIFY, BN_DOUBLECLICKED.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    UINT GetState() const;  // BST_ flags: check state, BST_PUSHED, BST_FOCUS
    void SetState(BOOL bHighlight);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
