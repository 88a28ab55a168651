/*
 * Implements the table behind the quote displays: cell texts in one flat array, row and column
 * records that describe them, and on top layout, selection, keys and orders by double click.
 * Create copies the records, sizes the cells and lays the table out; SetCodes then swaps the
 * instruments, refreshes the values, lays out again and repaints. Cells run row by row, and
 * m_ChangeStamps runs parallel to them. Rows fill m_nPages page columns side by side,
 * m_nRowsPerPage in each. In a record m_nMinimum is the space needed and m_nWidth the space the
 * layout gave, a height for rows.
 */
#include "framework/DrawTable.h"

#include <algorithm>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/FrameServices.h"
#include "framework/QuickOrder.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Cursor.h"

IMPLEMENT_DYNCREATE(CDrawTable, CDrawObj)

int g_HighlightSeconds = 2;
// Changes of the two gaps that MoveTo adds to the minimums of a font-scaled table. It adds them on
// each call while they are non-zero, so they may stand only for one pass over the tables.
int g_RowGapDelta = 0;
int g_ColumnGapDelta = 0;

namespace {

// The low byte of a percent record: 0 to 100, anything larger counts as 0.
int Percentage(WORD flags) {
    const int p = flags & 0xFF;
    return p > 100 ? 0 : p;
}

bool IsPercent(WORD flags) { return (flags & TCF_PERCENT) != 0; }

// By value: the records are packed, so their fields cannot be bound to references.
int AtLeast(int value, int minimum) { return value < minimum ? minimum : value; }
bool IsAuto(WORD flags) { return !IsPercent(flags) && (flags & TCF_AUTO_WIDTH); }

// Compares the key bytes alone; items that differ only in index count as the same code.
bool SameCode(const CodeItem& a, const CodeItem& b) { return std::memcmp(&a.key, &b.key, sizeof a.key) == 0; }

}  // namespace

// ---- construction ----

CDrawTable::CDrawTable(const RECT& rect) : CDrawObj(rect) {}

CDrawTable::~CDrawTable() = default;

// With a window the view prepares the device context, so extents come out in the page's logical
// units. Without one a memory context for the screen stands in, which lets a table be built before
// its view has a window.
CDrawTable::CMeasureDC::CMeasureDC(CBasePageView* pView, HFONT hFont) {
    if (pView && pView->GetSafeHwnd()) {
        auto dc = std::make_unique<CClientDC>(pView);
        pView->OnPrepareDC(dc.get(), nullptr);
        m_pOwned = std::move(dc);
    } else {
        m_pOwned = std::make_unique<CDC>();
        m_pOwned->CreateCompatibleDC(nullptr);
    }
    m_pDC = m_pOwned.get();
    if (hFont) m_pOldFont = m_pDC->SelectObject(CFont::FromHandle(hFont));
}

CDrawTable::CMeasureDC::~CMeasureDC() {
    // The table's font must be out of the context before m_pOwned deletes it, which happens after
    // this body.
    if (m_pOldFont) m_pDC->SelectObject(m_pOldFont);
}

// Expects m_rcPosition to hold the target rectangle already, since both the row count and the
// first layout come from it.
int CDrawTable::Create(WORD wFlags, int nRowsPerPage, int nPages, HFONT hFont, const LOGPEN& pen,
                       const std::vector<CTableColumn>& columns, const std::vector<CTableColumn>& rows,
                       CBasePageView* pView) {
    // Adds to the flags the constructor set instead of replacing them.
    m_wFlags |= wFlags;
    m_nColumns = (int)columns.size();
    m_nRowsPerPage = nRowsPerPage;
    m_nPages = nPages < 1 ? 1 : nPages;
    m_hFont = hFont;
    m_Pen = pen;
    {
        // The scope releases the device context before the layout and repaint below.
        CMeasureDC dc(pView, m_hFont);
        CopyRecords(dc.Get(), columns, rows);
    }
    if (rows.size() > 1) {
        m_wFlags |= TABLE_ROW_RECORDS;
        // Rounds up so that the last page takes the shorter part: 5 rows on 2 pages give 3 per
        // page.
        m_nRowsPerPage = ((int)rows.size() + m_nPages - 1) / m_nPages;
    }
    const int rowHeight = m_Rows.GetAt(0)->m_nWidth;
    // Rows that share one record are counted by height instead: a table 305 high with rows of 20
    // gets 15.
    if (!(m_wFlags & TABLE_ROW_RECORDS) && rowHeight > 0) m_nRowsPerPage = m_rcPosition.Height() / rowHeight;
    if (m_nRowsPerPage < 1) m_nRowsPerPage = 1;
    m_nHeaderHeight = (m_wFlags & TABLE_HEADER) ? rowHeight : 0;
    ResizeCells();
    // MoveTo does the layout. It gets a copy of the rectangle because it changes m_rcPosition
    // itself.
    const CRect position = m_rcPosition;
    MoveTo(&position, pView);
    return 1;
}

