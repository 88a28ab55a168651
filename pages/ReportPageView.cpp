/*
 * Drives the quote list page: it turns a page descriptor and an instrument list into a report
 * table, then moves a window over that list in answer to keys and menu commands. Two numbers place
 * the selection: m_nListPos is the list index of the top row and the table's m_nSelRow counts from
 * that row, so their sum indexes m_pCodeList. OnInitialUpdate settles the list, the column set and
 * the sort, in that order, before the first request. Later handlers change the position, the list
 * or the columns first and then call RequestData or ShowVisibleWindow.
 */
#include "pages/ReportPageView.h"

#include <algorithm>
#include <cstring>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/CompositeFields.h"
#include "market/DynamicMenus.h"
#include "market/FrameConfig.h"
#include "market/FrameGlobals.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "pages/ReportTable.h"
#include "platform/core/Messages.h"

IMPLEMENT_DYNCREATE(CReportPageView, CBasePageView)

namespace {

// Context menus: 253 the quote list, 351 an option list, 353 a combination list.
constexpr BYTE kMenuKindQuoteList = 4, kMenuKindOptionList = 24, kMenuKindCombinationList = 25;

}  // namespace

// A range handler receives the command id and a plain one does not, so 33169 and 35407 are one-id
// ranges: OnChooseMenuList needs the id to tell the option list from the combination list.
BEGIN_MESSAGE_MAP(CReportPageView, CBasePageView)
    ON_COMMAND_RANGE(35306, 35308, &CReportPageView::OnSortMenu)
    ON_COMMAND_RANGE(34998, 34999, &CReportPageView::OnChooseSpreadContract)
    ON_COMMAND(34930, &CReportPageView::OnRestoreDefaultSet)
    ON_COMMAND(35317, &CReportPageView::OnToggleBigOrder)
    ON_COMMAND(35318, &CReportPageView::OnToggleComposite)
    ON_COMMAND(35319, &CReportPageView::OnCompositeSettings)
    ON_COMMAND_RANGE(33169, 33169, &CReportPageView::OnChooseMenuList)
    ON_COMMAND_RANGE(35407, 35407, &CReportPageView::OnChooseMenuList)
    ON_COMMAND(33170, &CReportPageView::SaveBlock)
    ON_COMMAND(34931, &CReportPageView::SaveBlockAs)
    ON_COMMAND_RANGE(34934, 34948, &CReportPageView::OnAddToMainBlock)
    ON_COMMAND_RANGE(33800, 33890, &CReportPageView::OnAddToUserBlock)
    ON_UPDATE_COMMAND_UI(33170, &CReportPageView::OnUpdateSaveBlock)
    ON_UPDATE_COMMAND_UI(34931, &CReportPageView::OnUpdateSaveBlockAs)
    ON_UPDATE_COMMAND_UI_RANGE(34935, 34948, &CReportPageView::OnUpdateAddContract)
    ON_UPDATE_COMMAND_UI(35308, &CReportPageView::OnUpdateCancelSort)
    ON_UPDATE_COMMAND_UI(35317, &CReportPageView::OnUpdateBigOrder)
    ON_UPDATE_COMMAND_UI(35318, &CReportPageView::OnUpdateComposite)
    ON_MESSAGE(WM_BIGDEAL_LEVEL_CHANGED, &CReportPageView::OnBigOrderLevelChanged)
END_MESSAGE_MAP()

CReportPageView::CReportPageView() = default;

CReportPageView::~CReportPageView() = default;

// The row counts from the top of the window, not from the start of the list.
int CReportPageView::GetSelectedRow() const {
    return m_pTable ? m_pTable->m_nSelRow : m_nSelectedRow;
}

// Both copies are written so that a row set before OnInitialUpdate reaches the table created
// there.
void CReportPageView::SetSelectedRow(int nRow) {
    m_nSelectedRow = nRow;
    if (m_pTable) m_pTable->m_nSelRow = nRow;
}

// Turns the selected row into a list index: top 40 and row 3 give 43, which is refused in a list
// of 43 items. *pIndex is written on success alone.
bool CReportPageView::SelectedItem(int* pIndex) const {
    if (!m_pTable || !m_pCodeList) return false;
    const int r = m_nListPos + m_pTable->m_nSelRow;
    // The row needs its own test: with top 40, a row of -1 would add up to 39, a valid index for
    // the wrong instrument.
    if (m_pTable->m_nSelRow < 0 || r < 0 || r >= m_nCodeCount) return false;
    *pIndex = r;
    return true;
}

// The pointer leads straight into m_pCodeList, so it must not be kept across a delete, a row move
// or a rebuild of the list.
CodeItem* CReportPageView::GetCurrentCode() {
    int r;
    return SelectedItem(&r) ? &m_pCodeList[(size_t)r] : nullptr;
}

