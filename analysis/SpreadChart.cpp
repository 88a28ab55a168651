/*
 * Draws a chart of a virtual contract made from two legs, either as a ratio or as a difference.
 * Replies, the day history and live quotes fill each leg's own bars; alignment then pairs bars of
 * the same time slot and computes one combined bar per pair. The combined bars and the two aligned
 * leg arrays share one index, which the cursor, the read-out and the formulas rely on.
 * SetInstrument has to resolve the legs and set the factors before bars can be combined, and a
 * change to the arrays has to be followed by PublishAligned, because the base chart and the
 * formulas read them through raw pointers.
 */
#include "analysis/SpreadChart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/GdiScope.h"
#include "analysis/TechAnalisysPageView.h"
#include "formula/FormulaIndex.h"
#include "framework/BasePageView.h"
#include "framework/DrawDataWindow.h"
#include "framework/DrawTitle.h"
#include "framework/FrameServices.h"
#include "link/VmTcp.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/ErrorLog.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "market/Utilities.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNAMIC(CQhTechCompTu, CDrawKLineChart)

namespace {

// A reply starts with 12 bytes, the bar count being the 16-bit value at offset 10; the bars follow
// directly.
constexpr int kReplyHead = 12;
constexpr int kBarSize = (int)sizeof(KLineBar);
constexpr BYTE kListPosMain = 7;
constexpr BYTE kListPosIndex = 8;

// Times may repeat but not run backwards: a bar stamped earlier than the older one before it is
// refused, as is one without a time.
bool IsUsable(const KLineBar& bar, const KLineBar* pOlder) {
    return bar.time != 0 && (!pOlder || bar.time >= pOlder->time);
}

// Stands in for a leg that has no bar in a slot: the four prices equal its last close and the
// volume is 0, while the remaining fields, such as open interest, are carried over.
KLineBar FlatBar(const KLineBar& newest, int32_t time) {
    KLineBar b = newest;
    b.time = time;
    b.open = b.high = b.low = newest.close;
    b.volume = 0;
    return b;
}

// Cuts towards zero, so -3.7 gives -3, and pins values beyond the 32-bit range to its ends,
// because casting such a double directly is undefined.
int32_t Truncate(double v) {
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return (int32_t)-2147483647 - 1;
    return (int32_t)v;
}

struct tm LocalOf(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    return l;
}

}  // namespace

// Selectors up to 6 are their own list position, the two special ones sit at 7 and 8, and anything
// else falls back to position 0.
int SpreadSelectorToListPos(BYTE nSelector) {
    if (nSelector == SPREAD_SELECTOR_MAIN) return kListPosMain;
    if (nSelector == SPREAD_SELECTOR_INDEX) return kListPosIndex;
    return nSelector <= 6 ? nSelector : 0;
}

// The way back from the list: position 0, or one outside the list, means the exact contract.
BYTE SpreadListPosToSelector(int nPos) {
    if (nPos == kListPosMain) return SPREAD_SELECTOR_MAIN;
    if (nPos == kListPosIndex) return SPREAD_SELECTOR_INDEX;
    return nPos >= 1 && nPos <= 6 ? (BYTE)nPos : (BYTE)CODE_EXACT;
}

BYTE SpreadRequestVariant(BYTE nSelector) {
    if (nSelector == SPREAD_SELECTOR_MAIN) return VARIANT_MAIN;
    if (nSelector == SPREAD_SELECTOR_INDEX) return VARIANT_INDEX;
    return nSelector <= 6 ? nSelector : 0;
}

// Rewrites the item to the contract that is really charted and answers 1, or 0 when it cannot be
// found. The selector survives, so the leg still knows how it was chosen.
int ResolveSpreadLeg(CodeItem* pItem) {
    if (!pItem || !pItem->key.market) return 0;
    const BYTE selector = pItem->selector;
    if (selector == SPREAD_SELECTOR_MAIN || selector == SPREAD_SELECTOR_INDEX) {
        // Both chart the variety's main contract (the station splices the index from it); the
        // stored contract stands when no main contract is found.
        if (!FindInstrument(pItem, false)) return 0;
        InstrumentKey key = pItem->key;
        if (FindMainContract(&key) && std::memcmp(&key, &pItem->key, sizeof key) != 0) {
            // The replacement is tried on a copy, so a main contract missing from the tables
            // leaves the stored one in place. The index is reset because the old one belonged to
            // another key.
            CodeItem main = *pItem;
            main.key = key;
            main.index = -1;
            if (FindInstrument(&main, false)) *pItem = main;
        }
        return 1;
    }
    if (selector != CODE_EXACT) {
        if (!ResolveContinuousContract(pItem)) return 0;
        // Put back after the call, so the leg keeps the user's choice whatever the resolving left
        // there.
        pItem->selector = selector;
    }
    return FindInstrument(pItem, false) ? 1 : 0;
}

// Seconds in one bar. A month counts as 31 days, 31 x 86400 = 2678400, so that CompareSlot does
// not take two times of one long month for different slots by distance alone.
int SpreadPeriodSpan(int nPeriod) {
    switch (nPeriod) {
    case KPERIOD_1MIN: return 60;
    case KPERIOD_5MIN: return 300;
    case KPERIOD_15MIN: return 900;
    case KPERIOD_30MIN: return 1800;
    case KPERIOD_60MIN: return 3600;
    case KPERIOD_120MIN: return 7200;
    case KPERIOD_DAY: return 86400;
    case KPERIOD_WEEK: return 604800;
    case KPERIOD_MONTH: return 2678400;
    default: return 10000000;
    }
}

// ---- construction ----

