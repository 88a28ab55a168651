// The bar chart: construction, panes, period and instrument, zoom, layout and drawing.
#include "analysis/KLineChart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/ChartLayouts.h"
#include "analysis/GdiScope.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/BasePageView.h"
#include "framework/DrawDataWindow.h"
#include "framework/DrawQuoteStrip.h"
#include "framework/DrawTitle.h"
#include "framework/TipWindow.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/SysControl.h"
#include "pages/InfoViewDlg.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

IMPLEMENT_DYNAMIC(CDrawKLineChart, CDrawObj)

namespace {

constexpr float kDefaultSpacing = 6.0f;  // when the configuration holds none
constexpr int kAxisHeight = 20;

// A nibble of 0 makes PeriodRequestNibble fall back to 0x10; seconds of 0 mean that the table
// gives no fixed length.
struct PeriodInfo {
    int period;
    const char* caption;
    int nibble;
    int seconds;
};
const PeriodInfo kPeriods[] = {
    { KPERIOD_TICK, "Tick", 0, 0 },        { KPERIOD_CUSTOM_MINUTES, "%d分钟", 0x30, 0 },
    { KPERIOD_1MIN, "1分钟", 0x10, 60 },    { KPERIOD_3MIN, "3分钟", 0x20, 180 },
    { KPERIOD_5MIN, "5分钟", 0x40, 300 },   { KPERIOD_15MIN, "15分钟", 0x50, 900 },
    { KPERIOD_30MIN, "30分钟", 0x60, 1800 }, { KPERIOD_60MIN, "60分钟", 0x70, 3600 },
    { KPERIOD_120MIN, "120分钟", 0x80, 7200 }, { KPERIOD_DAY, "日线", 0x90, 0 },
    { KPERIOD_WEEK, "周线", 0xA0, 0 },       { KPERIOD_MONTH, "月线", 0xB0, 0 },
    { KPERIOD_CUSTOM_DAYS, "", 0x90, 0 },
};

const PeriodInfo* FindPeriod(int nPeriod) {
    for (const PeriodInfo& p : kPeriods) {
        if (p.period == nPeriod) return &p;
    }
    return nullptr;
}

// Matches the capital letters anywhere in the name; a null name does not match.
bool ContainsVol(const char* name) { return name && std::strstr(name, "VOL") != nullptr; }

// Measures on a memory DC, so no window is needed. The old font is selected back before the DC
// goes, as GDI requires.
int TextLineHeight(CFont* pFont) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* pOld = pFont ? dc.SelectObject(pFont) : nullptr;
    TEXTMETRIC tm {};
    dc.GetTextMetrics(&tm);
    if (pOld) dc.SelectObject(pOld);
    return tm.tmHeight + tm.tmExternalLeading + 2;
}

}  // namespace

// Custom minutes put their count into the caption: 7 gives "7分钟". An unknown period gives an empty
// text.
CString PeriodCaption(int nPeriod, int nCustomMinutes) {
    CString caption;
    const PeriodInfo* p = FindPeriod(nPeriod);
    if (!p) return caption;
    if (nPeriod == KPERIOD_CUSTOM_MINUTES) {
        caption.Format(p->caption, nCustomMinutes);
    } else {
        caption = p->caption;
    }
    return caption;
}

// Tick and unknown periods are asked for with 0x10, the code of one minute.
int PeriodRequestNibble(int nPeriod) {
    const PeriodInfo* p = FindPeriod(nPeriod);
    return p && p->nibble ? p->nibble : 0x10;
}

// Custom minutes are computed, 7 giving 420, and a negative count gives 0. Tick, day and longer
// periods give 0 as well.
int PeriodSeconds(int nPeriod, int nCustomMinutes) {
    if (nPeriod == KPERIOD_CUSTOM_MINUTES) return std::max(0, nCustomMinutes) * 60;
    const PeriodInfo* p = FindPeriod(nPeriod);
    return p ? p->seconds : 0;
}

// Returns the 4 to 7 bytes of the name to show, without splitting a two-byte character. Three
// two-byte characters give 6; one ASCII letter followed by three of them gives 7. Bytes up to
// index 6 are read, so the buffer must be that long even for a short name.
int ProductNameLength(const char* pszName8) {
    const auto* b = reinterpret_cast<const BYTE*>(pszName8);
    // Count whole characters: a lead byte (0x80 and up) takes its trail byte with it.
    int i = 0;
    while (i < 4) i += b[i] >= 0x80 ? 2 : 1;
    if (i == 4 && b[4] < 0x80) return 4;
    if (i == 4) return b[5] < 0x80 ? 5 : 6;
    // A character straddled byte 3: the cut falls after it.
    if (b[5] < 0x80) return 5;
    return b[6] >= 0x80 ? 7 : 6;
}

// ---- construction ----

CDrawKLineChart::CDrawKLineChart(const RECT& rect, CBasePageView* pView, BYTE bRightAxis) : CDrawObj(rect) {
    m_nKind = DRAWKIND_KLINE;
    // Set before Reset, which chooses the right margin by it.
    m_bRightAxis = bRightAxis;
    Reset(pView);
}

