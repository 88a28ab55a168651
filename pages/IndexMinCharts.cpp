// The index trend chart, the market and lead chart and the small chart of the chart pages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/BasePageView.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SysControl.h"
#include "pages/MinuteCharts.h"
#include "platform/core/Clock.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNAMIC(CIndexMinChart, CMinuteChart)
IMPLEMENT_DYNAMIC(CMarketMinChart, CMinuteChart)
IMPLEMENT_DYNAMIC(CSmallMinChart, CMinuteChart)

namespace {

using namespace minute_chart;


// The cast drops the fraction toward zero. The lower bound is INT32_MIN + 1, so a result can be
// negated without overflow.
int32_t Clamp32(double v) { return (int32_t)std::clamp(v, (double)INT32_MIN + 1, (double)INT32_MAX); }


// The quote words of a stock, or null.
const int32_t* StockWords(const CodeItem& code) {
    // The result points into the live quote table, not at a copy.
    if (!IsStockKey(&code.key) || code.index < 0 || code.index >= g_StockCount || !g_StockQuotes) return nullptr;
    return g_StockQuotes[code.index].word;
}

// The stock's quote when it is new to the chart (its stamp moved, remembered in *pStamp) and
// traded at a point below nPoints; null otherwise. *pMinute is that point.
const int32_t* NewTradedQuote(const CodeItem& code, int nCount, int16_t* pStamp, int nPoints, int* pMinute) {
    const int32_t* w = StockWords(code);
    // With no points loaded the function returns before touching the stamp, so the same quote
    // still counts as new once a reply has filled the chart.
    if (!w || nCount == 0) return nullptr;
    const int16_t stamp = (int16_t)(w[QUOTE_STAMP] & 0xFFFF);
    if (stamp == *pStamp) return nullptr;
    *pStamp = stamp;
    // The word at QUOTE_STAMP holds the stamp in its low 16 bits and flags in the high ones. The
    // stamp is already remembered here, so an untraded quote is looked at once and then ignored
    // until it moves.
    if (!((w[QUOTE_STAMP] >> 16) & QUOTE_TRADED)) return nullptr;
    *pMinute = w[QUOTE_TIME];
    return *pMinute >= 0 && *pMinute < nPoints ? w : nullptr;
}

// The records of a minute reply that fit both the day and the bytes received.
int Fitting(int declared, int nLength, int offset, int size, int nPoints) {
    // With 100 bytes received, records from offset 20 and 12 bytes each, 80 / 12 leaves 6 whole
    // records, even if the reply declares 10. A negative count or a reply shorter than its header
    // gives 0.
    return std::clamp(declared, 0, std::min(nPoints, std::max(0, (nLength - offset) / size)));
}

// The lead line: the reference moved by hundredths of a percent, in integers so that whole
// results stay whole (a float product would lose a unit to truncation).
int32_t LeadValue(int32_t hundredths, int32_t reference) {
    // A reference of 100000 moved by 25 gives 100000 + 2500000 / 10000 = 100250. The product is
    // taken in 64 bits because 2000000 times 2000 would already overflow 32.
    return Clamp32((double)((int64_t)reference + (int64_t)reference * hundredths / 10000));
}

void DrawLowerTitle(CDC* pDC, const char* title, int x, int y) {
    CFont* pFont = GetFont(3);
    // Font, background mode and text colour are put back at the end, as the caller goes on drawing
    // with the same DC. Without font 3 the current font is used.
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int mode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF old = pDC->SetTextColor(GetColor(21));
    pDC->TextOut(x, y, title, (int)std::strlen(title));
    pDC->SetTextColor(old);
    pDC->SetBkMode(mode);
    if (pOld) pDC->SelectObject(pOld);
}

}  // namespace

// ---- index chart ----

CIndexMinChart::CIndexMinChart(const RECT& rect, CBasePageView* pView, const CodeItem& code, int nPageId)
    : CMinuteChart(rect) {
    // The panes start with empty rectangles; PlaceParts gives them their place.
    const CRect empty(0, 0, 0, 0);
    m_pIndexPrice = new CIndexPricePane(empty, kPriceMargins, TRUE);
    m_pPricePane = m_pIndexPrice;
    m_pVolumePane = new CVolumePane(empty, kLowerMargins);
    // The page fixes the lower pane for the chart's lifetime. m_nLower and the pane's class must
    // agree, since ReloadPanes casts the pane by m_nLower.
    switch (nPageId) {
    case 22: case 35:
        m_nLower = LOWER_LONG_SHORT;
        m_pLowerPane = new CLongShortPane(empty, kLowerMargins);
        break;
    case 23: case 36:
        m_nLower = LOWER_BUY_SELL;
        m_pLowerPane = new CBuySellPane(empty, kLowerMargins);
        break;
    default:
        m_nLower = LOWER_ADL;
        m_pLowerPane = new CAdlPane(empty, kLowerMargins);
        break;
    }
    m_pDataWindow = new CDrawDataWindow(CRect(0, 40, 0, 40));
    m_pQuoteStrip = new CDrawQuoteStrip(CRect(64, 0, 600, 16), 0);
    m_Parts = { m_pIndexPrice, m_pVolumePane, m_pLowerPane, nullptr, m_pDataWindow, m_pQuoteStrip };
    m_pDataWindow->Build(pView, 0);
    m_pQuoteStrip->BuildFromColumnSet(pView, nullptr);
    // Comes last because it sets divisors and point counts on all three panes and hands the code
    // to the strip and the data window.
    SetCode(code, pView);
}

