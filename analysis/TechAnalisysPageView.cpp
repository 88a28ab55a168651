/*
 * Runs the chart pages: each finds its contract, chooses a period, creates a chart with side
 * objects and then asks for bars. OnInitialUpdate follows that order in each page class and ends
 * with InitChartLayout, which needs the finished chart. Layout, zooming, scrolling and changes of
 * period or contract lead to RequestMore, which sets the count and sends the request. The page
 * descriptor's sub id holds period, variant and custom length together, so its writers mask their
 * own bits. The pages share the minute/tick toggle and the day count as globals, so a choice made
 * on one page carries over to others.
 */
#include "analysis/TechAnalisysPageView.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "analysis/TickChart.h"
#include "framework/DrawCodeList.h"
#include "framework/DrawQuotePanel.h"
#include "framework/DrawQuoteStrip.h"
#include "framework/DrawTickList.h"
#include "framework/FrameServices.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/Quote.h"
#include "pages/MinuteCharts.h"
#include "pages/MinutePages.h"
#include "platform/core/Clock.h"

IMPLEMENT_DYNCREATE(CTechAnalisysPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CTechZoushiView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CBigTechAnalisysPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTickPageView, CTechAnalisysPageView)
IMPLEMENT_DYNCREATE(CQhTechAnalisysPageView, CTechAnalisysPageView)

BEGIN_MESSAGE_MAP(CTechAnalisysPageView, CBasePageView)
    ON_COMMAND(35004, &CTechAnalisysPageView::OnToggleMinuteTick)
    ON_COMMAND(35322, &CTechAnalisysPageView::OnShowDataList)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTechZoushiView, CTechAnalisysPageView)
    ON_COMMAND_RANGE(35342, 35346, &CTechZoushiView::OnDayCount)
    ON_UPDATE_COMMAND_UI_RANGE(35342, 35346, &CTechZoushiView::OnUpdateDayCount)
END_MESSAGE_MAP()

BYTE g_MinuteTickToggle = 0;
int16_t g_ZoushiDayCount = 1;

namespace {

constexpr int kDefaultPeriod = 12;
constexpr BYTE kVariantMain = 7;

// Periods 4 and 15 are the two that carry a custom length, taken from g_FlexPeriods in
// GetInitialPeriod.
bool IsKLinePeriod(int nPeriod) { return nPeriod >= 4 && nPeriod <= 15; }

// Month index (year x 12 + month - 1) of a contract's delivery: from its expiry date in the
// contract table; a contract without one by the year digit of its code, within the ten years
// from the current one.
int DeliveryMonthIndex(int index, const InstrumentKey& key, int nowYear) {
    if (g_FuturesContracts) {
        if (const FuturesProductRecord* product = GetContractProduct(&g_FuturesContracts[index])) {
            const int32_t expiry = product->expiryDate;
            // An expiry of 20240315 gives 2024 x 12 + 3 - 1 = 24290, on the same scale as the
            // current month in FindMainContract, where tm_mon already counts from 0. Values of
            // 19000000 or less are not taken as dates and lead to the code digits.
            if (expiry > 19000000) return (expiry / 10000) * 12 + (expiry / 100 % 100) - 1;
        }
    }
    const char y = key.code[3], m1 = key.code[4], m2 = key.code[5];
    // A code without a year digit and two month digits gives -1. That is below the current month,
    // so FindMainContract passes over such a row.
    if (y < '0' || y > '9' || m1 < '0' || m1 > '1' || m2 < '0' || m2 > '9') return -1;
    const int month = (m1 - '0') * 10 + (m2 - '0');
    if (month < 1 || month > 12) return -1;
    // In 2027 the digit 8 gives 2028, while 5 first gives 2025, which has passed, and so becomes
    // 2035. A month already over in the current year stays in that year.
    int year = nowYear - nowYear % 10 + (y - '0');
    if (year < nowYear) year += 10;
    return year * 12 + month - 1;
}

}  // namespace

// Steps through 5 to 14 and then starts again at 5; period 4, period 15 and values out of range
// also lead to 5. With bDayOrLonger the cycle is 12, 13, 14, because anything lower is raised to
// 12.
int NextChartPeriod(int nPeriod, BOOL bDayOrLonger) {
    int next = nPeriod < 4 || nPeriod > 13 ? 5 : nPeriod + 1;
    if (bDayOrLonger && next < 12) next = 12;
    return next;
}

