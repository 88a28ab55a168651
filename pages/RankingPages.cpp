/*
 * Shows rankings that the station computes, either one long ranking that is paged window by window
 * or nine short ones side by side. Both pages send the same 19-byte request, turn the keys in the
 * reply into instruments of the local tables and ask again after 31 seconds while they are
 * visible. The long ranking matches a reply by its sequence number and corrects its idea of the
 * total from what arrives. For the nine lists one request covers all, and a table picks out the
 * reply that carries its list bit. The selected row feeds the current instrument on Enter and the
 * main user block on command.
 */
#include <algorithm>
#include <cstring>

#include "framework/FrameServices.h"
#include "link/VmTcp.h"
#include "market/AppMessages.h"
#include "market/ColorFile.h"
#include "market/DynamicMenus.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "pages/BlockFiles.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "platform/core/Messages.h"

// MFC creates views through these macros at run time, which needs a default constructor in both
// classes.
IMPLEMENT_DYNCREATE(CSpecialReportPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CSpecialReportPageView11, CBasePageView)

namespace {

constexpr BYTE kRankingMenuKindQuoteList = 4;
constexpr int kRefreshSeconds = 31;
// Bytes per row in the two kinds of reply; a row starts with the instrument key, and row counts
// are checked against these sizes.
constexpr int kSingleItemSize = 130;
constexpr int kNineItemSize = 15;
constexpr WORD kNineListsType = 0x80A;
// The nine list bits together: 1 + 2 + 4 + ... + 256 = 511.
constexpr int kAllListBits = 511;

struct NineList {
    // Names the list in requests and replies. It is not the position on the page.
    int bit;
    const char* title;
    int fieldId;
    int cellColor;  // -1: by the sign of the value
};
// The order is the screen order, row by row: entry 4 is the middle one. Bits do not follow it, as
// entry 1 has bit 4.
constexpr NineList kNineLists[CSpecialReportPageView11::kLists] = {
    {1, "今日涨幅排名", 43, -1},   {4, "5分钟涨幅排名", 43, -1},  {16, "今日委比前六名", 47, -1},
    {2, "今日跌幅排名", 43, -1},   {8, "5分钟跌幅排名", 43, -1},  {32, "今日委比后六名", 47, -1},
    {64, "今日震幅排名", 53, -1},  {128, "今日量比排名", 49, 20}, {256, "今日总金额排名", 9, 20},
};

// A complete data record handed to a page, or null.
const BYTE* ReplyBytes(const VMNotify* pNotify, int* pLength) {
    // The size is tested before the cast to the larger VMNotifyData, and the total must cover a
    // RequestHeader, so callers can copy the header unasked. On null the length is left unset.
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return nullptr;
    const auto* p = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (p->event != VMN_DATA_COMPLETE || !p->data || p->total < (int)sizeof(RequestHeader)) return nullptr;
    *pLength = p->total;
    return p->data;
}

void PutWord(BYTE* p, int value) {
    // Copied with memcpy because some request fields lie at odd offsets. Only the low 16 bits are
    // kept.
    const int16_t v = (int16_t)value;
    std::memcpy(p, &v, 2);
}

// The 19-byte request of the ranking pages.
void SendRankingRequest(CBasePageView* pView, WORD nType, int16_t nCount, BYTE nMarket, int nFirst, int nRows) {
    // Offsets: type 0, sequence 8, count 10, market 12, first row 13, rows 15; the remaining bytes
    // stay 0. The nine-list page uses the last two fields differently, for the rows per list and
    // the mask of wanted lists.
    BYTE req[19] {};
    std::memcpy(req, &nType, 2);
    const uint16_t seq = pView->NextRequestSeq();
    std::memcpy(req + 8, &seq, 2);
    PutWord(req + 10, nCount);
    req[12] = nMarket;
    PutWord(req + 13, nFirst);
    PutWord(req + 15, nRows);
    pView->SendRequest(req, (int)sizeof req);
}

// An instrument of a reply as the pages keep it; an unknown one is an empty entry (index -1).
CodeItem ItemOfKey(const BYTE* pKey) {
    CodeItem item {};
    std::memcpy(&item.key, pKey, sizeof item.key);
    int index = -1;
    // The empty entry keeps the row in its place, so the rows after it hold their rank in the long
    // ranking.
    if (!LookupInstrument(&item.key, &index) || index < 0) return CodeItem { {}, -1, CODE_EXACT };
    item.index = (int16_t)index;
    item.selector = CODE_EXACT;
    return item;
}

// A closed ring of six categories: 0x11, 0x12, 0x21, 0x22, 0x14, 0x24 and back to 0x11. A market
// outside it maps to itself, so Tab then just starts the same ranking again from the top.
BYTE NextMarket(BYTE market) {
    switch (market) {
    case 0x11: return 0x12;
    case 0x12: return 0x21;
    case 0x21: return 0x22;
    case 0x22: return 0x14;
    case 0x14: return 0x24;
    case 0x24: return 0x11;
    default: return market;
    }
}

}  // namespace

