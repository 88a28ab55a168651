/*
 * Fills three kinds of table for one instrument from station replies: index values by minute,
 * single deals, and volume summed by price. A page looks up the instrument, makes its table, gives
 * it the code and then either requests data or replays the reply it saved earlier. ReplyItems
 * checks the notification for pages and tables alike, and LoadScale supplies the reference price,
 * decimals and trading hours before cells are formatted. Station volumes are cumulative, so the
 * tables keep a running total and work with differences. The index and per-price tables also
 * follow live quotes in Refresh, continuing from the totals their last reply left.
 */
#include "pages/DetailTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/ValueText.h"
#include "link/VmTcp.h"
#include "market/InstrumentLookup.h"
#include "market/Quote.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "market/Utilities.h"

IMPLEMENT_DYNAMIC(CDetailTable, CDrawTable)
IMPLEMENT_DYNAMIC(CIndexDetailTable, CDetailTable)
IMPLEMENT_DYNAMIC(CDealDetailTable, CDetailTable)
IMPLEMENT_DYNAMIC(CFenPriceTable, CDetailTable)
IMPLEMENT_DYNAMIC(CDetailTablePageView, CBasePageView)
IMPLEMENT_DYNCREATE(CBigDealTablePageView, CDetailTablePageView)
IMPLEMENT_DYNCREATE(CStockDealTablePageView, CDetailTablePageView)
IMPLEMENT_DYNCREATE(CFenPriceTablePageView, CDetailTablePageView)

namespace {

constexpr WORD kNoGridLine = PS_NULL;  // pen style of every column and row
constexpr int kTableFont = 18;
constexpr int kIndexColumns = 10;

// Stock quote words the tables follow.
enum { QW_STAMP = 0, QW_MINUTE = 1, QW_LAST = 8, QW_VOLUME = 9, QW_AMOUNT = 10 };

// The low 16 bits of the word are the stamp and bit 16 is the update flag: 0x00010005 means stamp
// 5, updated.
WORD QuoteStamp(const StockQuote& q) { return (WORD)(q.word[QW_STAMP] & 0xFFFF); }
bool QuoteUpdated(const StockQuote& q) { return (q.word[QW_STAMP] >> 16) & 1; }

// The live quote of a stock-table instrument; null for others or without quotes.
const StockQuote* StockQuoteOf(const CodeItem& code) {
    // The index is checked against the stock count because it is used directly as a subscript into
    // the quote array.
    if (!IsStockKey(&code.key) || !g_StockQuotes || code.index < 0 || code.index >= g_StockCount) return nullptr;
    return &g_StockQuotes[code.index];
}

CTableColumn Column(int fieldId, const char* title, WORD flags) {
    CTableColumn c;
    c.m_wFlags = flags;
    c.m_nFieldId = fieldId;
    std::strncpy(c.m_szTitle, title, sizeof c.m_szTitle - 1);
    c.m_GridPen.lopnStyle = kNoGridLine;
    c.m_nCellColor = -1;  // by the sign character
    c.m_wFormat = DT_RIGHT;
    return c;
}

CTableColumn RowRecord() {
    CTableColumn r;
    r.m_wFlags = TCF_PERCENT;
    r.m_nFieldId = -1;
    r.m_GridPen.lopnStyle = kNoGridLine;
    return r;
}

HFONT TableFont() {
    CFont* pFont = GetFont(kTableFont);
    return pFont ? (HFONT)pFont->GetSafeHandle() : nullptr;
}

// Grid pen: style 6, colour 34, margins of 1.
constexpr LOGPEN kTablePen { 6, {1, 1}, 34 };

void TimeText(const DetailSession& s, int m, char* out) {
    // Minutes of the day become a clock time, 570 giving " 09:30"; the remainder by 24 wraps times
    // past midnight.
    const int t = s.TimeOfMinute(m);
    std::snprintf(out, VALUE_TEXT_SIZE, " %02d:%02d", t / 60 % 24, t % 60);
}

// Change in percent of the reference, with the category's decimals; the zero mark without a
// value or a reference.
void ChangeRateText(int32_t value, const DetailScale& s, char* out) {
    if (value == 0 || s.reference == 0) {
        std::strcpy(out, g_EmptyValueText);
        return;
    }
    // The price divisor cancels out of the ratio, so raw scaled prices serve: 1050 against 1000
    // gives 5.0. The test above keeps a zero reference out of the division.
    const double rate = ((double)value - s.reference) * 100.0 / s.reference;
    FormatSignedDoubleText(rate, 0.0, s.decimals, out);
}

}  // namespace