CQhTechCompTu::CQhTechCompTu(const RECT& rect, CBasePageView* pView, BYTE* pSetup)
    : CDrawKLineChart(rect, pView, 1) {
    m_nChartKind = CHART_KIND_SPREAD;
    m_pSpreadSetup = pSetup;
    // Each leg's code (market byte first) at 10 x leg.
    m_nChartFlags = pSetup ? std::max(ShownContractType(pSetup[0], pSetup[SPREAD_SETUP_TYPE_A]),
                                      ShownContractType(pSetup[10], pSetup[SPREAD_SETUP_TYPE_A + 1]))
                           : 0;
    // A bound block with no panes does not count as a saved layout, so falling back to the default
    // list is logged only when panes had really been saved.
    const bool hadLayout = pView && pView->m_pLayoutBlock &&
                           reinterpret_cast<const ChartLayoutBlock*>(pView->m_pLayoutBlock)->paneCount > 0;
    CreatePanes(pView, CStringArray());
    if (m_Panes.empty()) {
        if (hadLayout) LogError(1, 90, 102, "TorCQhTechCompTu Error, Pos102!");
        CreatePanes(pView, DefaultList());
    }
    g_ArbitrageDataSource = 0;

    CFont* pLabelFont = GetFont(20);
    const HFONT hLabel = pLabelFont ? (HFONT)*pLabelFont : nullptr;
    for (CDrawTitleEx*& label : m_pLabels) label = new CDrawTitleEx(CRect(0, 40, 50, 90), "", hLabel, 38);
    m_pDataWindow = new CDrawDataWindow(CRect(0, 40, 0, 40));
    m_pDataWindow->m_nMarketClass = m_nChartFlags;
    m_pDataWindow->Build(pView, 4);

    const int period = pSetup ? (int)pSetup[SPREAD_SETUP_PERIOD] : (int)KPERIOD_DAY;
    // The span has to match the period from the start, since CompareSlot divides by it.
    m_nSpan = SpreadPeriodSpan(period);
    CDrawKLineChart::SetPeriod(period, nullptr, pView, FALSE);
}

// Each leg's history is written out before it goes with the chart.
CQhTechCompTu::~CQhTechCompTu() {
    for (Leg& leg : m_Legs) leg.history.Write();
}

// The setup is a plain byte block, so the float is copied out instead of read through a cast
// pointer. A missing setup, an infinity or a NaN gives 0, which keeps such values out of the
// factors.
float CQhTechCompTu::SetupFloat(int nOffset) const {
    float v = 0;
    if (m_pSpreadSetup) std::memcpy(&v, m_pSpreadSetup + nOffset, sizeof v);
    return std::isfinite(v) ? v : 0.0f;
}

int CQhTechCompTu::SetPeriod(int nPeriod, CBasePageView* pView) {
    // Nothing is done for the same period once SetInstrument has run; before that even the same
    // period goes through to the base class.
    if (nPeriod == m_nPeriod && m_bLoaded) return 0;
    m_nSpan = SpreadPeriodSpan(nPeriod);
    return CDrawKLineChart::SetPeriod(nPeriod, nullptr, pView, FALSE);
}

// ---- instrument ----

int CQhTechCompTu::SetInstrument(CodeItem* pCode, CBasePageView* pView) {
    // The argument is ignored because both legs come from the setup block, one every 10 bytes.
    UNUSED_ALWAYS(pCode);
    if (!m_pSpreadSetup) return 0;
    CodeItem items[2];
    for (int l = 0; l < 2; ++l) std::memcpy(&items[l], m_pSpreadSetup + 10 * l, sizeof(CodeItem));
    // Checked before anything is cleared, so an incomplete setup leaves the present chart as it
    // is.
    if (!items[LEG_A].key.market || !items[LEG_B].key.market) return 0;
    // 1.
    m_bCursorShown = 0;
    m_nCursorBar = -1;
    m_nCursorY = -1;
    m_bLoaded = 1;
    m_BarStore.clear();
    m_pBars = nullptr;
    m_nBarCount = 0;
    for (auto& aligned : m_Aligned) aligned.clear();
    PublishAligned();
    m_nTotal = 0;
    m_bLiveReady = 0;
    // -1 means that no reply is awaited, so TakeLegReply turns away late answers to requests made
    // for the former legs.
    m_nExpectedSeq[0] = m_nExpectedSeq[1] = -1;
    for (CChartPane* p : m_Panes) {
        // The panes let go of their bar pointers too, as the store behind them has just been
        // emptied.
        p->m_pBars = nullptr;
        p->SetPointCount(0);
    }
    // 2.
    for (int l = 0; l < 2; ++l) {
        Leg& leg = m_Legs[l];
        // The old history is written before the reset, and before the leg's code is replaced
        // below.
        leg.history.Write();
        leg.history.Reset();
        leg.bars.clear();
        leg.consumed = 0;
        leg.refValue[0] = leg.refValue[1] = 0;
        leg.code = items[l];
        // A leg that cannot be resolved ends the load here, with the old bars already cleared.
        if (!ResolveSpreadLeg(&leg.code)) return 0;
        int16_t decimals = 2;
        BYTE type = 0;
        int index = -1;
        const int divisor = GetPriceFormatAndIndex(&leg.code.key, &decimals, &type, &index);
        // Kept at 1 or more because ComputeFactors divides by it.
        leg.divisor = (int16_t)std::max(1, divisor);
        leg.decimals = decimals;
        leg.type = ShownContractType(leg.code.key.market, type);
        leg.ownType = IsStockKey(&leg.code.key) ? 0 : type;
        // A variant is requested only for a contract flagged as standing in a variety row; other
        // legs ask with 0.
        leg.variant = type & CONTRACT_IN_VARIETY_ROW ? SpreadRequestVariant(items[l].selector) : 0;
        leg.timeOffset = 0;
        if (leg.type && g_FuturesContracts && g_FuturesMarkets) {
            const FuturesContractRecord& c = g_FuturesContracts[leg.code.index];
            // The market's day start shifts the times of this leg's bars longer than 120 minutes,
            // and is lent to the quote bar builder as well.
            if (c.marketIndex < g_FuturesMarketCount) leg.timeOffset = g_FuturesMarkets[c.marketIndex].dayStart;
        }
        m_nLegDivisor[l] = leg.divisor;
        m_nLegDecimals[l] = leg.decimals;
        m_nLegFlags[l] = leg.type;
    }
    // 4.
    ComputeFactors();
    // Follows ComputeFactors, since it hands the divisor and decimals set there to the panes and
    // the data window.
    GiveScales(pView);
    SwapDrawings(!m_bFirstLoad);
    m_bFirstLoad = 0;
    m_strInstrumentText = BuildTitle();
    if (m_pDataWindow) m_pDataWindow->SetShown(0, pView);
    m_fSpacing = g_ChartSpacing > 0 ? g_ChartSpacing : 6.0f;
    return Zoom(0, pView);
}

