/*
 * Turns trade ticks into the rows of a text table, oldest at the top. SetCodes caches the price
 * format, market class and volume unit the rest works with. OnLinkNotify starts the rows over from
 * a reply, Refresh adds one row when the quote table changes, and both hand a TickRecord to
 * AddTick, which writes the cells. m_nLastVolume carries the running volume from one to the other,
 * so a stock trade the reply already covered is not added again by the next quote.
 */
#include "framework/DrawTickList.h"

#include <cstdio>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/ValueText.h"
#include "link/VmTcp.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "market/Utilities.h"

IMPLEMENT_DYNCREATE(CDrawTickList, CDrawTable)

namespace {

// The order must match the order in which Build adds the columns. COL_CLOSE is the last, so
// m_nColumns > COL_CLOSE means that the four extra columns exist.
enum { COL_TIME, COL_PRICE, COL_VOLUME, COL_CHANGE, COL_NATURE, COL_OPEN, COL_CLOSE };

WORD Counter(const int32_t* q) { return (WORD)((uint32_t)q[0] & 0xFFFF); }
// The cast to unsigned comes before the shift, so a set top bit is not smeared into the result.
WORD FlagHalf(const int32_t* q) { return (WORD)((uint32_t)q[0] >> 16); }

// Copies the bytes instead of casting the pointer, because a record can start at any address
// within a packet.
TickRecord ReadTick(const BYTE* p) {
    TickRecord t;
    std::memcpy(&t, p, sizeof t);
    return t;
}

}  // namespace

void GetTickNatureText(char chDirection, int nVolume, int nChange, char* pszOut, BOOL bLong) {
    const char* text = bLong ? "--------" : "----";
    // Widened to 64 bits so that negating the smallest int cannot overflow.
    const int64_t volume = nVolume, change = nChange, magnitude = change < 0 ? -change : change;
    // The equal cases come first, since the test of volume against magnitude would swallow them.
    // With volume 10, a change of 10 gives 双开, -10 gives 双平 and 0 gives 换手; a change of 4 gives 多开
    // for '+' and 空开 for '-', and -4 gives 空平 and 多平.
    if (volume == change) text = bLong ? "双边开仓" : "双开";
    else if (volume == -change) text = bLong ? "双边平仓" : "双平";
    else if (volume != 0 && change == 0) text = "换手";
    else if (volume <= magnitude) text = bLong ? "--------" : "----";
    else if (chDirection == '-') text = change > 0 ? (bLong ? "空头开仓" : "空开") : (bLong ? "多头平仓" : "多平");
    else if (chDirection == '+') text = change < 0 ? (bLong ? "空头平仓" : "空平") : (bLong ? "多头开仓" : "多开");
    // No length is passed, so pszOut must have room for the longest text and its terminator.
    std::strcpy(pszOut, text);
}

CDrawTickList::CDrawTickList(const RECT& rect) : CDrawTable(rect) {
    m_wFlags |= TABLE_HEADER | TABLE_BORDERS;
    m_bShownOnly = 1;
}

bool CDrawTickList::IsFuturesCode() const { return !m_Codes.empty() && !IsStockKey(&m_Codes[0].key); }

void CDrawTickList::Build(CBasePageView* pView) {
    std::vector<CTableColumn> columns {
        CTableColumn::CTableColumnFromTitle(0, "时间", 0x8300, DT_LEFT, 20, 33),
        CTableColumn::CTableColumnFromTitle(0, "价", 0x4A80, DT_RIGHT, -1, 33),
        CTableColumn::CTableColumnFromTitle(0, "量", 0x1A80, DT_RIGHT, 9, 33),
    };
    // The class is read once, here: the extra columns exist only if it was already 2 when the
    // table was built.
    if (m_nMarketClass == 2) {
        columns.push_back(CTableColumn::CTableColumnFromTitle(0, "仓", 0x8A80, DT_RIGHT, 9, 33));
        columns.push_back(CTableColumn::CTableColumnFromTitle(0, "", 0x8A80, DT_RIGHT, 9, 33));
        columns.push_back(CTableColumn::CTableColumnFromTitle(0, "开", 0x8880, DT_RIGHT, 9, 33));  // not shown at first
        columns.push_back(CTableColumn::CTableColumnFromTitle(0, "平", 0x8880, DT_RIGHT, 9, 33));
    }
    const std::vector<CTableColumn> rows { CTableColumn::CTableColumnFromTitle(0, "", 0, DT_RIGHT, -1, 33) };
    CFont* pFont = GetFont(3);
    Create(0, 1, 1, pFont ? (HFONT)*pFont : nullptr, LOGPEN { PS_INSIDEFRAME, { 1, 1 }, 35 }, columns, rows, pView);
}