WORD CIndexMinChart::RequestType() const {
    // The reply's record layout follows from this choice: OnLinkNotify accepts any type 0x6xx and
    // takes the record size from m_nLower, so a new pairing has to be made in both places.
    return m_nLower == LOWER_LONG_SHORT ? 0x601 : m_nLower == LOWER_BUY_SELL ? 0x603 : 0x602;
}

void CIndexMinChart::SetDayLayout(const CMinuteDay& day) {
    // The same day keeps its buffers; old values in them are hidden by SetCode, which sets
    // m_nCount to 0. Otherwise every series gets one slot per minute, at least one, and the panes
    // the same count. SetCode calls ReloadPanes afterwards, since assign may move the buffers.
    if (day == m_Day && !m_Price.empty()) return;
    m_Day = day;
    const size_t n = (size_t)std::max(1, m_Day.PointCount());
    for (auto* s : { &m_Price, &m_Volume, &m_Adl, &m_LongShort, &m_Buy, &m_Sell }) s->assign(n, 0);
    for (CDrawChartBase* p : { (CDrawChartBase*)m_pIndexPrice, (CDrawChartBase*)m_pVolumePane,
                               (CDrawChartBase*)m_pLowerPane })
        p->SetPointCount((int)n);
}

void CIndexMinChart::SetCode(const CodeItem& code, CBasePageView* pView) {
    // The lookup takes a pointer it may write through, so it runs on a copy: an unknown code
    // leaves the chart on its present instrument.
    CodeItem item = code;
    const InstrumentRecord* pRecord = FindInstrument(&item, false);
    if (!pRecord) return;
    m_Code = item;
    m_pQuoteStrip->SetCode(&m_Code, pView);
    m_pDataWindow->SetCodes(&m_Code, 1, pView);
    CMinuteDay day;
    if (StockMinuteDay(m_Code.key.market, &day)) SetDayLayout(day);
    m_pIndexPrice->m_nValueDivisor = GetStockPriceDivisor(m_Code.key.market);
    m_pIndexPrice->m_nDecimals = GetStockPriceDecimals(&m_Code.key);
    m_pVolumePane->m_nValueDivisor = m_pLowerPane->m_nValueDivisor = 1;
    m_pVolumePane->m_nDecimals = m_pLowerPane->m_nDecimals = 0;
    if (m_nLower == LOWER_BUY_SELL) m_pLowerPane->m_nValueDivisor = 100;
    m_nCursorPoint = -1;
    m_bCursorShown = 0;
    m_pDataWindow->SetShown(0, pView);
    // A count of 0 also keeps Refresh idle, because NewTradedQuote returns null until a reply has
    // supplied points. High and low start at the reference until then.
    m_nCount = 0;
    m_nLastCumVolume = 0;
    m_nQuoteStamp = 0;
    m_nReference = pRecord->refPrice;
    m_nHigh = m_nLow = m_nReference;
    ReloadPanes(0, m_nReference, m_nReference, pView);
    Invalidate(pView);
}

void CIndexMinChart::SetPaneRatios(float volumeRatio, float lowerRatio, CBasePageView* pView) {
    // -1 leaves that ratio as it is, so a caller can change one pane alone.
    if (volumeRatio != -1) m_fVolumeRatio = volumeRatio;
    if (lowerRatio != -1) m_fLowerRatio = lowerRatio;
    PlaceParts(pView);
}

void CIndexMinChart::PlaceParts(CBasePageView* pView) {
    const CRect chart = m_rcPosition;
    const int H = chart.Height();
    // The panes are stacked from the bottom up: 20 pixels stay free below, the lower and volume
    // panes take their share of the height, and the price pane gets the rest. It reaches 9 pixels
    // past the top of the volume pane: with volume.top at 200 its bottom is 209. The max keeps the
    // rectangle from turning over in a very low chart.
    const CRect lower = Band(chart, chart.bottom - 20, (int)std::lround(H * m_fLowerRatio));
    const CRect volume = Band(chart, lower.top - 1, (int)std::lround(H * m_fVolumeRatio));
    const CRect price(chart.left, chart.top, chart.right, std::max((int)chart.top, (int)volume.top - 1 + 10));
    m_pIndexPrice->MoveTo(&price, pView);
    m_pVolumePane->MoveTo(&volume, pView);
    m_pLowerPane->MoveTo(&lower, pView);
    PlaceQuoteStrip(price, pView);
}

int CIndexMinChart::CursorBottom() { return m_pLowerPane->m_rcPosition.bottom; }

// Hands each pane the count, the first changed point, the scale and its series. The pointer arrays
// live on the stack, so they are good only for the duration of each SetData call, while the series
// they point to are members. The volume pane receives the prices as a second series.
void CIndexMinChart::ReloadPanes(int nFirst, int32_t high, int32_t low, CBasePageView* pView) {
    const int32_t* price[] = { m_Price.data() };
    MinutePaneData p { m_nCount, nFirst, m_nReference, high, low, 1, price };
    m_pIndexPrice->SetData(&p, pView);
    const int32_t* volume[] = { m_Volume.data(), m_Price.data() };
    MinutePaneData v { m_nCount, nFirst, m_nReference, high, low, 2, volume };
    m_pVolumePane->SetData(&v, pView);
    if (m_nLower == LOWER_BUY_SELL) {
        const int32_t* bs[] = { m_Buy.data(), m_Sell.data() };
        MinutePaneData b { m_nCount, nFirst, m_nReference, high, low, 2, bs };
        // Valid because the constructor makes a CBuySellPane exactly when it sets LOWER_BUY_SELL.
        static_cast<CBuySellPane*>(m_pLowerPane)->SetData(&b, pView);
    } else {
        const int32_t* one[] = { m_nLower == LOWER_ADL ? m_Adl.data() : m_LongShort.data() };
        MinutePaneData l { m_nCount, nFirst, m_nReference, high, low, 1, one };
        m_pLowerPane->SetData(&l, pView);
    }
}