// Small ratios get more decimals, so that they keep enough digits as integers: 1.2345 is stored as
// 12345 with divisor 10000, while 250.5 is stored as 2505 with divisor 10. The sign is dropped for
// the choice.
void CQhTechCompTu::ChooseRatioDivisor(double v) {
    v = std::fabs(v);
    if (v > 10000) {
        m_nPriceDivisor = 1;
        m_nPriceDecimals = 0;
    } else if (v > 100) {
        m_nPriceDivisor = 10;
        m_nPriceDecimals = 1;
    } else if (v > 10) {
        m_nPriceDivisor = 100;
        m_nPriceDecimals = 2;
    } else {
        m_nPriceDivisor = 10000;
        m_nPriceDecimals = 4;
    }
}

void CQhTechCompTu::ComputeFactors() {
    const Leg& a = m_Legs[LEG_A];
    const Leg& b = m_Legs[LEG_B];
    if (IsRatio()) {
        // Stored prices are multiplied by their leg's divisor, and this factor takes the two
        // scales out of the quotient. With divisors 1 for A and 10 for B, raw 3000 over raw 20000
        // is 0.15, and times 10 gives the true ratio 1.5.
        m_dRatio = (double)b.divisor / (double)a.divisor;
        const InstrumentRecord* ra = FindInstrument(const_cast<CodeItem*>(&a.code), false);
        const InstrumentRecord* rb = FindInstrument(const_cast<CodeItem*>(&b.code), false);
        const int32_t refA = ra ? ra->refPrice : 0;
        const int32_t refB = rb ? rb->refPrice : 0;
        // A divisor of 0 marks the scale as undecided. AlignLegs and ToggleRatioSpread test for it
        // and choose from closes instead.
        if (refA == 0 || refB == 0) {
            // Chosen from the first bars' closes when they come.
            m_nPriceDivisor = 0;
            m_nPriceDecimals = 0;
        } else {
            ChooseRatioDivisor(m_dRatio * refA / refB);
        }
        return;
    }
    // Both legs are brought to the finer scale. With divisors 1 and 10 and a multiplier of 1, A is
    // scaled by 10 and B by 1: raw 3500 and 34000 give 35000 - 34000 = 1000, shown as 100.0. The
    // multiplier applies to leg A only.
    const int d = std::max(a.divisor, b.divisor);
    m_nPriceDivisor = (int16_t)d;
    m_nPriceDecimals = std::max(a.decimals, b.decimals);
    m_dQa = (double)d / a.divisor * SetupFloat(SPREAD_SETUP_MULTIPLIER);
    m_dQb = (double)d / b.divisor;
    // The addend is entered in real prices and has to be brought to the same stored scale.
    m_nAddend = Truncate(d * (double)SetupFloat(SPREAD_SETUP_ADDEND));
}

void CQhTechCompTu::GiveScales(CBasePageView* pView) {
    // An undecided ratio scale is handed on as 1, so nobody receives a zero divisor.
    const int16_t divisor = m_nPriceDivisor > 0 ? m_nPriceDivisor : 1;
    if (m_pDataWindow) {
        m_pDataWindow->m_nMarketClass = m_nChartFlags;
        m_pDataWindow->m_nDivisor = divisor;
        m_pDataWindow->m_nDecimals = m_nPriceDecimals;
        for (int l = 0; l < 2; ++l) {
            m_pDataWindow->m_nLegDivisors[l] = m_Legs[l].divisor;
            m_pDataWindow->m_nLegDecimals[l] = m_Legs[l].decimals;
        }
        m_pDataWindow->m_nLegDivisors[2] = divisor;
        m_pDataWindow->m_nLegDecimals[2] = m_nPriceDecimals;
    }
    for (CChartPane* p : m_Panes) {
        p->SetParamTextAll(m_strCaption);
        if (p->m_bFixedScale) {
            p->SetScale(1, 0);
        } else {
            p->SetScale(divisor, m_nPriceDecimals);
        }
    }
    if (pView) Invalidate(pView);
}

// ---- alignment ----