// ---- One ranking ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSpecialReportPageView, CBasePageView)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CSpecialReportPageView::OnRankingNotify)
    ON_COMMAND(34934, &CSpecialReportPageView::OnAddToMainBlock)
END_MESSAGE_MAP()

CSpecialReportPageView::CSpecialReportPageView() = default;

CSpecialReportPageView::~CSpecialReportPageView() = default;

// Once there is a table its own row counts; m_nSelectedRow keeps a row set earlier until
// OnInitialUpdate hands it over.
int CSpecialReportPageView::GetSelectedRow() const { return m_pTable ? m_pTable->m_nSelRow : m_nSelectedRow; }

void CSpecialReportPageView::SetSelectedRow(int nRow) {
    m_nSelectedRow = nRow;
    if (m_pTable) m_pTable->m_nSelRow = nRow;
}

// 0 means that no ranking request exists for the page, and RequestData then sends nothing.
WORD CSpecialReportPageView::RequestType() const {
    switch ((BYTE)m_Page.subId) {
    case 0x40: return 0x801;
    case 'A': return 0x802;
    case 'B': return 0x804;
    case 'C': return 0x803;
    case 'H': return 0x808;
    case 'I': return 0x809;
    default: return 0;
    }
}

void CSpecialReportPageView::OnInitialUpdate() {
    m_nMenuKind = kRankingMenuKindQuoteList;
    CBasePageView::OnInitialUpdate();
    m_strTitle = GetReportPageTitle(m_Page);
    const BYTE kind = (BYTE)m_Page.subId;
    // Page 'J' gets its title but no table, one reason why the other methods test m_pTable before
    // they use it.
    if (kind == 'J') return;
    CRect client;
    GetLogicalClientRect(&client);
    auto* pTable = new CReportTable(client);
    m_pTable = pTable;
    pTable->m_bFontScaled = 1;
    pTable->m_nColumnSet = (kind >= 'D' && kind <= 'G') ? 0 : 1;
    // At least one row, since the page size is also used as a divisor.
    m_nVisibleRows = std::max(1, GetVisibleLineCount(client.left, client.top, client.right, client.bottom));
    pTable->CreateForView(this, m_nVisibleRows);
    AddDrawObject(pTable);
    if (m_nSelectedRow >= 0) pTable->m_nSelRow = m_nSelectedRow;
    // The local stock count is a first estimate of the ranking's length. It has to be set before
    // RequestData, which treats 0 as an empty category; replies correct it later.
    m_nTotal = GetMarketCategoryCount(m_Page.code.key.market);
    RequestData();
    UpdateFrameTitle();
    SelectDrawObj(pTable, FALSE);
}

