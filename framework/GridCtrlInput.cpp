// CGridCtrl: mouse and keyboard input, the focus cell, row selection, sorting by a header
// click, column dragging and the row filters of the code lookup.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include <memory>
#include <string_view>

#include "framework/GridCtrl.h"
#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "platform/core/Gbk.h"
#include "platform/wm/Cursor.h"

void SetGridCursor(GridCursor kind) {
    LPCTSTR id = IDC_ARROW;
    if (kind == GRID_CURSOR_SIZEWE) id = IDC_SIZEWE;
    else if (kind == GRID_CURSOR_SIZENS) id = IDC_SIZENS;
    ::SetCursor(::LoadCursor(nullptr, id));
}

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
    ON_COMMAND(ID_EDIT_SELECTALL, &CGridCtrl::OnEditSelectAll)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECTALL, &CGridCtrl::OnUpdateEditSelectAll)
END_MESSAGE_MAP()

namespace {

bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

// The code-page value of the character at p (a double-byte character as one value), and its
// length in bytes.
unsigned GbkCharValue(const unsigned char* p, int* len) {
    if (platform::IsGbkLeadByte(p[0]) && p[1]) {
        *len = 2;
        return (unsigned)p[0] << 8 | p[1];
    }
    *len = p[0] ? 1 : 0;
    return p[0];
}

// The instrument of a code-list row key; null for the rows of other kinds.
InstrumentRecord* RowInstrument(UINT key) {
    return key >= 0x10000 && key < 0x10000000 ? InstrumentFromId((int)key) : nullptr;
}

}  // namespace

// ---- Focus cell and selection --------------------------------------------------------------

CCellID CGridCtrl::SetFocusCell(int row, int col) {
    CCellID prev = m_idCurrentCell;
    SetFocusCellEx(row, col, TRUE);
    return prev;
}

void CGridCtrl::SetFocusCellEx(int row, int col, BOOL bRedrawOld) {
    CCellID prev = m_idCurrentCell;
    if (row == prev.row && col == prev.col) return;
    if (row != -1 && row < m_nFixedRows) row = m_nFixedRows;
    if (col != -1 && col < m_nFixedCols) col = m_nFixedCols;
    if (IsValidCell(prev)) {
        SetRowFlags(prev.row, m_RowRecords[prev.row].flags & (BYTE)~ROW_FOCUS);
        if (bRedrawOld) {
            RedrawCell(prev.row, prev.col);
            if (m_bTrackFocusCell) {
                if (col != prev.col) {
                    for (int r = 0; r < m_nFixedRows; ++r) RedrawCell(r, prev.col);
                }
                if (row != prev.row) {
                    for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(prev.row, c);
                }
            }
        }
    }
    m_idCurrentCell = CCellID {row, col};
    if (IsValidCell(m_idCurrentCell)) {
        SetRowFlags(row, m_RowRecords[row].flags | ROW_FOCUS);
        RedrawCell(row, col);
        if (m_bTrackFocusCell) {
            for (int r = 0; r < m_nFixedRows; ++r) RedrawCell(r, col);
            for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(row, c);
        }
    }
}

int CGridCtrl::SelectRowRange(int first, int last, BOOL bPaintNow, BOOL bSelect) {
    if (!m_bEnableSelection) return 0;
    CDC* pDC = bPaintNow && m_hWnd && IsWindowVisible() ? GetDC() : nullptr;
    if (first >= 0 && first < m_nFixedRows) first = m_nFixedRows;
    if (last >= 0 && last < m_nFixedRows) last = m_nFixedRows;
    if (first > last && last >= 0) std::swap(first, last);
    int before = m_nSelectedRow;
    if (bSelect && m_bSingleRowSelection) {
        // Single-row selection: whatever row was selected gives way to the new one.
        if (m_nSelectedRow < 0 || m_nSelectedRow >= m_nRows || !(m_RowRecords[m_nSelectedRow].flags & ROW_SELECTED)) {
            m_nSelectedRow = -1;
            for (int row = 0; row < m_nRows; ++row) {
                if (m_RowRecords[row].flags & ROW_SELECTED) {
                    m_nSelectedRow = row;
                    break;
                }
            }
        }
        if (m_nSelectedRow >= 0 && m_nSelectedRow != first) {
            int old = m_nSelectedRow;
            SetRowFlags(old, m_RowRecords[old].flags & (BYTE)~ROW_SELECTED);
            m_nSelectedRow = -1;
            RedrawRow(old, pDC);
        }
    }
    if (first >= 0 && last < m_nRows) {
        for (int row = first; row <= last; ++row) {
            BYTE flags = m_RowRecords[row].flags;
            if (((flags & ROW_SELECTED) != 0) == (bSelect != FALSE)) continue;
            SetRowFlags(row, bSelect ? flags | ROW_SELECTED : flags & (BYTE)~ROW_SELECTED);
            RedrawRow(row, pDC);
        }
    }
    if (pDC) ReleaseDC(pDC);
    if (m_nSelectedRow != before && m_nSelectedRow != -1) return (int)SendNotify(m_nSelectedRow, 0, GN_ROWSELECTED);
    return m_nSelectedRow;
}

int CGridCtrl::SelectRows(int row, BOOL bPaintNow, BOOL bSelect) {
    if (!m_bEnableSelection) return 0;
    if (row < m_nFixedRows || row >= m_nRows) return row;
    if (m_bListMode && m_bSingleRowSelection) return SelectRowRange(row, row, bPaintNow, bSelect);
    int anchor = m_SelectionStartCell.row >= 0 && m_SelectionStartCell.row < m_nRows ? m_SelectionStartCell.row : row;
    return SelectRowRange(std::min(anchor, row), std::max(anchor, row), bPaintNow, bSelect);
}

