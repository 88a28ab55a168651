#include "framework/PaneGrid.h"

#include <algorithm>
#include <cstring>

void ClearPaneRecords(PaneRecord* pRecords, int n) {
    for (int i = 0; i < n; ++i) pRecords[i] = PaneRecord {};
}

namespace {

// Percent sizes (a percentage above 100 counts as 0), stored only when not below the minimum;
// then the last fill record takes what the others leave. Returns the fill index.
int SizeRecords(std::vector<PaneRecord>& records, int start, int end, bool fractions, int* pOldFill) {
    int fill = -1;
    for (int i = 0; i < (int)records.size(); ++i) {
        PaneRecord& r = records[i];
        if (r.flags & PANE_PERCENT) {
            int p = r.flags & PANE_PERCENT_MASK;
            if (p > 100) p = 0;
            int size = end * p / 100;
            if (fractions && r.fraction != 0) size = (int)(r.fraction * end);
            if (size >= r.minimum) r.size = size;
        }
        if (r.flags & PANE_FILL) fill = i;
    }
    if (fill < 0) return -1;
    int sum = 0;
    for (int i = 0; i < (int)records.size(); ++i) {
        if (i != fill) sum += records[i].size;
    }
    PaneRecord& f = records[fill];
    *pOldFill = f.size;
    f.size = std::max(end - sum - start, f.minimum);
    return fill;
}

int SumSizes(const std::vector<PaneRecord>& records, int n) {
    int sum = 0;
    for (int i = 0; i < n && i < (int)records.size(); ++i) sum += records[i].size;
    return sum;
}

}  // namespace

void CPaneGrid::Clear() {
    m_Columns.clear();
    m_Rows.clear();
    m_Spans.clear();
}

int CPaneGrid::Set(int nColumns, int nRows, const PaneRecord* pColumns, const PaneRecord* pRows,
                   const PaneSpan* pSpans) {
    if (nColumns < 0 || nRows < 0) return 0;
    if (nColumns == 0 || nRows == 0) {
        Clear();
        return 1;
    }
    // A fill is allowed only at either end, and only at one of them.
    auto fillsAtOneEnd = [](const PaneRecord* records, int n) {
        for (int i = 1; i < n - 1; ++i) {
            if (records[i].flags & PANE_FILL) return false;
        }
        return !(n > 1 && (records[0].flags & PANE_FILL) && (records[n - 1].flags & PANE_FILL));
    };
    if (!fillsAtOneEnd(pColumns, nColumns) || !fillsAtOneEnd(pRows, nRows)) return 0;

    const int cells = nColumns * nRows;
    int covered = 0;
    int count = 0;
    while (count < cells && covered < cells) {
        const PaneSpan& s = pSpans[count++];
        if (s.column < 0 || s.column >= nColumns || s.row < 0 || s.row >= nRows) return 0;
        if (s.columnSpan < 1 || s.columnSpan > nColumns || s.rowSpan < 1 || s.rowSpan > nRows) return 0;
        covered += s.columnSpan * s.rowSpan;
    }
    if (covered != cells) return 0;

    Clear();
    m_Columns.assign(pColumns, pColumns + nColumns);
    m_Rows.assign(pRows, pRows + nRows);
    m_Spans.assign(pSpans, pSpans + count);
    return 1;
}

CPaneGrid::FillSizes CPaneGrid::Recalc(const RECT& client) {
    FillSizes saved;
    saved.nColumn = SizeRecords(m_Columns, client.left, client.right, false, &saved.nColumnSize);
    saved.nRow = SizeRecords(m_Rows, client.top, client.bottom, true, &saved.nRowSize);
    return saved;
}

void CPaneGrid::RestoreFill(const FillSizes& saved) {
    if (saved.nColumn >= 0 && saved.nColumn < GetColumnCount()) m_Columns[saved.nColumn].size = saved.nColumnSize;
    if (saved.nRow >= 0 && saved.nRow < GetRowCount()) m_Rows[saved.nRow].size = saved.nRowSize;
}

int CPaneGrid::InitChartRows(const BYTE* pSaved) {
    if (GetSpanCount() < 2) return 0;
    const int rows = GetRowCount();
    m_Columns[0].flags = PANE_FILL;
    m_Rows[0].flags = PANE_FILL;
    m_Spans[0].state |= PANE_STATE_CHART;
    m_Spans[1].state |= PANE_STATE_CHART;
    m_Spans[1].column = 1;
    m_Spans[1].row = 0;
    m_Spans[1].rowSpan = rows;
    const DWORD share = (DWORD)(100 / (rows + 1.65));
    for (int i = 1; i < rows; ++i) {
        PaneRecord& r = m_Rows[i];
        r.flags = PANE_PERCENT | share;
        r.fraction = 0;
        if (pSaved) std::memcpy(&r.fraction, pSaved + 1 + 4 * i, sizeof(float));
        if (i + 1 < GetSpanCount()) {
            m_Spans[i + 1].state |= PANE_STATE_CHART;
            m_Spans[i + 1].row = i;
        }
    }
    return 1;
}

