// The data side of the quote list page: the window of the list it asks quotes for, sorting by
// the client or by the station with paging, the replies, and the station's confirmation of a
// typed code.
#include <algorithm>
#include <cstring>
#include <vector>

#include "link/VmTcp.h"
#include "market/InstrumentLookup.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "platform/core/Clock.h"

namespace {

constexpr int kReadAhead = 16;        // rows read ahead after arrow-key scrolling
constexpr int kClientSortLimit = 25;  // longer lists are sorted by the station
// Both intervals are in seconds and must be exceeded before ExpireHighlights refreshes the order.
constexpr time_t kClientResort = 10;
constexpr time_t kStationResort = 30;

// Columns by how they sort: none, by the client (values known here) or by the station.
enum SortKind { SORT_NONE, SORT_CLIENT, SORT_STATION };
// Column 55 lies in the 54 to 60 range and is sorted here, while 61 goes to the station. Column 0,
// which OnSortCommand also uses when there is no table, clears the sort.
SortKind KindOfColumn(int id) {
    if (id == 0 || id == 3 || id == 30) return SORT_NONE;
    if (id == 31 || id == 35 || id == 40 || (id >= 54 && id <= 60) || id == 64) return SORT_CLIENT;
    return SORT_STATION;
}

// A list item as a 7-byte request item: a stock's key; a contract's market byte and index.
void WriteItem(std::vector<BYTE>& out, const CodeItem& item) {
    BYTE rec[7] {};
    if (IsStockKey(&item.key)) {
        std::memcpy(rec, &item.key, 7);
    } else {
        rec[0] = item.key.market;
        // The index is widened to four bytes; the last two bytes of the item stay zero, so both
        // kinds of item are 7 bytes long.
        const int32_t index = item.index;
        std::memcpy(rec + 1, &index, 4);
    }
    out.insert(out.end(), rec, rec + 7);
}

// The vector must already reach two bytes past the offset; nothing is grown here.
void PutU16(std::vector<BYTE>& out, size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); }

// Accepts only a finished transfer that is long enough for a request header. On false the outputs
// are left untouched.
bool Complete(const VMNotify* pNotify, const BYTE** ppData, int* pLength) {
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return false;
    const auto* p = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (p->event != VMN_DATA_COMPLETE || !p->data || p->total < (int)sizeof(RequestHeader)) return false;
    *ppData = p->data;
    *pLength = p->total;
    return true;
}

}  // namespace

// Returns the number of rows shown and pulls a position past the end back to the last full window.
// With 50 codes, 20 rows and position 60, end is 50 and count -10, so the window becomes rows 30
// to 49. Position 45 is kept and shows 5 rows.
int CReportPageView::ShowVisibleWindow() {
    const int c = m_nCodeCount, v = m_nVisibleRows;
    const int n = std::min(c, v);
    const int end = std::min(c, m_nListPos + v);
    int first = m_nListPos, count = end - m_nListPos;
    // An empty list says so rather than showing a header over nothing.
    if (m_pTable) m_pTable->SayEmpty(c == 0);
    if (count < 1) {
        first = end - n;
        // Reached with an empty list or no visible rows; the list position is left alone.
        if (first < 0 || n == 0) {
            if (m_pTable) m_pTable->SetCodes(nullptr, 0, this);
            if (m_pTable) m_pTable->m_nUsedRows = 0;
            return 0;
        }
        m_nListPos = first;
        count = n;
    }
    if (m_pTable) {
        m_pTable->m_nUsedRows = count;
        m_pTable->SetCodes(&m_pCodeList[(size_t)first], count, this);
    }
    return count;
}

