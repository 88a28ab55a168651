// The multi-day intraday chart: 1-minute bars laid onto a fixed grid of each day's trading
// minutes, the breaks between sessions removed and gaps padded with flat bars.
#include <algorithm>

#include "analysis/KLineChart.h"
#include "framework/BasePageView.h"
#include "framework/FrameServices.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/Quote.h"
#include "market/Utilities.h"

namespace {

// Turns raw minute bars into an array in which a position stands for a trading minute, and keeps
// it current. BuildIntradayGrid settles the newest time, has FindGridDays choose the days and the
// first source bar, maps bars to slots, pads the gaps and hands the array to the panes.
// UpdateGridBar then writes live bars into the spare cells at the end, so it depends on a finished
// build. Both rely on m_nFixedFirstBar, where the grid begins, and m_nGridFilled, the number of
// filled slots in the day being written. ShowFewerDays shifts the start, while ShowMoreDays
// rebuilds.
constexpr time_t kDaySeconds = 86400;

time_t Midnight(time_t t) { return DayStartTime(CTime(t)).GetTime(); }
int HourOf(time_t t) { return CTime(t).GetHour(); }

}  // namespace

// Null for stocks, a missing quote table or an instrument that is not found, so callers must test
// it. The index is read only after FindInstrument has succeeded.
const FuturesQuote* CDrawKLineChart::ChartFuturesQuote() const {
    if (!m_pCode || IsStockKey(&m_pCode->key) || !g_FuturesQuotes) return nullptr;
    if (!FindInstrument(m_pCode, false)) return nullptr;
    return &g_FuturesQuotes[m_pCode->index];
}

// Returns 0 when no time can be worked out, which leaves m_tLatest alone in BuildIntradayGrid.
// Futures carry a full time; for stocks it is put together from the market's date and a minute
// index.
time_t CDrawKLineChart::QuoteTradeTime() const {
    if (!m_pCode) return 0;
    if (!IsStockKey(&m_pCode->key)) {
        const FuturesQuote* q = ChartFuturesQuote();
        return q ? (time_t)q->time : 0;
    }
    if (!g_StockQuotes || !FindInstrument(m_pCode, false)) return 0;
    const MarketCategoryInfo* info = GetMarketCategoryTable(m_pCode->key.market);
    if (!info) return 0;
    // The date is stored as two halves, low part first, and has to be joined before conversion.
    const int date = (int)(info->slot[0] | (uint32_t)info->slot[1] << 16);
    const time_t day = IntDateToTime(date).GetTime();
    if (day <= 0) return 0;
    // The low 16 bits are read as signed, so 0xFFFF becomes -1 rather than 65535.
    const int index = (int16_t)(g_StockQuotes[m_pCode->index].time & 0xFFFF);
    return day + 60 * (time_t)MinuteIndexToTime(m_pCode->key.market, index);
}

