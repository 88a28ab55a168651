// CGridCtrl: row and column geometry, cell hit tests, scroll bars and the double-buffered
// paint.
#include <algorithm>
#include <climits>

#include "framework/GridCtrl.h"
#include "framework/GridMemDC.h"
#include "market/AppPaths.h"
#include "market/ErrorLog.h"
#include "market/NewsTitles.h"
#include "market/SysControl.h"

// ---- CGridMemDC ----------------------------------------------------------------------------

CGridMemDC::CGridMemDC(CDC* pDC) : m_pDC(pDC) {
    // Only the clip box of the target DC is buffered, so the bitmap is no larger than the area to
    // repaint. The destructor copies back this same rectangle.
    pDC->GetClipBox(&m_rect);
    CreateCompatibleDC(pDC);
    // At least 1 by 1, so that an empty clip box still yields a bitmap that can be selected.
    m_bitmap.CreateCompatibleBitmap(pDC, std::max(1, m_rect.Width()), std::max(1, m_rect.Height()));
    m_pOldBitmap = SelectObject(&m_bitmap);
    // Client coordinates stay valid inside the clip box.
    SetWindowOrg(m_rect.left, m_rect.top);
    // A new bitmap has undefined content. The fill gives each pixel a defined colour before the
    // destructor copies the whole rectangle to the target.
    FillSolidRect(&m_rect, pDC->GetBkColor());
}

// The copy happens here, so whatever was drawn reaches the window only when the object goes out of
// scope, and the target DC must still exist then. The old bitmap goes back in after the copy,
// because a bitmap cannot be deleted while it is selected into a DC.
CGridMemDC::~CGridMemDC() {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_pOldBitmap);
}

// ---- Sizes ---------------------------------------------------------------------------------

int CGridCtrl::GetRowHeight(int row) const {
    // -1 means no such row and 0 means a row that exists but is not shown, which is why loops
    // elsewhere test for a height of 0 or less. m_RowRecords must hold at least m_nRows entries,
    // since the index is checked against m_nRows alone.
    if (row < 0 || row >= m_nRows) return -1;
    if (m_RowRecords[row].flags & (ROW_FILTERED | ROW_HIDDEN)) return 0;
    return m_nDefRowHeight;
}

int CGridCtrl::GetFixedRowHeight() const {
    int h = 0;
    for (int row = 0; row < m_nFixedRows; ++row) h += GetRowHeight(row);
    return h;
}

int CGridCtrl::GetFixedColumnWidth() const {
    int w = 0;
    for (int col = 0; col < m_nFixedCols; ++col) w += GetColumnWidth(col);
    return w;
}

int CGridCtrl::GetContentHeight() const {
    // Every row shown has the default height (GetRowHeight): a long list is counted, not summed.
    int shown = 0;
    // Fixed rows are counted too, so ResetScrollBars subtracts their height to get the part that
    // scrolls. With 3 fixed and 100 other rows, 10 of them filtered out, 93 are counted.
    for (const GridRowRecord& r : m_RowRecords) shown += (r.flags & (ROW_FILTERED | ROW_HIDDEN)) == 0;
    return shown * m_nDefRowHeight;
}

int CGridCtrl::GetContentWidth() const {
    int w = 0;
    for (int col = 0; col < m_nCols; ++col) w += GetColumnWidth(col);
    return w;
}

// ---- Scroll positions ----------------------------------------------------------------------

int CGridCtrl::GetScrollPos32(int bar) {
    // Without a window the position is 0, so GetFirstScrolledCell then answers with the first cell
    // after the fixed ones.
    if (!m_hWnd) return 0;
    SCROLLINFO si {};
    // While the thumb is dragged, nTrackPos runs ahead of nPos and is the value returned, so the
    // cells follow the drag.
    if (GetScrollInfo(bar, &si, SIF_POS | SIF_TRACKPOS)) return si.nTrackPos != si.nPos ? si.nTrackPos : si.nPos;
    return 0;
}

BOOL CGridCtrl::SetScrollPos32(int bar, int pos) {
    // The cached first cell depends on the position, so it is dropped on each change, before the
    // window check. The next GetFirstScrolledCell works it out again.
    m_idTopLeftCell = CCellID();
    if (!m_hWnd) return FALSE;
    SCROLLINFO si {};
    si.fMask = SIF_POS;
    si.nPos = pos;
    return SetScrollInfo(bar, &si, TRUE);
}

