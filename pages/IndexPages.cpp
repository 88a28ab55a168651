/*
 * Feeds two index charts, first from one history reply each and then from live quotes.
 * OnInitialUpdate builds the panes, looks up both instruments, sizes the series through
 * ResetCharts and asks for both histories with RequestData. OnLinkNotify replaces a chart's series
 * when its reply comes, and OnQuotesUpdated extends it from then on, passing over a chart that has
 * no points yet. Both handlers share filled, runningVolume and stamp in the Chart and hand the
 * series to the panes through LoadPanes. If either index record is missing, m_bBoth is 0 and no
 * chart gets data.
 */
#include "pages/IndexPages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/DrawQuoteStrip.h"
#include "link/VmTcp.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/RequestHeader.h"
#include "market/Utilities.h"

IMPLEMENT_DYNCREATE(CBigMainIndexPageView, CBasePageView)

BEGIN_MESSAGE_MAP(CBigMainIndexPageView, CBasePageView)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CBigMainIndexPageView::OnLinkNotify)
    ON_MESSAGE(WM_QUOTES_UPDATED, &CBigMainIndexPageView::OnQuotesUpdated)
END_MESSAGE_MAP()

namespace {

// Copies the bytes because a value inside a reply need not lie on a four-byte boundary.
int32_t IndexI32(const BYTE* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}


// Trading minutes of the index's market category.
int CategoryMinutes(BYTE market) {
    const MarketCategoryInfo* info = GetMarketCategoryTable(market);
    if (!info) return 0;
    // The low four bits pick the category, and 6 or more falls back to category 0. Each category
    // has ten slots: market 0x12 gives c = 2 and reads slot 20 + MCI_MINUTES.
    int c = market & 0x0F;
    if (c >= 6) c = 0;
    return std::max(0, (int)info->slot[10 * c + MCI_MINUTES]);
}

}  // namespace

void CBigMainIndexPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    // The first price pane marks the page as built, so a second call does not add the panes again.
    if (m_Charts[0].pPrice) return;
    for (Chart& c : m_Charts) {
        c.pPrice = new CIndexPricePane(CRect(0, 0, 0, 0), CRect(70, 10, 60, 10), TRUE);
        c.pVolume = new CVolumePane(CRect(0, 0, 0, 0), CRect(70, 0, 60, 0));
        AddDrawObject(c.pPrice);
        AddDrawObject(c.pVolume);
    }
    const InstrumentRecord* pSh = GetMarketIndexRecord(0x10);
    const InstrumentRecord* pSz = GetMarketIndexRecord(0x20);
    m_bBoth = pSh && pSz ? 1 : 0;
    if (m_bBoth) {
        const InstrumentRecord* records[2] = { pSh, pSz };
        for (int i = 0; i < 2; ++i) {
            m_Indexes[i] = *records[i];
            m_Codes[i] = CodeItem {};
            m_Codes[i].key = records[i]->key;
            // Stays -1 unless the lookup sets it; OnQuotesUpdated passes over a negative index.
            int index = -1;
            LookupInstrument(&records[i]->key, &index);
            m_Codes[i].index = (int16_t)index;
            auto* pStrip = new CDrawQuoteStrip(CRect(190, 0, 400, 16), 0);
            pStrip->BuildFromColumnSet(this, nullptr);
            AddDrawObject(pStrip);
            pStrip->SetCode(&m_Codes[i], this);
            m_Charts[i].pStrip = pStrip;
        }
    }
    // Two columns in one row: pane 0 takes 50 percent and pane 1 the rest. Layout uses the pane
    // numbers as chart numbers.
    PaneRecord columns[2] {}, rows[1] {};
    columns[0].flags = PANE_PERCENT | 50;
    columns[1].flags = PANE_FILL;
    rows[0].flags = PANE_FILL;
    PaneSpan spans[2] {};
    spans[1].column = 1;
    SetPaneLayout(2, 1, columns, rows, spans);
    // The series need their size before a reply comes, since OnLinkNotify cuts it to c.points.
    ResetCharts();
    m_strTitle = "上证深证走势";
    UpdateFrameTitle();
    RequestData();
}