CDrawKLineChart::CDrawKLineChart(const RECT& rect, CBasePageView* pView, CodeItem* pCode, int nPeriod,
                                 BYTE nChartFlags, BYTE nVariantOrDays)
    : CDrawObj(rect) {
    m_nKind = DRAWKIND_KLINE;
    m_nChartFlags = nChartFlags;
    // For one-minute charts the top bit marks an intraday chart and the low seven bits give its
    // days: 0x83 means 3 days. Otherwise the byte is the continuous contract's variant, taken only
    // with the variety row flag. Both are settled before Reset, whose margins depend on the day
    // count.
    if (nPeriod == KPERIOD_1MIN && (nVariantOrDays & 0x80)) {
        m_nDayCount = (int16_t)(nVariantOrDays & 0x7F);
    } else if (nChartFlags & CONTRACT_IN_VARIETY_ROW) {
        m_nVariant = nVariantOrDays;
    }
    Reset(pView);
    m_pCode = pCode;
    if (pCode) m_nRefPrice = GetInstrumentRefPrice(pCode);
    // Comes before CreatePanes, which reads the layout block from the view.
    if (pCode) BindLayout(pCode, nPeriod, pView);
    CreatePanes(pView, DefaultList());

    CFont* pLabelFont = GetFont(20);
    const HFONT hLabel = pLabelFont ? (HFONT)*pLabelFont : nullptr;
    const int labels = m_nChartKind == CHART_KIND_SPREAD ? 3 : 2;
    for (int i = 0; i < labels; ++i) m_pLabels[i] = new CDrawTitleEx(CRect(0, 40, 50, 90), "", hLabel, 38);

    m_pDataWindow = new CDrawDataWindow(CRect(0, 40, 0, 40));
    m_pDataWindow->m_nMarketClass = m_nChartFlags;
    m_pDataWindow->Build(pView, m_nDayCount > 0 ? 6 : 2);

    const bool wide = g_TechRightPanelMode == 2;
    m_pQuoteStrip = new CDrawQuoteStrip(CRect(0, 0, wide ? 200 : 70, 16), wide ? 1 : 0);
    m_pQuoteStrip->BuildFromColumnSet(pView, nullptr);
    // Last, because it fills the panes, the data window and the quote strip made above. Without
    // bReload it neither saves nor rebinds the layout that the panes were just built from.
    SetPeriod(nPeriod, pCode, pView, FALSE);
}

CDrawKLineChart::~CDrawKLineChart() {
    // The bars the station added to the local day file are kept for the next chart.
    m_StockData.history.Write();
}

void CDrawKLineChart::Reset(CBasePageView* pView) {
    m_bCursorShown = 0;
    m_nCursorBar = -1;
    m_nCursorY = -1;
    m_nPriceDivisor = 1000;
    m_nPriceDecimals = 2;
    m_bFirstLoad = 1;
    // Needed for the plot rectangle below, whose top lies one text line under the chart's top.
    m_nTextHeight = TextLineHeight(GetFont(3));
    // The right margin is 64 pixels with a right axis, 45 on an intraday chart and 2 otherwise.
    m_rcChartMargins = CRect(64, 14, m_bRightAxis ? 64 : m_nDayCount > 0 ? 45 : 2, 0);
    m_rcPlot = m_rcPosition;
    m_rcPlot.top += m_nTextHeight;
    m_rcPlot.bottom -= kAxisHeight;
    if (m_nDayCount == 0 && pView) pView->SetTechPageTitle();
}

const CStringArray& CDrawKLineChart::DefaultList() const {
    if (m_nChartKind == CHART_KIND_TICK) return g_DefaultIndicatorLists[CHART_TICK];
    if (m_nChartKind == CHART_KIND_SPREAD) return g_DefaultIndicatorLists[CHART_MULTI];
    return g_DefaultIndicatorLists[m_nDayCount > 0 ? CHART_MINUTE : CHART_KLINE];
}

// Builds the panes from the view's layout block; when that yields none, each default indicator
// gets a pane of its own.
void CDrawKLineChart::CreatePanes(CBasePageView* pView, const CStringArray& defaults) {
    const CRect empty(0, 0, 0, 0);
    // A pane number beyond the default list takes the first default; an empty list gives an empty
    // name.
    auto defaultName = [&](int n) -> CString {
        if (defaults.GetSize() == 0) return CString();
        return defaults[n < defaults.GetSize() ? n : 0];
    };
    auto newPane = [&](int n, const char* name, const BYTE* entry) {
        return new CChartPane(pView, this, (int16_t)n, empty, m_rcChartMargins, name, m_nChartFlags, entry);
    };

    const auto* block = pView ? reinterpret_cast<const ChartLayoutBlock*>(pView->m_pLayoutBlock) : nullptr;
    // The block is used only when it is large enough for the whole structure and says that it has
    // panes.
    if (block && pView->m_nLayoutBlockSize >= (int)sizeof(ChartLayoutBlock) && block->paneCount > 0) {
        int current = -1;
        int skipped = 0;
        for (const LayoutIndicatorEntry& e : block->indicators) {
            // The first entry without a name ends the list.
            if (!e.name[0]) break;
            char name[sizeof e.name + 1] {};
            std::memcpy(name, e.name, sizeof e.name);
            const BYTE* entry = reinterpret_cast<const BYTE*>(&e);
            // Stored pane numbers still count volume panes left out here, while m_Panes is
            // numbered without gaps. With pane 0 built and stored pane 1 skipped, the next entry
            // must say 2 and becomes pane 1.
            const int starts = current < 0 ? 0 : current + 1 + skipped;
            if (current >= 0 && e.pane == current) {
                CChartPane* pane = m_Panes.back();
                // An indicator that cannot be created is left out; the pane keeps those it has.
                if (CTechAnalysisObj* obj = pane->CreateIndicatorByName(name, m_nChartFlags, nullptr, entry))
                    pane->AppendIndicator(obj, FALSE);
                continue;
            }
            if (e.pane != starts) continue;
            if ((m_nChartFlags & CONTRACT_NO_VOLUME) && ContainsVol(name)) {
                ++skipped;
                continue;
            }
            const int number = current + 1;
            CChartPane* pane = newPane(number, name, entry);
            // The stored indicator could not be created, so the pane is built again with the
            // default for its number, without the stored entry.
            if (pane->m_Indicators.empty()) {
                delete pane;
                pane = newPane(number, defaultName(number), nullptr);
            }
            m_Panes.push_back(pane);
            current = number;
        }
    }
    if (!m_Panes.empty()) return;
    int number = 0;
    for (const CString& name : PaneNamesOf(defaults)) m_Panes.push_back(newPane(number++, name, nullptr));
}

// Leaves out volume indicators for instruments without volume, so the panes made from the result
// are numbered without a gap.
std::vector<CString> CDrawKLineChart::PaneNamesOf(const CStringArray& defaults) const {
    std::vector<CString> names;
    for (int i = 0; i < defaults.GetSize(); ++i) {
        if ((m_nChartFlags & CONTRACT_NO_VOLUME) && ContainsVol(defaults[i])) continue;
        names.push_back(defaults[i]);
    }
    return names;
}