void CDrawKLineChart::BuildIntradayGrid(CBasePageView* pView) {
    if (m_Panes.empty() || !m_pSession || m_nDayCount < 1 || !m_pCode || !FindInstrument(m_pCode, false)) return;
    const int perDay = GetBarsPerDay();
    if (perDay <= 0) return;
    m_nRefPrice = GetInstrumentRefPrice(m_pCode);

    // A quote time far ahead of the clock is taken once but never moves the day on again.
    const time_t quoteTime = QuoteTradeTime();
    if (quoteTime > m_tLatest && m_tLatest - g_CurTimeT < 600) m_tLatest = quoteTime;
    if (m_tLatest < 0) m_tLatest = 0;
    if (m_tLatest < 1) return;

    const time_t offset = m_pSession->openSeconds;
    // The origin of the newest day; FindGridDays moves it back to the oldest shown day unless the
    // session has a night part.
    m_tDayOrigin = Midnight(m_tLatest) + offset;
    FindGridDays();
    if (m_nDaysLoaded <= 0) return;
    m_nFixedBarCount = perDay * m_nDaysLoaded;
    if (m_nBarCount <= 0 || !m_pBars || m_nFixedFirstBar > m_nBarCount) return;

    const int first = m_nFixedFirstBar;
    // A separate array is needed because m_pBars may point into m_BarStore, which is still being
    // read. It has room for complete days, so later live bars fit without reallocation.
    std::vector<KLineBar> grid((size_t)first + (size_t)m_nFixedBarCount, KLineBar {});
    // Bars before the grid keep their places and values, so indexes below m_nFixedFirstBar stay
    // valid.
    std::copy(m_pBars, m_pBars + first, grid.begin());
    const FuturesQuote* pQuote = ChartFuturesQuote();
    const bool night = IsNightSession();
    m_nGridDay = 1;
    m_nGridFilled = 0;
    time_t dayOrigin = m_tDayOrigin;  // of the first shown day
    for (int i = first; i < m_nBarCount; ++i) {
        const KLineBar& bar = m_pBars[i];
        uint8_t flag = 0;
        int slot;
        if (night) {
            slot = NightMinuteIndex(bar.time, &flag);
        } else {
            // A bar 24 hours or more past the origin belongs to a later day. The current day is
            // padded to its end first, so that each day takes exactly perDay cells.
            if (bar.time - dayOrigin >= kDaySeconds) {
                if (m_nGridFilled < perDay) {
                    const int prev = first + perDay * (m_nGridDay - 1) + m_nGridFilled - 1;
                    FillGridDay(grid.data(), m_nGridDay, perDay, dayOrigin, prev >= 0 ? &grid[(size_t)prev] : nullptr,
                                pQuote);
                    m_nGridFilled = perDay;
                }
                if (m_nGridDay >= m_nDaysLoaded) break;
                ++m_nGridDay;
                m_nGridFilled = 0;
                // The origin comes from the bar's own date, so weekends and holidays take no room.
                dayOrigin = Midnight(bar.time) + offset;
            }
            slot = MinuteToSessionIndex((int)((bar.time - dayOrigin) / 60), m_pSession.get(), &flag);
        }
        // A record whose numbers disagree could map outside the day: such bars are dropped.
        if (slot < 0 || slot >= perDay) continue;
        const int base = first + perDay * (m_nGridDay - 1);
        KLineBar& cell = grid[(size_t)(base + slot)];
        // The bar lies beyond the filled part: the skipped slots are padded, then it is copied.
        // With 10 slots filled and slot 12, slots 10 and 11 become flat bars and 13 are filled.
        if (slot >= m_nGridFilled) {
            // With nothing filled yet this is the cell just before the day, so the previous close
            // carries over. It is -1 only at the very start of the array, where the reference
            // price is used instead.
            const int prev = base + m_nGridFilled - 1;
            if (PadGrid(grid.data(), m_nGridDay, slot, dayOrigin, prev >= 0 ? &grid[(size_t)prev] : nullptr, pQuote) <
                0)
                continue;
            cell = bar;
            m_nGridFilled = slot + 1;
        } else if (slot == m_nGridFilled - 1 && cell.high != 0) {
            MergeIntoSlot(cell, bar);
        } else {
            continue;
        }
        // Edge and flagged slots can take bars from outside their own minute, so they get the
        // slot's time instead of the bar's.
        if (slot == 0 || slot == perDay - 1 || flag) cell.time = (int32_t)GridSlotTime(slot, dayOrigin);
    }
    m_tDayOrigin = dayOrigin;
    if (!night && m_nGridDay == m_nDaysLoaded - 1) {
        // The newest loaded day has no bar yet: the day before is completed and it starts empty.
        if (m_nGridFilled < perDay) {
            const int prev = first + perDay * (m_nGridDay - 1) + m_nGridFilled - 1;
            FillGridDay(grid.data(), m_nGridDay, perDay, dayOrigin, prev >= 0 ? &grid[(size_t)prev] : nullptr, pQuote);
        }
        ++m_nGridDay;
        m_nGridFilled = 0;
        m_tDayOrigin = Midnight(m_tLatest) + offset;
    }

    m_BarStore = std::move(grid);
    // The move released the old storage, so m_pBars must be reset before anything reads it.
    m_pBars = m_BarStore.data();
    // Counts filled cells only; the rest of the newest day stays zeroed behind the count.
    m_nBarCount = first + perDay * (m_nGridDay - 1) + m_nGridFilled;
    const int width = m_Panes.front()->m_rcInner.Width() - 2;
    // Spacing is based on the full grid, so an unfinished day leaves blank room on the right.
    if (width > 0) m_fSpacing = (float)width / (float)m_nFixedBarCount;
    GiveBarsToPanes(pView, 0);
}

