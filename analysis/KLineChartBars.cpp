// Bars of the chart: replies of the station merged into the bar array, and the newest bar kept
// current from the live quote.
#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/KLineChart.h"
#include "framework/BasePageView.h"
#include "framework/DrawDataWindow.h"
#include "framework/FrameServices.h"
#include "link/VmTcp.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/RequestHeader.h"
#include "market/Utilities.h"

namespace {

constexpr int kKLineReplyHead = 12;  // the echoed header up to the bar count, then the count
// TakeBarReply copies bars straight from the packet into KLineBar records, so the size and field
// order of that struct are also the wire format of a reply.
constexpr int kKLineBarSize = (int)sizeof(KLineBar);

// A filler has no volume, is flat, and sits exactly at the close of the bar before it. After a
// close of 3500, a bar with volume 0 and high = low = 3500 is a filler, while one at 3510 is not.
// The first bar has no predecessor and is compared with its own close.
bool IsGapFiller(const KLineBar* bars, int i) {
    const int32_t before = i > 0 ? bars[i - 1].close : bars[i].close;
    return bars[i].volume == 0 && bars[i].high == bars[i].low && bars[i].high == before;
}

// Rounds down to the full minute: 125 becomes 120.
time_t MinuteOf(time_t t) { return t - t % 60; }

}  // namespace

// The time of a stock quote: its minute index turned into a minute of its market's current day.
time_t StockQuoteTime(BYTE market, int32_t word) {
    const MarketCategoryInfo* info = GetMarketCategoryTable(market);
    if (!info) return 0;
    // The day is stored as two 16-bit halves, low half first: 55017 and 308 give 308 * 65536 +
    // 55017 = 20240105.
    const int date = (int)(info->slot[0] | (uint32_t)info->slot[1] << 16);
    const time_t day = IntDateToTime(date).GetTime();
    if (day <= 0) return 0;
    // Only the low 16 bits of the word are the minute index. The lookup turns it into minutes from
    // the start of the day, hence the factor 60. A market without a table, or a day that can't be
    // converted, has already given 0.
    return day + 60 * (time_t)MinuteIndexToTime(market, (int16_t)(word & 0xFFFF));
}

// Merges two time-ordered lists in one pass; held must already be ascending, in is sorted here.
// The result is the number of bars placed before the first held one, by which callers shift their
// indices. Held 10, 20 and received 5, 10, 15 give 5, 10, 15, 20 and the result 1.
int MergeBarsByTime(std::vector<KLineBar>& held, std::vector<KLineBar> in) {
    std::stable_sort(in.begin(), in.end(), [](const KLineBar& a, const KLineBar& b) { return a.time < b.time; });
    // A held bar keeps its place (it may carry the live quote); a received bar of the same time
    // is dropped.
    std::vector<KLineBar> out;
    out.reserve(held.size() + in.size());
    size_t i = 0;
    size_t j = 0;
    int before = 0;
    while (i < in.size() || j < held.size()) {
        if (j == held.size() || (i < in.size() && in[i].time < held[j].time)) {
            // As long as j is 0 no held bar has been written, so this received bar is older than
            // all of them.
            if (j == 0) ++before;
            out.push_back(in[i++]);
        } else {
            if (i < in.size() && in[i].time == held[j].time) ++i;
            out.push_back(held[j++]);
        }
    }
    held = std::move(out);
    return before;
}

// ---- replies ----

void CDrawKLineChart::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    // The size is checked before the cast, because the larger VMNotifyData may only be read if the
    // notification really has that length.
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return;
    const auto* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (pData->event != VMN_DATA_COMPLETE || !pData->data || pData->total < kKLineReplyHead) return;
    TakeBarReply(pData->data, pData->total, pView);
}

// Remembers the sequence number together with the instrument. TakeBarReply demands that both still
// match, so a newer request or a change of instrument makes earlier answers void.
void CDrawKLineChart::NoteRequest(uint16_t nSeq) {
    m_nAskedSeq = nSeq;
    m_bAwaiting = 1;
    if (m_pCode) m_AskedKey = m_pCode->key;
}

