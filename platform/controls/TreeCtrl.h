/*
 * Declares the calls through which a program fills, walks and changes a tree control. The class
 * adds no data members here, so the tree's contents are not held in fields of its own. Handles
 * returned by the insert calls and the walks are what the other methods take to name an item.
 */
#pragma once
// Tree view (class "SysTreeView32"): items by HTREEITEM handles (stale handles are refused),
// texts, item data, expanding, the selection and walks over children and siblings. The parent
// gets TVN_SELCHANGING (a non-zero answer keeps the old selection) and TVN_SELCHANGED
// (NMTREEVIEW, also for SelectItem), TVN_ITEMEXPANDING / TVN_ITEMEXPANDED, NM_CLICK, NM_DBLCLK,
// NM_RCLICK and TVN_KEYDOWN.
#include "platform/controls/ImageList.h"
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
    // As in TVITEM, nMask holds the TVIF_ bits saying which arguments count, and nState matters
    // only in the bits set in nStateMask.
    HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                         UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    // Literal zeros pick between the overloads: InsertItem("a", 0, 0) lands here with image 0
    // twice, while InsertItem("a", 0) takes the one above with a null parent.
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    // The caller fills in hItem and mask first; asking for text also needs pszText and cchTextMax.
    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    BOOL GetCheck(HTREEITEM hItem) const;
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);

    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    // When deleting during a walk, fetch the next sibling before DeleteItem, since the deleted
    // handle is refused afterwards.
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const;
    HTREEITEM GetSelectedItem() const;

    BOOL Expand(HTREEITEM hItem, UINT nCode);
    // nCode is a TVGN_ value: TVGN_CARET moves the selection, TVGN_FIRSTVISIBLE scrolls.
    BOOL Select(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL SortChildren(HTREEITEM hItem);
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
    UINT GetVisibleCount() const;
    UINT GetIndent() const;
    void SetIndent(UINT nIndent);

    COLORREF SetBkColor(COLORREF clr);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF clr);
    COLORREF GetTextColor() const;
    // nImageListType tells item images (TVSIL_NORMAL) from state images (TVSIL_STATE).
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
};