void CDrawKLineChart::AddToView(CBasePageView* pView) {
    if (!pView) return;
    for (CChartPane* p : m_Panes) pView->AddDrawObject(p);
    pView->AddDrawObject(this);
    if (m_pQuoteStrip) pView->AddDrawObject(m_pQuoteStrip);
    if (m_pDataWindow) pView->AddDrawObject(m_pDataWindow);
    // Slots may be null: the constructor that takes a code fills the third only for a spread
    // chart.
    for (CDrawTitleEx* label : m_pLabels) {
        if (label) pView->AddDrawObject(label);
    }
}

// ---- period and instrument ----

int CDrawKLineChart::SetPeriod(int nPeriod, CodeItem* pCode, CBasePageView* pView, BOOL bReload) {
    // Saved first, while the panes and m_nPeriod still belong to the old period.
    if (bReload && m_nChartKind == CHART_KIND_BARS) SaveLayout(pView);
    m_nVolumeDivisor = 1;
    // The custom length sits in the upper 16 bits of the page's sub id: 0x00070000 gives 7.
    if (pView) m_nCustomLength = (int16_t)(pView->m_Page.subId >> 16);
    m_nPeriod = nPeriod;
    if (nPeriod == KPERIOD_1MIN && m_nDayCount > 0) {
        CodeItem* code = pCode ? pCode : m_pCode;
        const TradingSessionRecord* record = code ? FindInstrumentSession(&code->key) : nullptr;
        if (record) {
            // The chart keeps its own copy of the session record, so it does not depend on the
            // table entry later.
            m_pSession = std::make_unique<TradingSessionRecord>(*record);
        } else {
            m_pSession.reset();
        }
        // A night session is shown as one day; Zoom keeps to the same limit.
        if (IsNightSession()) m_nDayCount = 1;
        UpdateIntradayCaption();
    } else {
        m_strCaption = PeriodCaption(nPeriod, m_nCustomLength);
    }
    const CodeItem* code = pCode ? pCode : m_pCode;
    // Stock volumes of week and month charts are divided by 10 and those on the big page by 100,
    // so a stock's week chart there uses 1000.
    if (code && IsStockKey(&code->key) && (nPeriod == KPERIOD_WEEK || nPeriod == KPERIOD_MONTH)) m_nVolumeDivisor = 10;
    if (DYNAMIC_DOWNCAST(CBigTechAnalisysPageView, pView)) m_nVolumeDivisor *= 100;
    if (bReload && pView && code) {
        // Cleared so that the test after BindLayout sees only a block bound for the new period.
        pView->m_pLayoutBlock = nullptr;
        BindLayout(const_cast<CodeItem*>(code), nPeriod, pView);
        if (pView->m_pLayoutBlock) ApplyLayoutToPanes(pView);
    }
    // Uses the period, caption and volume divisor set above, so they have to be in place first.
    const int needed = SetInstrument(pCode, pView);
    // Nothing is left to ask for, so bars taken from the held history are announced here.
    if (nPeriod > CHART_PERIOD_MINUTE_LAST && needed == 0) NotifyHistoryShown(pView);
    return needed;
}

// Leaves the text empty when the instrument is not in the tables.
void CDrawKLineChart::BuildInstrumentText() {
    m_strInstrumentText.Empty();
    if (!m_pCode || !FindInstrument(m_pCode, false)) return;
    const InstrumentRecord* rec = IsStockKey(&m_pCode->key) ? &g_StockTable[m_pCode->index]
                                                            : &g_FuturesTable[m_pCode->index];
    // One byte longer than the copied field, so the name always ends in a zero.
    char name[9] {};
    std::memcpy(name, rec->name, 8);
    // A continuous chart shows the shortened product name and a suffix; a variant of 3 that is
    // neither main nor index ends in "C3".
    if (m_nChartFlags && (m_nChartFlags & CONTRACT_IN_VARIETY_ROW) && m_nVariant) {
        m_strInstrumentText = CString(name, ProductNameLength(name));
        if (m_nVariant == VARIANT_MAIN) {
            m_strInstrumentText += "主力";
        } else if (m_nVariant == VARIANT_INDEX) {
            m_strInstrumentText += "指数";
        } else {
            m_strInstrumentText += "C";
            m_strInstrumentText += (char)('0' + m_nVariant);
        }
        return;
    }
    CString code;
    const FuturesContractRecord* c =
        IsStockKey(&m_pCode->key) || !g_FuturesContracts ? nullptr : &g_FuturesContracts[m_pCode->index];
    if (c) {
        code = CString(c->instrumentId, (int)strnlen(c->instrumentId, sizeof c->instrumentId));
    } else {
        code = CString(m_pCode->key.code, 6);
    }
    m_strInstrumentText = code + " " + CString(name).TrimRight();
}

