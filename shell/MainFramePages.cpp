// The frame's pages: switching the active pane to a page, the page history's Back, the list
// carried from a quote list into chart pages, the index shortcuts, and the walks over every
// page view (formula changes, refresh after a reconnect). The layout's root is made here too.
#include <cstring>
#include <vector>

#include "analysis/TechAnalisysPageView.h"
#include "market/ChartData.h"
#include "market/InstrumentLookup.h"
#include "pages/ReportPageView.h"
#include "platform/afx/DocTemplate.h"
#include "platform/afx/Document.h"
#include "shell/BlankView.h"
#include "shell/CarePanes.h"
#include "shell/MainFrame.h"
#include "shell/PageViewClasses.h"
#include "shell/PageViewList.h"

namespace {

// Replaces the page in the active pane and keeps what is needed to return to it. Commands fill
// m_PendingPage and call SwitchPage, which moves lists between the old view, the pane's state and
// the new view. ReplaceView records the history and swaps the windows, after which the new view
// gets its descriptor and then its initial update, in that order. GoBack takes the same path with
// m_bGoingBack set, which stops a new history entry and restores the list. Walks over the views go
// by window handle.
struct IndexShortcut {
    UINT nCommand;
    int nPageId;
};
const IndexShortcut kIndexShortcuts[] = {
    {32777, 16}, {32781, 17}, {32782, 18}, {32780, 19}, {32779, 20}, {32773, 21}, {32774, 22}, {32775, 23},
    {32802, 29}, {32807, 30}, {32808, 31}, {32806, 32}, {32805, 33}, {32809, 34}, {32810, 35}, {32811, 36},
    {32895, 47},
};

// The contract a care pane watches.
const CodeItem* CarePaneCode(int nRow) { return &g_CarePanes[nRow].item; }

// Compares the raw bytes of the whole key, so two keys with the same code but different bytes
// after it count as different.
bool SameKey(const InstrumentKey& a, const InstrumentKey& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Collects handles, not pointers, so that a walk can go on when a callback destroys or replaces a
// view. Each handle is checked again through PageViewFromHandle just before use.
std::vector<HWND> PageViewHandles(CDocument* pDoc) {
    std::vector<HWND> handles;
    if (!pDoc) return handles;
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
        CView* pView = pDoc->GetNextView(pos);
        if (pView && pView->IsKindOf(RUNTIME_CLASS(CBasePageView))) handles.push_back(pView->GetSafeHwnd());
    }
    return handles;
}

// FromHandlePermanent returns only objects already attached to a window and makes no temporary
// wrapper. The result is null for a destroyed window or another class.
CBasePageView* PageViewFromHandle(HWND h) {
    return ::IsWindow(h) ? DYNAMIC_DOWNCAST(CBasePageView, CWnd::FromHandlePermanent(h)) : nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    m_pRootSplitter = std::make_unique<CVmSplitWnd>();
    if (!m_pRootSplitter->AttachRoot(this, SPLIT_MAX_PANES, SPLIT_MAX_PANES, pContext, SPLIT_STYLE,
                                     AFX_IDW_PANE_FIRST)) {
        m_pRootSplitter.reset();
        return FALSE;
    }
    CRect client;
    GetClientRect(client);
    m_pRootSplitter->MoveWindow(client);
    m_pPlaceholderView = nullptr;
    return TRUE;
}

// Null means the page in m_PendingPage. The result is 0 when there is no active page view with a
// pane state, no class for the page or no new view. It is 1 after a switch, even one that ended on
// the blank page.
int CMainFrame::SwitchPage(PageDescriptor* pd) {
    // 1.
    if (!pd) pd = &m_PendingPage;
    auto* pOld = DYNAMIC_DOWNCAST(CBasePageView, GetActiveView());
    CVmSplitWnd* pLeaf = pOld ? pOld->m_pSplitWnd : nullptr;
    PaneState* pState = pLeaf ? pLeaf->GetPaneState() : nullptr;
    if (!pState) return 0;

    if (IsInstrumentPage(pd)) {
        // 2.
        if (!IsInstrumentPage(&pOld->m_Page) || !SameKey(pOld->m_Page.code.key, pd->code.key)) g_DblClkToggle = 0;
        NormalizePageId(pd);
        auto* pReport = DYNAMIC_DOWNCAST(CReportPageView, pOld);
        if (IsListPage(&pOld->m_Page) && pReport) {
            // The lists are moved, not copied, because the report view is about to be destroyed.
            // Each count is zeroed along with its pointer, so the view never has a count without a
            // list.
            pState->FreeCarriedList();
            pState->m_pCarried = std::move(pReport->m_pCodeList);
            pState->m_nCarried = pReport->m_nCodeCount;
            pReport->m_nCodeCount = 0;
            pState->m_nListState = pReport->m_nListState;
            pState->m_pAux = std::move(pReport->m_pAuxList);
            pState->m_nAux = pReport->m_nAuxCount;
            pReport->m_nAuxCount = 0;
            // Finds where the chosen instrument stands in the carried list. The first match
            // counts, so a code listed at 2 and again at 7 gives position 2.
            for (int i = 0; i < pState->m_nCarried; ++i) {
                if (SameKey(pState->m_pCarried[i].key, pd->code.key)) {
                    pState->m_nCarriedPos = i;
                    break;
                }
            }
        }
    } else if (!m_bGoingBack && IsInstrumentPage(&pOld->m_Page)) {
        // 3. Leaving the instrument pages other than by Back drops the carried list.
        pState->FreeCarriedList();
    }

    // 4.
    const CRuntimeClass* pClass = PageIdToViewClass(pd);
    if (!pClass) return 0;
    // The descriptor may belong to the old view, which goes now.
    const PageDescriptor page = *pd;

    // 5.
    CCreateContext context;
    context.m_pNewViewClass = pClass;
    context.m_pCurrentDoc = pOld->GetDocument();
    if (context.m_pCurrentDoc) context.m_pNewDocTemplate = context.m_pCurrentDoc->GetDocTemplate();
    // A successful replacement destroys the old view, so from here on only the copied descriptor,
    // the pane state and pNew may be used, not pOld or pd.
    auto* pNew = DYNAMIC_DOWNCAST(CBasePageView, ReplaceView(pOld, &context));
    if (!pNew) return 0;

    // 6.
    SetActiveView(pNew);
    // The view needs its descriptor before OnInitialUpdate, which is why ReplaceView holds the
    // initial update back.
    pNew->SetPageDescriptor(&page);

    // 7. Back to a list: it gets its place and its list again.
    auto* pReport = DYNAMIC_DOWNCAST(CReportPageView, pNew);
    auto* pRanking = page.pageId == 272 && page.subId != 330 ? DYNAMIC_DOWNCAST(CSpecialReportPageView, pNew) : nullptr;
    if (m_bGoingBack) {
        if (page.pageId == 114 && pReport) {
            // The list position and the list itself go in before the initial update. The selected
            // row has to wait until after it, because it is checked against the number of visible
            // rows.
            pReport->m_nListPos = pState->m_nSavedListPos;
            if (pState->m_pCarried) {
                pReport->m_pCodeList = std::move(pState->m_pCarried);
                pReport->m_nCodeCount = pState->m_nCarried;
                pState->m_nCarried = 0;
            } else {
                // 0xFF read as a signed byte is -1, so the "> 0" test after the initial update
                // fails and the view keeps its own list state.
                pState->m_nListState = 0xFF;
            }
            if (pState->m_pAux) {
                pReport->m_pAuxList = std::move(pState->m_pAux);
                pReport->m_nAuxCount = pState->m_nAux;
                pState->m_nAux = 0;
            }
        } else if (pRanking) {
            pRanking->m_nListPos = pState->m_nSavedListPos;
        }
    }

    // 8.
    pNew->OnInitialUpdate();

    // 9.
    if (pNew->m_bPageFailed && m_pPageDoc) {
        // The failure flag is read after the initial update. The blank page then takes the same
        // pane, and the rest of the setup is skipped.
        if (CBasePageView* pBlank = ReplaceByBlankPage(pNew)) SetActiveView(pBlank);
        return 1;
    }

    // 10.
    if (m_bGoingBack) {
        if (page.pageId == 114 && pReport) {
            if ((int8_t)pState->m_nListState > 0) pReport->m_nListState = pState->m_nListState;
            if (pState->m_nSavedRow < pReport->GetVisibleRowCount()) pReport->SetSelectedRow(pState->m_nSavedRow);
        } else if (pRanking && pState->m_nSavedRow < pRanking->GetVisibleRowCount()) {
            pRanking->SetSelectedRow(pState->m_nSavedRow);
        }
    }
    pNew->ApplyGridLines(FALSE);
    // Posted, not sent, so the view handles it after this switch has returned to the message loop.
    pNew->PostMessage(WM_QUOTES_UPDATED, 0, 1);
    return 1;
}

// Pushes the old page onto the history, unless going back, and puts the new view into the same
// pane. On failure it returns null with the history restored.
CView* CMainFrame::ReplaceView(CView* pOld, CCreateContext* pContext) {
    auto* pOldPage = DYNAMIC_DOWNCAST(CBasePageView, pOld);
    CVmSplitWnd* pLeaf = pOldPage ? pOldPage->m_pSplitWnd : nullptr;
    if (!pLeaf) return nullptr;
    // Kept to take the push back when the new view cannot be made: the old page stays.
    PaneState* pState = pLeaf->GetPaneState();
    std::unique_ptr<PaneState> pSaved;
    if (pState) {
        // Only the history, its count and the saved list position and row are kept. If SetPvInfo
        // comes to change another field, that field must be saved and restored here as well.
        pSaved = std::make_unique<PaneState>();
        std::memcpy(pSaved->m_History, pState->m_History, sizeof pState->m_History);
        pSaved->m_nCntPvInfo = pState->m_nCntPvInfo;
        pSaved->m_nSavedListPos = pState->m_nSavedListPos;
        pSaved->m_nSavedRow = pState->m_nSavedRow;
    }
    if (!m_bGoingBack) SetPvInfo(pOldPage);

    // The callers run the new view's initial update once it has its descriptor.
    const BYTE bDefer = g_DeferInitialUpdate;
    // The former value is put back afterwards instead of 0, so a deferral already in force further
    // out survives.
    g_DeferInitialUpdate = 1;
    CView* pNew = pLeaf->ReplaceView(pOld, 0, 0, pContext);
    g_DeferInitialUpdate = bDefer;

    if (!pNew) {
        if (pState && pSaved) {
            std::memcpy(pState->m_History, pSaved->m_History, sizeof pState->m_History);
            pState->m_nCntPvInfo = pSaved->m_nCntPvInfo;
            pState->m_nSavedListPos = pSaved->m_nSavedListPos;
            pState->m_nSavedRow = pSaved->m_nSavedRow;
        }
        return nullptr;
    }
    // SwitchPage and GoBack reach the pane through this pointer. Without it the next switch from
    // this page would return 0 and do nothing.
    if (auto* pNewPage = DYNAMIC_DOWNCAST(CBasePageView, pNew)) pNewPage->m_pSplitWnd = pLeaf;
    return pNew;
}

// A page whose instrument does not exist gives way to the blank page.
CBasePageView* CMainFrame::ReplaceByBlankPage(CBasePageView* pFailed) {
    // Overwrites the pending page, so a descriptor the caller still needs must be copied first, as
    // SwitchPage does. Making the blank view active is also left to the caller.
    std::memset(&m_PendingPage, 0, sizeof m_PendingPage);
    m_PendingPage.pageId = 2;
    CCreateContext blank;
    blank.m_pNewViewClass = RUNTIME_CLASS(CBlankView);
    blank.m_pCurrentDoc = m_pPageDoc;
    blank.m_pNewDocTemplate = m_pPageDoc ? m_pPageDoc->GetDocTemplate() : nullptr;
    auto* pBlank = DYNAMIC_DOWNCAST(CBasePageView, ReplaceView(pFailed, &blank));
    if (!pBlank) return nullptr;
    pBlank->SetPageDescriptor(&m_PendingPage);
    pBlank->OnInitialUpdate();
    return pBlank;
}

int CMainFrame::GoBack() {
    // Esc first takes back a code typed in the keyboard wizard.
    if (m_nTypedCodeLength > 0) {
        ClearTypedCode();
        return 0;
    }
    auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetActiveView());
    PaneState* pState = pView && pView->m_pSplitWnd ? pView->m_pSplitWnd->GetPaneState() : nullptr;
    if (PageDescriptor* pd = PopPvInfo(pState)) {
        // Set only around the switch. It keeps the page being left out of the history and lets the
        // list page take back its list, position and row.
        m_bGoingBack = 1;
        SwitchPage(pd);
        m_bGoingBack = 0;
    }
    return 0;
}