// Skips a scroll step whose rows were already asked for. Scrolling down to rows 40 to 59 with
// m_nReqEnd at 50 asks up to row 76, so further steps send nothing until the window passes 76. The
// direction is used up by one call, and a request for the whole list leaves the remembered range
// as it was.
void CReportPageView::SendQuoteRequest(int nFirst, int nCount, bool bWholeList) {
    if (!m_pCodeList || m_nCodeCount <= 0 || nCount <= 0) return;
    int first = nFirst, end = std::min(m_nCodeCount, nFirst + nCount);
    if (!bWholeList) {
        if (m_nScrollDir == 1 && m_nReqFirst >= 0) {
            m_nScrollDir = 0;
            if (first >= m_nReqFirst) return;
            // Scrolling up extends the other end: a window starting at 30 is asked for from 14.
            first = std::max(0, first - kReadAhead);
        } else if (m_nScrollDir == 2) {
            m_nScrollDir = 0;
            if (m_nReqEnd >= first + nCount) return;
            end = std::min(m_nCodeCount, first + nCount + kReadAhead);
        }
        m_nReqFirst = first;
        m_nReqEnd = end;
    }
    if (end <= first) return;
    WORD type = (m_nSortFlags & SORT_WHOLE_LIST) ? 0x3A0 : 0x300;
    if ((m_Page.subId >> 24) & 0x01) type |= 0x08;
    std::vector<BYTE> req(sizeof(RequestHeader));
    PutU16(req, 0, type);
    PutU16(req, 8, NextRequestSeq());
    PutU16(req, 10, (uint16_t)(end - first));
    for (int i = first; i < end; ++i) WriteItem(req, m_pCodeList[(size_t)i]);
    SendRequest(req.data(), (int)req.size());
}

// The type carries the column in its low byte: column 12 ascending is 0x710C, and 0x730C with the
// sub id option set. The station gets the first row and the number of rows, and so returns a page
// rather than the full order.
void CReportPageView::SendStationSortRequest() {
    WORD type = (WORD)(0x7000 | m_nSortColumn);
    if (m_nSortFlags & SORT_ASCENDING) type += 0x100;
    if ((m_Page.subId >> 24) & 0x01) type += 0x200;
    std::vector<BYTE> req(19, 0);
    PutU16(req, 0, type);
    PutU16(req, 8, NextRequestSeq());
    // The count includes the paging item at offset 13 in addition to the keys, so 3 keys give 4.
    PutU16(req, 10, (uint16_t)(m_StationKeys.size() + 1));
    const int16_t first = (int16_t)m_nListPos, rows = (int16_t)m_nVisibleRows;
    std::memcpy(&req[13], &first, 2);
    std::memcpy(&req[15], &rows, 2);
    for (const InstrumentKey& k : m_StationKeys) req.insert(req.end(), (const BYTE*)&k, (const BYTE*)&k + 7);
    SendRequest(req.data(), (int)req.size());
}

// Once a sort is applied, later calls only fetch quotes for the window. The first call after a new
// choice sends the request that fits the kind of sort and marks it applied.
void CReportPageView::RequestData() {
    const int shown = ShowVisibleWindow();
    if (m_nSortFlags == 0 || (m_nSortFlags & SORT_APPLIED)) {
        // A whole-list sort has already asked for every row, so scrolling needs no request.
        if (!(m_nSortFlags & SORT_WHOLE_LIST)) SendQuoteRequest(m_nListPos, shown, false);
        return;
    }
    if (m_pTable) {
        m_pTable->SetSort(m_nSortColumn, m_nSortFlags);
        m_pTable->RecalcLayout(m_pTable->m_rcOuter);
    }
    // SORT_WHOLE_LIST is tested first because OnSortCommand adds it to flags that still contain
    // SORT_BY_STATION.
    if (m_nSortFlags & SORT_WHOLE_LIST) SendQuoteRequest(0, m_nCodeCount, true);
    else if (m_nSortFlags & SORT_BY_STATION) SendStationSortRequest();
    else SendQuoteRequest(m_nListPos, shown, false);
    m_nSortFlags |= SORT_APPLIED;
    m_tRefresh = platform::Now();
}

double CReportPageView::SortValue(const CodeItem& item, int nColumn) const {
    if (!m_pTable) return 0;
    return m_pTable->SortValue(item, nColumn);
}