// Turns the pixel positions of both scroll bars into the first cell shown after the fixed ones,
// and caches it because painting and hit tests ask for it often. Code that changes the position, a
// size or the rows shown must reset m_idTopLeftCell or pass bForce, or the old cell is returned.
CCellID CGridCtrl::GetFirstScrolledCell(BOOL bForce) {
    if (!bForce && m_idTopLeftCell.row >= 0) return m_idTopLeftCell;
    int vert = GetScrollPos32(SB_VERT);
    int horz = GetScrollPos32(SB_HORZ);
    CCellID tl;
    tl.col = m_nFixedCols;
    // A position inside a column rounds up to the next one, so the first scrolled cell is drawn
    // from its edge. With columns 50 wide and a position of 60, the sum goes 0, 50, 100 and the
    // result is the third scrolled column. The last column is the limit.
    int right = 0;
    while (right < horz && tl.col < m_nCols - 1) right += GetColumnWidth(tl.col++);
    tl.row = m_nFixedRows;
    int bottom = 0;
    while (bottom < vert && tl.row < m_nRows - 1) bottom += GetRowHeight(tl.row++);
    m_idTopLeftCell = tl;
    return tl;
}

// ---- Cells and pixels ----------------------------------------------------------------------

CCellRange CGridCtrl::GetVisibleCellSpan(LPRECT occupied) {
    CRect client;
    if (m_hWnd) GetClientRect(&client);
    CCellID tl = GetFirstScrolledCell();
    int bottom = GetFixedRowHeight();
    int row = tl.row;
    for (; row < m_nRows; ++row) {
        bottom += GetRowHeight(row);
        // The row that reaches the client edge is the last one, even if it is cut off. With a
        // client height of 100, a fixed height of 20 and rows of 30, the bottoms are 50, 80 and
        // 110, so the third row ends the span.
        if (bottom >= client.bottom) {
            bottom = client.bottom;
            break;
        }
    }
    int right = GetFixedColumnWidth();
    int col = tl.col;
    for (; col < m_nCols; ++col) {
        right += GetColumnWidth(col);
        if (right >= client.right) {
            right = client.right;
            break;
        }
    }
    if (occupied) *occupied = CRect(0, 0, std::min<int>(right, client.right), std::min<int>(bottom, client.bottom));
    // A loop that ran out of rows or columns leaves its index one past the end, hence the limit to
    // the last valid index.
    return CCellRange {tl.row, tl.col, std::min(row, m_nRows - 1), std::min(col, m_nCols - 1)};
}

// The two directions are resolved independently, so a point beside the last column but level with
// a row gives a column of -1 with a valid row. Callers have to check both.
CCellID CGridCtrl::GetCellFromPt(CPoint point, BOOL bAllowFixed) {
    CCellID tl = GetFirstScrolledCell();
    // Columns and rows alike: the fixed ones from 0, the others from the first scrolled one.
    auto hit = [&](bool vert) {
        const int pos = vert ? point.y : point.x;
        const int fixedExtent = vert ? GetFixedRowHeight() : GetFixedColumnWidth();
        if (pos < 0 || (!bAllowFixed && pos < fixedExtent)) return -1;
        const bool inFixed = pos < fixedExtent;
        const int end = inFixed ? (vert ? m_nFixedRows : m_nFixedCols) : (vert ? m_nRows : m_nCols);
        // Inside the fixed part the walk starts at pixel 0 and index 0; outside it starts at the
        // fixed extent with the first scrolled cell, which skips everything scrolled away.
        int edge = inFixed ? 0 : fixedExtent;
        int i = inFixed ? 0 : (vert ? tl.row : tl.col);
        for (; i < end; ++i) {
            edge += vert ? GetRowHeight(i) : GetColumnWidth(i);
            // The comparison is strict, so a boundary pixel belongs to the next cell and a cell of
            // size 0 cannot be hit. With widths 40, 0 and 60 from pixel 0, position 40 passes the
            // sums 40 and 40 and stops at 100, the third column.
            if (edge > pos) break;
        }
        return i < end ? i : -1;
    };
    CCellID cell;
    cell.col = hit(false);
    cell.row = hit(true);
    return cell;
}

