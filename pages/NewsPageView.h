#pragma once
// The news page (page id 144): the stored titles of one news category, newest first, in a
// grid in its news mode; new titles come in as the frame merges them, evicted ones go, and a
// double click or Enter opens a title's text in the information viewer.
#include "framework/BasePageView.h"
#include "framework/GridCtrl.h"

struct NewsTitleRecord;

class CNewsPageView : public CBasePageView {
    DECLARE_DYNCREATE(CNewsPageView)
public:
    enum { PAGE_ID = 144, IDC_GRID = 5001, INITIAL_ROWS = 2000 };

    CNewsPageView();
    ~CNewsPageView() override;

    void OnInitialUpdate() override;
    void OnPageFontChanged(CFont* pFont) override;
    void Redraw() override;
    int Layout() override;

    // Rows for at most n titles of the page's category, newest first; the number inserted.
    int FillNewsRows(int n);
    // The first n records of the store are about to leave it.
    void OnNewsTitlesDropped(const NewsTitleRecord* pStore, int n);
    void OpenNewsAtRow(int row);
    void SetNewsColors();
    // The category shown (the descriptor's sub id; 0 all).
    WORD Category() const { return (WORD)m_Page.subId; }

    CGridCtrl m_NewsGrid;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    LRESULT OnLinkNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnNewsStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnGridActivate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGridDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
