// CFrameWnd: creation from resources, the active view, command routing, layout of the bars
// and the pane, the title, menus and accelerators.
#include "platform/afx/FrameWnd.h"

#include "platform/afx/App.h"
#include "platform/afx/ControlBar.h"
#include "platform/wm/Cursor.h"
#include "platform/afx/DocTemplate.h"
#include "platform/afx/Document.h"
#include "platform/wm/Menu.h"
#include "platform/core/Resources.h"
#include "platform/afx/View.h"

// Runs a frame window around a view: builds it from a resource, lays out bars and pane, routes
// commands and keeps title, menus and status text current. LoadFrame calls Create, and during
// window creation OnCreateHelper makes the view from the CCreateContext and does the first layout;
// InitialUpdateFrame then activates the view and shows the frame. Layout and title changes can be
// deferred as bits in m_nIdleFlags, which OnIdleUpdateCmdUI carries out. A CFrameWnd deletes
// itself in PostNcDestroy, so it must be made with new and not used once destroyed.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, &CFrameWnd::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, &CFrameWnd::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
    ON_COMMAND(ID_APP_EXIT, &CFrameWnd::OnAppExit)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

// The first part of a '\n'-separated resource string (a frame's title, a command's prompt).
CString FirstPart(const CString& full) {
    int nl = full.Find('\n');
    return nl < 0 ? full : full.Left(nl);
}

}  // namespace

// ---- CWnd's frames -------------------------------------------------------------------------

CFrameWnd* CWnd::GetParentFrame() const {
    if (!m_hWnd) return nullptr;
    for (CWnd* p = GetParent(); p; p = p->GetParent()) {
        if (p->IsFrameWnd()) return static_cast<CFrameWnd*>(p);
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
    if (!m_hWnd) return nullptr;
    CFrameWnd* frame = IsFrameWnd() ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this)) : GetParentFrame();
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up) break;
        frame = up;
    }
    return frame;
}

// ---- Creation ------------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // Bars still listed belong to the frame's windows that are going too.
    m_listControlBars.RemoveAll();
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU hMenu = nullptr;
    if (lpszMenuName) hMenu = ::LoadMenu(AfxGetInstanceHandle(), lpszMenuName);  // none: no menu bar
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  WrappedExtent(rect.left, rect.right), WrappedExtent(rect.top, rect.bottom),
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, hMenu, pContext)) {
        if (hMenu) ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString full;
    if (full.LoadString(nIDResource)) m_strTitle = FirstPart(full);
    // A copy of its own, because Create assigns its window name to m_strTitle and should not be
    // handed that string's own buffer.
    CString title = m_strTitle;
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0, pContext))
        return FALSE;  // the frame has deleted itself
    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(MAKEINTRESOURCE(nIDResource));
    if (HICON big = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(nIDResource))) {
        SetIcon(big, TRUE);
        SetIcon(big, FALSE);
    }
    // With a context the caller is expected to finish with InitialUpdateFrame, which sends this
    // message itself, as CDocTemplate does. Sending it here too would initialise the views twice,
    // the first time before the document is loaded.
    if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName) {
    if (m_hAccelTable) return FALSE;  // only once
    m_hAccelTable = ::LoadAccelerators(AfxGetInstanceHandle(), lpszResourceName);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = AFX_WNDFRAMEORVIEW;
    // The document's name goes first by default: a style with 0x8000 gets 0x4000 as well, and
    // UpdateFrameTitleForDocument tests that second bit.
    if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    return OnCreateHelper(lpcs, pContext);
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    if (!OnCreateClient(lpcs, pContext)) return -1;
    // Posted, not sent, so it is handled after creation, when a status bar added later in a
    // derived OnCreate can already show it.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) {
        if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
    }
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass) return nullptr;
    auto* pView = DYNAMIC_DOWNCAST(CWnd, pContext->m_pNewViewClass->CreateObject());
    if (!pView) return nullptr;
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;  // the view deleted itself
    // A view with its own sunken edge makes the frame's unnecessary.
    if (pView->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    return pView;
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDestroy() {
    // The bars the frame still lists are going with its windows.
    m_listControlBars.RemoveAll();
    // Windows destroys the menu attached to a window along with it. If another menu has been put
    // in its place, the default one is no longer attached and must be freed here.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
    CWnd::OnDestroy();
}

// Closing runs in stages. CanCloseFrame may refuse; the main window then has the program close its
// documents, and another frame closes its own document only when none of that document's views sit
// elsewhere. If views remain in other frames, the document is told through PreCloseFrame and just
// this window is destroyed.
void CFrameWnd::OnClose() {
    CDocument* pDocument = GetActiveDocument();
    if (pDocument && !pDocument->CanCloseFrame(this)) return;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        if (!pDocument && !pApp->SaveAllModified()) return;
        pApp->CloseAllDocuments(FALSE);
        // Closing the documents may have destroyed this window already.
        if (!pApp->m_pMainWnd) {
            // This object may be deleted by now, so nothing of the frame is touched before
            // returning.
            AfxPostQuitMessage(0);
            return;
        }
    }
    // The last frame of a document closes the document (which destroys the frame).
    if (pDocument && pDocument->m_bAutoDelete) {
        bool otherFrame = false;
        for (POSITION pos = pDocument->GetFirstViewPosition(); pos;) {
            CView* pView = pDocument->GetNextView(pos);
            if (pView->GetParentFrame() != this) {
                otherFrame = true;
                break;
            }
        }
        if (!otherFrame) {
            pDocument->OnCloseDocument();
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

// Goes through WM_CLOSE so that OnClose can still refuse; a direct DestroyWindow would skip its
// questions.
void CFrameWnd::OnAppExit() { SendMessage(WM_CLOSE); }

// ---- Views and documents -------------------------------------------------------------------

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld) return;
    // Cleared before the old view is told, so that a non-null value afterwards means a nested
    // SetActiveView, whose choice then stands. bNotify concerns only the new view; the old one is
    // told either way.
    m_pViewActive = nullptr;
    if (pViewOld) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    if (m_pViewActive) return;  // the old view moved the activation elsewhere
    m_pViewActive = pViewNew;
    if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    CView* pView = nullptr;
    // pView is set only when the frame had no active view yet, so the activation calls below run
    // just for a view made active here. SetActiveView is kept silent because OnActivateView
    // follows once the frame is shown.
    if (!GetActiveView()) {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            pView = static_cast<CView*>(pWnd);
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (pView) pView->OnActivateFrame(WA_INACTIVE, this);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd == this) {
            nCmdShow = pApp->m_nCmdShow;  // the start-up's show command, the first time only
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (pView) pView->OnActivateView(TRUE, pView, pView);
    }
    if (pDoc) pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

// With -1 the frame chooses: a hidden one is shown normally, a minimized one restored, and a
// visible one, maximized or not, keeps its size and is just raised.
void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) {
        if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic()) nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) ShowWindow(nCmdShow);
    BringWindowToTop();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    if (m_pViewActive && IsWindow(m_pViewActive->m_hWnd)) m_pViewActive->SetFocus();
    else CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    NotifyFloatingWindows(nState != WA_INACTIVE ? 1 : 0);
    CView* pActiveView = GetActiveView();
    if (pActiveView) {
        if (nState != WA_INACTIVE && !bMinimized) pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
        pActiveView->OnActivateFrame(nState, this);
    }
}

