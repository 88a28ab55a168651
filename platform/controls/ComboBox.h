#pragma once
// Combo box (class "ComboBox"): simple and drop-down (with an edit) or drop-down list, item
// data, sorted insertion (CBS_SORT), a text limit for the edit. The parent gets CBN_SELCHANGE
// (the user's choice only), CBN_EDITCHANGE and CBN_EDITUPDATE (the user's typing), CBN_DROPDOWN,
// CBN_CLOSEUP, CBN_SELENDOK, CBN_SELENDCANCEL, CBN_DBLCLK, CBN_SETFOCUS and CBN_KILLFOCUS. The
// template's height is the height with the list dropped; the box itself is as high as its font
// needs.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);  // -1 clears
    DWORD GetEditSel() const;
    BOOL LimitText(int nMaxChars);  // bytes
    BOOL SetEditSel(int nStartChar, int nEndChar);
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* pData);
    int GetLBText(int nIndex, LPTSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int GetDroppedWidth() const;
    int SetDroppedWidth(UINT nWidth);
    void GetDroppedControlRect(LPRECT lprect) const;
    BOOL GetDroppedState() const;
    void ShowDropDown(BOOL bShowIt = TRUE);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);

    int AddString(LPCTSTR lpszString);
    int DeleteString(UINT nIndex);
    int InsertString(int nIndex, LPCTSTR lpszString);
    void ResetContent();
    int FindString(int nStartAfter, LPCTSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszString);

    void Clear();
    void Copy();
    void Cut();
    void Paste();

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
