#pragma once
// CStatusBar: the bar of panes at the bottom of a frame. Each pane has a command id (its text
// comes from the string of that id at first), a width and SBPS_ styles; the first pane with the
// id ID_SEPARATOR stretches. Owner-drawn panes (SBPS_OWNERDRAW) are painted by DrawItem; a
// pane may show an icon before its text. At idle time the frame's update handlers enable the
// panes and set their texts (CStatusCmdUI).
#include <memory>

#include "platform/afx/ControlBar.h"

class CFont;

// Pane styles.
#define SBPS_NORMAL 0x0000u
#define SBPS_NOBORDERS 0x0100u
#define SBPS_POPOUT 0x0200u
#define SBPS_OWNERDRAW 0x1000u
#define SBPS_DISABLED 0x04000000u
#define SBPS_STRETCH 0x08000000u

// The common control's messages (for code that talks to the bar's window).
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETICON (WM_USER + 15)
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SBT_OWNERDRAW 0x1000
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
// The status bar's window class, as the common control names it.
#define STATUSCLASSNAME "msctls_statusbar32"

class LIRANO_EXPORT CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);
    // Panes by id: the text is the string of the id (FALSE at the first id without one).
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int CommandToIndex(UINT nIDFind) const;  // -1 when none
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;  // client coordinates
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    // An icon shown at the pane's left (null removes it); the bar does not own it.
    void SetPaneIcon(int nIndex, HICON hIcon);
    HICON GetPaneIcon(int nIndex) const;
    int GetCount() const override;

    // Owner-drawn panes: itemID is the pane's index, itemData its text.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void DoPaint(CDC* pDC) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnNcHitTest(CPoint point) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;  // WM_SETTEXT: pane 0's text
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

protected:
    struct Pane;
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    int m_nMinHeight { 0 };

    void CalcPaneRects() const;
    bool HasGripper() const;
    CFont* BarFont() const;

    DECLARE_MESSAGE_MAP()
};
