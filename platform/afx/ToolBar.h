#pragma once
// CToolBar: a row of buttons with command ids and pictures from an image strip (drawn by the
// program, ToolBarResource). A click sends WM_COMMAND (BN_CLICKED) to the owner, the frame; at
// idle time the frame's update handlers enable, check and gray the buttons. With CBRS_TOOLTIPS
// a button shows the second part of its command's string ("status text\ntip"), with CBRS_FLYBY
// the status bar shows the first part while the mouse is over it.
#include <memory>

#include "platform/afx/ControlBar.h"

// Button styles (GetButtonStyle / SetButtonStyle / SetButtonInfo).
#define TBBS_BUTTON 0x00000000u
#define TBBS_SEPARATOR 0x00000001u
#define TBBS_CHECKBOX 0x00000002u
#define TBBS_GROUP 0x00000004u
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN 0x00000008u
#define TBBS_AUTOSIZE 0x00000010u
#define TBBS_NOPREFIX 0x00000020u
#define TBBS_CHECKED 0x00010000u
#define TBBS_PRESSED 0x00020000u
#define TBBS_DISABLED 0x00040000u
#define TBBS_HIDDEN 0x00080000u
#define TBBS_INDETERMINATE 0x00100000u
#define TBBS_WRAPPED 0x00200000u
// Tool bar control styles (CreateEx).
#define TBSTYLE_TOOLTIPS 0x0100u
#define TBSTYLE_WRAPABLE 0x0200u
#define TBSTYLE_FLAT 0x0800u
#define TBSTYLE_LIST 0x1000u
#define TBSTYLE_TRANSPARENT 0x8000u

class LIRANO_EXPORT CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    // Buttons and pictures of a tool bar resource.
    BOOL LoadToolBar(UINT nIDResource);
    // Pictures from a strip of images of the image size, one per non-separator button.
    BOOL LoadBitmap(UINT nIDResource);  // a tool bar resource's strip
    BOOL SetBitmap(HBITMAP hbmImageWell);
    // Buttons by command id (ID_SEPARATOR: a separator); null ids: that many empty buttons.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    void SetHeight(int cyHeight);

    int CommandToIndex(UINT nIDFind) const;  // -1 when none
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;  // client coordinates
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    // A separator's iImage is its width (room for a control placed over it).
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    CString GetButtonText(int nIndex) const;
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
    int GetCount() const override;
    DWORD GetToolBarStyle() const { return m_dwCtrlStyle; }
    void SetToolBarStyle(DWORD dwStyle);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void DoPaint(CDC* pDC) override;

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnCaptureChanged(CWnd* pWnd) override;
    afx_msg LRESULT OnSetButtonState(WPARAM wParam, LPARAM lParam);  // internal: invalidates a button

    int HitTestButton(CPoint point) const;  // the button index at a client point, -1 none

    CSize m_sizeButton { 23, 22 };
    CSize m_sizeImage { 16, 15 };

protected:
    struct Button {
        UINT nID { 0 };
        UINT nStyle { 0 };
        int iImage { -1 };
        CString text;
    };
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    DWORD m_dwCtrlStyle { 0 };
    int m_nHot { -1 };
    int m_nPressed { -1 };
    bool m_bPressedInside { false };

    CSize Layout(BOOL bHorz, bool place) const;
    void InvalidateButton(int nIndex);
    void ShowHelpText(int nIndex);

    friend class CToolCmdUI;
    DECLARE_MESSAGE_MAP()
};