// Scans the futures table for rows that share the first four key bytes and have not passed their
// delivery month, then writes the winner's key back to pKey. On failure it returns 0 and leaves
// the key as it was. The read lock is held until the return, since table and quotes are read by
// the same index.
int FindMainContract(InstrumentKey* pKey) {
    if (!pKey || IsStockKey(pKey)) return 0;
    CInstrumentTablesReadLock lock;
    if (!g_FuturesTable || !g_FuturesQuotes) return 0;
    // The local clock stands in until the frame's time has been set; without it the current month
    // would be computed from a time of 0.
    const std::time_t now = (std::time_t)g_CurTimeT > 0 ? (std::time_t)g_CurTimeT : platform::Now();
    std::tm tmNow {};
    platform::LocalTime(now, &tmNow);
    const int nowYear = tmNow.tm_year + 1900;
    const int current = nowYear * 12 + tmNow.tm_mon;
    int best = -1;
    for (int i = 0; i < g_FuturesCount; ++i) {
        const InstrumentKey& key = g_FuturesTable[i].key;
        if (std::memcmp(&key, pKey, 4) != 0) continue;
        const int month = DeliveryMonthIndex(i, key, nowYear);
        if (month < current) continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const FuturesQuote& a = g_FuturesQuotes[i];
        const FuturesQuote& b = g_FuturesQuotes[best];
        // The larger open interest wins, and volume decides only while both are 0. With 0 and 0
        // open interest, a volume of 500 beats 300; on a tie the earlier row stays.
        if (a.openInterest > b.openInterest || (a.openInterest == 0 && b.openInterest == 0 && a.volume > b.volume))
            best = i;
    }
    if (best < 0) return 0;
    *pKey = g_FuturesTable[best].key;
    return 1;
}

// ---- the K-line page ----------------------------------------------------------------------

CTechAnalisysPageView::CTechAnalisysPageView() { m_Code.index = -1; }

CTechAnalisysPageView::~CTechAnalisysPageView() = default;

// The low byte of the sub id is the period, the next byte the variant and the upper 16 bits the
// custom length. Setting 12 in 0x003C0704 gives 0x003C070C, so variant 7 and length 60 survive.
void CTechAnalisysPageView::SetPagePeriod(int nPeriod) {
    m_Page.subId = (m_Page.subId & 0xFFFFFF00u) | (BYTE)nPeriod;
}

// A page opened during loading or with g_KeepChartPeriod keeps the period of its descriptor;
// otherwise the global period is used, or 12 if that is no K-line period. The keep flag is cleared
// here, so it serves one page.
void CTechAnalisysPageView::GetInitialPeriod(int* pPeriod) {
    if (g_LoadingScreen || g_KeepChartPeriod) {
        g_KeepChartPeriod = 0;
        *pPeriod = PagePeriod();
    } else {
        int period = g_AnalysisPeriod;
        if (!IsKLinePeriod(period)) period = kDefaultPeriod;
        SetPagePeriod(period);
        int16_t length = 0;
        if (period == 4) length = (int16_t)g_FlexPeriods[0];
        else if (period == 15) length = (int16_t)g_FlexPeriods[1];
        m_Page.subId = (m_Page.subId & 0xFFFFu) | ((uint32_t)(uint16_t)length << 16);
        *pPeriod = period;
    }
    // Covers the kept descriptor too: a length left beside an ordinary period would otherwise be
    // sent as customLength with each bar request.
    if (*pPeriod != 4 && *pPeriod != 15) m_Page.subId &= 0xFFFFu;
    SetPeriodCode(*pPeriod);
}

void CTechAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    // The lookup comes first because the chart and the side objects are given m_Code. On failure
    // the page is marked and has no chart, a case the handlers check for.
    if (!FindInstrument(&m_Code, false)) {
        m_bPageFailed = 1;
        return;
    }
    int period = kDefaultPeriod;
    GetInitialPeriod(&period);
    m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), this, &m_Code, period, 0, 0);
    m_pChart->AddToView(this);
    CreateSideObjects(CRect(0, 0, 0, 0), 0, TRUE);
    InitChartLayout();
}