void CSpecialReportPageView::RequestData() {
    if (m_nTotal <= 0) {
        // Nothing to rank (a category without stocks): no rows of another category stay, the
        // table says it is empty.
        m_nReceived = 0;
        if (m_pTable) {
            m_pTable->SayEmpty(true);
            m_pTable->m_nUsedRows = 0;
            m_pTable->SetCodes(nullptr, 0, this);
        }
        return;
    }
    if (m_pTable) m_pTable->SayEmpty(false);
    const int v = m_nVisibleRows;
    // The window is cut at the total: with 100 entries, 30 visible rows and position 90, ten rows
    // are asked for.
    const int end = std::min(m_nTotal, m_nListPos + v);
    if (end - m_nListPos <= 0) {
        // Past the end: back to the last full window, or to the start of a short ranking.
        if (v <= 0) return;
        // With 100 entries, 30 rows and position 120 the end is 100, so the position becomes 70
        // and a full window is asked for.
        m_nListPos = std::max(0, end - v);
        if (end - m_nListPos <= 0) return;
    }
    const WORD type = RequestType();
    if (!type) return;
    // The asked window is kept apart from m_nListPos, because the reply is measured against what
    // was requested.
    m_nReqTop = m_nListPos;
    m_nReqRows = end - m_nListPos;
    SendRankingRequest(this, type, 1, m_Page.code.key.market, m_nReqTop, m_nReqRows);
    m_tRequest = platform::Now();
}

LRESULT CSpecialReportPageView::OnRankingNotify(WPARAM wParam, LPARAM lParam) {
    int length = 0;
    const auto* pNotify = reinterpret_cast<const VMNotify*>(lParam);
    if (const BYTE* data = ReplyBytes(pNotify, &length)) {
        RequestHeader h;
        std::memcpy(&h, data, sizeof h);
        // A reply to an earlier request has another sequence number and is dropped, so a late
        // answer does not overwrite the current window. The base class sees the notification in
        // either case.
        if (h.seq == (uint16_t)m_nReqSeq && (h.type & 0xFF00) == 0x800) OnRankingReply(data, length);
    }
    return CBasePageView::OnLinkNotify(wParam, lParam);
}

void CSpecialReportPageView::OnRankingReply(const BYTE* pData, int nLength) {
    // The row count is a 16-bit value at offset 12 and the rows follow at 14. A reply of 1314
    // bytes has room for (1314 - 14) / 130 = 10 rows, whatever the count claims.
    if (nLength < 14) return;
    int16_t n;
    std::memcpy(&n, pData + 12, 2);
    // Only the rows that are in the reply and were asked for.
    const int received = std::max(0, std::min<int>({n, (nLength - 14) / kSingleItemSize, m_nReqRows}));
    const int expected = std::min(m_nReqRows, m_nTotal - m_nReqTop);
    m_nShown = std::max(m_nShown, m_nReqTop + received);
    if (received < expected) {
        // A short reply lowers the total by the missing rows: 100 entries, 30 asked from 70 and 20
        // received give 90. It does not fall below m_nShown, the furthest row that has been
        // received.
        m_nTotal = std::max(m_nTotal + received - expected, m_nShown);
        if (received < 1) {
            const int v = std::max(1, m_nVisibleRows);
            // First row of the last page: 90 entries at 30 per page give 30 x (89 / 30) = 60.
            const int top = v * ((std::max(1, m_nTotal) - 1) / v);
            // A station that keeps answering nothing for the same window is not asked again;
            // one that has nothing at all empties the table.
            if (top != m_nReqTop || m_nTotal <= 0) {
                m_nListPos = top;
                // Sends a new request for the last page. With a total of 0 the same call clears
                // the table instead.
                RequestData();
            }
            return;
        }
    }
    if (received < 1) return;
    m_pCodes = std::make_unique<CodeItem[]>((size_t)received);
    for (int i = 0; i < received; ++i) m_pCodes[(size_t)i] = ItemOfKey(pData + 14 + kSingleItemSize * i);
    // m_nReceived, not the pointer, tells which rows may be used: an empty category sets it to 0
    // and leaves the m_pCodes array in place.
    m_nReceived = received;
    if (m_pTable) {
        m_pTable->m_nUsedRows = received;
        m_pTable->SetCodes(m_pCodes.get(), received, this);
    }
}

void CSpecialReportPageView::ExpireHighlights(CTime now) {
    CBasePageView::ExpireHighlights(now);
    // The time runs from the last request, so paging by key puts off the next refresh. A hidden
    // page sends nothing and asks on the first call after it is visible again.
    if (now.GetTime() - m_tRequest >= kRefreshSeconds && GetSafeHwnd() && IsWindowVisible()) RequestData();
}