// Gives the top left pixel of a cell in client coordinates. It fails for cells scrolled off to the
// top or left, but not for cells beyond the right or bottom edge; IsCellVisible adds that test.
BOOL CGridCtrl::GetCellOrigin(int row, int col, LPPOINT p) {
    if (!IsValidCell(row, col) || !p) return FALSE;
    CCellID tl;
    // A cell fixed in both directions does not depend on the scroll position, so the lookup is
    // skipped and tl stays unused for it.
    if (row >= m_nFixedRows || col >= m_nFixedCols) tl = GetFirstScrolledCell();
    if ((row >= m_nFixedRows && row < tl.row) || (col >= m_nFixedCols && col < tl.col)) return FALSE;
    int x = 0;
    if (col < m_nFixedCols) {
        for (int i = 0; i < col; ++i) x += GetColumnWidth(i);
    } else {
        x = GetFixedColumnWidth();
        for (int i = tl.col; i < col; ++i) x += GetColumnWidth(i);
    }
    int y = 0;
    if (row < m_nFixedRows) {
        for (int i = 0; i < row; ++i) y += GetRowHeight(i);
    } else {
        y = GetFixedRowHeight();
        for (int i = tl.row; i < row; ++i) y += GetRowHeight(i);
    }
    p->x = x;
    p->y = y;
    return TRUE;
}

BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) {
    CPoint origin;
    if (!rect || !GetCellOrigin(row, col, &origin)) return FALSE;
    rect->left = origin.x;
    rect->top = origin.y;
    // Right and bottom are the last pixels inside the cell, not one past it as Windows rectangles
    // have it: an origin of 50 and a width of 30 give 50 to 79. Code that passes the rectangle to
    // Windows adds 1 first, as InvalidateCellRect does.
    rect->right = origin.x + GetColumnWidth(col) - 1;
    rect->bottom = origin.y + GetRowHeight(row) - 1;
    return TRUE;
}

BOOL CGridCtrl::IsCellVisible(int row, int col) {
    if (!m_hWnd) return FALSE;
    CPoint origin;
    if (!GetCellOrigin(row, col, &origin)) return FALSE;
    CRect client;
    GetClientRect(&client);
    // Only the top left corner is tested, so a cell cut off by the right or bottom edge counts as
    // visible.
    return origin.x < client.right && origin.y < client.bottom;
}

BOOL CGridCtrl::InvalidateCellRect(int row, int col) {
    if (!m_hWnd || !m_bAllowDraw || !IsValidCell(row, col) || !IsCellVisible(row, col)) return FALSE;
    CRect rect;
    if (!GetCellRect(row, col, &rect)) return FALSE;
    rect.right++;
    rect.bottom++;
    InvalidateRect(&rect, TRUE);
    return TRUE;
}

// ---- Immediate repaints --------------------------------------------------------------------

