/*
 * Holds a pane's indicators and maps the chart's bars and their values to pixels. Bars arrive
 * through SetData or CopyViewState, the indicators calculate over them, RecalcRange merges their
 * ranges over the visible window, and ValueToY and GetBarX turn the result into coordinates with
 * the positions LayoutBars prepared. The value range depends on the window, so scrolling goes
 * through ScrollTo, which recomputes it. m_Indicators owns the objects, while m_pCurrent,
 * m_pOverlay and m_pSpreadK are plain pointers into it and have to be cleared or redirected before
 * an object is deleted.
 */
#include "analysis/ChartPane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/MultiIndicatorDialog.h"
#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "framework/BasePageView.h"
#include "framework/DrawMikeTable.h"
#include "market/BarFiles.h"
#include "market/ChartData.h"
#include "market/Utilities.h"

IMPLEMENT_DYNAMIC(CChartPane, CDrawChartBase)


namespace {

// Ascending order matters: SetBarSpacing searches for the first entry not below the spacing and
// steps back one.
constexpr int kWidthTable[] = { 1, 2, 3, 5, 7 };
constexpr int kMaxStepIndicator = 20;

// "A.NAME": the spread data source A to C, then the name.
const char* StripDataSource(const char* pszName, int* pSource) {
    // The second character is read only after the first matched, so an empty string is not
    // overrun. "B.MA" gives source 1 and "MA"; without a prefix *pSource stays untouched, which is
    // why callers preset it to -1.
    if (pszName && pszName[0] >= 'A' && pszName[0] <= 'C' && pszName[1] == '.') {
        if (pSource) *pSource = pszName[0] - 'A';
        return pszName + 2;
    }
    return pszName;
}

}  // namespace

// ---- construction ----

CChartPane::CChartPane(CBasePageView* pView, CDrawKLineChart* pChart, int16_t nIndex, const RECT& rect,
                       const RECT& margins, const char* pszIndicator, BYTE nChartFlags, const BYTE* pLayoutEntry)
    : CDrawChartBase(rect, margins, TRUE) {
    // Init comes first because creating a formula indicator reads m_pChart to decide whether
    // spread formulas are allowed.
    Init(pView, pChart, nIndex, nChartFlags);
    if (pszIndicator && *pszIndicator) {
        int source = -1;
        const char* name = StripDataSource(pszIndicator, &source);
        // This is a global, not a pane setting; a name without a prefix leaves the earlier choice
        // in force.
        if (source >= 0) g_ArbitrageDataSource = (BYTE)source;
        if (CTechAnalysisObj* pObj = CreateIndicatorByName(name, nChartFlags, nullptr, pLayoutEntry)) {
            m_pCurrent = pObj;
            AppendIndicator(pObj, FALSE);
            RecalcRange(FALSE, nullptr, -1);
        }
    }
}

CChartPane::CChartPane(CBasePageView* pView, CDrawKLineChart* pChart, int16_t nIndex, const RECT& rect,
                       const RECT& margins, int nIndicatorId, BYTE nChartFlags)
    : CDrawChartBase(rect, margins, TRUE) {
    Init(pView, pChart, nIndex, nChartFlags);
    if (CTechAnalysisObj* pObj = CreateIndicatorById(nIndicatorId, nChartFlags)) {
        m_pCurrent = pObj;
        AppendIndicator(pObj, FALSE);
        RecalcRange(FALSE, nullptr, -1);
    }
}

CChartPane::~CChartPane() {
    // The key of the drawings names the first indicator: they are saved before it goes.
    SaveTechDrawings(this);
    m_Indicators.clear();
}

void CChartPane::Init(CBasePageView* pView, CDrawKLineChart* pChart, int16_t nIndex, BYTE nChartFlags) {
    m_nKind = DRAWKIND_CHART_PANE;
    m_pView = pView;
    m_pChart = pChart;
    m_nPaneIndex = nIndex;
    m_nChartFlags = nChartFlags;
    m_bDrawingsOn = 1;
    m_nPointCount = 0;
    m_nRows = 5;
    // Pane 0 is the main pane: RecalcRange widens its range by the margin percentage, here 10
    // percent at both ends.
    m_bMainPane = nIndex == 0 ? 1 : 0;
    m_nMarginPercent = nIndex == 0 ? 10 : 0;
    m_nValueDivisor = 1;
    m_nDecimals = 0;
    // IsIntraday reads m_pChart, so this has to follow its assignment. The inner rectangle derives
    // from the margins and must be set again once the top margin changes.
    if (IsIntraday()) {
        m_bRowsByCount = 1;
        if (nIndex == 0) {
            m_rcMargins.top = 0;
            SetInnerRect(m_rcPosition);
        }
    }
}

bool CChartPane::IsIntraday() const { return m_pChart && m_pChart->m_nDayCount != 0; }

// Here the chart dictates the number of bars and the first one: LayoutBars derives the spacing
// from them and ScrollTo ignores the requested position.
bool CChartPane::HasSessions() const { return IsIntraday() && m_pChart->m_nFixedBarCount > 0; }

bool CChartPane::PlotMeets(const RECT* pClip) const {
    if (m_rcInner.IsRectEmpty()) return false;
    if (!pClip) return true;
    CRect both;
    return both.IntersectRect(&m_rcInner, pClip) != FALSE;
}

// Returns null for null and for indicators of other classes, so callers can test and cast in one
// step.
CTechObjFormer* CChartPane::AsFormula(CTechAnalysisObj* pObj) const {
    return pObj && pObj->IsKindOf(RUNTIME_CLASS(CTechObjFormer)) ? static_cast<CTechObjFormer*>(pObj) : nullptr;
}

// Compares addresses without reading through pObj.
bool CChartPane::HoldsIndicator(const CTechAnalysisObj* pObj) const {
    return std::any_of(m_Indicators.begin(), m_Indicators.end(), [&](const auto& p) { return p.get() == pObj; });
}

// ---- indicators ----

