// The layout splitter: creating leaves and nodes, pane ids, replacing a pane's view and the
// repaint of the active-pane border.
#include "app/VmSplitWnd.h"

#include <set>

#include "framework/BasePageView.h"
#include "platform/afx/Document.h"
#include "platform/afx/View.h"

CCreateContext g_DefaultContext;
BYTE g_DeferInitialUpdate = 0;
WORD g_PaneIdCounter = 16;

IMPLEMENT_DYNCREATE(CVmSplitWnd, CSplitterWnd)

namespace {

constexpr WORD kFirstPaneId = 16;
// A pane's view is moved here while its successor is made in its place.
constexpr UINT kSparePaneId = AFX_IDW_PANE_LAST;

// Pane ids held by live leaves: after the counter wraps, a long-lived pane keeps its id and
// a new pane must not get it too.
std::set<WORD>& LivePaneIds() {
    static std::set<WORD> ids;
    return ids;
}

void AdvancePaneIdCounter() {
    g_PaneIdCounter = g_PaneIdCounter == 0xFFFF ? kFirstPaneId : (WORD)(g_PaneIdCounter + 1);
}

}  // namespace

CVmSplitWnd::CVmSplitWnd() {
    m_cxSplitter = m_cySplitter = 5;
    m_cxSplitterGap = m_cySplitterGap = 5;
}

CVmSplitWnd::~CVmSplitWnd() {
    // The window goes first, while the children's objects still handle their destruction.
    if (GetSafeHwnd()) DestroyWindow();
    m_Children.clear();
    if (m_nPaneId) LivePaneIds().erase(m_nPaneId);
}

void CVmSplitWnd::TakePaneId() {
    auto& live = LivePaneIds();
    if (g_PaneIdCounter < kFirstPaneId) g_PaneIdCounter = kFirstPaneId;
    // There are far fewer panes than ids, so a free one is always found.
    while (live.count(g_PaneIdCounter)) AdvancePaneIdCounter();
    m_nPaneId = g_PaneIdCounter;
    live.insert(m_nPaneId);
    AdvancePaneIdCounter();
}

BOOL CVmSplitWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                             CCreateContext* pContext) {
    if (!pContext) pContext = &g_DefaultContext;
    if (!pViewClass) pViewClass = pContext->m_pNewViewClass;
    if (!CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pContext)) return FALSE;
    auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetPane(row, col));
    if (pView) {
        pView->m_pSplitWnd = this;
        if (!g_DeferInitialUpdate) pView->OnInitialUpdate();
    }
    return TRUE;
}

BOOL CVmSplitWnd::CreatePane(CWnd* pParent, int nMaxRows, int nMaxCols, int nRows, int nCols,
                             CCreateContext* pContext, DWORD dwStyle, UINT nID, BOOL bLeaf) {
    if (GetSafeHwnd() || nRows < 1 || nCols < 1 || nRows > nMaxRows || nCols > nMaxCols) return FALSE;
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    m_nRows = nRows;
    m_nCols = nCols;
    m_bLeaf = bLeaf ? 1 : 0;
    if (!CreateCommon(pParent, CSize(0, 0), dwStyle, nID)) return FALSE;
    if (!m_bLeaf) return TRUE;
    TakePaneId();
    if (!CreateView(0, 0, nullptr, CSize(0, 0), pContext)) {
        DestroyWindow();
        return FALSE;
    }
    m_pPaneState = std::make_unique<PaneState>();
    return TRUE;
}

BOOL CVmSplitWnd::CreateNode(CWnd* pParent, int nMaxRows, int nMaxCols, CCreateContext* pContext, DWORD dwStyle,
                             UINT nID, int nRows, int nCols) {
    return CreatePane(pParent, nMaxRows, nMaxCols, nRows, nCols, pContext, dwStyle, nID, FALSE);
}

BOOL CVmSplitWnd::AttachRoot(CWnd* pParent, int nMaxRows, int nMaxCols, CCreateContext* pContext, DWORD dwStyle,
                             UINT nID, std::unique_ptr<CVmSplitWnd> pAdopt) {
    if (!CreateNode(pParent, nMaxRows, nMaxCols, pContext, dwStyle, nID, 1, 1)) return FALSE;
    if (!pAdopt) {
        if (pContext) g_DefaultContext = *pContext;
        g_DefaultContext.m_pLastView = nullptr;  // gone long before the context is used again
        pAdopt = std::make_unique<CVmSplitWnd>();
        if (!pAdopt->CreatePane(this, nMaxRows, nMaxCols, 1, 1, pContext, dwStyle, AFX_IDW_PANE_FIRST, TRUE))
            return FALSE;
    } else {
        pAdopt->SetParent(this);
        pAdopt->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    }
    m_Children.push_back(std::move(pAdopt));
    RecalcLayout();
    return TRUE;
}

CView* CVmSplitWnd::ReplaceView(CView* pOld, int row, int col, CCreateContext* pContext) {
    if (!pOld || !pOld->GetSafeHwnd()) return nullptr;
    CRect rect;
    pOld->GetWindowRect(rect);
    CCreateContext context;
    BOOL bSendInitialUpdate = FALSE;
    if (!pContext) {
        CFrameWnd* pFrame = GetParentFrame();
        CView* pActive = pFrame ? pFrame->GetActiveView() : nullptr;
        context.m_pNewViewClass = g_DefaultContext.m_pNewViewClass;
        context.m_pCurrentDoc = pActive ? pActive->GetDocument() : g_DefaultContext.m_pCurrentDoc;
        if (context.m_pCurrentDoc) context.m_pNewDocTemplate = context.m_pCurrentDoc->GetDocTemplate();
        context.m_pLastView = pActive;
        pContext = &context;
        bSendInitialUpdate = TRUE;
    }
    // The new view is made while the old one still stands aside, so that a view that cannot
    // be made leaves the old page in its pane instead of an empty one.
    const int nPaneId = IdFromRowCol(row, col);
    pOld->SetDlgCtrlID(kSparePaneId);
    if (!CreateView(row, col, pContext->m_pNewViewClass, rect.Size(), pContext)) {
        pOld->SetDlgCtrlID(nPaneId);
        return nullptr;
    }
    auto* pNew = DYNAMIC_DOWNCAST(CView, GetPane(row, col));
    // The document stays, whatever views it has left for a moment.
    if (CDocument* pDoc = pOld->GetDocument()) {
        const BOOL bAutoDelete = pDoc->m_bAutoDelete;
        pDoc->m_bAutoDelete = FALSE;
        pDoc->RemoveView(pOld);
        pDoc->m_bAutoDelete = bAutoDelete;
    }
    pOld->DestroyWindow();  // a view deletes itself
    if (pNew && bSendInitialUpdate) pNew->SendMessage(WM_INITIALUPDATE);
    RecalcLayout();
    return pNew;
}

void CVmSplitWnd::RecalcTree() {
    for (auto& child : m_Children) child->RecalcTree();
    if (!GetSafeHwnd()) return;
    CRect inside;
    GetInsideRect(inside);
    DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

CVmSplitWnd* CVmSplitWnd::GetChild(int nIndex) const {
    return nIndex >= 0 && nIndex < (int)m_Children.size() ? m_Children[nIndex].get() : nullptr;
}

int CVmSplitWnd::GetChildIndex(const CWnd* pChild) const {
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (m_Children[i].get() == pChild) return (int)i;
    }
    return -1;
}

CView* CVmSplitWnd::GetLeafView() const {
    return DYNAMIC_DOWNCAST(CView, GetPane(0, 0));
}