int CSpecialReportPageView::Layout() {
    // The number of visible rows can change here, so the window is asked for again when
    // FitToClient reports a change.
    if (m_Grid.IsEmpty() && m_pTable && m_pTable->FitToClient(this, &m_nVisibleRows)) RequestData();
    return 1;
}

int CSpecialReportPageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The base class goes first; a positive result means the key has been dealt with.
    const int taken = CBasePageView::HandleKey(nChar, nRepCnt, nFlags);
    if (taken > 0) return taken;
    const int v = std::max(1, m_nVisibleRows);
    switch (nChar) {
    case VK_TAB:
        m_Page.code.key.market = NextMarket(m_Page.code.key.market);
        m_nListPos = 0;
        // The furthest row of the old category must be forgotten, or it would hold up the total of
        // the new one in OnRankingReply.
        m_nShown = 0;
        m_nTotal = GetMarketCategoryCount(m_Page.code.key.market);
        m_strTitle = GetReportPageTitle(m_Page);
        UpdateFrameTitle();
        RequestData();
        return 1;
    case VK_RETURN:
        if (g_SelectedCodeId == -1 && m_pCodes && m_nReceived > 0) {
            int row = m_pTable ? m_pTable->m_nSelRow : 0;
            // A selection outside the received rows falls back to the first row.
            if (row < 0 || row >= m_nReceived) row = 0;
            if (InstrumentRecord* record = FindInstrument(&m_pCodes[(size_t)row], true)) {
                g_pCurInstrument = record;
                g_CurInstrumentKind = 1;
            }
        }
        // Enter sets the current instrument but is reported as not handled.
        return 0;
    case VK_PRIOR:
        m_nListPos -= v;
        // Paging wraps around: above the top it goes to the last page, with 100 entries and 30
        // rows to 90. VK_NEXT goes from 90 back to 0.
        if (m_nListPos < 0) m_nListPos = v * ((std::max(1, m_nTotal) - 1) / v);
        RequestData();
        return 1;
    case VK_NEXT:
        m_nListPos += v;
        if (m_nListPos >= m_nTotal) m_nListPos = 0;
        RequestData();
        return 1;
    case VK_UP:
        // Up and Down move the window by one row and stop at the ends instead of wrapping; the
        // selected row is not changed.
        if (m_nListPos == 0) return 1;
        --m_nListPos;
        RequestData();
        return 1;
    case VK_DOWN:
        if (m_nListPos + 1 >= m_nTotal) return 1;
        ++m_nListPos;
        RequestData();
        return 1;
    case VK_LEFT:
        if (m_pTable) m_pTable->ScrollColumnsLeft(this);
        return 1;
    case VK_RIGHT:
        if (m_pTable) m_pTable->ScrollColumnsRight(this);
        return 1;
    default:
        return 0;
    }
}

void CSpecialReportPageView::OnAddToMainBlock() {
    const int row = m_pTable ? m_pTable->m_nSelRow : -1;
    // Index -1 marks an instrument that is unknown here, and such a row is not added to the block.
    if (!m_pCodes || row < 0 || row >= m_nReceived || m_pCodes[(size_t)row].index < 0) return;
    AppendToBlock(0, m_pCodes[(size_t)row], MAIN_USER_BLOCK);
}

// ---- One of the nine short rankings ---------------------------------------------------------

CRankingTable::CRankingTable(int nListBit, const RECT& rect) : CDrawTable(rect), m_nListBit(nListBit) {
    m_wFlags |= TABLE_BORDERS | TABLE_SELECTABLE;
    m_bHighlight = 1;
}