int CGridCtrl::SelectAllRows() {
    if (!m_bEnableSelection) return 0;
    return SelectRowRange(m_nFixedRows, m_nRows - 1, TRUE, TRUE);
}

void CGridCtrl::ResetSelectedRange() {
    int row = m_nSelectedRow;
    if (row >= 0 && row < m_nRows) {
        SetRowFlags(row, m_RowRecords[row].flags & (BYTE)~ROW_SELECTED);
        RedrawRow(row);
    }
    SetFocusCell(-1, -1);
}

void CGridCtrl::OnUpdateEditSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnableSelection); }

void CGridCtrl::OnEditSelectAll() {
    SendNotify(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GN_SELCHANGING);
    SelectAllRows();
    SendNotify(m_idCurrentCell.row, m_idCurrentCell.col, GN_SELCHANGED);
}

BOOL CGridCtrl::IsRowSelected(int row) const {
    return m_bEnableSelection && row >= 0 && row < m_nRows && (m_RowRecords[row].flags & ROW_SELECTED);
}

BOOL CGridCtrl::IsCellEditable(int row, int) const {
    return m_bEditable && row >= 0 && row < m_nRows && !(m_RowRecords[row].flags & ROW_READONLY);
}

void CGridCtrl::SelectForMode(int row) {
    if (m_MouseMode == MOUSE_SELECT_ALL) SelectAllRows();
    else if (m_MouseMode == MOUSE_SELECT_ROWS || m_MouseMode == MOUSE_SELECT_RANGE) SelectRows(row, TRUE, TRUE);
}

// ---- Dividers ------------------------------------------------------------------------------

int CGridCtrl::HitDivider(CPoint point) {
    int range = m_nResizeCaptureRange;
    CRect occupied;
    GetVisibleCellSpan(&occupied);
    if (m_bAllowColumnResize && point.y >= 0 && point.y < GetFixedRowHeight()) {
        CCellID cell = GetCellFromPt(point, TRUE);
        CPoint origin;
        if (cell.col >= 0 && cell.row >= 0 && GetCellOrigin(cell.row, cell.col, &origin)) {
            if (point.x - origin.x < range && cell.col != 0) return MOUSE_OVER_COL_DIVIDE;
            if (origin.x + GetColumnWidth(cell.col) - point.x < range) return MOUSE_OVER_COL_DIVIDE;
        } else if (m_nCols > 0 && point.x >= occupied.right && point.x - occupied.right < range) {
            return MOUSE_OVER_COL_DIVIDE;
        }
    }
    if (m_bAllowRowResize && point.x >= 0 && point.x < GetFixedColumnWidth()) {
        CCellID cell = GetCellFromPt(point, TRUE);
        CPoint origin;
        if (cell.row >= 0 && cell.col >= 0 && GetCellOrigin(cell.row, cell.col, &origin)) {
            if (point.y - origin.y < range && cell.row != 0) return MOUSE_OVER_ROW_DIVIDE;
            if (origin.y + GetRowHeight(cell.row) - point.y < range) return MOUSE_OVER_ROW_DIVIDE;
        }
    }
    return MOUSE_NOTHING;
}

// The column a divider press or double click sizes: the one left of the divider.
int CGridCtrl::ColumnLeftOfDivider(CPoint point, CCellID cell) {
    int range = m_nResizeCaptureRange;
    CRect occupied;
    GetVisibleCellSpan(&occupied);
    int last = m_nCols - 1;
    if (last < 0) return -1;
    if (cell.col < 0) return point.x >= occupied.right ? last : -1;
    int col = cell.col;
    CPoint origin;
    if (GetCellOrigin(cell.row, cell.col, &origin) && point.x - origin.x < range && cell.col != 0 &&
        !(cell.col == last && GetColumnWidth(last) < range)) {
        col = cell.col - 1;
        while (col > 0 && GetColumnWidth(col) == 0) --col;
    }
    if (occupied.right - point.x < range && GetColumnWidth(last) < range) col = last;
    return col;
}

// While a divider is dragged the mouse stays right of (below) the sized column's start and
// inside the client area across.
void CGridCtrl::ConfineCursor(int index, bool vertical) {
    CRect client;
    GetClientRect(&client);
    CPoint origin;
    if (vertical ? !GetCellOrigin(0, index, &origin) : !GetCellOrigin(index, 0, &origin)) return;
    int keep = m_bAllowColHide ? 0 : 1;
    CRect clip = client;
    if (vertical) {
        clip.left = origin.x + keep;
        clip.right = clip.left + client.Width() - GetFixedColumnWidth();
    } else {
        clip.top = origin.y + keep;
        clip.bottom = clip.top + client.Height() - GetFixedRowHeight();
    }
    ClientToScreen(&clip);
    ::ClipCursor(&clip);
}

void CGridCtrl::InvertTrackingLine(CPoint point, bool vertical) {
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect line = vertical ? CRect(point.x, 0, point.x + 2, client.bottom) : CRect(0, point.y, client.right, point.y + 2);
    dc.InvertRect(&line);
}

// ---- Mouse ---------------------------------------------------------------------------------

void CGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    PostToOwner(WM_FRAME_COMMAND, 301, 0);
    m_LeftClickDownPoint = point;
    m_bLMouseButtonDown = TRUE;
    m_LeftClickDownCell = GetCellFromPt(point, TRUE);
    if (!IsValidCell(m_LeftClickDownCell)) {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    CCellID down = m_LeftClickDownCell;
    if (!(nFlags & MK_SHIFT)) m_SelectionStartCell = down;
    else if (!IsValidCell(m_SelectionStartCell)) m_SelectionStartCell = m_idCurrentCell;

    CGridCell* cell = CellForDrawing(down.row, StorageColumn(down.col));
    CRect rect;
    GetCellRect(down.row, down.col, &rect);
    cell->OnClickDown(CPoint(point.x - rect.left, point.y - rect.top));
    CRect textRect(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    bool onText = cell->GetTextRect(&textRect) && textRect.PtInRect(point);

    if (down == m_idCurrentCell && !(nFlags & MK_CONTROL) && onText && IsCellEditable(down.row, down.col)) {
        m_MouseMode = MOUSE_PREPARE_EDIT;
        return;
    }
    if (IsRowSelected(down.row)) {
        SetFocusCell(down.row, down.col);
        if (nFlags & MK_CONTROL) {
            if (m_bListMode) SelectRows(down.row, TRUE, FALSE);
            else SelectRowRange(std::min(m_SelectionStartCell.row, down.row), std::max(m_SelectionStartCell.row, down.row), TRUE, FALSE);
            return;
        }
    } else if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
        if (down.row >= m_nFixedRows && down.col >= m_nFixedCols) SetFocusCell(down.row, down.col);
        else SetFocusCell(-1, -1);
    }

    SetCapture();
    if (m_MouseMode == MOUSE_NOTHING) {
        m_MouseMode = HitDivider(point);
        if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) SetGridCursor(GRID_CURSOR_SIZEWE);
        else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) SetGridCursor(GRID_CURSOR_SIZENS);
    }
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_COL;
        int col = ColumnLeftOfDivider(point, down);
        if (col >= 0) m_LeftClickDownCell.col = col;
        InvertTrackingLine(point, true);
        m_nTrackingPos = point.x;
        ConfineCursor(m_LeftClickDownCell.col, true);
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_ROW;
        InvertTrackingLine(point, false);
        m_nTrackingPos = point.y;
        ConfineCursor(down.row, false);
    } else if (m_MouseMode != MOUSE_PREPARE_DRAG) {
        SendNotify(down.row, down.col, GN_SELCHANGING);
        if (down.row >= m_nFixedRows) {
            if (down.col < m_nFixedCols) {
                OnFixedColumnClick(down);
            } else {
                m_MouseMode = m_bListMode ? MOUSE_SELECT_ROWS : MOUSE_SELECT_RANGE;
                SelectForMode(down.row);
            }
        } else if (down.col >= m_nFixedCols) {
            m_MouseMode = MOUSE_PREPARE_DRAG;
            m_nDragColumn = down.col;
        }
    }
    m_LastMousePoint = point;
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell) {
    if (!m_bFixedColumnSelection) return;
    m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROWS;
    SelectForMode(cell.row);
}

void CGridCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) return;
    if (!m_bLMouseButtonDown || m_MouseMode == MOUSE_NOTHING) {
        int hit = HitDivider(point);
        if (hit == MOUSE_OVER_COL_DIVIDE) {
            if (m_MouseMode != hit) SetGridCursor(GRID_CURSOR_SIZEWE);
            m_MouseMode = hit;
        } else if (hit == MOUSE_OVER_ROW_DIVIDE) {
            if (m_MouseMode != hit) SetGridCursor(GRID_CURSOR_SIZENS);
            m_MouseMode = hit;
        } else if (m_MouseMode != MOUSE_NOTHING) {
            SetGridCursor(GRID_CURSOR_ARROW);
            m_MouseMode = MOUSE_NOTHING;
        }
        if (m_MouseMode == MOUSE_NOTHING) {
            CCellID cell = GetCellFromPt(point, TRUE);
            if (IsValidCell(cell)) CellForDrawing(cell.row, StorageColumn(cell.col))->OnMouseOver();
        }
        m_LastMousePoint = point;
        return;
    }
    if (!IsValidCell(m_LeftClickDownCell)) {
        m_LastMousePoint = point;
        return;
    }
    switch (m_MouseMode) {
    case MOUSE_SELECT_ROWS:
    case MOUSE_SELECT_RANGE: {
        CCellID cell = GetCellFromPt(point, TRUE);
        if (!IsValidCell(cell)) return;  // the last point stays
        if (cell != m_idCurrentCell && cell.row >= m_nFixedRows) {
            SelectForMode(cell.row);
            SetFocusCell(cell.row, cell.col);
        }
        break;
    }
    case MOUSE_SIZING_ROW:
        if (m_nTrackingPos >= 0) InvertTrackingLine(CPoint(0, m_nTrackingPos), false);
        InvertTrackingLine(point, false);
        m_nTrackingPos = point.y;
        break;
    case MOUSE_SIZING_COL:
        if (m_nTrackingPos >= 0) InvertTrackingLine(CPoint(m_nTrackingPos, 0), true);
        InvertTrackingLine(point, true);
        m_nTrackingPos = point.x;
        break;
    case MOUSE_PREPARE_EDIT:
    case MOUSE_PREPARE_DRAG:
        m_MouseMode = MOUSE_PREPARE_DRAG;
        m_LastMousePoint = point;
        OnBeginDrag();
        break;
    default: break;
    }
    m_LastMousePoint = point;
    (void)nFlags;
}

void CGridCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
    CWnd::OnLButtonUp(nFlags, point);
    int mode = m_MouseMode;  // giving the capture up below resets a sizing mode
    m_bLMouseButtonDown = FALSE;
    ::ClipCursor(nullptr);
    if (GetCapture() == this) ReleaseCapture();
    CCellID down = m_LeftClickDownCell;
    if (mode == MOUSE_SIZING_COL) {
        if (m_nTrackingPos >= 0) InvertTrackingLine(CPoint(m_nTrackingPos, 0), true);
        m_nTrackingPos = -1;
        CPoint origin;
        if (point != m_LeftClickDownPoint && (point.x != 0 || point.y != 0) && GetCellOrigin(down.row, down.col, &origin)) {
            int width = std::max<int>(point.x - origin.x, m_bAllowColHide ? 0 : 1);
            SetColumnWidth(down.col, width, TRUE);
            Invalidate();
        }
    } else if (mode == MOUSE_SIZING_ROW) {
        // Every row shares one height: the line goes and nothing else changes.
        if (m_nTrackingPos >= 0) InvertTrackingLine(CPoint(0, m_nTrackingPos), false);
        m_nTrackingPos = -1;
    } else if ((mode == MOUSE_PREPARE_DRAG || mode == MOUSE_NOTHING) && IsValidCell(down) && down.row < m_nFixedRows) {
        if ((mode == MOUSE_NOTHING || GetCellFromPt(point, TRUE) == down) && m_bSortOnClick && !HeaderClick(down.col)) {
            // Sorting turned off: the owner rebuilds its rows, and the release ends here.
            m_nDragColumn = -1;
            m_MouseMode = MOUSE_NOTHING;
            return;
        }
    } else if (IsValidCell(m_idCurrentCell) && IsValidCell(down)) {
        SendNotify(m_idCurrentCell.row, m_idCurrentCell.col, GN_SELCHANGED);
        CRect rect;
        if (GetCellRect(m_idCurrentCell.row, m_idCurrentCell.col, &rect)) {
            CPoint rel(point.x - rect.left, point.y - rect.top);
            int storage = StorageColumn(down.col);
            CRect downRect;
            GetCellRect(down.row, down.col, &downRect);
            if (CGridCell* cell = CellToChange(m_idCurrentCell.row, StorageColumn(m_idCurrentCell.col)))
                cell->OnClick(rel, down.row, storage, downRect, this);
        }
        SendNotify(down.row, down.col, NM_CLICK);
    }
    m_nDragColumn = -1;
    m_MouseMode = MOUSE_NOTHING;
    SetGridCursor(GRID_CURSOR_ARROW);
    if (IsValidCell(down)) PostToOwner(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
}

void CGridCtrl::OnFixedRowClick(CCellID& cell) {
    if (m_bSortOnClick && cell.col >= 0 && cell.col < m_nCols) HeaderClick(cell.col);
}

bool CGridCtrl::HeaderClick(int col) {
    CWaitCursor wait;
    int c = StorageColumn(col);
    if (c != m_nSortColumn) {
        SortByColumn(c, TRUE);
    } else if (m_bAscending) {
        SortByColumn(c, FALSE);
    } else {
        // The third click on a column turns sorting off: the owner rebuilds its natural order.
        int old = m_nSortColumn;
        m_nSortColumn = -1;
        InvalidateCellRect(0, DisplayColumn(old));
        PostToOwner(WM_FRAME_COMMAND, 300, 0);
        return false;
    }
    if (m_hWnd) Invalidate();
    return true;
}

void CGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CCellID cell = GetCellFromPt(point, TRUE);
    if (IsValidCell(cell)) {
        // The release of the first click took the divider hover away; look again.
        if (m_MouseMode == MOUSE_NOTHING) {
            int hit = HitDivider(point);
            if (hit != MOUSE_NOTHING) m_MouseMode = hit;
        }
        if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
            int col = ColumnLeftOfDivider(point, cell);
            if (col >= 0) {
                AutoSizeColumn(col, m_nAutoSizeRows, TRUE);
                Invalidate();
            }
        } else if (m_MouseMode == MOUSE_NOTHING) {
            CRect rect;
            GetCellRect(cell.row, cell.col, &rect);
            CellForDrawing(cell.row, StorageColumn(cell.col))->OnDblClick(CPoint(point.x - rect.left, point.y - rect.top));
            SendNotify(cell.row, cell.col, NM_DBLCLK);
        }
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CGridCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
    CWnd::OnRButtonUp(nFlags, point);
    CCellID cell = GetCellFromPt(point, TRUE);
    if (IsValidCell(cell)) {
        SetFocusCell(-1, -1);
        SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
        if (cell.row >= m_nFixedRows && cell.row != m_nSelectedRow) {
            m_MouseMode = m_bListMode ? MOUSE_SELECT_ROWS : MOUSE_SELECT_RANGE;
            SelectForMode(cell.row);
            m_MouseMode = MOUSE_NOTHING;
        }
        CRect rect;
        GetCellRect(cell.row, cell.col, &rect);
        CellForDrawing(cell.row, StorageColumn(cell.col))->OnRClick(CPoint(point.x - rect.left, point.y - rect.top));
    }
    SendNotify(cell.row, IsValidCell(cell) ? cell.col : -1, NM_RCLICK);
}

