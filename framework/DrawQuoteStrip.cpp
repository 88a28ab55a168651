/*
 * Builds two kinds of one-row table. The title strip writes the instrument's name and code into
 * its cells itself and then narrows its columns to those texts. The quote strip takes its columns
 * from a configured list of field ids and leaves the values to the table's Refresh. In both, a
 * build method has to create the columns before a code is set, because setting a code empties the
 * cells and lays them out again.
 */
#include "framework/DrawQuoteStrip.h"

#include <cstdlib>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/QuoteColumns.h"
#include "market/FrameConfig.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "platform/core/Gbk.h"

IMPLEMENT_DYNCREATE(CDrawTitleStrip, CDrawTable)
IMPLEMENT_DYNCREATE(CDrawQuoteStrip, CDrawTable)

namespace {

const LOGPEN kStripPen { PS_INSIDEFRAME, { 1, 1 }, 35 };

// May return null; CMeasureDC then measures with the font its device context already has.
HFONT FontHandle(int id) {
    CFont* pFont = GetFont(id);
    return pFont ? (HFONT)*pFont : nullptr;
}

// The display name of a record, at most 30 bytes and never cut inside a character.
CString DisplayName(const InstrumentRecord* pRecord) {
    return CString(platform::GbkCut(GetInstrumentDisplayName(pRecord), 30).c_str());
}

}  // namespace

// ---- title strip ----

CDrawTitleStrip::CDrawTitleStrip(const RECT& rect) : CDrawTable(rect) { m_bFrozen = 1; }

// Always makes both columns. The digit titles are samples that set the starting widths.
void CDrawTitleStrip::Build(CBasePageView* pView) {
    const std::vector<CTableColumn> columns {
        CTableColumn::CTableColumnFromTitle(0, "123456789", 0x8200, 0, 22, 22),
        CTableColumn::CTableColumnFromTitle(0, "12345678901", 0x8200, 0, 23, 22),
    };
    const std::vector<CTableColumn> rows { CTableColumn::CTableColumnFromTitle(0, "", 0, 0, -1, 22) };
    m_nUsedRows = 1;
    Create(0, 1, 1, FontHandle(7), kStripPen, columns, rows, pView);
}

void CDrawTitleStrip::BuildForCode(CBasePageView* pView, const CodeItem* pCode) {
    // The lookup gets a copy because the caller's item is const; a null pointer becomes an empty
    // item.
    CodeItem code = pCode ? *pCode : CodeItem {};
    const InstrumentRecord* pRecord = FindInstrument(&code, false);
    const CString name = pRecord ? DisplayName(pRecord) : CString();
    // A second-group contract's name is its instrument id already.
    const bool withCode = !(g_pCurContractRecord && (g_pCurContractRecord->kind & KIND_GROUP2));
    std::vector<CTableColumn> columns { CTableColumn::CTableColumnFromTitle(0, "123456789", 0x8300, 0, 22, 22) };
    if (withCode) columns.push_back(CTableColumn::CTableColumnFromTitle(0, "123456789", 0x8200, 0, 23, 22));
    const std::vector<CTableColumn> rows { CTableColumn::CTableColumnFromTitle(0, "", 0x8300, 0, -1, 22) };
    m_nUsedRows = 1;  // the one row is drawn
    Create(0, 1, 1, FontHandle(7), kStripPen, columns, rows, pView);
    // The base version is named on purpose: it empties the cells, so the texts can only be written
    // after it, and the override would write them a first time by itself.
    CDrawTable::SetCodes(&code, 1, pView);
    if (!pRecord) return;
    m_Cells[0] = name;
    if (withCode && CellCount() > 1) m_Cells[1] = CodeText(pRecord, code.index, pView);
    FitColumnsToTexts(pView);
}

// The base call has emptied the cells, so an instrument that is not found leaves the strip blank.
// A strip built with one column gets the name alone.
void CDrawTitleStrip::SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) {
    CDrawTable::SetCodes(pCodes, nCount, pView);
    if (m_Codes.empty()) return;
    const InstrumentRecord* pRecord = FindInstrument(&m_Codes[0], false);
    if (!pRecord) return;
    if (CellCount() > 0) m_Cells[0] = DisplayName(pRecord);
    if (CellCount() > 1) m_Cells[1] = CodeText(pRecord, m_Codes[0].index, pView);
    FitColumnsToTexts(pView);
}

// The sample titles size the columns for the longest name and code; a shorter name and code
// take only their own width, so that both fit a narrow side panel.
void CDrawTitleStrip::FitColumnsToTexts(CBasePageView* pView) {
    CMeasureDC measure(pView, m_hFont);
    if (!measure.Get()) return;
    for (int c = 0; c < m_nColumns && c < CellCount(); ++c) {
        CTableColumn* column = m_Columns.GetAt(c);
        // Unlike StoreCellText, this can also lower the minimum. An empty cell keeps the minimum
        // it had.
        if (!m_Cells[c].IsEmpty()) column->m_nMinimum = MeasureCellText(measure.Get(), *column, m_Cells[c]);
    }
    // Lays out in the offered rectangle; m_rcPosition already holds the result of an earlier
    // layout and would limit a longer name.
    RecalcLayout(m_rcOuter);
}