// Replaces all records with copies owned by the table and raises sizes that are too small for the
// font. A font-scaled table takes its row minimum from the font in any case; another table changes
// only rows lower than the text.
void CDrawTable::CopyRecords(CDC* pDC, const std::vector<CTableColumn>& columns,
                             const std::vector<CTableColumn>& rows) {
    m_Columns.DeleteAll();
    m_Rows.DeleteAll();
    TEXTMETRIC tm {};
    pDC->GetTextMetrics(&tm);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading;

    m_nLabelWidth = 0;
    // A table serves any number of rows from one record; one is made when none is given.
    const std::vector<CTableColumn> oneRow(1);
    for (const CTableColumn& source : rows.empty() ? oneRow : rows) {
        auto* row = new CTableColumn(source);
        const int titleWidth = pDC->GetTextExtent(row->m_szTitle, (int)strnlen(row->m_szTitle, sizeof row->m_szTitle)).cx;
        if (m_bFontScaled) {
            row->m_nMinimum = lineHeight + g_RowGap;
            if (row->m_nWidth < row->m_nMinimum) row->m_nWidth = row->m_nMinimum;
        } else if (row->m_nWidth < tm.tmHeight) {
            row->m_nWidth = row->m_nMinimum = lineHeight;
        }
        // A transposed table shows the row titles as labels, so the widest one sets the label
        // space on each page column.
        if ((m_wFlags & TABLE_TRANSPOSED) && titleWidth > m_nLabelWidth) m_nLabelWidth = titleWidth;
        m_Rows.Add(row);
    }

    for (const CTableColumn& source : columns) {
        auto* column = new CTableColumn(source);
        // Measured with the sort arrow, so the title of the sorted column still fits.
        int measured = pDC->GetTextExtent(ColumnTitle(*column)).cx;
        if (m_bFontScaled) measured += tm.tmAveCharWidth + g_ColumnGap;
        if (measured > column->m_nWidth) column->m_nWidth = column->m_nMinimum = measured + 1;
        m_Columns.Add(column);
    }
}

// The length is bounded by the array because a title may fill it without a terminator. A sort
// field of 0 means unsorted; otherwise bit 0x02 selects the up arrow.
CString CDrawTable::ColumnTitle(const CTableColumn& column) const {
    CString title;
    if (m_nSortField && column.m_nFieldId == m_nSortField) title = (m_nSortFlags & 0x02) ? "↑" : "↓";
    title += CString(column.m_szTitle, (int)strnlen(column.m_szTitle, sizeof column.m_szTitle));
    return title;
}

// Bit 1 of the mask turns on the lines of the rows, bit 2 those of the columns. A line that is off
// gets a null pen.
void CDrawTable::SetGridLines(int nMask) {
    const LOGPEN solid { PS_SOLID, { 1, 1 }, 97 };
    const LOGPEN none { PS_NULL, { 1, 1 }, 97 };
    for (int i = 0; i < m_Rows.GetSize(); ++i) m_Rows.GetAt(i)->m_GridPen = (nMask & 1) ? solid : none;
    for (int i = 0; i < m_Columns.GetSize(); ++i) m_Columns.GetAt(i)->m_GridPen = (nMask & 2) ? solid : none;
}

// ---- cells ----

int CDrawTable::CellIndex(int nColumn, int nRow) const {
    if (nColumn < 0 || nRow < 0 || nColumn >= m_nColumns) return -1;
    // Computed in 64 bits so that a huge row number cannot wrap into the valid range. With 5
    // columns, column 2 of row 3 is 2 + 3 * 5 = 17.
    const int64_t index = (int64_t)nColumn + (int64_t)nRow * m_nColumns;
    return index < CellCount() ? (int)index : -1;
}

CPoint CDrawTable::SplitCellIndex(int nIndex) const {
    if (nIndex < 0 || nIndex > CellCount() || m_nColumns <= 0) return CPoint(-1, -1);
    // The inverse of CellIndex: with 5 columns, 17 gives column 2 and row 3.
    return CPoint(nIndex % m_nColumns, nIndex / m_nColumns);
}

CTableColumn* CDrawTable::CellRecord(int nColumn, int nRow) const {
    // The field id, format flags and text look of a cell come from its row in a transposed table,
    // else from its column.
    return (m_wFlags & TABLE_TRANSPOSED) ? m_Rows.GetAt(nRow) : m_Columns.GetAt(nColumn);
}

// Adds the space for marks to the text: a 4-character text 28 wide with a kept sign needs 28 + 7 +
// 2 = 37. The arrow adds 9, the sign marker a square as wide as the text is high. Drawing and
// measuring both rely on LookOfCell for the text itself.
int CDrawTable::MeasureCellText(CDC* pDC, const CTableColumn& record, const char* pszText) {
    const CellLook look = LookOfCell(pszText, record);
    const CSize extent = pDC->GetTextExtent(look.full);
    int width = extent.cx;
    // A kept sign is drawn too: one average character more.
    const int length = (int)strlen(pszText);
    if ((record.m_wFlags & TCF_KEEP_SIGN) && length > 0) width += width / length;
    if (record.m_wFlags & TCF_ARROW_MARK) width += 9;
    if (record.m_wFlags & TCF_SIGN_MARKER) width += extent.cy;
    width += 2;
    if (m_bFontScaled) width += g_ColumnGap;
    return width;
}

int CDrawTable::SetCellText(int nColumn, int nRow, const char* pszText, CDC* pDC, int nNoStamp) {
    return StoreCellText(nColumn, nRow, pszText, pDC, nNoStamp, true);
}

// Stores a text and returns 1 when it raised the column's minimum; the caller must then lay out
// again, as the widths are not touched here. Without a device context nothing is measured and no
// column grows.
int CDrawTable::StoreCellText(int nColumn, int nRow, const char* pszText, CDC* pDC, int nNoStamp, bool bNoteCell) {
    const int index = CellIndex(nColumn, nRow);
    if (index < 0) return 0;
    const CTableColumn* record = CellRecord(nColumn, nRow);
    const int width = record && pDC ? MeasureCellText(pDC, *record, pszText) : 0;
    m_Cells[index] = pszText;
    // The text is kept even for a column that is not shown, but it must not change the layout or
    // the repaint area.
    if (!record || (m_bShownOnly && !TakesPlace(record))) return 0;

    int grew = 0;
    CTableColumn* column = m_Columns.GetAt(nColumn);
    // Without a header or names, only an auto column follows its texts; others keep the minimum
    // they were made with.
    if (column && ((m_wFlags & TABLE_HEADER) || (m_nOptions & TABLE_OPT_NAMES) || IsAuto(column->m_wFlags)) &&
        width > column->m_nMinimum) {
        column->m_nMinimum = width;
        grew = 1;
    }
    // A stamp of 0 means no value yet, 1 a value without highlight, and a larger number the time
    // of the change. A caller passing 1 for nNoStamp leaves the stamp as it is.
    if (m_bHighlight && nNoStamp != 1 && index < (int)m_ChangeStamps.size()) {
        // A first value never flashes.
        m_ChangeStamps[(size_t)index] = m_ChangeStamps[(size_t)index] ? (DWORD)g_CurTimeT : 1;
    }
    if (bNoteCell) GetCellRect(nColumn, nRow, m_rcInvalid);
    return grew;
}