// ---- replies ----------------------------------------------------------------------------------

DetailItems ReplyItems(const VMNotify* pNotify, WORD nType, uint16_t nSeq, int nItemSize) {
    // A null pItems means the notification is not the expected reply, while a non-null pItems with
    // a count of 0 is a valid empty one; callers depend on the difference. The pointer leads into
    // the notification's own data and is not owned by the result, so whatever must outlive the
    // call has to be copied.
    DetailItems items;
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return items;
    VMNotifyData data;
    std::memcpy(&data, pNotify, sizeof data);
    if (data.event != VMN_DATA_COMPLETE || !data.data || data.total < (int)sizeof(RequestHeader)) return items;
    RequestHeader header;
    std::memcpy(&header, data.data, sizeof header);
    if (header.type != nType || header.seq != nSeq) return items;
    // The count is read as signed 16 bits, so one above 32767 becomes negative and is refused. The
    // 64-bit product below keeps the length test from overflowing.
    const int n = (int16_t)header.count;
    // Only as many items as the frame holds.
    if (n < 0 || (int64_t)n * nItemSize > data.total - (int64_t)sizeof(RequestHeader)) return items;
    items.pItems = data.data + sizeof(RequestHeader);
    items.nCount = n;
    return items;
}

// ---- shared table steps -----------------------------------------------------------------------

int DetailSession::TimeOfMinute(int m) const {
    // Minute numbers run on across the midday break. With a morning from 570 lasting 120 minutes
    // and an afternoon from 780, minute 120 is 690 (11:30) and minute 121 is 781 (13:01).
    return m <= morningLength ? morningOpen + m : afternoonOpen + (m - morningLength);
}

// Works from the first code and reads the instrument anew on each call, so a changed reference
// price takes effect at the next fill or refresh. On false the callers leave their cells as they
// are.
bool CDetailTable::LoadScale(DetailScale* pScale) {
    if (m_Codes.empty()) return false;
    CodeItem& code = m_Codes[0];
    InstrumentRecord* pRecord = FindInstrument(&code, false);
    if (!pRecord) return false;
    pScale->reference = pRecord->refPrice;
    pScale->divisor = GetStockPriceDivisor(code.key.market);
    pScale->decimals = (int16_t)GetStockPriceDecimals(&code.key);
    // A divisor below 1 is replaced so that the price formatting is not handed a zero or negative
    // scale.
    if (pScale->divisor <= 0) pScale->divisor = 1;
    const MarketCategoryInfo* pInfo = GetMarketCategoryTable(code.key.market);
    if (pInfo) {
        // The low four bits of the market select a block of ten slots, and values from 6 up fall
        // back to block 0: market 0x13 reads from slot 30, market 0x18 from slot 0. Without a
        // category table the session keeps its earlier hours.
        int c = code.key.market & 0x0F;
        if (c >= 6) c = 0;
        const int amOpen = (int16_t)pInfo->slot[10 * c + MCI_AM_OPEN];
        const int amClose = (int16_t)pInfo->slot[10 * c + MCI_AM_CLOSE];
        m_Session.morningOpen = amOpen;
        // The length is stored instead of the closing time because TimeOfMinute compares it
        // directly with a minute number.
        m_Session.morningLength = amClose - amOpen;
        m_Session.afternoonOpen = (int16_t)pInfo->slot[10 * c + MCI_PM_OPEN];
    }
    return true;
}