// The order of m_SideObjects is a contract with LayoutSideObjects and OnToggleMinuteTick: 0 is the
// strip, 1 the quote panel, and from 2 on come the objects that share the space below. With the
// small minute chart that is 2 and the tick list 3; without it the tick list is 2.
void CTechAnalisysPageView::CreateSideObjects(const RECT& rect, BYTE nContractType, BOOL bSmallMinChart) {
    auto add = [&](CDrawObj* pObj) {
        // The class is set before the object joins the page and before it is built or given its
        // contract.
        pObj->m_nMarketClass = nContractType;
        AddDrawObject(pObj);
        m_SideObjects.push_back(pObj);
    };
    if (g_TechRightPanelMode == 2) {
        auto* pStrip = new CDrawQuoteStrip(rect, 2);
        add(pStrip);
        pStrip->BuildFromColumnSet(this, "RightHq");
        pStrip->SetCode(&m_Code, this);
    } else {
        auto* pTitle = new CDrawTitleStrip(rect);
        add(pTitle);
        pTitle->BuildForCode(this, &m_Code);
    }
    auto* pPanel = new CDrawQuotePanel(rect);
    add(pPanel);
    pPanel->Build(this);
    pPanel->SetCodes(&m_Code, 1, this);
    if (bSmallMinChart) {
        // Its two panes go into the draw list before it; the side array holds the chart.
        auto* pSmall = new CSmallMinChart(rect, this, m_Code);
        pSmall->AddToPage(this);
        m_SideObjects.push_back(pSmall);
    }
    auto* pTicks = new CDrawTickList(rect);
    add(pTicks);
    pTicks->Build(this);
    pTicks->SetCodes(&m_Code, 1, this);
}

CRect ChartColumnRect(CBasePageView* pView) {
    CRect left;
    for (int row = 0; row < pView->m_Grid.GetRowCount(); ++row) {
        CRect r;
        pView->GetPaneRect(0, row, r);
        // Rows without height are skipped, such as those TogglePaneZoom has set to size 0, so they
        // do not affect the union. With no visible row the result is empty and the callers stop
        // their layout.
        if (r.IsRectEmpty()) continue;
        if (left.IsRectEmpty()) left = r;
        else left.UnionRect(left, r);
    }
    return left;
}

void CTechAnalisysPageView::InitChartLayout() {
    if (!m_pChart) return;
    // The chart works on the page's own request state through this pointer. It has to be set
    // before the first layout, which may already ask for bars.
    m_pChart->m_pRequestState = &m_nRequestState;
    m_nRequestState = 1;
    m_bRequesting = 0;
    CreatePaneLayout(std::max(1, (int)m_pChart->m_Panes.size()), 200, 1);
}

int CTechAnalisysPageView::LayoutSideObjects() {
    if (!m_pChart || m_Grid.IsEmpty()) return 0;
    const CRect empty(0, 0, 0, 0);
    size_t lowest = 2 + g_MinuteTickToggle;
    // Pages without the small minute chart have three objects, so a toggle of 1 would point past
    // the end; they keep showing object 2.
    if (lowest >= m_SideObjects.size()) lowest = 2;
    for (size_t i = 3; i < m_SideObjects.size(); ++i)
        if (i != lowest) m_SideObjects[i]->MoveTo(&empty, this);
    // The chart takes the whole left column.
    const CRect left = ChartColumnRect(this);
    if (left.IsRectEmpty()) return 0;
    m_pChart->MoveTo(&left, this);
    m_pChart->LayoutPanes(this);
    CRect right;
    GetPaneRect(1, 0, right);
    // Exactly two objects means that there is no quote panel to stack, so the second one takes all
    // the height below the title.
    if (m_SideObjects.size() == 2) {
        // A title strip and one table under it (the index page's list).
        const int height = right.IsRectEmpty() ? 0 : m_SideObjects[0]->m_rcPosition.Height();
        CRect title(right.left, right.top, right.right, std::min<int>(right.bottom, right.top + height));
        CRect rest(right.left, title.bottom, right.right, right.bottom);
        if (right.IsRectEmpty()) title.SetRectEmpty(), rest.SetRectEmpty();
        m_SideObjects[0]->MoveTo(&title, this);
        m_SideObjects[1]->MoveTo(&rest, this);
        return 1;
    }
    if (m_SideObjects.size() < 3) return 1;
    int top = right.top;
    for (size_t i = 0; i < 2; ++i) {
        CDrawObj* pObj = m_SideObjects[i];
        // Strip and panel keep the height they already have and are stacked from the top, cut off
        // at the bottom of the column. What remains goes to the object chosen by the toggle.
        const int height = right.IsRectEmpty() ? 0 : pObj->m_rcPosition.Height();
        CRect r(right.left, top, right.right, std::min<int>(right.bottom, top + height));
        if (right.IsRectEmpty()) r.SetRectEmpty();
        pObj->MoveTo(&r, this);
        top = r.bottom;
    }
    CRect rest(right.left, top + 1, right.right, right.bottom);
    // When the first two fill the column, the rest would have no height or a negative one; it is
    // made empty instead.
    if (right.IsRectEmpty() || rest.top >= rest.bottom) rest.SetRectEmpty();
    m_SideObjects[lowest]->MoveTo(&rest, this);
    return 1;
}