int CChartPane::AddIndicator(CTechAnalysisObj* pObj, CBasePageView* pView, int16_t nDivisor, int16_t nDecimals,
                             BYTE nMode) {
    if (!pObj) return 0;
    // Compared without regard to case, and with the current indicator alone, not the whole list. A
    // refusal happens before ownership passes, so the caller still has to free pObj.
    if (m_pCurrent && strcasecmp(pObj->m_szName, m_pCurrent->m_szName) == 0) return 0;
    if (nMode == 0) {
        // The drawings are stored under a key that names the first indicator, so this runs while
        // the old one is still listed. The matching load at the end runs once the new one has
        // taken its place.
        SaveTechDrawings(this);
        m_nStyleByCommand = 0;
        m_pOverlay = nullptr;
        std::fill(std::begin(m_pSpreadK), std::end(m_pSpreadK), nullptr);
        m_pCurrent = nullptr;
        m_Indicators.clear();
    }
    m_pCurrent = pObj;
    AppendIndicator(pObj, nMode == 4);
    // The order counts: SetScale finds the data leg from the indicators, ChooseBars turns that leg
    // into m_pBars, SetLength sizes the indicator, and RecalcRange then calculates it over those
    // bars.
    SetScale(nDivisor, nDecimals);
    ChooseBars();
    pObj->SetLength(m_nPointCount);
    RecalcRange(TRUE, pObj, -1);
    if (auto* pMike = dynamic_cast<CTechAnalysisMIKE*>(pObj)) {
        PlaceMikeTable(pMike, pView);
        // With this cleared, ValueToY no longer divides by the divisor passed to it, and
        // AppendIndicator sets no overlay or title icons.
        m_bFormulaBound = 0;
    }
    if (nMode == 0) LoadTechDrawings(this);
    if (pView) Invalidate(pView);
    return 1;
}

// The level table sits in the plot, 10 pixels in from the sides and 2 above the bottom.
void CChartPane::PlaceMikeTable(CTechAnalysisMIKE* pMike, CBasePageView* pView) {
    CRect rect = m_rcInner;
    rect.DeflateRect(10, 0, 10, 2);
    // The table is built on first use and belongs to the indicator; later calls just move it.
    if (!pMike->m_pTable) {
        pMike->m_pTable = std::make_unique<CDrawMikeTable>(rect);
        pMike->m_pTable->Build(pView);
    } else {
        pMike->m_pTable->MoveTo(&rect, pView);
    }
}

void CChartPane::AppendIndicator(CTechAnalysisObj* pObj, BOOL bOverlay) {
    // Ownership is taken at once, so the object is freed if anything below throws.
    std::unique_ptr<CTechAnalysisObj> owned(pObj);
    // The first indicator decides whether the pane is flipped and whether the row count follows
    // the height. The layout depends on both, so it is redone if bars are present.
    if (m_Indicators.empty()) {
        m_nFlip = (pObj->m_nPaneStyle & PANE_STYLE_FLIPPED) ? 1 : 0;
        m_bAutoRows = m_bRowsByCount ? 0 : 1;
        if (m_pBars) LayoutBars();
    }
    if (m_bFormulaBound) {
        if (CTechObjFormer* f = AsFormula(pObj)) {
            if (f->m_nFormulaType == 1 || f->m_nFormulaType == 6) m_nTitleIcons |= 1;
            if (f->m_nFormulaType == 2) m_nTitleIcons |= 2;
        }
        if (bOverlay) {
            if (m_pOverlay) {
                // The current pointer is moved on first, since RemoveIndicator would otherwise
                // reset it to null.
                if (m_pCurrent == m_pOverlay) m_pCurrent = pObj;
                RemoveIndicator(m_pOverlay);  // deleted here
            }
            m_pOverlay = pObj;
            pObj->m_bOverlay = 1;
        }
    }
    m_Indicators.push_back(std::move(owned));
}

// The caller receives ownership; ignoring the result deletes the indicator. The result is empty
// when pObj is null or not in the list.
std::unique_ptr<CTechAnalysisObj> CChartPane::RemoveIndicator(CTechAnalysisObj* pObj) {
    m_nTitleIcons = 0;
    m_bIntradayPrice = 0;
    std::unique_ptr<CTechAnalysisObj> taken;
    if (!pObj) {
        // The plain pointers go first, so none is left dangling once the list deletes its objects.
        m_pCurrent = nullptr;
        m_pOverlay = nullptr;
        std::fill(std::begin(m_pSpreadK), std::end(m_pSpreadK), nullptr);
        m_Indicators.clear();
        return taken;
    }
    for (auto it = m_Indicators.begin(); it != m_Indicators.end(); ++it) {
        if (it->get() != pObj) continue;
        taken = std::move(*it);
        m_Indicators.erase(it);
        break;
    }
    // Nothing of the pane keeps pointing at an object that left the list.
    if (m_pCurrent == pObj) m_pCurrent = nullptr;
    if (m_pOverlay == pObj) m_pOverlay = nullptr;
    for (auto& p : m_pSpreadK)
        if (p == pObj) p = nullptr;
    // Runs after the erase, so the icon bits reflect just the formulas that remain.
    RecomputeTitleIcons();
    return taken;
}

void CChartPane::RecomputeTitleIcons() {
    m_nTitleIcons = 0;
    if (!m_bFormulaBound) return;
    for (const auto& p : m_Indicators) {
        if (CTechObjFormer* f = AsFormula(p.get())) {
            if (f->m_nFormulaType == 1 || f->m_nFormulaType == 6) m_nTitleIcons |= 1;
            if (f->m_nFormulaType == 2) m_nTitleIcons |= 2;
        }
    }
}

void CChartPane::RemoveOverlayFormulas(CBasePageView* pView, BYTE nMode) {
    // Collected first because RemoveIndicator erases from the very list this loop walks. Mode 1
    // takes everything behind the first indicator; mode 0 takes formulas of type 1, 2 or 6, the
    // first included.
    std::vector<CTechAnalysisObj*> doomed;
    bool first = true;
    for (const auto& p : m_Indicators) {
        if (nMode == 1) {
            if (!first) doomed.push_back(p.get());
        } else if (nMode == 0 && m_bFormulaBound) {
            CTechObjFormer* f = AsFormula(p.get());
            if (f && (f->m_nFormulaType == 1 || f->m_nFormulaType == 2 || f->m_nFormulaType == 6))
                doomed.push_back(p.get());
        }
        first = false;
    }
    if (doomed.empty()) return;
    for (CTechAnalysisObj* p : doomed) RemoveIndicator(p);
    // The remaining indicators keep their values, so merging their ranges again is enough and
    // nothing is recalculated.
    RecalcRange(FALSE, nullptr, -1);
    if (pView) Invalidate(pView);
}