BOOL CGridCtrl::RedrawCell(int row, int col, CDC* pDC) {
    // A hidden grid is painted whole when it shows: nothing to draw now (the code list is filled
    // while its popup is hidden, and a first drawing loads the fonts).
    if (!m_hWnd || !m_bAllowDraw || !IsWindowVisible() || !IsCellVisible(row, col)) return FALSE;
    CRect rect;
    if (!GetCellRect(row, col, &rect)) return FALSE;
    // A DC passed in belongs to the caller and is not released here; RedrawRow uses this to share
    // one DC among its cells.
    bool ownDC = pDC == nullptr;
    if (ownDC) {
        pDC = GetDC();
        if (!pDC) {
            // With no DC to draw on, the cell is left to the next paint message and the call still
            // counts as a success.
            CRect r(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
            InvalidateRect(&r, TRUE);
            return TRUE;
        }
    }
    // The display column sets the position and width, the storage column selects the content. The
    // two differ once columns have been reordered, so they must not be mixed up.
    int storage = StorageColumn(col);
    BOOL result = CellForDrawing(row, storage)->Draw(this, pDC, row, storage, rect, TRUE);
    // Drawing the cell covers the lines on its right and bottom pixels, so they are drawn again
    // here. They fall on the same pixels as those of OnDraw. Mode 1 draws horizontal lines, 2
    // vertical ones and 3 both.
    if (row >= m_nFixedRows && col >= m_nFixedCols) {
        CPen pen(PS_SOLID, 1, m_crGridLine);
        CPen* old = pDC->SelectObject(&pen);
        if (m_nGridLines == 1 || m_nGridLines == 3) {
            pDC->MoveTo(rect.left, rect.bottom);
            // LineTo leaves out its end point, so the target is one pixel further to reach the
            // corner.
            pDC->LineTo(rect.right + 1, rect.bottom);
        }
        if (m_nGridLines == 2 || m_nGridLines == 3) {
            pDC->MoveTo(rect.right, rect.top);
            pDC->LineTo(rect.right, rect.bottom + 1);
        }
        pDC->SelectObject(old);
    }
    if (ownDC) ReleaseDC(pDC);
    return result;
}

BOOL CGridCtrl::RedrawRow(int row, CDC* pDC) {
    if (!m_hWnd || row < 0 || row >= m_nRows || !IsWindowVisible()) return FALSE;
    bool ownDC = pDC == nullptr;
    if (ownDC) pDC = GetDC();
    BOOL all = TRUE;
    for (int col = 0; col < m_nCols; ++col) {
        // A failed cell does not stop the row. The result is FALSE as soon as one column could not
        // be drawn, which includes a column that is merely scrolled out of view.
        if (!RedrawCell(row, col, pDC)) all = FALSE;
    }
    if (ownDC && pDC) ReleaseDC(pDC);
    return all;
}

// ---- Scroll bars ---------------------------------------------------------------------------

void CGridCtrl::EnableScrollBars(int bar, BOOL bShow) {
    if (!m_hWnd) return;
    // The flag changes first: showing or hiding a bar resizes the client area, and the size
    // handler reads the flags again.
    auto apply = [&](int which, BYTE shownFlag, BYTE neverFlag) {
        bool shown = m_nScrollBarFlags & shownFlag;
        // The never flag blocks showing only; hiding still goes through. Nothing is done if the
        // bar is already in the wanted state, which spares a needless resize.
        if ((bShow && (m_nScrollBarFlags & neverFlag)) || shown == (bShow != FALSE)) return;
        if (bShow) m_nScrollBarFlags |= shownFlag;
        else m_nScrollBarFlags &= (BYTE)~shownFlag;
        ShowScrollBar(which, bShow);
    };
    if (bar == SB_HORZ || bar == SB_BOTH) apply(SB_HORZ, GRID_HSCROLL_SHOWN, GRID_HSCROLL_NEVER);
    if (bar == SB_VERT || bar == SB_BOTH) apply(SB_VERT, GRID_VSCROLL_SHOWN, GRID_VSCROLL_NEVER);
}

// Decides which bars are needed and sets their ranges. It has to run after any change to the
// client size, the column widths or the rows shown, because ScrollAxis relies on the maxima stored
// here.
void CGridCtrl::ResetScrollBars() {
    m_idTopLeftCell = CCellID();
    if (!m_bAllowDraw || !m_hWnd) return;
    CRect rect;
    GetClientRect(&rect);
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    // The client area as it is without the bars.
    int barW = GetSystemMetrics(SM_CXVSCROLL);
    int barH = GetSystemMetrics(SM_CYHSCROLL);
    if (m_nScrollBarFlags & GRID_VSCROLL_SHOWN) rect.right += barW;
    if (m_nScrollBarFlags & GRID_HSCROLL_SHOWN) rect.bottom += barH;
    rect.left += GetFixedColumnWidth();
    rect.top += GetFixedRowHeight();
    // The fixed cells fill the whole client area, so nothing is left to scroll.
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        EnableScrollBars(SB_BOTH, FALSE);
        return;
    }
    CSize visible(rect.Width(), rect.Height());
    int contentH = GetContentHeight() - GetFixedRowHeight();
    int contentW = GetContentWidth() - GetFixedColumnWidth();
    // A bar that is never shown takes no room from the other direction.
    if (visible.cy < contentH && !(m_nScrollBarFlags & GRID_VSCROLL_NEVER)) visible.cx -= barW;
    // The order matters: a vertical bar narrows the width tested here, and a horizontal bar lowers
    // the height tested next. With 100 pixels visible, 95 of content and a bar 17 high, the rows
    // fit at first but not in the remaining 83, so the vertical bar appears too.
    if (visible.cx < contentW && !(m_nScrollBarFlags & GRID_HSCROLL_NEVER)) visible.cy -= barH;
    if (visible.cy < contentH) {
        EnableScrollBars(SB_VERT, TRUE);
        // The range is inclusive, hence the -1. Windows limits the position to the maximum less
        // the page plus 1: content of 500 and a page of 100 give 499 - 100 + 1 = 400, which is
        // just the part out of view.
        m_nVScrollMax = contentH - 1;
    } else {
        EnableScrollBars(SB_VERT, FALSE);
        m_nVScrollMax = 0;
    }
    if (visible.cx < contentW) {
        EnableScrollBars(SB_HORZ, TRUE);
        m_nHScrollMax = contentW - 1;
    } else {
        EnableScrollBars(SB_HORZ, FALSE);
        m_nHScrollMax = 0;
    }
    SCROLLINFO si {};
    if (!(m_nScrollBarFlags & GRID_HSCROLL_NEVER)) {
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMin = 0;
        si.nMax = m_nHScrollMax;
        si.nPage = m_nHScrollMax > 0 ? (UINT)visible.cx : 0;
        SetScrollInfo(SB_HORZ, &si, TRUE);
    }
    if (!(m_nScrollBarFlags & GRID_VSCROLL_NEVER)) {
        // SIF_DISABLENOSCROLL makes Windows disable an unneeded vertical bar instead of removing
        // it. The horizontal bar above is set without it.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = m_nVScrollMax;
        si.nPage = m_nVScrollMax > 0 ? (UINT)visible.cy : 0;
        SetScrollInfo(SB_VERT, &si, TRUE);
    }
    m_idTopLeftCell = CCellID();
}