void CFrameWnd::OnSetPreviewMode(BOOL bPreview) {
    // The negations bring every non-zero BOOL to one value, so 1 and 2 count as the same mode and
    // a repeated call does nothing.
    if (!bPreview == !m_bPreviewMode) return;
    m_bPreviewMode = bPreview;
    if (bPreview) {
        m_listPreviewHidden.RemoveAll();
        for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetNextWindow(c, GW_HWNDNEXT)) {
            CWnd* w = FromHandlePermanent(c);
            // Tests the bar's own WS_VISIBLE bit, since IsWindowVisible would also be false when
            // the frame itself is hidden. Bars already hidden are not listed and so stay hidden
            // after the preview.
            if (w && w->IsKindOf(RUNTIME_CLASS(CControlBar)) && (w->GetStyle() & WS_VISIBLE)) {
                m_listPreviewHidden.AddTail(c);
                w->ShowWindow(SW_HIDE);
            }
        }
        if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
            // Giving up AFX_IDW_PANE_FIRST takes the hidden pane out of the layout, since
            // RecalcLayout names that id for the window that gets the remaining space. Leaving the
            // preview gives the id back before the final RecalcLayout.
            pane->SetDlgCtrlID(AFX_IDW_PANE_SAVE);
            pane->ShowWindow(SW_HIDE);
        }
    } else {
        if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_SAVE)) {
            pane->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
            pane->ShowWindow(SW_SHOW);
        }
        for (POSITION pos = m_listPreviewHidden.GetHeadPosition(); pos;) {
            HWND h = static_cast<HWND>(m_listPreviewHidden.GetNext(pos));
            // The list keeps handles instead of CWnd pointers, so a bar destroyed during the
            // preview can be detected and skipped.
            if (::IsWindow(h)) ::ShowWindow(h, SW_SHOWNA);
        }
        m_listPreviewHidden.RemoveAll();
    }
    RecalcLayout();
}