void CDrawTable::GetCellText(int nColumn, int nRow, CString& text) const {
    const int index = CellIndex(nColumn, nRow);
    if (index >= 0) text = m_Cells[index];
}

void CDrawTable::AddRows(int n) {
    if (n <= 0 || m_nColumns <= 0) return;
    // Existing texts stay. The stamps are rebuilt to the new size, which ends running highlights.
    m_Cells.SetSize(CellCount() + n * m_nColumns);
    ClearChangeStamps();
}

void CDrawTable::ResizeCells() {
    m_Cells.SetSize(m_nRowsPerPage * m_nPages * m_nColumns);
    ClearChangeStamps();
}

void CDrawTable::ClearChangeStamps() {
    m_ChangeStamps.assign((size_t)CellCount(), 0);
}

int CDrawTable::GetCellRect(int nColumn, int nRow, RECT* pRect) { return CellRect(nColumn, nRow, pRect, nullptr); }

bool CDrawTable::ColumnInRow(int nColumn) const {
    // Scrolled columns are out of sight; the first column never scrolls.
    return !(nColumn > 0 && nColumn <= m_nScrolledColumns) && TakesPlace(m_Columns.GetAt(nColumn));
}

// Adds up the offsets once, so that CellRect need not sum them again for every cell. They hold
// only until the next layout or change of scrolled columns.
void CDrawTable::MeasureCellOffsets(CellOffsets* pOffsets) const {
    pOffsets->columns.assign((size_t)std::max(0, m_nColumns), 0);
    for (int c = 0, left = 0; c < m_nColumns; ++c) {
        pOffsets->columns[(size_t)c] = left;
        if (ColumnInRow(c)) left += m_Columns.GetAt(c)->m_nWidth;
    }
    const int rows = m_nRowsPerPage > 0 ? m_nPages * m_nRowsPerPage : 0;
    pOffsets->rows.assign((size_t)rows, 0);
    for (int k = 0, top = 0; k < rows; ++k) {
        // Each page column starts again at the top.
        if (k % m_nRowsPerPage == 0) top = 0;
        pOffsets->rows[(size_t)k] = top;
        top += m_Rows.GetAt(k)->m_nWidth;
    }
}

// Returns 0 and an empty rectangle for a cell that is scrolled away or outside the pages. With 20
// rows per page and no scrolling, row 25 falls on page 1 as row 5. The offsets, when given,
// replace the two loops and lead to the same place.
int CDrawTable::CellRect(int nColumn, int nRow, RECT* pRect, const CellOffsets* pOffsets) const {
    *pRect = CRect();
    const int r = nRow - m_nFirstRow;
    if (m_Rows.GetSize() == 0 || nColumn < 0 || r < 0 || nColumn >= m_nColumns || m_nRowsPerPage <= 0 || r >= m_nPages * m_nRowsPerPage)
        return 0;
    if (nColumn > 0 && nColumn <= m_nScrolledColumns) return 0;
    CRect rect = ApplyMargins(m_rcPosition);
    const int page = r / m_nRowsPerPage;
    const int rowInPage = r % m_nRowsPerPage;
    if (pOffsets) {
        rect.left += pOffsets->columns[(size_t)nColumn];
        rect.top += pOffsets->rows[(size_t)r];
    } else {
        for (int c = 0; c < nColumn; ++c)
            if (ColumnInRow(c)) rect.left += m_Columns.GetAt(c)->m_nWidth;
        for (int k = page * m_nRowsPerPage; k < page * m_nRowsPerPage + rowInPage; ++k) rect.top += m_Rows.GetAt(k)->m_nWidth;
    }
    // ApplyMargins gave the first page column; the others follow at equal steps.
    rect.left += page * (m_rcPosition.Width() / m_nPages);
    rect.right = rect.left + m_Columns.GetAt(nColumn)->m_nWidth;
    rect.bottom = rect.top + m_Rows.GetAt(page * m_nRowsPerPage + rowInPage)->m_nWidth;
    *pRect = rect;
    AdjustCellRect(nColumn, nRow, pRect);
    return 1;
}

// A hook for subclasses that shift or trim a cell; the plain table leaves the rectangle alone.
void CDrawTable::AdjustCellRect(int, int, RECT*) const {}

int CDrawTable::GetCellRectByIndex(int nIndex, RECT* pRect) {
    if (nIndex < 0 || nIndex >= CellCount()) {
        *pRect = CRect();
        return 0;
    }
    const CPoint cr = SplitCellIndex(nIndex);
    return GetCellRect(cr.x, cr.y, pRect);
}

// ---- codes and rows ----

void CDrawTable::SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) {
    // The order matters: the list empties the cells, Refresh fills them and may raise minimums,
    // and only then can the layout give the columns their final widths.
    SetCodeList(pCodes, nCount, pView);
    Refresh(pView);
    RecalcLayout(m_rcOuter);
    InvalidateArea(m_rcOuter, pView);
}