// Sorts the codes in place from the values known at this moment, so it has to run again when new
// quotes arrive. Column 40 compares name bytes, column 64 key bytes, and the rest numbers.
void CReportPageView::SortList() {
    if (!m_pCodeList || m_nCodeCount < 2) return;
    const int column = m_nSortColumn;
    const bool descending = m_nSortFlags & SORT_DESCENDING;
    std::vector<CodeItem> items(m_pCodeList.get(), m_pCodeList.get() + m_nCodeCount);
    auto compare = [&](const CodeItem& a, const CodeItem& b) -> int {
        if (column == 40) {
            InstrumentRecord* ra = LookupInstrument(&a.key, nullptr);
            InstrumentRecord* rb = LookupInstrument(&b.key, nullptr);
            char na[8] {}, nb[8] {};
            // A code without a record compares as eight zero bytes.
            if (ra) std::memcpy(na, ra->name, 8);
            if (rb) std::memcpy(nb, rb->name, 8);
            return std::memcmp(na, nb, 8);
        }
        if (column == 64) return std::memcmp(&a.key, &b.key, 7);
        const double va = SortValue(a, column), vb = SortValue(b, column);
        return va < vb ? -1 : va > vb ? 1 : 0;
    };
    // The values are taken once per item, not once per comparison.
    std::vector<std::pair<double, size_t>> keyed;
    if (column != 40 && column != 64) {
        for (size_t i = 0; i < items.size(); ++i) keyed.emplace_back(SortValue(items[i], column), i);
        std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
            // Descending order swaps the comparison instead of reversing the result, so equal
            // items keep their present order in both directions.
            return descending ? a.first > b.first : a.first < b.first;
        });
        // Reads from the copy, because the list itself is being overwritten.
        for (size_t i = 0; i < keyed.size(); ++i) m_pCodeList[i] = items[keyed[i].second];
        return;
    }
    std::stable_sort(items.begin(), items.end(), [&](const CodeItem& a, const CodeItem& b) {
        const int r = compare(a, b);
        return descending ? r > 0 : r < 0;
    });
    std::copy(items.begin(), items.end(), m_pCodeList.get());
}

// Flags go into the lowest byte and the column into the third: flags 0x05 and column 12 give
// 0x000C0005. The other two bytes are kept.
void CReportPageView::StoreSort() {
    m_Page.subId = (m_Page.subId & 0xFF00FF00u) | m_nSortFlags | ((uint32_t)m_nSortColumn << 16);
}

void CReportPageView::OnSortCommand(UINT nId, int nHeaderColumn) {
    // Kept before the flags are overwritten, to know below whether the whole list had been asked
    // for.
    const BYTE previous = m_nSortFlags;
    BYTE column = m_nSortColumn;
    BYTE flags = m_nSortFlags;
    // A header hit chooses column and direction; without one the present sort is applied again.
    if (nHeaderColumn >= 0) {
        const int id = m_pTable ? m_pTable->GetColumnId(nHeaderColumn) : 0;
        const BYTE direction = nId == 35306 ? SORT_DESCENDING : SORT_ASCENDING;
        // The low two bits hold the direction; the same column in the same direction is already in
        // effect.
        if (id == m_nSortColumn && (m_nSortFlags & 0x03) == direction) return;
        column = (BYTE)id;
        switch (KindOfColumn(id)) {
        case SORT_NONE: flags = 0; break;
        case SORT_CLIENT: flags = direction | SORT_BY_CLIENT; break;
        default: flags = direction | SORT_BY_STATION; break;
        }
    }
    // Choosing a column that does not sort drops the sort but leaves the rows as they stand;
    // CancelSort is what rebuilds the list's own order.
    if (flags == 0) {
        m_nSortFlags = 0;
        m_nSortColumn = 0;
        if (m_pTable) m_pTable->SetSort(0, 0);
        StoreSort();
        return;
    }
    m_nSortColumn = column;
    m_nSortFlags = flags;
    if (m_pTable) m_pTable->SetSort(column, flags);
    StoreSort();
    // A new order is shown from the top, and the position must be reset before RequestData, which
    // puts it into the request.
    m_nListPos = 0;
    if (flags & SORT_BY_CLIENT) {
        SortList();
        RequestData();
        return;
    }
    // A list of 25 codes is sorted here from quotes for all its rows. With 26 the station sorts,
    // unless there are no station keys to send.
    if (m_nCodeCount <= kClientSortLimit || m_StationKeys.empty()) {
        m_nSortFlags |= SORT_WHOLE_LIST;
        // The flag is added after the first StoreSort, so the page's copy has to be written again.
        StoreSort();
        SortList();
        // The quotes of the whole list were already requested for the previous sort, so the new
        // order is applied without another request.
        if (previous & SORT_WHOLE_LIST) {
            ShowVisibleWindow();
            m_nSortFlags |= SORT_APPLIED;
            m_tRefresh = platform::Now();
            return;
        }
    }
    RequestData();
}