// Points the chart at an instrument, null keeping the present one, and drops what was derived from
// the old bars. Returns the bars still lacking, as counted by Zoom, or 0.
int CDrawKLineChart::SetInstrument(CodeItem* pCode, CBasePageView* pView) {
    // Cleared first, so a stock or an unknown market does not inherit the offset of the last
    // futures contract.
    m_nTimeOffset = 0;
    if (!pCode && !m_pCode) return 0;
    if (pCode && pCode != m_pCode) m_pCode = pCode;
    m_BarStore.clear();
    m_pBars = nullptr;
    m_nBarCount = 0;
    m_pCapital = nullptr;
    // The panes pointed into the bars just cleared, so their pointers and counts go too.
    for (CChartPane* p : m_Panes) {
        p->m_pBars = nullptr;
        p->SetPointCount(0);
    }
    m_bLoaded = 1;

    const bool known = FindInstrument(m_pCode, false) != nullptr;
    if (known) {
        int16_t decimals = 2;
        BYTE type = 0;
        int index = -1;
        const int divisor = GetPriceFormatAndIndex(&m_pCode->key, &decimals, &type, &index);
        // At least 1, so it can be used as a divisor.
        m_nPriceDivisor = (int16_t)std::max(1, divisor);
        m_nPriceDecimals = decimals;
        if (IsStockKey(&m_pCode->key)) {
            m_pCapital = FindStockFinance(FindInstrument(m_pCode, false));
        } else {
            m_nChartFlags = ShownContractType(m_pCode->key.market, type);
            m_nFuturesIndex = index;
            const FuturesContractRecord* c = g_FuturesContracts ? &g_FuturesContracts[m_pCode->index] : nullptr;
            if (c && g_FuturesMarkets && c->marketIndex < g_FuturesMarketCount)
                m_nTimeOffset = g_FuturesMarkets[c->marketIndex].dayStart;
        }
        // The continuous charts are a variety row's.
        if (!(type & CONTRACT_IN_VARIETY_ROW)) m_nVariant = 0;
    }
    if (m_pQuoteStrip && known) {
        // Built after the variant was settled above, since the variant decides the form of the
        // text.
        BuildInstrumentText();
        m_pQuoteStrip->SetCode(m_pCode, pView);
        // Style 1 shows the text in the chart's title strip; the others show it themselves.
        if (m_pQuoteStrip->m_nStyle != 1) m_pQuoteStrip->SetTitleText(m_strInstrumentText, pView);
    }
    if (m_pDataWindow) {
        m_pDataWindow->m_nMarketClass = m_nChartFlags;
        m_pDataWindow->m_nDivisor = m_nPriceDivisor;
        m_pDataWindow->m_nDecimals = m_nPriceDecimals;
        // The intraday layout writes its prices with the first leg's decimals.
        m_pDataWindow->m_nLegDecimals[0] = m_nPriceDecimals;
        m_pDataWindow->SetCodes(m_pCode, 1, pView);
    }
    for (CChartPane* p : m_Panes) {
        p->SetParamTextAll(m_strCaption);
        if (p->m_bFixedScale) {
            // These panes scale by the volume divisor without decimals; the others follow the
            // instrument's price format.
            p->SetScale((int16_t)std::min<int32_t>(m_nVolumeDivisor, INT16_MAX), 0);
        } else {
            p->SetScale(m_nPriceDivisor, m_nPriceDecimals);
        }
    }
    // On the first load no earlier drawings exist to be saved.
    SwapDrawings(!m_bFirstLoad);
    m_StockData.adjusted.clear();
    m_StockData.marks = InfoMarks {};
    // Another instrument (or continuous variant) writes back and drops the history; a change
    // between day, week and month keeps it and rebuilds the bars from it.
    const bool sameHistory = m_pCode && m_nHistoryVariant == m_nVariant &&
                             std::memcmp(&m_HistoryKey, &m_pCode->key, sizeof(InstrumentKey)) == 0;
    if (!sameHistory) {
        // Written before the reset, which would lose the bars not yet in the file.
        m_StockData.history.Write();
        m_StockData.history.Reset();
        if (m_pCode) m_HistoryKey = m_pCode->key;
        m_nHistoryVariant = m_nVariant;
    }
    if (known && IsStockKey(&m_pCode->key)) {
        LoadChartExRights(m_StockData, m_pCode->key, m_nPriceDivisor);
        // Marks belong to the day chart of a stock; on other charts the list stays empty.
        if (m_nChartKind == CHART_KIND_BARS && m_nPeriod == CHART_PERIOD_DAY) LoadInfoMarks(m_pCode->key, m_StockData.marks);
    } else {
        m_StockData.exRights = ExRightsData {};
    }
    m_bFirstLoad = 0;
    m_bCursorShown = 0;
    m_nCursorBar = -1;
    m_nCursorY = -1;
    if (m_pDataWindow) m_pDataWindow->SetShown(0, pView);
    m_nRunVolume = 0;
    m_nRunAmount = 0;
    m_nLastTick = 0;
    m_bDataReceived = 0;
    m_nAskedSeq = -1;
    m_bAwaiting = 0;
    m_fSpacing = g_ChartSpacing > 0 ? g_ChartSpacing : kDefaultSpacing;
    // A kept history is shown before Zoom counts the lacking bars, so the count is made with its
    // bars in place.
    OnHistoryLoaded(pView);
    return Zoom(0, pView);
}

void CDrawKLineChart::SetAdjustMode(BYTE nMode, CBasePageView* pView) {
    m_nAdjustMode = nMode;
    // Recalculates only when the adjust mode call reports that it is needed.
    if (SetChartAdjustMode(m_StockData, nMode, m_nPeriod, m_pBars, m_nBarCount)) Recalculate(pView, 0);
}

void CDrawKLineChart::OnInfoMarksReply(const BYTE* pReply, int nLength, CBasePageView* pView) {
    if (!m_pCode || !ApplyInfoMarksReply(pReply, nLength, m_pCode->key, m_StockData.marks)) return;
    if (m_nBarCount > 0 && pView) Invalidate(pView);
}

static bool IsHistoryPeriod(int nPeriod) { return nPeriod >= CHART_PERIOD_DAY && nPeriod <= CHART_PERIOD_MONTH; }

// Returns 0 for yes and -1 for no, so compare with 0 and do not use it as a truth value. A held
// history counts as complete, and the request state is marked so as well.
int CDrawKLineChart::IsHistoryComplete() {
    if (!IsHistoryPeriod(m_nPeriod) || !m_StockData.history.HasArray()) return -1;
    if (m_pRequestState) *m_pRequestState = REQ_STATE_COMPLETE;
    return 0;
}

int CDrawKLineChart::CheckHistoryCache(CBasePageView* pView) {
    if (!m_pCode) return HISTORY_NO_CACHE;
    const InstrumentRecord* record = FindInstrument(m_pCode, false);
    const int32_t refPrice = record ? record->refPrice : 0;
    // The file is named by the contract's own type byte: an option or a combination, shown as
    // futures, is in no variety row and keeps its own name (BarFilePath).
    int16_t decimals = 0;
    BYTE type = 0;
    if (!IsStockKey(&m_pCode->key)) GetPriceFormatByKey(m_pCode, &decimals, &type);
    const int answer = m_StockData.history.Check(m_pCode->key, m_nPeriod, m_nVariant, type, m_nTimeOffset, refPrice);
    // A positive answer means that the file was read but newer bars must be asked for; the local
    // bars are shown without waiting for them.
    if (answer > 0) OnHistoryLoaded(pView);
    return answer;
}