void CDrawTable::SetCodeList(const CodeItem* pCodes, int nCount, CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    // A null list or a negative count empties the table.
    if (nCount < 0 || !pCodes) nCount = 0;
    // The old list is kept for RowMoves, which compares the two. PressStillOn relies on that
    // record to refuse an order on a row that has moved.
    const std::vector<CodeItem> before = std::move(m_Codes);
    m_Codes.assign(pCodes, pCodes + nCount);
    m_RowMoves.Note(before, m_Codes, SameCode, ::GetTickCount());
    m_QuoteStamps.assign((size_t)nCount, 0);
    const int keep = std::min(CellCount(), m_nRowsPerPage * m_nPages * m_nColumns);
    m_Cells.SetSize(m_nRowsPerPage * m_nPages * m_nColumns);
    // Cells added by the resize are empty already; only those that were there before need
    // clearing, or the old instrument's values would show.
    for (int i = 0; i < keep; ++i) m_Cells[i].Empty();
    ClearChangeStamps();
    if (!(m_wFlags & TABLE_HEADER) && !(m_nOptions & TABLE_OPT_NAMES)) return;
    const int rows = std::min(nCount, m_nRowsPerPage * m_nPages);
    for (int i = 0; i < rows; ++i) WriteRowName(i);
}

// Does nothing without a name column; an unknown instrument leaves its cell blank.
void CDrawTable::WriteRowName(int nRow) {
    int nameColumn = -1;
    for (int c = 0; c < m_nColumns && nameColumn < 0; ++c)
        if (m_Columns.GetAt(c)->m_nFieldId == FIELD_NAME) nameColumn = c;
    if (nameColumn < 0 || nRow < 0 || nRow >= GetCodeCount()) return;
    const InstrumentRecord* record = FindInstrument(&m_Codes[(size_t)nRow], true);
    if (!record) return;
    const std::string name = platform::GbkCut(GetInstrumentDisplayName(record), 30);
    CString text;
    // With a header the name is set in by a space, or, when sorted, led by its rank in four
    // places: row 0 gives "   1 " and the name.
    if (!(m_wFlags & TABLE_HEADER)) text = name.c_str();
    else if (m_nSortField) text.Format("%4d %s", nRow + 1, name.c_str());
    else text.Format(" %s", name.c_str());
    const int index = CellIndex(nameColumn, nRow);
    if (index >= 0) m_Cells[index] = text;
}

// Replaces the instrument of one row. Returns 0 when done or when nSkip is set, -1 when the row or
// the code is not valid.
int CDrawTable::SetRowCode(const CodeItem* pCode, int nRow, CBasePageView* pView, int nSkip) {
    if (nSkip) return 0;
    if (!pCode || (nRow & 0x8000) || nRow < 0 || nRow >= GetCodeCount()) return -1;
    CodeItem code = *pCode;
    // Looked up in a copy before anything is stored, so an unknown code leaves the row as it was.
    if (!FindInstrument(&code, true)) return -1;
    // Another code on the row moves it; the rest stand.
    if (!SameCode(m_Codes[(size_t)nRow], code)) m_RowMoves.Count(::GetTickCount());
    m_Codes[(size_t)nRow] = code;
    // The old stamp belongs to the previous instrument's quote and must not hold for the new one.
    m_QuoteStamps[(size_t)nRow] = 0;
    for (int c = 0; c < m_nColumns; ++c) {
        const int index = CellIndex(c, nRow);
        if (index >= 0) m_Cells[index].Empty();
    }
    if ((m_wFlags & TABLE_HEADER) || (m_nOptions & TABLE_OPT_NAMES)) WriteRowName(nRow);
    Refresh(pView);
    Invalidate(pView);
    return 0;
}

void CDrawTable::AppendEmptyRow(CBasePageView* pView) {
    m_Codes.push_back(CodeItem {});
    m_QuoteStamps.push_back(0);
    // Cells are added only when the new row has none; a spare row from an earlier layout is used
    // as it is.
    if (CellIndex(0, m_nUsedRows) < 0) AddRows(1);
    for (int c = 0; c < m_nColumns; ++c) {
        const int index = CellIndex(c, m_nUsedRows);
        if (index >= 0) m_Cells[index].Empty();
    }
    ++m_nUsedRows;
    ++m_nSelRow;
    Invalidate(pView);
}

// ---- layout ----

int CDrawTable::MoveTo(const RECT* pRect, CBasePageView* pView) {
    // The gaps go into the minimums, not the widths, because the layout below derives the widths
    // from them.
    if (m_bFontScaled && (g_RowGapDelta || g_ColumnGapDelta)) {
        for (int i = 0; i < m_Rows.GetSize(); ++i) m_Rows.GetAt(i)->m_nMinimum += g_RowGapDelta;
        for (int i = 0; i < m_Columns.GetSize(); ++i) m_Columns.GetAt(i)->m_nMinimum += g_ColumnGapDelta;
        if (m_wFlags & TABLE_HEADER) m_nHeaderHeight = m_Rows.GetAt(0)->m_nMinimum;
    }
    const CRect rect(pRect);
    // m_rcOuter keeps the space offered and m_rcPosition the space used, so a later layout can
    // start from the full offer again.
    m_rcOuter = rect;
    const CRect laid = LaidOutRect(rect);
    const CRect moved(rect.left, rect.top, rect.left + laid.Width(), rect.top + laid.Height());
    // The base returns 0 when the used rectangle is unchanged, though the columns inside it may
    // have been laid out anew.
    return CDrawObj::MoveTo(&moved, pView);
}

// The same layout as MoveTo but without repaint, size check or gap changes; callers repaint by
// themselves.
void CDrawTable::RecalcLayout(const RECT& rect) {
    const CRect r(rect);
    m_rcOuter = r;
    const CRect laid = LaidOutRect(r);
    m_rcPosition.SetRect(r.left, r.top, r.left + laid.Width(), r.top + laid.Height());
}

CRect CDrawTable::LaidOutRect(const CRect& rect) {
    if (m_Rows.GetSize() == 0) return rect;  // not created yet
    // The cells are laid out in the space of one page column without borders, header and labels;
    // afterwards the margins go back around the size the cells took.
    const CRect content = ApplyMargins(rect);
    CSize size(std::max(0, content.Width()), std::max(0, content.Height()));
    LayoutCells(&size);
    return ExpandByMargins(CRect(content.left, content.top, content.left + size.cx, content.top + size.cy));
}