int CChartPane::OnFormulaChanged(const char* pszName, CBasePageView* pView) {
    int rebuilt = 0;
    for (auto it = m_Indicators.begin(); it != m_Indicators.end(); ++it) {
        CTechObjFormer* f = AsFormula(it->get());
        if (!f) continue;
        int source = -1;
        const char* own = StripDataSource(f->m_szName, &source);
        // At most two matching indicators are replaced by new objects; further matches and other
        // formulas reload in place.
        if (rebuilt < 2 && pszName && strcasecmp(own, pszName) == 0) {
            // own points into the old object's name, so the new one has to be created before the
            // old one is deleted. If creation fails, the old indicator stays.
            CTechAnalysisObj* pNew = CreateIndicatorByName(own, m_nChartFlags, nullptr, nullptr);
            if (!pNew) continue;
            ++rebuilt;
            // The overlay, spread and current pointers are redirected before reset deletes the old
            // object. Replacing it in its list node also keeps the drawing order.
            if (m_pOverlay == f) {
                m_pOverlay = pNew;
                pNew->m_bOverlay = 1;
            }
            for (auto& p : m_pSpreadK)
                if (p == f) p = pNew;
            if (m_pCurrent == f) m_pCurrent = pNew;
            it->reset(pNew);
            ChooseBars();
            pNew->SetLength(m_nPointCount);
        } else {
            f->ReloadFormula();
        }
    }
    RecalcRange(TRUE, nullptr, -1);
    if (rebuilt && pView) Invalidate(pView);
    return rebuilt ? 1 : 0;
}

CTechAnalysisObj* CChartPane::CreateIndicatorByName(const char* pszName, BYTE nChartFlags, const float* pParams,
                                                    const BYTE* pLayoutEntry) {
    if (!pszName || !*pszName) return nullptr;
    // The two built-in names are matched with exact case before the formula index is searched, so
    // a formula of the same name is not reached through here.
    if (std::strcmp(pszName, "VOLTICK") == 0) {
        auto* pObj = new CTechAnalysisVolume;
        pObj->m_nChartFlags = nChartFlags;
        pObj->m_nId = INDICATOR_VOLTICK;
        // This belongs to the pane, not the indicator: SetScale then takes the caller's divisor
        // and decimals and returns early.
        m_bFixedScale = 1;
        return pObj;
    }
    if (std::strcmp(pszName, "MIKE2") == 0) {
        auto* pObj = new CTechAnalysisMIKE;
        pObj->m_nId = INDICATOR_MIKE;
        return pObj;
    }
    FormulaIndexRecord* pRecord = nullptr;
    const int index = FindFormulaByName(pszName, &pRecord);
    if (index < 0 || !pRecord || (pRecord->flags & FORMULA_NO_CODE)) return nullptr;
    return CreateFormulaIndicator(index, pParams, pLayoutEntry);
}

CTechAnalysisObj* CChartPane::CreateIndicatorById(int nId, BYTE nFlags) {
    if (nId < 0) return nullptr;
    // Ids below the formula count are positions in the formula index. The built-in ids are
    // compared after that, so they take effect only at or above the count.
    if (nId < g_FormulaCount) return CreateFormulaIndicator(nId, nullptr, nullptr);
    CTechAnalysisObj* pObj = nullptr;
    if (nId == INDICATOR_TOWER) {
        pObj = new CTechAnalysisTow;
    } else if (nId == INDICATOR_MIKE) {
        pObj = new CTechAnalysisMIKE;
    } else {
        return nullptr;
    }
    pObj->m_nId = nId;
    pObj->m_nChartFlags = nFlags;
    return pObj;
}

CTechAnalysisObj* CChartPane::CreateFormulaIndicator(int nFormula, const float* pParams, const BYTE* pLayoutEntry) {
    if (nFormula < 0 || nFormula >= g_FormulaCount || !g_FormulaIndex) return nullptr;
    const FormulaIndexRecord& record = g_FormulaIndex[nFormula];
    const bool spread = m_pChart && m_pChart->m_nChartKind == 6;
    // The two spread formula types are created only on a chart of kind 6; elsewhere the caller
    // gets null.
    if ((record.type == FORMULA_TYPE_SPREAD || record.type == FORMULA_TYPE_SPREAD_K) && !spread) return nullptr;
    if (record.flags & FORMULA_NO_CODE) return nullptr;
    // Held by a unique_ptr so that a failed Bind frees it; on success release hands ownership to
    // the caller.
    auto pObj = std::make_unique<CTechObjFormer>();
    if (!pObj->Bind(this, nFormula, pParams, pLayoutEntry)) return nullptr;
    pObj->m_nId = nFormula;
    return pObj.release();
}

CTechAnalysisObj* CChartPane::StepIndicator(int nCurrentId, BOOL bBackward) {
    // Stepping wraps within 1 to 20: forward from 20 gives 21 and then 1, backward from 1 gives 0
    // and then 20. The result may be null, and otherwise belongs to the caller.
    int id = bBackward ? nCurrentId - 1 : nCurrentId + 1;
    if (id > kMaxStepIndicator) id = 1;
    // Backwards from the first the last comes, so every indicator is reached both ways.
    if (id < 1) id = kMaxStepIndicator;
    return CreateIndicatorById(id, m_nChartFlags);
}

void CChartPane::SetParamTextAll(const char* pszText) {
    for (const auto& p : m_Indicators) p->SetParamText(pszText);
}

// ---- data, scale and scrolling ----

const KLineBar* CChartPane::BarsOfLeg(BYTE nLeg, int* pDivisor) const {
    // Legs 1 and 2 use the chart's leg arrays at index 0 and 1; other values use the pane's own
    // bars.
    int divisor = m_pChart ? m_pChart->m_nPriceDivisor : 1000;
    const KLineBar* bars = m_pBars;
    if (m_pChart && (nLeg == 1 || nLeg == 2)) {
        bars = m_pChart->m_pLegBars[nLeg - 1];
        divisor = m_pChart->m_nLegDivisor[nLeg - 1];
    }
    // A divisor of 0 becomes 1, so callers can divide without checking.
    if (pDivisor) *pDivisor = divisor ? divisor : 1;
    return bars;
}