void CDrawKLineChart::OnHistoryLoaded(CBasePageView* pView) {
    if (!IsHistoryPeriod(m_nPeriod) || !m_StockData.history.HasArray()) return;
    // Week and month bars are built from the held days, so changing between these periods needs no
    // new data.
    SetBars(m_StockData.history.BuildBars(m_nPeriod));
    // Also without bars: no pane may keep the array just replaced.
    Recalculate(pView, 0);
}

void CDrawKLineChart::NotifyHistoryShown(CBasePageView* pView) {
    if (!IsHistoryPeriod(m_nPeriod) || !m_StockData.history.HasArray() || m_nBarCount <= 0) return;
    // The history's bars count as received: the live bar may extend them.
    m_bDataReceived = 1;
    m_nLastTick = 0;
    // SendMessage returns only after the window has handled the update, so the state above must be
    // set first.
    if (pView && pView->GetSafeHwnd()) pView->SendMessage(WM_QUOTES_UPDATED, 0, 0);
}

void CDrawKLineChart::SwapDrawings(BOOL bSavePrevious) {
    for (CChartPane* p : m_Panes) {
        if (bSavePrevious) SaveTechDrawings(p);
        else p->m_Drawings.clear();
        LoadTechDrawings(p);
    }
}

// pKey must have room for 29 bytes. Zeroing them first makes equal charts give equal keys; the
// variant goes to byte 14 and the low byte of the period to byte 18.
void CDrawKLineChart::GetDrawingKey(BYTE* pKey) {
    std::memset(pKey, 0, 29);
    if (m_pCode) std::memcpy(pKey, &m_pCode->key, sizeof(InstrumentKey));
    pKey[14] = m_nVariant;
    pKey[18] = (BYTE)m_nPeriod;
}

// ---- zoom and bars needed ----

int CDrawKLineChart::Zoom(int nDirection, CBasePageView* pView) {
    // A positive direction widens the bars, a negative one narrows them, and 0 applies the present
    // spacing. An intraday chart with a session drops or adds a day instead. The result is the
    // number of bars to ask for.
    if (m_Panes.empty()) return 0;
    if (nDirection > 0) {
        if (m_nDayCount > 0 && m_pSession) {
            if (m_nDayCount > 1) {
                --m_nDayCount;
                ShowFewerDays(pView);
            }
            return 0;
        }
        if (m_fSpacing > 100) return 0;
        float s = m_fSpacing * 1.25f;
        // From 1 pixel up the spacing is whole, and a step lost to the cut is made up: 6 gives
        // 7.5, cut to 7, while 1 gives 1.25, cut to 1 and raised to 2. Without the raise it would
        // stay at 1.
        if (s >= 1) {
            s = std::trunc(s);
            if (s - m_fSpacing < s / 16) s += 1;
        }
        m_fSpacing = s;
    } else if (nDirection < 0) {
        if (m_nDayCount > 0 && m_pSession) {
            if (IsNightSession()) {
                m_nDayCount = 1;
                return 0;
            }
            // Five days are the most that zooming out reaches.
            if (m_nDayCount >= 5) return 0;
            ++m_nDayCount;
            return ShowMoreDays(pView);
        }
        float s = m_fSpacing * 0.8f;
        // Going down, 6 gives 4.8, cut to 4. Below 1 the fraction stays, so 1 becomes 0.8.
        if (s >= 1) {
            s = std::trunc(s);
            if (m_fSpacing - s < s / 16 && s >= 2) s -= 1;
        }
        m_fSpacing = s;
    } else if (m_nDayCount > 0 && m_pSession && m_nFixedBarCount > 0) {
        // Spreads the fixed number of bars over the pane: an inner width of 482 and 240 bars give
        // 2 pixels each.
        const int width = m_Panes.front()->m_rcInner.Width() - 2;
        if (width > 0) m_fSpacing = (float)width / (float)m_nFixedBarCount;
    }
    int lack = 0;
    // The pane that lacks most decides, so one request serves them all.
    for (CChartPane* p : m_Panes) lack = std::max(lack, p->SetBarSpacing(m_fSpacing, pView));
    if (pView) Invalidate(pView);
    // With a held day history nothing more is asked for, whatever the panes lack.
    if (IsHistoryComplete() == 0) return 0;
    return std::max(0, lack);
}

int CDrawKLineChart::GetBarsNeeded() {
    if (m_Panes.empty()) return 0;
    int need = 0;
    if (m_nDayCount > 0) {
        for (CChartPane* p : m_Panes) need = std::max(need, p->GetBarsNeeded());
        // With 240 bars a day, 2 days, 240 bars held and no need from the panes, 240 are missing;
        // the reserve of 10 a day makes it 260.
        need += GetBarsPerDay() * m_nDayCount - m_nBarCount;
        if (need > 0) need += 10 * m_nDayCount;
        return std::max(0, need);
    }
    for (CChartPane* p : m_Panes) need = std::max(need, p->GetMissingBars());
    // A small lack is rounded up to save repeated requests: 5 asks for 200, while 20 stays 20.
    if (need > 0 && need < 20) need = 200;
    return std::max(0, need);
}

// Reading the count clears it, so a second call returns 0 until another reply is counted.
int CDrawKLineChart::TakeReplyCount() {
    const int n = m_nReplyCount;
    m_nReplyCount = 0;
    return n;
}

void CDrawKLineChart::OnFormulaChanged(const char* pszName, CBasePageView* pView) {
    bool changed = false;
    for (CChartPane* p : m_Panes) {
        // Each pane gets the call, even after one has reported a change.
        if (p->OnFormulaChanged(pszName, pView)) changed = true;
    }
    if (changed && pView) Invalidate(pView);
}