// Cuts the outer rectangle down to the cells of the first page column. With 1-wide borders left
// and right, 2 pages and labels of 20, a width of 202 becomes 200, then 100 - 1 = 99, then 99 - 21
// = 78.
CRect CDrawTable::ApplyMargins(const RECT& rect) const {
    CRect r(rect);
    const int bx = m_Pen.lopnWidth.x, by = m_Pen.lopnWidth.y;
    if (m_wFlags & TABLE_BORDER_LEFT) r.left += bx;
    if (m_wFlags & TABLE_BORDER_TOP) r.top += by;
    if (m_wFlags & TABLE_BORDER_RIGHT) r.right -= bx;
    if (m_wFlags & TABLE_BORDER_BOTTOM) r.bottom -= by;
    if (m_wFlags & TABLE_HEADER) r.top += by + m_nHeaderHeight;
    r.right = r.left + (r.right - r.left) / m_nPages - bx;  // one page column
    // Taken off after the division because each page column has labels of its own.
    if (m_wFlags & TABLE_TRANSPOSED) r.left += m_nLabelWidth + bx;
    return r;
}

// Undoes ApplyMargins step by step in reverse order: 78 becomes 99, then (99 + 1) * 2 = 200, then
// 202. A change in one of the two methods needs its counterpart in the other.
CRect CDrawTable::ExpandByMargins(const RECT& rect) const {
    CRect r(rect);
    const int bx = m_Pen.lopnWidth.x, by = m_Pen.lopnWidth.y;
    if (m_wFlags & TABLE_TRANSPOSED) r.left -= m_nLabelWidth + bx;
    r.right = r.left + (r.right - r.left + bx) * m_nPages;
    if (m_wFlags & TABLE_HEADER) r.top -= by + m_nHeaderHeight;
    if (m_wFlags & TABLE_BORDER_BOTTOM) r.bottom += by;
    if (m_wFlags & TABLE_BORDER_RIGHT) r.right += bx;
    if (m_wFlags & TABLE_BORDER_TOP) r.top -= by;
    if (m_wFlags & TABLE_BORDER_LEFT) r.left -= bx;
    return r;
}

void CDrawTable::LayoutCells(SIZE* pSize) {
    if (m_Rows.GetSize() == 0) return;
    // Rows come first, since LayoutColumns derives its limit from the height of the first row.
    LayoutRows(pSize);
    LayoutColumns(pSize);
}

// On entry the size holds the height on offer, on return the height used. The result can be larger
// than the offer when the minimums do not fit.
void CDrawTable::LayoutRows(SIZE* pSize) {
    const int height = pSize->cy;
    if (m_Rows.GetSize() == 1) {
        CTableColumn* row = m_Rows.GetAt(0);
        if (!(m_wFlags & TABLE_ROW_RECORDS)) {
            // At least one row per page, even when the height is less than a row.
            const int rows = row->m_nWidth > 0 ? std::max(1, height / row->m_nWidth) : 1;
            // The cell array holds every row of every page; growing again reuses what it has.
            const int capacity = m_nColumns > 0 ? CellCount() / m_nColumns : 0;
            if (rows * m_nPages > capacity) AddRows(rows * m_nPages - capacity);
            m_nRowsPerPage = rows;
        } else if (IsPercent(row->m_wFlags) && m_nRowsPerPage > 0) {
            row->m_nWidth = AtLeast(height / m_nRowsPerPage, row->m_nMinimum);
        }
        pSize->cy = row->m_nWidth * m_nRowsPerPage;
        return;
    }
    int tallest = 0;
    for (int page = 0; page < m_nPages; ++page) {
        int sum = 0;
        CTableColumn* fill = nullptr;
        // Each page column is laid out by itself, and the tallest one sets the height of the
        // table.
        for (int k = page * m_nRowsPerPage; k < (page + 1) * m_nRowsPerPage && k < m_Rows.GetSize(); ++k) {
            CTableColumn* row = m_Rows.GetAt(k);
            // The fill row waits until the others are summed and then takes what is left, but not
            // less than its minimum.
            if (row->m_wFlags & TCF_FILL) {
                fill = row;
                continue;
            }
            // 25 percent of a height of 400 gives 100, unless the minimum is larger.
            if (IsPercent(row->m_wFlags)) row->m_nWidth = AtLeast(Percentage(row->m_wFlags) * height / 100, row->m_nMinimum);
            else if (row->m_wFlags & TCF_EQUAL_SHARE) row->m_nWidth = AtLeast(height / m_nRowsPerPage, row->m_nMinimum);
            sum += row->m_nWidth;
        }
        if (fill) {
            fill->m_nWidth = AtLeast(height - sum, fill->m_nMinimum);
            sum += fill->m_nWidth;
        }
        tallest = std::max(tallest, sum);
    }
    pSize->cy = tallest;
}