// Legs 1 and 2 select that leg's bars and 3 or more the chart's own. Leg 0 leaves m_pBars as it
// was set.
void CChartPane::ChooseBars() {
    if (!m_pChart) return;
    if (m_nDataLeg == 1 || m_nDataLeg == 2) {
        m_pBars = m_pChart->m_pLegBars[m_nDataLeg - 1];
    } else if (m_nDataLeg >= 3) {
        m_pBars = m_pChart->m_pBars;
    }
}

void CChartPane::SetData(const ChartBarSet* pSet, CBasePageView* pView, int nScroll) {
    if (!pSet || pSet->nCount <= 0) return;
    // Kept before SetPointCount overwrites it: the scrolling below compares the old and new
    // counts.
    const int oldCount = m_nPointCount;
    m_pBars = pSet->pBars;
    ChooseBars();
    // The indicators must have the new length before Calculate writes results for that many bars.
    if (pSet->nCount != m_nPointCount) SetPointCount(pSet->nCount);
    const int count = pSet->nCount;
    for (const auto& p : m_Indicators) p->Calculate(m_pBars, pSet->nFirstChanged, count);

    // When the new end still fits the window, nothing scrolls and the range is updated from the
    // first changed bar. With first bar 100 and 50 visible, 150 bars stay here, while 151 go on to
    // the scrolling below.
    if (pSet->nFirstChanged != 0 && count <= m_nFirstBar + m_nVisible) {
        RecalcRange(FALSE, nullptr, pSet->nFirstChanged);
        if (pView) Invalidate(pView);
        return;
    }
    if (nScroll < 0) {
        // A negative nScroll moves the window right by that many bars. If RecalcLayout left a
        // negative target, it is made good now: a pending -20 with nScroll -200 gives first bar
        // 180.
        if (m_nPendingFirst) {
            ScrollTo(pView, m_nPendingFirst - nScroll);
            m_nPendingFirst = 0;
        } else {
            ScrollTo(pView, m_nFirstBar - nScroll);
        }
    } else if (oldCount == 0) {
        // First data: the newest bars go to the right edge. With fewer bars than the window holds
        // the result is negative, and ScrollTo clamps it to 0.
        ScrollTo(pView, count - m_nVisible);
    } else if (oldCount - m_nFirstBar == m_nVisible && count > oldCount) {
        // The last bar stood exactly at the right edge, so the window follows: 150 bars shown from
        // 100 with 50 visible become 151 bars shown from 101. A user who scrolled elsewhere keeps
        // the position.
        ScrollTo(pView, count - m_nVisible);
    } else {
        ScrollTo(pView, m_nFirstBar);
    }
}

void CChartPane::SetPointCount(int n) {
    m_nPointCount = n;
    if (n == 0) m_nCursorBar = -1;
    for (const auto& p : m_Indicators) p->SetLength(n);
}

void CChartPane::SetScale(int16_t nDivisor, int16_t nDecimals) {
    m_bRowsByCount = IsIntraday() ? 1 : 0;
    m_nStyleByIndicator = 0;
    // Returns before the legs and spread slots are touched, so a fixed scale leaves them as they
    // are.
    if (m_bFixedScale) {
        m_nValueDivisor = nDivisor;
        m_nDecimals = nDecimals;
        return;
    }
    int decimals = 0;
    std::fill(std::begin(m_pSpreadK), std::end(m_pSpreadK), nullptr);
    m_nDataLeg = 0;
    const bool spread = m_pChart && m_pChart->m_nChartKind == 6;
    for (const auto& p : m_Indicators) {
        CTechAnalysisObj* pObj = p.get();
        // The overlay is drawn on its own range, so its decimals, leg and K-line kind do not
        // influence the pane's.
        if (pObj == m_pOverlay) continue;
        BYTE leg = 0;
        if (CTechObjFormer* f = AsFormula(pObj)) {
            f->UpdateDisplaySettings(m_pChart);
            decimals = std::max<int>(decimals, f->m_nDecimals);
            // The last indicator with a nonzero leg decides the leg of the whole pane, which
            // ChooseBars later uses.
            if (f->m_nDefaultLeg) m_nDataLeg = f->m_nDefaultLeg;
            leg = f->m_nDefaultLeg;
        }
        const BYTE kind = pObj->m_nOverlayKind;
        // The tower style beats the others wherever it stands in the list; otherwise the first
        // indicator with a style decides.
        if (kind == KLINE_TOWER) {
            m_nStyleByIndicator = KLINE_TOWER;
        } else if (kind && !m_nStyleByIndicator) {
            m_nStyleByIndicator = kind;
        }
        // On a spread chart the K-line indicators fill up to three slots, one for a given leg.
        // taken is true when that leg already has a slot, and is set again after filling one so
        // that the loop stops.
        if (spread && kind) {
            bool taken = false;
            for (CTechAnalysisObj* s : m_pSpreadK) {
                CTechObjFormer* sf = AsFormula(s);
                if (s && (sf ? sf->m_nDefaultLeg : 0) == leg) taken = true;
            }
            for (auto& s : m_pSpreadK) {
                if (taken) break;
                if (!s) {
                    s = pObj;
                    taken = true;
                }
            }
        }
    }
    // With K-lines in the pane, the decimals come from the prices of the chart or the chosen leg,
    // replacing what the formulas asked for.
    if (m_nStyleByIndicator && m_pChart) {
        decimals = m_pChart->m_nPriceDecimals;
        if (spread && (m_nDataLeg == 1 || m_nDataLeg == 2)) decimals = m_pChart->m_nLegDecimals[m_nDataLeg - 1];
    }
    if (m_bFormulaBound) {
        m_nValueDivisor = 1;
        m_nDecimals = decimals;
    } else {
        m_nValueDivisor = nDivisor;
        m_nDecimals = nDecimals;
    }
}