int CQhTechCompTu::CompareSlot(time_t a, time_t b) const {
    // Answers 0 for one slot, 1 when a is later, -1 when it is earlier and -2 for a period it does
    // not know. Times more than a span apart are settled at once, which leaves the calendar tests
    // below with near neighbours only.
    const time_t s = m_nSpan;
    const time_t d = a - b;
    if (d > s) return 1;
    if (d < -s) return -1;
    const int later = d > 0 ? 1 : -1;
    if (m_nPeriod <= KPERIOD_120MIN && m_nPeriod != KPERIOD_1MIN) {
        // Whole quotients number the slots: at a span of 300, times 36060 and 36240 both give 120
        // and match, while 36300 gives 121.
        const time_t qa = a / s;
        const time_t qb = b / s;
        return qa == qb ? 0 : qa > qb ? 1 : -1;
    }
    const struct tm la = LocalOf(a);
    const struct tm lb = LocalOf(b);
    switch (m_nPeriod) {
    case KPERIOD_1MIN:
        return a / 60 == b / 60 ? 0 : later;
    case KPERIOD_DAY:
        return la.tm_mday == lb.tm_mday && la.tm_mon == lb.tm_mon && la.tm_year == lb.tm_year ? 0 : later;
    case KPERIOD_WEEK: {
        // Wednesday against the Monday two days before has a positive weekday difference and a
        // positive time difference, so it is one week. Monday against the Friday before has a
        // negative weekday difference but a positive time difference, so a new week has begun.
        const int w = la.tm_wday - lb.tm_wday;
        if (w == 0) return 0;
        // Within a week the weekday grows with the time.
        return (w > 0) == (d > 0) ? 0 : later;
    }
    case KPERIOD_MONTH:
        return la.tm_mon == lb.tm_mon && la.tm_year == lb.tm_year ? 0 : later;
    default: return -2;
    }
}

// Combines one bar of each leg. A false answer leaves the output untouched; otherwise the fields
// not computed here come from leg A, and the callers set the time themselves.
bool CQhTechCompTu::ComputeSpreadBar(const KLineBar& a, const KLineBar& b, KLineBar* pOut) const {
    KLineBar c = a;
    if (IsRatio()) {
        // A bar with a zero price in B has no ratio.
        if (b.open == 0 || b.high == 0 || b.low == 0 || b.close == 0) return false;
        const double f = m_dRatio * (m_nPriceDivisor > 0 ? m_nPriceDivisor : 1);
        c.open = Truncate(f * a.open / b.open);
        c.close = Truncate(f * a.close / b.close);
        // The high sets A's high against B's low, and the low does the reverse, because the order
        // of prices inside a bar is unknown. A from 3300 to 3600 and B from 3000 to 3300 give
        // ratios from 1.0 to 1.2, the widest the two could have reached.
        c.high = Truncate(f * a.high / b.low);
        c.low = Truncate(f * a.low / b.high);
    } else {
        c.open = Truncate(a.open * m_dQa - b.open * m_dQb + m_nAddend);
        c.close = Truncate(a.close * m_dQa - b.close * m_dQb + m_nAddend);
        c.high = Truncate(a.high * m_dQa - b.low * m_dQb + m_nAddend);
        c.low = Truncate(a.low * m_dQa - b.high * m_dQb + m_nAddend);
    }
    // The pair trades no more than its thinner leg.
    c.volume = std::min(a.volume, b.volume);
    c.openInterest = std::min(a.openInterest, b.openInterest);
    *pOut = c;
    return true;
}

// Pairs the bars not yet consumed and returns how many combined bars were added. Consumed bars are
// counted from the newest end, so a later call goes on with the older bars that have arrived
// since. The result is 0 while either leg has nothing left.
int CQhTechCompTu::AlignLegs() {
    Leg& la = m_Legs[LEG_A];
    Leg& lb = m_Legs[LEG_B];
    const int n = std::min(la.Unconsumed(), lb.Unconsumed());
    if (n <= 0) return 0;
    // 2.
    if (IsRatio() && m_nPriceDivisor <= 0 && la.bars.front().close > 0 && lb.bars.front().close > 0)
        ChooseRatioDivisor(m_dRatio * la.bars.front().close / lb.bars.front().close);
    // 3. Newest first.
    const bool firstBuild = m_Aligned[LEG_A].empty();
    std::vector<KLineBar> c, pa, pb;
    int ia = la.Unconsumed() - 1;
    int ib = lb.Unconsumed() - 1;
    int pairs = 0;
    while (pairs < n && ia >= 0 && ib >= 0) {
        const KLineBar& a = la.bars[(size_t)ia];
        const KLineBar& b = lb.bars[(size_t)ib];
        // An unusable bar is still consumed, otherwise the next call would stop at it again.
        if (!IsUsable(a, ia > 0 ? &la.bars[(size_t)ia - 1] : nullptr)) {
            --ia;
            ++la.consumed;
            continue;
        }
        if (!IsUsable(b, ib > 0 ? &lb.bars[(size_t)ib - 1] : nullptr)) {
            --ib;
            ++lb.consumed;
            continue;
        }
        const int cmp = CompareSlot(a.time, b.time);
        if (cmp == -2) break;
        // The leg with the later bar steps back. If A stands at 10:00 and B at 10:05, B's bar
        // finds no partner and is passed over.
        if (cmp < 0) {
            --ib;
            ++lb.consumed;
        } else if (cmp > 0) {
            --ia;
            ++la.consumed;
        } else {
            KLineBar bar;
            // A pair without a ratio enters none of the three lists, which keeps their indexes in
            // step, but it still counts as consumed.
            if (ComputeSpreadBar(a, b, &bar)) {
                bar.time = a.time;
                c.push_back(bar);
                pa.push_back(a);
                pb.push_back(b);
            }
            ++pairs;
            --ia;
            --ib;
            ++la.consumed;
            ++lb.consumed;
        }
    }
    // The walk collected the bars newest first, while the stores run from oldest to newest.
    std::reverse(c.begin(), c.end());
    std::reverse(pa.begin(), pa.end());
    std::reverse(pb.begin(), pb.end());
    // 4. The leg that is ahead ends the chart, against the other leg's newest close.
    if (firstBuild && !c.empty()) {
        const KLineBar& newestA = la.bars.back();
        const KLineBar& newestB = lb.bars.back();
        const bool aAhead = newestA.time > pa.back().time;
        const bool bAhead = newestB.time > pb.back().time;
        // Only when exactly one leg runs past the last pair is there a tail to add; with both or
        // neither ahead the chart ends at that pair.
        if (aAhead != bAhead) {
            const Leg& ahead = aAhead ? la : lb;
            const int32_t after = aAhead ? pa.back().time : pb.back().time;
            const KLineBar& other = aAhead ? newestB : newestA;
            // If the last pair is at 10:00 and only A has a bar at 10:05, A's bar is set against a
            // flat B at 10:05. The walk above has consumed these bars already, so the counters
            // stay as they are.
            for (const KLineBar& x : ahead.bars) {
                if (x.time <= after) continue;
                const KLineBar flat = FlatBar(other, x.time);
                const KLineBar& a = aAhead ? x : flat;
                const KLineBar& b = aAhead ? flat : x;
                KLineBar bar;
                if (!ComputeSpreadBar(a, b, &bar)) continue;
                bar.time = x.time;
                c.push_back(bar);
                pa.push_back(a);
                pb.push_back(b);
            }
        }
    }
    if (c.empty()) return 0;
    // 5. Older history goes in front.
    const int added = (int)c.size();
    // The existing bars are appended behind the new ones, in the same way for all three arrays.
    c.insert(c.end(), m_BarStore.begin(), m_BarStore.end());
    pa.insert(pa.end(), m_Aligned[LEG_A].begin(), m_Aligned[LEG_A].end());
    pb.insert(pb.end(), m_Aligned[LEG_B].begin(), m_Aligned[LEG_B].end());
    m_BarStore = std::move(c);
    m_Aligned[LEG_A] = std::move(pa);
    m_Aligned[LEG_B] = std::move(pb);
    // The cursor stays on the bar it marks: with 100 bars put in front, index 40 becomes 140.
    if (!firstBuild && m_nCursorBar >= 0) m_nCursorBar += added;
    m_nTotal += added;
    PublishAligned();
    return added;
}