int CReportPageView::IsTradableCode() {
    int r;
    if (!SelectedItem(&r)) return 0;
    const CodeItem& item = m_pCodeList[(size_t)r];
    // The index is checked against g_FuturesCount before it is used to read the contract table
    // below.
    if (IsStockKey(&item.key) || item.index < 0 || item.index >= g_FuturesCount || !g_FuturesContracts) return 0;
    return (g_FuturesContracts[item.index].type & CONTRACT_IN_VARIETY_ROW) ? 1 : 0;
}

int CReportPageView::SelectTradeContract(BYTE nSelector) {
    if (!IsTradableCode()) return 0;
    int r;
    // The result needs no test, since IsTradableCode has just accepted the same selection.
    SelectedItem(&r);
    g_pCurInstrument = &g_FuturesTable[m_pCodeList[(size_t)r].index];
    g_CurInstrumentKind = nSelector + 3;
    return 1;
}

void CReportPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    if (ListKind() != LIST_SINGLE) {
        DWORD key;
        // The menu key is the four bytes that follow the first byte of the code; memcpy reads them
        // whatever their alignment.
        std::memcpy(&key, (const BYTE*)&m_Page.code + 1, sizeof key);
        m_pMenuItem = FindMenuItemByKey(key);
    }
    // Option and combination lists have menus that can choose them as the market's list.
    m_nMenuKind = !m_pMenuItem ? kMenuKindQuoteList : m_pMenuItem->key == 88 ? kMenuKindOptionList
                                                    : m_pMenuItem->key == 94 ? kMenuKindCombinationList : kMenuKindQuoteList;
    // A list handed over with items is kept; an absent or empty one is built here.
    if (!m_pCodeList || m_nCodeCount <= 0) {
        ResetList();
        BuildList();
    }
    // Other page ids leave with a list but no table, one reason the methods test m_pTable before
    // using it.
    if (m_Page.pageId != 114) return;

    CRect client;
    GetLogicalClientRect(&client);
    auto* pTable = new CReportTable(client);
    m_pTable = pTable;
    // Follows the page's font and gaps, reports header hits and lets rows and columns be dragged.
    pTable->m_bFontScaled = 1;
    // The composite bit is not taken over from the descriptor: it is set again when the menu
    // item's key is among g_CompositeBlockKeys.
    BYTE options = ColumnOptions() & (BYTE)~REPORT_COMPOSITE;
    if (m_pMenuItem) {
        for (int i = 0; i < g_CompositeBlockKeys.GetSize(); ++i)
            if (g_CompositeBlockKeys[i] == m_pMenuItem->key) options |= REPORT_COMPOSITE;
    }
    SetColumnOptions(options);
    if (m_Page.viewOption < 0) {
        m_nDefaultSet = DefaultColumnSet();
        m_Page.viewOption = m_nDefaultSet;
    }
    // The set must be in place before CreateForView, which builds the columns from it.
    pTable->m_nColumnSet = m_Page.viewOption;
    m_nVisibleRows = std::max(1, GetVisibleLineCount(client.left, client.top, client.right, client.bottom));
    pTable->CreateForView(this, m_nVisibleRows, m_pCodeList.get(), m_nCodeCount);
    AddDrawObject(pTable);

    // The sub id packs the sort around the list kind: 0x00050111 gives flags 0x11 (descending, by
    // client), list kind 1 and column 5.
    m_nSortFlags = (BYTE)(m_Page.subId & 0xFF);
    m_nSortColumn = (BYTE)(m_Page.subId >> 16);
    // A sort read from the descriptor is applied again.
    m_nSortFlags &= (BYTE)~SORT_APPLIED;
    if (m_nSortFlags & (SORT_BY_CLIENT | SORT_WHOLE_LIST)) SortList();
    pTable->SetSort(m_nSortColumn, m_nSortFlags);
    // A position carried over from elsewhere may lie beyond this list, so it falls back to the
    // top.
    if (m_nListPos >= m_nCodeCount) m_nListPos = 0;
    if (m_nSelectedRow >= 0) pTable->m_nSelRow = m_nSelectedRow;

    RequestData();
    m_strTitle = GetReportPageTitle(m_Page);
    if (m_pMenuItem && m_pMenuItem->type == 'Z') {
        m_strBlockName = m_strTitle;
        m_bBlockTitle = 1;
    }
    UpdateFrameTitle();
    SelectDrawObj(pTable, FALSE);
}