void CChartPane::RecalcRange(BOOL bRecalculate, CTechAnalysisObj* pOnly, int nStart) {
    // The end is exclusive and cut to the bars present, since the window may reach past the last
    // one.
    const int end = std::min(m_nPointCount, m_nFirstBar + m_nVisible);
    m_nCustomAxis = 0;
    BOOL bReset = FALSE;
    // -1 stands for the whole window and tells CalcRange to start its range afresh; another start,
    // as SetData passes, asks it to carry on from there.
    if (nStart == -1) {
        nStart = m_nFirstBar;
        bReset = TRUE;
    }
    if (pOnly && bRecalculate) pOnly->Calculate(m_pBars, 0, m_nPointCount);
    const bool recalcAll = bRecalculate && !pOnly;

    // A single formula with a fixed grid sets rows and range itself.
    CTechObjFormer* single = m_Indicators.size() == 1 ? AsFormula(m_Indicators.front().get()) : nullptr;
    const CompiledFormula* formula = single ? single->m_pFormula : nullptr;
    // n grid values make n - 1 rows, so a grid of 5 gives 4. The range comes from the first two
    // reference values, whatever the indicator's data reach.
    if (formula && formula->m_nRefGrid > 1) {
        m_bRowsByCount = 1;
        m_nRows = formula->m_nRefGrid - 1;
        m_fRangeMin = formula->m_fRefValues[0];
        m_fRangeMax = formula->m_fRefValues[1];
        if (recalcAll) single->Calculate(m_pBars, 0, m_nPointCount);
    } else {
        if (formula && formula->m_nAxisCount > 1) m_nCustomAxis = formula->m_nAxisCount;
        // These extremes mean "no range yet"; RangeSet tests for exactly this state.
        float accMax = -FLT_MAX, accMin = FLT_MAX;
        int k = 0;
        for (const auto& p : m_Indicators) {
            CTechAnalysisObj* pObj = p.get();
            ++k;
            if (recalcAll) pObj->Calculate(m_pBars, 0, m_nPointCount);
            // The overlay's range is computed too, because it is read after the loop, but it must
            // not widen the pane's.
            pObj->CalcRange(this, nStart, end, bReset);
            if (pObj == m_pOverlay) continue;
            if (k >= 2 && RangeSet(accMax, accMin)) {
                const float ref = pObj->m_fMax != 0 ? pObj->m_fMax : pObj->m_fMin;
                if (ref != 0) {
                    // From the second indicator on, one whose size differs too much gets its own
                    // scale, so it does not flatten the others. With a maximum of 100 so far, an
                    // indicator reaching 300 gives 0.33 and is separated, while one reaching 60
                    // gives 1.67 and shares the scale.
                    const double r = std::fabs((double)accMax / ref);
                    pObj->m_bOwnScale = (r < 0.4 || r > 2.0) ? 1 : 0;
                }
            }
            if (!pObj->m_bOwnScale) pObj->GetRange(&accMax, &accMin);
        }

        if (HasSessions() && m_bIntradayPrice) {
            const int divisor = m_pChart->m_nPriceDivisor ? m_pChart->m_nPriceDivisor : 1;
            const float ref = (float)m_pChart->m_nRefPrice / divisor;
            m_fRefPrice = ref;
            float half = 0;
            // The intraday range is symmetric about the reference price, so half is the larger
            // distance to it. The minimum below, 0.5 percent of the price or 1 when there is none,
            // keeps a flat day from giving an empty range.
            if (RangeSet(accMax, accMin)) half = std::max(std::fabs(accMax - ref), std::fabs(ref - accMin));
            if (ref == 0) {
                if (half == 0) half = 1.0f;
            } else if (half < ref * 0.005f) {
                half = ref * 0.005f;
            }
            if (m_nRows > 0 && ref != 0) {
                // Whole price steps a row: labels written to the price's decimals then all differ.
                const double tick = std::pow(10.0, -std::clamp<int>(m_nDecimals, 0, 9));
                // Example: half 0.37, 6 rows and 2 decimals give 0.1233 a row, rounded up to 0.13,
                // so half becomes 0.39. The small subtraction keeps rounding noise from pushing an
                // exact multiple up by one step.
                const double row = std::ceil(2.0 * half / m_nRows / tick - 1e-6) * tick;
                half = (float)std::max(tick, row * m_nRows / 2);
            }
            m_fRangeMax = ref + half;
            m_fRangeMin = ref - half;
        } else if (m_bMainPane) {
            // The range before the margin is kept because the overlay is stretched by the same
            // proportions further down.
            m_fRawMax = accMax;
            m_fRawMin = accMin;
            // The margin is added only to a real range; with the extreme start values the
            // arithmetic would overflow. A range of 100 to 200 with 10 percent becomes 90 to 210.
            if (RangeSet(accMax, accMin)) {
                const float margin = (accMax - accMin) * m_nMarginPercent * 0.01f;
                m_fRangeMax = accMax + margin;
                m_fRangeMin = accMin - margin;
            } else {
                m_fRangeMax = accMax;
                m_fRangeMin = accMin;
            }
        } else {
            m_fRangeMax = accMax;
            m_fRangeMin = accMin;
        }
    }

    if (m_nRows > 0) m_dRowValue = ((double)m_fRangeMax - m_fRangeMin) / m_nRows;
    if (m_pOverlay) {
        m_fOverlayMax = m_pOverlay->m_fMax;
        m_fOverlayMin = m_pOverlay->m_fMin;
        const double rawSpan = (double)m_fRawMax - m_fRawMin;
        if (RangeSet(m_fRawMax, m_fRawMin) && rawSpan > 0 && RangeSet(m_fOverlayMax, m_fOverlayMin)) {
            const double span = (double)m_fOverlayMax - m_fOverlayMin;
            // The overlay gets the same relative margin as the pane. With the pane at 100 to 200
            // widened to 90 to 210, an overlay of 10 to 20 becomes 9 to 21 and keeps its place
            // beside the bars.
            if (m_fRangeMin != m_fRawMin) m_fOverlayMin -= (float)((m_fRawMin - m_fRangeMin) / rawSpan * span);
            if (m_fRangeMax != m_fRawMax) m_fOverlayMax += (float)((m_fRangeMax - m_fRawMax) / rawSpan * span);
        }
    }
}

