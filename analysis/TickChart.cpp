/*
 * Keeps and shows the single trades of one instrument. Older trades arrive in reply packets, which
 * are matched to the chart's request, parsed and put in front of the held ones, while Refresh
 * appends at most one new trade per call from the live quote tables. Both ways end in ShowTicks,
 * which hands the whole list to the panes as bars. The running volume joins the two: a reply or
 * the first quote seeds it, and later quotes normally count as trades only when their volume
 * exceeds it. The selected tick is moved along with insertions so that it stays on the same trade.
 */
#include "analysis/TickChart.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "analysis/ChartDataDialogs.h"
#include "analysis/ChartLayouts.h"
#include "analysis/ChartPane.h"
#include "analysis/GdiScope.h"
#include "framework/BasePageView.h"
#include "framework/DrawDataWindow.h"
#include "framework/DrawQuoteStrip.h"
#include "framework/DrawTitle.h"
#include "framework/FrameServices.h"
#include "link/VmTcp.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

// The change is stored as three bytes, lowest first, in two's complement. Bit 23 is the sign, so
// FF FF FF reads 0xFFFFFF - 0x1000000 = -1.
int32_t GetTickOiChange(const ChartTick& tick) {
    const int32_t raw = tick.oiChange[0] | (tick.oiChange[1] << 8) | (tick.oiChange[2] << 16);
    return raw & 0x800000 ? raw - 0x1000000 : raw;
}

// Clamped to what three bytes can hold. Without that, 0x800000 would be read back as -0x800000.
void SetTickOiChange(ChartTick& tick, int32_t change) {
    const int32_t v = std::clamp(change, -0x800000, 0x7FFFFF);
    tick.oiChange[0] = (BYTE)(v & 0xFF);
    tick.oiChange[1] = (BYTE)((v >> 8) & 0xFF);
    tick.oiChange[2] = (BYTE)((v >> 16) & 0xFF);
}

bool ParseTickReply(const BYTE* data, size_t size, std::vector<ChartTick>* pTicks, int32_t* pRunningVolume) {
    if (!data || size < TICK_REPLY_HEADER || !pTicks) return false;
    uint16_t type;
    std::memcpy(&type, data, 2);
    type &= 0x0FFF;
    // After the top four bits are dropped, the type's high byte must be 9. The low bits are flags,
    // tested below and in TakeTickReply.
    if (((type >> 8) & 0x0F) != 9) return false;
    int16_t count;
    std::memcpy(&count, data + 10, 2);
    // The packet's count is checked against the bytes present before anything is resized, so a
    // refused packet leaves pTicks as it was.
    if (count < 0 || (size - TICK_REPLY_HEADER) / sizeof(ChartTick) < (size_t)count) return false;
    const BYTE* p = data + TICK_REPLY_HEADER;
    pTicks->resize((size_t)count);
    for (int i = 0; i < count; ++i, p += sizeof(ChartTick)) {
        ChartTick& tick = (*pTicks)[(size_t)i];
        std::memcpy(&tick, p, sizeof tick);
        // The reply's change is 16 bits; byte 14 is not part of it.
        int16_t change;
        std::memcpy(&change, p + 12, 2);
        SetTickOiChange(tick, change);
        // Volumes are counts: the volume pane ranges up from 0.
        tick.volume = std::max(0, (int32_t)tick.volume);
        tick.dayVolume = std::max(0, (int32_t)tick.dayVolume);
    }
    const size_t after = TICK_REPLY_HEADER + (size_t)count * sizeof(ChartTick);
    // Bit 0 announces a 4-byte running volume right after the ticks. Without the bit or the bytes,
    // the caller's value stays, and TakeTickReply relies on that to see whether one came.
    if ((type & 1) && pRunningVolume && size >= after + 4) std::memcpy(pRunningVolume, data + after, 4);
    // A last tick earlier than the one before it is dropped: times 100, 101, 99 leave two ticks.
    // Replies of one or two ticks are left alone.
    if (count > 2 && (*pTicks)[(size_t)count - 1].time < (*pTicks)[(size_t)count - 2].time) pTicks->pop_back();
    return true;
}

