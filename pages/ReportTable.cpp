/*
 * Builds and runs the table that shows a list of quotes: it picks columns from the shared
 * catalogue, fits rows to the window, hides columns by sideways scrolling and moves the selection.
 * A page sets the column set and options first, then calls CreateForView, or RebuildColumns after
 * a change. OnKeyDown tells the caller by its sign whether the selection moved or the list has to
 * act. Station replies arrive in OnLinkNotify, which offers them to the owning CReportPageView
 * before the base table handles them.
 */
#include "pages/ReportTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/QuoteColumns.h"
#include "link/VmTcp.h"
#include "market/CompositeFields.h"
#include "market/FrameConfig.h"
#include "market/SysControl.h"
#include "pages/ReportPageView.h"
#include "platform/core/Messages.h"

IMPLEMENT_DYNCREATE(CReportTable, CDrawTable)

namespace {

constexpr int kBigOrderField = 64;      // never shown beside inserted columns
constexpr int kInsertAfter = 4;         // inserted columns follow the fourth (name + three)

// Returns a copy, so callers can change flags or titles without touching the shared catalogue. The
// id is not checked here and must lie inside it.
CTableColumn CatalogueColumn(int id) { return *g_QuoteColumns.GetAt(id); }

}  // namespace

CReportTable::CReportTable(const RECT& rect) : CDrawTable(rect) {
    m_wFlags |= TABLE_HEADER | TABLE_HEADER_BAR | TABLE_SELECTABLE;
    m_bHighlight = 1;
}

// Fills the columns with the name first, then the ids of the chosen set in their order, with
// big-order or composite columns placed among them. The return value is the number of columns, 0
// when the catalogue is too short to hold the name.
int CReportTable::BuildColumns(std::vector<CTableColumn>& columns, const CodeItem* pList, int nCount) {
    columns.clear();
    // A set number outside the configured sets falls back to the first, and the member itself is
    // corrected.
    if (m_nColumnSet < 0 || m_nColumnSet >= g_HeaderDefs.GetSize()) m_nColumnSet = 0;
    // The smaller of the two counts bounds each id, so an id that passes can be read from the
    // catalogue.
    const int catalogue = std::min(g_QuoteColumnCount, g_QuoteColumns.GetSize());
    if (catalogue <= FIELD_NAME) return 0;
    CTableColumn name = CatalogueColumn(FIELD_NAME);
    // The two bits are cleared together when both are set; a name column with just one of them
    // keeps it.
    if ((name.m_wFlags & 0x80) && (name.m_wFlags & 0x800)) name.m_wFlags &= (WORD)~0x880;
    columns.push_back(name);

    const bool inserting = m_nColumnOptions & (REPORT_BIG_ORDER | REPORT_COMPOSITE);
    bool inserted = false;
    auto insert = [&] {
        inserted = true;
        if (m_nColumnOptions & REPORT_BIG_ORDER) {
            for (int i = 0; i < g_BigOrderColumns.GetSize(); ++i) {
                const int id = g_BigOrderColumns[i];
                if (id < catalogue) columns.push_back(CatalogueColumn(id));
            }
        }
        if (m_nColumnOptions & REPORT_COMPOSITE) {
            // The composite columns depend on the listed instruments: each one with a link
            // contributes its fields, up to the first empty field name.
            for (int i = 0; i < nCount && pList; ++i) {
                CompositeFieldLink* link = FindCompositeFieldLink(&pList[i]);
                if (!link) continue;
                for (const CompositeFieldDef& def : link->fields) {
                    if (!def.fieldName[0]) break;
                    const int id = def.fieldId;
                    // Instruments may share fields, so an id already among the columns is not
                    // added a second time.
                    if (std::any_of(columns.begin(), columns.end(), [id](const CTableColumn& c) { return c.m_nFieldId == id; }))
                        continue;
                    // A composite field borrows the layout of catalogue entry 0 and replaces its
                    // id and title.
                    CTableColumn c = CatalogueColumn(0);
                    c.m_nFieldId = id;
                    char title[sizeof c.m_szTitle] {};
                    const size_t len = strnlen(def.fieldName, sizeof def.fieldName);
                    // The title starts after the first nine bytes of the field name: 12 bytes
                    // leave 3, and nine or fewer leave it empty. The last byte of the buffer stays
                    // zero as the terminator.
                    if (len > 9) std::memcpy(title, def.fieldName + 9, std::min(len - 9, sizeof title - 1));
                    std::memcpy(c.m_szTitle, title, sizeof title);
                    columns.push_back(c);
                }
            }
        }
    };

    // A configuration without column sets shows the name column alone.
    const CString set = g_HeaderDefs.GetSize() > 0 ? g_HeaderDefs[m_nColumnSet] : CString();
    int pos = 0;
    // Tokenize sets pos to -1 when nothing is left, which ends the loop; an empty set therefore
    // adds nothing to the name column.
    for (CString token = set.Tokenize(" ,\t\r\n", pos); pos >= 0; token = set.Tokenize(" ,\t\r\n", pos)) {
        const int id = std::atoi(token);  // a token without digits reads as 0
        if (id < 0 || id >= catalogue) continue;
        if (inserting && id == kBigOrderField) continue;
        // For a set "5 7 9 12" the name, 5, 7 and 9 make four columns, so the inserted ones go in
        // before 12.
        if (inserting && !inserted && (int)columns.size() == kInsertAfter) insert();
        columns.push_back(CatalogueColumn(id));
    }
    return (int)columns.size();
}

