// The layout splitter: creating leaves and nodes, pane ids, replacing a pane's view, the
// active-pane border, splitting by the edge boxes, deleting by dragging a bar to the edge,
// collapsing single-child nodes, and the tree in screen files.
#include "shell/VmSplitWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "analysis/TechAnalisysPageView.h"
#include "framework/BasePageView.h"
#include "market/AppMessages.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "platform/afx/App.h"
#include "platform/afx/Document.h"
#include "platform/afx/View.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Cursor.h"
#include "shell/BlankView.h"
#include "shell/MainFrame.h"
#include "shell/PageViewClasses.h"
#include "shell/ScreenFile.h"

// Used wherever a caller passes no context. AttachRoot copies the first root's context here, so
// panes made by later splits get the same view class and document.
CCreateContext g_DefaultContext;
// While this is nonzero, CreateView leaves out the first update of new page views.
BYTE g_DeferInitialUpdate = 0;
// The next id to try, from 16 to 65535. TakePaneId skips the ids still in use; an m_nPaneId of 0
// marks a splitter without an id.
WORD g_PaneIdCounter = 16;
CString g_ScreenFileName;

IMPLEMENT_DYNCREATE(CVmSplitWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CVmSplitWnd, CSplitterWnd)
    ON_MESSAGE(WM_SPLIT_COLLAPSE, &CVmSplitWnd::OnSplitCollapse)
END_MESSAGE_MAP()

namespace {

constexpr WORD kFirstPaneId = 16;
constexpr int kPageFontBase = 0x10000;  // + pane id: the pane's own page font
constexpr int kSplitBoxDepth = 4;       // the strip after the last row or column that splits
constexpr int kSplitEdgeReach = 5;      // how near the layout's edge that strip must lie
// A pane's view is moved here while its successor is made in its place.
constexpr UINT kSparePaneId = AFX_IDW_PANE_LAST;

// Pane ids held by live leaves: after the counter wraps, a long-lived pane keeps its id and
// a new pane must not get it too.
std::set<WORD>& LivePaneIds() {
    static std::set<WORD> ids;
    return ids;
}

// 65535 is followed by 16, so 0 to 15 are not handed out.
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
    // Frees the id for reuse, also when CreatePane failed after taking it.
    if (m_nPaneId) LivePaneIds().erase(m_nPaneId);
}

// With the counter at 20 and panes 20 and 21 alive, the new pane gets 22 and the counter stops at
// 23.
void CVmSplitWnd::TakePaneId() {
    auto& live = LivePaneIds();
    if (g_PaneIdCounter < kFirstPaneId) g_PaneIdCounter = kFirstPaneId;
    // There are far fewer panes than ids, so a free one is always found.
    while (live.count(g_PaneIdCounter)) AdvancePaneIdCounter();
    m_nPaneId = g_PaneIdCounter;
    live.insert(m_nPaneId);
    AdvancePaneIdCounter();
}

// Fills in a missing context or class from the default, then lets the base class make the window.
// The view gets its back pointer before OnInitialUpdate runs, so it can already reach its splitter
// there. A view that is no CBasePageView gets neither.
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

// Makes either a leaf, which holds one view and a pane id, or a bare node, whose children the
// caller must add to match its rows and columns. A splitter that already has a window is refused,
// as are counts below 1 or above the limits.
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
    // The id is taken before the view is made, so it is already there while the view is created
    // and gets its first update.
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

// Builds the top of the layout: a 1x1 node with one child, which is either a new leaf or the tree
// handed in. That tree belongs to this call from the start, so it is destroyed when the node
// cannot be created.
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
        // The window's parent changes along with the C++ owner, and the id puts the tree into the
        // node's pane 0,0.
        pAdopt->SetParent(this);
        pAdopt->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    }
    m_Children.push_back(std::move(pAdopt));
    RecalcLayout();
    return TRUE;
}

