#pragma once
// List box (class "ListBox"): single, multiple (LBS_MULTIPLESEL) or extended (LBS_EXTENDEDSEL)
// selection, item data, sorted insertion (LBS_SORT), tab stops (LBS_USETABSTOPS, in dialog
// units), item height, top index and fixed owner-drawn items (LBS_OWNERDRAWFIXED: WM_MEASUREITEM
// once, WM_DRAWITEM per item). With LBS_NOTIFY the parent gets LBN_SELCHANGE (the user's
// changes only) and LBN_DBLCLK; always LBN_SETFOCUS and LBN_KILLFOCUS. Texts are GBK; string
// searches ignore the case of ASCII letters.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const;
    int GetHorizontalExtent() const;
    void SetHorizontalExtent(int cxExtent);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* pData);
    int GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int GetText(int nIndex, LPTSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    BOOL SetTabStops(int nTabStops, LPINT rgTabStops);
    void SetTabStops();            // every 32 dialog units
    BOOL SetTabStops(const int& cxEachStop);

    // Single selection
    int GetCurSel() const;
    int SetCurSel(int nSelect);  // -1 clears
    // Multiple selection
    int GetSel(int nIndex) const;
    int SetSel(int nIndex, BOOL bSelect = TRUE);  // -1: every item
    int GetSelCount() const;
    int GetSelItems(int nMaxItems, LPINT rgIndex) const;
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
    void SetAnchorIndex(int nIndex);
    int GetAnchorIndex() const;
    int GetCaretIndex() const;
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);

    int AddString(LPCTSTR lpszItem);
    int DeleteString(UINT nIndex);
    int InsertString(int nIndex, LPCTSTR lpszItem);
    void ResetContent();
    int FindString(int nStartAfter, LPCTSTR lpszItem) const;       // prefix
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszItem);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