void CGridCtrl::OnSize(UINT nType, int cx, int cy) {
    // Showing or hiding a bar in ResetScrollBars sends another size message before the first is
    // finished; the flag makes that nested call return at once.
    if (m_bInSize) return;
    m_bInSize = true;
    if (!m_DropTarget.m_bRegistered) m_DropTarget.Register(this);  // the column drags land here
    CWnd::OnSize(nType, cx, cy);
    ResetScrollBars();
    m_bInSize = false;
}

void CGridCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar*) { ScrollAxis(SB_VERT, nSBCode); }

void CGridCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar*) { ScrollAxis(SB_HORZ, nSBCode); }

// Rows and columns scroll alike: a line is the next shown row or column, a page the part of the
// client area outside the fixed cells.
void CGridCtrl::ScrollAxis(int bar, UINT nSBCode) {
    const bool vert = bar == SB_VERT;
    const int pos = GetScrollPos32(bar);
    const CCellID tl = GetFirstScrolledCell();
    CRect part;
    GetClientRect(&part);
    if (vert) part.top = GetFixedRowHeight();
    else part.left = GetFixedColumnWidth();
    // The page leaves out the fixed cells, which do not move, and the repaints below are limited
    // to the same part.
    const int page = vert ? part.Height() : part.Width();
    const int max = vert ? m_nVScrollMax : m_nHScrollMax;
    const int first = vert ? tl.row : tl.col;
    const int fixed = vert ? m_nFixedRows : m_nFixedCols;
    const int count = vert ? m_nRows : m_nCols;
    auto extent = [&](int i) { return vert ? GetRowHeight(i) : GetColumnWidth(i); };
    switch (nSBCode) {
    case SB_LINEUP: {  // SB_LINELEFT
        if (pos < 1 || first <= fixed) return;
        // Steps back over cells of size 0, since scrolling by one of them would not move anything.
        // With rows of 20, a hidden row just above and position 60, the new position is 40.
        int i = first - 1;
        while (i > fixed && extent(i) == 0) --i;
        SetScrollPos32(bar, std::max(0, pos - extent(i)));
        InvalidateRect(&part, TRUE);
        return;
    }
    case SB_LINEDOWN: {  // SB_LINERIGHT
        if (pos >= max) return;
        int i = first;
        while (i < count - 1 && extent(i) == 0) ++i;
        SetScrollPos32(bar, pos + std::max(0, extent(i)));
        // Windows limits the position to the end of the range, so it may not have moved at all;
        // only a real change is repainted.
        if (GetScrollPos32(bar) != pos) InvalidateRect(&part, TRUE);
        return;
    }
    case SB_PAGEUP:  // SB_PAGELEFT
        if (pos < 1) return;
        SetScrollPos32(bar, std::max(0, pos - page));
        InvalidateRect(&part, TRUE);
        return;
    case SB_PAGEDOWN:  // SB_PAGERIGHT
        if (pos >= max) return;
        SetScrollPos32(bar, std::min(max, pos + page));
        InvalidateRect(&part, TRUE);
        return;
    case SB_TOP:  // SB_LEFT
    case SB_BOTTOM: {  // SB_RIGHT
        int target = nSBCode == SB_TOP ? 0 : max;
        if (target == pos) return;
        SetScrollPos32(bar, target);
        Invalidate();
        return;
    }
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si {};
        // The position is read from the bar because the scroll message carries only 16 bits of it,
        // too few for a long list.
        GetScrollInfo(bar, &si, SIF_TRACKPOS);
        SetScrollPos32(bar, si.nTrackPos);
        // Cells are drawn from whole rows and columns, so a small drag that leaves the first cell
        // unchanged needs no repaint. SetScrollPos32 has dropped the cache, so this compares a
        // fresh cell with the one from before.
        if (GetFirstScrolledCell() != tl) InvalidateRect(&part, TRUE);
        return;
    }
    default: return;
    }
}