// FitToClient reports true when the number of rows changed; a resize that keeps the row count
// sends no request.
int CReportPageView::Layout() {
    // The table moves first; the new rows are asked for where they now stand.
    if (m_pTable && m_pTable->FitToClient(this, &m_nVisibleRows)) RequestData();
    return 1;
}

int CReportPageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The base class goes first. A positive result ends the key; a negative one is read below as
    // minus the number of used rows, the form LastRowBlankTest returns.
    const int taken = CBasePageView::HandleKey(nChar, nRepCnt, nFlags);
    if (taken > 0) return taken;
    if (nChar == VK_RETURN) return EnterKey();
    if (!m_pCodeList || m_nCodeCount <= 0 || !m_pTable) return 0;
    const int repeat = nRepCnt ? (int)nRepCnt : 1;
    const int v = std::max(1, m_nVisibleRows);
    switch (nChar) {
    case VK_PRIOR:
        // From the top, page up wraps to the start of the last page: 45 items at 20 rows give 44 /
        // 20 * 20 = 40, and exactly 40 items give 20, a full page.
        if (m_nListPos == 0) m_nListPos = (m_nCodeCount - 1) / v * v;
        else m_nListPos = std::max(0, m_nListPos - v);
        RequestData();
        return 1;
    case VK_NEXT:
        m_nListPos += v;
        if (m_nListPos >= m_nCodeCount) m_nListPos = 0;
        RequestData();
        return 1;
    case VK_UP:
        if (m_nListPos == 0) return 1;
        m_nListPos -= repeat;
        // A step cut short at the top leaves the scroll direction unset; one that lands exactly on
        // 0 still counts as a scroll up.
        if (m_nListPos < 0) m_nListPos = 0;
        else m_nScrollDir = 1;
        RequestData();
        return 1;
    // With top 40 and a result of -20, the window ends at 60: a list of 65 scrolls on, while a
    // list of 60 gets an empty row for a new instrument.
    case VK_DOWN:
        // The table may lay out more rows than the page shows: a shorter window that is not
        // the list's end scrolls as a full one does.
        if ((taken == 0 && m_pTable->m_nUsedRows >= v) || (taken < 0 && m_nListPos - taken < m_nCodeCount)) {
            if (m_nListPos < m_nCodeCount) {
                if (m_nListPos + repeat < m_nCodeCount) {
                    m_nListPos += repeat;
                    m_nScrollDir = 2;
                } else {
                    // A repeat count that would pass the end stops with the last item as the top
                    // row.
                    m_nListPos = m_nCodeCount - 1;
                }
            }
            RequestData();
        } else if (taken < 0 && m_nListPos - taken == m_nCodeCount) {
            m_pTable->AppendEmptyRow(this);
        }
        return 1;
    case VK_LEFT:
        m_pTable->ScrollColumnsLeft(this);
        return 1;
    case VK_RIGHT:
        m_pTable->ScrollColumnsRight(this);
        return 1;
    case VK_F1:
    case VK_F2: {
        int r;
        if (SelectedItem(&r) && IsStockKey(&m_pCodeList[(size_t)r].key)) {
            // The instrument becomes the current one, yet the key is still returned as 0, not
            // taken.
            if (InstrumentRecord* record = FindInstrument(&m_pCodeList[(size_t)r], true)) {
                g_pCurInstrument = record;
                g_CurInstrumentKind = 4;
            }
        }
        return 0;
    }
    case VK_F10: {
        int r;
        if (!g_pMainFrame || !SelectedItem(&r) || !IsStockKey(&m_pCodeList[(size_t)r].key)) return 0;
        return g_pMainFrame->ShowCompanyInfo(m_pCodeList[(size_t)r].key, this);
    }
    case VK_DELETE: {
        int r;
        if (m_nEditState == LIST_FIXED || !SelectedItem(&r)) return 0;
        // Closes the gap by moving the items behind it: deleting index 3 of 10 moves 6. The ranges
        // overlap, hence memmove, and the array keeps its size while the count drops.
        std::memmove(&m_pCodeList[(size_t)r], &m_pCodeList[(size_t)r + 1], sizeof(CodeItem) * (size_t)(m_nCodeCount - r - 1));
        --m_nCodeCount;
        m_nEditState = LIST_CHANGED;
        RequestData();
        return 1;
    }
    default:
        return 0;
    }
}