int CChartPane::SetBarSpacing(float spacing, CBasePageView* pView) {
    // Written as a negation so that a spacing that is not a number is refused too.
    if (!(spacing > 0)) return 0;
    m_fSpacing = spacing;
    int w = 1;
    if (spacing >= 1.0f) {
        const int* it = std::find_if(std::begin(kWidthTable), std::end(kWidthTable),
                                     [&](int e) { return e >= spacing; });
        if (it == std::end(kWidthTable)) {
            w = 7;
        } else {
            w = it == std::begin(kWidthTable) ? *it : *(it - 1);
        }
        const float d = spacing - w;
        // Wide bodies are narrowed to leave a gap between bars: spacing 9 first gives 7 and then
        // 5, while spacing 16 leaves more than 7 pixels over and takes half, 8.
        if (spacing > 7 && d <= 2) {
            w -= 2;
        } else if (spacing > 5 && d <= 1) {
            w -= 1;
        } else if (d > 7) {
            w = (int)(spacing / 2);
        }
        // Above 3 the width is made odd, so the body has a middle pixel column. Spacing 6 runs
        // through 5 and 4 to end at 3.
        if (w > 3 && w % 2 == 0) w -= 1;
    }
    m_nBodyWidth = w;
    RecalcLayout();
    if (pView) Invalidate(pView);
    // Bars still missing to fill the window and feed the indicators, as in GetMissingBars; above 0
    // means more are needed.
    return m_nVisible - m_nPointCount + GetBarsNeeded();
}

// The largest need counts, not the sum, because the indicators read the same bars. Without
// indicators it is 0.
int CChartPane::GetBarsNeeded() {
    int most = 0;
    for (const auto& p : m_Indicators) most = std::max(most, p->GetBarsNeeded());
    return most;
}

void CChartPane::CopyViewState(const CChartPane* pFrom) {
    // A leg's pane holds that leg's bars: a new pane starts from the chart's and picks its own.
    const bool fromLeg = pFrom->m_nDataLeg == 1 || pFrom->m_nDataLeg == 2;
    m_pBars = fromLeg && m_pChart ? m_pChart->m_pBars : pFrom->m_pBars;
    ChooseBars();
    m_fSpacing = pFrom->m_fSpacing;
    m_nBodyWidth = pFrom->m_nBodyWidth;
    m_nFirstBar = pFrom->m_nFirstBar;
    m_nVisible = pFrom->m_nVisible;
    // Its indicators are worked out over the bars at once: the chart hands bars out only when
    // they change, and until then the pane would show its caption without lines.
    SetPointCount(pFrom->m_nPointCount);
    RecalcRange(TRUE, nullptr, -1);
    LoadTechDrawings(this);
}

int CChartPane::GetMissingBars() { return GetBarsNeeded() + m_nVisible - m_nPointCount; }

void CChartPane::ScrollTo(CBasePageView* pView, int nFirst) {
    if (HasSessions()) {
        nFirst = m_pChart->m_nFixedFirstBar;
    } else {
        // At least one bar stays in view at the left edge. The inner max keeps the upper bound
        // from dropping below 0 when there are no bars, which clamp does not allow.
        nFirst = std::clamp(nFirst, 0, std::max(0, m_nPointCount - 1));
    }
    m_nFirstBar = nFirst;
    // The range covers just the visible bars, so a new first bar needs a new range.
    RecalcRange(FALSE, nullptr, -1);
    m_rcInvalid = m_rcPosition;
    if (pView) pView->InvalidateObject(this);
}

void CChartPane::ScrollBy(CBasePageView* pView, int nDelta) {
    if (nDelta) ScrollTo(pView, m_nFirstBar + nDelta);
}

void CChartPane::SetCursorBar(int nBar, CBasePageView* pView, CDC* pDC) {
    m_nCursorBar = nBar;
    // Scrolls just far enough to show the bar: one on the left becomes the first, one on the right
    // the last. With 50 visible, bar 160 gives first bar 111. A negative bar is stored without
    // scrolling.
    if (nBar >= 0 && nBar < m_nFirstBar) {
        ScrollTo(pView, nBar);
    } else if (nBar >= m_nFirstBar + m_nVisible && m_nVisible > 0) {
        ScrollTo(pView, nBar - m_nVisible + 1);
    }
    if (m_rcPosition.Height() <= 0) return;
    if (pDC) {
        DrawTitles(pDC, nullptr);
    } else if (pView) {
        m_rcInvalid = m_rcTitle;
        pView->InvalidateObject(this);
        // The title alone was invalidated; the rectangle goes back to the whole pane so that later
        // invalidations cover everything.
        m_rcInvalid = m_rcPosition;
    }
}

// The direction is also written to the indicators, because AppendIndicator takes the pane's
// direction from the first one added.
void CChartPane::SetFlipped(CBasePageView* pView, BOOL bNormal) {
    m_nFlip = bNormal ? 0 : 1;
    for (const auto& p : m_Indicators) {
        if (bNormal) {
            p->m_nPaneStyle &= ~PANE_STYLE_FLIPPED;
        } else {
            p->m_nPaneStyle |= PANE_STYLE_FLIPPED;
        }
    }
    // The row lines count from the other edge after a flip and have to be laid out again.
    LayoutBars();
    if (!pView) return;
    if (m_pChart) {
        m_pChart->Invalidate(pView);
    } else {
        Invalidate(pView);
    }
    pView->Redraw();
}