void CBigMainIndexPageView::ResetCharts() {
    if (!m_bBoth) return;
    for (int i = 0; i < 2; ++i) {
        Chart& c = m_Charts[i];
        const BYTE market = m_Indexes[i].key.market;
        c.reference = m_Indexes[i].refPrice;
        c.pPrice->m_nValueDivisor = GetStockPriceDivisor(market);
        c.pPrice->m_nDecimals = GetStockPriceDecimalsByType(market);
        // One point more than the minutes, so that both ends of the day have one: 240 minutes give
        // points 0 to 240.
        const int points = CategoryMinutes(market) + 1;
        if (points != c.points || c.price.empty()) {
            c.points = points;
            c.price.assign((size_t)points, 0);
            c.volume.assign((size_t)points, 0);
        }
        c.pPrice->SetPointCount(points);
        c.pVolume->SetPointCount(points);
        // With filled at 0, values left from an earlier series count for nothing, so the vectors
        // are reassigned only when their size changes.
        c.filled = 0;
        c.runningVolume = 0;
        c.stamp = 0;
        LoadPanes(i, 0, 0, 0);
    }
    Redraw();
}

void CBigMainIndexPageView::LoadPanes(int i, int nFirst, int32_t high, int32_t low) {
    Chart& c = m_Charts[i];
    const int32_t* price[] = { c.price.data() };
    const MinutePaneData p { c.filled, nFirst, c.reference, high, low, 1, price };
    c.pPrice->SetData(&p, this);
    const int32_t* volume[] = { c.volume.data(), c.price.data() };
    const MinutePaneData v { c.filled, nFirst, c.reference, high, low, 2, volume };
    c.pVolume->SetData(&v, this);
}

void CBigMainIndexPageView::RequestData() {
    if (!m_bBoth) return;
    // 12 bytes of header and two keys of 7 bytes make 26.
    BYTE request[26] = {};
    RequestHeader header {};
    header.type = 0x0D00;
    header.seq = NextRequestSeq();
    header.count = 2;
    std::memcpy(request, &header, sizeof header);
    std::memcpy(request + 12, &m_Codes[0].key, 7);
    std::memcpy(request + 19, &m_Codes[1].key, 7);
    SendRequest(request, sizeof request);
}

int CBigMainIndexPageView::Layout() {
    if (m_Grid.IsEmpty() || !m_Charts[0].pPrice) return 1;
    for (int i = 0; i < 2; ++i) {
        Chart& c = m_Charts[i];
        CRect R;
        GetPaneRect(i, 0, R);
        const CRect A(R.left, R.top + kStripHeight, R.right - 5, R.bottom - 5);
        CRect price, volume;
        if (A.Height() >= 10) {
            // The price pane gets about three fifths of the height, and the two panes overlap by
            // 10 pixels. With A from 30 to 630, s is 30 + 10 + 354 = 394, so price runs from 30 to
            // 404 and volume from 394 to 630.
            const int s = A.top + 10 + (int)std::lround(0.6 * (A.Height() - 10));
            price = CRect(A.left, A.top, A.right, s + 10);
            volume = CRect(A.left, s, A.right, A.bottom);
        }
        c.pPrice->MoveTo(&price, this);
        c.pVolume->MoveTo(&volume, this);
        if (c.pStrip) {
            const CRect strip(R.left + kStripInset, R.top + 5, R.right - kStripInset, R.top + 29);
            c.pStrip->MoveTo(&strip, this);
        }
    }
    Redraw();
    return 1;
}