void CIndexMinChart::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    int length = 0;
    const BYTE* p = ReplyBytes(pNotify, pView, &length, true);
    // The header takes 20 bytes: the high is read at 10, the low at 14, the record count at 18,
    // and the records follow.
    if (!p || length < 20 || (I16(p) & 0xFF00) != 0x600 || !FindInstrument(&m_Code, false)) return;
    // Each record starts with price and cumulative volume in 8 bytes. After them come one 32-bit
    // value (12 bytes in all), 16-bit values of which two are read (14), or two 32-bit values
    // (16).
    const int size = m_nLower == LOWER_ADL ? 12 : m_nLower == LOWER_LONG_SHORT ? 14 : 16;
    const int n = Fitting(I16(p + 18), length, 20, size, m_Day.PointCount());
    // The reply starts again at the first minute, so the cumulative volume has to start at 0 as
    // well; its final value is what Refresh subtracts from the next quote.
    m_nLastCumVolume = 0;
    for (int i = 0; i < n; ++i) {
        const BYTE* r = p + 20 + (size_t)i * size;
        TakeCumulativeMinute(I32(r), I32(r + 4), i, m_Price.data(), m_Volume.data(), &m_nLastCumVolume, m_nReference);
        const size_t k = (size_t)i;
        if (m_nLower == LOWER_ADL) m_Adl[k] = I32(r + 8);
        else if (m_nLower == LOWER_LONG_SHORT) m_LongShort[k] = (int32_t)I16(r + 8) - I16(r + 10);
        else {
            m_Buy[k] = I32(r + 8);
            m_Sell[k] = I32(r + 12);
        }
    }
    m_nCount = n;
    m_nHigh = I32(p + 10);
    m_nLow = I32(p + 14);
    ReloadPanes(0, m_nHigh, m_nLow, pView);
}

// Fills all four lower series whatever the page shows, whereas a reply fills just those of
// m_nLower. The difference is taken in double because two 32-bit values can differ by more than 32
// bits hold.
void CIndexMinChart::TakeLower(int i, const int32_t* w) {
    const size_t k = (size_t)i;
    m_LongShort[k] = Clamp32((double)w[18] - w[19]);
    m_Buy[k] = w[14];
    m_Sell[k] = w[15];
    m_Adl[k] = w[16];
}

void CIndexMinChart::Refresh(CBasePageView* pView) {
    int m = 0;
    const int32_t* w = NewTradedQuote(m_Code, m_nCount, &m_nQuoteStamp, m_Day.PointCount(), &m);
    if (!w) return;
    const int oldCount = m_nCount;
    const int64_t cum = w[QUOTE_VOLUME];
    // The quote falls in a minute already present, which gains the volume traded since the last
    // quote. If that minute holds 200 and the cumulative volume went from 10000 to 10300, it
    // becomes 500.
    if (m < m_nCount) {
        m_Price[(size_t)m] = w[QUOTE_LAST_PRICE];
        m_Volume[(size_t)m] = Clamp32((double)m_Volume[(size_t)m] + (double)(cum - m_nLastCumVolume));
        TakeLower(m, w);
    } else {
        // Minutes without a quote are filled so that the line has no holes. With 50 points and a
        // quote at point 53, points 50 to 52 repeat the last price with no volume, 53 takes the
        // quote with all the volume since, and the count becomes 54. The long-short series has no
        // previous value carried on here; the gap takes the quote's own difference.
        for (int i = m_nCount; i < m; ++i) {
            const size_t k = (size_t)i;
            m_Price[k] = i > 0 ? m_Price[k - 1] : m_nReference;
            m_Volume[k] = 0;
            m_Adl[k] = i > 0 ? m_Adl[k - 1] : 0;
            m_Buy[k] = m_Sell[k] = 0;
            m_LongShort[k] = Clamp32((double)w[18] - w[19]);
        }
        m_Price[(size_t)m] = w[QUOTE_LAST_PRICE];
        m_Volume[(size_t)m] = Clamp32((double)(cum - m_nLastCumVolume));
        TakeLower(m, w);
        m_nCount = m + 1;
    }
    m_nLastCumVolume = cum;
    // Starts one point before the old end, so the piece joining the last old point to the new ones
    // is included.
    ReloadPanes(std::max(0, oldCount - 1), w[QUOTE_HIGH], w[QUOTE_LOW], pView);
    if (m == m_nCursorPoint && m_bCursorShown) FillDataWindow(pView, nullptr);
}

