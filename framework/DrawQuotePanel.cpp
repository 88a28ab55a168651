/*
 * Shows the quote fields of one instrument in two page columns, remembers the panel's width and
 * turns double clicks on the buy and sell prices into quick orders. Build chooses the row set from
 * the panel mode and m_nMarketClass, so the class must be set before it runs. SetCodes first saves
 * the width under the old instrument, then fetches the one for the new. HitTest marks a price row
 * with TABLE_HIT_TRADE, while OnTradeDblClk works on the bare row number.
 */
#include "framework/DrawQuotePanel.h"

#include <iterator>

#include "framework/BasePageView.h"
#include "framework/PanelWidths.h"
#include "framework/QuickOrder.h"
#include "market/AppPaths.h"
#include "market/SysControl.h"

IMPLEMENT_DYNCREATE(CDrawQuotePanel, CDrawTable)

namespace {

constexpr BYTE kLine = FIELD_ROW_LINE;

// Row sets; the rows fill the left page column first, then the right one.
const FieldRowEntry kStressedIndex[] = { { 7, "最新", 0 }, { 42, "涨跌", 0 } };
const FieldRowEntry kStressedOther[] = { { 11, "买量", 0 }, { 41, "均价", 0 }, { 17, "卖量", 0 }, { 42, "涨跌", 0 } };
// Build cuts a set in half, so entry k stands beside entry k + n / 2. Here entry 0 (卖①) faces
// entry 11, the field 17 with an empty title, and both read as one line. Inserting an entry on one
// side shifts these pairs.
const FieldRowEntry kFutures[] = {
    { 16, "卖①", 0 },  { 10, "买①", kLine }, { 47, "委比", kLine }, { 7, "最新", 0 },   { 8, "总量", kLine },
    { 32, "持仓", 0 },  { 44, "增仓", 0 },    { 1, "外盘", 0 },      { 2, "内盘", kLine }, { 36, "多开", 0 },
    { 38, "空开", kLine },
    { 17, "", 0 },      { 11, "", kLine },     { 48, "", kLine },     { 42, "涨跌", 0 },   { 43, "涨%", kLine },
    { 41, "均价", 0 },  { 4, "开盘", 0 },      { 5, "最高", 0 },      { 6, "最低", kLine }, { 37, "多平", 0 },
    { 39, "空平", kLine },
};
const FieldRowEntry kIndex[] = {
    { 10, "买", kLine }, { 7, "最新", 0 }, { 43, "涨%", 0 }, { 42, "涨跌", 0 },
    { 16, "卖", kLine }, { 4, "开盘", 0 }, { 5, "最高", 0 }, { 6, "最低", kLine },
};
const FieldRowEntry kOther[] = {
    { 47, "委比", kLine }, { 16, "卖①", 0 }, { 10, "买①", kLine }, { 7, "最新", 0 },
    { 43, "涨%", 0 },      { 8, "总量", 0 }, { 3, "现量", kLine },  { 1, "外盘", 0 },
    { 48, "", kLine },     { 17, "", 0 },    { 11, "", kLine },     { 42, "涨跌", 0 },
    { 4, "开盘", 0 },      { 5, "最高", 0 }, { 6, "最低", kLine },  { 2, "内盘", 0 },
};
const FieldRowEntry kStocks[] = {
    { 47, "委比", kLine }, { 28, "  ⑤", 0 },   { 26, "  ④", 0 },   { 20, "  ③", 0 },   { 18, "  ②", 0 },
    { 16, "卖①", kLine }, { 10, "买①", 0 },   { 12, "  ②", 0 },   { 14, "  ③", 0 },   { 22, "  ④", 0 },
    { 24, "  ⑤", kLine }, { 7, "最新", 0 },    { 42, "涨跌", 0 },   { 43, "涨%", 0 },    { 53, "震%", 0 },
    { 8, "总量", 0 },      { 9, "金额", 0 },    { 49, "量比", kLine }, { 1, "外盘", kLine },
    { 48, "", kLine },     { 29, "", 0 },       { 27, "", 0 },        { 21, "", 0 },        { 19, "", 0 },
    { 17, "", kLine },     { 11, "", 0 },       { 13, "", 0 },        { 15, "", 0 },        { 23, "", 0 },
    { 25, "", kLine },     { 41, "均价", 0 },   { 4, "开盘", 0 },     { 5, "最高", 0 },     { 6, "最低", 0 },
    { 57, "净资", 0 },     { 63, "换手", 0 },   { 61, "市盈", kLine }, { 2, "内盘", kLine },
};
static_assert(std::size(kFutures) == 22 && std::size(kIndex) == 8 && std::size(kOther) == 16 && std::size(kStocks) == 38);

const LOGPEN kPanelPen { PS_INSIDEFRAME, { 1, 1 }, 35 };

template <size_t N>
void Add(std::vector<CTableColumn>& rows, const FieldRowEntry (&entries)[N]) {
    CDrawTable::AddFieldRecords(rows, entries, (int)N, kPanelPen, 33);
}

// The panel width of a class without a remembered one.
int DefaultWidth(BYTE market, int current) {
    // '5' lies inside the range '0' to '?', so it has to be tested first. A market outside the
    // listed ranges keeps the current width.
    if (market == '5') return 245;
    if (market >= '0' && market <= '?') return 240;
    if (market >= 'P' && market <= 'S') return 220;
    return current;
}

}  // namespace

