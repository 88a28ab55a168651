#pragma once
// Dock bars: the strips at the frame's four edges (made by CFrameWnd::EnableDocking) that hold
// docked control bars in rows, and the small tool window a floating bar lives in.
#include "platform/afx/ControlBar.h"

class LIRANO_EXPORT CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE);

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    // pBar goes to the end of the row lpRect falls in (screen coordinates), or a new last row.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    BOOL RemoveControlBar(CControlBar* pBar);
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    int FindBar(CControlBar* pBar) const;
    BOOL IsDockBar() const override { return TRUE; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy) override;

    BOOL m_bFloating;
    // The docked bars row by row, a null entry ending each row (MFC's layout).
    CPtrArray m_arrBars;

protected:
    CRect m_rectLayout;  // the space the frame offers, during layout
    void LayoutBars(const CRect& client);

    DECLARE_MESSAGE_MAP()
};

// The tool window of a floating control bar: closing it hides the bar.
class LIRANO_EXPORT CMiniDockFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();

    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void OnClose() override;
    void OnSize(UINT nType, int cx, int cy) override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void PostNcDestroy() override;
    CControlBar* GetBar() const;

    CDockBar m_wndDockBar { TRUE };
    BOOL m_bInResize { FALSE };
};