void CReportPageView::CancelSort() {
    if (!m_nSortFlags) return;
    if (m_pTable) m_pTable->SetSort(0, 0);
    const int16_t set = m_Page.viewOption;
    m_Page.subId &= 0xFF00FF00u;
    // The list comes back in the order of its definition.
    const int8_t edit = m_nEditState;
    // The block id and edit state are carried over the rebuild, so that a menu item's list with
    // unsaved changes stays marked as changed.
    const int32_t blockId = m_nBlockId;
    ResetList();
    BuildList();
    if (ListKind() == LIST_MENU_ITEM && blockId) {
        m_nBlockId = blockId;
        m_nEditState = edit;
    }
    m_Page.viewOption = set;
    RequestData();
    if (m_pTable) {
        CRect client;
        GetLogicalClientRect(&client);
        m_pTable->MoveTo(&client, this);
    }
}

// Refreshes only sorts of station columns on a visible page. A whole-list sort is redone here from
// present values after more than 10 seconds; a paged one is asked for again after more than 30.
void CReportPageView::ExpireHighlights(CTime now) {
    CBasePageView::ExpireHighlights(now);
    if (!GetSafeHwnd() || !IsWindowVisible() || !(m_nSortFlags & SORT_BY_STATION)) return;
    const time_t t = now.GetTime();
    if (m_nSortFlags & SORT_WHOLE_LIST) {
        if (t - m_tRefresh <= kClientResort) return;
        SortList();
        ShowVisibleWindow();
    } else {
        if (t - m_tRefresh <= kStationResort) return;
        SendStationSortRequest();
    }
    m_tRefresh = t;
}

void CReportPageView::OnQuoteListReply(const VMNotify* pNotify) {
    const BYTE* data = nullptr;
    int length = 0;
    if (!Complete(pNotify, &data, &length)) return;
    RequestHeader h;
    std::memcpy(&h, data, sizeof h);
    // Replies to other requests are dropped, so an outdated one cannot disturb the present order.
    if (h.seq != (uint16_t)m_nReqSeq) return;
    if (h.type == 0x3A0) {
        // The sort may have been changed or cancelled while the quotes were on their way.
        if (!(m_nSortFlags & SORT_WHOLE_LIST)) return;
        SortList();
        ShowVisibleWindow();
        m_tRefresh = platform::Now();
        return;
    }
    // The mask ignores the column and the 0x100 and 0x200 bits: 0x730C still counts as 0x7000.
    if ((h.type & 0xF800) != 0x7000 || h.count == 0) return;
    // Every item must lie inside the reply.
    const int count = std::min<int>(h.count, (length - (int)sizeof h) / 7);
    // With 100 bytes after the header at most 14 items are read, whatever count the header gives.
    if (count <= 0) return;
    auto list = std::make_unique<CodeItem[]>((size_t)count);
    for (int i = 0; i < count; ++i) {
        const BYTE* rec = data + sizeof h + 7 * i;
        CodeItem item {};
        // A first byte from '0' up marks a contract, given by its table index; anything lower
        // starts a stock's 7-byte key. An item that is not found stays zeroed and keeps its row,
        // so the rows after it do not move.
        if (rec[0] >= '0') {
            int16_t index;
            std::memcpy(&index, rec + 1, 2);
            if (index >= 0 && index < g_FuturesCount && g_FuturesTable) item = CodeItem { g_FuturesTable[index].key, index, CODE_EXACT };
        } else {
            InstrumentKey key;
            std::memcpy(&key, rec, 7);
            int index = -1;
            if (LookupInstrument(&key, &index) && index >= 0) item = CodeItem { key, (int16_t)index, CODE_EXACT };
        }
        list[(size_t)i] = item;
    }
    // The reply replaces the list, so m_nCodeCount is now the number of rows received; the keys
    // for the next request remain in m_StationKeys.
    m_pCodeList = std::move(list);
    m_nCodeCount = count;
    ShowVisibleWindow();
    m_tRefresh = platform::Now();
}