// Walks back from the newest bar, and each bar older than the current origin opens an earlier day.
// With m_nDayCount 2, the first such bar moves the origin to its day, and the next older day ends
// the walk with the start one bar after it. The newest day counts even when it has no bars.
void CDrawKLineChart::FindGridDays() {
    m_nDaysLoaded = 0;
    m_nFixedFirstBar = 0;
    if (m_nBarCount <= 0 || !m_pBars) {
        m_nDaysLoaded = 1;
        return;
    }
    if (IsNightSession()) {
        FindNightParts();
        return;
    }
    const time_t offset = m_pSession->openSeconds;
    for (int i = m_nBarCount - 1; i >= 0; --i) {
        if (m_pBars[i].time >= m_tDayOrigin) continue;
        if (++m_nDaysLoaded >= m_nDayCount) {
            m_nFixedFirstBar = i + 1;
            return;
        }
        m_tDayOrigin = Midnight(m_pBars[i].time) + offset;
    }
    // The bars ran out before the limit, so the oldest day reached is counted here and the grid
    // starts at bar 0.
    ++m_nDaysLoaded;
    m_nFixedFirstBar = 0;
}

// Sets the limits of the night that contains t. The Start and End pair bounds which bars belong to
// it; the First and Last pair bounds its trading minutes.
void CDrawKLineChart::SetNightPart(time_t t) {
    const TradingSessionRecord& r = *m_pSession;
    time_t evening = Midnight(t);
    // After midnight the night began the evening before. Going back 12 hours lands near noon of
    // that date, so a day of 23 or 25 hours cannot give the wrong midnight.
    if (HourOf(t) <= r.nightEndHour) evening = Midnight(evening - kDaySeconds / 2);
    const time_t next = Midnight(evening + kDaySeconds + kDaySeconds / 2);
    m_tNightStart = evening + 3600 * (time_t)r.nightStartHour;
    m_tNightEnd = next + 3600 * (time_t)r.nightEndHour;
    m_tNightFirst = evening + 60 * (time_t)r.nightOpen;
    // A night that closes before midnight (23:00, 23:30) ends on the same evening.
    m_tNightLast = (r.nightClose > r.nightOpen ? evening : next) + 60 * (time_t)r.nightClose;
}