void CDrawKLineChart::Recalculate(CBasePageView* pView, int nShift) {
    RebuildChartAdjusted(m_StockData, m_nPeriod, m_pBars, m_nBarCount);
    // The panes get the adjusted copy when there is one, and the raw bars otherwise.
    KLineBar* pBars = m_StockData.adjusted.empty() ? m_pBars : m_StockData.adjusted.data();
    const ChartBarSet set { m_nBarCount, 0, pBars };
    for (CChartPane* p : m_Panes) {
        if (m_nBarCount > 0) {
            p->SetData(&set, pView, nShift);
        } else {
            // SetData is left out for an empty set, but the pointer is still replaced, so the pane
            // keeps no old one.
            p->m_pBars = pBars;
            p->SetPointCount(0);
        }
    }
    if (pView) Invalidate(pView);
}

// ---- layout ----

void CDrawKLineChart::LayoutPanes(CBasePageView* pView) {
    if (!pView || m_Panes.empty()) return;
    const int n = (int)m_Panes.size();
    // The grid must have a row for each pane; until then the panes stay where they are.
    if (pView->m_Grid.GetRowCount() < n) return;
    std::vector<CRect> rects((size_t)n);
    int first = -1;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        pView->GetPaneRect(0, i, &rects[(size_t)i]);
        // A row no higher than one text line counts as closed. The first and last open rows are
        // found beforehand, because they give up space to the title and the time axis.
        if (rects[(size_t)i].Height() > m_nTextHeight) {
            if (first < 0) first = i;
            last = i;
        }
    }
    for (int i = 0; i < n; ++i) {
        CRect r = rects[(size_t)i];
        if (i > 0 && first >= 0 && r.top < m_rcPlot.top) r.top = m_rcPlot.top;
        // A closed pane becomes a rectangle of zero height, one text line below its top.
        if (r.bottom <= r.top + m_nTextHeight) {
            r.bottom = r.top + m_nTextHeight;
            r.top = r.bottom;
        }
        // The first open pane leaves one text line and 5 pixels for the chart's title, and its
        // rectangle becomes the plot.
        if (i == first) {
            r.top += m_nTextHeight + 5;
            m_rcPlot = r;
        }
        // The last open pane leaves 20 pixels for the time axis. A single open pane is both first
        // and last and gives up both.
        if (i == last) {
            r.bottom -= kAxisHeight;
            m_rcLastPane = r;
        }
        m_Panes[(size_t)i]->MoveTo(&r, pView);
    }
    Invalidate(pView);
}

int CDrawKLineChart::MoveTo(const RECT* pRect, CBasePageView* pView) {
    // Taken before the base call changes the position; the data window then moves by the same
    // distance and keeps its size.
    const CRect before = m_rcPosition;
    const int result = CDrawObj::MoveTo(pRect, pView);
    if (m_pDataWindow) {
        CRect r = m_pDataWindow->m_rcPosition;
        r.OffsetRect(m_rcPosition.left - before.left, m_rcPosition.top - before.top);
        m_pDataWindow->MoveTo(&r, pView);
    }
    return result;
}

void CDrawKLineChart::OnViewDestroy(CBasePageView* pView) { SaveLayout(pView); }

// ---- drawing ----

void CDrawKLineChart::Draw(CDC* pDC, const RECT* pClip) {
    // Before the first pane has bar positions there is nothing to place an axis or a cursor on.
    if (m_Panes.empty() || m_Panes.front()->m_XPositions.empty()) return;
    DrawTitle(pDC, pClip);
    DrawTimeAxis(pDC);
    // Last, since these lines are combined by XOR with what is already drawn.
    if (m_bCursorShown) DrawCursorLines(pDC, nullptr);
}

void CDrawKLineChart::DrawTitle(CDC* pDC, const RECT* pClip) {
    UNUSED_ALWAYS(pClip);
    // With strip style 1 the chart writes the instrument text itself, 70 pixels after the caption.
    const bool withInstrument = m_pQuoteStrip && m_pQuoteStrip->m_nStyle == 1 && !m_strInstrumentText.IsEmpty();
    DrawTitleStrip(pDC, m_strCaption, withInstrument ? m_strInstrumentText : CString(), 70);
}