// The panes are laid out before the request because the width of the first pane decides whether
// one is made: a column not yet sized asks for nothing. A return of 0 means that there was no room
// to lay out.
int CTechAnalisysPageView::Layout() {
    if (m_Grid.IsEmpty() || !m_pChart) return 1;
    if (!LayoutSideObjects()) return 0;
    // A piece asked for and not yet answered is not asked for again: its answer would be dropped.
    if (m_nRequestState != REQ_STATE_COMPLETE && !m_pChart->IsAwaitingReply() && !m_pChart->m_Panes.empty()
        && m_pChart->m_Panes.front()->m_rcInner.Width() > 0)
        RequestMore(m_pChart->GetBarsNeeded(), FALSE, 0);
    return 1;
}

// A non-zero nState replaces the page's current state, so RequestMore passes its complete check
// even if the previous period or contract had been loaded to the end.
void CTechAnalisysPageView::StartRequests(int nBars, int nState) {
    const int bars = nBars;
    if (bars <= 0) m_nRequestState = 3;
    else RequestMore(bars, FALSE, nState);
}

void CTechAnalisysPageView::SetPeriod(int nPeriod) {
    if (!IsKLinePeriod(nPeriod)) nPeriod = 5;
    SetPagePeriod(nPeriod);
    SetPeriodCode(nPeriod);
    if (!m_pChart) return;
    StartRequests(m_pChart->SetPeriod(nPeriod, &m_Code, this, TRUE), 4);
}

// The order matters here: the page's codes are replaced first, then the chart, then the other draw
// objects, and bars are requested last, because the request is filled from m_Code.
void CTechAnalisysPageView::ChangeCode(const InstrumentKey& key) {
    // Looked up on a copy: an unknown key leaves the chart on its instrument.
    CodeItem code = m_Code;
    code.key = key;
    // The old index belongs to the previous key and must not be carried over with the new one.
    code.index = -1;
    if (!FindInstrument(&code, false)) return;
    m_Code = code;
    m_Page.code.key = key;
    m_Page.code.index = m_Code.index;
    if (!m_pChart) return;
    const int bars = m_pChart->SetInstrument(&m_Code, this);
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetNext(pos);
        // The chart is left out because SetInstrument has already switched it and returned the
        // number of bars it needs.
        if (pObj != m_pChart) pObj->SetCodes(&m_Code, 1, this);
    }
    StartRequests(bars, 1);
}

// Uses the chart without a check; the key handlers test m_pChart before they come here.
int CTechAnalisysPageView::ZoomKey(int nStep) {
    m_pChart->Zoom(nStep, this);
    RequestMore(m_pChart->GetBarsNeeded(), FALSE, 0);
    return 0;
}

int CTechAnalisysPageView::ScrollZoomKey(UINT nChar) {
    switch (nChar) {
    // Asks for another piece as large as the last one, but only if that one came in full. After a
    // count of -300, a delivery of 250 bars shows that the history is exhausted and nothing is
    // sent.
    case VK_LEFT: RequestMore(std::abs((int)m_Request.count), TRUE, 0); return 1;
    case VK_UP: ZoomKey(1); return 1;
    case VK_DOWN: ZoomKey(-1); return 1;
    default: return 0;
    }
}