int CPaneGrid::AddRows(int n) {
    const int rows = GetRowCount() + n;
    const int spans = GetSpanCount() + n;
    if (rows < 1 || rows > 12 || spans < 0) return 0;
    m_Rows.resize(rows);   // new rows and spans are fresh records
    m_Spans.resize(spans);
    return 1;
}

CPoint CPaneGrid::GetPaneOffset(int nColumn, int nRow) const {
    return CPoint(SumSizes(m_Columns, nColumn), SumSizes(m_Rows, nRow));
}

int CPaneGrid::FindSpan(int nColumn, int nRow) const {
    for (int i = 0; i < GetSpanCount(); ++i) {
        const PaneSpan& s = m_Spans[i];
        if (nColumn >= s.column && nColumn < s.column + s.columnSpan && nRow >= s.row &&
            nRow < s.row + s.rowSpan) {
            return i;
        }
    }
    return -1;
}

BOOL CPaneGrid::GetPaneRect(int nColumn, int nRow, RECT* pRect) const {
    const int i = FindSpan(nColumn, nRow);
    if (i < 0) {
        *pRect = RECT { 0, 0, 0, 0 };
        return FALSE;
    }
    const PaneSpan& s = m_Spans[i];
    const CPoint from = GetPaneOffset(s.column, s.row);
    const CPoint to = GetPaneOffset(s.column + s.columnSpan, s.row + s.rowSpan);
    *pRect = RECT { from.x, from.y, to.x, to.y };
    return TRUE;
}

CRect CPaneGrid::GetColumnSeparatorRect(int i) const {
    if (IsEmpty() || i < 1 || i >= GetColumnCount()) return CRect();
    const int x = GetPaneOffset(i, 0).x;
    // The run of rows, from the first, whose panes start at this column.
    int first = -1, last = -1;
    for (int r = 0; r < GetRowCount(); ++r) {
        const int s = FindSpan(i, r);
        const bool starts = s >= 0 && m_Spans[s].column == i;
        if (starts) {
            if (first < 0) first = r;
            last = r;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return CRect(x - 2, -1, x + 2, GetPaneOffset(0, GetRowCount()).y);
    return CRect(x - 2, GetPaneOffset(0, first).y, x + 2, GetPaneOffset(0, last + 1).y);
}

CRect CPaneGrid::GetRowSeparatorRect(int i) const {
    if (IsEmpty() || i < 1 || i >= GetRowCount()) return CRect();
    const int y = GetPaneOffset(0, i).y;
    int first = -1, last = -1;
    for (int c = 0; c < GetColumnCount(); ++c) {
        const int s = FindSpan(c, i);
        const bool starts = s >= 0 && m_Spans[s].row == i;
        if (starts) {
            if (first < 0) first = c;
            last = c;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return CRect(-1, y - 2, GetPaneOffset(GetColumnCount(), 0).x, y + 2);
    return CRect(GetPaneOffset(first, 0).x, y - 2, GetPaneOffset(last + 1, 0).x, y + 2);
}

int CPaneGrid::HitTestSeparator(int x, int y, RECT* pFound) const {
    if (IsEmpty()) return 0;
    const CPoint pt(x, y);
    for (int i = 1; i < GetColumnCount(); ++i) {
        const CRect r = GetColumnSeparatorRect(i);
        if (r.PtInRect(pt)) {
            *pFound = r;
            return i;
        }
    }
    for (int i = 1; i < GetRowCount(); ++i) {
        const CRect r = GetRowSeparatorRect(i);
        if (r.PtInRect(pt)) {
            *pFound = r;
            return SEPARATOR_ROW_BASE + i;
        }
    }
    return 0;
}

bool CPaneGrid::PlanSeparatorMove(int nIndex, int nDelta, PaneRecord** ppFirst, PaneRecord** ppSecond,
                                  int* pFirstSize, int* pSecondSize) {
    std::vector<PaneRecord>& records = nIndex >= SEPARATOR_ROW_BASE ? m_Rows : m_Columns;
    const int k = nIndex >= SEPARATOR_ROW_BASE ? nIndex - SEPARATOR_ROW_BASE : nIndex;
    if (k < 1 || k >= (int)records.size()) return false;
    PaneRecord& a = records[k - 1];
    PaneRecord& b = records[k];
    int sizeA = a.size + nDelta;
    int sizeB = b.size - nDelta;
    if (sizeA < a.minimum) {
        nDelta = a.minimum - a.size;
        sizeA = a.size + nDelta;
        sizeB = b.size - nDelta;
    } else if (sizeB < b.minimum) {
        nDelta = b.size - b.minimum;
        sizeA = a.size + nDelta;
        sizeB = b.size - nDelta;
    }
    if (sizeA < a.minimum || sizeB < b.minimum) return false;
    *ppFirst = &a;
    *ppSecond = &b;
    *pFirstSize = sizeA;
    *pSecondSize = sizeB;
    return true;
}