// Gives true only for a bar reply that was taken into the chart. Information marks are passed on
// from here too, but still answer false, since the bars did not change.
bool CDrawKLineChart::TakeBarReply(const BYTE* pPacket, int nLength, CBasePageView* pView) {
    if (!pPacket || nLength < kKLineReplyHead) return false;
    uint16_t type = 0;
    std::memcpy(&type, pPacket, 2);
    if (type >= 0x0B20 && type <= 0x0B2F) {
        OnInfoMarksReply(pPacket, nLength, pView);
        return false;
    }
    if (type >= 0x0B30 && type <= 0x0B3F) return false;  // kin of the information marks
    // The top four bits are dropped, then bits 8 to 11 must be 9: 0x0905 and 0x8905 pass, 0x0A05
    // does not. The low bits are flags, read further down: 1 for trailing totals, 4 for a
    // completed request.
    type &= 0x0FFF;
    if (((type >> 8) & 0x0F) != 9) return false;
    // Only the answer to the chart's own current request: a late reply for another instrument
    // or period carries an older sequence number.
    uint16_t seq = 0;
    std::memcpy(&seq, pPacket + offsetof(RequestHeader, seq), 2);
    if (m_nAskedSeq < 0 || seq != (uint16_t)m_nAskedSeq || !m_pCode ||
        std::memcmp(&m_AskedKey, &m_pCode->key, sizeof(InstrumentKey)) != 0)
        return false;
    int16_t n = 0;
    std::memcpy(&n, pPacket + 10, 2);
    const bool totals = (type & 1) != 0;
    // The count comes from the packet, so the length it implies is worked out in 64 bits and
    // compared with the bytes received before anything is copied. The totals take the room of one
    // more bar.
    if (n < 0 || (int64_t)kKLineReplyHead + (int64_t)n * kKLineBarSize + (totals ? kKLineBarSize : 0) > nLength) return false;

    std::vector<KLineBar> bars((size_t)n);
    if (n > 0) std::memcpy((void*)bars.data(), pPacket + kKLineReplyHead, (size_t)n * kKLineBarSize);
    const bool stock = IsStockKey(&m_pCode->key);
    if (stock) {
        // Stock bars arrive with a date number in the time field. It is turned into seconds here,
        // before merging, because everything after this compares times in seconds.
        for (KLineBar& b : bars) b.time = (int32_t)IntDateToTime(b.time).GetTime();
    }
    if (totals) {
        // Refresh does nothing until this is set: the live bar's volume is a difference against
        // the totals read here, so there must be a base first.
        m_bDataReceived = 1;
        const BYTE* p = pPacket + kKLineReplyHead + (size_t)n * kKLineBarSize;
        std::memcpy(&m_nRunVolume, p, 4);
        if (stock) std::memcpy(&m_nRunAmount, p + 4, 4);
        if (m_nPeriod == KPERIOD_1MIN) {
            if (n > 0) m_tLatest = std::max<time_t>(m_tLatest, bars.back().time);
            // A latest time that is negative or more than ten minutes ahead of the current time is
            // discarded, so that one bad bar can't hold the maximum above.
            if (m_tLatest < 0 || m_tLatest > g_CurTimeT + 600) m_tLatest = 0;
        }
    }
    // Cleared only once every check has passed; a rejected packet leaves the chart waiting for its
    // real answer.
    m_bAwaiting = 0;
    MergeReply(bars.data(), n, pView);
    if (m_nPeriod > CHART_PERIOD_MINUTE_LAST && m_StockData.history.HasArray()) {
        // The history now reaches today: nothing older is asked for.
        m_nReplyCount = 0;
        if (m_pRequestState) *m_pRequestState = REQ_STATE_COMPLETE;
        return true;
    }
    m_nReplyCount = n;
    if ((type & 4) && m_pRequestState) *m_pRequestState = REQ_STATE_COMPLETE;
    return true;
}

// Keeps the array, the pointer to it and the count in step. Pointers taken from m_pBars earlier
// are invalid after this call, and an empty list leaves m_pBars null.
void CDrawKLineChart::SetBars(std::vector<KLineBar> bars) {
    m_BarStore = std::move(bars);
    m_pBars = m_BarStore.empty() ? nullptr : m_BarStore.data();
    m_nBarCount = (int)m_BarStore.size();
}