int CRankingTable::CreateForView(CBasePageView* pView, int nRowsPerList) {
    // Finds the position of the list's bit: 16 gives 4, so with six rows per list m_nValue becomes
    // 24.
    int place = 0;
    while (place < 9 && (m_nListBit >> place) != 1) ++place;
    m_nValue = nRowsPerList * place;
    // A bit that is not in the table falls back to the first list's field and colour.
    const NineList* pList = &kNineLists[0];
    for (const NineList& l : kNineLists)
        if (l.bit == m_nListBit) pList = &l;
    std::vector<CTableColumn> columns {
        CTableColumn::CTableColumnFromTitle(0, "", 0x8300, DT_CENTER, 22, 33),
        CTableColumn::CTableColumnFromField(7, 33, 0, "", 0x4614, DT_RIGHT, -1),
        CTableColumn::CTableColumnFromField(pList->fieldId, 33, 0, "", m_nListBit == 256 ? 0x0628 : 0x8628, DT_RIGHT,
                                            pList->cellColor),
    };
    const std::vector<CTableColumn> rows { CTableColumn::CTableColumnFromTitle(0, "", 0x400, DT_RIGHT, -1, 33) };
    CFont* pFont = GetFont(18);
    const int result = Create(0, nRowsPerList, 1, pFont ? (HFONT)*pFont : nullptr, LOGPEN { 6, { 1, 1 }, 6 }, columns,
                              rows, pView);
    // Six rows whatever the height: the grid gives each list its own band.
    m_nRowsPerPage = nRowsPerList;
    // The cells are sized by m_nRowsPerPage, so this has to follow the assignment.
    ResizeCells();
    return result;
}

void CRankingTable::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    if (!pView || !pView->MatchReply(pNotify, kNineListsType)) return;
    int length = 0;
    const BYTE* data = ReplyBytes(pNotify, &length);
    // The list bit is a 32-bit value at offset 10, the count is at 16 and the rows start at 18.
    // Six rows take 18 + 6 x 15 = 108 bytes.
    if (!data || length < 18) return;
    int32_t bit;
    std::memcpy(&bit, data + 10, 4);
    // Replies for the nine lists share one type, so the bit decides whether this table is meant.
    if (bit != m_nListBit) return;
    int16_t n;
    std::memcpy(&n, data + 16, 2);
    const int count = std::max(0, std::min<int>(n, (length - 18) / kNineItemSize));
    if (count != (int)m_RowWords.size()) {
        m_RowWords.assign((size_t)count, 0);
        // The page grows for a longer reply and is not shrunk again for a shorter one.
        if (count > m_nRowsPerPage) {
            m_nRowsPerPage = count;
            ResizeCells();
        }
    }
    m_Received.clear();
    for (int i = 0; i < count; ++i) {
        const CodeItem item = ItemOfKey(data + 18 + kNineItemSize * i);
        // Skipped rather than kept as an empty row, so that the table row equals the position in
        // m_Received.
        if (item.index < 0) continue;  // unknown to this client
        m_Received.push_back(item);
    }
    // The pointer into m_Received is passed after the vector is filled, since push_back may move
    // its storage.
    SetCodeList(m_Received.data(), (int)m_Received.size(), pView);
    m_nUsedRows = (int)m_Received.size();
    for (int row = 0; row < (int)m_Received.size(); ++row) {
        const InstrumentRecord* record = FindInstrument(&m_Received[(size_t)row], true);
        if (!record) continue;
        char name[9] {};
        // Copies at most eight bytes and leaves the ninth as the terminator, as the name field
        // need not have one.
        std::memcpy(name, record->name, std::min(sizeof name - 1, sizeof record->name));
        const int index = CellIndex(0, row);
        if (index >= 0) m_Cells[index] = name;
    }
    Refresh(pView);
    RecalcLayout(m_rcOuter);
    Invalidate(pView);
}

// The pointer leads into m_Received and is good until the next reply refills it. Without a valid
// row the result is null.
CodeItem* CRankingTable::CurrentCode() {
    if (m_nSelRow < 0 || m_nSelRow >= (int)m_Received.size()) return nullptr;
    return &m_Received[(size_t)m_nSelRow];
}

// ---- Nine rankings ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSpecialReportPageView11, CBasePageView)
    ON_COMMAND(34934, &CSpecialReportPageView11::OnAddToMainBlock)
END_MESSAGE_MAP()

CSpecialReportPageView11::CSpecialReportPageView11() = default;

int CSpecialReportPageView11::ListBit(int nPosition) {
    return nPosition >= 0 && nPosition < kLists ? kNineLists[nPosition].bit : 0;
}