// Builds the chart anew from the legs' bars. With the counters at 0 and the arrays empty,
// AlignLegs takes this for a first build and also adds the tail of a leg that is ahead.
void CQhTechCompTu::Realign() {
    m_BarStore.clear();
    for (auto& aligned : m_Aligned) aligned.clear();
    for (Leg& leg : m_Legs) leg.consumed = 0;
    m_nTotal = 0;
    m_nCursorBar = -1;
    // Published while empty, because AlignLegs returns without publishing when it finds no pair,
    // and the old pointers would then remain.
    PublishAligned();
    AlignLegs();
}

// Growing or moving the vectors can change their addresses, so the raw pointers and counts are
// taken again here. An empty array is published as null.
void CQhTechCompTu::PublishAligned() {
    m_pBars = m_BarStore.empty() ? nullptr : m_BarStore.data();
    m_nBarCount = (int)m_BarStore.size();
    for (int l = 0; l < 2; ++l) {
        m_pLegBars[l] = m_Aligned[l].empty() ? nullptr : m_Aligned[l].data();
        m_nLegBarCount[l] = (int)m_Aligned[l].size();
    }
    // The formulas hold the leg arrays they read: they take the new ones.
    GiveScales(nullptr);
}

// Switches between ratio and difference on the pairs already aligned, so no bars have to be
// requested or matched again.
void CQhTechCompTu::ToggleRatioSpread(CBasePageView* pView) {
    if (!m_pSpreadSetup) return;
    for (const Leg& leg : m_Legs) {
        // Both legs have to be found before the setup is touched. The lookup gets a copy, as it
        // takes a writable item.
        CodeItem code = leg.code;
        if (!FindInstrument(&code, false)) return;
    }
    // Changed before ComputeFactors, which branches on the mode.
    m_pSpreadSetup[SPREAD_SETUP_RATIO] = IsRatio() ? 0 : 1;
    ComputeFactors();
    // When the reference prices gave no scale, the oldest aligned pair supplies it; B's close is
    // tested because it is the divisor.
    if (IsRatio() && m_nPriceDivisor <= 0 && !m_Aligned[LEG_A].empty() && m_Aligned[LEG_B].front().close > 0)
        ChooseRatioDivisor(m_dRatio * m_Aligned[LEG_A].front().close / m_Aligned[LEG_B].front().close);
    std::vector<KLineBar> c, pa, pb;
    for (size_t i = 0; i < m_Aligned[LEG_A].size(); ++i) {
        KLineBar bar;
        if (!ComputeSpreadBar(m_Aligned[LEG_A][i], m_Aligned[LEG_B][i], &bar)) continue;
        bar.time = m_Aligned[LEG_A][i].time;
        c.push_back(bar);
        pa.push_back(m_Aligned[LEG_A][i]);
        pb.push_back(m_Aligned[LEG_B][i]);
    }
    m_BarStore = std::move(c);
    m_Aligned[LEG_A] = std::move(pa);
    m_Aligned[LEG_B] = std::move(pb);
    PublishAligned();
    // A cursor beyond the end moves to the last bar, or to -1 when no bar is left.
    if (m_nCursorBar >= m_nBarCount) m_nCursorBar = m_nBarCount - 1;
    m_strInstrumentText = BuildTitle();
    GiveScales(pView);
    Recalculate(pView, 0);
    if (m_bCursorShown && pView) UpdateReadout(pView, nullptr);
}

// ---- replies ----

void CQhTechCompTu::OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) {
    // The size is tested before the cast, so the larger structure is not read from a shorter
    // notification.
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return;
    const auto* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (pData->event != VMN_DATA_COMPLETE || !pData->data || pData->total < kReplyHead) return;
    TakeLegReply(pData->data, pData->total, pView);
}

