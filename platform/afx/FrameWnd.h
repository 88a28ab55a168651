#pragma once
// CFrameWnd: a main window with a menu bar, control bars docked at its edges and views in its
// client area. It keeps the active view and routes commands through it: active view, then the
// view's document, then the frame, then the application. Accelerators of the frame are
// translated before the focus window sees a key.
#include "platform/core/Collections.h"
#include "platform/afx/FrameIds.h"
#include "platform/wm/Wnd.h"

class CControlBar;
class CDockBar;
class CDocTemplate;
class CDocument;
class CView;

// What a frame, a splitter or a view is created with: the view's class and the document the
// view belongs to.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass { nullptr };
    CDocument* m_pCurrentDoc { nullptr };
    CDocTemplate* m_pNewDocTemplate { nullptr };
    CView* m_pLastView { nullptr };
    CFrameWnd* m_pCurrentFrame { nullptr };
};

class LIRANO_EXPORT CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;  // CW_USEDEFAULT place and size

    CFrameWnd();
    ~CFrameWnd() override;

    // Creation. LoadFrame takes the title (first part of string nIDResource), the menu, the
    // accelerator table and the icon with that id.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);
    // A view of the context's class as child nID (a view of a frame fills its client area).
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    // Views and documents.
    CView* GetActiveView() const { return m_pViewActive; }
    // The old view hears OnActivateView(FALSE), the new one OnActivateView(TRUE) (bNotify).
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);

    // Layout: control bars take their edges, the pane (AFX_IDW_PANE_FIRST) the rest.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout(BOOL bNotify = TRUE);

    // Title: the frame's title, with the document's name when FWS_ADDTOTITLE.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    void DelayUpdateFrameTitle();
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }

    // Status bar text (pane 0 of the status bar AFX_IDW_STATUS_BAR).
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    virtual CWnd* GetMessageBar();

    virtual HACCEL GetDefaultAccelerator();
    BOOL IsFrameWnd() const override { return TRUE; }

    // Control bars: docking on the sides the frame allows (CBRS_ALIGN_...), floating in a
    // small tool window, shown and hidden, and their places remembered in the profile.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000 /*CBRS_ALIGN_TOP*/);
    CControlBar* GetControlBar(UINT nID);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    void LoadBarState(LPCTSTR lpszProfileName);
    void SaveBarState(LPCTSTR lpszProfileName) const;
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    CDockBar* GetDockBar(UINT nDockBarID);

    // View menu commands for bars (ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR).
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);  // CAPS, NUM, SCRL: on while toggled

    // Overridables.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;  // frames delete themselves
    // Print preview takes the frame's client: the bars are hidden and the pane steps aside
    // (AFX_IDW_PANE_SAVE) for the preview window; FALSE puts them back.
    virtual void OnSetPreviewMode(BOOL bPreview);
    BOOL IsInPreviewMode() const { return m_bPreviewMode; }

    // Handlers.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAppExit();

    // State, with MFC's names.
    BOOL m_bAutoMenuEnable { TRUE };  // menu items without a handler are disabled
    HMENU m_hMenuDefault { nullptr };
    HACCEL m_hAccelTable { nullptr };
    CRect m_rectBorder;               // space left around the pane
    CString m_strTitle;
    UINT m_nIDHelp { 0 };
    int m_nWindow { -1 };
    CPtrList m_listControlBars;
    const CRuntimeClass* m_pFloatingFrameClass { nullptr };
    UINT m_nIDTracking { 0 };     // the prompt the menu's selection asks for
    UINT m_nIDLastMessage { 0 };  // the prompt last shown (WM_SETMESSAGESTRING)
    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    UINT m_nIdleFlags { 0 };

protected:
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    void NotifyFloatingWindows(DWORD dwFlags);

    CView* m_pViewActive { nullptr };
    BOOL m_bInRecalcLayout { FALSE };
    DWORD m_dwDockStyle { 0 };
    BOOL m_bPreviewMode { FALSE };
    CPtrList m_listPreviewHidden;  // the HWNDs of the bars the preview hid

    DECLARE_MESSAGE_MAP()
};