BOOL CGridCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    if (m_nRowsPerWheelNotch == -1) {
        int pages = zDelta / WHEEL_DELTA;
        for (int i = 0; i < std::abs(pages); ++i) PostMessage(WM_VSCROLL, pages > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    } else {
        int lines = zDelta * m_nRowsPerWheelNotch / WHEEL_DELTA;
        for (int i = 0; i < std::abs(lines); ++i) PostMessage(WM_VSCROLL, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

BOOL CGridCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (nHitTest != HTCLIENT) return CWnd::OnSetCursor(pWnd, nHitTest, message);
    switch (m_MouseMode) {
    case MOUSE_OVER_ROW_DIVIDE: SetGridCursor(GRID_CURSOR_SIZENS); break;
    case MOUSE_OVER_COL_DIVIDE: SetGridCursor(GRID_CURSOR_SIZEWE); break;
    case MOUSE_DRAGGING: break;
    default: {
        CPoint p;
        GetCursorPos(&p);
        ScreenToClient(&p);
        CCellID cell = GetCellFromPt(p, TRUE);
        if (IsValidCell(cell)) CellForDrawing(cell.row, StorageColumn(cell.col))->OnSetCursor();
        else SetGridCursor(GRID_CURSOR_ARROW);
        break;
    }
    }
    return TRUE;
}

UINT CGridCtrl::OnGetDlgCode() {
    UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (m_bHandleTabKey && !KeyDown(VK_CONTROL)) code |= DLGC_WANTTAB;
    return code;
}

void CGridCtrl::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    if (!pNewWnd || !m_hWnd) return;
    CWnd* owner = GetOwner();
    if (owner && ::IsWindow(owner->m_hWnd)) owner->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(pNewWnd->m_hWnd), 0);
}

void CGridCtrl::OnCaptureChanged(CWnd* pWnd) {
    if (pWnd != this) {
        if (m_MouseMode == MOUSE_DRAGGING) {
            OnDragLeave();
            m_MouseMode = MOUSE_NOTHING;
            m_nDragColumn = -1;
        } else if ((m_MouseMode == MOUSE_SIZING_COL || m_MouseMode == MOUSE_SIZING_ROW) && m_nTrackingPos >= 0) {
            bool vertical = m_MouseMode == MOUSE_SIZING_COL;
            InvertTrackingLine(vertical ? CPoint(m_nTrackingPos, 0) : CPoint(0, m_nTrackingPos), vertical);
            m_nTrackingPos = -1;
            m_MouseMode = MOUSE_NOTHING;
            ::ClipCursor(nullptr);
        }
    }
    CWnd::OnCaptureChanged(pWnd);
}

// ---- Keys ----------------------------------------------------------------------------------