void CIndexMinChart::Draw(CDC* pDC, const RECT* pClip) {
    DrawCursorLine(pDC);
    DrawTimeLabels(pDC, pClip, false);
    // Indexed by m_nLower, so the order of the titles has to match the values of the LOWER_
    // constants.
    static const char* const kTitles[] = { "ＡＤＬ", "多空指标", "买卖力道" };
    DrawLowerTitle(pDC, kTitles[m_nLower], m_pIndexPrice->m_rcPosition.left + 2, m_pLowerPane->m_rcPosition.top);
}

void CIndexMinChart::FillDataWindow(CBasePageView* pView, CDC* pDC) {
    if (m_nCursorPoint < 0 || m_nCursorPoint >= m_nCount) return;
    // Just the slots for time, price and volume are set; the others stay 0.
    int32_t r[10] {};
    r[0] = PointStamp(m_nCursorPoint);
    r[1] = m_Price[(size_t)m_nCursorPoint];
    r[6] = m_Volume[(size_t)m_nCursorPoint];
    m_pDataWindow->FillValues(r, pView, pDC);
}

void CIndexMinChart::SetCursorPoint(int nPoint, int y, CBasePageView* pView) {
    // An unchanged point returns early, which spares a redraw for each mouse move within one
    // minute. A negative point has no readout.
    if (nPoint == m_nCursorPoint) return;
    CMinuteChart::SetCursorPoint(nPoint, y, pView);
    if (nPoint >= 0) m_pLowerPane->SetReadout(nPoint, pView, nullptr);
}

// ---- market and lead chart ----

CMarketMinChart::CMarketMinChart(const RECT& rect, float volumeRatio, const CodeItem& code, CBasePageView* pView)
    : CMinuteChart(rect), m_fVolumeRatio(volumeRatio) {
    const CRect empty(0, 0, 0, 0);
    m_pIndexPrice = new CIndexPricePane(empty, kPriceMargins, TRUE);
    m_pPricePane = m_pIndexPrice;
    m_pVolumePane = new CVolumePane(empty, kLowerMargins);
    m_pDataWindow = new CDrawDataWindow(CRect(0, 40, 0, 40));
    m_pQuoteStrip = new CDrawQuoteStrip(CRect(64, 0, 600, 16), 0);
    m_Parts = { m_pIndexPrice, m_pVolumePane, nullptr, m_pDataWindow, m_pQuoteStrip };
    m_pDataWindow->Build(pView, 0);
    m_pQuoteStrip->BuildFromColumnSet(pView, nullptr);
    m_Code = code;
    // A fixed day: 9:30 to 11:30 and 13:00 to 15:00 on the date of the market's category block.
    int date = 19980101;
    const InstrumentRecord* pRecord = FindInstrument(&m_Code, false);
    if (pRecord) {
        // The date is split over two 16-bit slots, low half first: 0xDF45 and 0x0130 make
        // 0x0130DF45, which is 19980101. That date is also the fallback when there is no record or
        // no category block.
        if (const MarketCategoryInfo* info = GetMarketCategoryTable(m_Code.key.market & 0x30))
            date = (int)(info->slot[0] | (uint32_t)info->slot[1] << 16);
        m_pQuoteStrip->SetCode(&m_Code, pView);
        m_pDataWindow->SetCodes(&m_Code, 1, pView);
        m_nReference = pRecord->refPrice;
    }
    struct tm t {};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    t.tm_hour = 9;
    t.tm_min = 30;
    const time_t morning = platform::MakeTime(&t);
    // Point 0 is 9:30 and point 120 is 11:30, so the morning has 121 points. The afternoon starts
    // 13 * 60 + 1 - 570 = 211 minutes after the opening, at 13:01, and its 120 points end with
    // point 240 at 15:00. The buffers, the panes, Fitting and Refresh all use this fixed count of
    // 241.
    m_Day.SetTwo(morning, 121, morning + (13 * 60 + 1 - 9 * 60 - 30) * 60, 241);
    for (auto* s : { &m_Price, &m_Volume }) s->assign(241, 0);
    m_pIndexPrice->SetPointCount(241);
    m_pVolumePane->SetPointCount(241);
    m_pIndexPrice->m_nValueDivisor = GetStockPriceDivisor(m_Code.key.market);
    m_pIndexPrice->m_nDecimals = GetStockPriceDecimals(&m_Code.key);
    m_pVolumePane->m_nValueDivisor = 1;
    m_pVolumePane->m_nDecimals = 0;
}

void CMarketMinChart::SetVolumeRatio(float ratio, CBasePageView* pView) {
    m_fVolumeRatio = ratio;
    PlaceParts(pView);
}

void CMarketMinChart::PlaceParts(CBasePageView* pView) {
    const CRect chart = m_rcPosition;
    const CRect volume = Band(chart, chart.bottom - 20, (int)std::lround(chart.Height() * m_fVolumeRatio));
    const CRect price(chart.left, chart.top, chart.right, std::max((int)chart.top, (int)volume.top - 1 + 10));
    m_pIndexPrice->MoveTo(&price, pView);
    m_pVolumePane->MoveTo(&volume, pView);
    PlaceQuoteStrip(price, pView);
}