// Type 0x310 replaces the code in nRow, and 0x311 appends. The position names the instrument now
// in that row: contract index 12 is sent as 10012, and with g_ShStockCount 1500 a stock of market
// 0x20 or above at index 1600 is sent as 5100. Without a row it stays -2.
void CReportPageView::SendTypedCode(int nRow, uint16_t nType) {
    if (!m_pPending) return;
    BYTE req[19] {};
    std::memcpy(req, &nType, 2);
    int16_t position = -2;
    if (nType == 0x310 && nRow >= 0 && nRow < m_nCodeCount) {
        const CodeItem& at = m_pCodeList[(size_t)nRow];
        if (!IsStockKey(&at.key)) position = (int16_t)(at.index + 10000);
        else if (at.key.market >= 0x20) position = (int16_t)(at.index - g_ShStockCount + 5000);
        else position = at.index;
    }
    std::memcpy(req + 8, &position, 2);
    const int16_t row = (int16_t)-(m_pTable ? m_pTable->m_nSelRow : 0);
    std::memcpy(req + 10, &row, 2);
    std::vector<BYTE> item;
    WriteItem(item, *m_pPending);
    std::memcpy(req + 12, item.data(), 7);
    // The row and type are remembered because OnTypedCodeConfirmed needs them to apply the reply.
    m_nPendingRow = (int16_t)nRow;
    m_nPendingType = nType;
    SendRequest(req, (int)sizeof req);
}

// Applies the pending code only if the reply still fits the list. A negative position is valid
// only for an append; any other must name the instrument now in the remembered row, since the list
// may have been sorted or rebuilt meanwhile.
void CReportPageView::OnTypedCodeConfirmed(const BYTE* pReply, int nLength) {
    if (!m_pPending || nLength < (int)sizeof(RequestHeader)) return;
    int16_t p;
    std::memcpy(&p, pReply + 8, 2);
    const int r = m_nPendingRow;
    if (p < 0) {
        if (m_nPendingType != 0x311) return;
    } else {
        if (r < 0 || r >= m_nCodeCount) return;
        const CodeItem& at = m_pCodeList[(size_t)r];
        if (p >= 10000) {
            if (IsStockKey(&at.key) || at.index != p - 10000) return;
        } else if (p >= 5000) {
            // Reverses the offset used by SendTypedCode: 5100 with g_ShStockCount 1500 is index
            // 1600 again.
            if (!IsStockKey(&at.key) || at.index != p + g_ShStockCount - 5000) return;
        } else if (!IsStockKey(&at.key) || at.index != p) {
            return;
        }
    }
    const CodeItem item = *m_pPending;
    if (m_nPendingType == 0x311 && p < 0) {
        AppendItem(item);
    } else if (m_nPendingType == 0x310 && r >= 0 && r < m_nCodeCount) {
        m_pCodeList[(size_t)r] = item;
    } else {
        return;
    }
    // Released only once the code is in the list; a reply turned down above leaves it pending.
    m_pPending.reset();
    // Only an unchanged list becomes changed; other edit states are kept.
    if (m_nEditState == LIST_UNCHANGED) m_nEditState = LIST_CHANGED;
    ShowVisibleWindow();
}
