#pragma once
// The quote list (page 114) and the rankings (page 272), as far as the frame and the page
// framework use them until the quote pages are built: the list and the table position that
// the page history and the carried list take over and give back, the row drag of the list and
// the focused table of the nine-list ranking page. Until then they show an empty page.
#include <memory>

#include "framework/BasePageView.h"

class CReportPageView : public CBasePageView {
    DECLARE_DYNCREATE(CReportPageView)
public:
    CReportPageView() = default;

    std::unique_ptr<CodeItem[]> m_pCodeList;  // a list given before OnInitialUpdate is used as it stands
    int32_t m_nCodeCount { 0 };
    BYTE m_nListState { 0 };
    std::unique_ptr<DWORD[]> m_pAuxList;
    int32_t m_nAuxCount { 0 };
    int32_t m_nListPos { 0 };                 // first listed instrument, where its requests start
    BYTE m_bListModified { 0 };

    // Moves the instrument of one visible row to another (clamped to the last row), the rows
    // between shifting by one.
    void MoveListRow(int nFrom, int nTo);

    // Its quote table's selected row (-1 none) and the rows the table shows.
    int GetSelectedRow() const { return m_nSelectedRow; }
    void SetSelectedRow(int nRow) { m_nSelectedRow = nRow; }
    int GetVisibleRowCount() const { return m_nVisibleRows; }

    int m_nSelectedRow { -1 };
    int m_nVisibleRows { 0 };
};

class CSpecialReportPageView : public CBasePageView {
    DECLARE_DYNCREATE(CSpecialReportPageView)
public:
    CSpecialReportPageView() = default;

    int32_t m_nListPos { 0 };
    int GetSelectedRow() const { return m_nSelectedRow; }
    void SetSelectedRow(int nRow) { m_nSelectedRow = nRow; }
    int GetVisibleRowCount() const { return m_nVisibleRows; }

    int m_nSelectedRow { -1 };
    int m_nVisibleRows { 0 };
};

// The ranking page of sub id 330: nine ranking tables on one page.
class CSpecialReportPageView11 : public CBasePageView {
    DECLARE_DYNCREATE(CSpecialReportPageView11)
public:
    CSpecialReportPageView11() = default;

    // The clicked table becomes the focused list.
    void SelectList(CDrawObj* pFocused, CDrawObj* pClicked);

    CDrawObj* m_pFocusedList { nullptr };
};