// Sets the starting averages for a replay of the day. m_nReference must be current before the
// call, because it replaces a seed that is missing or not positive; with both averages at the
// reference their difference starts at 0.
void CMarketMinChart::ResetMacd(const InstrumentRecord* pRecord) {
    MacdState seed { 0, 0, 0 };
    if (IsStockKey(&pRecord->key) && g_StockIdFloats) {
        // Shenzhen ids follow the Shanghai ones.
        const int id = pRecord->id;
        const int entry = id + ((pRecord->key.market & 0xF0) == 0x10 ? 0 : g_StockIdCounts[0]);
        if (id >= 0 && entry < g_StockIdFloatCount) {
            const StockIdFloatRecord& f = g_StockIdFloats[entry];
            seed = MacdState { f.value[0], f.value[1], f.value[2] };
        }
    }
    if (seed.ema12 <= 0) seed.ema12 = m_nReference;
    if (seed.ema26 <= 0) seed.ema26 = m_nReference;
    m_Committed = m_Working = seed;
    // Below every point, so the first step at point 0 counts as a new minute.
    m_nMacdPoint = -1;
}

// m_Committed holds the state before the current minute and m_Working the state including it. A
// later point commits the working state; another price for the same point starts again from the
// committed one, so a minute counts once however many quotes it has. With ema12 at 1000, a price
// of 1013 gives 1002, and 1026 in the same minute gives 1004, not a step on from 1002.
int32_t CMarketMinChart::StepMinuteMacd(int32_t price, int nPoint) {
    if (nPoint > m_nMacdPoint) {
        m_Committed = m_Working;
        m_nMacdPoint = nPoint;
    } else {
        m_Working = m_Committed;
    }
    MacdState& s = m_Working;
    s.ema12 += (price - s.ema12) * 2 / 13;
    s.ema26 += (price - s.ema26) * 2 / 27;
    const double dif = s.ema12 - s.ema26;
    s.dea += (dif - s.dea) * 0.2;
    // The result is relative to the reference, which therefore must not be 0. A gap of 2 between
    // difference and dea at a reference of 1000 gives 200; the callers divide by 4 and store 50.
    if (m_nReference == 0) return 0;
    return Clamp32(std::trunc((s.ema12 - s.ema26 - s.dea) * 100000 / m_nReference));
}

void CMarketMinChart::ReloadPanes(int nFirst, int32_t high, int32_t low, CBasePageView* pView) {
    // An empty m_Lead or m_Macd means that the series does not exist. m_Macd is created only
    // together with m_Lead, so the number of series passed is 1, 2 or 3, and a null pointer stays
    // beyond that number.
    const bool lead = !m_Lead.empty();
    const int32_t* price[] = { m_Price.data(), lead ? m_Lead.data() : nullptr, m_Macd.empty() ? nullptr : m_Macd.data() };
    MinutePaneData p { m_nCount, nFirst, m_nReference, high, low, lead ? (m_Macd.empty() ? 2 : 3) : 1, price };
    m_pIndexPrice->SetData(&p, pView);
    const int32_t* volume[] = { m_Volume.data(), m_Price.data() };
    MinutePaneData v { m_nCount, nFirst, m_nReference, high, low, 2, volume };
    m_pVolumePane->SetData(&v, pView);
}

void CMarketMinChart::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    int length = 0;
    const BYTE* p = ReplyBytes(pNotify, pView, &length, false);
    if (!p) return;
    const WORD type = (WORD)I16(p);
    // Information lists share this entry with the minute replies. They are taken before the
    // stricter checks below and repaint the chart only when there are both markers and points to
    // show.
    if (type >= 0x0B30 && type <= 0x0B3F) {
        if (IsStockKey(&m_Code.key) && TakeInfoMineList(p, length, m_Code.key, &m_InfoItems) && !m_InfoItems.empty() &&
            m_nCount)
            Invalidate(pView);
        return;
    }
    const InstrumentRecord* pRecord = FindInstrument(&m_Code, false);
    if (!ReplyBytes(pNotify, pView, &length, true) || !pRecord || length < 20) return;
    if (type != 0x600 && type != 0x700) return;
    // The reference comes first, as ResetMacd and LeadValue depend on it. The reset is needed for
    // each reply, because the loop replays the day from point 0 and would otherwise build on the
    // state of the previous pass.
    m_nReference = pRecord->refPrice;
    ResetMacd(pRecord);
    const bool lead = type == 0x700;
    if (lead) {
        // Created by the first 0x700 reply; from then on Refresh and the data window carry the
        // extra series too. Without a usable starting average the MACD series is left out.
        if (m_Lead.empty()) m_Lead.assign(241, 0);
        if (m_Macd.empty() && m_Committed.ema12 != 0) m_Macd.assign(241, 0);
    }
    // Both layouts begin with price and cumulative volume; the 14-byte one has the lead value at
    // offset 8.
    const int size = lead ? 14 : 8;
    const int n = Fitting(I16(p + 18), length, 20, size, 241);
    m_nLastCumVolume = 0;
    int16_t previousLead = 0;
    for (int i = 0; i < n; ++i) {
        const BYTE* r = p + 20 + (size_t)i * size;
        TakeCumulativeMinute(I32(r), I32(r + 4), i, m_Price.data(), m_Volume.data(), &m_nLastCumVolume, m_nReference);
        if (!lead) continue;
        int16_t value = I16(r + 8);
        // A zero after the first minute counts as no value and repeats the previous one, so the
        // lead line does not drop back to the reference.
        if (value == 0 && i > 0) value = previousLead;
        previousLead = value;
        m_Lead[(size_t)i] = LeadValue(value, m_nReference);
        // Runs in minute order, after TakeCumulativeMinute has handled the price, and leaves the
        // working state at the last point, where Refresh continues.
        if (!m_Macd.empty()) m_Macd[(size_t)i] = Clamp32(std::trunc(StepMinuteMacd(m_Price[(size_t)i], i) / 4.0));
    }
    m_nCount = n;
    ReloadPanes(0, I32(p + 10), I32(p + 14), pView);
}