int InsertTicks(std::vector<ChartTick>& ticks, const ChartTick* pOlder, int n, bool bStock, int16_t nVolumeUnit,
                int* pSelected) {
    if (!pOlder || n <= 0) return 0;
    if (!ticks.empty()) {
        // Trades later than the first held one, or the held first trades again, are not older.
        const ChartTick& first = ticks.front();
        while (n > 0 && pOlder[n - 1].time > first.time) --n;
        // Looks for the longest end of the older ticks that equals the start of the held ones.
        // With older A B C D and held C D E, three do not match but two do, so only A B is
        // inserted.
        for (int k = std::min(n, (int)ticks.size()); k > 0; --k) {
            if (std::memcmp(pOlder + n - k, ticks.data(), sizeof(ChartTick) * (size_t)k) == 0) {
                n -= k;
                break;
            }
        }
        if (n <= 0) return 0;
    }
    const bool hadTicks = !ticks.empty();
    ticks.insert(ticks.begin(), pOlder, pOlder + n);
    if (bStock && nVolumeUnit > 0) {
        // Only the ticks just inserted are divided. The held ones behind them are already in
        // units, and dividing them again would shrink them.
        for (int i = 0; i < n; ++i) {
            ticks[(size_t)i].dayVolume /= nVolumeUnit;
            ticks[(size_t)i].volume /= nVolumeUnit;
        }
    }
    if (pSelected) {
        // The insertion moves the held ticks back by n, and the selection moves with them. With no
        // earlier ticks or no selection, the last tick is selected.
        if (hadTicks && *pSelected >= 0) *pSelected += n;
        else *pSelected = (int)ticks.size() - 1;
    }
    return n;
}

// Turns a quote into a tick and returns 1 only if it is a new trade. pTick comes in holding the
// previous tick: its price is compared, and fields not set here keep their old values.
int BuildQuoteTick(ChartTick* pTick, const int32_t* pQuote, const InstrumentRecord* pRecord, BYTE nContractType,
                   bool bStock, time_t quoteTime, int32_t* pRunningVolume) {
    if (!pTick || !pQuote || !pRunningVolume) return 0;
    // Without a unit in the record, stocks count in lots of 100 and others singly.
    const int32_t unit = pRecord && pRecord->volumeUnit > 0 ? pRecord->volumeUnit : bStock ? 100 : 1;
    const int32_t last = pQuote[QUOTE_LAST_PRICE];
    const int32_t cumulative = pQuote[QUOTE_VOLUME];
    const bool bidAsk = (nContractType & CONTRACT_BID_ASK) != 0;
    if (bidAsk) {
        if (!pQuote[QUOTE_BID_PRICE] || !pQuote[QUOTE_ASK_PRICE]) return 0;
    } else if (!last) {
        // No price and no volume starts the count over, so that the next volumes are not taken for
        // ones already seen.
        if (!cumulative) *pRunningVolume = 0;
        return 0;
    }
    // With this flag a trade shows by a changed price; otherwise by a volume above the running
    // one. If 500 has been counted, a quote of 500 adds nothing and one of 520 does.
    if (nContractType & 0x10) {
        if (last == pTick->price) return 0;
    } else if (cumulative && cumulative <= *pRunningVolume) {
        return 0;
    }
    pTick->time = (int32_t)quoteTime;
    pTick->dayVolume = cumulative / unit;
    pTick->price = last;
    if (bidAsk) {
        pTick->dayOiChange = pQuote[QUOTE_BID_PRICE];
        pTick->openInterest = pQuote[QUOTE_ASK_PRICE];
    } else {
        pTick->volume = pQuote[QUOTE_LAST_VOLUME] / unit;
        *pRunningVolume = cumulative;
    }
    if (nContractType == CONTRACT_IN_VARIETY_ROW) {
        pTick->openInterest = pQuote[QUOTE_OPEN_INTEREST];
        // Station values: the difference is taken wide.
        pTick->dayOiChange = Clamp32((int64_t)pQuote[QUOTE_OPEN_INTEREST] - pQuote[QUOTE_PREV_OPEN_INTEREST]);
        SetTickOiChange(*pTick, pQuote[QUOTE_OPEN_INTEREST_CHANGE]);
    }
    // The quote's side flags: a buy-initiated trade is a buy.
    const WORD flags = (WORD)((uint32_t)pQuote[QUOTE_STAMP] >> 16);
    pTick->side = (flags & QUOTE_BUY_SIDE) ? 'B' : (flags & QUOTE_SELL_SIDE) ? 'S' : '-';
    return 1;
}