CString CDrawTitleStrip::CodeText(const InstrumentRecord* pRecord, int nIndex, CBasePageView* pView) const {
    char code[32] = {};
    // The copied key has no terminator of its own; the zeroed buffer supplies it.
    if (IsStockKey(&pRecord->key)) std::memcpy(code, pRecord->key.code, sizeof pRecord->key.code);
    else GetExchangeInstrumentId(pRecord, (int16_t)nIndex, code);
    CString text(code);
    // The suffix follows the page's selector, not the record: 3 appends " C3", 7 and 8 append a
    // word, and 0 or no view appends nothing.
    const BYTE selector = pView ? pView->m_Page.code.selector : 0;
    if (selector == 7) text += " 主力";
    else if (selector == 8) text += " 指数";
    else if (selector >= 1 && selector <= 6) text.AppendFormat(" C%d", (int)selector);
    return text;
}

// ---- quote strip ----

CDrawQuoteStrip::CDrawQuoteStrip(const RECT& rect, BYTE nStyle) : CDrawTable(rect), m_nStyle(nStyle) {
    m_wFlags |= TABLE_ROW_RECORDS;
    // TABLE_OPT_NAMES makes SetCodeList write the name although the strip has no header.
    m_nOptions = TABLE_OPT_NAMES | TABLE_OPT_CLIP_RIGHT;
    m_nKind = DRAWKIND_SIDE_STRIP;
    m_bHighlight = 1;
    // Style 0 has the name in column 0, so its refresh starts at column 1 and leaves a title from
    // SetTitleText alone.
    m_nFirstRefreshed = nStyle == 0 ? 1 : 0;
}

void CDrawQuoteStrip::BuildFromColumnSet(CBasePageView* pView, const char* pszName) {
    std::vector<CTableColumn> columns;
    // Copies the shared column record, so later width changes stay in this strip. Ids outside the
    // table are skipped.
    auto addField = [&columns](int id) {
        if (id >= 0 && id < g_QuoteColumns.GetSize()) columns.push_back(*g_QuoteColumns.GetAt(id));
    };
    if (m_nStyle == 0) addField(FIELD_NAME);
    int set = -1;
    if (!pszName) set = g_TitleQuoteNames.IsEmpty() ? -1 : 0;
    // The search stops at the first match, so of two sets with the same name the earlier one is
    // used.
    for (int i = 0; pszName && i < g_TitleQuoteNames.GetSize() && set < 0; ++i)
        if (g_TitleQuoteNames[i] == pszName) set = i;
    if (set >= 0 && set < g_TitleQuoteDefs.GetSize()) {
        CString ids = g_TitleQuoteDefs[set];
        int pos = 0;
        // Tokenize sets pos to -1 when no token is left, which ends the loop. The list "7 42,43"
        // adds three columns in that order.
        for (CString id = ids.Tokenize(" ,\t\r\n", pos); pos >= 0; id = ids.Tokenize(" ,\t\r\n", pos)) {
            const long value = std::strtol(id, nullptr, 10);
            if (value >= 0 && value < g_QuoteColumnCount) addField((int)value);
        }
    }
    const std::vector<CTableColumn> rows { CTableColumn::CTableColumnFromTitle(0, "", 0, 0, -1, 22) };
    m_nUsedRows = 1;
    Create(0, 1, 1, FontHandle(m_nStyle == 2 ? 7 : 3), kStripPen, columns, rows, pView);
}

// Refresh comes before the layout because new values can raise the column minimums.
void CDrawQuoteStrip::SetCode(const CodeItem* pCode, CBasePageView* pView) {
    SetCodeList(pCode, 1, pView);
    Refresh(pView);
    RecalcLayout(m_rcOuter);
    InvalidateArea(m_rcOuter, pView);
}

void CDrawQuoteStrip::SetTitleText(const CString& strText, CBasePageView* pView) {
    if (m_nStyle != 0 || m_nColumns <= 0 || m_Columns.GetAt(0)->m_nFieldId != FIELD_NAME) return;
    CMeasureDC measure(pView, m_hFont);
    // The last argument, 1, keeps the title from being stamped as a changed value. A new layout is
    // needed only when the column grew; the repaint follows in either case.
    if (SetCellText(0, 0, strText, measure.Get(), 1)) RecalcLayout(m_rcOuter);
    InvalidateArea(m_rcOuter, pView);
}

void CDrawQuoteStrip::SetShown(int bShown, CBasePageView* pView) {
    m_bShown = bShown ? 1 : 0;
    Invalidate(pView);
}

void CDrawQuoteStrip::Draw(CDC* pDC, const RECT* pClip) {
    if (!m_bShown) return;
    // Drawing is limited to the rectangle the strip was given, even when its columns need more. A
    // null pClip draws all of that rectangle.
    CRect clip = m_rcOuter;
    if (pClip && !clip.IntersectRect(&clip, pClip)) return;
    CDrawTable::Draw(pDC, clip);
}