void CMarketMinChart::Refresh(CBasePageView* pView) {
    int m = 0;
    const int32_t* w = NewTradedQuote(m_Code, m_nCount, &m_nQuoteStamp, 241, &m);
    if (!w) return;
    const int oldCount = m_nCount;
    const int64_t cum = w[QUOTE_VOLUME];
    if (m < m_nCount) {
        m_Price[(size_t)m] = w[QUOTE_LAST_PRICE];
        m_Volume[(size_t)m] = Clamp32((double)m_Volume[(size_t)m] + (double)(cum - m_nLastCumVolume));
    } else {
        for (int i = m_nCount; i < m; ++i) {
            const size_t k = (size_t)i;
            m_Price[k] = i > 0 ? m_Price[k - 1] : m_nReference;
            m_Volume[k] = 0;
            // Over skipped minutes the lead line stays level while the MACD series shows 0;
            // StepMinuteMacd is not run for them.
            if (!m_Lead.empty()) m_Lead[k] = i > 0 ? m_Lead[k - 1] : m_nReference;
            if (!m_Macd.empty()) m_Macd[k] = 0;
        }
        m_Price[(size_t)m] = w[QUOTE_LAST_PRICE];
        m_Volume[(size_t)m] = Clamp32((double)(cum - m_nLastCumVolume));
        m_nCount = m + 1;
    }
    m_nLastCumVolume = cum;
    if (!m_Lead.empty()) m_Lead[(size_t)m] = LeadValue(w[17], m_nReference);
    // Reads the price stored just above, so it has to follow the update of point m.
    if (!m_Macd.empty()) m_Macd[(size_t)m] = Clamp32(std::trunc(StepMinuteMacd(m_Price[(size_t)m], m) / 4.0));
    ReloadPanes(std::max(0, oldCount - 1), w[QUOTE_HIGH], w[QUOTE_LOW], pView);
    if (m == m_nCursorPoint && m_bCursorShown) FillDataWindow(pView, nullptr);
}

void CMarketMinChart::Draw(CDC* pDC, const RECT* pClip) {
    DrawCursorLine(pDC);
    DrawTimeLabels(pDC, pClip, false);
    DrawMarkers(pDC, m_InfoItems);
}

void CMarketMinChart::FillDataWindow(CBasePageView* pView, CDC* pDC) {
    if (m_nCursorPoint < 0 || m_nCursorPoint >= m_nCount) return;
    const size_t k = (size_t)m_nCursorPoint;
    int32_t r[10] {};
    r[0] = PointStamp(m_nCursorPoint);
    r[1] = m_Price[k];
    // Slot 3 is the lead value, 0 when the chart has no lead series.
    r[3] = m_Lead.empty() ? 0 : m_Lead[k];
    r[6] = m_Volume[k];
    m_pDataWindow->FillValues(r, pView, pDC);
}

int CMarketMinChart::OnMarkerMouseMove(int x, int y, CBasePageView* pView) {
    return MarkerMouseMove(x, y, pView, m_InfoItems);
}

void CMarketMinChart::OnMarkerDblClk(int, int, CBasePageView* pView) { MarkerDblClk(pView, m_InfoItems); }

// ---- small chart ----

CSmallMinChart::CSmallMinChart(const RECT& rect, CBasePageView* pView, const CodeItem& code) : CMinuteChart(rect) {
    const CRect empty(0, 0, 0, 0);
    m_pStockPrice = new CStockPricePane(empty, CRect(45, 16, 1, 10), FALSE);
    m_pPricePane = m_pStockPrice;
    m_pVolumePane = new CVolumePane(empty, CRect(45, 0, 1, 0));
    m_Parts = { m_pStockPrice, m_pVolumePane, nullptr };
    CodeItem item = code;
    // SetCodes needs both panes to exist and takes a non-const code, hence the copy. MoveTo then
    // places the panes, which were made empty.
    SetCodes(&item, 1, pView);
    MoveTo(&rect, pView);
}

int CSmallMinChart::CategoryDate() const {
    const MarketCategoryInfo* info = GetMarketCategoryTable(m_Code.key.market);
    return info ? (int)(info->slot[0] | (uint32_t)info->slot[1] << 16) : 0;
}