BOOL CGridCtrl::PreTranslateMessage(MSG* pMsg) {
    if ((m_nMode & (GRID_MODE_QUOTE | GRID_MODE_NEWS)) && pMsg->hwnd == m_hWnd) {
        UINT m = pMsg->message;
        bool keyMessage = (m >= WM_KEYDOWN && m <= 0x108) || m == WM_HOTKEY;
        if (keyMessage && m != WM_CHAR) {
            UINT vk = (UINT)pMsg->wParam;
            bool stays = vk == VK_RETURN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_LEFT || vk == VK_UP ||
                         vk == VK_RIGHT || vk == VK_DOWN;
            if (stays) {
                if (m == WM_KEYDOWN && vk == VK_RETURN) PostToOwner(WM_GRID_ACTIVATE, 0, 0);
                return FALSE;
            }
            PostToOwner(m, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
        if (m == WM_LBUTTONDBLCLK || m == WM_RBUTTONUP) PostToOwner(m, pMsg->wParam, pMsg->lParam);
        return FALSE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (!IsValidCell(m_idCurrentCell)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    bool ctrl = KeyDown(VK_CONTROL);
    bool shift = KeyDown(VK_SHIFT);
    if (ctrl && nChar == 'A') {
        OnEditSelectAll();
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    CCellID next = m_idCurrentCell;
    bool wrap = false;
    bool horzScroll = false, vertScroll = false;
    // The nearest shown row or column past `from` in the step's direction; -1 for none.
    auto shown = [this](bool rows, int from, int step) {
        const int lo = rows ? m_nFixedRows : m_nFixedCols;
        const int hi = rows ? m_nRows : m_nCols;
        for (int i = from + step; i >= lo && i < hi; i += step)
            if ((rows ? GetRowHeight(i) : GetColumnWidth(i)) > 0) return i;
        return -1;
    };
    auto prevCol = [&](int from) { return shown(false, from, -1); };
    auto nextCol = [&](int from) { return shown(false, from, 1); };
    auto prevRow = [&](int from) { return shown(true, from, -1); };
    auto nextRow = [&](int from) { return shown(true, from, 1); };
    switch (nChar) {
    case VK_LEFT:
        if (int c = prevCol(next.col); c >= 0) next.col = c;
        break;
    case VK_RIGHT:
        if (int c = nextCol(next.col); c >= 0) next.col = c;
        break;
    case VK_TAB:
        if (shift) {
            if (int c = prevCol(next.col); c >= 0) {
                next.col = c;
            } else if (int r = prevRow(next.row); r >= 0) {
                next.row = r;
                next.col = prevCol(m_nCols) >= 0 ? prevCol(m_nCols) : next.col;
                wrap = true;
            } else {
                CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
            }
        } else {
            if (int c = nextCol(next.col); c >= 0) {
                next.col = c;
            } else if (int r = nextRow(next.row); r >= 0) {
                next.row = r;
                next.col = nextCol(m_nFixedCols - 1) >= 0 ? nextCol(m_nFixedCols - 1) : next.col;
                wrap = true;
            } else {
                CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
            }
        }
        break;
    case VK_UP:
        if (int r = prevRow(next.row); r >= 0) next.row = r;
        break;
    case VK_DOWN:
        if (int r = nextRow(next.row); r >= 0) next.row = r;
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        CCellID before = GetFirstScrolledCell();
        SendMessage(WM_VSCROLL, nChar == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        vertScroll = true;
        CCellID after = GetFirstScrolledCell(TRUE);
        int moved = after.row - before.row;
        if (moved == 0) next.row = nChar == VK_PRIOR ? m_nFixedRows : m_nRows - 1;
        else next.row = std::clamp(next.row + moved, m_nFixedRows, m_nRows - 1);
        break;
    }
    case VK_HOME:
        SendMessage(WM_HSCROLL, SB_LEFT, 0);
        horzScroll = true;
        if (ctrl) {
            SendMessage(WM_VSCROLL, SB_TOP, 0);
            vertScroll = true;
            next.row = m_nFixedRows;
        }
        if (int c = nextCol(m_nFixedCols - 1); c >= 0) next.col = c;
        break;
    case VK_END:
        SendMessage(WM_HSCROLL, SB_RIGHT, 0);
        horzScroll = true;
        if (ctrl) {
            SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
            vertScroll = true;
            if (int r = prevRow(m_nRows); r >= 0) next.row = r;
        }
        if (int c = prevCol(m_nCols); c >= 0) next.col = c;
        break;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    if (next == m_idCurrentCell) return;

    if (m_MouseMode == MOUSE_NOTHING) {
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROWS : MOUSE_SELECT_RANGE;
        if (!shift || nChar == VK_TAB) m_SelectionStartCell = next;
        SendNotify(next.row, next.col, GN_SELCHANGING);
        SelectForMode(next.row);
        SendNotify(next.row, next.col, GN_SELCHANGED);
        m_MouseMode = MOUSE_NOTHING;
    }
    SetFocusCell(next.row, next.col);

    if (!IsCellVisible(next.row, next.col)) {
        switch (nChar) {
        case VK_RIGHT: SendMessage(WM_HSCROLL, SB_LINERIGHT, 0); horzScroll = true; break;
        case VK_LEFT: SendMessage(WM_HSCROLL, SB_LINELEFT, 0); horzScroll = true; break;
        case VK_DOWN: SendMessage(WM_VSCROLL, SB_LINEDOWN, 0); vertScroll = true; break;
        case VK_UP: SendMessage(WM_VSCROLL, SB_LINEUP, 0); vertScroll = true; break;
        case VK_TAB:
            if (wrap) {
                SendMessage(WM_VSCROLL, shift ? SB_LINEUP : SB_LINEDOWN, 0);
                vertScroll = true;
                SetScrollPos32(SB_HORZ, shift ? m_nHScrollMax : 0);
            } else {
                SendMessage(WM_HSCROLL, shift ? SB_LINELEFT : SB_LINERIGHT, 0);
            }
            horzScroll = true;
            break;
        default: break;
        }
        EnsureVisible(next.row, next.col);
        Invalidate();
    }
    EnsureVisible(next.row, next.col);
    if (horzScroll) SendMessage(WM_HSCROLL, SB_ENDSCROLL, 0);
    if (vertScroll) SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
}

// ---- Sorting -------------------------------------------------------------------------------

int CGridCtrl::CompareCellText(const char* a, const char* b, LPARAM) {
    if (!a || !b) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        int lp = 0, lq = 0;
        unsigned cp = GbkCharValue(p, &lp);
        unsigned cq = GbkCharValue(q, &lq);
        if (cp != cq) return cp < cq ? -1 : 1;
        if (cp == 0) return 0;
        p += lp;
        q += lq;
    }
}

void CGridCtrl::SortByColumn(int col, BOOL bAscending, LPARAM data) {
    int old = m_nSortColumn;
    m_nSortColumn = col;
    if (old >= 0) InvalidateCellRect(0, DisplayColumn(old));
    InvalidateCellRect(0, DisplayColumn(col));
    m_bAscending = bAscending;
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    SortItems(m_pfnCompare ? m_pfnCompare : CompareCellText, col, bAscending, data, m_nFixedRows, -1);
}

void CGridCtrl::Resort() {
    if (m_nSortColumn >= 0) SortByColumn(m_nSortColumn, m_bAscending);
}

void CGridCtrl::SwapRows(int a, int b) {
    std::swap(m_Rows[(size_t)a], m_Rows[(size_t)b]);
    std::swap(m_RowRecords[a], m_RowRecords[b]);
    RowsMoved();
}

BOOL CGridCtrl::SortItems(PFNGRIDCOMPARE pfnCompare, int col, BOOL bAscending, LPARAM data, int low, int high) {
    if (col < 0 || col >= m_nCols || !pfnCompare) return FALSE;
    if (high == -1) high = m_nRows - 1;
    if (low < 0 || high >= m_nRows || high <= low) return FALSE;
    // A copy: a text lent from the tables is good only until the next one.
    const CString pivot = GetCellText((low + high) / 2, col);
    int lo = low, hi = high;
    while (lo <= hi) {
        if (bAscending) {
            while (lo < high && pfnCompare(GetCellText(lo, col), pivot, data) < 0) ++lo;
            while (hi > low && pfnCompare(GetCellText(hi, col), pivot, data) > 0) --hi;
        } else {
            while (lo < high && pfnCompare(GetCellText(lo, col), pivot, data) > 0) ++lo;
            while (hi > low && pfnCompare(GetCellText(hi, col), pivot, data) < 0) --hi;
        }
        if (lo <= hi) {
            const CString atLo = GetCellText(lo, col);
            if (pfnCompare(atLo, GetCellText(hi, col), data) != 0) SwapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    if (low < hi) SortItems(pfnCompare, col, bAscending, data, low, hi);
    if (lo < high) SortItems(pfnCompare, col, bAscending, data, lo, high);
    return TRUE;
}

// ---- Column dragging -----------------------------------------------------------------------

void CGridCtrl::OnBeginDrag() {
    if (m_nDragColumn < 0) return;
    m_MouseMode = MOUSE_DRAGGING;
    m_bLMouseButtonDown = FALSE;
    auto source = std::make_unique<COleDataSource>();  // nothing travels: the grid knows its column
    m_pDragSource = source.get();
    CRect moved;  // the mouse has moved already: the drag starts at once
    source->DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY, &moved);
    m_pDragSource = nullptr;
    if (m_MouseMode == MOUSE_DRAGGING) m_MouseMode = MOUSE_NOTHING;
    m_nDragColumn = -1;
    if (GetCapture() == this) ReleaseCapture();
}

bool CGridCtrl::IsOwnDrag(const COleDataObject* pDataObject) const {
    return m_pDragSource && pDataObject && pDataObject->GetSource() == m_pDragSource;
}

static DROPEFFECT DragEffect(DWORD dwKeyState) {
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CGridCtrl::OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
    m_idDropCell = GetCellFromPt(point, TRUE);
    return IsOwnDrag(pDataObject) ? DragEffect(dwKeyState) : DROPEFFECT_NONE;
}

DROPEFFECT CGridCtrl::OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
    if (m_nDragColumn < 0 || !IsOwnDrag(pDataObject)) return DROPEFFECT_NONE;
    CCellID cell = GetCellFromPt(point, TRUE);
    if (cell.col >= 0 && cell.col < m_nFixedCols) {
        OnDragLeave();
        m_idDropCell = CCellID();
        return DROPEFFECT_NONE;
    }
    m_idDropCell = cell;
    return DragEffect(dwKeyState);
}

void CGridCtrl::OnDragLeave() {}

BOOL CGridCtrl::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint point) {
    m_MouseMode = MOUSE_NOTHING;
    if (m_nDragColumn < 0 || !IsOwnDrag(pDataObject)) return FALSE;
    OnDragLeave();
    CCellID cell = GetCellFromPt(point, TRUE);
    if (cell.col == m_nDragColumn || cell.row < 0 || cell.row >= m_nFixedRows || cell.col < m_nFixedCols ||
        cell.col >= m_nCols || m_nDragColumn >= m_arColOrder.GetSize())
        return FALSE;
    UINT moved = m_arColOrder[m_nDragColumn];
    m_arColOrder.RemoveAt(m_nDragColumn);
    m_arColOrder.InsertAt(cell.col, moved);
    m_nDragColumn = -1;
    m_idTopLeftCell = CCellID();
    if (m_hWnd) Invalidate();
    return TRUE;
}

// ---- CGridDropTarget -----------------------------------------------------------------------

BOOL CGridDropTarget::Register(CGridCtrl* pGridCtrl) {
    if (m_bRegistered || !pGridCtrl || !pGridCtrl->IsKindOf(RUNTIME_CLASS(CGridCtrl))) return FALSE;
    m_bRegistered = TRUE;  // also while registering: a size message inside does not register again
    m_pGridCtrl = pGridCtrl;
    if (!COleDropTarget::Register(pGridCtrl)) m_bRegistered = FALSE;
    return m_bRegistered;
}

void CGridDropTarget::Revoke() {
    m_bRegistered = FALSE;
    COleDropTarget::Revoke();
}

static bool IsGridWindow(const CGridCtrl* grid, const CWnd* pWnd) {
    return grid && pWnd && pWnd->m_hWnd && pWnd->m_hWnd == grid->m_hWnd;
}

DROPEFFECT CGridDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
    if (!IsGridWindow(m_pGridCtrl, pWnd)) return DROPEFFECT_NONE;
    return m_pGridCtrl->OnDragEnter(pDataObject, dwKeyState, point);
}

DROPEFFECT CGridDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
    if (!IsGridWindow(m_pGridCtrl, pWnd)) return DROPEFFECT_NONE;
    return m_pGridCtrl->OnDragOver(pDataObject, dwKeyState, point);
}

BOOL CGridDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
    if (!IsGridWindow(m_pGridCtrl, pWnd)) return FALSE;
    return m_pGridCtrl->OnDrop(pDataObject, dropEffect, point);
}

void CGridDropTarget::OnDragLeave(CWnd* pWnd) {
    if (IsGridWindow(m_pGridCtrl, pWnd)) m_pGridCtrl->OnDragLeave();
}

DROPEFFECT CGridDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint) {
    if (!IsGridWindow(m_pGridCtrl, pWnd)) return DROPEFFECT_NONE;
    return DragEffect(dwKeyState);
}