void CDrawKLineChart::FindNightParts() {
    const TradingSessionRecord& r = *m_pSession;
    m_nDaysLoaded = 1;
    m_tNightStart = m_tNightEnd = m_tNightFirst = m_tNightLast = m_tDayStart = m_tDayEnd = 0;
    m_nNightFirstBar = m_nDayFirstBar = -1;
    auto inNightHours = [&](time_t t) {
        const int h = HourOf(t);
        return h >= r.nightStartHour || h <= r.nightEndHour;
    };
    // During night hours the day limits stay 0, so the backward scan below finds no day bars and
    // goes straight to the night.
    if (inNightHours(m_tLatest)) {
        SetNightPart(m_tLatest);
    } else {
        // Between the day's close and the night's start the day that just ended is shown.
        const time_t midnight = Midnight(m_tLatest);
        m_tDayStart = midnight + 3600 * (time_t)r.dayStartHour;
        m_tDayEnd = midnight + 3600 * (time_t)r.dayEndHour;
    }
    int i = m_nBarCount - 1;
    while (i >= 0 && m_pBars[i].time > m_tDayStart && m_pBars[i].time < m_tDayEnd) --i;
    if (i < m_nBarCount - 1) m_nDayFirstBar = i + 1;
    if (i >= 0) {
        // The night is taken from the bar itself, not from yesterday's date, so it is found across
        // a weekend or holiday.
        if (inNightHours(m_pBars[i].time)) SetNightPart(m_pBars[i].time);
        int j = i;
        while (j >= 0 && m_pBars[j].time > m_tNightStart && m_pBars[j].time < m_tNightEnd) --j;
        if (j < i) m_nNightFirstBar = j + 1;
    }
    // Must precede the next two lines, which may set a part's first bar to m_nBarCount. That value
    // means the part is open but has no bar yet, and it must not become the grid start.
    m_nFixedFirstBar = m_nNightFirstBar >= 0 ? m_nNightFirstBar : m_nDayFirstBar >= 0 ? m_nDayFirstBar : 0;
    if (m_nDayFirstBar < 0 && m_tLatest > m_tDayStart && m_tLatest < m_tDayEnd) m_nDayFirstBar = m_nBarCount;
    if (m_nNightFirstBar < 0 && m_tLatest > m_tNightStart && m_tLatest < m_tNightEnd) m_nNightFirstBar = m_nBarCount;
}

// Night minutes come first and day minutes follow from nightLength on. With a 21:00 open, 21:05
// gives slot 5; earlier bars of that evening go to slot 0. Bars at or after the close share the
// last night slot and raise the flag, and those before the night start give -1.
int CDrawKLineChart::NightMinuteIndex(time_t t, uint8_t* pFlag) const {
    *pFlag = 0;
    const TradingSessionRecord& r = *m_pSession;
    if (m_nDayFirstBar >= 0 && t >= m_tDayStart)
        return r.nightLength + MinuteToSessionIndex((int)((t - m_tDayOrigin) / 60), &r, pFlag);
    if (t < m_tNightStart) return -1;
    if (t < m_tNightLast) return t < m_tNightFirst ? 0 : (int)((t - m_tNightFirst) / 60);
    *pFlag = 1;
    return r.nightLength - 1;
}

// Gives a slot its clock time, the reverse of NightMinuteIndex; slots from nightLength on are
// counted from the day origin.
time_t CDrawKLineChart::NightIndexTime(int nIndex) const {
    const TradingSessionRecord& r = *m_pSession;
    if (nIndex < r.nightLength) return m_tNightFirst + 60 * (time_t)nIndex;
    return SessionIndexToTime(&r, m_tDayOrigin, nIndex - r.nightLength);
}

time_t CDrawKLineChart::GridSlotTime(int nSlot, time_t tDayOrigin) const {
    return IsNightSession() ? NightIndexTime(nSlot) : SessionIndexToTime(m_pSession.get(), tDayOrigin, nSlot);
}

int CDrawKLineChart::FillGridDay(KLineBar* pGrid, int nDay, int nUpTo, time_t tDayOrigin, const KLineBar* pPrev,
                                 const FuturesQuote* pQuote) {
    return PadGrid(pGrid, nDay, nUpTo, tDayOrigin, pPrev, pQuote);
}

int CDrawKLineChart::FillGridNight(KLineBar* pGrid, int nDay, int nUpTo, time_t tDayOrigin, const KLineBar* pPrev,
                                   const FuturesQuote* pQuote) {
    return PadGrid(pGrid, nDay, nUpTo, tDayOrigin, pPrev, pQuote);
}