void CDrawTickList::SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) {
    CDrawTable::SetCodes(pCodes, nCount, pView);
    // Makes AddTick start again at row 0 for the new instrument.
    m_nUsedRows = 0;
    if (m_Codes.empty()) return;
    BYTE type = m_nMarketClass;
    m_nPriceDivisor = (int16_t)GetPriceFormatByKey(&m_Codes[0], &m_nPriceDecimals, &type);
    m_nMarketClass = ShownContractType(m_Codes[0].key.market, type);
    const InstrumentRecord* pRecord = FindInstrument(&m_Codes[0], false);
    // Without a record or a positive unit the divisor is 1, which leaves volumes unscaled.
    m_nVolumeDivisor = pRecord && pRecord->volumeUnit > 0 ? pRecord->volumeUnit : 1;
}

int CDrawTickList::MoveTo(const RECT* pRect, CBasePageView* pView) {
    const int moved = CDrawTable::MoveTo(pRect, pView);
    // The page size may have changed with the rectangle, so the list goes back to its end: 40 rows
    // with 15 to a page give 40 - 15 = 25.
    ScrollTo(pView, 0, m_nUsedRows - m_nRowsPerPage);
    return moved;
}

void CDrawTickList::ScrollOrInvalidate(CBasePageView* pView) {
    if (m_nUsedRows > m_nRowsPerPage) ScrollTo(pView, 0, m_nUsedRows - m_nRowsPerPage);
    else Invalidate(pView);
}

void CDrawTickList::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    if (!pView || m_Codes.empty()) return;
    const RequestHeader* pHeader = pView->MatchReplySeq(pNotify);
    if (!pHeader) return;
    const VMNotifyData* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
    const BYTE* packet = pData->data;
    const int length = pData->total;
    const WORD type = pHeader->type;
    int64_t offset = -1;
    if (type == 0x401 || type == 0x403) {
        offset = sizeof(RequestHeader);
    } else if ((type & 0x0900) == 0x0900 && (type & 3) == 3) {
        // Read as signed, so a count of 0x8000 or more turns negative and the reply is dropped.
        const int16_t bars = (int16_t)pHeader->count;
        if (bars < 0) return;
        // The ticks follow the bars, 28 bytes each, and 10 more bytes: 240 bars put them 6730
        // bytes after the header.
        offset = (int64_t)sizeof(RequestHeader) + 28 * (int64_t)bars + 10;
    } else if ((type >> 8) == 0x05 || (type >> 8) == 0x85) {
        return;
    } else {
        // Other reply types leave the rows alone and just bring the newest into view.
        ScrollOrInvalidate(pView);
        return;
    }
    // The ticks are read only where the reply holds all of them.
    if (offset + TICKS_PER_REPLY * (int64_t)sizeof(TickRecord) > length) return;
    // From here 11 records of 18 bytes, 198 bytes in all, are known to be present, so the loop
    // below needs no further bounds test.
    const BYTE* ticks = packet + offset;

    const BYTE market = m_Codes[0].key.market;
    if (market >= '0') {
        const InstrumentRecord* pRecord = FindInstrument(&m_Codes[0], false);
        const int32_t now = pRecord && g_FuturesQuotes ? g_FuturesQuotes[m_Codes[0].index].word[1] : 0;
        // Leaving before m_nUsedRows is reset keeps the rows already listed.
        if (now <= 0) return;  // no quote time yet
        m_nDayStart = (int32_t)DayStartTime(CTime(now)).GetTime();
    }
    m_nUsedRows = 0;
    int first = 0;
    if (m_nMarketClass == 0) {
        const TickRecord start = ReadTick(ticks);
        // The first record serves as the base for the differences and gets no row of its own. With
        // a zero volume it is no base, and the loop starts at it instead.
        if (start.volume != 0) {
            m_nLastVolume = start.volume;  // the volumes are running totals
            first = 1;
        }
    }
    CMeasureDC measure(pView, m_hFont);
    for (int i = first; i < TICKS_PER_REPLY; ++i) {
        TickRecord tick = ReadTick(ticks + i * sizeof(TickRecord));
        if (tick.time < m_nDayStart || tick.price == 0) continue;
        if (m_nMarketClass == 0) {
            const int32_t total = tick.volume;
            // Totals of 500, 520, 520 and 560 give rows of 20 and 40: the repeated total means no
            // trade, and a falling one must not lower the base.
            if (total <= m_nLastVolume) continue;
            tick.volume = Clamp32((int64_t)total - m_nLastVolume);
            m_nLastVolume = total;
        }
        if (m_nMarketClass & 0x04) tick.volume = 0;
        // Outside class 0 the last record is dropped when its time lies before that of the record
        // ahead of it, which would break the time order of the rows.
        if (m_nMarketClass != 0 && i == TICKS_PER_REPLY - 1 &&
            tick.time < ReadTick(ticks + (i - 1) * sizeof(TickRecord)).time)
            continue;
        AddTick(tick, measure.Get());
    }
    ScrollOrInvalidate(pView);
}