// ---- Row filters ---------------------------------------------------------------------------

int CGridCtrl::FilterRowsByText(const char* text, int kind) {
    if (!text) text = "";
    const std::string_view typed = text;
    const int n = (int)typed.size();
    int best = -1, bestLength = INT_MAX;
    int count = 0;
    CString upper;  // a code that begins with a small letter, in capitals; kept from row to row
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        GridRowRecord& R = m_RowRecords[row];
        if (R.flags & ROW_HIDDEN) continue;
        InstrumentRecord* inst = RowInstrument(R.key);
        if (kind != 0) {
            if (!inst || inst->key.market < '0' || inst->key.market > '5') continue;
            if (kind & 2) {
                int index = g_FuturesTable ? (int)(inst - g_FuturesTable) : -1;
                if (index < 0 || index >= g_FuturesCount || !g_FuturesContracts) continue;
                const FuturesContractRecord& contract = g_FuturesContracts[index];
                if (!(contract.kind & KIND_FUTURES)) continue;
                if (n == 1 && !isdigit((unsigned char)contract.instrumentId[1])) continue;
            }
        }
        if (n == 0) {
            R.flags &= (BYTE)~ROW_FILTERED;
            if (best < 0) best = row;
            continue;
        }
        // The code text: column 0, or column 2 for rows that match by their instrument id; an
        // instrument row without texts of its own reads them where the tables hold them.
        LookupRowView view;
        const bool fromTables = LendsTexts(row) && InstrumentLookupRow(R.key, &view);
        const BYTE extra = fromTables ? LentExtra(view) : R.extra;
        const int codeColumn = (extra & 2) ? 2 : 0;
        std::string_view code;
        if (fromTables) {
            code = view.texts[codeColumn];
        } else if (const char* own = GetCellText(row, codeColumn)) {
            code = own;
        }
        if (!code.empty() && islower((unsigned char)code[0])) {
            upper.SetString(code.data(), (int)code.size());
            upper.MakeUpper();
            code = std::string_view(upper.c_str(), (size_t)upper.GetLength());
        }
        int len = (int)code.size();
        bool match = false;
        if (len >= n && code.compare(0, (size_t)n, typed) == 0) {
            match = true;
        } else if (n > 1 && len >= n && R.key < 0x20000 && code.substr((size_t)(len - n)) == typed) {
            match = true;
        } else if (n > 1 && len >= n && R.key >= 0x20000 && R.key < 0x10000000 && n <= 4 && text[0] >= 'A' &&
                   text[0] <= 'z' && text[0] == code[0] && inst && inst->key.market >= '0' && inst->key.market <= 0x3F) {
            // A futures contract by its letters and the tail of its month: C12 finds cu1212.
            const char* tail = nullptr;
            if (isdigit((unsigned char)text[1])) tail = text + 1;
            else if (text[1] == code[1]) tail = text + 2;
            int tailLength = tail ? (int)strlen(tail) : 0;
            int codeLength = 6;
            while (codeLength > 0 && (inst->key.code[codeLength - 1] == ' ' || inst->key.code[codeLength - 1] == 0)) --codeLength;
            if (tailLength >= 1 && tailLength <= codeLength &&
                memcmp(inst->key.code + codeLength - tailLength, tail, (size_t)tailLength) == 0)
                match = true;
        }
        if (!match && !(extra & ROW_NOPINYIN)) {
            std::string_view pinyin;
            if (fromTables) pinyin = view.texts[1];
            else if (const char* own = GetCellText(row, 1)) pinyin = own;
            const int pinyinLength = (int)pinyin.size();
            if (pinyinLength >= n && pinyin.compare(0, (size_t)n, typed) == 0) {
                match = true;
                len = pinyinLength;
            }
        }
        if (match) {
            R.flags &= (BYTE)~ROW_FILTERED;
            ++count;
            if (len < bestLength) {
                best = row;
                bestLength = len;
            }
        } else {
            R.flags |= ROW_FILTERED;
        }
    }
    ResetScrollBars();
    if (count > 0) ScrollToRow(best, FALSE);
    if (m_hWnd) Invalidate();
    return best;
}

