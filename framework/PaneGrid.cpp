/*
 * Keeps the column and row records of a page and the spans laid over them, and turns them into
 * sizes, pane rectangles and separators. Set or InitChartRows prepares the records, Recalc gives
 * them sizes for a client area, and the rectangle and hit-test methods add those sizes up, so they
 * are right only after Recalc. A separator move is only planned here: the caller gets pointers to
 * the two records and writes the sizes itself.
 */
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
            // The share is taken of end, not of end minus start: 25 percent of an end of 800 is
            // 200. With a minimum of 250 that result is dropped and the record keeps its previous
            // size.
            int size = end * p / 100;
            if (fractions && r.fraction != 0) size = (int)(r.fraction * end);
            if (size >= r.minimum) r.size = size;
        }
        if (r.flags & PANE_FILL) fill = i;
    }
    // Without a fill the old size is not written, and the -1 tells RestoreFill to leave this
    // direction alone.
    if (fill < 0) return -1;
    int sum = 0;
    for (int i = 0; i < (int)records.size(); ++i) {
        if (i != fill) sum += records[i].size;
    }
    PaneRecord& f = records[fill];
    *pOldFill = f.size;
    // With end 600, start 0 and the others at 450, the fill gets 150. A minimum of 200 wins over
    // that, and the total then runs past the end.
    f.size = std::max(end - sum - start, f.minimum);
    return fill;
}

int SumSizes(const std::vector<PaneRecord>& records, int n) {
    int sum = 0;
    // The second bound lets callers pass an n past the last record; the sum is then the whole
    // extent.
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
        // A single record is both first and last, so n > 1 keeps a lone fill from being refused.
        return !(n > 1 && (records[0].flags & PANE_FILL) && (records[n - 1].flags & PANE_FILL));
    };
    if (!fillsAtOneEnd(pColumns, nColumns) || !fillsAtOneEnd(pRows, nRows)) return 0;

    const int cells = nColumns * nRows;
    int covered = 0;
    int count = 0;
    // The caller passes no span count: reading stops once the areas add up to the cells. In a 2 by
    // 2 grid, spans of 2x1, 1x1 and 1x1 give 2 + 1 + 1 = 4, so three are read.
    while (count < cells && covered < cells) {
        const PaneSpan& s = pSpans[count++];
        if (s.column < 0 || s.column >= nColumns || s.row < 0 || s.row >= nRows) return 0;
        if (s.columnSpan < 1 || s.columnSpan > nColumns || s.rowSpan < 1 || s.rowSpan > nRows) return 0;
        covered += s.columnSpan * s.rowSpan;
    }
    if (covered != cells) return 0;

    // Nothing is changed before this point, which is why a refused grid leaves the old one in
    // place.
    Clear();
    m_Columns.assign(pColumns, pColumns + nColumns);
    m_Rows.assign(pRows, pRows + nRows);
    m_Spans.assign(pSpans, pSpans + count);
    return 1;
}

CPaneGrid::FillSizes CPaneGrid::Recalc(const RECT& client) {
    FillSizes saved;
    // Only rows honour the fraction; for columns it is ignored.
    saved.nColumn = SizeRecords(m_Columns, client.left, client.right, false, &saved.nColumnSize);
    saved.nRow = SizeRecords(m_Rows, client.top, client.bottom, true, &saved.nRowSize);
    return saved;
}

void CPaneGrid::RestoreFill(const FillSizes& saved) {
    // The indexes are checked again because the grid may have fewer records than when the sizes
    // were saved.
    if (saved.nColumn >= 0 && saved.nColumn < GetColumnCount()) m_Columns[saved.nColumn].size = saved.nColumnSize;
    if (saved.nRow >= 0 && saved.nRow < GetRowCount()) m_Rows[saved.nRow].size = saved.nRowSize;
}