// Rows are added but not removed. If 240 rows exist and 100 are needed, the table keeps 240 and
// m_nUsedRows becomes 100, so paging must go by m_nUsedRows and not by the cell count.
void CDetailTable::GrowTo(int nRows) {
    const int have = m_nColumns > 0 ? CellCount() / m_nColumns : 0;
    if (nRows > have) AddRows(nRows - have);
    m_nUsedRows = nRows;
}

void CDetailTable::SetText(int nColumn, int nRow, const char* pszText) {
    SetCellText(nColumn, nRow, pszText, nullptr, 1);
}

// Pages start at multiples of the visible row count: 45 rows at 20 a page give 40, and exactly 40
// rows give 20, not an empty page at 40. The minimum of 1 avoids dividing by zero before a layout
// exists.
int CDetailTable::LastPageStart() const {
    const int visible = std::max(1, m_nRowsPerPage * m_nPages);
    return m_nUsedRows > 0 ? visible * ((m_nUsedRows - 1) / visible) : 0;
}

// Fill and Merge call this after writing their rows, since the page start depends on m_nUsedRows.
void CDetailTable::ShowLastPage(CBasePageView* pView) {
    ScrollTo(pView, 0, LastPageStart());
    RecalcLayout(m_rcOuter);
    Invalidate(pView);
}

// Paging wraps round at both ends. The result is false for keys not handled here, which lets the
// page report them as unused.
bool CDetailTable::PageByKey(UINT nChar, CBasePageView* pView) {
    const int rows = m_nUsedRows;
    const int visible = std::max(1, m_nRowsPerPage * m_nPages);
    int first = m_nFirstRow;
    switch (nChar) {
    case VK_PRIOR:
        first -= visible;
        // Going above the top shows the last page: with 45 rows and 20 visible, page up from row 0
        // gives row 40.
        if (first < 0) first = rows > 0 ? visible * ((rows - 1) / visible) : 0;
        break;
    case VK_NEXT:
        // Going past the end returns to the top: with the same 45 rows, page down from row 40
        // would reach 60 and gives 0.
        first = first + visible < rows ? first + visible : 0;
        break;
    case VK_HOME:
        first = 0;
        break;
    case VK_END:
        first = LastPageStart();
        break;
    default:
        return false;
    }
    ScrollTo(pView, 0, first);
    return true;
}

// ---- the index table --------------------------------------------------------------------------

void CIndexDetailTable::Build(const char* pszName, CBasePageView* pView) {
    // The ninth byte stays zero and ends the title even when the name fills all eight bytes. The
    // caller must supply at least eight readable bytes.
    char name[9] = {};
    std::memcpy(name, pszName, 8);
    const std::vector<CTableColumn> columns {
        Column(0, "时间", 0x8300), Column(7, name, 0x60B), Column(42, "涨跌值", 0x860B), Column(43, "涨跌幅", 0x860A),
        Column(50, "涨数", 0x606), Column(51, "跌数", 0x606), Column(9, "累计成交值", 0x60C), Column(2000, "成交值", 0x60C),
        Column(8, "累计成交量", 0x60C), Column(2001, "成交量", 0x60C),
    };
    m_wFlags |= 0x4430;
    Create(0, 0, 1, TableFont(), kTablePen, columns, {RowRecord()}, pView);
}

// Gives the row count needed to reach a minute. Minute 0 has a row of its own and each further
// step shares one: with a step of 5, minute 0 needs 1 row, minutes 1 to 5 need 2 and minute 6
// needs 3. It must agree with the count in Fill, or Refresh would write into the wrong row.
int CIndexDetailTable::RowsFor(int nMinute) const {
    if (m_nStep == 1 || nMinute == 0) return nMinute + 1;
    return (nMinute - 1) / m_nStep + 2;
}