const char* CSpecialReportPageView11::ListTitle(int nPosition) {
    return nPosition >= 0 && nPosition < kLists ? kNineLists[nPosition].title : "";
}

// Unset slots are passed over, so a null argument gives -1 and does not match an empty slot.
int CSpecialReportPageView11::PositionOf(const CDrawObj* pTable) const {
    for (int i = 0; i < kLists; ++i)
        if (m_pTables[i] && m_pTables[i] == pTable) return i;
    return -1;
}

void CSpecialReportPageView11::OnInitialUpdate() {
    m_nMenuKind = kRankingMenuKindQuoteList;
    CBasePageView::OnInitialUpdate();
    m_strTitle = GetReportPageTitle(m_Page);
    for (int i = 0; i < kLists; ++i) {
        // Tables start with an empty rectangle; Layout places them once the panes are known.
        auto* pTable = new CRankingTable(ListBit(i), CRect(0, 0, 0, 0));
        pTable->CreateForView(this, m_nRowsPerList);
        // Row -1 means no selection. One list at a time is meant to show a row, here the first one
        // after the loop.
        pTable->m_nSelRow = -1;
        AddDrawObject(pTable);
        m_pTables[i] = pTable;
    }
    m_pTables[0]->m_nSelColumn = 0;
    m_pTables[0]->m_nSelRow = 0;
    SelectDrawObj(m_pTables[0], FALSE);
    m_nCurList = 0;
    m_nPrevList = -1;
    const PaneRecord third { PANE_PERCENT | 33, 0, 0, 0 };
    const PaneRecord rest { PANE_FILL, 0, 0, 0 };
    const PaneRecord columns[3] { third, third, rest }, rows[3] { third, third, rest };
    PaneSpan spans[kLists];
    // Position i goes to column i % 3 and row i / 3, so list 5 sits in column 2 of row 1. Layout
    // uses the same formula and has to change with it.
    for (int i = 0; i < kLists; ++i) spans[i] = PaneSpan { i, 1, i % 3, i / 3, 1, 1 };
    SetPaneLayout(3, 3, columns, rows, spans);
    RequestData();
    UpdateFrameTitle();
}

void CSpecialReportPageView11::RequestData() {
    // One request for all nine: the count is -9, the first-row field carries the rows per list and
    // the rows field the mask 511.
    SendRankingRequest(this, kNineListsType, -kLists, m_Page.code.key.market, m_nRowsPerList, kAllListBits);
    m_tRequest = platform::Now();
}

int CSpecialReportPageView11::Layout() {
    if (m_Grid.IsEmpty()) return 1;
    for (int i = 0; i < kLists; ++i) {
        CRect pane;
        GetPaneRect(i % 3, i / 3, pane);
        // The title band takes the top of the pane and the table the rest. In a pane of 100 with a
        // title height of 20 that is 0 to 20 and 20 to 100; in a pane lower than the title the
        // band is clipped and the table gets an empty rectangle.
        m_rcBands[i] = CRect(pane.left, pane.top, pane.right, std::min(pane.bottom, pane.top + m_nTitleHeight));
        CRect table(pane.left, pane.top + m_nTitleHeight, pane.right, pane.bottom);
        if (table.top >= table.bottom) table.SetRectEmpty();
        if (m_pTables[i]) m_pTables[i]->MoveTo(&table, this);
    }
    if (GetSafeHwnd()) Invalidate(FALSE);
    return 1;
}