// Takes the bars in, then keeps the cursor on the bar it was on. With 200 older bars put in front,
// a cursor on bar 35 moves to 235 and Recalculate is given the shift -200.
void CDrawKLineChart::MergeReply(const KLineBar* pBars, int n, CBasePageView* pView) {
    if (n <= 0 || !pBars) return;
    const int before = InsertBars(pBars, n);
    if (IsIntradayGrid()) BuildIntradayGrid(pView);
    int shift = 0;
    if (before > 0 && m_nBarCount > before) {
        if (m_nCursorBar >= 0) m_nCursorBar += before;
        shift = -before;
    }
    Recalculate(pView, shift);
}

// Repairs the received bars, then places them by one of three ways: through the local history, by
// a merge on time, or by replacing a stretch of the intraday grid. The result counts the bars
// added in front; it is 0 when the chart was empty or was rebuilt from the history.
int CDrawKLineChart::InsertBars(const KLineBar* pBars, int n) {
    std::vector<KLineBar> in(pBars, pBars + n);
    const bool futures = m_pCode && !IsStockKey(&m_pCode->key);
    for (int i = 0; i < n; ++i) {
        KLineBar& b = in[(size_t)i];
        // The bar time and the exchange offset both come from the station: the sum is taken wide.
        if (futures && m_nPeriod > KPERIOD_120MIN) b.time = Clamp32((int64_t)b.time + m_nTimeOffset);
        // Prices below 1 are filled in unless flag 0x08 is set. The order matters, as each line
        // uses the one before: after a close of 3500, a bar with four zeros becomes 3500
        // throughout. The preceding bar was repaired in the previous round, so its close can be
        // relied on.
        if (!(m_nChartFlags & 0x08)) {
            if (b.open < 1) b.open = i > 0 ? in[(size_t)i - 1].close : b.high;
            if (b.high < 1) b.high = b.open;
            if (b.low < 1) b.low = b.high;
            if (b.close < 1) b.close = b.open;
        }
        if (b.volume < 0) b.volume = 0;
        if (!futures && b.openInterest < 0) b.openInterest = 0;
    }
    // With a local history the reply goes into that, and the chart's array is built anew from it
    // for the period shown.
    if (m_nPeriod >= CHART_PERIOD_DAY && m_nPeriod <= CHART_PERIOD_MONTH && m_StockData.history.HasArray()) {
        m_StockData.history.Merge(in.data(), n);
        SetBars(m_StockData.history.BuildBars(m_nPeriod));
        return 0;
    }
    const int held = m_pBars ? m_nBarCount : 0;
    if (held <= 0) {
        SetBars(std::move(in));
        return 0;
    }
    std::vector<KLineBar> old(m_pBars, m_pBars + held);
    if (!IsIntradayGrid()) {
        std::vector<KLineBar> out = std::move(old);
        const int before = MergeBarsByTime(out, std::move(in));
        SetBars(std::move(out));
        return before;
    }

    // Once the reply reaches a minute or more past the first held bar, the fillers are taken out,
    // so that they don't remain between real bars.
    if ((time_t)in.back().time - old.front().time >= 60) {
        bool filler = false;
        for (int k = 0; k < held && !filler; ++k) filler = IsGapFiller(old.data(), k);
        if (filler) {
            std::vector<KLineBar> kept;
            for (int k = 0; k < held; ++k) {
                if (!IsGapFiller(old.data(), k)) kept.push_back(old[(size_t)k]);
            }
            SetBars(std::move(kept));
            // The positions below are looked up in m_pBars but applied to old, so both must hold
            // the same bars again.
            old.assign(m_pBars, m_pBars + m_nBarCount);
        }
    }
    if (old.empty()) {
        SetBars(std::move(in));
        return 0;
    }
    // s and e bound the held bars the reply replaces. A reply wholly after or before them is
    // appended or put in front; otherwise bars s to e give way to it. If the reply falls into a
    // gap, s is e + 1 and nothing is replaced.
    const int s = FindBarPosition(in.front().time, FIND_START);
    const int e = FindBarPosition(in.back().time, FIND_END);
    std::vector<KLineBar> out;
    int before = 0;
    if (s == POS_AFTER) {
        out = old;
        out.insert(out.end(), in.begin(), in.end());
    } else if (e == POS_BEFORE) {
        out = in;
        out.insert(out.end(), old.begin(), old.end());
        before = n;
    } else if (s < 0 || e < 0) {
        return 0;
    } else {
        out.assign(old.begin(), old.begin() + s);
        out.insert(out.end(), in.begin(), in.end());
        if (e + 1 < (int)old.size()) out.insert(out.end(), old.begin() + e + 1, old.end());
        // Only a replacement that starts at bar 0 can move the rest. With e = 3 and n = 10, four
        // bars give way to ten, so the bars behind them move by 6.
        before = s == 0 ? std::max(0, n - e - 1) : 0;
    }
    SetBars(std::move(out));
    return before;
}