int CPaneGrid::InitChartRows(const BYTE* pSaved, int nSavedSize) {
    // Column 0 and row 0 are written below: a grid without them is refused.
    if (GetSpanCount() < 2 || IsEmpty()) return 0;
    const int rows = GetRowCount();
    m_Columns[0].flags = PANE_FILL;
    m_Rows[0].flags = PANE_FILL;
    m_Spans[0].state |= PANE_STATE_CHART;
    m_Spans[1].state |= PANE_STATE_CHART;
    m_Spans[1].column = 1;
    m_Spans[1].row = 0;
    m_Spans[1].rowSpan = rows;
    // Three rows give 100 / 4.65, cut to 21 percent each for rows 1 and 2, so row 0 as the fill
    // keeps about 58 percent.
    const DWORD share = (DWORD)(100 / (rows + 1.65));
    for (int i = 1; i < rows; ++i) {
        PaneRecord& r = m_Rows[i];
        r.flags = PANE_PERCENT | share;
        r.fraction = 0;
        const int at = 1 + 4 * i;
        // Row 1 lies in bytes 5 to 8 and needs a saved size of at least 9. A row outside the data
        // keeps fraction 0 and so uses the percentage share. The offset is not aligned for a
        // float, hence memcpy.
        if (pSaved && at + (int)sizeof(float) <= nSavedSize) std::memcpy(&r.fraction, pSaved + at, sizeof(float));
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
    // All checks come before either resize, so rows and spans change together or not at all. A
    // negative n drops records from the end.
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
    // Measured from the span's own origin rather than the cell asked for, so each cell of a pane
    // gives the same rectangle.
    const CPoint from = GetPaneOffset(s.column, s.row);
    const CPoint to = GetPaneOffset(s.column + s.columnSpan, s.row + s.rowSpan);
    *pRect = RECT { from.x, from.y, to.x, to.y };
    return TRUE;
}

// Columns and rows alike: the separator runs across the cells, from the first, whose panes
// start at record i; without such a run it runs across the whole grid from -1.
CRect CPaneGrid::SeparatorRect(bool rows, int i) const {
    const int count = rows ? GetRowCount() : GetColumnCount();
    if (IsEmpty() || i < 1 || i >= count) return CRect();
    const int across = rows ? GetColumnCount() : GetRowCount();
    const int at = SumSizes(rows ? m_Rows : m_Columns, i);
    int first = -1, last = -1;
    for (int k = 0; k < across; ++k) {
        const int s = rows ? FindSpan(k, i) : FindSpan(i, k);
        // A pane that crosses the line starts before i and has no edge there. With two columns and
        // a side pane over every row, row separator 1 starts a pane in column 0 only, so it ends
        // at that column's right edge.
        const bool starts = s >= 0 && (rows ? m_Spans[s].row : m_Spans[s].column) == i;
        if (starts) {
            if (first < 0) first = k;
            last = k;
        } else if (first >= 0) {
            break;
        }
    }
    const std::vector<PaneRecord>& other = rows ? m_Columns : m_Rows;
    const int from = first < 0 ? -1 : SumSizes(other, first);
    const int to = SumSizes(other, first < 0 ? across : last + 1);
    // The bar reaches two units to either side of the boundary: an offset of 100 gives 98 to 102.
    return rows ? CRect(from, at - 2, to, at + 2) : CRect(at - 2, from, at + 2, to);
}

CRect CPaneGrid::GetColumnSeparatorRect(int i) const { return SeparatorRect(false, i); }

CRect CPaneGrid::GetRowSeparatorRect(int i) const { return SeparatorRect(true, i); }

int CPaneGrid::HitTestSeparator(int x, int y, RECT* pFound) const {
    if (IsEmpty()) return 0;
    const CPoint pt(x, y);
    // Columns are tested first, so where two separators cross the column one is hit.
    for (const bool rows : { false, true }) {
        const int count = rows ? GetRowCount() : GetColumnCount();
        for (int i = 1; i < count; ++i) {
            const CRect r = SeparatorRect(rows, i);
            if (r.PtInRect(pt)) {
                *pFound = r;
                return rows ? SEPARATOR_ROW_BASE + i : i;
            }
        }
    }
    return 0;
}

std::vector<CRect> CPaneGrid::GetMovableSeparatorRects() const {
    std::vector<CRect> rects;
    for (const bool rows : { false, true }) {
        const std::vector<PaneRecord>& records = rows ? m_Rows : m_Columns;
        for (int i = 1; i < (int)records.size(); ++i) {
            if (records[i].flags & PANE_MOVABLE) rects.push_back(SeparatorRect(rows, i));
        }
    }
    return rects;
}

// Moves size from one neighbour to the other, so their sum stays the same. With sizes 100 and 200,
// minimums 80 and 50, a delta of -40 is held to -20 and gives 80 and 220; a delta of 180 is held
// to 150 and gives 250 and 50. The returned pointers last only until the record vector is resized
// or replaced.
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
    // Still short after the correction means the two sizes together are less than the two
    // minimums.
    if (sizeA < a.minimum || sizeB < b.minimum) return false;
    *ppFirst = &a;
    *ppSecond = &b;
    *pFirstSize = sizeA;
    *pSecondSize = sizeB;
    return true;
}