LRESULT CBigMainIndexPageView::OnLinkNotify(WPARAM wParam, LPARAM lParam) {
    CBasePageView::OnLinkNotify(wParam, lParam);
    const RequestHeader* pHeader = MatchReply(reinterpret_cast<const VMNotify*>(lParam), 0x0D00);
    if (!pHeader || !m_bBoth) return 0;
    const auto* pData = reinterpret_cast<const VMNotifyData*>(lParam);
    const BYTE* p = pData->data;
    const int length = pData->total;
    // The fixed part has the chart number at 10 and the point count at 12; points of eight bytes
    // follow from 14. The stated count is not enough by itself: a reply of 94 bytes has room for
    // 10 points at most.
    if (length < 14) return 0;
    int16_t number, n;
    std::memcpy(&number, p + 10, 2);
    std::memcpy(&n, p + 12, 2);
    if (number != 0 && number != 1) return 0;
    Chart& c = m_Charts[number];
    // The points that came, within the day.
    const int count = std::clamp<int>(n, 0, std::min(c.points, (length - 14) / 8));
    if (m_Indexes[number].volumeUnit > 0) {
        c.pVolume->m_nValueDivisor = m_Indexes[number].volumeUnit;
        c.pVolume->m_nDecimals = 0;
    }
    // The reply carries running totals, while the chart wants volume per minute. Totals of 100, 0
    // and 250 give 100, 0 and 150: a total of 0 adds nothing and leaves runningVolume alone.
    c.runningVolume = 0;
    for (int k = 0; k < count; ++k) {
        const int32_t value = IndexI32(p + 14 + 8 * k), cumulative = IndexI32(p + 18 + 8 * k);
        int32_t increment = 0;
        if (cumulative != 0) {
            increment = Clamp32((int64_t)cumulative - c.runningVolume);
            c.runningVolume = cumulative;
        }
        const size_t i = (size_t)k;
        // A point with neither price nor volume growth repeats the price before it, or the
        // reference at the first point, so the line does not drop to 0.
        c.price[i] = value != 0 || increment != 0 ? value : k > 0 ? c.price[i - 1] : c.reference;
        c.volume[i] = increment;
    }
    c.filled = count;
    // Forgets the last quote's stamp, so that the same quote can be applied again on top of the
    // new series. Its volume is not counted twice, because runningVolume now comes from the reply.
    c.stamp = 0;
    LoadPanes(number, 0, 0, 0);
    for (const Chart& each : m_Charts)
        if (each.pStrip) InvalidateObject(each.pStrip);
    return 0;
}

LRESULT CBigMainIndexPageView::OnQuotesUpdated(WPARAM wParam, LPARAM lParam) {
    CBasePageView::OnQuotesUpdated(wParam, lParam);
    if (!m_bBoth || !g_StockQuotes) return 0;
    // Each index follows its own quote: an unchanged one does not hold the other back.
    for (int i = 0; i < 2; ++i) {
        Chart& c = m_Charts[i];
        const int index = m_Codes[i].index;
        // Live quotes wait until a reply has filled the series; otherwise the gap loop below would
        // draw a flat line from the start of the day.
        if (index < 0 || index >= g_StockCount || c.filled == 0) continue;
        const int32_t* w = g_StockQuotes[index].word;
        // The low 16 bits are the stamp and the high 16 bits are flags. An equal stamp means this
        // quote has already been worked in.
        const int16_t stamp = (int16_t)(w[QUOTE_STAMP] & 0xFFFF);
        if (stamp == c.stamp || !((w[QUOTE_STAMP] >> 16) & QUOTE_TRADED)) continue;
        const int m = w[QUOTE_TIME];
        if (m < 0 || m >= c.points) continue;
        c.stamp = stamp;
        const int before = c.filled;
        // The quote also carries a running total: with 1000 counted so far and 1200 in the quote,
        // 200 goes to minute m.
        const int32_t growth = Clamp32((int64_t)w[QUOTE_VOLUME] - c.runningVolume);
        if (m < c.filled) {
            c.price[(size_t)m] = w[QUOTE_LAST_PRICE];
            c.volume[(size_t)m] = Clamp32((int64_t)c.volume[(size_t)m] + growth);
        } else {
            // Minutes without a quote repeat the last price with no volume. With filled at 5 and m
            // at 7, points 5 and 6 copy point 4, point 7 takes the quote and filled becomes 8.
            for (int k = c.filled; k < m; ++k) {
                c.price[(size_t)k] = k > 0 ? c.price[(size_t)k - 1] : c.reference;
                c.volume[(size_t)k] = 0;
            }
            c.price[(size_t)m] = w[QUOTE_LAST_PRICE];
            c.volume[(size_t)m] = growth;
            c.filled = m + 1;
        }
        c.runningVolume = w[QUOTE_VOLUME];
        LoadPanes(i, std::max(0, before - 1), w[QUOTE_HIGH], w[QUOTE_LOW]);
    }
    return 0;
}
