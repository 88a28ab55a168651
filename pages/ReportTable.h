#pragma once
// The quote table of the quote list and the single ranking page: one page of rows, the name
// column fixed while the others scroll sideways, columns from a column set of the quote column
// catalogue (with big-order and composite-field columns inserted on demand), the sort arrow of
// the page's sort column, and header columns dragged to a new place.
#include <vector>

#include "framework/DrawTable.h"

// The column set, the sort column and the options live here; the scrolled columns are the
// table's m_nScrolledColumns (columns 1 to it are out of sight, column 0 never scrolls).

class CReportPageView;

// Column options.
enum : BYTE {
    REPORT_BIG_ORDER = 0x01,
    REPORT_COMPOSITE = 0x02,
};

class CReportTable : public CDrawTable {
    DECLARE_DYNCREATE(CReportTable)
public:
    CReportTable() = default;
    explicit CReportTable(const RECT& rect);

    int16_t m_nColumnSet { 0 };
    BYTE m_nSortColumn { 0 };   // mirrors CDrawTable's sort field, set by the page
    BYTE m_nColumnOptions { 0 };
    CString m_strEmptyText;     // shown in the first row while the table has no rows

    void Draw(CDC* pDC, const RECT* pClip) override;
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) override;
    void MoveColumn(int nFrom, int nTo, CBasePageView* pView) override;
    int GetCellRect(int nColumn, int nRow, RECT* pRect) override;

    // The columns of the table's column set, with the insertions its options ask for; the
    // composite-field columns come from the list's items.
    int BuildColumns(std::vector<CTableColumn>& columns, const CodeItem* pList, int nCount);
    int CreateForView(CBasePageView* pView, int nRowsPerPage, const CodeItem* pList = nullptr, int nCount = 0);
    int RebuildColumns(CBasePageView* pView, int nRowsPerPage, const CodeItem* pList = nullptr, int nCount = 0);
    void SetRowsPerPage(int n);
    // Moves the table onto the page's client area (when it is wider and taller than 9 pixels),
    // with as many rows as fit there: true when that count changed (the page asks again).
    bool FitToClient(CBasePageView* pView, int32_t* pVisibleRows);
    int GetColumnId(int nColumn) const;
    bool HasColumn(int nFieldId) const;
    // 1 when the selected column's cell of the last row is a single blank, else minus the rows.
    int LastRowBlankTest() const;
    void ScrollColumnsRight(CBasePageView* pView);
    void ScrollColumnsLeft(CBasePageView* pView);
    void SetSort(BYTE nColumn, BYTE nFlags);
    // Whether the first row says that the page's list is empty.
    void SayEmpty(bool bEmpty);

private:
    void InvalidateScrolledArea(CBasePageView* pView);
};