// Finds the next tick whose local hour differs from that of the tick before it, and returns its
// index or -2. For hours 9, 9, 10 and index 0 it returns 2 and writes "10". pszOut may be null.
int NextHourLabel(const ChartTick* pTicks, int nCount, int index, char* pszOut, size_t nSize) {
    if (!pTicks) return -2;
    for (int i = std::max(index + 1, 1); i < nCount; ++i) {
        const CTime now((time_t)pTicks[i].time), before((time_t)pTicks[i - 1].time);
        if (now.GetHour() == before.GetHour()) continue;
        if (pszOut) std::snprintf(pszOut, nSize, "%02d", now.GetHour());
        return i;
    }
    return -2;
}

// ---- the chart ----

IMPLEMENT_DYNAMIC(CQhTickChart, CDrawKLineChart)

CQhTickChart::CQhTickChart(const RECT& rect, CBasePageView* pView, CodeItem* pCode, BYTE nContractType, int nPeriod)
    : CDrawKLineChart(rect, pView) {
    m_nChartKind = CHART_KIND_TICK;
    // Stocks get no contract flags, so the flag tests elsewhere in the chart do not hold for them.
    m_nChartFlags = pCode && IsStockKey(&pCode->key) ? 0 : nContractType;
    m_nPriceDivisor = 1000;
    m_nPriceDecimals = 2;
    m_pCode = pCode;
    if (pCode) BindLayout(pCode, nPeriod, pView);
    CreatePanes(pView, DefaultList());
    CFont* pLabelFont = GetFont(20);
    const HFONT hLabel = pLabelFont ? (HFONT)*pLabelFont : nullptr;
    for (int i = 0; i < 2; ++i) m_pLabels[i] = new CDrawTitleEx(CRect(0, 40, 50, 90), "", hLabel, 38);
    m_pDataWindow = new CDrawDataWindow(CRect(0, 40, 0, 40));
    m_pDataWindow->m_nMarketClass = m_nChartFlags;
    m_pDataWindow->Build(pView, 3);
    m_pQuoteStrip = new CDrawQuoteStrip(CRect(0, 0, 70, 16), 0);
    m_pQuoteStrip->BuildFromColumnSet(pView, nullptr);
    SetPeriod(nPeriod, pCode, pView, FALSE);
}

CQhTickChart::~CQhTickChart() = default;

void CQhTickChart::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    // The size is checked before the cast, because the fields of VMNotifyData lie beyond the plain
    // notification.
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return;
    const auto* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (pData->event != VMN_DATA_COMPLETE || !pData->data || pData->total < TICK_REPLY_HEADER) return;
    TakeTickReply(pData->data, pData->total, pView);
}

bool CQhTickChart::TakeTickReply(const BYTE* pPacket, int nLength, CBasePageView* pView) {
    if (!pPacket || nLength < TICK_REPLY_HEADER || !m_pCode) return false;
    // Only the answer to the chart's current request for its instrument.
    uint16_t seq = 0;
    std::memcpy(&seq, pPacket + offsetof(RequestHeader, seq), 2);
    // A negative number means that no request is open. The key comparison also drops an answer
    // that arrives after the chart has moved to another instrument.
    if (m_nAskedSeq < 0 || seq != (uint16_t)m_nAskedSeq ||
        std::memcmp(&m_AskedKey, &m_pCode->key, sizeof(InstrumentKey)) != 0)
        return false;
    std::vector<ChartTick> ticks;
    // Starts from the current value, so that a difference after parsing shows that the reply
    // brought a running volume.
    int32_t running = m_nRunVolume;
    if (!ParseTickReply(pPacket, (size_t)nLength, &ticks, &running)) return false;
    m_bAwaiting = 0;
    m_bDataReceived = 1;
    if (running != m_nRunVolume) {
        m_nRunVolume = running;
        m_bVolumeSeeded = 1;
    }
    uint16_t type = 0;
    std::memcpy(&type, pPacket, 2);
    if ((type & 4) && m_pRequestState) *m_pRequestState = REQ_STATE_COMPLETE;
    InsertTicks(ticks.data(), (int)ticks.size(), pView);
    // Counts the ticks parsed from the reply, including those dropped as already held, so it can
    // exceed the number inserted.
    m_nReplyCount = (int)ticks.size();
    return true;
}