// Swaps the view in a pane and returns the new one, or null with the old view still in place.
// Without a context it builds one from the default class and the active view's document, and then
// also sends the new view WM_INITIALUPDATE.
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
    // Panes are found by their control id, so the old view must give up its own before another
    // window can take it.
    pOld->SetDlgCtrlID(kSparePaneId);
    if (!CreateView(row, col, pContext->m_pNewViewClass, rect.Size(), pContext)) {
        pOld->SetDlgCtrlID(nPaneId);
        return nullptr;
    }
    auto* pNew = DYNAMIC_DOWNCAST(CView, GetPane(row, col));
    // The document stays, whatever views it has left for a moment.
    if (CDocument* pDoc = pOld->GetDocument()) {
        // RemoveView on the last view would end a document that deletes itself, so the flag is off
        // for just this call and then gets its old value back.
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

// Works from the deepest splitters upward. With no DC, OnDrawSplitter only invalidates the bars,
// which are painted later.
void CVmSplitWnd::RecalcTree() {
    for (auto& child : m_Children) child->RecalcTree();
    if (!GetSafeHwnd()) return;
    CRect inside;
    GetInsideRect(inside);
    DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

// Gives null for an index out of range, which SetActivePane relies on.
CVmSplitWnd* CVmSplitWnd::GetChild(int nIndex) const {
    return nIndex >= 0 && nIndex < (int)m_Children.size() ? m_Children[nIndex].get() : nullptr;
}

// Compares addresses without following the pointer, so a pointer to a destroyed splitter is
// harmless here and gives -1.
int CVmSplitWnd::GetChildIndex(const CWnd* pChild) const {
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (m_Children[i].get() == pChild) return (int)i;
    }
    return -1;
}

// A leaf keeps its one view in pane 0,0; the result is null when that pane holds no view.
CView* CVmSplitWnd::GetLeafView() const {
    return DYNAMIC_DOWNCAST(CView, GetPane(0, 0));
}

// Puts a new 1x1 node in the child's place, with the same id and rectangle, and moves the child
// into it. The node can then be split in the direction its parent cannot. Null means that pChild
// is not a child here or that the node could not be made.
CVmSplitWnd* CVmSplitWnd::WrapInNode(CVmSplitWnd* pChild) {
    const int i = GetChildIndex(pChild);
    if (i < 0) return nullptr;
    const int nId = pChild->GetDlgCtrlID();
    CRect rect;
    pChild->GetWindowRect(rect);
    ScreenToClient(rect);
    // The child gives up its id first, since the new node is created with it; a failure gives it
    // back.
    pChild->SetDlgCtrlID(kSparePaneId);
    auto pNode = std::make_unique<CVmSplitWnd>();
    if (!pNode->CreateNode(this, m_nMaxRows, m_nMaxCols, &g_DefaultContext, SPLIT_STYLE, nId, 1, 1)) {
        pChild->SetDlgCtrlID(nId);
        return nullptr;
    }
    pChild->SetParent(pNode.get());
    pChild->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    // The child moves into the node before the node takes over slot i, because assigning the slot
    // first would destroy the child.
    pNode->m_Children.push_back(std::move(m_Children[i]));
    m_Children[i] = std::move(pNode);
    CVmSplitWnd* pWrapped = m_Children[i].get();
    pWrapped->MoveWindow(rect);
    pWrapped->RecalcLayout();
    return pWrapped;
}

// ---- Splitting and deleting ----------------------------------------------------------------

BOOL CVmSplitWnd::SplitRow(int cyBefore) { return SplitAt(true, cyBefore); }
BOOL CVmSplitWnd::SplitColumn(int cxBefore) { return SplitAt(false, cxBefore); }
void CVmSplitWnd::DeleteRow(int rowDelete) { DeleteAt(true, rowDelete); }
void CVmSplitWnd::DeleteColumn(int colDelete) { DeleteAt(false, colDelete); }

// Adds a row or column at the end by cutting nBefore into the last one. A splitter that cannot
// hold it passes the request to a parent of the right orientation, or has itself wrapped in a new
// node that can.
BOOL CVmSplitWnd::SplitAt(bool bRows, int nBefore) {
    // 1. A leaf, or a node of the other orientation: the new row belongs higher up.
    if (m_bLeaf || Count(!bRows) > 1) {
        // A parent with several panes in the wanted direction and one in the other can take the
        // new pane itself, which saves a nested node.
        auto* pParent = DYNAMIC_DOWNCAST(CVmSplitWnd, GetParent());
        if (pParent && pParent->Count(!bRows) == 1 && pParent->Count(bRows) > 1) {
            // The position as if this splitter were the parent's last row.
            const int nGap = bRows ? pParent->m_cySplitterGap : pParent->m_cxSplitterGap;
            // With three rows, the first two 100 and 80 high, and a gap of 5, a position of 30
            // becomes 30 + 105 + 85 = 220 in the parent.
            for (int i = 0; i < pParent->Count(bRows) - 1; ++i) nBefore += pParent->Info(bRows)[i].nCurSize + nGap;
            pParent->SplitAt(bRows, nBefore);
            // FALSE because this splitter gained no pane, even when the parent did.
            return FALSE;
        }
        if (pParent) {
            CVmSplitWnd* pNode = pParent->WrapInNode(this);
            // The new node is no leaf and has one row and one column, so the second call goes
            // straight on to the split.
            return pNode ? pNode->SplitAt(bRows, nBefore) : FALSE;
        }
        AfxMessageBox(bRows ? "意外错误:m_nCols>1 && SplitRow!" : "意外错误:m_nRows>1 && SplitColumn!");
        return FALSE;
    }
    const int nCount = Count(bRows);
    // The row and column tables have room up to the maximum, so a full splitter refuses.
    if (nCount >= (bRows ? m_nMaxRows : m_nMaxCols)) return FALSE;

    // 2. The height (width) of the new last row (column).
    CRect inside;
    GetInsideRect(inside);
    // An inside height of 400 with border 2 and gap 5, cut at 297, leaves 400 + 2 - 5 - 297 = 100
    // for the new row.
    int nNew = bRows ? inside.Height() + m_cyBorder - m_cySplitterGap - nBefore
                     : inside.Width() + m_cxBorder - m_cxSplitterGap - nBefore;
    if (nNew <= 0) return FALSE;
    CRowColInfo* pInfo = Info(bRows);
    const int nLast = pInfo[nCount - 1].nCurSize;
    // A cut within 10 of either end of the last pane halves it instead: for a last pane of 200,
    // both 195 and 6 become 100.
    if (std::abs(nLast - nNew) < 10 || nNew < 10) nNew = nLast / 2;

    // 3. A splitter with scroll bars has one for each row (column).
    const BOOL bScroll = bRows ? m_bHasVScroll : m_bHasHScroll;
    const UINT nScrollId = (bRows ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST) + (UINT)nCount;
    if (bScroll && !CreateScrollBarCtrl(bRows ? 1 : 0, nScrollId)) return FALSE;

    // 4. The new pane, with the default page.
    (bRows ? m_nRows : m_nCols)++;
    // The count has gone up before the pane exists; when the pane cannot be made, the count goes
    // back down and the new scroll bar is destroyed.
    auto pChild = std::make_unique<CVmSplitWnd>();
    if (!pChild->CreatePane(this, m_nMaxRows, m_nMaxCols, 1, 1, &g_DefaultContext, SPLIT_STYLE,
                            PaneIdFor(bRows, nCount), TRUE)) {
        (bRows ? m_nRows : m_nCols)--;
        if (CWnd* pBar = bScroll ? GetDlgItem(nScrollId) : nullptr) pBar->DestroyWindow();
        return FALSE;
    }
    m_Children.push_back(std::move(pChild));

    // 5.
    pInfo[nCount - 1].nIdealSize = nLast - nNew;
    pInfo[nCount].nIdealSize = nNew;
    RecalcLayout();
    SetActivePane(bRows ? nCount : 0, bRows ? 0 : nCount);
    return TRUE;
}

// Removes one row or column with all the panes below it. The order matters: the ids are collected
// while the subtree still exists, the active view moves before its window goes, and only then are
// the remaining panes renumbered.
void CVmSplitWnd::DeleteAt(bool bRows, int nIndex) {
    // 1.
    if (Count(!bRows) > 1) {
        AfxMessageBox(bRows ? "意外错误:m_nCols>1 && DeleteRow!" : "意外错误:m_nRows>1 && DeleteColumn!");
        return;
    }
    const int nCount = Count(bRows);
    // At least two panes are needed, so the splitter keeps one.
    if (m_bLeaf || nIndex < 0 || nIndex >= nCount || nCount < 2 || nIndex >= (int)m_Children.size()) return;
    CVmSplitWnd* pGone = m_Children[nIndex].get();

    // 2.
    pGone->SendPaneIds();

    // 3. The active view moves to a pane that stays.
    CFrameWnd* pFrame = GetParentFrame();
    CView* pActive = pFrame ? pFrame->GetActiveView() : nullptr;
    if (pActive && pGone->IsChild(pActive)) {
        // The pane before it takes over; for the first pane it is the one after, still at index 1
        // because nothing has been removed yet.
        const int nNext = nIndex > 0 ? nIndex - 1 : 1;
        SetActivePane(bRows ? nNext : 0, bRows ? 0 : nNext);
    }

    // 4. The panes after it move up (left) in its place.
    std::unique_ptr<CVmSplitWnd> pOwned = std::move(m_Children[nIndex]);
    // From here on, m_Children[i] is the pane that had index i + 1, for i from nIndex up.
    m_Children.erase(m_Children.begin() + nIndex);
    pOwned->DestroyWindow();
    pOwned.reset();
    const BOOL bScroll = bRows ? m_bHasVScroll : m_bHasHScroll;
    const UINT nFirstScroll = bRows ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST;
    // Looked up before the renumbering, because afterwards the following bar carries the same id.
    CWnd* pScrollGone = bScroll ? GetDlgItem(nFirstScroll + (UINT)nIndex) : nullptr;
    CRowColInfo* pInfo = Info(bRows);
    for (int i = nIndex; i < nCount - 1; ++i) {
        // Deleting row 1 of 4 moves the sizes, pane ids and scroll bar ids of rows 2 and 3 to 1
        // and 2.
        pInfo[i] = pInfo[i + 1];
        m_Children[i]->SetDlgCtrlID(PaneIdFor(bRows, i));
        if (CWnd* pBar = bScroll ? GetDlgItem(nFirstScroll + (UINT)i + 1) : nullptr) pBar->SetDlgCtrlID((int)(nFirstScroll + (UINT)i));
    }
    (bRows ? m_nRows : m_nCols)--;
    // Its scroll bar goes with it.
    if (pScrollGone) pScrollGone->DestroyWindow();
    RecalcLayout();

    // 5.
    if (m_nRows == 1 && m_nCols == 1) {
        // Posted rather than sent, because the parent destroys this splitter in the handler while
        // DeleteAt would still be running on it.
        if (CWnd* pParent = GetParent(); pParent && pParent->IsKindOf(RUNTIME_CLASS(CVmSplitWnd)))
            pParent->PostMessage(WM_SPLIT_COLLAPSE, 0, (LPARAM)this);
    }
}

// Replaces a child node that has one child left with that child, which takes over its pane id.
// This undoes the nesting that WrapInNode makes once it is no longer needed.
LRESULT CVmSplitWnd::OnSplitCollapse(WPARAM wParam, LPARAM lParam) {
    if (wParam != 0) return 0;
    // Only a child of this splitter is touched: the posted node may have gone meanwhile.
    const int i = GetChildIndex(reinterpret_cast<CWnd*>(lParam));
    if (i < 0) return 0;
    CVmSplitWnd* pNode = m_Children[i].get();
    const int nId = pNode->GetDlgCtrlID();
    // Ids count columns in steps of 1 and rows in steps of 16: an offset of 3 is column 3, an
    // offset of 32 is row 2.
    int nIndex = nId - AFX_IDW_PANE_FIRST;
    if (nIndex > 15) nIndex /= 16;
    // The node must still sit where its id says and have exactly one child, since it may have been
    // split again after the message was posted.
    if (nIndex > 15 || nIndex != i || pNode->m_Children.size() != 1) return 0;

    // The child leaves the node's list first, so that destroying the node does not take the child
    // with it.
    std::unique_ptr<CVmSplitWnd> pOnly = std::move(pNode->m_Children[0]);
    pNode->m_Children.clear();
    std::unique_ptr<CVmSplitWnd> pOwned = std::move(m_Children[i]);
    // The node gives up its id before the child takes it, so no two windows share it.
    pOwned->SetDlgCtrlID(kSparePaneId);
    pOnly->SetParent(this);
    pOnly->SetDlgCtrlID(nId);
    m_Children[i] = std::move(pOnly);
    // By now the child's window has its new parent; destroyed earlier, the node's window would
    // have taken it along as a child window.
    pOwned->DestroyWindow();
    pOwned.reset();
    RecalcLayout();
    return 0;
}

// A node passes the call down through pane 0,0 of each level until it reaches a leaf, whose view
// the base class then activates. An explicit window goes to the base class at once.
void CVmSplitWnd::SetActivePane(int row, int col, CWnd* pWnd) {
    if (m_bLeaf || pWnd) {
        CSplitterWnd::SetActivePane(row, col, pWnd);
        return;
    }
    if (CVmSplitWnd* pChild = GetChild(m_nCols == 1 ? row : col)) pChild->SetActivePane(0, 0);
}

// ---- Hit testing and tracking --------------------------------------------------------------

const CVmSplitWnd* CVmSplitWnd::GetRoot() const {
    // Climbs as long as the parent is also a CVmSplitWnd; a splitter without such a parent is its
    // own root.
    const CVmSplitWnd* pRoot = this;
    for (CWnd* p = GetParent(); p && p->IsKindOf(RUNTIME_CLASS(CVmSplitWnd)); p = p->GetParent())
        pRoot = static_cast<const CVmSplitWnd*>(p);
    return pRoot;
}

int CVmSplitWnd::HitTest(CPoint pt) const {
    // A maximized pane has no bars or split boxes to grab.
    if (g_PaneMaximized) return noHit;
    const int ht = CSplitterWnd::HitTest(pt);  // the bars and their crossings
    if (ht != noHit) return ht;

    // The split boxes: a strip after the last row (column), at the layout's bottom (right) edge.
    CRect client;
    GetClientRect(client);
    client.InflateRect(-m_cxBorder, -m_cyBorder);
    const CVmSplitWnd* pRoot = GetRoot();
    CRect rootClient;
    pRoot->GetClientRect(rootClient);
    // The same point in the root's coordinates, since the distance to the edge is measured on the
    // whole layout, not on this splitter.
    CPoint ptRoot = pt;
    ClientToScreen(&ptRoot);
    pRoot->ScreenToClient(&ptRoot);
    int yEnd = client.top, xEnd = client.left;
    // Adds up the panes and the gaps between them: rows of 100 and 200 with a gap of 5 end 305
    // below the top.
    for (int row = 0; row < m_nRows; ++row) yEnd += m_pRowInfo[row].nCurSize + (row ? m_cySplitterGap : 0);
    for (int col = 0; col < m_nCols; ++col) xEnd += m_pColInfo[col].nCurSize + (col ? m_cxSplitterGap : 0);
    // A nested splitter inside the layout also has a strip after its last row, but it counts only
    // within 5 pixels of the root's bottom edge, and only while another row is allowed.
    if (m_nRows < m_nMaxRows && pt.y >= yEnd && pt.y < yEnd + kSplitBoxDepth
        && rootClient.bottom - ptRoot.y <= kSplitEdgeReach)
        return vSplitterBox;
    if (m_nCols < m_nMaxCols && pt.x >= xEnd && pt.x < xEnd + kSplitBoxDepth
        && rootClient.right - ptRoot.x <= kSplitEdgeReach)
        return hSplitterBox;
    return noHit;
}

void CVmSplitWnd::GetHitRect(int ht, CRect& rect) {
    // The base rectangle keeps its size and is shifted until it ends 2 pixels before the bottom or
    // right edge.
    CSplitterWnd::GetHitRect(ht, rect);
    // The split boxes sit at the bottom and right edges, not at the top and left.
    CRect client;
    GetClientRect(client);
    if (ht == vSplitterBox) rect.OffsetRect(0, client.bottom - 2 - rect.bottom);
    else if (ht == hSplitterBox) rect.OffsetRect(client.right - 2 - rect.right, 0);
}

void CVmSplitWnd::TrackRowSize(int y, int row) { TrackSize(true, y, row); }
void CVmSplitWnd::TrackColumnSize(int x, int col) { TrackSize(false, x, col); }

// Applies a finished drag: the pane before the bar gets its new size, the next one makes up the
// difference, and the last pane is deleted when the bar was pushed over it.
void CVmSplitWnd::TrackSize(bool bRows, int nPos, int nIndex) {
    const int nCount = Count(bRows);
    if (nIndex < 0 || nIndex >= nCount) return;
    CPoint pt(bRows ? 0 : nPos, bRows ? nPos : 0);
    ClientToScreen(&pt);
    // Measured from the pane's own top or left, the bar's position is the pane's new size.
    if (CWnd* pPane = bRows ? GetPane(nIndex, 0) : GetPane(0, nIndex)) pPane->ScreenToClient(&pt);
    nPos = bRows ? pt.y : pt.x;
    CRowColInfo* pInfo = Info(bRows);
    const int nLast = nCount - 1;
    if (nIndex != nLast && pInfo[nLast].nCurSize > 0) {
        // A pane of 100 dragged to 130 grows by 30, so a next pane of 200 becomes 170. A growth
        // that would leave nothing of the next pane does not change its ideal size.
        const int nGrowth = nPos - pInfo[nIndex].nCurSize;
        if (nGrowth < pInfo[nIndex + 1].nIdealSize) pInfo[nIndex + 1].nIdealSize -= nGrowth;
    }
    pInfo[nIndex].nIdealSize = nPos;

    // The last bar dragged past the last pane at the layout's edge takes that pane away.
    if (nIndex + 1 != nLast || !(GetStyle() & SPLS_DYNAMIC_SPLIT)) return;
    // With panes of 100 and 50 and a minimum of 20, a drag to 120 returns here, as 150 >= 140; a
    // drag to 140 goes on, as 150 < 160.
    if (pInfo[nIndex].nCurSize + pInfo[nLast].nCurSize >= nPos + pInfo[nLast].nMinSize) return;
    CRect mine, root;
    GetWindowRect(mine);
    GetRoot()->GetWindowRect(root);
    const bool bAtEdge = bRows ? std::abs(root.bottom - mine.bottom) <= 2 : std::abs(root.right - mine.right) <= 2;
    // The nested splitter must reach within 2 pixels of the layout's edge, the same side where the
    // split boxes lie.
    if (bAtEdge) DeleteAt(bRows, nLast);
}

void CVmSplitWnd::SetSplitCursor(int ht) {
    UINT nCursor = 0;
    if (ht == vSplitterBox) nCursor = m_nCols == 1 ? 277 : 275;
    else if (ht == hSplitterBox) nCursor = m_nRows == 1 ? 278 : 276;
    // For other hits, or when the cursor cannot be loaded, the base class chooses.
    HCURSOR hCursor = nCursor && AfxGetApp() ? AfxGetApp()->LoadCursor(nCursor) : nullptr;
    if (!hCursor) {
        CSplitterWnd::SetSplitCursor(ht);
        return;
    }
    ::SetCursor(hCursor);
}

// ---- Drawing -------------------------------------------------------------------------------

void CVmSplitWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    // A call without a DC asks for a repaint: the area is invalidated and drawn when a DC is
    // given, leaving the child windows alone.
    if (!pDC) {
        RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    if (nType == splitBorder) {
        CFrameWnd* pFrame = GetParentFrame();
        CView* pActive = pFrame ? pFrame->GetActiveView() : nullptr;
        CRect view;
        if (pActive && pActive->GetSafeHwnd()) {
            pActive->GetWindowRect(view);
            ScreenToClient(view);
        }
        // The border belongs to the active pane when the active view lies wholly inside it, so the
        // intersection equals the view. The empty test comes first because an empty rectangle
        // would pass that comparison without any view.
        if (!view.IsRectEmpty() && (view & rect) == view) {
            const COLORREF colour = GetColor(133);
            CRect r = rect;
            pDC->Draw3dRect(&r, colour, colour);
            // A second frame one pixel further in makes the line two pixels thick.
            r.InflateRect(-1, -1);
            pDC->Draw3dRect(&r, colour, colour);
            return;
        }
    }
    CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
}

// ---- The station and screen files ----------------------------------------------------------

void CVmSplitWnd::CollectPaneIds(std::vector<WORD>& ids) const {
    // Ids come out in tree order; nodes have none and add just those of their children.
    if (m_bLeaf && m_nPaneId) ids.push_back(m_nPaneId);
    for (const auto& child : m_Children) child->CollectPaneIds(ids);
}

void CVmSplitWnd::SendPaneIds() {
    std::vector<WORD> ids;
    CollectPaneIds(ids);
    CMainFrame* pFrame = GetMainFrame();
    if (ids.empty() || !pFrame) return;
    // Each id takes 2 bytes after the header, which holds their count: three ids make the header
    // plus 6 bytes.
    std::vector<BYTE> request(sizeof(RequestHeader) + 2 * ids.size());
    const RequestHeader header {0x5000, 0, 0, 0, (uint16_t)ids.size()};
    std::memcpy(request.data(), &header, sizeof header);
    std::memcpy(request.data() + sizeof header, ids.data(), 2 * ids.size());
    pFrame->SendRaw(request.data(), (int)request.size());
}

// Writes the tree parents first: a node's record comes before those of its children, which follow
// in pane order. LoadTree rebuilds the same shape from the parsed records.
void CVmSplitWnd::SaveTree(std::vector<BYTE>& out) const {
    auto append = [&out](const void* p, size_t n) {
        out.insert(out.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    };
    if (m_bLeaf) {
        auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetLeafView());
        ScreenLeafRecord record {};
        // The size starts with the fixed part and grows with each optional part, whose flag is set
        // at the same time.
        record.header.size = sizeof record;
        record.header.flags = SCREEN_LEAF;
        record.paneId = m_nPaneId;
        if (pView) record.page = pView->m_Page;
        else InitPageDescriptor(&record.page);
        auto* pSpread = record.page.pageId == 0x8065 ? DYNAMIC_DOWNCAST(CQhTechCompView, pView) : nullptr;
        if (pSpread) {
            record.header.flags |= SCREEN_SPREAD;
            record.header.size += SCREEN_SPREAD_SIZE;
        }
        LOGFONT font {};
        CFont* pFont = ::GetFont(kPageFontBase + m_nPaneId);
        if (pFont && pFont->GetLogFont(&font)) {
            record.header.flags |= SCREEN_FONT;
            record.header.size += sizeof font;
        } else {
            // Cleared so that the append below is skipped and the data matches the flags.
            pFont = nullptr;
        }
        append(&record, sizeof record);
        // The spread setup precedes the font, so a reader finds each part from the flags alone.
        if (pSpread) append(pSpread->m_Setup, SCREEN_SPREAD_SIZE);
        if (pFont) append(&font, sizeof font);
        return;
    }
    // A node with one child writes no record; its child's record stands in its place, so wrapper
    // nodes vanish from the file.
    if (m_Children.size() > 1) {
        const bool bColumns = m_nCols > 1;
        const int n = bColumns ? m_nCols : m_nRows;
        // A node of three rows takes the header plus 12 bytes, one 4-byte size per row.
        const ScreenRecordHeader header {(uint32_t)(sizeof(ScreenRecordHeader) + 4 * n),
                                         bColumns ? (uint32_t)SCREEN_COLUMNS : (uint32_t)SCREEN_ROWS};
        append(&header, sizeof header);
        for (int i = 0; i < n; ++i) {
            const int32_t size = (bColumns ? m_pColInfo : m_pRowInfo)[i].nCurSize;
            append(&size, sizeof size);
        }
    }
    for (const auto& child : m_Children) child->SaveTree(out);
}

// Rebuilds the record as a child of this splitter at the given row and column, calling itself for
// nested records. The scales convert saved sizes to the present window; pRect places the new child
// at once, and null leaves that to the layout.
void CVmSplitWnd::LoadTree(double rowScale, double colScale, const ScreenRecord& record, int row, int col,
                           const RECT* pRect) {
    const UINT nId = IdFromRowCol(row, col);
    if (record.IsLeaf()) {
        // The shared setup is filled before the view is made, so it is in place while the view is
        // created; the view's own copy follows further down.
        if (!record.spread.empty()) std::memcpy(g_SpreadAnalysisSetup, record.spread.data(), SPREAD_SETUP_SIZE);
        // A page without a view, or one whose view cannot be made, gets the blank page: every
        // pane needs a window.
        PageDescriptor page = record.page;
        // A copy, so the page's view class does not become the default for later splits.
        CCreateContext context = g_DefaultContext;
        context.m_pNewViewClass = PageIdToViewClass(&page);
        auto pLeaf = std::make_unique<CVmSplitWnd>();
        bool bMade = context.m_pNewViewClass
                     && pLeaf->CreatePane(this, m_nMaxRows, m_nMaxCols, 1, 1, &context, SPLIT_STYLE, nId, TRUE);
        if (!bMade) {
            std::memset(&page, 0, sizeof page);
            page.pageId = 2;
            context.m_pNewViewClass = RUNTIME_CLASS(CBlankView);
            // A fresh object replaces the one whose pane could not be made, and the old one frees
            // its pane id in its destructor.
            pLeaf = std::make_unique<CVmSplitWnd>();
            if (!pLeaf->CreatePane(this, m_nMaxRows, m_nMaxCols, 1, 1, &context, SPLIT_STYLE, nId, TRUE)) return;
        }
        if (record.bHasFont) {
            auto pFont = std::make_unique<CFont>();
            // Filed under the new leaf's id, not the saved one, because ids are handed out anew on
            // loading; SaveTree looks the font up under the same number.
            if (pFont->CreateFontIndirect(&record.font)) g_SysControl.SetFont(kPageFontBase + pLeaf->m_nPaneId, pFont.release());
        }
        CVmSplitWnd* pMade = pLeaf.get();
        m_Children.push_back(std::move(pLeaf));
        if (pRect) pMade->MoveWindow(pRect);
        auto* pView = DYNAMIC_DOWNCAST(CBasePageView, pMade->GetLeafView());
        if (!pView) return;
        // For the blank page this is the cleared descriptor, not the one from the record.
        pView->SetPageDescriptor(&page);
        if (auto* pSpread = DYNAMIC_DOWNCAST(CQhTechCompView, pView); pSpread && !record.spread.empty()) {
            std::memcpy(pSpread->m_Setup, record.spread.data(), SCREEN_SPREAD_SIZE);
            // Set together with the copied setup, so the flag is raised only for a view that got
            // one from the file.
            pSpread->m_bSetupGiven = 1;
        }
        return;
    }

    const int n = (int)record.children.size();
    const bool bRows = record.IsRows();
    auto pNode = std::make_unique<CVmSplitWnd>();
    if (!pNode->CreateNode(this, m_nMaxRows, m_nMaxCols, &g_DefaultContext, SPLIT_STYLE, nId, bRows ? n : 1,
                           bRows ? 1 : n))
        return;
    CVmSplitWnd* pMade = pNode.get();
    // The node joins the tree before its children are loaded, so the parent already owns it while
    // they are created.
    m_Children.push_back(std::move(pNode));
    if (pRect) pMade->MoveWindow(pRect);
    for (int i = 0; i < n; ++i) {
        // A damaged file's size times the scale may lie outside an int: held to 0 .. the largest.
        const double scaled = std::trunc(record.sizes[i] * (bRows ? rowScale : colScale));
        // A saved 301 at scale 0.5 gives 150.5, cut to 150. Zero, negative and not-a-number
        // results all fail the comparison and become 0.
        const int size = scaled > 0 ? (int)std::min(scaled, (double)INT32_MAX) : 0;
        if (bRows) pMade->SetRowInfo(i, size, 1);
        else pMade->SetColumnInfo(i, size, 1);
    }
    // All sizes are set before the first child is made. The children go to rows i,0 or columns
    // 0,i, matching the ids that GetPane looks for.
    for (int i = 0; i < n; ++i) pMade->LoadTree(rowScale, colScale, record.children[i], bRows ? i : 0, bRows ? 0 : i, nullptr);
}