// Fills slots from m_nGridFilled up to but not including nUpTo with flat, zero-volume bars at the
// previous close. It does not advance m_nGridFilled; the caller must. Returns -1 without writing
// when the range or day is invalid.
int CDrawKLineChart::PadGrid(KLineBar* pGrid, int nDay, int nUpTo, time_t tDayOrigin, const KLineBar* pPrev,
                             const FuturesQuote* pQuote) {
    const int perDay = GetBarsPerDay();
    if (nUpTo > perDay || nDay < 1) return -1;
    const bool openInterest = (m_nChartFlags & 0x02) != 0;
    const int32_t price = pPrev ? pPrev->close : m_nRefPrice;
    const int32_t seventh = !openInterest ? 0 : pPrev ? pPrev->openInterest : pQuote ? pQuote->prevOpenInterest : 0;
    KLineBar* day = pGrid + m_nFixedFirstBar + (size_t)perDay * (nDay - 1);
    for (int s = m_nGridFilled; s < nUpTo; ++s) {
        KLineBar& b = day[s];
        b.open = b.high = b.low = b.close = price;
        b.volume = 0;
        b.openInterest = seventh;
        b.time = (int32_t)GridSlotTime(s, tDayOrigin);
    }
    return nUpTo;
}

// Open and time keep their first values. Volume is added in 64 bits and clamped, so bar must carry
// only its own amount: 10 and then 5 give 15.
void CDrawKLineChart::MergeIntoSlot(KLineBar& slot, const KLineBar& bar) const {
    slot.close = bar.close;
    slot.high = std::max(slot.high, bar.high);
    slot.low = std::min(slot.low, bar.low);
    slot.volume = Clamp32((int64_t)slot.volume + bar.volume);
    // With this flag the field is a level, so the newest value replaces the old one; otherwise it
    // adds up like volume.
    if (m_nChartFlags & 0x02) {
        slot.openInterest = bar.openInterest;
    } else {
        slot.openInterest = Clamp32((int64_t)slot.openInterest + bar.openInterest);
    }
}

// Returns the first changed index, 0 after a rebuild because the whole array may differ, or -1
// when the bar was not placed and nothing was rebuilt.
int CDrawKLineChart::UpdateGridBar(const KLineBar& bar, CBasePageView* pView) {
    if (!m_pSession || m_nDayCount < 1) return -1;
    if (bar.time > m_tLatest) m_tLatest = bar.time;
    const bool night = IsNightSession();
    bool rebuilt = false;
    // Rebuilds when the newest time has left the current grid: three hours past the last bar with
    // a night session, otherwise a full day past the origin.
    if ((night && m_nBarCount > 0 && m_pBars && m_tLatest - m_pBars[m_nBarCount - 1].time >= 10800) ||
        (!night && m_tLatest - m_tDayOrigin >= kDaySeconds)) {
        BuildIntradayGrid(pView);
        rebuilt = true;
    }
    const int perDay = GetBarsPerDay();
    // Writing is allowed only when the chart shows its own grid, not an array held elsewhere.
    if (perDay <= 0 || m_nFixedBarCount <= 0 || m_nDaysLoaded < 1 || m_pBars != m_BarStore.data()) return -1;

    uint8_t flag = 0;
    const int slot = night ? NightMinuteIndex(bar.time, &flag)
                           : MinuteToSessionIndex((int)((bar.time - m_tDayOrigin) / 60), m_pSession.get(), &flag);
    // Only the last filled slot or a later one can change; older minutes are refused.
    if (slot < 0 || slot >= perDay || slot + 1 < m_nGridFilled) return rebuilt ? 0 : -1;
    const int base = m_nFixedFirstBar + perDay * (m_nDaysLoaded - 1);
    if ((size_t)(base + perDay) > m_BarStore.size()) return -1;
    KLineBar* grid = m_BarStore.data();
    KLineBar& cell = grid[base + slot];
    int changed;
    if (slot + 1 == m_nGridFilled) {
        MergeIntoSlot(cell, bar);
        if (slot == 0 || slot == perDay - 1 || flag) cell.time = (int32_t)GridSlotTime(slot, m_tDayOrigin);
        changed = base + slot;
    } else {
        const int prev = base + m_nGridFilled - 1;
        // Redrawing must start at the first padded cell, not at the bar. With base 240, 10 slots
        // filled and slot 12, that is 250, while the bar lands at 252 and m_nBarCount becomes 253.
        changed = base + m_nGridFilled;
        const FuturesQuote* pQuote = ChartFuturesQuote();
        const int padded = night ? FillGridNight(grid, m_nDaysLoaded, slot, m_tDayOrigin, prev >= 0 ? &grid[prev] : nullptr, pQuote)
                                 : FillGridDay(grid, m_nDaysLoaded, slot, m_tDayOrigin, prev >= 0 ? &grid[prev] : nullptr, pQuote);
        if (padded < 0) return rebuilt ? 0 : -1;
        cell = bar;
        m_nGridFilled = slot + 1;
        if (slot == 0 || slot == perDay - 1) cell.time = (int32_t)GridSlotTime(slot, m_tDayOrigin);
        m_nBarCount = base + m_nGridFilled;
    }
    return rebuilt ? 0 : changed;
}