int CQhTickChart::InsertTicks(const ChartTick* pTicks, int n, CBasePageView* pView) {
    const bool stock = m_pCode && IsStockKey(&m_pCode->key);
    int16_t unit = 1;
    if (stock && m_pCode && FindInstrument(m_pCode, false) && g_StockTable) unit = g_StockTable[m_pCode->index].volumeUnit;
    // The leading :: picks the free function, which does the merging. This method adds the unit,
    // the data list and the redraw.
    const int added = ::InsertTicks(m_Ticks, pTicks, n, stock, unit, &m_nSelectedTick);
    if (added > 0) {
        // Insertion at the front shifts all positions, so the list and the panes are refreshed
        // from index 0.
        if (m_pDataList) m_pDataList->AppendTicks((int)m_Ticks.size(), 0, m_Ticks.data());
        ShowTicks(pView, 0);
    }
    return added;
}

// The trades are the chart's bars: the panes read them as bars.
void CQhTickChart::ShowTicks(CBasePageView* pView, int nFirstChanged) {
    std::vector<KLineBar> bars(m_Ticks.size());
    // Copies the ticks bytewise over the bars, so ChartTick and KLineBar must keep the same size
    // and matching field positions. Changing one of them alone would garble what the panes read.
    if (!m_Ticks.empty()) std::memcpy(bars.data(), m_Ticks.data(), m_Ticks.size() * sizeof(ChartTick));
    SetBars(std::move(bars));
    GiveBarsToPanes(pView, nFirstChanged);
    if (pView) Invalidate(pView);
}

void CQhTickChart::Refresh(CBasePageView* pView) {
    if (!m_pCode || !FindInstrument(m_pCode, false)) return;
    const bool stock = IsStockKey(&m_pCode->key);
    const int32_t* quote = nullptr;
    const InstrumentRecord* record = nullptr;
    if (stock) {
        if (!g_StockQuotes || !g_StockTable) return;
        quote = g_StockQuotes[m_pCode->index].word;
        record = &g_StockTable[m_pCode->index];
    } else {
        if (!g_FuturesQuotes || !g_FuturesTable) return;
        quote = g_FuturesQuotes[m_pCode->index].word;
        record = &g_FuturesTable[m_pCode->index];
    }
    if ((m_nChartFlags & CONTRACT_IN_VARIETY_ROW) && m_pDataWindow)
        m_pDataWindow->m_nLastOpenInterest = quote[QUOTE_PREV_OPEN_INTEREST];
    // The stamp's low 16 bits change with new quotes, and an equal value means this one has been
    // handled. It is stored before the later tests, so a refused quote is not looked at again.
    const auto counter = (int16_t)(quote[QUOTE_STAMP] & 0xFFFF);
    if (counter == m_nLastTick) return;
    m_nLastTick = counter;
    if (!((quote[QUOTE_STAMP] >> 16) & QUOTE_TRADED)) return;
    // The first quote after loading only tells how much had traded.
    if (!m_bVolumeSeeded && quote[QUOTE_VOLUME]) {
        m_nRunVolume = quote[QUOTE_VOLUME];
        m_bVolumeSeeded = 1;
        return;
    }
    if (quote[QUOTE_LAST_PRICE] < 1) return;
    // Begins as a copy of the last tick, since BuildQuoteTick compares with its price and leaves
    // some fields as they are.
    ChartTick tick = m_Ticks.empty() ? ChartTick {} : m_Ticks.back();
    const time_t when = stock ? StockQuoteTime(m_pCode->key.market, quote[QUOTE_TIME]) : (time_t)quote[QUOTE_TIME];
    if (!BuildQuoteTick(&tick, quote, record, m_nChartFlags, stock, when, &m_nRunVolume)) return;
    // Taken before the new tick is added. A selection on the last trade follows to the new one,
    // while one further back stays.
    const bool atEnd = m_nSelectedTick == (int)m_Ticks.size() - 1;
    m_Ticks.push_back(tick);
    if (m_pDataList) m_pDataList->AppendTicks((int)m_Ticks.size(), (int)m_Ticks.size() - 1, m_Ticks.data());
    if (atEnd || m_nSelectedTick < 0) m_nSelectedTick = (int)m_Ticks.size() - 1;
    ShowTicks(pView, (int)m_Ticks.size() - 1);
    int32_t values[8];
    if (m_bCursorShown && m_pDataWindow && GetReadout(m_nSelectedTick, values)) FillDataWindow(values, pView, nullptr);
}