void CChartPane::LayoutBars() {
    const int width = m_rcInner.Width() - 2;
    if (HasSessions()) {
        // With sessions the bar count is given and the spacing follows from the width; otherwise
        // the spacing is given and the count follows.
        m_nVisible = m_pChart->m_nFixedBarCount;
        m_fSpacing = (float)width / m_nVisible;
    } else {
        const int visible = m_fSpacing > 0 ? (int)(width / m_fSpacing) : 0;
        if (visible < 1) {
            m_nVisible = 0;
            // No bar fits: GetBarX returns -1 for whatever bar is asked, so the empty array is not
            // indexed.
            m_XPositions.clear();
            return;
        }
        m_nVisible = visible;
    }
    // One entry more than the visible bars; the extra one holds the right edge of the plot.
    m_XPositions.assign((size_t)m_nVisible + 1, 0.0f);
    // The centre of the first bar: with the left edge at 0 and spacing 6 the bars stand at 4, 10,
    // 16 and so on.
    float x = m_fSpacing / 2 + m_rcInner.left + 1;
    for (int i = 0; i < m_nVisible; ++i, x += m_fSpacing) m_XPositions[(size_t)i] = x;
    m_XPositions[(size_t)m_nVisible] = (float)m_rcInner.right;

    const int height = m_rcInner.Height();
    if (IsIntraday()) {
        m_bRowsByCount = 1;
        m_bAutoRows = 0;
        m_nRowHeight = 24;
        m_nRows = std::max(2, height / 24);
        // An even number of rows puts a row line on the reference price, as the range is symmetric
        // about it. 5 rows become 6, and 7 also become 6.
        if (m_bIntradayPrice && m_nRows % 2) m_nRows = m_nRows < 6 ? m_nRows + 1 : m_nRows - 1;
        m_nRowHeight = height / m_nRows;
    } else if (!m_bRowsByCount || m_nRows <= 0) {
        // Taller panes get fewer, wider rows.
        m_bAutoRows = 1;
        // A height of 400 gives 11 rows of 35 pixels, over 7, so it becomes 8 rows of 50. A height
        // of 200 gives 5 and then 4; very low panes still get 2.
        m_nRows = height / 35;
        if (m_nRows > 7) {
            m_nRowHeight = 50;
            m_nRows = std::max(2, height / 50);
        } else if (m_nRows > 4) {
            m_nRowHeight = 45;
            m_nRows = std::max(2, height / 45);
        } else {
            m_nRows = std::max(2, m_nRows);
        }
        m_nRowHeight = height / m_nRows;
    } else {
        m_nRowHeight = height / m_nRows;
    }

    const float step = (float)height / m_nRows;
    m_RowLines.assign((size_t)m_nRows + 1, 0);
    for (int i = 0; i < m_nRows; ++i) {
        // Positions are rounded from a fractional step, so errors do not add up: height 100 in 3
        // rows gives 0, 33 and 67. The last line is set to the edge itself below.
        const int d = (int)std::lround(i * step);
        m_RowLines[(size_t)i] = m_nFlip ? m_rcInner.top + d : m_rcInner.bottom - d;
    }
    m_RowLines[(size_t)m_nRows] = m_nFlip ? m_rcInner.bottom : m_rcInner.top;
    m_rcTitle.SetRect(m_rcInner.left + 10, m_rcPosition.top + 1, m_rcInner.right - 30, m_rcPosition.top + 13);
}

void CChartPane::RecalcLayout() {
    const int oldVisible = m_nVisible;
    LayoutBars();
    const int newVisible = m_nVisible;
    if (oldVisible == newVisible) {
        ScrollTo(m_pView, m_nFirstBar);
        return;
    }
    m_nPendingFirst = 0;
    if (oldVisible == 0 || newVisible == 0) {
        ScrollTo(m_pView, m_nFirstBar);
    } else if (newVisible < oldVisible && m_nPointCount - m_nFirstBar < oldVisible) {
        // The window reached past the last bar before it shrank, so the last bar is put at the
        // right edge instead of leaving the gap.
        ScrollTo(m_pView, m_nPointCount - newVisible);
    } else {
        // Keeps the right edge in place: first bar 100 with 50 visible ends at 149, and with 30
        // visible the target 120 ends there too.
        const int target = m_nFirstBar + oldVisible - newVisible;
        m_nPendingFirst = target;
        if (target >= 0) {
            ScrollTo(m_pView, target);
            m_nPendingFirst = 0;
        } else {
            // The target lies before the first bar, for example 10 + 50 - 80 = -20. The window
            // stays put and the target is kept for SetData, but the visible count changed, so the
            // range is still recomputed.
            RecalcRange(FALSE, nullptr, -1);
        }
    }
}

int CChartPane::MoveTo(const RECT* pRect, CBasePageView* pView) {
    // The base moves the pane first, because the level table is placed from the pane's inner
    // rectangle.
    const int moved = CDrawChartBase::MoveTo(pRect, pView);
    if (moved)
        if (auto* pMike = dynamic_cast<CTechAnalysisMIKE*>(m_pCurrent)) PlaceMikeTable(pMike, pView);
    return moved;
}

void CChartPane::SetTopMargin(int nTop) {
    m_rcMargins.top = nTop;
    // The plot shrinks or grows with the margin, so the inner rectangle comes first and the row
    // and bar positions are derived from it.
    SetInnerRect(m_rcPosition);
    LayoutBars();
}

// ---- coordinates ----

int CChartPane::GetBarX(int nBar) const {
    // This test also guards the index below, since m_XPositions holds the visible window and not
    // the whole bar array.
    if (nBar < m_nFirstBar || nBar >= m_nFirstBar + m_nVisible) return -1;
    return (int)m_XPositions[(size_t)(nBar - m_nFirstBar)];
}

int CChartPane::ValueToY(float value, int16_t nDivisor, BYTE nFlags) const {
    if (m_bFormulaBound && nDivisor) value /= nDivisor;
    const bool overlay = (nFlags & KSTYLE_OVERLAY) != 0;
    const float fMax = overlay ? m_fOverlayMax : m_fRangeMax;
    const float fMin = overlay ? m_fOverlayMin : m_fRangeMin;
    const int top = m_rcInner.top, bottom = m_rcInner.bottom, border = m_nLineWidth;
    // An empty range or plot maps everything to the bottom edge; callers draw nothing then.
    if (!(fMax > fMin) || m_rcInner.Height() <= 0) return bottom - border;
    // A value far outside the range lands just beyond its edge before it becomes pixels; one
    // that is not a number lands where the range's low end does.
    const double r = m_rcInner.Height() * ((double)value - fMin) / ((double)fMax - fMin) + 0.5;
    // r == r is false for a value that is not a number, and converting that to int would be
    // undefined. Otherwise height 100, range 0 to 50 and value 25 give 50.5, so 50 pixels from the
    // edge.
    const int d = r == r ? (int)std::clamp(r, -1.0, m_rcInner.Height() + 1.0) : 0;
    int y = m_nFlip ? top + d : bottom - d;
    // Results on or beyond an edge are pulled inside by the line width, so they do not cover the
    // frame.
    if (y <= top) y = top + border;
    if (y >= bottom) y = bottom - border;
    return y;
}

