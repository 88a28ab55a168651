#pragma once
// CControlBar: the base of tool bars, status bars and dialog bars. A bar takes an edge of its
// frame's client area (WM_SIZEPARENT: CalcFixedLayout / CalcDynamicLayout), or lives in a dock
// bar at that edge, or floats in a small tool window. While the program is idle it asks the
// frame's update handlers for the state of its buttons or panes (OnUpdateCmdUI). Commands of
// its controls go to its owner, the frame.
#include "platform/afx/FrameWnd.h"

class CDockBar;

// Bar styles (GetBarStyle / SetBarStyle, and the dwStyle of Create).
#define CBRS_ALIGN_LEFT 0x1000u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_ALIGN_RIGHT 0x4000u
#define CBRS_ALIGN_BOTTOM 0x8000u
#define CBRS_ALIGN_ANY 0xF000u
#define CBRS_BORDER_LEFT 0x0100u
#define CBRS_BORDER_TOP 0x0200u
#define CBRS_BORDER_RIGHT 0x0400u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_BORDER_ANY 0x0F00u
#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_FLOAT_MULTI 0x0040u
#define CBRS_BORDER_3D 0x0080u
#define CBRS_HIDE_INPLACE 0x0008u
#define CBRS_SIZE_DYNAMIC 0x0004u
#define CBRS_SIZE_FIXED 0x0002u
#define CBRS_FLOATING 0x0001u
#define CBRS_GRIPPER 0x00400000u
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0x0040FFFFu
#define CBRS_NOALIGN 0x00000000u
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Layout modes of CalcDynamicLayout.
#define LM_STRETCH 0x01u
#define LM_HORZ 0x02u
#define LM_MRUWIDTH 0x04u
#define LM_HORZDOCK 0x08u
#define LM_VERTDOCK 0x10u
#define LM_LENGTHY 0x20u
#define LM_COMMIT 0x40u

class LIRANO_EXPORT CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    ~CControlBar() override;

    virtual int GetCount() const { return 0; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    void EnableDocking(DWORD dwDockStyle);  // the sides this bar may dock on (CBRS_ALIGN_...)
    CFrameWnd* GetDockingFrame() const;     // the frame it docks in (the floating window while floating)
    BOOL IsFloating() const;
    virtual BOOL IsVisible() const;

    // Sizes for the layout: bStretch asks for the whole length of the edge.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    virtual void DelayShow(BOOL bShow);  // shown or hidden at the next idle time
    virtual DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
    virtual BOOL IsDockBar() const { return FALSE; }
    virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle);

    // Drawing: DoPaint draws the inside; the borders (CBRS_BORDER_...) and the gripper are the
    // bar's frame, drawn by OnNcPaint after each paint.
    virtual void DoPaint(CDC* pDC);
    virtual void DrawBorders(CDC* pDC, CRect& rect);
    virtual void DrawGripper(CDC* pDC, const CRect& rect);
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;  // the client less borders and gripper
    void EraseNonClient();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;  // m_bAutoDelete bars delete themselves

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnNcPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    // MFC's state.
    BOOL m_bAutoDelete { FALSE };
    int m_cxLeftBorder { 6 }, m_cxRightBorder { 6 };
    int m_cyTopBorder { 2 }, m_cyBottomBorder { 2 };
    int m_cxDefaultGap { 2 };
    UINT m_nMRUWidth { 32767 };
    DWORD m_dwStyle { 0 };       // CBRS_ styles
    DWORD m_dwDockStyle { 0 };   // sides it may dock on
    CFrameWnd* m_pDockSite { nullptr };
    CDockBar* m_pDockBar { nullptr };
    UINT m_nStateFlags { 0 };
    enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };
    UINT m_nLastDockBarID { 0 };  // where a floating bar goes back to

protected:
    CControlBar();
    CRect GripperRect() const;

    DECLARE_MESSAGE_MAP()
};