void CDrawKLineChart::UpdateIntradayCaption() {
    if (m_nDayCount >= 2) {
        m_strCaption.Format("%d天分时", (int)m_nDayCount);
    } else {
        m_strCaption = " 分时图";
    }
}

// Expects m_nDayCount to be lowered already. The array is kept and the dropped days become bars
// left of the grid.
void CDrawKLineChart::ShowFewerDays(CBasePageView* pView) {
    const int perDay = GetBarsPerDay();
    if (m_nDayCount < 1 || perDay <= 0) return;
    if (m_nDaysLoaded > m_nDayCount) {
        // Start and day count move together, so the newest day keeps its place. Going from 5 days
        // to 2 at 240 bars a day adds 720 to the start and removes 720 from the offset to the last
        // day.
        m_nFixedFirstBar += perDay * (m_nDaysLoaded - m_nDayCount);
        m_nDaysLoaded = m_nDayCount;
        m_nFixedBarCount = perDay * m_nDaysLoaded;
    }
    if (!m_Panes.empty() && m_nFixedBarCount > 0) {
        const int width = m_Panes.front()->m_rcInner.Width() - 2;
        if (width > 0) m_fSpacing = (float)width / (float)m_nFixedBarCount;
    }
    UpdateIntradayCaption();
    for (CChartPane* p : m_Panes) {
        p->SetBarSpacing(m_fSpacing, pView);
        p->ScrollTo(pView, m_nFixedFirstBar);
    }
    if (pView) Invalidate(pView);
}

int CDrawKLineChart::ShowMoreDays(CBasePageView* pView) {
    const int perDay = GetBarsPerDay();
    const int before = m_nFixedFirstBar;
    // Both values must be taken before the rebuild, which overwrites m_nFixedFirstBar and
    // m_nDaysLoaded.
    const int added = m_nDayCount - m_nDaysLoaded;
    BuildIntradayGrid(pView);
    UpdateIntradayCaption();
    if (added <= 0 || perDay <= 0) return 0;
    int need = 0;
    for (CChartPane* p : m_Panes) need = std::max(need, p->GetBarsNeeded());
    // Returns 0 when the bars before the old grid covered the added days plus the longest lead-in
    // a pane needs. For 480 added bars and a need of 30, 1000 earlier bars suffice, but 400 return
    // 480.
    return before - need >= added * perDay ? 0 : added * perDay;
}

void CDrawKLineChart::GiveBarsToPanes(CBasePageView* pView, int nFirstChanged) {
    // Every pane takes the new array before any re-ranges: the old one may be gone already.
    const ChartBarSet set { m_nBarCount, nFirstChanged, m_pBars };
    for (CChartPane* p : m_Panes) {
        if (m_nBarCount > 0) {
            p->SetData(&set, pView, 0);
        } else {
            // With no bars SetData is skipped, so the pointer is replaced by hand; otherwise the
            // pane would keep the old array.
            p->m_pBars = m_pBars;
            p->SetPointCount(0);
        }
    }
    for (CChartPane* p : m_Panes) p->SetBarSpacing(m_fSpacing, pView);
}