void CDrawKLineChart::DrawTitleStrip(CDC* pDC, const CString& strText, const CString& strMore, int nMoreAt) {
    CRect strip(m_rcPosition.left + 1, m_rcPosition.top + 1, m_rcPosition.right - 1, m_rcPlot.top - 6);
    if (strip.Height() <= 0) return;
    // Painting the whole strip first removes a longer text drawn before.
    pDC->FillSolidRect(&strip, GetColor(1));
    CSelected<CFont> font(pDC, GetFont(3));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetColor(41));
    pDC->DrawText(strText, &strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (strMore.IsEmpty()) return;
    CRect text = strip;
    text.left += nMoreAt;
    pDC->DrawText(strMore, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// Returns the bar's local date as a number, 5 March 2021 as 20210305, and keeps it with the bar's
// time. A replaced bar with another time is converted again, so the list needs no clearing when
// bars change. The index must lie within the bars held.
int CDrawKLineChart::BarDate(int i) const {
    // Grows to the whole bar count at once, not bar by bar.
    if ((size_t)i >= m_BarDates.size()) m_BarDates.resize((size_t)std::max(i + 1, m_nBarCount));
    auto& [time, date] = m_BarDates[(size_t)i];
    // A date of 0 marks a slot not filled yet.
    if (date == 0 || time != m_pBars[i].time) {
        time = m_pBars[i].time;
        struct tm local {};
        CTime((time_t)time).GetLocalTm(&local);
        date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    }
    return date;
}

// Finds the next bar whose day differs from the bar before it on charts up to 120 minutes, whose
// month does on day charts, or whose year does on longer ones. Day bars of 29 January and 1
// February put the label on the second. Returns -1 when no change is left.
int CDrawKLineChart::NextAxisLabel(int nFrom, int nLast) const {
    auto unit = [&](int i) -> int {
        // Stands in for the bar before the first one: bar 0 gets a label unless its unit happens
        // to equal this value.
        if (i < 0) return m_nPeriod <= KPERIOD_120MIN ? 2 : m_nPeriod == KPERIOD_DAY ? 1 : 1970;
        const int date = BarDate(i);
        if (m_nPeriod <= KPERIOD_120MIN) return date % 100;
        if (m_nPeriod == KPERIOD_DAY) return date / 100 % 100;
        return date / 10000;
    };
    if (m_nPeriod == KPERIOD_CUSTOM_DAYS) return -1;
    // Each bar's unit once: it is the next bar's previous one.
    int i = std::max(0, nFrom);
    if (i > nLast || i >= m_nBarCount) return -1;
    for (int previous = unit(i - 1); i <= nLast && i < m_nBarCount; ++i) {
        const int current = unit(i);
        if (current != previous) return i;
        previous = current;
    }
    return -1;
}

void CDrawKLineChart::InvalidateTimeAxis(CBasePageView* pView) {
    // The invalid rectangle is narrowed to the axis for this one call and then set back, so that
    // later updates cover the whole chart again.
    m_rcInvalid = CRect(m_rcPosition.left, m_rcPosition.bottom - kAxisHeight, m_rcPosition.right, m_rcPosition.bottom);
    pView->InvalidateObject(this);
    m_rcInvalid = m_rcPosition;
}

void CDrawKLineChart::DrawTimeAxis(CDC* pDC) {
    if (!m_pBars || m_nBarCount <= 0) return;
    CChartPane* pane = m_Panes.front();
    CSelected<CFont> font(pDC, GetFont(20));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetColor(21));
    CPen pen(PS_SOLID, 1, GetColor(96));
    CPen* pOldPen = pDC->SelectObject(&pen);
    const int y = m_rcPosition.bottom - 19;
    const int labelWidth = pDC->GetTextExtent("123456", 6).cx;
    // Bars to leave between labels: a text 36 pixels wide at a spacing of 6 gives 6. The floor of
    // 0.01 keeps a zero spacing from dividing by zero.
    const int step = std::max(1, (int)(labelWidth / std::max(0.01f, m_fSpacing)));
    if (IsIntradayGrid()) {
        DrawIntradayAxis(pDC, y, step);
    } else {
        const int first = pane->m_nFirstBar;
        const int last = std::min(m_nBarCount - 1, first + pane->m_nVisible - 1);
        const bool full = m_nPeriod >= KPERIOD_DAY || m_nChartFlags != 0;
        bool any = false;
        int previousRight = INT_MIN;
        char text[32];
        // The search goes on a full step after the last hit, so a change within that gap gets no
        // label.
        for (int i = NextAxisLabel(first, last); i >= 0; i = NextAxisLabel(i + step, last)) {
            const int x = pane->GetBarX(i);
            if (x < 0) break;
            const int date = BarDate(i), year = date / 10000, month = date / 100 % 100, day = date % 100;
            int tx;
            // The first label drawn carries the full date on day and longer charts and wherever
            // the chart flags are set; later ones are short.
            if (!any && full) {
                std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
                tx = x - 60;
            } else if (m_nPeriod >= KPERIOD_WEEK) {
                std::snprintf(text, sizeof text, "%02d %02d", year % 100, month);
                tx = x - 14;
            } else {
                std::snprintf(text, sizeof text, "%02d %02d", month, day);
                tx = x - 14;
            }
            // A label without room also gets no tick mark, and the next one is still treated as
            // the first if none was drawn yet.
            if (!PutAxisLabel(pDC, tx, y, text, previousRight)) continue;
            pDC->MoveTo(x, y);
            pDC->LineTo(x, y + 5);
            any = true;
        }
        // No unit changed in view, so the first visible bar's date is written to keep the axis
        // from staying blank.
        if (!any && first < m_nBarCount) {
            const CTime t((time_t)m_pBars[first].time);
            std::snprintf(text, sizeof text, "%04d/%02d/%02d", t.GetYear(), t.GetMonth(), t.GetDay());
            PutAxisLabel(pDC, std::max(0, pane->GetBarX(first)), y, text, previousRight);
        }
    }
    // The local pen must be out of the DC before it is destroyed.
    pDC->SelectObject(pOldPen);
}

std::vector<CDrawKLineChart::IntradayAxisLabel> CDrawKLineChart::IntradayAxisLabels() const {
    std::vector<IntradayAxisLabel> labels;
    const int perDay = GetBarsPerDay();
    if (perDay <= 0 || !m_pSession) return labels;
    const TradingSessionRecord& s = *m_pSession;
    // The session's marked times; a record without them marks its open and its close.
    std::vector<std::pair<int, int>> marks;  // grid index, minute of the day (-1: the bar's own)
    // At most ten marks are taken, and each index is kept within the day's grid.
    for (int k = 0; k < std::min<int>(s.impCount, 10); ++k)
        marks.emplace_back(std::clamp<int>(s.impIndexes[k], 0, perDay - 1), s.impMinutes[k]);
    if (marks.empty()) marks = { { 0, -1 }, { perDay - 1, -1 } };
    for (int day = 0; day < m_nDaysLoaded; ++day) {
        for (size_t k = 0; k < marks.size(); ++k) {
            // With 240 bars a day and the grid starting at 0, mark 120 of the second day lies on
            // bar 360.
            const int bar = m_nFixedFirstBar + day * perDay + marks[k].first;
            const bool close = k + 1 == marks.size() && marks[k].first == perDay - 1;
            if (close && day + 1 != m_nDaysLoaded) continue;  // the next day's open stands there
            // A bar that has not arrived yet takes its time from the session, so the whole day's
            // axis can be labelled in advance.
            const time_t t = bar < m_nBarCount && m_pBars ? (time_t)m_pBars[bar].time
                                                           : SessionIndexToTime(&s, m_tDayOrigin, marks[k].first);
            const CTime ct(t);
            const int minute = marks[k].second >= 0 ? marks[k].second : ct.GetHour() * 60 + ct.GetMinute();
            IntradayAxisLabel label { bar, CString(), 14, close };
            // Marks after the first show the time alone, as do those of a night session. The first
            // mark shows date and time on the first day and just the date on later ones. Minutes
            // past midnight wrap: 1500 reads 01:00.
            if (IsNightSession() || k > 0) {
                label.text.Format("%02d:%02d", minute / 60 % 24, minute % 60);
            } else if (day == 0) {
                label.text.Format("%02d/%02d %02d:%02d", ct.GetMonth(), ct.GetDay(), minute / 60 % 24, minute % 60);
                label.left = 52;
            } else {
                label.text.Format("%02d/%02d", ct.GetMonth(), ct.GetDay());
            }
            labels.push_back(label);
        }
    }
    return labels;
}

void CDrawKLineChart::DrawIntradayAxis(CDC* pDC, int y, int step) {
    CChartPane* pane = m_Panes.front();
    // The far negative start lets the first label pass the distance test.
    int lastX = -100000, previousRight = INT_MIN;
    const int stepPixels = (int)(step * m_fSpacing);
    for (const IntradayAxisLabel& label : IntradayAxisLabels()) {
        const int x = pane->GetBarX(std::min(label.bar, m_nFixedFirstBar + m_nFixedBarCount - 1));
        if (x < 0) continue;
        // Labels closer than a step to the last one or to the right edge are dropped; the
        // session's close is exempt, since it belongs at that edge.
        if (!label.close && (x - lastX < stepPixels || m_rcPosition.right - x < stepPixels)) continue;
        if (!PutAxisLabel(pDC, x - label.left, y, label.text, previousRight)) continue;
        pDC->MoveTo(x, y);
        pDC->LineTo(x, y + 5);
        lastX = x;
    }
}

bool CDrawKLineChart::PutAxisLabel(CDC* pDC, int tx, int y, const char* pszText, int& nPreviousRight) const {
    const int length = (int)std::strlen(pszText);
    const int width = pDC->GetTextExtent(pszText, length).cx;
    // Keeps the text inside the chart: moved left from the right edge first, then never past the
    // left one.
    const int left = std::max<int>(std::min<int>(tx, m_rcPosition.right - width), m_rcPosition.left);
    // Refuses a label that was moved left into its neighbour: at 480 with width 40 and the edge at
    // 500 it moves to 460, which fails if the last text ended at 470.
    if (left < tx && left < nPreviousRight) return false;
    pDC->TextOut(left, y + 3, pszText, length);
    nPreviousRight = left + width;
    return true;
}

// Returns the pane under the cursor, or null, and hands pszValue on for the value text, with room
// for 32 characters.
CChartPane* CDrawKLineChart::DrawCursorLines(CDC* pDC, char* pszValue) {
    if (!m_bCursorShown || m_Panes.empty()) return nullptr;
    CPen pen(PS_SOLID, 1, GetColor(39));
    CPen* pOld = pDC->SelectObject(&pen);
    // With XOR, drawing the same lines a second time removes them, so the cursor can move without
    // a repaint.
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    CChartPane* hit = nullptr;
    const int x = m_nCursorBar >= 0 ? m_Panes.front()->GetBarX(m_nCursorBar) : -1;
    if (x >= 0) {
        pDC->MoveTo(x, m_rcPlot.top);
        pDC->LineTo(x, m_rcLastPane.bottom);
    }
    for (CChartPane* p : m_Panes) {
        if (m_nCursorY < p->m_rcInner.top || m_nCursorY >= p->m_rcInner.bottom) continue;
        hit = p;
        // The value reads from the bottom of the plot, from the top on a flipped pane.
        p->DrawCursorHLine(pDC, m_nCursorY, pszValue, 32, p->m_nFlip != 0);
        // The horizontal line goes into one pane only, the one that holds the cursor's height.
        break;
    }
    pDC->SetROP2(oldRop);
    pDC->SelectObject(pOld);
    return hit;
}

// ---- the information marks reach these until their issue builds them ----

int CDrawKLineChart::OnMarkerMouseMove(int x, int y, CBasePageView* pView) {
    if (m_nPeriod != CHART_PERIOD_DAY || !m_pCode || !IsStockKey(&m_pCode->key) || m_Panes.empty() || !g_pTipWindow)
        return 0;
    if (m_StockData.exRights.records.empty() && m_StockData.marks.items.empty()) return 0;
    CChartPane* pFirst = m_Panes.front();
    const int strip = MarkerStrip(pFirst->m_rcInner, y);
    if (strip == MARKER_STRIP_NONE) return 0;
    const int hit = pFirst->HitTest(x, y, pView, 0x12);
    if (hit <= 0) return 0;
    // HitTest counts bars from 1, with 0 or less for none, so bar 0 arrives as 1.
    const int record = FindMarkerRecord(m_StockData, strip, m_pBars, m_nBarCount, hit - 1, m_fSpacing);
    if (record < 0) return 0;
    // The record's address identifies the tip, and OnMarkerDblClk turns it back into an index.
    void* owner = strip == MARKER_STRIP_EXRIGHTS ? static_cast<void*>(&m_StockData.exRights.records[(size_t)record])
                                                 : static_cast<void*>(&m_StockData.marks.items[(size_t)record]);
    // The same record's tip is already up, so it is left alone and not shown again on each mouse
    // move.
    if (g_pTipWindow->IsShown() && g_pTipWindow->m_pOwnerData == owner && g_pTipWindow->m_nOwnerValue == strip) return 1;
    CString title, text;
    FormatMarkerTip(m_StockData, strip, record, title, text);
    CPoint pt(x + 5, y);
    if (pView) pView->ClientToScreen(&pt);
    g_pTipWindow->ShowTip(pt.x, pt.y, title, text, owner, strip);
    return 1;
}

void CDrawKLineChart::OnMarkerDblClk(int x, int y, CBasePageView* pView) {
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    if (!g_pTipWindow || !g_pTipWindow->IsShown() || g_pTipWindow->m_nOwnerValue != MARKER_STRIP_INFO) return;
    if (!g_pInfoView || !m_pCode || m_StockData.marks.items.empty()) return;
    const InfoItem* pItems = m_StockData.marks.items.data();
    const int count = (int)m_StockData.marks.items.size();
    const auto* pShown = static_cast<const InfoItem*>(g_pTipWindow->m_pOwnerData);
    // A tip can outlast the list it was made from, so its pointer must lie within the present
    // items before it becomes an index.
    if (pShown < pItems || pShown >= pItems + count) return;
    g_pInfoView->ShowStockInfo(m_pCode->key, pItems, count, (int)(pShown - pItems), pView, m_nDayCount > 0 ? 32 : 16);
}