// Finds the first (FIND_START) or last (FIND_END) held bar that a reply covers, treating times in
// the same minute as equal. With bars at 600, 660 and 840, a time of 690 gives bar 1 in both
// modes. A time of 720 gives 2 as start and 1 as end, which marks the gap between them.
int CDrawKLineChart::FindBarPosition(time_t t, int nMode) const {
    if (!m_pBars || m_nBarCount <= 0) return nMode == FIND_START ? POS_AFTER : POS_BEFORE;
    const time_t m = MinuteOf(t);
    const time_t first = m_pBars[0].time;
    const time_t last = m_pBars[m_nBarCount - 1].time;
    if (t <= first) {
        if (nMode == FIND_START) return 0;
        return m == MinuteOf(first) ? 0 : POS_BEFORE;
    }
    if (t >= last) {
        if (t == last || nMode == FIND_END || m == MinuteOf(last)) return m_nBarCount - 1;
        return POS_AFTER;
    }
    int i = 1;
    while (i < m_nBarCount && m_pBars[i].time < t) ++i;
    if (nMode == FIND_START) return m == MinuteOf(m_pBars[i - 1].time) ? i - 1 : i;
    return m == MinuteOf(m_pBars[i].time) ? i : i - 1;
}

// ---- the live bar ----

void CDrawKLineChart::Refresh(CBasePageView* pView) {
    if (m_nVariant == VARIANT_INDEX || !m_bDataReceived) return;
    if (m_nDayCount > 0 && m_pCode) m_nRefPrice = GetInstrumentRefPrice(m_pCode);
    int index = -1;
    if (!UpdateLastBar(&index, pView) || index < 0) return;
    // An adjusted chart stays adjusted: the panes get the adjusted bars made again.
    RebuildChartAdjusted(m_StockData, m_nPeriod, m_pBars, m_nBarCount);
    // The panes draw the adjusted bars if there are any, while m_pBars keeps the unadjusted ones
    // that the next quote continues.
    KLineBar* pBars = m_StockData.adjusted.empty() ? m_pBars : m_StockData.adjusted.data();
    const ChartBarSet set { m_nBarCount, index, pBars };
    for (CChartPane* p : m_Panes) p->SetData(&set, pView, 0);
    if (m_bCursorShown && index == m_nCursorBar && m_pDataWindow && m_pBars)
        m_pDataWindow->FillValues(reinterpret_cast<const int32_t*>(&m_pBars[index]), pView, nullptr);
    if (pView) InvalidateTimeAxis(pView);
}

