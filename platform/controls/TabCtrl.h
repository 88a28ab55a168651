#pragma once
// Tab control (class "SysTabControl32"): the tabs along the top (TCS_BOTTOM: bottom) and the
// display area below them where the program places its pages (AdjustRect). Items have a text and
// a 32-bit parameter. The parent gets TCN_SELCHANGING before the user changes the tab (a
// non-zero answer keeps it), TCN_SELCHANGE after, NM_CLICK and NM_RCLICK on the tabs and
// TCN_KEYDOWN; SetCurSel changes the tab silently.
#include "platform/controls/ImageList.h"
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const;
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
    LONG InsertItem(int nItem, LPCTSTR lpszItem);
    LONG InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    LONG InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL GetItemRect(int nItem, LPRECT lpRect) const;
    int GetCurSel() const;
    int SetCurSel(int nItem);  // the previous selection
    int GetCurFocus() const;
    void SetCurFocus(int nItem);
    int HitTest(TCHITTESTINFO* pHitTestInfo) const;
    // bLarger FALSE: the display area of a window rectangle; TRUE: the window rectangle of a
    // display area.
    void AdjustRect(BOOL bLarger, LPRECT lpRect);
    CSize SetItemSize(CSize size);
    void SetPadding(CSize size);
    int GetRowCount() const;
    int SetMinTabWidth(int cx);
    BOOL HighlightItem(int idItem, BOOL fHighlight = TRUE);
    CImageList* SetImageList(CImageList* pImageList);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