int CTechAnalisysPageView::ShowCompanyKey() {
    if (!g_pMainFrame || !IsStockKey(&m_Code.key)) return 0;
    g_pMainFrame->ShowCompanyInfo(m_Code.key, this);
    return 1;
}

int CTechAnalisysPageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (int r = CBasePageView::HandleKey(nChar, nRepCnt, nFlags)) return r;
    if (nChar == VK_F10) return ShowCompanyKey();
    if (!m_pChart) return 0;
    if (ScrollZoomKey(nChar)) return 0;
    if (nChar != VK_F8) return 0;
    SetPeriod(NextChartPeriod(PagePeriod(), FALSE));
    return 1;
}

// The first call enlarges one row to the total size of the rows from nFirstRow on, and the next
// call brings the saved sizes back. A filled m_ZoomRows is the mark of the zoomed state. Rows
// before nFirstRow are not touched.
void CTechAnalisysPageView::TogglePaneZoom(int nPane, int nFirstRow, CDrawKLineChart* pChart) {
    std::vector<PaneRecord>& rows = m_Grid.m_Rows;
    const int count = (int)rows.size();
    CRect client;
    GetLogicalClientRect(client);
    if (m_ZoomRows.empty()) {
        if (count - nFirstRow < 2 || nPane < nFirstRow || nPane >= count) return;
        m_rcZoom = client;
        m_ZoomRows.assign(rows.begin() + nFirstRow, rows.end());
        int sum = 0;
        for (int i = nFirstRow; i < count; ++i) {
            sum += rows[(size_t)i].size;
            if (i != nPane) rows[(size_t)i].size = 0;
        }
        // The sum keeps the total unchanged: rows of 200, 60 and 60 become 320, 0 and 0 when the
        // first is chosen.
        rows[(size_t)nPane].size = sum;
    } else {
        const int saved = (int)m_ZoomRows.size();
        if (saved >= 2 && saved < count) {
            // If the window changed its height while zoomed, the saved sizes are scaled along:
            // from 600 to 900 the ratio is 1.5 and a row of 60 returns as 90. An old height of 0
            // or less gives 1, which avoids the division.
            const double ratio = m_rcZoom.Height() > 0 && client.Height() != m_rcZoom.Height()
                                     ? (double)client.Height() / m_rcZoom.Height()
                                     : 1.0;
            for (int i = 0; i < saved; ++i) {
                // The saved rows are the last ones of the grid. With five rows and three saved,
                // they go back to rows 2, 3 and 4.
                PaneRecord& row = rows[(size_t)(count - saved + i)];
                row = m_ZoomRows[(size_t)i];
                row.size = (int32_t)(row.size * ratio);
            }
        }
        // The swap empties the vector and gives up its memory; the next call then zooms again.
        std::vector<PaneRecord>().swap(m_ZoomRows);
    }
    if (pChart) pChart->LayoutPanes(this);
}

void CTechAnalisysPageView::OnFormulaChanged(const char* pszName) {
    if (m_pChart) m_pChart->OnFormulaChanged(pszName, this);
}

void CTechAnalisysPageView::OnToggleMinuteTick() {
    // The intraday page has no side chart to switch: it opens the one-day composite page.
    if (IsKindOf(RUNTIME_CLASS(CTechZoushiView))) {
        RequestRelatedPage(35004);
        return;
    }
    if (IsKindOf(RUNTIME_CLASS(CQhTickPageView)) || IsKindOf(RUNTIME_CLASS(CQhTechAnalisysPageView))) return;
    const size_t shown = 2 + g_MinuteTickToggle;
    // The choice is switched before the sizes are checked, so it is remembered for other pages
    // even where this one has no second object to show.
    g_MinuteTickToggle = g_MinuteTickToggle ? 0 : 1;
    const size_t next = 2 + g_MinuteTickToggle;
    if (shown >= m_SideObjects.size() || next >= m_SideObjects.size()) return;
    const CRect rect = m_SideObjects[shown]->m_rcPosition;
    const CRect empty(0, 0, 0, 0);
    // The object shown so far hands its rectangle to the other one, which avoids a full layout of
    // the page.
    m_SideObjects[shown]->MoveTo(&empty, this);
    m_SideObjects[next]->MoveTo(&rect, this);
    Invalidate(FALSE);
}

