// The frame's keyboard navigation: the keys no page took become page switches (Enter opens the
// chosen instrument, PageUp and PageDown walk the carried list, Home and End the index pages
// and rankings, the function keys the related pages of the instrument), typed characters open
// the keyboard wizard, and page views ask for related pages of their instrument.
#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/InstrumentLookup.h"
#include "pages/MinutePages.h"
#include "pages/ReportPageView.h"
#include "shell/MainFrame.h"
#include "shell/PageViewList.h"


namespace {

constexpr LPARAM kKeyFromPage = (LPARAM)(DWORD)0xFFFF0000u;
constexpr DWORD kDefaultUserBlockKey = 5000;  // F6
constexpr UINT kTickCommand = 32977;
constexpr UINT kMinuteCommand = 32978;

// Ranking kinds that Home and End step through (the sub id's low byte).
constexpr BYTE kRankingKinds[] = {0x40, 0x41, 0x42, 0x43, 0x48, 0x49, 0x4A};

bool IsStockKey(const InstrumentKey& key) { return key.market < '0'; }
bool IsIndexKey(const InstrumentKey& key) { return IsStockKey(key) && (key.market & 0x0F) == 0; }

// The index of a record inside its table, -1 when it lies in neither table.
int TableIndexOf(const InstrumentRecord* pRecord) {
    if (!pRecord) return -1;
    const InstrumentRecord* table = IsStockKey(pRecord->key) ? g_StockTable : g_FuturesTable;
    const int count = IsStockKey(pRecord->key) ? g_StockCount : g_FuturesCount;
    if (!table || pRecord < table || pRecord >= table + count) return -1;
    return (int)(pRecord - table);
}

uint32_t WithLowByte(uint32_t subId, BYTE low) { return (subId & 0xFFFFFF00u) | low; }

// The page an instrument's own index page has (the page-id rule of its code), 0 when none.
int IndexPageOf(PageDescriptor* pd) {
    CodeItem item = pd->code;
    return GetPageIdForInstrument(FindInstrument(&item, false));
}

bool IsLinkedChartView(CBasePageView* pView) {
    // The chart pages of one instrument (their tick and futures kinds derive from it); the
    // stock chart page joins them when it is built.
    return pView->IsKindOf(RUNTIME_CLASS(CTechAnalisysPageView));
}

}  // namespace

PageDescriptor* CMainFrame::GetActivePageDescriptor(CBasePageView** ppView) {
    auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetActiveView());
    if (ppView) *ppView = pView;
    return pView ? &pView->m_Page : nullptr;
}

void CMainFrame::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (PassKeyToCodeLookup(WM_KEYDOWN, nChar)) return;
    int bSwitch = 0;
    switch (nChar) {
    case VK_RETURN: OnEnterKey(); return;
    case VK_ESCAPE: GoBack(); return;
    case VK_PRIOR: bSwitch = StepCarriedList(-1); break;
    case VK_NEXT: bSwitch = StepCarriedList(1); break;
    case VK_END: bSwitch = NextIndexPage(); break;
    case VK_HOME: bSwitch = PrevIndexPage(); break;
    case VK_F1: bSwitch = OpenDealTable(); break;
    case VK_F2: bSwitch = OpenPriceTable(); break;
    case VK_F5: bSwitch = ToggleChartPage(); break;
    case VK_F6:
        if (UINT nID = FindMenuItemIdByKey(kDefaultUserBlockKey)) PostMessage(WM_COMMAND, nID, 0);
        return;
    case VK_F7: bSwitch = SwapIndexMarket(); break;
    case VK_F12:
        if (g_F12Command) PostMessage(WM_COMMAND, g_F12Command, 0);
        return;
    default: CFrameWnd::OnKeyDown(nChar, nRepCnt, nFlags); return;
    }
    if (bSwitch) SwitchPage();
}

void CMainFrame::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_RETURN: return;
    case VK_TAB:
        if (m_TradeBar.GetSafeHwnd() && m_TradeBar.IsWindowVisible()) m_TradeBar.RestoreFocus();
        break;
    case VK_ESCAPE:
    case ' ': break;
    default: TypeIntoCodeLookup(nChar); break;
    }
    CFrameWnd::OnChar(nChar, nRepCnt, nFlags);
}