// Takes n new bars into a leg after mending them. The repairs build on one another: a missing open
// takes the previous close, then high falls back on open, low on high and close on open. After a
// close of 3500 a bar of zeros becomes flat at 3500.
void CQhTechCompTu::InsertLegBars(int nLeg, const KLineBar* pBars, int n) {
    Leg& leg = m_Legs[nLeg];
    std::vector<KLineBar> in(pBars, pBars + n);
    for (int i = 0; i < n; ++i) {
        KLineBar& b = in[(size_t)i];
        if (leg.type && m_nPeriod > KPERIOD_120MIN) b.time = Clamp32((int64_t)b.time + leg.timeOffset);
        if (b.open < 1) b.open = i > 0 ? in[(size_t)i - 1].close : b.high;
        if (b.high < 1) b.high = b.open;
        if (b.low < 1) b.low = b.high;
        if (b.close < 1) b.close = b.open;
        if (b.volume < 0) b.volume = 0;
    }
    // With a day array loaded the bars go into it and the leg is rebuilt for the period; otherwise
    // they are merged by time.
    if (m_nPeriod >= CHART_PERIOD_DAY && m_nPeriod <= CHART_PERIOD_MONTH && leg.history.HasArray()) {
        leg.history.Merge(in.data(), n);
        leg.bars = leg.history.BuildBars(m_nPeriod);
        return;
    }
    MergeBarsByTime(leg.bars, std::move(in));
}

// Matches a reply to a leg by its sequence number and takes its bars. False means that the packet
// is not awaited here or is malformed, and the leg is then left unchanged.
bool CQhTechCompTu::TakeLegReply(const BYTE* pPacket, int nLength, CBasePageView* pView) {
    if (!pPacket || nLength < kReplyHead) return false;
    uint16_t seq = 0;
    std::memcpy(&seq, pPacket + offsetof(RequestHeader, seq), 2);
    int l = -1;
    // The sign is tested first, because -1 cut to 16 bits is 65535 and would match a real sequence
    // number.
    if (m_nExpectedSeq[LEG_A] >= 0 && seq == (uint16_t)m_nExpectedSeq[LEG_A]) l = LEG_A;
    else if (m_nExpectedSeq[LEG_B] >= 0 && seq == (uint16_t)m_nExpectedSeq[LEG_B]) l = LEG_B;
    if (l < 0) return false;
    uint16_t type = 0;
    std::memcpy(&type, pPacket, 2);
    // The low 12 bits hold the type, and their upper four have to be 9. In 0x905, bit 0 announces
    // the trailing reference values and bit 2 marks the leg complete.
    type &= 0x0FFF;
    if (((type >> 8) & 0x0F) != 9) return false;
    int16_t n = 0;
    std::memcpy(&n, pPacket + 10, 2);
    const bool first = (type & 1) != 0;
    // The whole length is proved before any bar is copied, in 64 bits, and a negative count is
    // refused. Two bars in a first reply need 12 + 2 x the bar size + 8 bytes.
    if (n < 0 || (int64_t)kReplyHead + (int64_t)n * kBarSize + (first ? 8 : 0) > nLength) return false;
    Leg& leg = m_Legs[l];
    std::vector<KLineBar> bars((size_t)n);
    if (n > 0) std::memcpy((void*)bars.data(), pPacket + kReplyHead, (size_t)n * kBarSize);
    // Legs of type 0 carry dates as numbers, which are turned into times so that both legs can be
    // compared.
    if (leg.type == 0) {
        for (KLineBar& b : bars) b.time = (int32_t)IntDateToTime(b.time).GetTime();
    }
    if (first) {
        const BYTE* p = pPacket + kReplyHead + (size_t)n * kBarSize;
        std::memcpy(&leg.refValue[0], p, 4);
        if (leg.type == 0) std::memcpy(&leg.refValue[1], p + 4, 4);
        if (l == LEG_B) m_bLiveReady = 1;
    }
    // Cleared once taken, so the same reply arriving again is refused.
    m_nExpectedSeq[l] = -1;
    const bool fromHistory = m_nPeriod >= CHART_PERIOD_DAY && m_nPeriod <= CHART_PERIOD_MONTH && leg.history.HasArray();
    InsertLegBars(l, bars.data(), n);
    if ((fromHistory || (type & 4)) && m_pLegState[l]) *m_pLegState[l] = REQ_STATE_COMPLETE;
    if (m_pLegCount[l]) *m_pLegCount[l] = 0;
    const int other = 1 - l;
    // Pairs are made once neither reply is outstanding; until then this leg's bars simply wait.
    if (m_pLegCount[other] && *m_pLegCount[other] != 0) return true;  // its reply is still out

    const int before = m_nBarCount;
    int added = 0;
    if (fromHistory || m_Legs[other].history.HasArray()) {
        // Rebuilt from the day file: every pair again.
        Realign();
        added = m_nBarCount;
    } else {
        added = AlignLegs();
    }
    if (added > 0) Recalculate(pView, before > 0 && !fromHistory ? -added : 0);
    const bool completeA = m_pLegState[LEG_A] && *m_pLegState[LEG_A] == REQ_STATE_COMPLETE;
    const bool completeB = m_pLegState[LEG_B] && *m_pLegState[LEG_B] == REQ_STATE_COMPLETE;
    // No older pair can come when both legs are complete, or when one is complete and the other
    // still holds bars without a partner.
    if (m_pThirdState && ((completeA && (completeB || m_Legs[LEG_B].Unconsumed() > 0)) ||
                          (completeB && m_Legs[LEG_A].Unconsumed() > 0)))
        *m_pThirdState = REQ_STATE_COMPLETE;
    if (m_nBarCount < m_nWanted && m_pThirdState && *m_pThirdState != REQ_STATE_COMPLETE) {
        // Only the shortfall is asked for: with 500 wanted and 380 held, 120 more.
        if (auto* pPage = DYNAMIC_DOWNCAST(CQhTechCompView, pView)) pPage->RequestMoreBars(m_nWanted - m_nBarCount, FALSE);
    }
    return true;
}

