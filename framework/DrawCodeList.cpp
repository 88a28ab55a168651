/*
 * Fills a one-column panel whose rows each show one field of a code, then relabels some of them.
 * Build lays out a value row and a change row for each index, followed by the totals read from
 * index 0. SetCodes passes the codes to the base table and writes each instrument's name over the
 * title of its value row, so the rows must have been built before the codes arrive or there is
 * nothing to label.
 */
#include "framework/DrawCodeList.h"

#include <cstring>
#include <iterator>

#include "framework/BasePageView.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "platform/core/Gbk.h"

IMPLEMENT_DYNCREATE(CDrawCodeList, CDrawTable)

namespace {

constexpr BYTE kCodeListLine = FIELD_ROW_LINE;

// The latest value and change of each index, then the market totals of index 0.
const FieldRowEntry kIndexPairs[] = {
    { 7, "", 0 }, { 42, "涨跌", 0 | kCodeListLine }, { 7, "", 1 }, { 42, "涨跌", 1 | kCodeListLine },
    { 7, "", 2 }, { 42, "涨跌", 2 | kCodeListLine }, { 7, "", 3 }, { 42, "涨跌", 3 | kCodeListLine },
};
const FieldRowEntry kTotals[] = {
    { 9, "成交总额", 0 },       { 8, "成交手数", 0 | kCodeListLine }, { 4, "开盘", 0 },     { 5, "最高", 0 },
    { 6, "最低", 0 | kCodeListLine },   { 17, "委卖手数", 0 },       { 11, "委买手数", 0 | kCodeListLine },
    { 47, "委比", 0 | kCodeListLine },  { 50, "上涨家数", 0 },       { 52, "平盘家数", 0 },   { 51, "下跌家数", 0 | kCodeListLine },
};

const LOGPEN kCodeListPen { PS_INSIDEFRAME, { 1, 1 }, 35 };

}  // namespace

CDrawCodeList::CDrawCodeList(const RECT& rect) : CDrawTable(rect) {
    m_wFlags |= TABLE_TRANSPOSED | TABLE_ROW_RECORDS | TABLE_BORDERS;
    m_nValue = 1;
    m_bHighlight = 1;
}

void CDrawCodeList::Build(CBasePageView* pView, int nSet) {
    const std::vector<CTableColumn> columns { CTableColumn::CTableColumnFromTitle(0, "1234567890", 0x0300, DT_CENTER, -1, 33) };
    std::vector<CTableColumn> rows;
    // Each index takes two entries, so 6 stops after code 2 and 8 takes in code 3 as well; the 11
    // totals follow directly.
    AddFieldRecords(rows, kIndexPairs, nSet == 3 ? 6 : 8, kCodeListPen, 33);
    AddFieldRecords(rows, kTotals, (int)std::size(kTotals), kCodeListPen, 33);
    m_nUsedRows = (int)rows.size();
    CFont* pFont = GetFont(3);
    Create(0, (int)rows.size(), 1, pFont ? (HFONT)*pFont : nullptr, kCodeListPen, columns, rows, pView);
}

void CDrawCodeList::SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) {
    if (pView) pView->m_nSideWidth = m_rcPosition.Width();
    CDrawTable::SetCodes(pCodes, nCount, pView);
    // Code i owns rows 2i and 2i + 1: code 2 names row 4 and leaves row 5 with its change label.
    for (int i = 0; i < GetCodeCount() && 2 * i < m_Rows.GetSize(); ++i) {
        const InstrumentRecord* pRecord = FindInstrument(&m_Codes[(size_t)i], false);
        // The first code without a record ends the naming, so the rows after it keep the labels
        // they had.
        if (!pRecord) break;
        CTableColumn* row = m_Rows.GetAt(2 * i);
        // One byte is held back, so the zero fill below leaves a terminator after the longest
        // name.
        const std::string name = platform::GbkCut(GetInstrumentDisplayName(pRecord), sizeof row->m_szTitle - 1);
        std::memset(row->m_szTitle, 0, sizeof row->m_szTitle);
        std::memcpy(row->m_szTitle, name.data(), name.size());
    }
}