// ---- Commands ------------------------------------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The active view first (it passes on to its document), then the frame, then the program.
    CView* pView = GetActiveView();
    if (pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        // Only keyboard messages are offered to the table, and they are translated for m_hWnd, so
        // the resulting WM_COMMAND reaches this frame even when a child has the focus.
        return hAccel && ::TranslateAccelerator(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu || !pMenu) return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = pMenu->GetMenuItemID((int)state.m_nIndex);
        if (state.m_nID == 0) continue;  // separator
        if (state.m_nID == (UINT)-1) {
            // A popup: its first command decides whether it is enabled, never a missing handler.
            state.m_pSubMenu = pMenu->GetSubMenu((int)state.m_nIndex);
            // A popup has no id of its own (GetMenuItemID gives -1), so it borrows that of its
            // first item. If that is a separator or another popup, there is no command to ask and
            // the popup is left alone.
            if (!state.m_pSubMenu || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
                state.m_nID == (UINT)-1)
                continue;
            state.DoUpdate(this, TRUE);
        } else {
            state.m_pSubMenu = nullptr;
            // Items without a handler may be disabled only when m_bAutoMenuEnable is on and the id
            // is below 0xF000, where the system commands (SC_...) begin.
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // Handlers may have added or removed items.
        UINT count = pMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= (state.m_nIndexMax - count);
            while (state.m_nIndex < count && pMenu->GetMenuItemID((int)state.m_nIndex) == state.m_nID) state.m_nIndex++;
        }
        // The new count becomes the limit, so items a handler has appended are visited too and the
        // loop does not run past a shortened menu.
        state.m_nIndexMax = count;
    }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    // The status bar shows the prompt of the item under the pointer (the first part of the
    // command's string), nothing for popups and separators, and the idle text once the menu
    // has closed.
    if (nFlags == 0xFFFF && !hSysMenu) m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP))) m_nIDTracking = 0;
    else m_nIDTracking = nItemID;
    // OnSetMessageString keeps m_nIDLastMessage, so moving within one item, or from a popup to a
    // separator (both 0), sends nothing.
    if (m_nIDTracking != m_nIDLastMessage) SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
    // RecalcLayout drops idleLayout and idleNotify itself, but its argument is worked out before
    // the call, so the notify request still gets through.
    if (m_nIdleFlags & idleLayout) RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    m_nIdleFlags &= ~(UINT)(idleTitle | idleLayout | idleNotify);
    // Bars floating in their own small windows are outside this frame's window tree.
    NotifyFloatingWindows(0x100);
    return 0;
}

// ---- Layout --------------------------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL) {
    // Moving the bars and the pane can lead back here, for example through a size message; the
    // nested call returns and the outer one finishes the layout.
    if (m_bInRecalcLayout) return;
    m_bInRecalcLayout = TRUE;
    m_nIdleFlags &= ~(UINT)(idleLayout | idleNotify);
    RECT border = m_rectBorder;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &border);
    m_bInRecalcLayout = FALSE;
}

// Just marks the work: several calls before the next WM_IDLEUPDATECMDUI end in one layout. A call
// without bNotify does not cancel an earlier notify request.
void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0); }

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
    // The pane covers the client area: only what the bars and the pane leave is erased.
    return CWnd::OnEraseBkgnd(pDC);
}

// ---- Title and status text -----------------------------------------------------------------

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument) UpdateFrameTitleForDocument(pDocument->GetTitle());
    else UpdateFrameTitleForDocument(nullptr);
}

// With document "a.txt", m_strTitle "Editor" and m_nWindow 2, the prefix style gives "a.txt:2 -
// Editor" and the other "Editor - a.txt:2". With m_nWindow 0 the ":2" is left out.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
    CString text;
    // An empty document name adds nothing (no dangling separator).
    bool withDoc = lpszDocName && *lpszDocName;
    if (GetStyle() & FWS_PREFIXTITLE) {
        if (withDoc) {
            text = lpszDocName;
            if (m_nWindow > 0) text.AppendFormat(":%d", m_nWindow);
            text += " - ";
        }
        text += m_strTitle;
    } else {
        text = m_strTitle;
        if (withDoc) {
            text += " - ";
            text += lpszDocName;
            if (m_nWindow > 0) text.AppendFormat(":%d", m_nWindow);
        }
    }
    CString old;
    GetWindowText(old);
    if (old != text) SetWindowText(text);
}

void CFrameWnd::DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    if (CWnd* bar = GetMessageBar()) bar->SetWindowText(lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

// Explicit text in lParam wins over the id in wParam, yet the id is recorded in either case. An id
// without a string leaves the shown text as it is, while id 0 empties it. The previous id is
// returned, so a sender can put it back later.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    UINT last = m_nIDLastMessage;
    m_nIDLastMessage = (UINT)wParam;
    if (lParam) {
        SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
    } else if (wParam) {
        // A prompt string's status text is its first part.
        if (const char* text = platform::FindStringResource((UINT)wParam)) SetMessageText(FirstPart(text));
    } else {
        SetMessageText("");  // no prompt
    }
    return last;
}