// Reads m_nColumnSet and m_nColumnOptions, so both must be set before the call. pList is needed
// just to find composite fields.
int CReportTable::CreateForView(CBasePageView* pView, int nRowsPerPage, const CodeItem* pList, int nCount) {
    std::vector<CTableColumn> columns;
    BuildColumns(columns, pList, nCount);
    std::vector<CTableColumn> rows { CTableColumn::CTableColumnFromTitle(0, "", 0x400, 2, -1, 33) };
    rows[0].m_GridPen.lopnStyle = 5;
    CFont* pFont = pView ? pView->GetPageFont() : nullptr;
    const int result = Create(0, nRowsPerPage, 1, pFont ? (HFONT)*pFont : nullptr, LOGPEN { 6, { 1, 1 }, 6 }, columns,
                              rows, pView);
    // Comes after Create because the number of cells depends on the table's column count.
    SetRowsPerPage(nRowsPerPage);
    return result;
}

int CReportTable::RebuildColumns(CBasePageView* pView, int nRowsPerPage, const CodeItem* pList, int nCount) {
    m_Columns.DeleteAll();
    m_Rows.DeleteAll();
    // The new set may have fewer columns than were scrolled away, so scrolling starts over.
    m_nScrolledColumns = 0;
    return CreateForView(pView, nRowsPerPage, pList, nCount);
}

// The cell array grows but does not shrink: with 7 columns, going from 20 to 30 rows raises it
// from 140 to 210 cells, and going back to 20 leaves 210.
void CReportTable::SetRowsPerPage(int n) {
    if (n < 1) n = 1;
    if (CellCount() < n * m_nColumns) {
        m_Cells.SetSize(n * m_nColumns);
        ClearChangeStamps();
    }
    m_nRowsPerPage = n;
}

bool CReportTable::FitToClient(CBasePageView* pView, int32_t* pVisibleRows) {
    if (!pView || !pView->GetSafeHwnd()) return false;
    CRect client;
    pView->GetLogicalClientRect(&client);
    // A window this small, such as a minimized one, keeps the previous row count and position.
    if (client.Width() <= 9 || client.Height() <= 9) return false;
    const int rows = std::max(1, pView->GetVisibleLineCount(client.left, client.top, client.right, client.bottom));
    const bool changed = rows != *pVisibleRows;
    if (changed) {
        *pVisibleRows = rows;
        SetRowsPerPage(rows);
    }
    // Moves the table even when the row count is the same, since the width may have changed.
    MoveTo(&client, pView);
    return changed;
}

// Gives 0 for a column out of range; 0 is also a catalogue id, so the result alone does not show
// that the column was missing.
int CReportTable::GetColumnId(int nColumn) const {
    if (nColumn < 0 || nColumn >= m_nColumns || nColumn >= m_Columns.GetSize()) return 0;
    return m_Columns.GetAt(nColumn)->m_nFieldId;
}

bool CReportTable::HasColumn(int nFieldId) const {
    for (int c = 0; c < m_Columns.GetSize(); ++c)
        if (m_Columns.GetAt(c)->m_nFieldId == nFieldId) return true;
    return false;
}