// On entry the size holds the width on offer for one page column. Each shown column starts from
// its minimum and may then grow by percentage, equal share, auto extra or as the fill column.
void CDrawTable::LayoutColumns(SIZE* pSize) {
    const int width = pSize->cx;
    // Caps the stretching at four row heights, so a few columns are not pulled across a wide page.
    const int limit = 4 * m_Rows.GetAt(0)->m_nWidth;
    int shown = 0;
    for (int c = 0; c < m_nColumns; ++c) shown += TakesPlace(m_Columns.GetAt(c));

    // The shown columns from the first auto one on share the width the others leave.
    int autoExtra = 0;
    // The test on the last column also guarantees that the search for the first auto column below
    // ends.
    if (m_nColumns >= 2 && IsAuto(m_Columns.GetAt(m_nColumns - 1)->m_wFlags)) {
        int firstAuto = 0;
        while (!IsAuto(m_Columns.GetAt(firstAuto)->m_wFlags)) ++firstAuto;
        int sum = 0, count = 0;
        for (int c = 0; c < m_nColumns; ++c) {
            const CTableColumn* column = m_Columns.GetAt(c);
            if (!TakesPlace(column)) continue;
            sum += column->m_nMinimum;
            if (c >= firstAuto) ++count;
        }
        // With 600 on offer, minimums of 400 and 4 columns counted, each extra is 50; a row height
        // of 20 would cap it at 80.
        if (count && sum < width) autoExtra = std::min((width - sum) / count, limit);
    }

    int sum = 0;
    CTableColumn* fill = nullptr;
    for (int c = 0; c < m_nColumns; ++c) {
        CTableColumn* column = m_Columns.GetAt(c);
        if (!TakesPlace(column)) continue;  // takes no place
        const WORD flags = column->m_wFlags;
        column->m_nWidth = column->m_nMinimum;
        if (IsPercent(flags)) {
            column->m_nWidth = AtLeast(Percentage(flags) * width / 100, column->m_nMinimum);
        } else if ((flags & TCF_EQUAL_SHARE) && IsAuto(flags)) {
            // Column 0 keeps its minimum even when it is an auto column.
            if (c > 0) column->m_nWidth = column->m_nMinimum + autoExtra;
        } else if (flags & TCF_EQUAL_SHARE) {
            column->m_nWidth = AtLeast(width / std::max(1, shown), column->m_nMinimum);
        }
        if (flags & TCF_FILL) fill = column;
        else sum += column->m_nWidth;
    }

    const int rest = std::max(0, width - sum);
    int extra = 0;
    if (fill) {
        fill->m_nWidth = AtLeast(rest, fill->m_nMinimum);
        extra = fill->m_nWidth;
    } else if ((m_wFlags & TABLE_HEADER) && (m_wFlags & TABLE_HEADER_BAR) && rest > 0 && rest < limit && shown > 0) {
        // Hands out the odd units from the left: 11 units over 4 columns give 3, 3, 3 and 2.
        int left = rest % shown;
        for (int c = 0; c < m_nColumns; ++c) {
            CTableColumn* column = m_Columns.GetAt(c);
            if (!TakesPlace(column)) continue;
            column->m_nWidth += rest / shown + (left > 0 ? 1 : 0);
            if (left > 0) --left;
        }
        extra = rest;
    }
    // With m_bShownOnly the width on offer is reported back unchanged, whatever the columns took.
    if (!m_bShownOnly) pSize->cx = sum + extra;
}

// Starts every minimum afresh from the font and titles, which is how columns become narrower
// again; StoreCellText only raises them. The table's rectangle is not updated here, so a layout
// has to follow.
void CDrawTable::AutoSize(CBasePageView* pView) {
    if (m_Rows.GetSize() == 0) return;
    CMeasureDC measure(pView, m_hFont);
    CDC* pDC = measure.Get();
    TEXTMETRIC tm {};
    pDC->GetTextMetrics(&tm);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading + (m_bFontScaled ? g_RowGap : 0);
    for (int i = 0; i < m_Rows.GetSize(); ++i) m_Rows.GetAt(i)->m_nWidth = m_Rows.GetAt(i)->m_nMinimum = lineHeight;
    m_nHeaderHeight = (m_wFlags & TABLE_HEADER) ? m_Rows.GetAt(0)->m_nWidth : 0;
    for (int c = 0; c < m_nColumns; ++c) {
        CTableColumn* column = m_Columns.GetAt(c);
        if (m_bShownOnly && !TakesPlace(column)) continue;
        int width = pDC->GetTextExtent(ColumnTitle(*column)).cx + 2;
        if (m_bFontScaled) width += tm.tmAveCharWidth + g_ColumnGap;
        column->m_nWidth = column->m_nMinimum = width;
    }
    for (int i = 0; i < CellCount(); ++i) {
        if (m_Cells[i].IsEmpty()) continue;
        const CPoint cr = SplitCellIndex(i);
        const CTableColumn* record = CellRecord(cr.x, cr.y);
        CTableColumn* column = m_Columns.GetAt(cr.x);
        if (m_bShownOnly && !TakesPlace(record)) continue;
        // Without a header only auto columns are fitted to their texts, the others to their
        // titles.
        if (!(m_wFlags & TABLE_HEADER) && !IsAuto(column->m_wFlags)) continue;
        const int width = MeasureCellText(pDC, *record, m_Cells[i]);
        if (width > column->m_nMinimum) column->m_nMinimum = column->m_nWidth = width;
    }
}

void CDrawTable::ScrollTo(CBasePageView* pView, int nFirstColumn, int nFirstRow) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    m_nFirstColumn = std::clamp(nFirstColumn, 0, std::max(0, m_nColumns));
    m_nFirstRow = std::clamp(nFirstRow, 0, std::max(0, m_nUsedRows));
    Invalidate(pView);
}

// ---- selection and input ----

int CDrawTable::IsRowVisible(int nRow) const {
    return nRow >= m_nFirstRow && nRow < m_nFirstRow + m_nPages * m_nRowsPerPage;
}

// The first column with a rectangle supplies the top and bottom of the row; if no column has one,
// the result is empty.
CRect CDrawTable::RowStrip(int nRow) {
    CRect cell;
    int first = 0;
    while (first < m_nColumns && !GetCellRect(first, nRow, cell)) ++first;
    if (first >= m_nColumns) return CRect();
    // The whole page column and the selection bar below the row.
    const int pageWidth = m_rcPosition.Width() / m_nPages;
    const int page = (nRow - m_nFirstRow) / m_nRowsPerPage;
    const int left = m_rcPosition.left + page * pageWidth;
    return CRect(left, cell.top, left + pageWidth, cell.bottom + 2);
}

void CDrawTable::InvalidateArea(const RECT& rect, CBasePageView* pView) {
    m_rcInvalid = rect;
    if (pView) pView->InvalidateObject(this);
}