void CDrawTickList::Refresh(CBasePageView* pView) {
    if (m_Codes.empty()) return;
    CodeItem& code = m_Codes[0];
    if (!FindInstrument(&code, false)) return;
    const bool futures = !IsStockKey(&code.key);
    const int32_t* q = futures ? (g_FuturesQuotes ? g_FuturesQuotes[code.index].word : nullptr)
                               : (g_StockQuotes ? g_StockQuotes[code.index].word : nullptr);
    if (!q || m_QuoteStamps.empty()) return;
    const WORD counter = Counter(q);
    if (counter == m_QuoteStamps[0]) return;
    // Stored before the flag test, so a quote that brings no trade is looked at once and not on
    // every call.
    m_QuoteStamps[0] = counter;
    const WORD flags = FlagHalf(q);
    if (!(flags & 0x01)) return;
    TickRecord tick {};
    tick.price = q[8];
    tick.volume = q[4];
    if (futures) {
        const char direction = (flags & 0x10) ? '-' : (flags & 0x20) ? '+' : ' ';
        // The direction goes into the low byte, where AddTick reads it back.
        tick.flags = (int16_t)(BYTE)direction;
        tick.time = q[1];
        if (m_nMarketClass == 2) tick.change = q[31];
    } else {
        // An unchanged running total means the quote changed for some reason other than a trade.
        if (q[9] == m_nLastVolume) return;
        m_nLastVolume = q[9];
        tick.flags = (int16_t)(((flags & 0x20) ? TICK_BOUGHT : 0) | ((flags & 0x10) ? TICK_SOLD : 0) |
                               ((uint16_t)q[1] & TICK_MINUTE_MASK));
    }
    CMeasureDC measure(pView, m_hFont);
    AddTick(tick, measure.Get());
    ScrollOrInvalidate(pView);
}