// ---- Sizing helpers ------------------------------------------------------------------------

void CGridCtrl::AutoRowHeight(int kind) {
    if (!m_hWnd) return;
    CDC* pDC = GetDC();
    if (!pDC) return;
    CFont* old = m_pFont ? pDC->SelectObject(m_pFont) : nullptr;
    // The sample has the form of a date and time and is 11 characters long. Its height sets the
    // row height, and in news mode its width plus 8 becomes the width of column 0.
    CSize size = pDC->GetTextExtent("08-05 06:20", 11);
    if (old) pDC->SelectObject(old);
    ReleaseDC(pDC);
    int h;
    if (kind == 10) {
        h = size.cy + 6;
    } else {
        if (m_nMode == GRID_MODE_NEWS && m_nCols > 0) SetColumnWidth(0, size.cx + 8, TRUE);
        h = g_RowGap + size.cy + 2;
    }
    SetDefCellHeight(h);
}

BOOL CGridCtrl::AutoSizeColumn(int col, int rowSet, BOOL bResetScroll) {
    // A column of width 0 is hidden and stays so; sizing it to its content would bring it back.
    if (col < 0 || col >= m_nCols || GetColumnWidth(col) == 0 || !m_hWnd) return FALSE;
    if (rowSet == 0) rowSet = m_nAutoSizeRows;
    CDC* pDC = GetDC();
    if (!pDC) return FALSE;
    int storage = StorageColumn(col);
    // Bit 1 takes in the fixed rows and bit 2 the others, while 0 stands for the grid's own
    // setting. With 1 fixed row out of 10, a value of 1 measures row 0, 2 measures rows 1 to 9 and
    // 3 measures all ten.
    int first = (rowSet & 1) ? 0 : m_nFixedRows;
    int last = (rowSet & 2) ? m_nRows : m_nFixedRows;
    int width = 0;
    for (int row = first; row < last; ++row) {
        CSize size = CellForDrawing(row, storage)->GetCellExtent(this, row, storage, pDC);
        width = std::max<int>(width, size.cx);
    }
    m_arColWidths[storage] = width;
    ReleaseDC(pDC);
    if (bResetScroll) ResetScrollBars();
    return TRUE;
}

void CGridCtrl::ExpandLastColumn() {
    if (m_nCols <= 0) return;
    int col = m_nCols - 1;
    while (col >= 0 && m_arColWidths[col] == 0) --col;
    if (col <= 0) return;
    EnableScrollBars(SB_HORZ, FALSE);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        int content = GetContentWidth();
        // The column only grows, by the unused width: a client width of 500 and content of 420 add
        // 80. If the content is already wider, ResetScrollBars below brings the horizontal bar
        // back.
        if (client.Width() > content) {
            m_arColWidths[col] += client.Width() - content;
            Invalidate();
        }
    }
    ResetScrollBars();
}

void CGridCtrl::SetGridLines(int mode) {
    m_nGridLines = mode;
    if (m_hWnd) Invalidate();
}

void CGridCtrl::ScrollToRow(int row, BOOL bRedraw) {
    int sum = 0;
    // Adds up the scrolled rows above the target, as scroll positions count from the end of the
    // fixed rows. With rows of 20 and five of them above, the sum is 100 and the position set is
    // 80, leaving one row over the target.
    for (int r = m_nFixedRows; r < row && r < m_nRows; ++r) sum += GetRowHeight(r);
    // The row comes second from the top when a row lies above it.
    SetScrollPos32(SB_VERT, sum >= m_nDefRowHeight ? sum - m_nDefRowHeight : sum);
    m_idTopLeftCell = CCellID();
    SelectRows(row, FALSE, TRUE);
    SetFocusCellEx(row, 0, FALSE);
    if (bRedraw && m_hWnd) Invalidate();
}