void CTechAnalisysPageView::OnShowDataList() {
    if (m_pChart) m_pChart->OnCommand(35322, this);
}

// ---- the multi-day intraday page ----------------------------------------------------------

// The contract's own type byte of a futures key; 0 for stocks and keys the table lacks.
static BYTE ContractTypeOf(const InstrumentKey& key) {
    int16_t decimals = 0;
    BYTE type = 0;
    int index = -1;
    if (IsStockKey(&key)) return 0;
    GetPriceFormatAndIndex(&key, &decimals, &type, &index);
    return type;
}

// Variant of a futures page from the sub id's high byte: above 8 none; below 7 the selector.
static BYTE TakeVariant(PageDescriptor& page, CodeItem* pCode) {
    BYTE variant = (BYTE)(page.subId >> 8);
    if (variant > 8) variant = 0;
    // This includes 0, so a page without a variant also resets the selector. Values 7 and 8 leave
    // the selector alone.
    if (variant < 7) pCode->selector = variant;
    return variant;
}

void CTechZoushiView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    const BYTE variant = TakeVariant(m_Page, &m_Code);
    if (!FindInstrument(&m_Code, false)) {
        m_bPageFailed = 1;
        return;
    }
    if (!IsStockKey(&m_Code.key)) {
        m_nRequestBase = REQUEST_BASE_FUTURES;
        // The type is read before the contract is resolved, so the menu kind further down follows
        // the row the page was opened with.
        const BYTE type = ContractTypeOf(m_Code.key);
        m_nContractType = ShownContractType(m_Code.key.market, type);
        CodeItem resolved = m_Code;
        if (ResolveContinuousContract(&resolved) && std::memcmp(&resolved.key, &m_Page.code.key, sizeof(InstrumentKey)) != 0) {
            m_Code = resolved;
            m_Page.code.key = resolved.key;
        }
        if (type & CONTRACT_IN_VARIETY_ROW) m_nMenuKind = 1;
    }
    UNUSED_ALWAYS(variant);
    SetPeriodCode(5);
    // The global can hold any value at this point, so the chart is given 1 to 5 days whatever is
    // stored.
    const int16_t days = (int16_t)std::clamp<int>(g_ZoushiDayCount, 1, 5);
    m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), this, &m_Code, 5, m_nContractType, (BYTE)(days | 0x80));
    m_pChart->AddToView(this);
    CreateSideObjects(CRect(0, 0, 0, 0), m_nContractType, FALSE);
    InitChartLayout();
    m_strTitle = "分时走势";
    UpdateFrameTitle();  // at once, as every page: the view may have had the focus before
}

int CTechZoushiView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (int r = CBasePageView::HandleKey(nChar, nRepCnt, nFlags)) return r;
    if (nChar == VK_F10) return ShowCompanyKey();
    return m_pChart ? ScrollZoomKey(nChar) : 0;
}

// The request words were fixed for period 5 when the page opened, so a change of period is
// ignored.
void CTechZoushiView::SetPeriod(int nPeriod) { UNUSED_ALWAYS(nPeriod); }

void CTechZoushiView::OnDayCount(UINT nID) {
    const int16_t before = m_pChart ? m_pChart->m_nDayCount : 0;
    // Commands 35342 to 35346 stand for 1 to 5 days. The choice is stored before the checks, so it
    // applies to the next such page even if this chart cannot follow it.
    g_ZoushiDayCount = (int16_t)(nID - 35341);
    if (!m_pChart || m_pChart->m_nDayCount == 0 || !m_pChart->m_pSession || m_pChart->m_pSession->kind == 'N') return;
    m_pChart->m_nDayCount = g_ZoushiDayCount;
    // Fewer days can be shown from the bars already loaded, so no request is made. More days may
    // need older bars, and ShowMoreDays returns how many.
    if (g_ZoushiDayCount < before) {
        m_pChart->ShowFewerDays(this);
        return;
    }
    const int bars = m_pChart->ShowMoreDays(this);
    if (bars > 0) RequestMore(bars, FALSE, 0);
}