void CMainFrame::ForEachPageView(const std::function<void(CBasePageView*)>& fn) {
    for (HWND h : PageViewHandles(m_pPageDoc)) {
        if (CBasePageView* pView = PageViewFromHandle(h)) fn(pView);
    }
}

void CMainFrame::BroadcastToViews(const char* pszFormula) {
    // Every page view hears of it, wherever other views stand in the document's list.
    ForEachPageView([pszFormula](CBasePageView* pView) { pView->OnFormulaChanged(pszFormula); });
}

// Asks for the care panes and subscribed contracts first, then lets each page request its own
// data. Chart pages have their request state reset beforehand, so a request from before does not
// count as still open.
void CMainFrame::RefreshAllViews() {
    RequestCareQuotes(0);
    for (HWND h : PageViewHandles(m_pPageDoc)) {
        CBasePageView* pView = PageViewFromHandle(h);
        if (!pView) continue;
        if (auto* pChart = DYNAMIC_DOWNCAST(CTechAnalisysPageView, pView)) {
            pChart->m_nRequestState = 1;
            pChart->m_bRequesting = 0;
        }
        pView->RequestData();
    }
}

// Does not switch when the page id has no index record.
void CMainFrame::OpenIndexPage(int nPageId) {
    m_PendingPage.pageId = (uint16_t)nPageId;
    InstrumentRecord* pIndex = GetIndexRecordForPage(nPageId);
    if (!pIndex) return;
    std::memcpy(&m_PendingPage.code.key, &pIndex->key, sizeof pIndex->key);
    SwitchPage();
}

void CMainFrame::OnIndexShortcut(UINT nID) {
    for (const IndexShortcut& s : kIndexShortcuts) {
        if (s.nCommand == nID) {
            OpenIndexPage(s.nPageId);
            return;
        }
    }
}

void CMainFrame::OnBigOrderDetail() {
    m_PendingPage.pageId = 64;
    m_PendingPage.subId = 0;
    SwitchPage();
}

// The row is 0 to 2 while a care pane's menu choice is pending and goes back to -1 once used, so a
// choice applies once. Command 35301 fills the first contract of the spread setup; other ids fill
// the second.
void CMainFrame::SelectSpreadContract(UINT nID) {
    if (m_nCarePaneMenuRow < 0 || m_nCarePaneMenuRow > 2) return;
    const CodeItem* pCode = CarePaneCode(m_nCarePaneMenuRow);
    if (!pCode) return;
    const int offset = nID == 35301 ? SPREAD_CONTRACT_A : SPREAD_CONTRACT_B;
    std::memcpy(g_SpreadAnalysisSetup + offset, pCode, sizeof *pCode);
    m_nCarePaneMenuRow = -1;
}