// A selection marks the whole row, so the column is ignored and the row's strip is repainted. Rows
// out of sight are skipped.
void CDrawTable::InvalidateCell(int nColumn, int nRow, CBasePageView* pView, BOOL bScroll) {
    UNUSED_ALWAYS(nColumn);
    if (nRow < 0 || !IsRowVisible(nRow)) return;
    const CRect strip = RowStrip(nRow);
    if (strip.IsRectEmpty()) return;
    InvalidateArea(strip, pView);
    if (bScroll && pView && pView->GetSafeHwnd()) pView->ScrollToShow(strip.left, strip.top, strip.right, strip.bottom);
}

// An index out of range, or a table that cannot be selected, clears the selection and returns -1.
int CDrawTable::SelectCellByIndex(int nIndex, CBasePageView* pView) {
    if (!(m_wFlags & TABLE_SELECTABLE) || nIndex < 0 || nIndex >= CellCount()) {
        m_nSelColumn = m_nSelRow = -1;
        return -1;
    }
    const CPoint cr = SplitCellIndex(nIndex);
    // The old row must be repainted before the members change, or its selection bar would stay on
    // screen.
    InvalidateCell(m_nSelColumn, m_nSelRow, pView, FALSE);
    m_nSelColumn = cr.x;
    m_nSelRow = cr.y;
    InvalidateCell(m_nSelColumn, m_nSelRow, pView, FALSE);
    return nIndex;
}

int CDrawTable::SelectCell(int nColumn, int nRow, CBasePageView* pView) {
    return SelectCellByIndex(CellIndex(nColumn, nRow), pView);
}

// Returns the cell index, -2 for a cell below the last used row and -1 when no cell is hit.
int CDrawTable::CellAt(int x, int y) {
    int count = CellCount();
    // A font-scaled table searches its used rows only, so a point below them ends as -1 here.
    if (m_bFontScaled) count = std::min(count, m_nUsedRows * m_nColumns);
    const CPoint pt(x, y);
    const int start = std::max(0, CellIndex(0, m_nFirstRow));
    for (int i = start; i < count; ++i) {
        CRect cell;
        if (!GetCellRectByIndex(i, cell) || !cell.PtInRect(pt)) continue;
        return SplitCellIndex(i).y < m_nUsedRows ? i : -2;
    }
    return -1;
}

// A cell hit is its index plus 1, so that 0 can mean nothing. A price cell returns the bare index
// with TABLE_HIT_TRADE, and a header title its column with TABLE_HIT_HEADER; callers must decode
// each form differently.
int CDrawTable::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    if (!(m_wFlags & TABLE_SELECTABLE) && !((nFlags & 0x80) && m_nKind == DRAWKIND_SIDE_STRIP)) return 0;
    const CPoint pt(x, y);
    if (const int i = CellAt(x, y); i != -1) {
        // Below the last row there is nothing to hit.
        if (i < 0) return 0;
        const CPoint cr = SplitCellIndex(i);
        // When the low byte of the flags is set, the hit test itself moves the selection to the
        // row under the point.
        if ((nFlags & 0xFF) && cr.y != m_nSelRow) {
            InvalidateCell(m_nSelColumn, m_nSelRow, pView, FALSE);
            m_nSelColumn = cr.x;
            m_nSelRow = cr.y;
            InvalidateCell(m_nSelColumn, m_nSelRow, pView, FALSE);
        }
        const int field = m_Columns.GetAt(cr.x)->m_nFieldId;
        if (field == FIELD_BUY_PRICE || field == FIELD_SELL_PRICE) return i | TABLE_HIT_TRADE;
        return i + 1;
    }
    if (!m_bFontScaled || m_nColumns <= 0) return 0;
    // Header titles: column 0 from the table's corner, then the columns after the scrolled ones.
    const int top = m_rcPosition.top + 1, bottom = m_rcPosition.top + m_nHeaderHeight;
    int right = m_rcPosition.left + m_Columns.GetAt(0)->m_nWidth;
    if (CRect(m_rcPosition.left + 1, top, right, bottom).PtInRect(pt)) return TABLE_HIT_HEADER;
    for (int c = m_nScrolledColumns + 1; c < m_nColumns; ++c) {
        const CTableColumn* column = m_Columns.GetAt(c);
        // A column without a place must not advance the edge, or the titles after it would be
        // tested too far right.
        if (!TakesPlace(column)) continue;
        const int left = right;
        right += column->m_nWidth;
        if (CRect(left, top, right, bottom).PtInRect(pt)) return c | TABLE_HIT_HEADER;
    }
    return 0;
}

HCURSOR CDrawTable::GetHandleCursor(int nHit) {
    if (m_bFontScaled && nHit > 0 && m_nColumns > 0) {
        bool special = (nHit & TABLE_HIT_HEADER) != 0;
        if (!special) {
            // Undoes the two cell forms of HitTest: with 10 columns, hit 21 is index 20 and so
            // column 0, while a trade hit carries no extra 1.
            const int index = (nHit & TABLE_HIT_TRADE) ? (nHit & ~TABLE_HIT_TRADE) : nHit - 1;
            special = index % m_nColumns == 0;
        }
        if (special && g_hCursor136) return g_hCursor136;
    }
    return ::LoadCursor(nullptr, IDC_ARROW);
}