void CTechZoushiView::OnUpdateDayCount(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck((int)pCmdUI->m_nID - 35341 == g_ZoushiDayCount ? 1 : 0);
}

// ---- futures pages: trade contract ----------------------------------------------------------

static int SelectPageTradeContract(CTechAnalisysPageView* pView, BYTE nSelector) {
    g_CurInstrumentKind = nSelector + 3;
    g_pCurInstrument = FindInstrument(&pView->m_Code, false);
    return 1;
}

// The continuous charts are those of a variety row: an option or a combination shows as
// futures but has none.
static int IsPageTradable(CTechAnalisysPageView* pView) {
    if (!pView->m_nContractType || !g_FuturesTable) return 0;
    const int index = pView->m_Code.index;
    // The index is checked against the table as well, since a contract that was not found carries
    // -1. After that both the contract's own type and the type shown must have the variety bit.
    if (IsStockKey(&pView->m_Code.key) || index < 0 || index >= g_FuturesCount) return 0;
    if (!(ContractTypeOf(pView->m_Code.key) & CONTRACT_IN_VARIETY_ROW)) return 0;
    return (pView->m_nContractType & CONTRACT_IN_VARIETY_ROW) ? 1 : 0;
}

int CTechZoushiView::SelectTradeContract(BYTE nSelector) { return SelectPageTradeContract(this, nSelector); }
int CTechZoushiView::IsTradableCode() { return IsPageTradable(this); }
int CQhTickPageView::SelectTradeContract(BYTE nSelector) { return SelectPageTradeContract(this, nSelector); }
int CQhTickPageView::IsTradableCode() { return IsPageTradable(this); }
int CQhTechAnalisysPageView::SelectTradeContract(BYTE nSelector) { return SelectPageTradeContract(this, nSelector); }
int CQhTechAnalisysPageView::IsTradableCode() { return IsPageTradable(this); }

// ---- the index K-line page ----

void CBigTechAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    if (!FindInstrument(&m_Code, false)) {
        m_bPageFailed = 1;
        return;
    }
    int period = PagePeriod();
    if (g_LoadingScreen || g_KeepChartPeriod) {
        g_KeepChartPeriod = 0;
    } else {
        period = g_AnalysisPeriod < 5 ? kDefaultPeriod : g_AnalysisPeriod;
        SetPagePeriod(period);
    }
    SetPeriodCode(period);
    m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), this, &m_Code, period, 0, 0);
    m_pChart->AddToView(this);
    const CRect empty(0, 0, 0, 0);
    auto* pTitle = new CDrawTitleStrip(empty);
    pTitle->Build(this);
    pTitle->SetCodes(&m_Code, 1, this);
    AddDrawObject(pTitle);
    // Title first, list second: LayoutSideObjects recognises this page by its two objects and
    // places them by position.
    m_SideObjects.push_back(pTitle);
    CodeItem list[4] {};
    const int count = BuildIndexCodeList(FindInstrument(&m_Code, false), m_Code.key.market & 0xF0, list, 4);
    auto* pList = new CDrawCodeList(empty);
    pList->Build(this, count);
    pList->SetCodes(list, count, this);
    AddDrawObject(pList);
    m_SideObjects.push_back(pList);
    InitChartLayout();
}

// ---- the tick page --------------------------------------------------------------------------

void CQhTickPageView::SetRequestKind() {
    const WORD base = (WORD)m_nRequestBase;
    m_nRequestWords[REQUEST_WORD_PLAIN] = base;
    m_nRequestWords[REQUEST_WORD_PERIOD] = base | 1;
    m_nRequestWords[REQUEST_WORD_NEW] = base | 3;
}

void CQhTickPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    if (!FindInstrument(&m_Code, false)) {
        m_bPageFailed = 1;
        return;
    }
    BYTE type = 0;
    if (!IsStockKey(&m_Code.key)) {
        ResolveContinuousContract(&m_Code);
        type = ContractTypeOf(m_Code.key);
        m_nContractType = ShownContractType(m_Code.key.market, type);
    }
    m_nMenuKind = (type & CONTRACT_IN_VARIETY_ROW) ? 7 : 6;
    m_nRequestBase = m_nContractType ? REQUEST_BASE_FUTURES_TICKS : REQUEST_BASE_STOCK_TICKS;
    SetRequestKind();
    m_pChart = new CQhTickChart(CRect(0, 0, 0, 0), this, &m_Code, m_nContractType, KPERIOD_TICK);
    m_pChart->AddToView(this);
    CreateSideObjects(CRect(0, 0, 0, 0), m_nContractType, FALSE);
    InitChartLayout();
}

int CQhTickPageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (int r = CBasePageView::HandleKey(nChar, nRepCnt, nFlags)) return r;
    if (nChar == VK_F10) return ShowCompanyKey();
    if (!m_pChart) return 0;
    if (ScrollZoomKey(nChar)) return 0;
    if (nChar != VK_F1) return 0;
    m_pChart->ShowDataList(this);
    return 1;
}

void CQhTickPageView::SetPeriod(int nPeriod) { UNUSED_ALWAYS(nPeriod); }

// ---- the futures K-line page -------------------------------------------------------------------

CQhTechAnalisysPageView::CQhTechAnalisysPageView() { m_nRequestBase = REQUEST_BASE_FUTURES; }

void CQhTechAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_Code = m_Page.code;
    BYTE variant = TakeVariant(m_Page, &m_Code);
    if (!FindInstrument(&m_Code, false)) {
        m_bPageFailed = 1;
        return;
    }
    const BYTE type = ContractTypeOf(m_Code.key);
    m_nContractType = ShownContractType(m_Code.key.market, type);
    CodeItem resolved = m_Code;
    // Without a resolved contract the variant falls to 0. This also skips the search for the main
    // contract below, and the chart is created as an ordinary one.
    if (!ResolveContinuousContract(&resolved)) variant = 0;
    if ((type & CONTRACT_IN_VARIETY_ROW) && variant >= kVariantMain) {
        InstrumentKey key = m_Code.key;
        // Variants 7 and 8 both chart the main contract of the variety. If none is found, the
        // contract resolved above stays.
        if (FindMainContract(&key)) resolved.key = key;
    }
    if (std::memcmp(&resolved.key, &m_Code.key, sizeof(InstrumentKey)) != 0) {
        // Only the key was replaced, so the index is reset and looked up again. m_Code changes
        // only when that succeeds, and the descriptor then takes its key, so both name the same
        // contract.
        resolved.index = -1;
        if (FindInstrument(&resolved, false)) m_Code = resolved;
        m_Page.code.key = m_Code.key;
    }
    // The variant is written back because it may have been reset since it was read.
    // FillRequestInstrument takes it from these bits for day-or-longer requests, and the F8 key
    // uses it to choose the cycle.
    m_Page.subId = (m_Page.subId & 0xFFFF00FFu) | ((uint32_t)variant << 8);
    // Type 0 is that of a stock, which this page cannot show because its request base is the
    // futures one.
    if (!m_nContractType) {
        m_bPageFailed = 1;
        return;
    }
    if (type & CONTRACT_IN_VARIETY_ROW) m_nMenuKind = 1;
    int period = kDefaultPeriod;
    GetInitialPeriod(&period);
    m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), this, &m_Code, period, m_nContractType, variant);
    m_pChart->AddToView(this);
    CreateSideObjects(CRect(0, 0, 0, 0), m_nContractType, FALSE);
    InitChartLayout();
}

int CQhTechAnalisysPageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Handled ahead of the common handler, which would step through all periods. A chart with a
    // variant stays on day or longer: from 14 the next period is 12, not 5.
    if (nChar == VK_F8) {
        if (int r = CBasePageView::HandleKey(nChar, nRepCnt, nFlags)) return r;
        if (!m_pChart) return 0;
        SetPeriod(NextChartPeriod(PagePeriod(), PageVariant() != 0));
        return 1;
    }
    // Goes straight to the base page, so the company page for stocks is not tried for a futures
    // contract.
    if (nChar == VK_F10) return CBasePageView::HandleKey(nChar, nRepCnt, nFlags);
    return CTechAnalisysPageView::HandleKey(nChar, nRepCnt, nFlags);
}

IKLineChartInput* CTechAnalisysPageView::PageChart() const { return m_pChart; }
IChartMarkers* CTechAnalisysPageView::MarkerChart() const { return m_pChart; }