// Works the current quote into the newest bar or begins another one. 1 means that the bar at
// *pIndex changed and must be drawn; 0 means that there is nothing to draw.
int CDrawKLineChart::UpdateLastBar(int* pIndex, CBasePageView* pView) {
    if (!m_pCode || !FindInstrument(m_pCode, false)) return 0;
    const bool stock = IsStockKey(&m_pCode->key);
    const int32_t* quote = nullptr;
    const InstrumentRecord* record = nullptr;
    if (stock) {
        if (!g_StockQuotes || !g_StockTable) return 0;
        quote = g_StockQuotes[m_pCode->index].word;
        record = &g_StockTable[m_pCode->index];
    } else {
        if (!g_FuturesQuotes || !g_FuturesTable) return 0;
        quote = g_FuturesQuotes[m_pCode->index].word;
        record = &g_FuturesTable[m_pCode->index];
    }
    if (m_nDayCount > 0 && (m_nChartFlags & CONTRACT_IN_VARIETY_ROW) && m_pDataWindow)
        m_pDataWindow->m_nLastOpenInterest = quote[QUOTE_PREV_OPEN_INTEREST];

    const auto tick = (int16_t)(quote[QUOTE_STAMP] & 0xFFFF);
    // The low half of the stamp identifies the quote, and one already handled is skipped. A stamp
    // of 0 can't be compared and is let through.
    if (tick == m_nLastTick && tick != 0) return 0;
    m_nLastTick = tick;

    const time_t quoteTime = stock ? StockQuoteTime(m_pCode->key.market, quote[QUOTE_TIME]) : (time_t)quote[QUOTE_TIME];
    // A high of 0 means no trade yet. The grid gets no bar then; it is only laid out again when
    // the quote is a full day or more past the day now shown.
    if (IsIntradayGrid() && m_nFixedBarCount > 0 && quote[QUOTE_HIGH] == 0) {
        if (quoteTime - m_tDayOrigin >= 86400) {
            m_tLatest = quoteTime;
            BuildIntradayGrid(pView);
        }
        return 0;
    }
    const bool valid = ((quote[QUOTE_STAMP] >> 16) & 1) != 0;
    if ((m_nChartFlags & CONTRACT_NO_VOLUME) && !valid) return 0;
    for (int w : { QUOTE_FIRST_PUSH_FIELD, QUOTE_HIGH, QUOTE_LOW, QUOTE_LAST_PRICE }) {
        if (quote[w] <= 0) return 0;
    }

    // BuildQuoteBar works on a copy of the last bar. On an empty chart the copy has time 0, which
    // makes the quote start a new bar.
    KLineBar bar {};
    if (m_pBars && m_nBarCount > 0) bar = m_pBars[m_nBarCount - 1];
    const int isNew = BuildQuoteBar(&bar, quote, record);
    if (m_nDayCount > 0 && quoteTime > m_tLatest && quoteTime < g_CurTimeT + 6000) m_tLatest = quoteTime;

    // A day chart served from the local history shows the history itself: the live bar goes there.
    const bool history = m_nPeriod == KPERIOD_DAY && (m_StockData.history.m_nState & HISTORY_ANSWERED);
    if (!isNew && m_pBars && m_nBarCount > 0) {
        m_pBars[m_nBarCount - 1] = bar;
        if (history) m_StockData.history.ReplaceLastBar(bar);
        *pIndex = m_nBarCount - 1;
        return 1;
    }
    if (history) {
        if (!m_StockData.history.AppendBar(bar)) return 0;
        SetBars(m_StockData.history.BuildBars(m_nPeriod));
        *pIndex = m_nBarCount - 1;
        return 1;
    }
    if (!m_pBars || m_nBarCount <= 0) {
        SetBars({ bar });
        *pIndex = 0;
        return 1;
    }
    if (IsIntradayGrid()) {
        const int changed = UpdateGridBar(bar, pView);
        if (changed < 0) return 0;
        *pIndex = changed;
        return 1;
    }
    // m_pBars may point to an array other than m_BarStore. The shown bars are then copied over
    // first, so that the new one is appended to them and not to older contents.
    if (m_pBars != m_BarStore.data()) m_BarStore.assign(m_pBars, m_pBars + m_nBarCount);
    m_BarStore.push_back(bar);
    SetBars(std::move(m_BarStore));
    *pIndex = m_nBarCount - 1;
    return 1;
}