// Writes into pItems when it fills in missing values, so the caller has to pass records that may
// be changed.
void CIndexDetailTable::Fill(IndexMinuteRecord* pItems, int n, CBasePageView* pView) {
    if (n < 1) return;
    DetailScale s;
    if (!LoadScale(&s)) return;
    // Equals RowsFor(n - 1). Eight minutes at a step of 5 give 6 / 5 + 2 = 3 rows, for minutes 0,
    // 5 and 7.
    const int rows = m_nStep == 1 || n == 1 ? n : (n - 2) / m_nStep + 2;
    GrowTo(rows);
    // The reply covers the day from minute 0, so the totals restart; otherwise the first interval
    // would be measured against the previous fill.
    m_nRunningAmount = m_nRunningVolume = 0;
    char text[VALUE_TEXT_SIZE];
    int r = 0;
    for (int m = 0; m < n; ++m) {
        // A minute without a value keeps the one before it.
        if (pItems[m].value == 0) pItems[m].value = m > 0 ? pItems[m - 1].value : s.reference;
        // Multiples of the step and the final minute get a row. This test comes after the
        // replacement of zero values, so a value is also carried through minutes that are not
        // shown.
        if (m % m_nStep != 0 && m != n - 1) continue;
        const IndexMinuteRecord item = pItems[m];
        TimeText(m_Session, m, text);
        SetText(0, r, text);
        FormatSignedRatioText(item.value, s.reference, s.divisor, s.decimals, text);
        SetText(1, r, text);
        // After the replacement above, a value can still be zero here if the reference itself is
        // zero.
        FormatSignedRatioText(item.value ? Clamp32((int64_t)item.value - s.reference) : 0, 0, s.divisor, s.decimals, text);
        SetText(2, r, text);
        ChangeRateText(item.value, s, text);
        SetText(3, r, text);
        FormatSignedRatioText(item.advancing, 0, 1, 0, text);
        SetText(4, r, text);
        FormatSignedRatioText(item.declining, 0, 1, 0, text);
        SetText(5, r, text);
        FormatSignedRatioText(item.cumAmount, 0, 1, 0, text);
        SetText(6, r, text);
        // Station values: differences and sums are taken wide.
        m_nIntervalAmount = Clamp32((int64_t)item.cumAmount - m_nRunningAmount);
        m_nRunningAmount = item.cumAmount;
        FormatSignedRatioText(m_nIntervalAmount, 0, 1, 0, text);
        SetText(7, r, text);
        FormatSignedRatioText(item.cumVolume / 100, 0, 1, 0, text);
        SetText(8, r, text);
        // The interval is kept undivided, and the division by 100 is done for display alone, so
        // dropped remainders do not build up from row to row.
        m_nIntervalVolume = Clamp32((int64_t)item.cumVolume - m_nRunningVolume);
        m_nRunningVolume = item.cumVolume;
        FormatSignedRatioText(m_nIntervalVolume / 100, 0, 1, 0, text);
        SetText(9, r, text);
        ++r;
    }
    // Marks the row whose interval may still grow; Refresh adds to that interval while it stays on
    // this row.
    m_nLastRow = r - 1;
    ShowLastPage(pView);
}

void CIndexDetailTable::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    const DetailItems items = ReplyItems(pNotify, 0x202, (uint16_t)pView->m_nReqSeq, sizeof(IndexMinuteRecord));
    // An empty reply leaves the present rows alone, unlike the deal table, which is cleared by
    // one.
    if (!items.pItems || items.nCount < 1) return;
    // A copy: zero values are replaced while the rows are written, and the data may be packed.
    std::vector<IndexMinuteRecord> copy((size_t)items.nCount);
    std::memcpy(copy.data(), items.pItems, copy.size() * sizeof(IndexMinuteRecord));
    Fill(copy.data(), items.nCount, pView);
}

