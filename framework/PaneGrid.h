#pragma once
// The pane grid of a page: columns and rows with fixed, percentage, fraction and fill sizes,
// panes (spans) that tile the cells, and the separators between them. Sizes are logical units;
// a pane's rectangle is measured from (0, 0) of the logical page.
#include <vector>

#include "platform/core/Rect.h"

// One column or one row.
struct PaneRecord {
    DWORD flags { 0 };      // PANE_FILL, PANE_MOVABLE, PANE_PERCENT with the percentage in the low byte
    int32_t size { 0 };     // current width or height
    int32_t minimum { 0 };  // percentages and fills never go below it
    float fraction { 0 };   // percent rows only: when not 0, this fraction of the height
};

enum : DWORD {
    PANE_PERCENT_MASK = 0x00FF,
    PANE_FILL = 0x0100,     // takes what is left
    PANE_MOVABLE = 0x0200,  // its separator is drawn as a focus rectangle
    PANE_PERCENT = 0x0400,  // the low byte is a percentage 0-100 (more counts as 0)
};

// One pane: the cells from (column, row) over the spans.
struct PaneSpan {
    int32_t object { 0 };  // for the pages' Layout
    int32_t state { 1 };   // for the pages' Layout; chart rows add PANE_STATE_CHART
    int32_t column { 0 };
    int32_t row { 0 };
    int32_t columnSpan { 1 };
    int32_t rowSpan { 1 };
};

enum : int32_t { PANE_STATE_CHART = 0x02 };

// Hit codes of separators: column separators 1..columns-1, row separators 1000 + row.
enum { SEPARATOR_ROW_BASE = 1000 };

// Zeroes n records.
void ClearPaneRecords(PaneRecord* pRecords, int n);

class CPaneGrid {
public:
    std::vector<PaneRecord> m_Columns;
    std::vector<PaneRecord> m_Rows;
    std::vector<PaneSpan> m_Spans;

    int GetColumnCount() const { return (int)m_Columns.size(); }
    int GetRowCount() const { return (int)m_Rows.size(); }
    int GetSpanCount() const { return (int)m_Spans.size(); }
    bool IsEmpty() const { return m_Columns.empty() || m_Rows.empty(); }

    void Clear();
    // Checks and takes a new grid; 0 refuses it and keeps the old one. Zero columns or rows
    // clear the grid. The spans are read until they cover the cells exactly.
    int Set(int nColumns, int nRows, const PaneRecord* pColumns, const PaneRecord* pRows,
            const PaneSpan* pSpans);

    // What a recalculation replaced, so that a refused layout can be undone.
    struct FillSizes {
        int nColumn { -1 };
        int nColumnSize { 0 };
        int nRow { -1 };
        int nRowSize { 0 };
    };
    // Percent, fraction and fill sizes for the logical client rectangle.
    FillSizes Recalc(const RECT& client);
    void RestoreFill(const FillSizes& saved);

    // Chart rows: column 0 and row 0 fill, the side column over every row, the other rows a
    // share of the height or their saved fraction (pSaved: f32 of row i at byte 1 + 4 i, read only
    // inside its nSavedSize bytes). 0 without two spans, or without a column or a row.
    int InitChartRows(const BYTE* pSaved, int nSavedSize);
    // n more rows (or fewer), keeping 1 to 12; the spans follow. 0 when refused.
    int AddRows(int n);

    CPoint GetPaneOffset(int nColumn, int nRow) const;
    // The pane that covers the cell; all zero when none does.
    BOOL GetPaneRect(int nColumn, int nRow, RECT* pRect) const;

    // Separator left of column i / above row i; empty when out of range.
    CRect GetColumnSeparatorRect(int i) const;
    CRect GetRowSeparatorRect(int i) const;
    // The separator's hit code and rectangle, or 0.
    int HitTestSeparator(int x, int y, RECT* pFound) const;
    // The separators drawn as focus rectangles (left of or above a PANE_MOVABLE record),
    // the columns' first.
    std::vector<CRect> GetMovableSeparatorRects() const;
    // The two records a separator moves and their new sizes, the delta held back by the
    // minimums; false when the separator cannot move.
    bool PlanSeparatorMove(int nIndex, int nDelta, PaneRecord** ppFirst, PaneRecord** ppSecond,
                           int* pFirstSize, int* pSecondSize);

private:
    int FindSpan(int nColumn, int nRow) const;  // -1 when no span covers the cell
    CRect SeparatorRect(bool rows, int i) const;
};