void CSmallMinChart::SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) {
    // Cleared before anything can return, so Refresh leaves the chart alone until a minute reply
    // for the new code arrives. Just the first code is used.
    m_bLoaded = 0;
    m_nQuoteStamp = 0;
    if (!pCodes || nCount <= 0) return;
    m_Code = pCodes[0];
    m_nPriceDivisor = IsStockKey(&m_Code.key) ? GetStockPriceDivisor(m_Code.key.market) : 1;
    const InstrumentRecord* pRecord = FindInstrument(&m_Code, false);
    if (!pRecord) return;
    m_nVolumeUnit = pRecord->volumeUnit;
    m_nReference = pRecord->refPrice;
    m_nShownDate = CategoryDate();
    int16_t decimals = 2;
    if (IsStockKey(&m_Code.key)) {
        decimals = (int16_t)GetStockPriceDecimals(&m_Code.key);
    } else {
        BYTE type = 0;
        // Instruments that are not stocks get divisor and decimals together from this call,
        // replacing the defaults set above.
        m_nPriceDivisor = GetPriceFormatByCode(&m_Code.key, &decimals, &type);
    }
    m_pStockPrice->m_nValueDivisor = m_nPriceDivisor;
    m_pStockPrice->m_nDecimals = decimals;
    CMinuteDay day;
    // Without a trading day of its own the instrument gets 241 points, 121 of them before the
    // break, so the buffers and panes still have a size.
    if (!StockMinuteDay(m_Code.key.market, &day)) day.SetTwo(0, 121, 13 * 3600, 241);
    m_Day = day;
    const size_t n = (size_t)std::max(1, m_Day.PointCount());
    for (auto* s : { &m_Price, &m_Volume, &m_Average }) s->assign(n, 0);
    m_pStockPrice->SetPointCount((int)n);
    m_pVolumePane->SetPointCount((int)n);
    m_nCount = 0;
    m_nLastCumVolume = 0;
    m_dAmount = 0;
    ReloadPanes(0, m_nReference, m_nReference, m_nReference, pView);
    Invalidate(pView);
}

int CSmallMinChart::MoveTo(const RECT* pRect, CBasePageView* pView) {
    m_rcPosition = *pRect;
    m_rcPosition.NormalizeRect();
    const CRect chart = m_rcPosition;
    CRect price, volume;
    // An empty rectangle leaves both pane rectangles empty too. Otherwise the volume pane takes 40
    // percent of the height and the price pane the rest, overlapping it by 9 pixels.
    if (!chart.IsRectEmpty()) {
        volume = Band(chart, chart.bottom - 1, (int)std::lround(chart.Height() * 0.4));
        price.SetRect(chart.left, chart.top, chart.right, std::max((int)chart.top, (int)volume.top - 1 + 10));
    }
    m_pStockPrice->MoveTo(&price, pView);
    m_pVolumePane->MoveTo(&volume, pView);
    Invalidate(pView);
    return 1;
}

// The reference is a parameter and not taken from m_nReference, because a 0x0F00 reply brings the
// reference of its own day.
void CSmallMinChart::ReloadPanes(int nFirst, int32_t reference, int32_t high, int32_t low, CBasePageView* pView) {
    const int32_t* price[] = { m_Price.data(), m_Average.data() };
    MinutePaneData p { m_nCount, nFirst, reference, high, low, 2, price };
    m_pStockPrice->SetData(&p, pView);
    const int32_t* volume[] = { m_Volume.data(), m_Price.data() };
    MinutePaneData v { m_nCount, nFirst, reference, high, low, 2, volume };
    m_pVolumePane->SetData(&v, pView);
}

// Rebuilds price, volume and average from 8-byte records. The average is the amount so far over
// the volume so far, rounded: 100 at 1000 and 300 at 1005 make 401500 / 400 = 1003.75, stored as
// 1004. While nothing has traded it is the reference.
void CSmallMinChart::TakeMinutes(const BYTE* r, int n, int32_t point0) {
    m_nLastCumVolume = 0;
    m_dAmount = 0;
    for (int i = 0; i < n; ++i) {
        TakeCumulativeMinute(I32(r + 8 * (size_t)i), I32(r + 8 * (size_t)i + 4), i, m_Price.data(), m_Volume.data(),
                             &m_nLastCumVolume, point0);
        const size_t k = (size_t)i;
        m_dAmount += (double)m_Volume[k] * m_Price[k];
        m_Average[k] = m_nLastCumVolume ? Clamp32(std::floor(m_dAmount / (double)m_nLastCumVolume + 0.5)) : m_nReference;
    }
    m_nCount = n;
}

void CSmallMinChart::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    int length = 0;
    const BYTE* p = ReplyBytes(pNotify, pView, &length, true);
    if (!p || !FindInstrument(&m_Code, false)) return;
    const WORD type = (WORD)I16(p);
    m_nReference = GetInstrumentRefPrice(&m_Code);
    const int N = m_Day.PointCount();
    if ((type & 3) == 3) {
        const int ticks = std::max<int>(0, I16(p + 10));
        // The minutes lie behind a variable number of 28-byte ticks. With 10 ticks B is 12 + 280 =
        // 292, the minute count is read at 300 and the records start at 500. The length check
        // makes sure the count itself was received.
        const int64_t B = 12 + 28 * (int64_t)ticks;
        if (B + 10 > length) return;
        const int n = Fitting(I16(p + B + 8), length, (int)B + 208, 8, N);
        if (m_nVolumeUnit > 0) {
            m_pVolumePane->m_nValueDivisor = m_nVolumeUnit;
            m_pVolumePane->m_nDecimals = 0;
        }
        TakeMinutes(p + B + 208, n, m_nReference);
        // Loaded and with stamp 0, the chart lets the Refresh below treat the present quote as the
        // first one. That call also replaces the flat high and low passed to ReloadPanes by those
        // of the quote.
        m_bLoaded = 1;
        m_nQuoteStamp = 0;
        ReloadPanes(0, m_nReference, m_nReference, m_nReference, pView);
        Refresh(pView);
    } else if (type == 0x0F00 && length >= 20) {
        const int n = Fitting(I16(p + 18), length, 20, 20, N);
        // Set to the reply's day, this stops Refresh from mixing live quotes into the minutes of
        // another date.
        m_nShownDate = I32(p + 10);
        const int32_t dayReference = I32(p + 14);
        // Cleared because this day may have fewer minutes than the one shown before.
        std::fill(m_Price.begin(), m_Price.end(), 0);
        std::fill(m_Volume.begin(), m_Volume.end(), 0);
        std::fill(m_Average.begin(), m_Average.end(), 0);
        // Twenty-byte records: the minute's first eight bytes are read as the others'.
        std::vector<BYTE> packed((size_t)n * 8);
        // Repacked to 8-byte records so that TakeMinutes can serve both reply types.
        for (int i = 0; i < n; ++i) std::memcpy(packed.data() + 8 * (size_t)i, p + 20 + 20 * (size_t)i, 8);
        TakeMinutes(packed.data(), n, m_nReference);
        ReloadPanes(0, dayReference, 0, 0, pView);
        Invalidate(pView);
    }
}