// Works in two ways. With g_SelectedCodeId at -1, Enter opens the selected instrument; otherwise
// it puts the instrument chosen by typing into the list at the selected row.
int CReportPageView::EnterKey() {
    if (!m_pTable) return 0;
    int r = m_nListPos + m_pTable->m_nSelRow;
    if (g_SelectedCodeId == -1) {
        if (r < 0) r = 0;
        if (r >= m_nCodeCount) {
            // One blank row at the end is enough, so none is added while the last row is still
            // blank.
            if (m_pTable->LastRowBlankTest() != 1) m_pTable->AppendEmptyRow(this);
            return 1;
        }
        const CodeItem& item = m_pCodeList[(size_t)r];
        InstrumentRecord* record = FindInstrument(&m_pCodeList[(size_t)r], true);
        if (!record) return 1;
        g_pCurInstrument = record;
        if (IsStockKey(&item.key)) {
            g_CurInstrumentKind = 1;
        } else {
            g_SelectedCodeId = item.index;
            g_CurInstrumentKind = 2;
        }
        return 0;
    }
    // A row equal to the count is allowed here: it is the position just after the last item.
    if (!g_pCurInstrument || r < 0 || r > m_nCodeCount) return 1;
    CodeItem typed { g_pCurInstrument->key, (int16_t)(g_SelectedCodeId & 0xFFFF), CODE_EXACT };
    // The keyboard wizard's choice is used up.
    g_SelectedCodeId = -1;
    // An empty list takes the instrument at once, without asking the station.
    if (m_nCodeCount == 0) {
        AppendItem(typed);
        m_nEditState = LIST_CHANGED;
        RequestData();
        return 1;
    }
    // The instrument waits here while the station answers; the reply returns through the table's
    // OnLinkNotify to OnTypedCodeConfirmed.
    m_pPending = std::make_unique<CodeItem>(typed);
    SendTypedCode(r, r == m_nCodeCount ? 0x311 : 0x310);
    return 1;
}

// Both rows count from the top of the window. Moving row 0 to row 2 in A B C D from top 0 shifts B
// and C up and gives B C A D.
void CReportPageView::MoveListRow(int nFrom, int nTo) {
    if (!m_pCodeList) return;
    // A drop above the first row or below the last lands on it.
    const int to = std::max(0, std::min(m_nListPos + nTo, m_nCodeCount - 1));
    const int from = m_nListPos + nFrom;
    if (from < 0 || from >= m_nCodeCount || from == to) return;
    const CodeItem item = m_pCodeList[(size_t)from];
    if (from < to) std::memmove(&m_pCodeList[(size_t)from], &m_pCodeList[(size_t)from + 1], sizeof(CodeItem) * (size_t)(to - from));
    else std::memmove(&m_pCodeList[(size_t)to + 1], &m_pCodeList[(size_t)to], sizeof(CodeItem) * (size_t)(from - to));
    m_pCodeList[(size_t)to] = item;
    // A fixed list stays fixed, and a list already marked as changed is not lowered to merely
    // moved.
    if (m_nEditState == LIST_UNCHANGED) m_nEditState = LIST_MOVED;
    ShowVisibleWindow();
}

void CReportPageView::OnSortMenu(UINT nId) {
    if (nId == 35308) {
        CancelSort();
        return;
    }
    // Only a hit on the header, where the menu was opened, names a column.
    int column = -1;
    if (m_pTable) {
        // HitTest combines area flags with the column number in the low 16 bits.
        const int hit = m_pTable->HitTest(m_ptHeaderMenu.x, m_ptHeaderMenu.y, this, 0);
        if (hit & TABLE_HIT_HEADER) column = hit & 0xFFFF;
    }
    OnSortCommand(nId, column);
}

void CReportPageView::OnChooseSpreadContract(UINT nId) {
    const CodeItem* pItem = GetCurrentCode();
    if (!pItem) return;
    // The item is copied whole, so later edits of the list do not alter the spread setup.
    std::memcpy(&g_SpreadAnalysisSetup[nId == 34998 ? SPREAD_CONTRACT_A : SPREAD_CONTRACT_B], pItem, sizeof(CodeItem));
}

void CReportPageView::OnRestoreDefaultSet() {
    if (!m_pTable) return;
    const int16_t set = DefaultColumnSet();
    m_nDefaultSet = set;
    m_Page.viewOption = set;
    if (m_pMenuItem) {
        CString key;
        key.Format("%u", (unsigned)m_pMenuItem->key);
        WriteIniString("BlkTitle", key, "", g_BlkAttrCfgPath);
        // Runs backwards so that RemoveAt does not shift an entry not yet checked past the loop.
        for (int i = g_BlockTitles.GetSize() - 1; i >= 0; --i)
            if ((DWORD)g_BlockTitles[i].key == m_pMenuItem->key) g_BlockTitles.RemoveAt(i);
    }
    m_pTable->m_nColumnSet = set;
    m_pTable->RebuildColumns(this, m_nVisibleRows, m_pCodeList.get(), m_nCodeCount);
    ShowVisibleWindow();
}