CDrawQuotePanel::CDrawQuotePanel(const RECT& rect) : CDrawTable(rect) {
    // In a transposed table the row records hold the field ids, so CellRecord returns the row's
    // record rather than the column's.
    m_wFlags |= TABLE_TRANSPOSED | TABLE_ROW_RECORDS | TABLE_BORDERS;
    m_bHighlight = 1;
}

void CDrawQuotePanel::Build(CBasePageView* pView) {
    // The digits are a sample text: CopyRecords measures the title and widens the column to hold
    // it.
    const std::vector<CTableColumn> columns { CTableColumn::CTableColumnFromTitle(0, "12345678", 0x0300, DT_CENTER, -1, 33) };
    std::vector<CTableColumn> rows;
    const BYTE cls = m_nMarketClass;
    // The order decides: mode 2 overrides the class sets, class 2 is matched before the 0x04 bit,
    // and only classes 0 and 1 reach the stock rows.
    if (g_TechRightPanelMode == 2) {
        if (cls & 0x04) Add(rows, kStressedIndex);
        else Add(rows, kStressedOther);
    } else if (cls == 2) {
        Add(rows, kFutures);
    } else if (cls & 0x04) {
        Add(rows, kIndex);
    } else if (cls != 0 && cls != 1) {
        Add(rows, kOther);
    } else {
        Add(rows, kStocks);
    }
    m_nUsedRows = (int)rows.size();
    CFont* pFont = GetFont(3);
    // Two pages of half the rows each: 38 stock rows give 19 per page column.
    Create(0, (int)rows.size() / 2, 2, pFont ? (HFONT)*pFont : nullptr, kPanelPen, columns, rows, pView);
}

void CDrawQuotePanel::SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) {
    // This must run while m_Codes still holds the old instrument, because OnViewDestroy files the
    // width under m_Codes[0]. After the base call it would be filed under the new one.
    if (pView && pView->m_nSideWidth >= 50) OnViewDestroy(pView);
    if (pCodes && nCount > 0) {
        const PanelWidthEntry* pEntry = RememberPanelWidth(pCodes[0], -1);
        // Without a remembered entry the market byte decides, for example 245 for '5'.
        m_nRememberedWidth = pEntry ? pEntry->width : DefaultWidth(pCodes[0].key.market, m_rcPosition.Width());
        if (pView) pView->m_nSideWidth = m_nRememberedWidth;
    }
    CDrawTable::SetCodes(pCodes, nCount, pView);
}

void CDrawQuotePanel::OnViewDestroy(CBasePageView* pView) {
    if (!pView) return;
    CRect cell;
    pView->GetPaneRect(1, 0, cell);
    // A pane 50 wide or narrower does not replace the known width, so collapsing the panel does
    // not lose it.
    if (cell.Width() > 50) pView->m_nSideWidth = cell.Width();
    // Storing only a changed width keeps the dirty flag clear when nothing was resized.
    if (pView->m_nSideWidth != m_nRememberedWidth && !m_Codes.empty()) {
        RememberPanelWidth(m_Codes[0], pView->m_nSideWidth);
        g_PanelWidthsDirty = 1;
    }
}

// Tests the measured text of a cell, not the whole cell, so blank space beside a price is no
// target. The font must be the table's own or the text rectangles would not match. The first text
// under the point ends the search, with 0 for a field other than the two prices.
int CDrawQuotePanel::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    UNUSED_ALWAYS(pView);
    UNUSED_ALWAYS(nFlags);
    CMeasureDC measure(pView, m_hFont);
    const CPoint pt(x, y);
    for (int i = 0; i < CellCount(); ++i) {
        CRect cell;
        if (!GetCellRectByIndex(i, cell)) continue;
        const CPoint cr = SplitCellIndex(i);
        const CTableColumn* record = CellRecord(cr.x, cr.y);
        const CRect text = TextRect(measure.Get(), cell, *record, LookOfCell(m_Cells[i], *record).visible);
        if (!text.PtInRect(pt)) continue;
        const int field = record->m_nFieldId;
        return (field == FIELD_BUY_PRICE || field == FIELD_SELL_PRICE) ? (cr.y | TABLE_HIT_TRADE) : 0;
    }
    return 0;
}

void CDrawQuotePanel::OnTradeDblClk(int nRow, CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    if (m_Codes.empty() || nRow < 0 || nRow >= m_Rows.GetSize()) return;
    const int field = m_Rows.GetAt(nRow)->m_nFieldId;
    // The row goes above the low byte and bit 0 tells buy price from sell price: row 6 gives 0x601
    // for the buy field and 0x600 for the sell field.
    if (field == FIELD_BUY_PRICE) QuickOrderFromQuote((nRow << 8) | 1, &m_Codes[0], 0);
    else if (field == FIELD_SELL_PRICE) QuickOrderFromQuote(nRow << 8, &m_Codes[0], 0);
}