void CSmallMinChart::Refresh(CBasePageView* pView) {
    // Live quotes belong only to the current day of the category, and only on top of a loaded
    // minute reply.
    if (!m_bLoaded || m_nShownDate != CategoryDate()) return;
    const int32_t* w = nullptr;
    if (IsStockKey(&m_Code.key)) w = StockWords(m_Code);
    else if (m_Code.index >= 0 && m_Code.index < g_FuturesCount && g_FuturesQuotes) w = g_FuturesQuotes[m_Code.index].word;
    if (!w) return;
    m_nReference = GetInstrumentRefPrice(&m_Code);
    const int16_t stamp = (int16_t)(w[QUOTE_STAMP] & 0xFFFF);
    if (stamp == m_nQuoteStamp) return;
    // A stamp of 0 means no quote has been taken since the reply. That first quote is used even
    // without the traded flag; later ones need it.
    const bool first = m_nQuoteStamp == 0;
    if (!first && !((w[QUOTE_STAMP] >> 16) & QUOTE_TRADED)) return;
    if (first) {
        if (stamp == 0) return;
        for (int i = 0; i < m_nCount; ++i) {
            // Points without a value are drawn at the reference; doing this once, with the first
            // quote, is enough for the points the reply brought.
            if (m_Price[(size_t)i] == MINUTE_NO_VALUE) m_Price[(size_t)i] = m_nReference;
            if (m_Average[(size_t)i] == MINUTE_NO_VALUE) m_Average[(size_t)i] = m_nReference;
        }
    }
    m_nQuoteStamp = stamp;
    const int m = w[QUOTE_TIME];
    if (m < 0 || m >= m_Day.PointCount()) return;
    const int oldCount = m_nCount;
    // A quote for a minute already covered updates the last point, not point m as the larger
    // charts do. Only a later minute adds points.
    int q = m_nCount - 1;
    if (m >= m_nCount) {
        // Starts at 1 because each point copies the one before it.
        for (int i = std::max(1, m_nCount); i < m; ++i) {
            m_Price[(size_t)i] = m_Price[(size_t)i - 1];
            m_Average[(size_t)i] = m_Average[(size_t)i - 1];
            m_Volume[(size_t)i] = 0;
        }
        q = m;
        m_Volume[(size_t)q] = 0;
        m_nCount = m + 1;
    }
    if (q < 0) return;
    const size_t k = (size_t)q;
    // A last price of 0 leaves price, volume and the remembered cumulative volume alone, so the
    // volume is not lost but counted with the next priced quote.
    if (w[QUOTE_LAST_PRICE] != 0) {
        m_Price[k] = w[QUOTE_LAST_PRICE];
        m_Volume[k] = Clamp32((double)m_Volume[k] + (double)w[QUOTE_VOLUME] - (double)m_nLastCumVolume);
        m_nLastCumVolume = w[QUOTE_VOLUME];
    }
    // The amount is in ten thousands: divisor x amount x 100 over the volume in lots.
    m_Average[k] = m_nLastCumVolume
                       ? Clamp32(std::floor((double)m_nPriceDivisor * w[QUOTE_AMOUNT] * 100 / (double)m_nLastCumVolume + 0.5))
                       : m_nReference;
    // The first quote may have replaced values anywhere, so all points are reloaded; later ones
    // start at the last old point.
    ReloadPanes(first ? 0 : std::max(0, oldCount - 1), m_nReference, w[QUOTE_HIGH], w[QUOTE_LOW], pView);
}

void CSmallMinChart::Draw(CDC* pDC, const RECT* pClip) {
    UNUSED_ALWAYS(pClip);
    // A date of 0, from a category without a block, draws nothing.
    if (!m_nShownDate) return;
    char text[16];
    std::snprintf(text, sizeof text, "%08ld", (long)m_nShownDate);
    CFont* pFont = GetFont(22);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int mode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF old = pDC->SetTextColor(GetColor(20));
    CRect r(m_rcPosition.left, m_rcPosition.top + 2, m_rcPosition.right - 5, m_rcPosition.top + 20);
    pDC->DrawText(text, (int)std::strlen(text), r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SetTextColor(old);
    pDC->SetBkMode(mode);
    if (pOld) pDC->SelectObject(pOld);
}

int CSmallMinChart::HitTest(int, int, CBasePageView* pView, UINT nFlags) {
    // Posted and not sent, so the toggle runs after this method has returned. The result is 0
    // whether or not the command was posted.
    if ((nFlags & 0xFF) && pView && pView->GetSafeHwnd()) pView->PostMessage(WM_COMMAND, ID_TOGGLE_SMALL_CHART, 0);
    return 0;
}