void CIndexDetailTable::Refresh(CBasePageView* pView) {
    // Live quotes are followed once m_nLastRow names a row, because the running totals below need
    // a starting point.
    if (m_Codes.empty() || m_nLastRow < 0) return;
    const StockQuote* pQuote = StockQuoteOf(m_Codes[0]);
    if (!pQuote) return;
    // Working on a copy keeps the figures of one row from the same reading if the shared quote
    // changes meanwhile.
    const StockQuote q = *pQuote;
    const WORD stamp = QuoteStamp(q);
    // A quote is skipped when its stamp was already handled, its update flag is clear or its
    // volume has not moved.
    if (stamp == m_nQuoteStamp || !QuoteUpdated(q) || q.word[QW_VOLUME] == m_nRunningVolume) return;
    m_nQuoteStamp = stamp;
    DetailScale s;
    if (!LoadScale(&s)) return;
    const int m = std::max(0, (int)(int16_t)q.word[QW_MINUTE]);
    // This has to be asked before GrowTo, since more rows can start a new last page and the view
    // would then no longer count as being at the end.
    const bool followEnd = LastPageShown();
    const int rows = RowsFor(m);
    if (rows > m_nUsedRows) GrowTo(rows);
    const int r = m_nUsedRows - 1;
    const int32_t amount = q.word[QW_AMOUNT], volume = q.word[QW_VOLUME];
    // While the quote falls in the row already open, its interval so far is carried on; a new row
    // starts from zero. These tests need the old m_nLastRow, so it is updated after them.
    const int64_t amountBefore = r != m_nLastRow ? 0 : m_nIntervalAmount;
    const int64_t volumeBefore = r != m_nLastRow ? 0 : m_nIntervalVolume;
    // With a running amount of 1000, an interval of 300 and a new amount of 1200, the open row
    // grows to 500, while a new row would show 200.
    m_nIntervalAmount = Clamp32(amountBefore + amount - m_nRunningAmount);
    m_nIntervalVolume = Clamp32(volumeBefore + volume - m_nRunningVolume);
    m_nLastRow = r;
    m_nRunningAmount = amount;
    m_nRunningVolume = volume;
    char text[VALUE_TEXT_SIZE];
    // The row carries the quote's own minute, as the final partial row does in Fill: at a step of
    // 5, the row opened at minute 6 moves its time on until minute 10.
    TimeText(m_Session, m, text);
    SetText(0, r, text);
    const int32_t value = q.word[QW_LAST];
    FormatSignedRatioText(value, s.reference, s.divisor, s.decimals, text);
    SetText(1, r, text);
    FormatSignedRatioText(value ? Clamp32((int64_t)value - s.reference) : 0, 0, s.divisor, s.decimals, text);
    SetText(2, r, text);
    ChangeRateText(value, s, text);
    SetText(3, r, text);
    FormatSignedRatioText(amount, 0, 1, 0, text);
    SetText(6, r, text);
    FormatSignedRatioText(m_nIntervalAmount, 0, 1, 0, text);
    SetText(7, r, text);
    FormatSignedRatioText(volume / 100, 0, 1, 0, text);
    SetText(8, r, text);
    FormatSignedRatioText(m_nIntervalVolume / 100, 0, 1, 0, text);
    SetText(9, r, text);
    // The view moves if the user was already on the last page; someone reading earlier rows is
    // left there.
    if (followEnd) ShowLastPage(pView);
    else InvalidateCell(0, r, pView, FALSE);
}

// ---- the deal table ---------------------------------------------------------------------------

void CDealDetailTable::Build(CBasePageView* pView) {
    const std::vector<CTableColumn> columns {
        Column(0, "时间", 0x8300), Column(7, "成交价", 0x611), Column(42, "涨跌值", 0x8611),
        Column(10, "买入价", 0x611), Column(16, "卖出价", 0x611), Column(3, "现量", 0x611),
    };
    m_wFlags |= 0x44B0;
    m_bFrozen = 1;  // filled from replies only
    Create(0, 0, 2, TableFont(), kTablePen, columns, {RowRecord()}, pView);
}