void CGridCtrl::EnsureVisible(int row, int col) {
    if (!m_bAllowDraw || !m_hWnd || !IsValidCell(row, col)) return;
    // Remembered because the scroll messages below may move the focus; it is given back at the end
    // if that window still exists.
    CWnd* focus = GetFocus();
    CCellRange vis = GetVisibleCellSpan();
    // SendMessage returns only after the scroll is done, so the steps add up. Hidden columns are
    // passed over, since one line step already skips them.
    for (int c = vis.maxCol + 1; c <= col; ++c) {
        if (GetColumnWidth(c) > 0) SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    }
    for (int c = col; c < vis.minCol; ++c) SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    for (int r = vis.maxRow + 1; r <= row; ++r) {
        if (GetRowHeight(r) > 0) SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    }
    for (int r = row; r < vis.minRow; ++r) SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    CRect client;
    GetClientRect(&client);
    CRect rect;
    // Partly visible: a line at a time until the cell is whole, or it goes out of reach.
    for (int guard = 0; guard < m_nCols && GetCellRect(row, col, &rect); ++guard) {
        // Scrolling goes on only while the cell is cut off on the right and has not reached the
        // fixed columns. A cell wider than the client area stops there, instead of being pushed
        // out on the left.
        if (!(rect.right > client.right && GetFixedColumnWidth() < rect.left && (m_nScrollBarFlags & GRID_HSCROLL_SHOWN))) break;
        int before = GetScrollPos32(SB_HORZ);
        SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        // An unchanged position means the bar is at its end, and more messages would have no
        // effect.
        if (GetScrollPos32(SB_HORZ) == before) break;
    }
    for (int guard = 0; guard < m_nRows && GetCellRect(row, col, &rect); ++guard) {
        if (!(rect.bottom > client.bottom && GetFixedRowHeight() < rect.top && (m_nScrollBarFlags & GRID_VSCROLL_SHOWN))) break;
        int before = GetScrollPos32(SB_VERT);
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        if (GetScrollPos32(SB_VERT) == before) break;
    }
    if (focus && focus != this && ::IsWindow(focus->m_hWnd)) focus->SetFocus();
}

// ---- Painting ------------------------------------------------------------------------------

void CGridCtrl::OnPaint() {
    CPaintDC dc(this);
    if (m_bDoubleBuffer && !dc.IsPrinting()) {
        // Must be destroyed before dc, as its destructor copies the finished picture there. The
        // inner block ensures this.
        CGridMemDC memDC(&dc);
        OnDraw(&memDC);
    } else {
        OnDraw(&dc);
    }
}

// Returning TRUE tells Windows that the background is done. OnDraw fills it itself, and a separate
// erase would cause flicker.
BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

namespace {

void FillPart(CDC* pDC, const CRect& clip, CRect part, COLORREF colour) {
    CRect r;
    // Limits the fill to the area being repainted; a part that lies outside it or is empty is
    // skipped.
    if (r.IntersectRect(&clip, &part)) pDC->FillSolidRect(&r, colour);
}

}  // namespace