// Continues *pBar with the quote (result 0) or overwrites it with the start of a new bar (result
// 1). Either way the running totals move on to this quote, so the next call counts only what was
// traded after it.
int CDrawKLineChart::BuildQuoteBar(KLineBar* pBar, const void* pQuote, const InstrumentRecord* pRecord) {
    const auto* q = static_cast<const int32_t*>(pQuote);
    const bool stock = IsStockKey(&pRecord->key);
    int unit = pRecord->volumeUnit;
    if (unit <= 0) unit = stock ? 100 : 1;
    time_t qt;
    if (stock) {
        qt = StockQuoteTime(pRecord->key.market, q[QUOTE_TIME]);
    } else {
        qt = (time_t)q[QUOTE_TIME];
        // The same offset that InsertBars adds to futures bars of these periods; without it the
        // quote and the bar could fall on different days.
        if (m_nPeriod >= KPERIOD_DAY) qt = std::max<time_t>(0, qt + m_nTimeOffset);
    }
    const int c = PeriodSeconds(m_nPeriod, m_nCustomLength);
    const int32_t last = q[QUOTE_LAST_PRICE];
    const int32_t cumVolume = q[QUOTE_VOLUME];
    const int32_t cumAmount = q[QUOTE_AMOUNT];

    bool same = false;
    if (pBar->time != 0) {
        const CTime bt((time_t)pBar->time);
        const CTime nt(qt);
        if (m_nPeriod <= KPERIOD_120MIN) {
            if (bt.GetDay() == nt.GetDay() && c > 0) {
                if (!stock) {
                    same = qt < (time_t)pBar->time + c;
                } else {
                    const int step = c / 60;
                    int g = TimeToMinuteIndex(pRecord->key.market, bt.GetHour() * 60 + bt.GetMinute());
                    if (g == 0) g = 1;
                    // A stock bar is taken to run to the end of its step, so its minute index is
                    // rounded up. With five-minute bars, index 7 gives (7 + 4) / 5 * 5 = 10, and
                    // quotes up to minute 10 stay in the bar.
                    g = (g + step - 1) / step * step;
                    same = (int16_t)(q[QUOTE_TIME] & 0xFFFF) <= g;
                }
            }
        } else if (m_nPeriod == KPERIOD_DAY) {
            same = bt.GetDay() == nt.GetDay() && bt.GetMonth() == nt.GetMonth();
        } else if (m_nPeriod == KPERIOD_WEEK) {
            // The weekday may not go back, and less than seven days may have passed. For a bar
            // stamped Wednesday, Friday still belongs to it; the next Monday has an earlier
            // weekday, and Thursday of the next week is eight days away.
            same = nt.GetDayOfWeek() >= bt.GetDayOfWeek() && qt - (time_t)pBar->time < 604800;
        } else if (m_nPeriod == KPERIOD_MONTH) {
            same = bt.GetMonth() == nt.GetMonth();
        } else {
            // N days: the bar holds the quotes of its first day and the N - 1 days after it.
            const int days = std::max<int>(1, m_nCustomLength);
            same = (DayStartTime(nt).GetTime() - DayStartTime(bt).GetTime()) / 86400 < days;
        }
    }

    const bool longPeriod = m_nPeriod > KPERIOD_120MIN;
    if (!same) {
        // A new futures bar starts on a multiple of the period: with 300 seconds, 1000 becomes
        // 900. A stock bar carries the time of its quote.
        pBar->time = (int32_t)(!stock && c > 0 ? qt - qt % c : qt);
        pBar->close = last;
        if (!longPeriod) {
            pBar->open = pBar->high = pBar->low = last;
        } else {
            pBar->open = q[QUOTE_FIRST_PUSH_FIELD];
            pBar->high = q[QUOTE_HIGH];
            pBar->low = q[QUOTE_LOW];
        }
        // The quote's volume is cumulative. A day bar takes it whole; other bars take what was
        // added since the last total: (12500 - 12000) / 100 = 5.
        pBar->volume = m_nPeriod == KPERIOD_DAY ? cumVolume / unit : Clamp32(((int64_t)cumVolume - m_nRunVolume) / unit);
        if (stock) pBar->openInterest = m_nPeriod == KPERIOD_DAY ? cumAmount : Clamp32((int64_t)cumAmount - m_nRunAmount);
    } else {
        if (stock || c == 0) pBar->time = (int32_t)qt;
        pBar->close = last;
        pBar->high = std::max(pBar->high, last);
        pBar->low = std::min(pBar->low, last);
        // Longer bars also take in the quote's own high and low, since an extreme may have been
        // reached between two quotes.
        if (longPeriod) {
            pBar->high = std::max(pBar->high, q[QUOTE_HIGH]);
            pBar->low = std::min(pBar->low, q[QUOTE_LOW]);
        }
        if (m_nPeriod == KPERIOD_DAY) {
            pBar->volume = cumVolume / unit;
            // With a total of 0 there is no base, and the difference would add the whole
            // cumulative volume to the bar.
            if (stock) pBar->openInterest = cumAmount;
        } else if (m_nRunVolume) {
            // Station values: the difference and the sum are taken wide.
            pBar->volume = Clamp32(pBar->volume + ((int64_t)cumVolume - m_nRunVolume) / unit);
            if (stock) pBar->openInterest = Clamp32((int64_t)pBar->openInterest + cumAmount - m_nRunAmount);
        }
    }
    if (!stock && (m_nChartFlags & CONTRACT_IN_VARIETY_ROW)) pBar->openInterest = q[QUOTE_OPEN_INTEREST];
    // Must stay after the differences above, which need the totals of the preceding quote.
    m_nRunVolume = cumVolume;
    if (stock) m_nRunAmount = cumAmount;
    return same ? 0 : 1;
}