// With n of 0 the loop is skipped and GrowTo sets the used rows to 0. Prices of zero are replaced
// in pItems itself, so the caller must pass a copy.
void CDealDetailTable::Fill(DealRecord* pItems, int n, CBasePageView* pView) {
    DetailScale s;
    if (!LoadScale(&s)) return;
    GrowTo(n);
    m_nRunningVolume = 0;
    char text[VALUE_TEXT_SIZE];
    for (int i = 0; i < n; ++i) {
        if (pItems[i].price == 0) pItems[i].price = i > 0 ? pItems[i - 1].price : s.reference;
        const DealRecord item = pItems[i];
        // Two bits of the minute word carry the side of the deal and are masked off before the
        // time is worked out: 0x2005 is minute 5 with a "-" volume.
        TimeText(m_Session, item.minute & ~0x6000, text);
        SetText(0, i, text);
        FormatSignedRatioText(item.price, s.reference, s.divisor, s.decimals, text);
        SetText(1, i, text);
        FormatSignedRatioText(item.price ? Clamp32((int64_t)item.price - s.reference) : 0, 0, s.divisor, s.decimals, text);
        SetText(2, i, text);
        FormatSignedRatioText(item.bid, s.reference, s.divisor, s.decimals, text);
        SetText(3, i, text);
        FormatSignedRatioText(item.ask, s.reference, s.divisor, s.decimals, text);
        SetText(4, i, text);
        // The volume of a deal is the growth of the cumulative figure, so totals of 500 and 800
        // show 500 and then 300. The running total may be moved on after the difference is taken,
        // not before.
        FormatSignedRatioText(Clamp32((int64_t)item.cumVolume - m_nRunningVolume), 0, 1, 0, text);
        m_nRunningVolume = item.cumVolume;
        // Replaces the leading character from the formatter with the side of the deal, since a
        // volume difference says nothing about the side. Bit 0x2000 wins if both are set.
        text[0] = (item.minute & 0x2000) ? '-' : (item.minute & 0x4000) ? '+' : ' ';
        SetText(5, i, text);
    }
    ShowLastPage(pView);
}

void CDealDetailTable::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    const DetailItems items = ReplyItems(pNotify, 0x201, (uint16_t)pView->m_nReqSeq, sizeof(DealRecord));
    if (!items.pItems) return;
    // A reply of no deals is a day without any: the table is emptied.
    std::vector<DealRecord> copy((size_t)items.nCount);
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!copy.empty()) std::memcpy(copy.data(), items.pItems, copy.size() * sizeof(DealRecord));
    Fill(copy.data(), items.nCount, pView);
}

// ---- the per-price table ----------------------------------------------------------------------

void CFenPriceTable::Build(CBasePageView* pView) {
    const std::vector<CTableColumn> columns {Column(-1, "成交价", 0x632), Column(9, "分手", 0x632)};
    m_wFlags |= 0x4430;
    Create(0, 0, 4, TableFont(), kTablePen, columns, {RowRecord()}, pView);
}

// Returns the place of the price, or the place to insert it when pFound is false. In 1020, 1010,
// 1000 the price 1010 is found at 1, and 1015 also gives 1, but as an insertion point. The search
// relies on m_Pairs staying in descending order.
int CFenPriceTable::FindPrice(int32_t price, bool* pFound) const {
    // Descending order: the first pair not above the price.
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), price,
                               [](const PriceVolume& p, int32_t v) { return p.price > v; });
    *pFound = it != m_Pairs.end() && it->price == price;
    return (int)(it - m_Pairs.begin());
}

// Inserting at the position FindPrice returns keeps the pairs sorted and each price single. The
// sum is formed in 64 bits and clamped, so a large volume saturates instead of wrapping.
void CFenPriceTable::AddVolume(int32_t price, int32_t volume) {
    bool found = false;
    const int at = FindPrice(price, &found);
    if (found) m_Pairs[(size_t)at].volume = Clamp32((int64_t)m_Pairs[(size_t)at].volume + volume);
    else m_Pairs.insert(m_Pairs.begin() + at, PriceVolume {price, volume});
}