// The first character opens the wizard and goes to its line at once, as do the keys typed after
// it that still come this way (the window system hands the line the keyboard after us): each key
// reaches the line as it is handled, so the keys the window system already gives the line itself
// come after it, in the order typed. (A message posted here would wait behind them.)
void CMainFrame::TypeIntoCodeLookup(UINT nChar) {
    if (!m_CodeLookup.GetInputWnd()) return;
    // A line that is not shown is opened (and emptied) first, wherever the focus was left.
    if (::GetFocus() != m_CodeLookup.GetInputWnd() || !m_CodeLookup.IsWindowVisible()) ShowCodeLookup(5);
    PassKeyToCodeLookup(WM_CHAR, nChar);
}

// Enter, Esc and the arrows typed right after a code are the wizard's as its characters are.
bool CMainFrame::PassKeyToCodeLookup(UINT message, UINT nKey) {
    const HWND hInput = m_CodeLookup.GetInputWnd();
    if (!hInput || ::GetFocus() != hInput || !m_CodeLookup.IsWindowVisible()) return false;
    // Through the popup's own handling of keys, as the line's own keys go.
    PassKeyNow(hInput, MSG {hInput, message, nKey, kKeyFromPage, GetTickCount(), {}});
    return true;
}

// ---- Enter ----------------------------------------------------------------------------------

int CMainFrame::PrepareInstrumentPage() {
    // 1.
    PageDescriptor* pd = GetActivePageDescriptor();
    const int index = TableIndexOf(g_pCurInstrument);
    if (!pd || index < 0) return 0;
    // 2.
    const PageDescriptor D = *pd;
    m_PendingPage = D;
    m_PendingPage.code.key = g_pCurInstrument->key;
    m_PendingPage.code.index = (int16_t)index;
    int k = g_CurInstrumentKind;
    int result = 0;
    // 3. and 4.
    if (k > 100) {
        k -= 100;
    } else if (D.pageId == 2) {
        m_PendingPage.pageId = 114;
        m_PendingPage.subId = 0x8500;
        if (k > 2 && k < 15) m_PendingPage.code.selector = (BYTE)(k - 2);
        result = 1;
    }
    if (!result) {
        if (IsInstrumentPage(&D) && k <= 3) {
            // 5. The page stays; only the instrument changes.
            result = 1;
        } else if (k == 1) {
            // 6. A stock or an index.
            m_PendingPage.subId = 0;
            const InstrumentKey& key = g_pCurInstrument->key;
            if (IsIndexKey(key)) {
                if (g_AnalysisPeriod > 1) {
                    m_PendingPage.pageId = 611;
                    m_PendingPage.subId = (BYTE)g_AnalysisPeriod;
                } else {
                    m_PendingPage.pageId = (key.market & 0xF0) == 0x10 ? 21 : 34;
                }
            } else {
                m_PendingPage.pageId = g_AnalysisPeriod == 0 ? 0x8060 : g_AnalysisPeriod == 1 ? 96 : 99;
                if (m_PendingPage.pageId == 96) m_PendingPage.subId |= 0x30;
            }
            result = 1;
        } else if (k == 2) {
            m_PendingPage.subId = 0;
            if (g_AnalysisPeriod == 0) {
                m_PendingPage.pageId = 0x8060;
                m_PendingPage.subId = 0x30;
            } else if (g_AnalysisPeriod == 1) {
                m_PendingPage.pageId = 96;
                m_PendingPage.subId = 0x30;
            } else {
                m_PendingPage.pageId = 0x8063;
            }
            result = 1;
        } else if (k >= 4) {
            m_PendingPage.pageId = 0x8063;
            m_PendingPage.subId = 12 | ((uint32_t)(BYTE)(k - 3) << 8);
            result = 1;
        }
    }
    // 7.
    g_CurInstrumentKind = 0;
    ClearTypedCode();
    return result;
}

namespace {

// A stock chosen while the composite page shows a stock is shown by that page itself. The page
// is asked only when it is the active view: page 96 may be another view.
bool HandCodeToCompositePage(CBasePageView* pActive, const PageDescriptor& next) {
    auto* pPage = DYNAMIC_DOWNCAST(CStockAnalisysPageView, pActive);
    if (!pPage || next.pageId != 96 || pPage->m_Page.pageId != 96) return false;
    if (!IsStockKey(&pPage->m_Page.code.key) || !IsStockKey(&next.code.key) || (next.code.key.market & 0x0F) == 0)
        return false;
    return pPage->ChangeCode(next.code.key);
}

}  // namespace

