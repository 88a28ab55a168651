/*
 * Lays out a table of two rows, resistance and support, against three strengths, and fills it with
 * six formatted levels. Build must run before SetValues, which writes into the cells and marks one
 * of the two rows as selected.
 */
#include "framework/DrawMikeTable.h"

#include "framework/ValueText.h"
#include "market/SysControl.h"

IMPLEMENT_DYNCREATE(CDrawMikeTable, CDrawTable)

CDrawMikeTable::CDrawMikeTable(const RECT& rect) : CDrawTable(rect) {
    m_wFlags |= TABLE_HEADER | TABLE_ROW_RECORDS | TABLE_BORDERS | TABLE_FILL | TABLE_HEADER_BAR;
}

void CDrawMikeTable::Build(CBasePageView* pView) {
    std::vector<CTableColumn> columns { CTableColumn::CTableColumnFromTitle(0, "项目", 0x8300, DT_CENTER, 22, 33) };
    for (const char* title : { "初 级", "中 级", "强 力" })
        columns.push_back(CTableColumn::CTableColumnFromTitle(0, title, 0x461C, DT_RIGHT, -1, 33));
    CTableColumn row = CTableColumn::CTableColumnFromTitle(0, "", 0x0400, DT_RIGHT, -1, 33);
    row.m_GridPen = LOGPEN { PS_INSIDEFRAME, { 1, 1 }, 35 };
    CFont* pFont = GetFont(18);
    {
        CMeasureDC measure(pView, pFont ? (HFONT)*pFont : nullptr);
        TEXTMETRIC tm {};
        measure.Get()->GetTextMetrics(&tm);
        // The row height follows the font: line height, external leading and 4 pixels, so 16 + 0 +
        // 4 gives 20. The inner block ends the measuring DC before the table is created.
        row.m_nWidth = row.m_nMinimum = tm.tmHeight + tm.tmExternalLeading + 4;
    }
    Create(0, 2, 1, pFont ? (HFONT)*pFont : nullptr, LOGPEN { PS_INSIDEFRAME, { 1, 1 }, 35 }, columns, { row }, pView);
    m_nUsedRows = 2;
    // The row titles are plain cells of column 0, which SetValues never overwrites because its
    // columns start at 1.
    m_Cells[CellIndex(0, 0)] = "压力";
    m_Cells[CellIndex(0, 1)] = "支撑";
}

void CDrawMikeTable::SetValues(const int32_t* pValues, int32_t nReference, BOOL bSupport, int32_t nDivisor,
                               int16_t nDecimals, CDC* pDC) {
    char text[VALUE_TEXT_SIZE];
    for (int i = 0; i < 6; ++i) {
        FormatSignedRatioText(pValues[i], nReference, nDivisor, nDecimals, text);
        // Six values are required, three of resistance and then three of support: i = 4 goes to
        // column 2 of row 1, the middle support.
        SetCellText(1 + i % 3, i / 3, text, pDC, 1);
    }
    // Selects the title cell of the support row or of the resistance row.
    m_nSelRow = bSupport ? 1 : 0;
    m_nSelColumn = 0;
}