// Returns 1 when the last used row is blank and otherwise minus the number of used rows, such as
// -12 for 12 rows. The page's HandleKey turns that back into a count to find the end of its
// window.
int CReportTable::LastRowBlankTest() const {
    CString text;
    GetCellText(std::max(m_nSelColumn, 0), m_nUsedRows - 1, text);
    // The table's own empty row holds no text at all.
    return text == " " || text.IsEmpty() ? 1 : -m_nUsedRows;
}

// Without flags the sort field becomes 0, while the column number is still stored.
void CReportTable::SetSort(BYTE nColumn, BYTE nFlags) {
    m_nSortColumn = nColumn;
    m_nSortField = nFlags ? nColumn : 0;
    m_nSortFlags = nFlags;
}

void CReportTable::SayEmpty(bool bEmpty) { m_strEmptyText = bEmpty ? "列表为空" : ""; }

// The empty-list text is painted after the base table, on the first row's strip, and only while no
// row is used. The font, background mode and text colour are put back afterwards.
void CReportTable::Draw(CDC* pDC, const RECT* pClip) {
    CDrawTable::Draw(pDC, pClip);
    if (m_nUsedRows > 0 || m_strEmptyText.IsEmpty()) return;
    CRect line = RowStrip(m_nFirstRow);
    if (line.IsRectEmpty()) return;
    line.left += 8;
    CFont* pOldFont = m_hFont ? pDC->SelectObject(CFont::FromHandle(m_hFont)) : nullptr;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldText = pDC->SetTextColor(GetColor(8));
    pDC->DrawText(m_strEmptyText, line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SetTextColor(crOldText);
    pDC->SetBkMode(nOldMode);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

int CReportTable::GetCellRect(int nColumn, int nRow, RECT* pRect) {
    // A column scrolled away reports success with an empty rectangle: after two steps that is
    // columns 1 and 2. Column 0 is excluded, so the name stays in view.
    if (nColumn > 0 && nColumn <= m_nScrolledColumns && nColumn < m_nColumns && nRow - m_nFirstRow >= 0
        && nRow - m_nFirstRow < m_nRowsPerPage) {
        *pRect = CRect();
        return 1;
    }
    return CDrawTable::GetCellRect(nColumn, nRow, pRect);
}

// The area starts right of the first column, which does not move when the others scroll.
void CReportTable::InvalidateScrolledArea(CBasePageView* pView) {
    CRect area = m_rcPosition;
    if (m_nColumns > 0) area.left += m_Columns.GetAt(0)->m_nWidth;
    RecalcLayout(m_rcOuter);
    InvalidateArea(area, pView);
}

void CReportTable::ScrollColumnsRight(CBasePageView* pView) {
    // At least one column besides the name must remain: ten columns allow at most eight steps from
    // this test.
    if (m_nColumns <= 1 || m_nScrolledColumns >= m_nColumns - 1) return;
    // The last column's right edge already inside the client area: nothing is hidden.
    CRect client;
    if (pView && pView->GetSafeHwnd()) pView->GetLogicalClientRect(&client);
    else client = m_rcPosition;
    CRect last;
    CDrawTable::GetCellRect(m_nColumns - 1, m_nFirstRow, &last);
    if (!last.IsRectEmpty() && last.right <= client.right) return;
    ++m_nScrolledColumns;
    InvalidateScrolledArea(pView);
}

void CReportTable::ScrollColumnsLeft(CBasePageView* pView) {
    if (m_nScrolledColumns <= 0) return;
    --m_nScrolledColumns;
    InvalidateScrolledArea(pView);
}

// Returns 1 when the selection was set, 0 when the key is left to the caller, and a negative row
// count when a move down met the end of a part-filled table.
int CReportTable::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) {
    UNUSED_ALWAYS(nFlags);
    if (CellCount() == 0 || m_nRowsPerPage <= 0 || m_nSelColumn < 0 || m_nSelRow < 0 || !(m_wFlags & TABLE_SELECTABLE))
        return 0;
    const int repeat = nRepCnt ? (int)nRepCnt : 1;
    int row;
    switch (nChar) {
    case VK_LEFT:
        if (m_nPages <= 1) return 0;
        // Without a previous page the row stays where it is, and the key still counts as taken.
        row = m_nSelRow - m_nRowsPerPage < 0 ? m_nSelRow : m_nSelRow - m_nRowsPerPage;
        break;
    case VK_UP:
        row = m_nSelRow - repeat;
        if (row < 0) return 0;
        break;
    case VK_RIGHT:
        if (m_nPages <= 1) return 0;
        row = m_nSelRow + m_nRowsPerPage;
        // Past the last used row, it wraps to the same line of the first page: with 20 rows per
        // page and 35 used, row 18 leads to 38 and back to 18.
        if (row >= m_nUsedRows) row %= m_nRowsPerPage;
        break;
    case VK_DOWN:
        row = m_nSelRow + repeat;
        // A full table returns 0 so that the page can scroll. A part-filled one returns 1 if its
        // last row is blank, which stops further empty rows, or else minus its used rows.
        if (row >= m_nUsedRows) return m_nUsedRows >= m_nRowsPerPage * m_nPages ? 0 : LastRowBlankTest();
        break;
    default:
        return 0;
    }
    // The old cell is invalidated before the selection changes, while its position is still known.
    InvalidateCell(m_nSelColumn, m_nSelRow, pView, FALSE);
    m_nSelColumn = 0;
    m_nSelRow = row;
    InvalidateCell(m_nSelColumn, m_nSelRow, pView, TRUE);
    return 1;
}

// nTo is the final position, because the column is taken out before it is put in: moving 0 to 2 in
// A B C D gives B C A D.
void CReportTable::MoveColumn(int nFrom, int nTo, CBasePageView* pView) {
    if (nFrom < 0 || nTo < 0 || nFrom >= m_nColumns || nTo >= m_nColumns || nFrom == nTo) return;
    std::vector<CTableColumn> columns;
    for (int c = 0; c < m_nColumns; ++c) columns.push_back(*m_Columns.GetAt(c));
    const CTableColumn moved = columns[(size_t)nFrom];
    columns.erase(columns.begin() + nFrom);
    columns.insert(columns.begin() + nTo, moved);
    // Cells move with their column in every row.
    const int rowCount = m_nColumns ? CellCount() / m_nColumns : 0;
    // Cells lie row by row, so column c of row r is at r * m_nColumns + c. The loop covers every
    // allocated row, not just the used ones.
    for (int r = 0; r < rowCount; ++r) {
        std::vector<CString> cells;
        for (int c = 0; c < m_nColumns; ++c) cells.push_back(m_Cells[r * m_nColumns + c]);
        const CString cell = cells[(size_t)nFrom];
        cells.erase(cells.begin() + nFrom);
        cells.insert(cells.begin() + nTo, cell);
        for (int c = 0; c < m_nColumns; ++c) m_Cells[r * m_nColumns + c] = cells[(size_t)c];
    }
    // The columns were copied above because the old objects are discarded here; new ones are added
    // in the new order.
    m_Columns.DeleteAll();
    for (const CTableColumn& c : columns) m_Columns.Add(new CTableColumn(c));
    ClearChangeStamps();
    RecalcLayout(m_rcOuter);
    Invalidate(pView);
}

// The page's replies come through its table: the page takes its own first, then the table.
void CReportTable::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    // The size is tested before the cast, so the longer structure is not read from a shorter
    // notification.
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return CDrawTable::OnLinkNotify(pNotify, pView);
    const auto* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (pData->event != VMN_DATA_COMPLETE || !pData->data || pData->total < (int)sizeof(RequestHeader))
        return CDrawTable::OnLinkNotify(pNotify, pView);
    auto* pPage = DYNAMIC_DOWNCAST(CReportPageView, pView);
    // A table of this class can sit on another kind of page, where replies go to the base table
    // alone.
    if (!pPage || pPage->m_pTable != this) return CDrawTable::OnLinkNotify(pNotify, pView);
    WORD type;
    // The reply type is the first two bytes of the data; the length test above guarantees they are
    // there.
    std::memcpy(&type, pData->data, sizeof type);
    // Exactly the two typed-code replies: a loose bit test would take other replies for them.
    if (type == 0x310 || type == 0x311) pPage->OnTypedCodeConfirmed(pData->data, pData->total);
    else pPage->OnQuoteListReply(pNotify);
    // The table is used again after the page's handler, so that handler must not destroy it.
    CDrawTable::OnLinkNotify(pNotify, pView);
}