// Enter: the chosen instrument's page; with window linkage a quote list leaves it to the linked
// chart panes and stays where it is.
void CMainFrame::OnEnterKey() {
    const int bPrepared = PrepareInstrumentPage();
    CBasePageView* pList = nullptr;
    GetActivePageDescriptor(&pList);
    // Only a page that was prepared just now carries an instrument the charts may take.
    if (bPrepared && g_WindowLink && !g_PaneMaximized && pList && pList->IsKindOf(RUNTIME_CLASS(CReportPageView))) {
        const CodeItem chosen = m_PendingPage.code;
        const HWND hList = pList->GetSafeHwnd();
        bool bLinked = false;
        for (HWND h : PageViewHandles(m_pPageDoc)) {
            CBasePageView* pView = h == hList ? nullptr : PageViewFromHandle(h);
            if (!pView || !IsLinkedChartView(pView)) continue;
            bLinked = true;
            SetActiveView(pView);
            if (pView->m_Page.flags & PAGE_NOT_LINKED) continue;
            m_PendingPage = pView->m_Page;
            m_PendingPage.code.key = chosen.key;
            m_PendingPage.code.index = chosen.index;
            g_KeepChartPeriod = 1;
            SwitchPage();
        }
        if (bLinked) {
            if (CBasePageView* pBack = PageViewFromHandle(hList)) SetActiveView(pBack);
            return;
        }
    }
    if (bPrepared && !HandCodeToCompositePage(pList, m_PendingPage)) SwitchPage();
}

// ---- PageUp and PageDown ----------------------------------------------------------------------

int CMainFrame::StepCarriedList(int nStep) {
    CBasePageView* pView = nullptr;
    PageDescriptor* pd = GetActivePageDescriptor(&pView);
    if (!pd || !IsInstrumentPage(pd) || !pView->m_pSplitWnd) return 0;
    PaneState* pState = pView->m_pSplitWnd->GetPaneState();
    if (!pState || !pState->m_pCarried || pState->m_nCarried <= 0) return 0;
    int pos = pState->m_nCarriedPos + nStep;
    if (pos < 0) pos = pState->m_nCarried - 1;
    else if (pos >= pState->m_nCarried) pos = 0;
    m_PendingPage = *pd;
    m_PendingPage.code.key = pState->m_pCarried[pos].key;
    m_PendingPage.code.index = pState->m_pCarried[pos].index;
    g_KeepChartPeriod = 1;
    pState->m_nCarriedPos = pos;
    return 1;
}

// ---- Home and End -----------------------------------------------------------------------------

int CMainFrame::StepIndexPage(int nStep) {
    PageDescriptor* pd = GetActivePageDescriptor();
    if (!pd) return 0;
    const PageDescriptor D = *pd;
    if (D.pageId >= 16 && D.pageId <= 39) {
        const int first = (D.code.key.market & 0xF0) == 0x20 ? 33 : 20;
        const int last = first + 3;
        if (D.pageId < first || D.pageId > last) return 0;
        int page = D.pageId + nStep;
        if (page > last) page = first;
        if (page < first) return 0;
        m_PendingPage = D;
        m_PendingPage.pageId = (uint16_t)page;
        return 1;
    }
    if (D.pageId == 272) {
        const int count = (int)sizeof kRankingKinds;
        int i = 0;
        while (i < count && kRankingKinds[i] != (BYTE)D.subId) ++i;
        if (i == count) return 0;
        i = (i + nStep + count) % count;
        m_PendingPage = D;
        m_PendingPage.subId = WithLowByte(D.subId, kRankingKinds[i]);
        return 1;
    }
    return 0;
}

int CMainFrame::NextIndexPage() { return StepIndexPage(1); }
int CMainFrame::PrevIndexPage() { return StepIndexPage(-1); }

void CMainFrame::OnNextIndexPage() {
    if (NextIndexPage()) SwitchPage();
}

// ---- The function keys --------------------------------------------------------------------------

