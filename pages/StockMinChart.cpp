/*
 * Keeps one instrument's trading day as per-minute series and hands them to the price, volume,
 * volume ratio and buy/sell panes. SetCode chooses the instrument, lays out the day's points and
 * empties the series; OnLinkNotify then fills them from a history reply and sets LOADED, without
 * which Refresh does nothing. Refresh merges the current quote into the last point or appends
 * points up to the quote's minute, and ReloadPanes passes the arrays on. History and live quotes
 * share the running totals m_nLastCumVolume and m_dAmount, so both must be reset whenever the
 * series start again.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/BasePageView.h"
#include "market/InstrumentLookup.h"
#include "market/Quote.h"
#include "market/SysControl.h"
#include "market/TradingSession.h"
#include "market/Utilities.h"
#include "pages/MinuteCharts.h"
#include "platform/core/Clock.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNAMIC(CStockMinChart, CMinuteChart)

namespace {

using namespace minute_chart;
// Bytes in one futures tick. FoldTicks reads the time at offset 0, then high, low, price, volume
// and open interest at 8, 12, 16, 20 and 24.
constexpr int kTickSize = 28;


// Rounds halves upward: 10.5 gives 11 and -10.5 gives -10. The clamp comes before the cast because
// converting an out-of-range double to int32_t is undefined. The volume must not be 0; callers
// test it first.
int32_t RoundDiv(double amount, int64_t volume) {
    return (int32_t)std::clamp(std::floor(amount / (double)volume + 0.5), (double)INT32_MIN + 1, (double)INT32_MAX);
}


time_t LocalMidnight(time_t t) {
    struct tm tm {};
    platform::LocalTime(t, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return platform::MakeTime(&tm);
}

// struct tm counts years from 1900 and months from 0, hence the two subtractions. Minute 570 of
// the day becomes 9:30.
time_t LocalTimeOf(int yyyymmdd, int minuteOfDay) {
    struct tm tm {};
    tm.tm_year = yyyymmdd / 10000 - 1900;
    tm.tm_mon = yyyymmdd / 100 % 100 - 1;
    tm.tm_mday = yyyymmdd % 100;
    tm.tm_hour = minuteOfDay / 60;
    tm.tm_min = minuteOfDay % 60;
    return platform::MakeTime(&tm);
}


}  // namespace

// Returns false, with the list untouched, when the reply is too short, has another marker word or
// belongs to another instrument. The 21 byte minimum covers the count read at offset 17. A reply
// too short to hold items after the 72 byte header still returns true, with none added.
bool TakeInfoMineList(const BYTE* p, int length, const InstrumentKey& key, std::vector<InfoItem>* pItems) {
    if (length < 21 || (WORD)I16(p + 8) != 29683 || std::memcmp(p + 10, &key, 7) != 0) return false;
    uint32_t count;
    std::memcpy(&count, p + 17, 4);
    const uint32_t fits = length > 72 ? (uint32_t)(length - 72) / sizeof(InfoItem) : 0;
    // The declared count is cut to the whole items that were received, so the copy below stays
    // inside the reply.
    count = std::min(count, fits);
    // An odd type word starts the list anew and an even one appends, so a long list can come in
    // several replies.
    if (I16(p) & 1) pItems->clear();
    const size_t old = pItems->size();
    pItems->resize(old + count);
    if (count) std::memcpy(pItems->data() + old, p + 72, count * sizeof(InfoItem));
    return true;
}

// Turns a running day total into one minute's volume: a total of 500 after 300 gives 200. A total
// of 0 means no volume for the minute and leaves *pLastCum alone, so the next difference is still
// right. Without volume or price the previous minute's price is carried on, or first at minute 0.
// Minutes must therefore be passed in ascending order.
void TakeCumulativeMinute(int32_t price, int32_t cum, int i, int32_t* prices, int32_t* volumes, int64_t* pLastCum,
                          int32_t first) {
    if (cum) {
        volumes[i] = Clamp32((int64_t)cum - *pLastCum);
        *pLastCum = cum;
    } else {
        volumes[i] = 0;
    }
    if (volumes[i] || price) prices[i] = price;
    else prices[i] = i > 0 ? prices[i - 1] : first;
}

// The stock markets' day of the category block: date, opening, break and length.
bool StockMinuteDay(BYTE market, CMinuteDay* pDay) {
    // Fails when the market has no category table, date or minutes; SetCode then uses fixed hours.
    const MarketCategoryInfo* info = GetMarketCategoryTable(market);
    if (!info) return false;
    // The low four bits of the market choose one of six groups of ten words; higher values use
    // group 0.
    int c = market & 0x0F;
    if (c >= 6) c = 0;
    const int date = (int)(info->slot[0] | (uint32_t)info->slot[1] << 16);
    const int open = info->slot[10 * c + MCI_AM_OPEN], close = info->slot[10 * c + MCI_AM_CLOSE];
    const int pmOpen = info->slot[10 * c + MCI_PM_OPEN], minutes = info->slot[10 * c + MCI_MINUTES];
    if (date <= 0 || minutes <= 0) return false;
    // Both ends of a session are points, so 570 to 690 makes 121. The afternoon starts one minute
    // after its opening, and the last argument counts the whole day: 240 minutes give 241 points.
    pDay->SetTwo(LocalTimeOf(date, open), close - open + 1, LocalTimeOf(date, pmOpen) + 60, minutes + 1);
    return true;
}

// The panes are created with empty rectangles and get their places from PlaceParts.
CStockMinChart::CStockMinChart(const RECT& rect, CBasePageView* pView, const CodeItem& code) : CMinuteChart(rect) {
    const CRect empty(0, 0, 0, 0);
    m_pStockPrice = new CStockPricePane(empty, kPriceMargins, TRUE);
    // Both pointers name the same pane, not two panes.
    m_pPricePane = m_pStockPrice;
    m_pVolumePane = new CVolumePane(empty, kLowerMargins);
    m_pRatioPane = new CVolumeRatioPane(empty, kLowerMargins);
    m_pBuySellPane = new CBuySellPane(empty, kLowerMargins);
    m_pDataWindow = new CDrawDataWindow(CRect(0, 40, 0, 40));
    m_pQuoteStrip = new CDrawQuoteStrip(CRect(64, 0, 600, 16), 0);
    CFont* pFont = GetFont(20);
    const HFONT hFont = pFont ? (HFONT)*pFont : nullptr;
    m_pTimeLabel = new CDrawTitleEx(CRect(0, 40, 50, 90), "Test", hFont, 38);
    m_pValueLabel = new CDrawTitleEx(CRect(0, 40, 50, 90), "Test", hFont, 38);
    m_bCrossHair = true;
    // Drawing order on the page: panes, the chart over them, its labels, then the side parts.
    m_Parts = { m_pStockPrice, m_pVolumePane, m_pBuySellPane, m_pRatioPane, nullptr, m_pTimeLabel, m_pValueLabel,
                m_pDataWindow, m_pQuoteStrip };

    CodeItem item = code;
    if (IsStockKey(&item.key)) {
        m_nDecimals = (int16_t)GetStockPriceDecimals(&item.key);
        m_nPriceDivisor = GetStockPriceDivisor(item.key.market);
    } else {
        BYTE type = 0;
        int16_t decimals = 2;
        GetPriceFormatByCode(&item.key, &decimals, &type);
        m_nDecimals = decimals;
        m_nPriceDivisor = GetPriceDivisor(decimals);
        // SetCode does not set the market class again but passes it on as the initial type, so it
        // has to be known before the call below.
        m_nMarketClass = ShownContractType(item.key.market, type);
        if (m_nMarketClass & 0x02) m_pDataWindow->m_nMarketClass = m_nMarketClass;
    }
    m_pQuoteStrip->BuildFromColumnSet(pView, nullptr);
    m_pDataWindow->Build(pView, 1);
    // Comes last because SetCode uses the panes, the data window and the quote strip without
    // testing them for null.
    SetCode(code, pView);
}

CStockMinChart::~CStockMinChart() = default;

void CStockMinChart::AddToPage(CBasePageView* pView) { CMinuteChart::AddToPage(pView); }

CDrawChartBase* CStockMinChart::LowerPane() {
    if (m_nLayoutMode == 49) return m_pBuySellPane;
    if (m_nLayoutMode == 50) return m_pRatioPane;
    return nullptr;
}

// The volume pane is the lowest one when the layout has no lower band, so the bottom is taken from
// there.
int CStockMinChart::CursorBottom() {
    if (m_nLayoutMode == 48 || m_rcLower.IsRectEmpty()) return m_pVolumePane->m_rcPosition.bottom;
    return m_rcLower.bottom;
}

// Gives the series one common length of at least 1, so that index 0 can be written even for a day
// without points. An empty m_OpenInterest is the sign, tested throughout, that the instrument has
// no open interest. Assigning may reallocate, so data pointers taken earlier must not be used
// afterwards.
void CStockMinChart::AllocSeries() {
    const size_t n = (size_t)std::max(1, m_Day.PointCount());
    for (auto* s : { &m_Price, &m_Average, &m_Volume, &m_VolRatio, &m_Buy, &m_Sell }) s->assign(n, 0);
    if (IsFutures() && IsTradable()) m_OpenInterest.assign(n, 0);
    else m_OpenInterest.clear();
}

// Empties the series but leaves the running totals; SetCode clears those itself afterwards.
void CStockMinChart::SetDayLayout(const CMinuteDay& day, CBasePageView*) {
    m_Day = day;
    AllocSeries();
    m_nCount = 0;
    const int n = std::max(1, m_Day.PointCount());
    for (CDrawChartBase* p : { (CDrawChartBase*)m_pStockPrice, (CDrawChartBase*)m_pVolumePane,
                               (CDrawChartBase*)m_pRatioPane, (CDrawChartBase*)m_pBuySellPane })
        p->SetPointCount(n);
}

// Used for a futures reply without ticks. The caller still sets LOADED, so live quotes can build
// the day from nothing.
void CStockMinChart::ResetSeries(CBasePageView* pView) {
    AllocSeries();
    m_nCount = 0;
    m_nLastCumVolume = 0;
    m_dAmount = 0;
    ReloadPanes(0, m_nReference, m_nReference, pView);
}

void CStockMinChart::SetCode(const CodeItem& code, CBasePageView* pView) {
    // 1.
    m_Code = code;
    // With the flags cleared, Refresh ignores quotes until a reply for the new code arrives. This
    // happens before the lookup, so it also holds when the instrument is unknown and the rest is
    // skipped.
    m_nLoadFlags = 0;
    m_nQuoteStamp = 0;
    const InstrumentRecord* pRecord = FindInstrument(&m_Code, false);
    if (!pRecord) return;
    // 2.
    m_pQuoteStrip->SetCode(&m_Code, pView);
    // 3.
    m_nDayStartOffset = 0;
    if (IsFutures()) {
        int16_t decimals = 2;
        BYTE type = m_nMarketClass;
        GetPriceFormatByCode(&m_Code.key, &decimals, &type);
        m_nDecimals = decimals;
        m_nPriceDivisor = GetPriceDivisor(decimals);
        for (int i = 0; i < g_FuturesMarketCount; ++i) {
            if (g_FuturesMarkets[i].market != m_Code.key.market) continue;
            // The offset is in seconds; one of a whole day or more, in either direction, counts as
            // 0. Refresh uses it to decide which day a quote belongs to.
            m_nDayStartOffset = std::abs(g_FuturesMarkets[i].dayStart) > 86399 ? 0 : g_FuturesMarkets[i].dayStart;
            break;
        }
    } else {
        m_nDecimals = (int16_t)GetStockPriceDecimals(&m_Code.key);
        m_nPriceDivisor = GetStockPriceDivisor(m_Code.key.market);
        m_InfoItems.clear();
    }
    // 4.
    m_pDataWindow->SetCodes(&m_Code, 1, pView);
    m_nVolumeUnit = pRecord->volumeUnit;
    m_nReference = pRecord->refPrice;
    m_pStockPrice->m_nValueDivisor = m_nPriceDivisor;
    m_pStockPrice->m_nDecimals = m_nDecimals;
    m_pVolumePane->m_nValueDivisor = 1;
    m_pVolumePane->m_nDecimals = 0;
    m_pRatioPane->m_nValueDivisor = 1;
    m_pRatioPane->m_nDecimals = 0;
    m_pBuySellPane->m_nValueDivisor = 1;
    m_pBuySellPane->m_nDecimals = 0;
    // 5.
    CMinuteDay day;
    if (IsFutures()) {
        const time_t midnight = LocalMidnight(platform::Now());
        if (const TradingSessionRecord* pSession = FindInstrumentSession(&m_Code.key)) {
            day.SetFromSession(*pSession, midnight);
        }
        // A session giving at most one point counts as missing. The substitute runs from 9:00 to
        // 11:30, 151 points, and goes on at 13:31 up to 241 points in all.
        if (day.PointCount() <= 1) day.SetTwo(midnight + 540 * 60, 151, midnight + 811 * 60, 241);
    } else if (!StockMinuteDay(m_Code.key.market, &day)) {
        const time_t midnight = LocalMidnight(platform::Now());
        // The substitute stock day: 9:30 to 11:30 as 121 points, then from 13:01 up to 241 points
        // in all.
        day.SetTwo(midnight + 570 * 60, 121, midnight + 781 * 60, 241);
    }
    SetDayLayout(day, pView);
    // 6.
    m_nCursorPoint = -1;
    m_bCursorShown = 0;
    m_nCursorY = -1;
    m_pDataWindow->SetShown(0, pView);
    m_nLastCumVolume = 0;
    m_dAmount = 0;
    ReloadPanes(0, m_nReference, m_nReference, pView);
    Invalidate(pView);
}

int CStockMinChart::TimeToPoint(time_t t) const { return m_Day.TimeToPoint(t); }

// An argument of -1 keeps the current value, so a caller can change a ratio or the mode alone.
void CStockMinChart::SetLayoutMode(float volumeRatio, float lowerRatio, CBasePageView* pView, int nMode) {
    if (volumeRatio != -1) m_fVolumeRatio = volumeRatio;
    if (lowerRatio != -1) m_fLowerRatio = lowerRatio;
    if (nMode != -1) m_nLayoutMode = nMode;
    PlaceParts(pView);
}

// Works from the bottom up, since each band's top fixes where the one above ends. The 20 pixels
// left free at the bottom hold the time label, which is 17 high.
void CStockMinChart::PlaceParts(CBasePageView* pView) {
    const CRect chart = m_rcPosition;
    const int H = chart.Height();
    const CRect empty(0, 0, 0, 0);
    CRect volume;
    if (chart.IsRectEmpty()) {
        volume = m_rcLower = empty;
    } else if (m_nLayoutMode == 48) {
        volume = Band(chart, chart.bottom - 20, (int)std::lround(H * m_fVolumeRatio));
        m_rcLower.SetRectEmpty();
    } else {
        m_rcLower = Band(chart, chart.bottom - 20, (int)std::lround(H * m_fLowerRatio));
        volume = Band(chart, m_rcLower.top - 1, (int)std::lround(H * m_fVolumeRatio));
    }
    // The price pane reaches 9 pixels into the volume pane: a volume top of 300 gives a price
    // bottom of 309. The maximum keeps the rectangle from turning over in a very low chart.
    const CRect price = chart.IsRectEmpty() ? empty
                                            : CRect(chart.left, chart.top, chart.right,
                                                    std::max((int)chart.top, (int)volume.top - 1 + 10));
    m_pStockPrice->MoveTo(&price, pView);
    m_pVolumePane->MoveTo(&volume, pView);
    const CRect lower = m_rcLower;
    // The lower pane that the mode does not use gets an empty rectangle, so at most one of the two
    // takes up the band.
    m_pBuySellPane->MoveTo(m_nLayoutMode == 49 ? &lower : &empty, pView);
    m_pRatioPane->MoveTo(m_nLayoutMode == 50 ? &lower : &empty, pView);
    PlaceQuoteStrip(price, pView);
}

// nFirst is the first point that changed, 0 for all of them. The pointer arrays and the
// MinutePaneData structures are locals, so they are valid only during each SetData call.
void CStockMinChart::ReloadPanes(int nFirst, int32_t high, int32_t low, CBasePageView* pView) {
    const int32_t* price[] = { m_Price.data(), m_Average.data() };
    MinutePaneData d { m_nCount, nFirst, m_nReference, high, low, 2, price };
    m_pStockPrice->SetData(&d, pView);
    const bool oi = !m_OpenInterest.empty();
    const int32_t* volume[] = { m_Volume.data(), m_Price.data(), oi ? m_OpenInterest.data() : nullptr };
    MinutePaneData v { m_nCount, nFirst, m_nReference, high, low, oi ? 3 : 2, volume };
    m_pVolumePane->SetData(&v, pView);
    // The ratio pane is fed only after a stock minute reply, and the buy/sell pane below only
    // after a reply that carried both sides.
    if (m_nLoadFlags & GOT_MINUTES) {
        const int32_t* ratio[] = { m_VolRatio.data() };
        MinutePaneData r { m_nCount, nFirst, m_nReference, high, low, 1, ratio };
        m_pRatioPane->SetData(&r, pView);
    }
    if (m_nLoadFlags & GOT_BIDASK) {
        const int32_t* bs[] = { m_Buy.data(), m_Sell.data() };
        MinutePaneData b { m_nCount, nFirst, m_nReference, high, low, 2, bs };
        m_pBuySellPane->SetData(&b, pView);
    }
    if (m_nCount == 0) {
        // Empty panes keep the series to draw once data come.
        MinutePaneData e { 0, 0, m_nReference, m_nReference, m_nReference, 2, price };
        m_pStockPrice->SetData(&e, pView);
    }
}

// ---- replies ----

void CStockMinChart::FoldTicks(const BYTE* p, int n, CBasePageView*) {
    // A tick reply rebuilds the totals from its own ticks, so whatever was summed before must go.
    m_dAmount = 0;
    m_nLastCumVolume = 0;
    auto timeOf = [&](int i) { return (time_t)(uint32_t)I32(p + (size_t)i * kTickSize); };
    // Searches backwards for the unbroken run of ticks at the end that fall inside the day. With
    // points -1, -1, 0, 0, 3 it starts at the third tick; earlier ones are left out of the totals.
    int begin = n;
    for (int i = n - 1; i >= 0; --i) {
        if (TimeToPoint(timeOf(i)) < 0) break;
        begin = i;
    }
    const int N = m_Day.PointCount();
    const bool oi = !m_OpenInterest.empty();
    if (begin < n) {
        // Points before the first tick are marked as having no value, and Refresh puts the
        // reference values there. Point 0 is marked even when the first tick falls in it; the loop
        // below then overwrites it.
        const int firstPoint = std::max(1, TimeToPoint(timeOf(begin)));
        for (int i = 0; i < firstPoint && i < N; ++i) {
            m_Price[(size_t)i] = m_Average[(size_t)i] = MINUTE_NO_VALUE;
            if (oi) m_OpenInterest[(size_t)i] = MINUTE_NO_VALUE;
            m_Volume[(size_t)i] = m_VolRatio[(size_t)i] = 0;
        }
    }
    const FuturesQuote* pQuote = m_Code.index >= 0 && m_Code.index < g_FuturesCount && g_FuturesQuotes
                                     ? &g_FuturesQuotes[m_Code.index]
                                     : nullptr;
    const int32_t dayHigh = pQuote ? pQuote->high : 0, dayLow = pQuote ? pQuote->low : 0;
    int prev = -1;
    for (int i = begin; i < n; ++i) {
        const BYTE* t = p + (size_t)i * kTickSize;
        const int m = TimeToPoint(timeOf(i));
        if (m < 0) break;
        // A tick older than the one before is skipped whole, its volume included, so the points
        // never run backwards.
        if (m < prev) continue;
        const size_t k = (size_t)m;
        const int32_t high = I32(t + 8), low = I32(t + 12), price = I32(t + 16), volume = I32(t + 20);
        m_nCount = m + 1;
        m_dAmount += (double)price * volume;
        m_nLastCumVolume += volume;
        if (oi) m_OpenInterest[k] = I32(t + 24);
        // Further ticks of a minute add their volume and replace its price, except at point 0,
        // which keeps the price of its first tick.
        if (m == prev) {
            m_Volume[k] = Clamp32((int64_t)m_Volume[k] + volume);
            if (m > 0) m_Price[k] = price;
        } else {
            m_Volume[k] = volume;
            m_Price[k] = price;
            m_Average[k] = m_nLastCumVolume ? RoundDiv(m_dAmount, m_nLastCumVolume) : m_nFillPrice;
            // Fills the minutes skipped since the last tick: from point 3 to 6, points 4 and 5
            // repeat the price and average of 3 with no volume. It is not run for the first tick,
            // whose gap was marked above.
            for (int j = std::max(0, prev + 1); prev >= 0 && j < m; ++j) {
                m_Price[(size_t)j] = m_Price[(size_t)j - 1];
                m_Average[(size_t)j] = m_Average[(size_t)j - 1];
                m_Volume[(size_t)j] = 0;
                if (oi) m_OpenInterest[(size_t)j] = m_OpenInterest[(size_t)prev] ? m_OpenInterest[(size_t)prev] : I32(t + 24);
            }
        }
        if (m > 0) {
            // A minute that touches the day's high or low shows that extreme instead of its last
            // price: with a day high of 5120, a tick with high 5120 and price 5112 plots 5120. A
            // later tick in the same minute replaces it unless that tick carries an extreme too.
            if (dayHigh && high == dayHigh) m_Price[k] = dayHigh;
            else if (dayLow && low == dayLow) m_Price[k] = dayLow;
        }
        m_VolRatio[k] = 0;
        prev = m;
    }
    // The average was set at the first tick of the minute; the last point is computed again so
    // that it includes all the ticks.
    if (prev > 0 && m_nLastCumVolume) m_Average[(size_t)prev] = RoundDiv(m_dAmount, m_nLastCumVolume);
    // No tick fell inside the day: one point with the fill value remains for Refresh to replace.
    if (prev < 0) {
        m_nCount = 1;
        m_Price[0] = m_nFillPrice;
        m_Volume[0] = 0;
    }
}

// The records carry no time; a record's position is its point. Each holds a price and a running
// volume, followed by buy and sell amounts when bBidAsk is set, which needs a stride of at least
// 16.
void CStockMinChart::TakeStockMinutes(const BYTE* p, int n, int nStride, bool bBidAsk) {
    const int N = m_Day.PointCount();
    // The reference daily volume: 0 gives no volume ratio.
    const InstrumentRecord* pRecord = FindInstrument(&m_Code, false);
    const int64_t reference = pRecord ? pRecord->avgDailyVolume : 0;
    m_dAmount = 0;
    m_nLastCumVolume = 0;
    for (int i = 0; i < n && i < N; ++i) {
        const BYTE* r = p + (size_t)i * nStride;
        const size_t k = (size_t)i;
        TakeCumulativeMinute(I32(r), I32(r + 4), i, m_Price.data(), m_Volume.data(), &m_nLastCumVolume, m_nFillPrice);
        m_dAmount += (double)m_Volume[k] * m_Price[k];
        m_Average[k] = m_nLastCumVolume ? RoundDiv(m_dAmount, m_nLastCumVolume) : m_nFillPrice;
        // Volume so far against the share of the reference day due by now, in percent. With N 241,
        // a reference of 2410000 and 150000 traded after 10 points, it is 241 * 150000 * 100 / (10
        // * 2410000) = 150. Multiplying first keeps the integer division from losing the fraction.
        m_VolRatio[k] = reference ? Clamp32((int64_t)N * m_nLastCumVolume * 100 / ((int64_t)(i + 1) * reference)) : 0;
        if (bBidAsk) {
            m_Buy[k] = I32(r + 8);
            m_Sell[k] = I32(r + 12);
        }
    }
    m_nCount = std::min(n, N);
}

void CStockMinChart::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    int length = 0;
    const BYTE* p = ReplyBytes(pNotify, pView, &length, false);
    if (!p) return;
    const WORD type = (WORD)I16(p);
    if (type >= 0x0B30 && type <= 0x0B3F) {
        // Marker lists are taken for stocks only and leave the series and load flags alone.
        if (IsFutures() || !TakeInfoMineList(p, length, m_Code.key, &m_InfoItems)) return;
        if (!m_InfoItems.empty() && m_nCount) Invalidate(pView);
        return;
    }
    if (ReplyBytes(pNotify, pView, &length, true) == nullptr || !FindInstrument(&m_Code, false)) return;
    // Leading minutes without a trade get this mark instead of a price, because the quote with the
    // reference may not have come yet.
    m_nFillPrice = MINUTE_NO_VALUE;
    m_nLoadFlags &= 0xF0;
    const int masked = type & 0x0FFF;
    const int declared = I16(p + 10);
    auto fitting = [&](int offset, int size) {
        // Never past the bytes received.
        return std::clamp(declared, 0, std::max(0, (length - offset) / size));
    };
    auto applyVolumeUnit = [&] {
        // The unit only sets divisors for display; the series keep the volumes as received. A unit
        // of 0 or less leaves the divisors as they were.
        if (m_nVolumeUnit <= 0) return;
        m_pVolumePane->m_nValueDivisor = m_pBuySellPane->m_nValueDivisor = m_nVolumeDivisor = m_nVolumeUnit;
        m_pVolumePane->m_nDecimals = m_pBuySellPane->m_nDecimals = 0;
    };
    if (IsFutures()) {
        // Futures replies need 9 in the third hex digit from the right and an odd type: 0x0901
        // passes, 0x0900 does not.
        if ((masked & 0xFF00) != 0x0900 || !(masked & 1)) return;
        const int n = fitting(12, kTickSize);
        if (n == 0) {
            ResetSeries(pView);
        } else {
            applyVolumeUnit();
            const time_t last = (time_t)(uint32_t)I32(p + 12 + (size_t)(n - 1) * kTickSize);
            // A last tick with so small a time is refused before the day could be shifted to fit
            // it.
            if (last < 1000000000) return;
            if (const time_t d = DayAlignment(m_Day, last)) {
                // Once the day has moved, the old points stand for other times, so the series are
                // emptied before the ticks go in.
                m_Day.Shift(d);
                AllocSeries();
                m_nCount = 0;
            }
            FoldTicks(p + 12, n, pView);
        }
    } else if (type == 0x401 || type == 0x403) {
        applyVolumeUnit();
        const int stride = type == 0x403 ? 16 : 8;
        TakeStockMinutes(p + 210, fitting(210, stride), stride, type == 0x403);
        m_nLoadFlags |= type == 0x403 ? GOT_MINUTES | GOT_BIDASK : GOT_MINUTES;
    } else if (type == 0x402) {
        // This reply brings only the buy and sell amounts, so the price and volume series stay as
        // they are.
        const int n = std::min(fitting(12, 8), m_Day.PointCount());
        for (int i = 0; i < n; ++i) {
            m_Buy[(size_t)i] = I32(p + 12 + 8 * i);
            m_Sell[(size_t)i] = I32(p + 16 + 8 * i);
        }
        m_nLoadFlags |= GOT_BIDASK;
    } else {
        return;
    }
    // Together with the zero stamp this makes Refresh take the next quote as the first: fill
    // values are replaced and the panes reload from point 0.
    m_nLoadFlags |= LOADED | FULL_REDRAW;
    m_nQuoteStamp = 0;
    Refresh(pView);
}

// ---- live quotes ----

void CStockMinChart::UpdateBook(int q, const int32_t* w) {
    // Sums the amounts of the quote's levels in 64 bits before clamping. The words are those of
    // the futures or the stock record, so w must come from the table that matches IsFutures.
    const size_t k = (size_t)q;
    const BYTE market = m_Code.key.market;
    if (IsFutures()) {
        const bool threeLevels = market >= 'P' && market <= 'S';
        m_Buy[k] = Clamp32((int64_t)w[12] + (threeLevels ? (int64_t)w[14] + w[16] : 0));
        m_Sell[k] = Clamp32((int64_t)w[18] + (threeLevels ? (int64_t)w[20] + w[22] : 0));
    } else {
        m_Buy[k] = Clamp32((int64_t)w[12] + w[14] + w[16] + w[24] + w[26]);
        m_Sell[k] = Clamp32((int64_t)w[18] + w[20] + w[22] + w[28] + w[30]);
    }
}

void CStockMinChart::Refresh(CBasePageView* pView) {
    if (!(m_nLoadFlags & LOADED)) return;
    // 1.
    const InstrumentRecord* pRecord = FindInstrument(&m_Code, false);
    if (!pRecord || m_Code.index < 0) return;
    m_nReference = GetInstrumentRefPrice(&m_Code);
    const int32_t* w = nullptr;
    if (IsFutures()) {
        if (m_Code.index < g_FuturesCount && g_FuturesQuotes) w = g_FuturesQuotes[m_Code.index].word;
    } else if (m_Code.index < g_StockCount && g_StockQuotes) {
        w = g_StockQuotes[m_Code.index].word;
    }
    if (!w) return;
    const int N = m_Day.PointCount();
    const bool oi = !m_OpenInterest.empty();
    // 2.
    const int16_t stamp = (int16_t)(w[QUOTE_STAMP] & 0xFFFF);
    const bool updated = ((w[QUOTE_STAMP] >> 16) & QUOTE_TRADED) != 0;
    const bool first = m_nQuoteStamp == 0;
    if (first) {
        // Without a stamp there is no quote yet; the stamp stays 0, so a later call still does the
        // first-time filling.
        if (stamp == 0) return;
        for (int i = 0; i < m_nCount; ++i) {
            const size_t k = (size_t)i;
            if (m_Price[k] == MINUTE_NO_VALUE) m_Price[k] = m_nReference;
            if (m_Average[k] == MINUTE_NO_VALUE) m_Average[k] = m_nReference;
            if (oi && m_OpenInterest[k] == MINUTE_NO_VALUE) m_OpenInterest[k] = w[QUOTE_PREV_OPEN_INTEREST];
        }
    } else if (!(m_nLoadFlags & FULL_REDRAW) && (stamp == m_nQuoteStamp || !updated)) {
        return;
    }
    m_nQuoteStamp = stamp;
    // Taken before points are appended: with 50 points it is 48, so both the last point, which may
    // change, and the one before it are handed over again.
    int firstChanged = (m_nLoadFlags & FULL_REDRAW) || m_nCount < 2 ? 0 : m_nCount - 2;
    // 3.
    int p = IsFutures() ? TimeToPoint((time_t)(uint32_t)w[QUOTE_TIME]) : w[QUOTE_TIME];
    if (p == -2 && IsFutures()) {
        const time_t t = (time_t)(uint32_t)w[QUOTE_TIME];
        time_t d = t - (m_Day.End() + 60 + 3600);
        if (d > 0) {
            // Rounds up to whole days, so that the day keeps its hours: 50000 seconds become 86400
            // and 90000 become 172800.
            d = (d + 86399) / 86400 * 86400;
            struct tm moved {}, today {};
            platform::LocalTime(m_Day.Start() + d + m_nDayStartOffset, &moved);
            platform::LocalTime(platform::Now() + m_nDayStartOffset, &today);
            // The day moves only if it lands on the current one. Both times get the day start
            // offset first, so a session that crosses midnight is compared by its own day. Only
            // the day of the month is compared.
            if (moved.tm_mday == today.tm_mday) {
                m_Day.Shift(d);
                AllocSeries();
                m_nCount = 0;
                m_nLastCumVolume = 0;
                m_dAmount = 0;
                p = TimeToPoint(t);
                firstChanged = 0;
            }
        }
    }
    // A quote outside the day adds no point, but the first one has just replaced the fill values,
    // so the panes still need them.
    if (p < 0 || p >= N) {
        if (first) ReloadPanes(0, w[QUOTE_HIGH], w[QUOTE_LOW], pView);
        return;
    }
    // 4.
    if (oi) m_OpenInterest[(size_t)p] = w[QUOTE_OPEN_INTEREST];
    const int32_t last = w[QUOTE_LAST_PRICE], cum = w[QUOTE_VOLUME];
    int q;
    if (p < m_nCount) {
        // 5.
        q = m_nCount - 1;
        if (last != 0) {
            // Only the volume beyond the known total is new: after 10000, a quote with 10250 adds
            // 250, valued at the last price. Using the whole total would count the history twice.
            const int64_t traded = (int64_t)cum - m_nLastCumVolume;
            m_Price[(size_t)q] = last;
            m_Volume[(size_t)q] = Clamp32(m_Volume[(size_t)q] + traded);
            m_dAmount += (double)last * (double)traded;
            m_nLastCumVolume = cum;
        }
    } else {
        // 6.
        if (m_nCount == 0) {
            if (oi) m_OpenInterest[0] = w[QUOTE_PREV_OPEN_INTEREST];
            // Point 0 must exist before the loop below, which copies from the point before.
            m_Price[0] = m_Average[0] = m_nReference;
            m_Volume[0] = m_Buy[0] = m_Sell[0] = 0;
            m_nCount = 1;
        }
        // Minutes without a quote repeat the previous point: with 50 points and p 53, points 50 to
        // 52 copy 49. All the volume since then goes to point 53.
        for (int i = m_nCount; i < p; ++i) {
            const size_t k = (size_t)i;
            if (oi) m_OpenInterest[k] = m_OpenInterest[k - 1];
            m_Price[k] = m_Price[k - 1];
            m_Average[k] = m_Average[k - 1];
            m_Volume[k] = m_Buy[k] = m_Sell[k] = 0;
        }
        const size_t k = (size_t)p;
        const int64_t traded = (int64_t)cum - m_nLastCumVolume;
        m_Volume[k] = Clamp32(traded);
        if (last != 0) {
            m_Price[k] = last;
            m_dAmount += (double)last * (double)traded;
            m_nLastCumVolume = cum;
        } else {
            // Without a last price the reference is shown and the totals stay as they are.
            m_Price[k] = m_nReference;
        }
        m_nCount = p + 1;
        q = p;
    }
    // 7.
    const size_t k = (size_t)q;
    m_Average[k] = m_nLastCumVolume ? RoundDiv(m_dAmount, m_nLastCumVolume) : m_nReference;
    UpdateBook(q, w);
    const int64_t R = IsFutures() ? 0 : pRecord->avgDailyVolume;
    m_VolRatio[k] = R ? Clamp32((int64_t)N * m_nLastCumVolume * 100 / ((int64_t)(q + 1) * R)) : 0;
    const BYTE market = m_Code.key.market;
    // For these markets a positive average in the quote replaces the computed one. The amount is
    // derived back from it, so later trades continue from the same average.
    if (IsFutures() && market < '4' && w[QUOTE_FUTURES_AVG_PRICE] > 0) {
        m_Average[(size_t)m_nCount - 1] = w[QUOTE_FUTURES_AVG_PRICE];
        m_dAmount = (double)w[QUOTE_FUTURES_AVG_PRICE] * (double)m_nLastCumVolume;
    }
    // 8.
    m_nLoadFlags &= (BYTE)~FULL_REDRAW;
    ReloadPanes(firstChanged, w[QUOTE_HIGH], w[QUOTE_LOW], pView);
    // The values under the cursor may just have changed, so the open data window is filled again.
    if (p == m_nCursorPoint && m_bCursorShown) FillDataWindow(pView, nullptr);
}

// ---- drawing and cursor ----

void CStockMinChart::Draw(CDC* pDC, const RECT* pClip) {
    DrawCursorLine(pDC);
    DrawTimeLabels(pDC, pClip, IsFutures());
    if (!IsFutures()) DrawMarkers(pDC, m_InfoItems);
    if (m_nLayoutMode != 48 && !m_rcLower.IsRectEmpty()) {
        const char* title = m_nLayoutMode == 49 ? "买卖力道" : m_nLayoutMode == 50 ? "量比指标" : nullptr;
        // Modes without a title draw nothing. The font, background mode and text colour are put
        // back so that later drawing on this DC is not affected.
        if (title) {
            CFont* pFont = GetFont(3);
            CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
            const int mode = pDC->SetBkMode(TRANSPARENT);
            const COLORREF old = pDC->SetTextColor(GetColor(21));
            pDC->TextOut(m_rcPosition.left + 2, m_rcLower.top, title, (int)std::strlen(title));
            pDC->SetTextColor(old);
            pDC->SetBkMode(mode);
            if (pOld) pDC->SelectObject(pOld);
        }
    }
}

void CStockMinChart::FillDataWindow(CBasePageView* pView, CDC* pDC) {
    if (!m_pDataWindow || m_nCursorPoint < 0 || m_nCursorPoint >= m_nCount) return;
    const size_t k = (size_t)m_nCursorPoint;
    int32_t r[10] {};
    r[0] = PointStamp(m_nCursorPoint);
    r[1] = m_Price[k];
    r[2] = m_Average[k];
    // The maximum guards against dividing by 0; with a divisor of 100, a volume of 12345 shows as
    // 123.
    r[6] = m_Volume[k] / std::max(1, m_nVolumeDivisor);
    if (IsFutures() && IsTradable()) {
        r[7] = m_OpenInterest.empty() ? 0 : m_OpenInterest[k];
        r[8] = m_nReference;
    }
    m_pDataWindow->FillValues(r, pView, pDC);
}

void CStockMinChart::SetCursorPoint(int nPoint, int y, CBasePageView* pView) {
    // Leaves early only if point and height are the same and the cursor's visibility already fits:
    // hidden for a negative point, shown otherwise.
    if (nPoint == m_nCursorPoint && y == m_nCursorY && (nPoint < 0) == !m_bCursorShown) return;
    m_nCursorY = y;
    CMinuteChart::SetCursorPoint(nPoint, y, pView);
    if (m_nLayoutMode == 49) m_pBuySellPane->SetReadout(nPoint, pView, nullptr);
    else if (m_nLayoutMode == 50) m_pRatioPane->SetReadout(nPoint, pView, nullptr);
    // Both labels are hidden first, so a negative point or a missing value leaves them off; they
    // are shown again only once placed.
    m_pTimeLabel->SetShown(0, pView);
    m_pValueLabel->SetShown(0, pView);
    if (nPoint < 0) return;
    if (y >= 0 && m_szCursorValue[0]) {
        CRect place(m_rcPosition.left, y, m_rcPosition.left + 63, y + 17);
        // Never over the data window: then just above it.
        if (m_pDataWindow && m_pDataWindow->IsShown()) {
            const CRect& window = m_pDataWindow->m_rcPosition;
            CRect both;
            // With the window's top at 200 the label moves to 179 through 198, clear of it.
            if (both.IntersectRect(&place, &window)) place.SetRect(place.left, window.top - 21, place.right, window.top - 2);
        }
        m_pValueLabel->m_rcPosition = place;
        m_pValueLabel->SetText(m_szCursorValue, pView);
        m_pValueLabel->SetShown(1, pView);
    }
    struct tm t {};
    platform::LocalTime(m_Day.PointTime(nPoint), &t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
    // The label is 90 wide and ends at the cursor. The minimum of 90 keeps its left edge at 0 or
    // more: a cursor at 40 gives 0 to 90.
    const int x = std::max(90, m_pStockPrice->GetPointX(nPoint));
    const CRect place(x - 90, m_rcPosition.bottom - 17, x, m_rcPosition.bottom);
    m_pTimeLabel->m_rcPosition = place;
    m_pTimeLabel->SetText(text, pView);
    m_pTimeLabel->SetShown(1, pView);
}

int CStockMinChart::OnMarkerMouseMove(int x, int y, CBasePageView* pView) {
    // Futures have no markers, so the mouse move is reported as 0.
    return IsFutures() ? 0 : MarkerMouseMove(x, y, pView, m_InfoItems);
}

void CStockMinChart::OnMarkerDblClk(int, int, CBasePageView* pView) {
    if (!IsFutures()) MarkerDblClk(pView, m_InfoItems);
}