bool CQhTickChart::GetReadout(int nTick, int32_t* pValues) const {
    if (nTick < 0 || nTick >= (int)m_Ticks.size() || !pValues) return false;
    const ChartTick& t = m_Ticks[(size_t)nTick];
    pValues[0] = TimeToDateInt(CTime((time_t)t.time), true);
    pValues[1] = t.openInterest;
    pValues[2] = t.price;
    pValues[3] = t.volume;
    pValues[4] = t.dayOiChange;
    pValues[5] = GetTickOiChange(t);
    pValues[6] = t.dayVolume;
    // Widened through BYTE, so a negative char does not become a negative value.
    pValues[7] = (BYTE)t.side;
    return true;
}

void CQhTickChart::ShowDataList(CBasePageView* pView) {
    RunDataList(m_Ticks.data(), (int)m_Ticks.size(), DATA_LIST_TICKS, pView);
}

void CQhTickChart::UpdateReadout(CBasePageView* pView, CDC* pDC) {
    int32_t values[8];
    // A cursor outside the ticks hides the window instead of leaving old values in it.
    if (!GetReadout(m_nCursorBar, values)) {
        if (m_pDataWindow) m_pDataWindow->SetShown(0, pView);
        return;
    }
    if (!m_pDataWindow) return;
    m_pDataWindow->SetShown(1, pView);
    FillDataWindow(values, pView, pDC);
}

void CQhTickChart::FillDataWindow(const int32_t* r, CBasePageView* pView, CDC* pDC) {
    // Time, price, volume, the day's and the trade's open-interest change, the side (the window
    // reads its byte at byte 20), cumulative volume, open interest.
    const int32_t record[8] = { r[0], r[2], r[3], r[4], r[5], r[7], r[6], r[1] };
    m_pDataWindow->FillValues(record, pView, pDC);
}

void CQhTickChart::DrawTimeAxis(CDC* pDC) {
    const int count = (int)m_Ticks.size();
    if (count <= 0 || m_Panes.empty()) return;
    CChartPane* pane = m_Panes.front();
    CSelected<CFont> font(pDC, GetFont(20));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetColor(21));
    CPen pen(PS_SOLID, 1, GetColor(96));
    CPen* pOldPen = pDC->SelectObject(&pen);
    const int y = m_rcPosition.bottom - 19;
    // The least distance between labels in ticks: text 34 pixels wide at a spacing of 2 gives 17.
    // The lower bounds prevent a division by zero and make the search move on.
    const int step = std::max(1, (int)(pDC->GetTextExtent("12345", 5).cx / std::max(0.01f, m_fSpacing)));
    const int first = std::clamp(pane->m_nFirstBar, 0, count - 1);
    const int end = std::min(count, first + std::max(1, pane->m_nVisible));
    const ChartTick* ticks = m_Ticks.data();
    char hour[8];
    char date[16];
    bool any = false;
    int previousRight = INT_MIN;
    for (int i = NextHourLabel(ticks, end, first, hour, sizeof hour); i >= 0;
         i = NextHourLabel(ticks, end, i + step - 1, hour, sizeof hour)) {
        const int x = pane->GetBarX(i);
        if (x < 0) break;
        // The first hour change in view is labelled with the full date; later ones get the hour,
        // with a short mark if the label was placed.
        if (!any) {
            const CTime t((time_t)ticks[i].time);
            std::snprintf(date, sizeof date, "%04d/%02d/%02d", t.GetYear(), t.GetMonth(), t.GetDay());
            PutAxisLabel(pDC, x - 60, y, date, previousRight);
        } else if (PutAxisLabel(pDC, x + 2, y, hour, previousRight)) {
            pDC->MoveTo(x, y);
            pDC->LineTo(x, y + 5);
        }
        any = true;
    }
    // No hour changes among the visible ticks, so the date goes under the first of them and the
    // axis is not left empty.
    if (!any) {
        const CTime t((time_t)ticks[first].time);
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", t.GetYear(), t.GetMonth(), t.GetDay());
        PutAxisLabel(pDC, std::max(0, pane->GetBarX(first)), y, date, previousRight);
    }
    // The pen is local, so it must be out of the DC before it is destroyed.
    pDC->SelectObject(pOldPen);
}