void CSpecialReportPageView11::DrawBackground(CDC* pDC) {
    CFont* pFont = ::GetFont(9);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetColor(g_CompactQuoteStyle ? 86 : 22));
    CPen pen(PS_SOLID, 1, GetColor(6));
    CPen* pOldPen = pDC->SelectObject(&pen);
    // With the null brush Rectangle draws the frame alone and leaves the background.
    CBrush* pOldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
    for (int i = 0; i < kLists; ++i) {
        CRect band = m_rcBands[i];
        if (band.IsRectEmpty()) continue;
        pDC->Rectangle(band);
        m_strBandTitle = ListTitle(i);
        pDC->DrawText(m_strBandTitle, -1, band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The old objects go back before the function ends, because the pen is a local and must not be
    // selected when it is destroyed.
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    if (pOld) pDC->SelectObject(pOld);
}

void CSpecialReportPageView11::ExpireHighlights(CTime now) {
    CBasePageView::ExpireHighlights(now);
    // One request renews all nine lists, so a single time is enough for the page.
    if (now.GetTime() - m_tRequest >= kRefreshSeconds && GetSafeHwnd() && IsWindowVisible()) RequestData();
}

CodeItem* CSpecialReportPageView11::GetCurrentCode() {
    CRankingTable* pTable = m_nCurList >= 0 && m_nCurList < kLists ? m_pTables[m_nCurList] : nullptr;
    return pTable ? pTable->CurrentCode() : nullptr;
}

void CSpecialReportPageView11::SelectList(CDrawObj* pFocused, CDrawObj* pClicked) {
    UNUSED_ALWAYS(pFocused);
    const int position = PositionOf(pClicked);
    // A click on something other than the nine tables leaves the current list unchanged.
    // GetCurrentCode and the arrow keys rely on m_nCurList.
    if (position < 0) return;
    m_nPrevList = m_nCurList;
    m_nCurList = position;
    m_pTables[position]->m_nSelColumn = 0;
    m_pTables[position]->m_nSelRow = -1;
}

int CSpecialReportPageView11::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const int taken = CBasePageView::HandleKey(nChar, nRepCnt, nFlags);
    if (nChar == VK_LEFT || nChar == VK_RIGHT) {
        const int from = m_nCurList;
        // Adding kLists - 1 steps left without a negative remainder: from 0 it gives 8 % 9 = 8,
        // and to the right 8 leads to 9 % 9 = 0. These two keys are handled whatever the base
        // class returned.
        const int to = (from + (nChar == VK_RIGHT ? 1 : kLists - 1)) % kLists;
        CRankingTable* pOld = m_pTables[from];
        CRankingTable* pNew = m_pTables[to];
        if (!pOld || !pNew) return 1;
        pNew->m_nSelColumn = pOld->m_nSelColumn;
        // The row moves along with the selection, so it is read before the old table is set to -1.
        // If the new list is shorter, CurrentCode gives null.
        pNew->m_nSelRow = pOld->m_nSelRow;
        pOld->m_nSelRow = -1;
        m_nPrevList = from;
        m_nCurList = to;
        SelectDrawObj(pNew, FALSE);
        InvalidateObject(pOld);
        InvalidateObject(pNew);
        return 1;
    }
    if (taken) return taken;
    if (nChar == VK_RETURN && m_Selection.GetCount() == 1 && g_SelectedCodeId == -1) {
        // The selected object can be of another kind; the cast then gives null and Enter does
        // nothing here.
        auto* pTable = dynamic_cast<CRankingTable*>(m_Selection.GetHead());
        CodeItem* pItem = pTable ? pTable->CurrentCode() : nullptr;
        if (pItem) {
            int index = -1;
            if (InstrumentRecord* record = LookupInstrument(&pItem->key, &index)) {
                g_pCurInstrument = record;
                g_CurInstrumentKind = 1;
                char code[7] {};
                // The code field is copied into a buffer one byte longer, which ends the string
                // for SetTypedCode.
                std::memcpy(code, pItem->key.code, sizeof pItem->key.code);
                if (g_pMainFrame) g_pMainFrame->SetTypedCode(code);
            }
        }
    }
    return 0;
}

void CSpecialReportPageView11::OnAddToMainBlock() {
    auto* pTable = m_Selection.GetCount() == 1 ? dynamic_cast<CRankingTable*>(m_Selection.GetHead()) : nullptr;
    // Without a single selected ranking table, the current list supplies the row.
    if (!pTable) pTable = m_nCurList >= 0 && m_nCurList < kLists ? m_pTables[m_nCurList] : nullptr;
    CodeItem* pItem = pTable ? pTable->CurrentCode() : nullptr;
    if (pItem) AppendToBlock(0, *pItem, MAIN_USER_BLOCK);
}