// F1 and F2: the deal tables of the instrument (big deals of an index page, ticks or prices of
// an instrument page).
int CMainFrame::OpenTradeTable(bool bDeals) {
    PageDescriptor* pd = GetActivePageDescriptor();
    if (!pd) return 0;
    const int id = pd->pageId;
    const int bigDeals = bDeals ? 48 : 49;
    const int ticks = bDeals ? 97 : 98;
    int page = 0;
    if ((id >= 16 && id <= 23) || (id >= 29 && id <= 36) || id == 39 || id == (bDeals ? 49 : 48) || (bDeals && id == 611)) {
        page = bigDeals;
    } else if (id == 96 || id == 99 || id == (bDeals ? 98 : 97)) {
        page = ticks;
    } else if (id == 114 && g_CurInstrumentKind == 4 && g_pCurInstrument) {
        const int index = TableIndexOf(g_pCurInstrument);
        if (index < 0) return 0;
        g_CurInstrumentKind = 0;
        m_PendingPage = *pd;
        m_PendingPage.code.key = g_pCurInstrument->key;
        m_PendingPage.code.index = (int16_t)index;
        m_PendingPage.pageId = (uint16_t)(IsIndexKey(g_pCurInstrument->key) ? bigDeals : ticks);
        return 1;
    } else {
        return 0;
    }
    m_PendingPage = *pd;
    m_PendingPage.pageId = (uint16_t)page;
    return 1;
}

int CMainFrame::OpenDealTable() { return OpenTradeTable(true); }
int CMainFrame::OpenPriceTable() { return OpenTradeTable(false); }

int CMainFrame::ToggleChartPage() {
    PageDescriptor* pd = GetActivePageDescriptor();
    if (!pd) return 0;
    const PageDescriptor D = *pd;
    const bool bStock = IsStockKey(D.code.key);
    PageDescriptor next = D;
    if (D.pageId >= 16 && D.pageId <= 39) {
        next.pageId = 611;
        next.subId = (D.subId & 0xFF00FF00u) | 0x0C;
    } else if (D.pageId == 96) {
        next.pageId = bStock ? 99 : 0x8063;
        next.subId = bStock ? 12 : (D.subId & 0xFFFF0000u) | 12;
    } else if (D.pageId == 99) {
        next.pageId = 96;
        next.subId = 0x30;
    } else if (D.pageId == 611) {
        const int page = IndexPageOf(&next);
        if (page <= 0) return 0;
        next.pageId = (uint16_t)page;
        next.subId = 0x30;
    } else if (D.pageId == 0x8060) {
        next.pageId = bStock ? 99 : 0x8063;
        next.subId = 12;
    } else if (D.pageId == 0x8063 && !(D.subId & 0xFF00)) {
        next.pageId = 96;
        next.subId = 0x30;
    } else {
        return 0;
    }
    m_PendingPage = next;
    return 1;
}

int CMainFrame::SwapIndexMarket() {
    PageDescriptor* pd = GetActivePageDescriptor();
    if (!pd) return 0;
    int page = pd->pageId;
    if (page >= 16 && page <= 23) page += 13;
    else if (page >= 29 && page <= 36) page -= 13;
    else return 0;
    InstrumentRecord* pIndex = GetIndexRecordForPage(page);
    if (!pIndex) return 0;
    m_PendingPage = *pd;
    m_PendingPage.pageId = (uint16_t)page;
    m_PendingPage.code.key = pIndex->key;
    m_PendingPage.code.index = (int16_t)TableIndexOf(pIndex);
    return 1;
}

// ---- Related pages asked for by a page view -------------------------------------------------------

LRESULT CMainFrame::OnSwitchRelatedPage(WPARAM, LPARAM lParam) {
    PageDescriptor* pd = GetActivePageDescriptor();
    if (!pd) return 0;
    const UINT nCommand = (UINT)lParam;
    PageDescriptor next = *pd;
    const InstrumentKey key = next.code.key;
    const bool bIndex = IsIndexKey(key);
    if (nCommand == kMinuteCommand) {
        if (bIndex) {
            const int page = IndexPageOf(&next);
            if (page <= 0) return 0;
            next.pageId = (uint16_t)page;
            next.subId = 0x30;
        } else {
            next.pageId = 96;
            next.subId = (pd->subId & 0xFF00FF00u) | 0x30;
        }
    } else if (nCommand == ID_TOGGLE_SMALL_CHART) {
        // From the multi-day intraday page to the one-day composite page of the instrument.
        if (pd->pageId != 96) return 0;
        next.flags |= PAGE_COMPOSITE;
        next.subId = WithLowByte(pd->subId, MINUTE_LAYOUT_PLAIN);
    } else if (nCommand == kTickCommand) {
        if (bIndex) return 0;
        next.pageId = 0x8060;
        next.subId = (pd->subId & 0xFF00FF00u) | 0x30;
    } else {
        next.pageId = bIndex ? 611 : IsStockKey(key) ? 99 : 0x8063;
        next.subId = WithLowByte(pd->subId, (BYTE)(nCommand + 0x2F));
    }
    m_PendingPage = next;
    SwitchPage();
    return 0;
}