void CFenPriceTable::Merge(const DealRecord* pItems, int n, CBasePageView* pView) {
    // Every reply holds the whole day: it replaces the volumes, never adds to them.
    m_Pairs.clear();
    // Must be reset together with the pairs, or the first deal would be measured against the total
    // of the earlier reply.
    m_nRunningVolume = 0;
    for (int i = 0; i < n; ++i) {
        DealRecord item;
        // The records may lie unaligned in the link's data, so each is copied out before its
        // fields are read.
        std::memcpy(&item, pItems + i, sizeof item);
        AddVolume(item.price, Clamp32((int64_t)item.cumVolume - m_nRunningVolume));
        m_nRunningVolume = item.cumVolume;
    }
    WriteRows(pView);
    ShowLastPage(pView);
}

void CFenPriceTable::WriteRows(CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    DetailScale s;
    if (!LoadScale(&s)) return;
    // Every row is rewritten because a newly inserted price shifts all the rows below it.
    GrowTo((int)m_Pairs.size());
    char text[VALUE_TEXT_SIZE];
    for (int r = 0; r < (int)m_Pairs.size(); ++r) {
        FormatSignedRatioText(m_Pairs[(size_t)r].price, s.reference, s.divisor, s.decimals, text);
        SetText(0, r, text);
        FormatSignedRatioText(m_Pairs[(size_t)r].volume, 0, 1, 0, text);
        SetText(1, r, text);
    }
}

void CFenPriceTable::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    const DetailItems items = ReplyItems(pNotify, 0x201, (uint16_t)pView->m_nReqSeq, sizeof(DealRecord));
    // A valid reply without deals goes on to Merge and clears the table; a null pointer means the
    // notification was not for this request.
    if (!items.pItems) return;
    Merge(reinterpret_cast<const DealRecord*>(items.pItems), items.nCount, pView);
}

void CFenPriceTable::Refresh(CBasePageView* pView) {
    if (m_Codes.empty()) return;
    const StockQuote* pQuote = StockQuoteOf(m_Codes[0]);
    if (!pQuote) return;
    const StockQuote q = *pQuote;
    const WORD stamp = QuoteStamp(q);
    if (stamp == m_nQuoteStamp || !QuoteUpdated(q)) return;
    m_nQuoteStamp = stamp;
    // The whole growth since the last counted total is booked at the quote's latest price.
    const int32_t growth = Clamp32((int64_t)q.word[QW_VOLUME] - m_nRunningVolume);
    // Returning before the total moves on keeps the volume for later: from 5000, a quote of 5300
    // without a price adds nothing, and a following 5400 at price 1010 adds 400 there.
    if (growth <= 0 || q.word[QW_LAST] == 0) return;
    AddVolume(q.word[QW_LAST], growth);
    m_nRunningVolume = q.word[QW_VOLUME];
    WriteRows(pView);
    Invalidate(pView);
}

// ---- the pages --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDetailTablePageView, CBasePageView)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CDetailTablePageView::OnDetailLinkNotify)
END_MESSAGE_MAP()

void CDetailTablePageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    InstrumentRecord* pRecord = FindInstrument(&m_Code, true);
    // Without a record and a valid index no table is made, and m_pTable stays as it was.
    if (!pRecord || GetInstrumentIndex(&m_Code.key) < 0) {
        m_bPageFailed = 1;
        return;
    }
    // The name must be stored before MakeTable, because the index table takes a column title from
    // it.
    std::memcpy(m_szName, pRecord->name, sizeof pRecord->name);
    m_strTitle = PageTitle(*pRecord);
    UpdateFrameTitle();
    CRect rect;
    GetLogicalClientRect(rect);
    if (m_pTable) {
        // An earlier table is taken off the draw list before it is deleted, so that the list does
        // not keep a pointer to freed memory.
        RemoveDrawObject(m_pTable);
        delete m_pTable;
    }
    m_pTable = MakeTable(rect);
    // The code must be set before any reply is handled: LoadScale fails without it and the table
    // would stay empty.
    m_pTable->SetCodes(&m_Code, 1, this);
    AddDrawObject(m_pTable);
    if (m_SavedReply.empty()) {
        RequestData();
        return;
    }
    // The table is filled from the saved copy as if it had just arrived.
    m_pTable->OnLinkNotify(reinterpret_cast<VMNotify*>(m_SavedReply.data()), this);
}