void CGridCtrl::OnDraw(CDC* pDC) {
    if (!m_bAllowDraw || !pDC) return;
    CRect clip;
    if (pDC->GetClipBox(&clip) == RGN_ERROR || clip.IsRectEmpty()) return;
    CRect occupied;
    CCellRange vis = GetVisibleCellSpan(&occupied);
    int fixedW = GetFixedColumnWidth();
    int fixedH = GetFixedRowHeight();

    // 1. Background.
    if (m_nMode != GRID_MODE_PLAIN) {
        pDC->FillSolidRect(&clip, m_crBackground);
    } else {
        FillPart(pDC, clip, CRect(clip.left, clip.top, fixedW, fixedH), GetColor(0x113));
        FillPart(pDC, clip, CRect(clip.left, clip.top, fixedW, occupied.bottom), GetColor(0x111));
        FillPart(pDC, clip, CRect(fixedW - 1, clip.top, occupied.right, fixedH), GetColor(0x112));
        FillPart(pDC, clip, CRect(fixedW, fixedH, occupied.right, occupied.bottom), m_crBackground);
        // This fill and the next cover what lies right of and below the cells, where no cell would
        // paint over old pixels.
        FillPart(pDC, clip, CRect(occupied.right, clip.top, clip.right, clip.bottom), m_crBackground);
        FillPart(pDC, clip, CRect(clip.left, occupied.bottom, clip.right, clip.bottom), m_crBackground);
    }

    // 2. Cells, in four passes; y and x accumulate cell by cell.
    auto drawCells = [&](int row0, int row1, int top, int col0, int col1, int left, bool clipped) {
        CRect rect;
        // Starting one pixel before the first cell lets each rectangle begin right after the last:
        // with top 20 and height 20 the rows are 20 to 39, then 40 to 59.
        rect.bottom = top - 1;
        for (int row = row0; row <= row1; ++row) {
            int h = GetRowHeight(row);
            if (h <= 0) continue;
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + h - 1;
            if (clipped && rect.top > clip.bottom) break;
            // Skipped rows and columns have already advanced the rectangle, so the cells after
            // them keep their place. Past the far edge of the clip box the loop can end, as
            // coordinates only grow.
            if (clipped && rect.bottom < clip.top) continue;
            rect.right = left - 1;
            for (int col = col0; col <= col1; ++col) {
                int w = GetColumnWidth(col);
                if (w <= 0) continue;
                rect.left = rect.right + 1;
                rect.right = rect.left + w - 1;
                if (clipped && rect.left > clip.right) break;
                if (clipped && rect.right < clip.left) continue;
                int storage = StorageColumn(col);
                CellForDrawing(row, storage)->Draw(this, pDC, row, storage, rect, FALSE);
            }
        }
    };
    // The corner comes first, then the fixed columns, the fixed rows and the scrolled cells.
    // Without fixed rows or columns the upper index is -1 and the loop does not run.
    drawCells(0, m_nFixedRows - 1, 0, 0, m_nFixedCols - 1, 0, false);
    drawCells(vis.minRow, vis.maxRow, fixedH, 0, m_nFixedCols - 1, 0, true);
    drawCells(0, m_nFixedRows - 1, 0, vis.minCol, vis.maxCol, fixedW, true);
    drawCells(vis.minRow, vis.maxRow, fixedH, vis.minCol, vis.maxCol, fixedW, true);

    // 3. Grid lines over the scrolled part.
    CPen pen(PS_SOLID, 1, m_crGridLine);
    pDC->SelectObject(&pen);
    if (m_nGridLines == 2 || m_nGridLines == 3) {
        int x = fixedW;
        for (int col = vis.minCol; col <= vis.maxCol; ++col) {
            int w = GetColumnWidth(col);
            if (w <= 0) continue;
            x += w;
            // The line lies on the last pixel of the column: a fixed width of 50 and a column of
            // 30 put it at 79, the right edge GetCellRect reports.
            pDC->MoveTo(x - 1, fixedH);
            pDC->LineTo(x - 1, occupied.bottom);
        }
    }
    if (m_nGridLines == 1 || m_nGridLines == 3) {
        int y = fixedH;
        for (int row = vis.minRow; row <= vis.maxRow; ++row) {
            int h = GetRowHeight(row);
            if (h <= 0) continue;
            y += h;
            pDC->MoveTo(fixedW, y - 1);
            pDC->LineTo(occupied.right, y - 1);
        }
    }
    // The pen has to leave the DC before it is deleted, since GDI does not delete a selected pen.
    pDC->SelectStockObject(NULL_PEN);
    pen.DeleteObject();
}

// ---- News titles ---------------------------------------------------------------------------

const NewsTitleRecord* CGridCtrl::FindNewsTitle(UINT serial) {
    const NewsTitleRecord* store = g_NewsTitles;
    int count = g_NewsTitleCount;
    if (!store || count <= 0) return nullptr;
    int k = m_nNewsTitleCache;
    int lo = 0, hi = count - 1;
    // The store can have changed size since the last call, so the cached index is checked against
    // the present count. If it is out of range, the whole store is searched.
    if (k >= 0 && k < count) {
        // Rows show consecutive serials: the cached title or its neighbour is usually the one.
        UINT sk = store[k].serial;
        if (sk == serial) return &store[k];
        if (sk < serial) {
            if (k + 1 >= count) return nullptr;
            UINT next = store[k + 1].serial;
            if (next == serial) {
                m_nNewsTitleCache = k + 1;
                return &store[k + 1];
            }
            // Sorted order settles a miss here without a search. With serials 10, 11, 15 and 20
            // and the cache on 11, a request for 12 sees 15 next and returns null, while 20
            // continues the search from index 3.
            if (next > serial || k + 2 >= count) return nullptr;
            lo = k + 2;
        } else {
            if (k < 1) return nullptr;
            UINT prev = store[k - 1].serial;
            if (prev == serial) {
                m_nNewsTitleCache = k - 1;
                return &store[k - 1];
            }
            if (prev < serial || k < 2) return nullptr;
            hi = k - 2;
        }
    }
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        UINT s = store[mid].serial;
        if (s == serial) {
            m_nNewsTitleCache = mid;
            return &store[mid];
        }
        if (s < serial) lo = mid + 1;
        else hi = mid - 1;
    }
    // Reached only when the binary search finds nothing; misses settled next to the cached title
    // return earlier without a log entry.
    LogError(100, 118, 810, "新闻标题显示时出错!");
    return nullptr;
}