int CGridCtrl::FilterRowsByKeyRange(UINT lower, UINT upper, UINT limit) {
    if (m_bInstrumentsOnly) {
        lower = 0x10000;
        if (upper == 0xFFFFFFFFu) upper = 0x10000000;
        if (limit == 0xFFFFFFFFu) limit = 0x10000000;
    }
    int first = -1;
    for (int row = 0; row < m_nRows; ++row) {
        GridRowRecord& R = m_RowRecords[row];
        bool show = R.key < limit || (R.key >= lower && R.key < upper);
        if (show) R.flags &= (BYTE)~ROW_HIDDEN;
        else R.flags |= ROW_HIDDEN;
        if (show && first < 0 && R.key >= 0x10000) first = row;
    }
    m_idTopLeftCell = CCellID();
    return first;
}

// Shows the instrument rows that pass and hides the others; rows of no instrument are hidden
// only in a grid of instruments alone. Returns the first row shown.
template <class Show>
int CGridCtrl::FilterInstrumentRows(const Show& show) {
    int first = -1;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        GridRowRecord& R = m_RowRecords[row];
        const InstrumentRecord* inst = RowInstrument(R.key);
        if (!inst) {
            if (m_bInstrumentsOnly) R.flags |= ROW_HIDDEN;
            continue;
        }
        const bool shown = show(*inst);
        if (shown) R.flags &= (BYTE)~ROW_HIDDEN;
        else R.flags |= ROW_HIDDEN;
        if (shown && first < 0) first = row;
    }
    m_idTopLeftCell = CCellID();
    return first;
}

int CGridCtrl::FilterRowsByMarkets(const CByteArray* markets) {
    return FilterInstrumentRows([markets](const InstrumentRecord& inst) {
        for (int i = 0; markets && i < markets->GetSize(); ++i) {
            if ((*markets)[i] == inst.key.market) return true;
        }
        return false;
    });
}

int CGridCtrl::FilterRowsByMarketRange(BYTE low, BYTE high) {
    return FilterInstrumentRows(
        [low, high](const InstrumentRecord& inst) { return inst.key.market >= low && inst.key.market <= high; });
}