// ---- history ----

int CQhTechCompTu::CheckLegHistory(int nLeg, CBasePageView* pView) {
    if (nLeg < 0 || nLeg > 1) return HISTORY_NO_CACHE;
    Leg& leg = m_Legs[nLeg];
    if (m_nPeriod < CHART_PERIOD_DAY || m_nPeriod > CHART_PERIOD_MONTH) return HISTORY_NO_CACHE;
    const InstrumentRecord* record = FindInstrument(&leg.code, false);
    const int answer = leg.history.Check(leg.code.key, m_nPeriod, leg.variant, leg.ownType, leg.timeOffset,
                                         record ? record->refPrice : 0);
    if (answer > 0) {
        leg.bars = leg.history.BuildBars(m_nPeriod);
        // The chart is rebuilt only when the other leg holds its day array too, so the second leg
        // to load sets it off.
        if (m_Legs[1 - nLeg].history.HasArray()) OnHistoryLoaded(pView);
    }
    return answer;
}

void CQhTechCompTu::OnHistoryLoaded(CBasePageView* pView) {
    if (m_nPeriod < CHART_PERIOD_DAY || m_nPeriod > CHART_PERIOD_MONTH) return;
    if (!m_Legs[LEG_A].history.HasArray() || !m_Legs[LEG_B].history.HasArray()) return;
    for (Leg& leg : m_Legs) leg.bars = leg.history.BuildBars(m_nPeriod);
    Realign();
    // The layout's parameters go in before the recalculation, so that the formulas run with them.
    ApplyLayoutToPanes(pView);
    Recalculate(pView, 0);
}

// Answers 0 when both legs hold a day array and -1 otherwise. A leg that holds one is marked
// complete even if the other does not.
int CQhTechCompTu::IsHistoryComplete() {
    if (m_nPeriod <= KPERIOD_120MIN) return -1;
    int held = 0;
    for (int l = 0; l < 2; ++l) {
        if (!m_Legs[l].history.HasArray()) continue;
        if (m_pLegState[l]) *m_pLegState[l] = REQ_STATE_COMPLETE;
        ++held;
    }
    if (held < 2) return -1;
    if (m_pThirdState) *m_pThirdState = REQ_STATE_COMPLETE;
    return 0;
}

// ---- live quotes ----

bool CQhTechCompTu::UpdateLegFromQuote(int nLeg) {
    // Brings the leg's newest bar up to date from its quote, or appends a new one. True means that
    // something changed and the pairs need computing again.
    Leg& leg = m_Legs[nLeg];
    if (leg.bars.empty() || !FindInstrument(&leg.code, false)) return false;
    const bool stock = IsStockKey(&leg.code.key);
    const int32_t* quote = nullptr;
    const InstrumentRecord* record = nullptr;
    if (stock) {
        if (!g_StockQuotes || !g_StockTable) return false;
        quote = g_StockQuotes[leg.code.index].word;
        record = &g_StockTable[leg.code.index];
    } else {
        if (!g_FuturesQuotes || !g_FuturesTable) return false;
        quote = g_FuturesQuotes[leg.code.index].word;
        record = &g_FuturesTable[leg.code.index];
    }
    // A quote lacking one of these prices would put a zero into the bar, so it is passed over.
    for (int w : { QUOTE_FIRST_PUSH_FIELD, QUOTE_HIGH, QUOTE_LOW, QUOTE_LAST_PRICE }) {
        if (quote[w] <= 0) return false;
    }
    KLineBar bar = leg.bars.back();
    const int32_t offset = m_nTimeOffset;
    // The base class has one time offset for the chart, so the leg's own is lent for this call and
    // then put back.
    m_nTimeOffset = leg.timeOffset;
    const int isNew = BuildQuoteBar(&bar, quote, record);
    m_nTimeOffset = offset;
    if (isNew) {
        // A new bar has to be later than the last one, which keeps the leg in rising time order.
        if (bar.time <= leg.bars.back().time) return false;
        leg.bars.push_back(bar);
        // The newest bars are the alignment's already: the new one is consumed with them.
        ++leg.consumed;
        return true;
    }
    if (std::memcmp(&bar, &leg.bars.back(), sizeof bar) == 0) return false;
    leg.bars.back() = bar;
    return true;
}