void CDrawTickList::AddTick(const TickRecord& tick, CDC* pDC) {
    if (m_nColumns <= 0 || m_Codes.empty()) return;
    if (m_nUsedRows < TICK_LIST_ROWS) {
        // A negative index means the table has no such row yet; rows are created as they are first
        // needed and reused after a reset.
        if (CellIndex(0, m_nUsedRows) < 0) AddRows(1);
        ++m_nUsedRows;
    } else {
        // Full: every row moves up one and the last one is emptied.
        for (int i = 0; i + m_nColumns < CellCount(); ++i) m_Cells[i] = m_Cells[i + m_nColumns];
        // After the shift the last row is still a copy of the one above, so it is cleared lest a
        // column not written below keep the earlier trade's text.
        for (int c = 0; c < m_nColumns; ++c) m_Cells[CellIndex(c, m_nUsedRows - 1)].Empty();
    }
    const int row = m_nUsedRows - 1;
    const int32_t reference = GetInstrumentRefPrice(&m_Codes[0]);
    const bool futures = !IsStockKey(&m_Codes[0].key);
    char text[VALUE_TEXT_SIZE];
    bool grew = false;
    // Collects whether a cell asked for a new layout, so that RecalcLayout runs at most once per
    // row, after the last cell.
    auto put = [&](int column) { grew |= SetCellText(column, row, text, pDC, 1) != 0; };

    if (futures) {
        const CTime t((time_t)tick.time);
        std::snprintf(text, sizeof text, "%02d:%02d", t.GetHour(), t.GetMinute());
    } else {
        // The stock time is worked out in minutes of the day: 570 is shown as 09:30.
        const int minute = MinuteIndexToTime(m_Codes[0].key.market, tick.flags & TICK_MINUTE_MASK);
        std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
    }
    put(COL_TIME);
    FormatValueText(tick.price, reference, m_nPriceDivisor, m_nPriceDecimals, text);
    put(COL_PRICE);

    // The first character of this text is overwritten below with the trade's direction.
    FormatSignedRatioText(tick.volume, 0, m_nVolumeDivisor > 0 ? m_nVolumeDivisor : 1, 0, text);
    if (futures) {
        const char direction = (char)(BYTE)(tick.flags & 0xFF);
        text[0] = direction == '+' || direction == '-' ? direction : ' ';
    } else {
        text[0] = (tick.flags & TICK_SOLD) ? '-' : (tick.flags & TICK_BOUGHT) ? '+' : ' ';
    }
    put(COL_VOLUME);
    // Both tests are needed: SetCodes can change the class after Build has fixed the columns.
    if (futures && m_nMarketClass == 2 && m_nColumns > COL_CLOSE) {
        FormatSignedRatioText(tick.change, 0, 1, 0, text);
        put(COL_CHANGE);
        // The nature and the two volumes are both filled, whichever is visible, so a click can
        // swap them without the ticks.
        GetTickNatureText((char)(BYTE)(tick.flags & 0xFF), tick.volume, tick.change, text, FALSE);
        put(COL_NATURE);
        // Volume is opened plus closed and change is opened minus closed, so volume 10 with change
        // 4 gives 7 opened and 3 closed. A change larger than the volume would make one side
        // negative, which is shown as 0.
        const int64_t opened = ((int64_t)tick.volume + tick.change) / 2, closed = ((int64_t)tick.volume - tick.change) / 2;
        std::snprintf(text, sizeof text, "%lld", (long long)(opened < 0 ? 0 : opened));
        put(COL_OPEN);
        std::snprintf(text, sizeof text, "%lld", (long long)(closed < 0 ? 0 : closed));
        put(COL_CLOSE);
    }
    if (grew) RecalcLayout(m_rcOuter);
}

// The position is ignored: a click anywhere on the list has the same effect, and the result is 0
// in every case.
int CDrawTickList::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    if (!(nFlags & 0xFF) || !pView) return 0;
    pView->Deselect(this, FALSE);
    if (m_nMarketClass == 0) {
        // Posted rather than sent, so the page handles the command after this call has returned.
        if (pView->GetSafeHwnd()) pView->PostMessage(WM_COMMAND, 35004, 0);
    } else if (m_nMarketClass == 2 && m_nColumns > COL_CLOSE) {
        // Either the nature or the opening and closing volumes.
        for (int c : { COL_NATURE, COL_OPEN, COL_CLOSE }) m_Columns.GetAt(c)->m_wFlags ^= TCF_SHOWN;
        m_bOpenCloseShown = !m_bOpenCloseShown;
        // Other columns are visible now, so their places are worked out again before the repaint.
        RecalcLayout(m_rcOuter);
        Invalidate(pView);
    }
    return 0;
}