// Moves the selected row and returns 1 when the key was taken, even if the row stays the same. Up
// and Down wrap around at the ends; Left and Right jump between page columns.
int CDrawTable::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CBasePageView* pView) {
    UNUSED_ALWAYS(nRepCnt);
    UNUSED_ALWAYS(nFlags);
    if (CellCount() == 0 || m_nUsedRows <= 0 || !(m_wFlags & TABLE_SELECTABLE) || m_nSelColumn < 0 || m_nSelRow < 0)
        return 0;
    if (nChar != VK_LEFT && nChar != VK_UP && nChar != VK_RIGHT && nChar != VK_DOWN) return 0;
    InvalidateCell(m_nSelColumn, m_nSelRow, pView, FALSE);
    // A selection left beyond a shorter list starts from its last row.
    const int from = std::min(m_nSelRow, m_nUsedRows - 1);
    int row = from;
    switch (nChar) {
    case VK_LEFT:
        // In the first page column Left has nowhere to go, so the row stays.
        if (m_nPages > 1 && from - m_nRowsPerPage >= 0) row = from - m_nRowsPerPage;
        break;
    case VK_UP:
        row = from - 1 < 0 ? m_nUsedRows - 1 : from - 1;
        break;
    case VK_RIGHT:
        if (m_nPages > 1) {
            row = from + m_nRowsPerPage;
            // Past the last page Right returns to the same line of the first: with 20 rows per
            // page and 35 used, row 5 goes to 25 and 25 back to 5.
            if (row >= m_nUsedRows) row = from % m_nRowsPerPage;
        }
        break;
    default:
        row = from + 1 >= m_nUsedRows ? 0 : from + 1;
        break;
    }
    m_nSelRow = row;
    InvalidateCell(m_nSelColumn, m_nSelRow, pView, TRUE);
    return 1;
}

void CDrawTable::OnDblClk(int nHit, CBasePageView* pView) {
    if (!nHit || !pView || !pView->GetSafeHwnd()) return;
    // Passes the double click on as the Enter key, so the view handles both in one way.
    pView->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
}

void CDrawTable::NotePress(int x, int y) {
    // Cleared first, so that a press that hits no instrument cannot leave an earlier row valid.
    m_nPressRow = -1;
    const int i = CellAt(x, y);
    const int row = i >= 0 ? SplitCellIndex(i).y : -1;
    if (row < 0 || row >= GetCodeCount()) return;
    // Keeps the instrument, the time and the move count at the moment of the press; PressStillOn
    // compares all of them later.
    m_PressCode = m_Codes[(size_t)row];
    m_nPressRow = row;
    m_tPress = ::GetTickCount();
    m_nPressMoves = m_RowMoves.nCount;
}

// The same row number is not enough, since a sorted list can put another instrument there between
// the press and the order. The code must match too, and the list must not have moved since.
bool CDrawTable::PressStillOn(int nRow) const {
    if (nRow != m_nPressRow || nRow < 0 || nRow >= GetCodeCount()) return false;
    return SameCode(m_Codes[(size_t)nRow], m_PressCode) && m_RowMoves.StillSince(m_nPressMoves, m_tPress);
}

void CDrawTable::OnTradeDblClk(int nHit, CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    if (m_nColumns <= 0 || nHit < 0) return;
    // The hit is a plain cell index here: with 10 columns, 34 is row 3, column 4.
    const int row = nHit / m_nColumns;
    const int column = nHit % m_nColumns;
    if (row >= GetCodeCount()) return;
    // No order goes out for a list that moved under the pointer; the trade bar, if there is one,
    // tells the user why.
    if (!PressStillOn(row)) {
        ITradeBarHooks* pBar = g_pMainFrame ? g_pMainFrame->TradeBar() : nullptr;
        if (pBar) pBar->ReportRefusal(kListMovedText);
        return;
    }
    const int field = m_Columns.GetAt(column)->m_nFieldId;
    // The cell index goes above the low byte, and bit 0 marks the buy price: index 34 gives
    // 0x2201, or 0x2200 for the sell price.
    if (field == FIELD_BUY_PRICE) QuickOrderFromQuote((nHit << 8) | 1, &m_Codes[(size_t)row], 0);
    else if (field == FIELD_SELL_PRICE) QuickOrderFromQuote(nHit << 8, &m_Codes[(size_t)row], 0);
}

// ---- time and settings ----

void CDrawTable::ExpireHighlights(CTime now, CBasePageView* pView) {
    if (!m_bHighlight || m_nColumns <= 0) return;
    const int64_t t = now.GetTime();
    bool expired = false;
    for (size_t i = 0; i < m_ChangeStamps.size(); ++i) {
        DWORD& stamp = m_ChangeStamps[i];
        // Stamps 0 and 1 carry no highlight. With 2 seconds, a change stamped 100 still stands at
        // 102 and has expired at 103.
        if (stamp <= 1 || (int64_t)stamp + g_HighlightSeconds >= t) continue;
        // Cells out of sight are never drawn, so they end their highlight here.
        if (IsRowVisible((int)i / m_nColumns)) expired = true;
        else stamp = 1;
    }
    // One repaint of the whole table serves all expired cells; the stamps of visible ones are not
    // reset here.
    if (expired) InvalidateArea(m_rcOuter, pView);
}

// Saves the field ids from column 1 on as a text such as "7 42 43"; column 0 is left out. Returns
// the index of the set, or -1 when the index or name is not valid or the user declines to
// overwrite.
int CDrawTable::SaveColumnSet(int nIndex, const char* pszName, BOOL bOverwrite) {
    CString ids;
    for (int c = 1; c < m_nColumns; ++c) {
        if (c > 1) ids += " ";
        CString id;
        id.Format("%d", (int)m_Columns.GetAt(c)->m_nFieldId);
        ids += id;
    }
    if (bOverwrite) {
        if (nIndex < 0 || nIndex >= g_HeaderNames.GetSize()) return -1;
        if (AfxMessageBox("您将覆盖抬头：" + g_HeaderNames[nIndex], MB_OKCANCEL) != IDOK) return -1;
        g_HeaderDefs[nIndex] = ids;
        WriteIniString("抬头", g_HeaderNames[nIndex], ids, g_ClientCfgPath);
        return nIndex;
    }
    // The name becomes a key of the INI file: it cannot hold a line end or "=".
    if (!pszName || !*pszName || std::strpbrk(pszName, "=\r\n")) return -1;
    // Names and definitions are parallel arrays, so both must grow together for the new index to
    // fit each.
    g_HeaderNames.Add(pszName);
    g_HeaderDefs.Add(ids);
    WriteIniString("抬头", pszName, ids, g_ClientCfgPath);
    return g_HeaderNames.GetSize() - 1;
}