// Carries live quotes into the end of the chart. Only the slots from the lagging leg's newest bar
// onwards are computed again.
void CQhTechCompTu::Refresh(CBasePageView* pView) {
    if (!m_bLiveReady || m_BarStore.empty()) return;
    bool changed = false;
    // The call stands before the ||, so leg B is updated even when leg A has already changed.
    for (int l = 0; l < 2; ++l) changed = UpdateLegFromQuote(l) || changed;
    if (!changed || m_Legs[LEG_A].bars.empty() || m_Legs[LEG_B].bars.empty()) return;
    const KLineBar& newestA = m_Legs[LEG_A].bars.back();
    const KLineBar& newestB = m_Legs[LEG_B].bars.back();
    const bool aLeads = newestA.time >= newestB.time;
    const KLineBar& lead = aLeads ? newestA : newestB;
    const KLineBar& lag = aLeads ? newestB : newestA;
    const int last = m_nBarCount - 1;
    // A new slot starts as a copy of the last entry in all three arrays, keeping their lengths
    // equal; the loop below then overwrites it.
    if (CompareSlot(lead.time, m_BarStore[(size_t)last].time) != 0) {
        m_BarStore.push_back(m_BarStore.back());
        m_Aligned[LEG_A].push_back(m_Aligned[LEG_A].back());
        m_Aligned[LEG_B].push_back(m_Aligned[LEG_B].back());
    }
    const int n = (int)m_BarStore.size();
    // The lagging leg stands for every slot from its newest bar on.
    int first = n - 1;
    while (first > 0 && m_Aligned[aLeads ? LEG_B : LEG_A][(size_t)first - 1].time >= lag.time) --first;
    for (int i = first; i < n; ++i) {
        KLineBar& leadSlot = m_Aligned[aLeads ? LEG_A : LEG_B][(size_t)i];
        KLineBar& lagSlot = m_Aligned[aLeads ? LEG_B : LEG_A][(size_t)i];
        if (i == n - 1) leadSlot = lead;
        // The lagging leg shows its real bar in its own slot and a flat one in later slots.
        if (CompareSlot(leadSlot.time, lag.time) == 0) lagSlot = lag;
        else if (leadSlot.time > lag.time) lagSlot = FlatBar(lag, leadSlot.time);
        KLineBar bar;
        // When no ratio can be formed, the slot keeps the bar it had.
        if (ComputeSpreadBar(m_Aligned[LEG_A][(size_t)i], m_Aligned[LEG_B][(size_t)i], &bar)) {
            bar.time = leadSlot.time;
            m_BarStore[(size_t)i] = bar;
        }
    }
    // Comes before the bar set is made, because the appends may have moved the arrays that m_pBars
    // points to.
    PublishAligned();
    const ChartBarSet set { m_nBarCount, first, m_pBars };
    for (CChartPane* p : m_Panes) p->SetData(&set, pView, 0);
    if (m_bCursorShown && m_nCursorBar >= first && pView) UpdateReadout(pView, nullptr);
    if (pView) InvalidateTimeAxis(pView);
}

// ---- title, read-out, drawing key ----

CString CQhTechCompTu::BuildTitle() const {
    CString text;
    for (int l = 0; l < 2; ++l) {
        if (l == 1) text += "与";
        const Leg& leg = m_Legs[l];
        const InstrumentRecord* record = FindInstrument(const_cast<CodeItem*>(&leg.code), false);
        char name[9] {};
        // The name field is 8 bytes and may lack a terminator; the ninth byte of the buffer
        // supplies it.
        if (record) std::memcpy(name, record->name, 8);
        const BYTE selector = m_pSpreadSetup ? m_pSpreadSetup[10 * l + 9] : 0;
        const BYTE flags = m_pSpreadSetup ? m_pSpreadSetup[SPREAD_SETUP_TYPE_A + l] : 0;
        // A leg chosen through a selector is named by its variety and the choice, for instance the
        // name with C1, not by the contract it stands for at present.
        if ((flags & CONTRACT_IN_VARIETY_ROW) && selector) {
            text += CString(name, ProductNameLength(name));
            if (selector == SPREAD_SELECTOR_MAIN) {
                text += "主力";
            } else if (selector == SPREAD_SELECTOR_INDEX) {
                text += "指数";
            } else {
                text += "C";
                text += (char)('0' + std::min<int>(selector, 9));
            }
        } else {
            text += CString(name).TrimRight();
        }
    }
    text += " 套利分析 虚拟合约C为";
    text += IsRatio() ? "比价" : "差价";
    return text;
}

void CQhTechCompTu::DrawTitle(CDC* pDC, const RECT* pClip) {
    UNUSED_ALWAYS(pClip);
    DrawTitleStrip(pDC, m_strCaption + " " + m_strInstrumentText, CString(), 0);
}

void CQhTechCompTu::UpdateReadout(CBasePageView* pView, CDC* pDC) {
    if (!m_pDataWindow) return;
    const int i = m_nCursorBar;
    // The index has to fit both the combined bars and the aligned legs, as all three are read
    // below; otherwise the window is hidden.
    if (i < 0 || i >= m_nBarCount || i >= AlignedCount()) {
        m_pDataWindow->SetShown(0, pView);
        return;
    }
    const KLineBar* rows[3] = { &m_Aligned[LEG_A][(size_t)i], &m_Aligned[LEG_B][(size_t)i], &m_BarStore[(size_t)i] };
    // Slot 0 is the date, then each price takes three slots in the order A, B, combined: 4 is A's
    // high, 5 is B's and 6 the combined one. The last two are the legs' volumes.
    int32_t record[15] {};
    record[0] = ToDateNumber(m_BarStore[(size_t)i].time);
    for (int k = 0; k < 3; ++k) {
        record[1 + k] = rows[k]->open;
        record[4 + k] = rows[k]->high;
        record[7 + k] = rows[k]->low;
        record[10 + k] = rows[k]->close;
    }
    record[13] = rows[0]->volume;
    record[14] = rows[1]->volume;
    m_pDataWindow->SetShown(1, pView);
    m_pDataWindow->FillValues(record, pView, pDC);
}

void CQhTechCompTu::GetDrawingKey(BYTE* pKey) {
    // All 29 bytes are cleared so that equal charts give equal keys; without a setup the key stays
    // zero.
    std::memset(pKey, 0, 29);
    if (!m_pSpreadSetup) return;
    std::memcpy(pKey, m_pSpreadSetup + SPREAD_CONTRACT_A, sizeof(InstrumentKey));
    std::memcpy(pKey + 7, m_pSpreadSetup + SPREAD_CONTRACT_B, sizeof(InstrumentKey));
    // The selectors and the period are part of the key, so a contract pair has a different key for
    // each period and each way of choosing the legs.
    pKey[14] = m_pSpreadSetup[SPREAD_CONTRACT_A + 9];
    pKey[15] = m_pSpreadSetup[SPREAD_CONTRACT_B + 9];
    pKey[18] = (BYTE)m_nPeriod;
}
