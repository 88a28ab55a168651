// CView: creation into a document, painting, activation by the frame and command routing.
#include "platform/afx/View.h"

#include "platform/gdi/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/SplitterWnd.h"

// Gives a window its link to a document and to its frame for as long as it lives. OnCreate
// attaches the view to the document named in the creation context, OnDestroy stops it being the
// frame's active view, and the destructor detaches it from the document. In between, painting runs
// through OnPrepareDC to OnDraw, and updates end in a repaint unless OnUpdate is overridden.
// Clicks lead to activation and focus, and commands the view does not take go on to the document.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
    // Without this the document would keep a pointer to a deleted view.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = AFX_WNDFRAMEORVIEW;
    // A border becomes the sunken edge views have.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        // The plain border must go, or the window would ask for both edges.
        cs.style &= ~(LONG)WS_BORDER;
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    // The cast is unchecked, so creation parameters must be a CCreateContext or null.
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    CFrameWnd* pFrame = GetParentFrame();
    // This has to happen before PostNcDestroy deletes the object, or the frame would hold a
    // dangling active view.
    if (pFrame && pFrame->GetActiveView() == this) pFrame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}

// Views must therefore be created with new, and nothing may touch them after this call.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
    CPaintDC dc(this);
    // Runs first so that an override's mapping mode and origin already apply in OnDraw.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}


LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView*, CView*) {
    if (!bActivate) return;
    // The view takes the focus when its frame is the active window (or nothing else has it).
    HWND top = GetAncestor(m_hWnd, GA_ROOT);
    HWND focus = ::GetFocus();
    bool topActive = ::GetActiveWindow() == top || !focus || GetAncestor(focus, GA_ROOT) == top;
    // Focus already on a child control of the view stays there.
    if (topActive && focus != m_hWnd && !::IsChild(m_hWnd, focus)) SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::IsSelected(const CObject*) const { return FALSE; }

BOOL CView::OnScrollBy(CSize, BOOL) { return FALSE; }
BOOL CView::OnScroll(UINT, UINT, BOOL) { return FALSE; }

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT) return nResult;
    // A click makes this the frame's active view.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        CView* pView = pFrame->GetActiveView();
        HWND focus = ::GetFocus();
        // An already active view that has lost the focus is activated directly, which lets
        // OnActivateView fetch the focus back.
        if (pView == this && m_hWnd != focus && !::IsChild(m_hWnd, focus)) OnActivateView(TRUE, this, this);
        else pFrame->SetActiveView(this);
    }
    return nResult;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Reached only when the view has no handler, so a view's handler hides the document's.
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CSplitterWnd* CView::GetParentSplitter(const CWnd* pWnd, BOOL) {
    CWnd* parent = pWnd ? pWnd->GetParent() : nullptr;
    return DYNAMIC_DOWNCAST(CSplitterWnd, parent);
}

CScrollBar* CView::GetScrollBarCtrl(int nBar) const {
    DWORD style = GetStyle();
    if (nBar == SB_HORZ && (style & WS_HSCROLL)) return nullptr;  // its own bar
    if (nBar == SB_VERT && (style & WS_VSCROLL)) return nullptr;
    CWnd* pParent = GetParentSplitter(this, TRUE);
    if (!pParent) return nullptr;
    UINT nID = (UINT)GetDlgCtrlID();
    if (nID < AFX_IDW_PANE_FIRST || nID > AFX_IDW_PANE_LAST) return nullptr;
    // Pane ids run 16 to a row. Offset 18 is column 18 % 16 = 2 and row 18 / 16 = 1, giving
    // AFX_IDW_HSCROLL_FIRST + 2 or AFX_IDW_VSCROLL_FIRST + 1.
    UINT nIDScroll = nBar == SB_HORZ ? AFX_IDW_HSCROLL_FIRST + (nID - AFX_IDW_PANE_FIRST) % 16
                                     : AFX_IDW_VSCROLL_FIRST + (nID - AFX_IDW_PANE_FIRST) / 16;
    // A CScrollBar has CWnd as its only base.
    return reinterpret_cast<CScrollBar*>(pParent->GetDlgItem((int)nIDScroll));
}