int CChartPane::ValueToYUnclamped(float value, BOOL bFromTop) const {
    if (!(m_fRangeMax > m_fRangeMin)) return 0;
    const double r = m_rcInner.Height() * ((double)value - m_fRangeMin) / ((double)m_fRangeMax - m_fRangeMin);
    // A drawing's value far off the plot stays far off it, within what a pixel position holds.
    constexpr double kFar = 1 << 28;
    // The conversion cuts towards zero, so values below the range need -0.5 to round the same way
    // as those above. The caller picks the edge through bFromTop; m_nFlip is not consulted.
    const int d = r == r ? (int)std::clamp(r + (value < m_fRangeMin ? -0.5 : 0.5), -kFar, kFar) : 0;
    return bFromTop ? m_rcInner.top + d : m_rcInner.bottom - d;
}

// The inverse for the overlay's range, measured from the bottom edge; an empty range or plot gives
// 0.
float CChartPane::OverlayYToValue(int y) const {
    if (!(m_fOverlayMax > m_fOverlayMin) || m_rcInner.Height() <= 0) return 0;
    return m_fOverlayMin + (float)(m_rcInner.bottom - y) * (m_fOverlayMax - m_fOverlayMin) / m_rcInner.Height();
}

float CChartPane::GetLegPriceRange(int nStart, int nEnd, float fMax, float* pMin, BYTE nLeg) const {
    int divisor = 1;
    const KLineBar* bars = BarsOfLeg(nLeg == 1 || nLeg == 2 ? nLeg : 0, &divisor);
    nStart = std::max(nStart, 0);
    nEnd = std::min(nEnd, m_nPointCount);
    // Without bars in the span the passed fMax is dropped and the "no range" value returned, while
    // *pMin keeps what it had.
    if (!bars || nStart >= nEnd) return -FLT_MAX;
    for (int i = nStart; i < nEnd; ++i) {
        // fMax and *pMin are running values that this loop widens, so a caller can extend an
        // earlier range.
        fMax = std::max(fMax, (float)bars[i].high / divisor);
        if (pMin) *pMin = std::min(*pMin, (float)bars[i].low / divisor);
    }
    return fMax;
}

float CChartPane::GetPriceRange(int nStart, int nEnd, float fMax, float* pMin) const {
    return GetLegPriceRange(nStart, nEnd, fMax, pMin, 0);
}

// Works like GetLegPriceRange, but volumes are taken as they are, without a divisor.
float CChartPane::GetVolumeRange(int nStart, int nEnd, float fMax, float* pMin) const {
    nStart = std::max(nStart, 0);
    nEnd = std::min(nEnd, m_nPointCount);
    if (!m_pBars || nStart >= nEnd) return -FLT_MAX;
    for (int i = nStart; i < nEnd; ++i) {
        fMax = std::max(fMax, (float)m_pBars[i].volume);
        if (pMin) *pMin = std::min(*pMin, (float)m_pBars[i].volume);
    }
    return fMax;
}

int CChartPane::HitTest(int x, int y, CBasePageView* pView, UINT nProbe) {
    UNUSED_ALWAYS(pView);
    const BYTE probe = (BYTE)nProbe;
    if (probe == 0xD7) return m_rcInner.PtInRect(CPoint(x, y)) ? 1 : 0;
    if (probe == 0) return 0;
    if (x < m_rcInner.left + 2) return -1;
    if (probe != 0x12 && !m_rcInner.PtInRect(CPoint(x, y))) return 0;
    if (!(m_fSpacing > 0)) return 0;
    const int i = (int)((x - m_rcInner.left - 2) / m_fSpacing);
    // Counted from 1 so that 0 can mean a miss: with first bar 100, left edge 0 and spacing 6, x =
    // 15 is the third bar and gives 103. The test is against the window, not the bar count, so the
    // result may lie beyond the last bar.
    return i < m_nVisible ? m_nFirstBar + i + 1 : 0;
}

void CChartPane::OnDblClk(int nHit, CBasePageView* pView) {
    UNUSED_ALWAYS(nHit);
    int result = 0;
    // A single indicator opens its own parameter dialog; with several, the shared dialog is shown
    // instead.
    if (m_Indicators.size() <= 1) {
        if (!m_Indicators.empty()) result = m_Indicators.front()->EditParams(pView);
    } else {
        CMultiIndicatorDialog dlg(this, pView);
        dlg.DoModal();
        result = dlg.GetChanged();
    }
    // Bit 0: computed again; bit 1: colours only. Both may come together.
    if (result & 1) RecalcRange(TRUE, nullptr, -1);
    if ((result & 3) && pView) {
        Invalidate(pView);
        pView->RedrawObject(this);
    }
}

// ---- layout entries ----

const LayoutIndicatorEntry* FindLayoutEntry(const ChartLayoutBlock* pBlock, const char* pszName) {
    if (!pBlock || !pszName) return nullptr;
    for (const LayoutIndicatorEntry& e : pBlock->indicators) {
        // Entries are packed from the start, so an empty name ends the search. The comparison is
        // bounded by the field size, as a name filling the field has no terminator.
        if (e.name[0] == 0) break;
        if (std::strncmp(e.name, pszName, sizeof e.name) == 0) return &e;
    }
    return nullptr;
}

int CChartPane::SaveLayout(LayoutIndicatorEntry* pEntries, int* pCount) {
    for (const auto& p : m_Indicators) {
        // *pCount runs on across calls, so the limit of 20 applies to what was stored before as
        // well. Entries written before the limit was hit stay valid.
        if (*pCount >= 20) return 0;
        LayoutIndicatorEntry& e = pEntries[*pCount];
        std::memset((void*)&e, 0, sizeof e);
        // One byte less than the field is copied, so the zero from memset ends a long name.
        CopyBounded(e.name, p->m_szName, sizeof e.name - 1);
        // The low 7 bits hold the pane and the top bit marks the overlay: an overlay in pane 2 is
        // stored as 0x82.
        e.pane = (BYTE)((m_nPaneIndex & 0x7F) | (p.get() == m_pOverlay ? 0x80 : 0));
        p->SaveLayoutEntry((BYTE*)&e);
        ++*pCount;
    }
    return 1;
}

void CChartPane::ApplyLayoutParams(const ChartLayoutBlock* pBlock) {
    for (const auto& p : m_Indicators) {
        // Indicators without an entry keep their parameters, and two with the same name both take
        // the first matching entry.
        if (const LayoutIndicatorEntry* e = FindLayoutEntry(pBlock, p->m_szName)) p->ApplyLayoutEntry((const BYTE*)e);
    }
}