void CDetailTablePageView::RequestData() {
    BYTE request[19] = {};
    RequestHeader header {};
    // The request carries the same type number that the reply is later checked against.
    header.type = ReplyType();
    header.seq = NextRequestSeq();
    header.count = 1;
    std::memcpy(request, &header, sizeof header);
    // The instrument key starts at byte 12 of the 19-byte request.
    std::memcpy(request + 12, &m_Code.key, sizeof m_Code.key);
    SendRequest(request, sizeof request);
}

LRESULT CDetailTablePageView::OnDetailLinkNotify(WPARAM wParam, LPARAM lParam) {
    const VMNotify* pNotify = reinterpret_cast<const VMNotify*>(lParam);
    // Only a reply whose items the tables can take replaces the copy.
    const int itemSize = ReplyType() == 0x202 ? (int)sizeof(IndexMinuteRecord) : (int)sizeof(DealRecord);
    if (ReplyItems(pNotify, ReplyType(), (uint16_t)m_nReqSeq, itemSize).pItems) {
        VMNotifyData data;
        std::memcpy(&data, pNotify, sizeof data);
        // The copy's data pointer points at the copy's own bytes, not at the link's buffer.
        m_SavedReply.resize(sizeof data + (size_t)data.total);
        std::memcpy(m_SavedReply.data() + sizeof data, data.data, (size_t)data.total);
        data.data = m_SavedReply.data() + sizeof data;
        std::memcpy(m_SavedReply.data(), &data, sizeof data);
    }
    // The notification is passed on whether or not it was saved, so other kinds still reach the
    // base class.
    return OnLinkNotify(wParam, lParam);
}

int CDetailTablePageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The base class has first claim on a key; the table pages with what is left.
    if (CBasePageView::HandleKey(nChar, nRepCnt, nFlags)) return 1;
    return m_pTable && m_pTable->PageByKey(nChar, this) ? 1 : 0;
}

int CDetailTablePageView::Layout() {
    if (m_bLayoutFrozen) return 1;
    if (!m_pTable) return 0;
    CRect rect;
    GetLogicalClientRect(rect);
    return m_pTable->MoveTo(rect, this);
}

CString CBigDealTablePageView::PageTitle(const InstrumentRecord& record) const {
    CString title = (record.key.market >> 4) == 1 ? "[沪]" : "[深]";
    title += CString(record.name, (int)strnlen(record.name, sizeof record.name));
    // Page 49 is the five-minute page; the same test in MakeTable chooses the step, so the two
    // have to change together.
    title += m_Page.pageId == 49 ? "  每5分钟成交明细" : "  每1分钟成交明细";
    return title;
}

CDetailTable* CBigDealTablePageView::MakeTable(const CRect& rect) {
    // The caller takes ownership and deletes the table when OnInitialUpdate runs again.
    auto* pTable = new CIndexDetailTable(rect, m_Page.pageId == 49 ? 5 : 1);
    pTable->Build(m_szName, this);
    return pTable;
}

CString CStockDealTablePageView::PageTitle(const InstrumentRecord& record) const {
    // The length is bounded by the field size because a name that fills the field has no
    // terminator; trailing blanks are then trimmed before the suffix is added.
    CString name(record.name, (int)strnlen(record.name, sizeof record.name));
    name.TrimRight();
    return name + " 成交明细";
}

CDetailTable* CStockDealTablePageView::MakeTable(const CRect& rect) {
    auto* pTable = new CDealDetailTable(rect);
    pTable->Build(this);
    return pTable;
}

CString CFenPriceTablePageView::PageTitle(const InstrumentRecord& record) const {
    return CString(record.name, (int)strnlen(record.name, sizeof record.name)) + " 分价表";
}

CDetailTable* CFenPriceTablePageView::MakeTable(const CRect& rect) {
    auto* pTable = new CFenPriceTable(rect);
    pTable->Build(this);
    return pTable;
}
