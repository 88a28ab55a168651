#pragma once
// The frame's status bars: CNewStatusBar, a self-painted bar of panes in the registry's colours
// and fonts whose clicks go to the frame, and CInfoStatusBar on it with the three care panes,
// the market-link and trade-link icons and the clock.
#include "platform/afx/ControlBar.h"
#include "platform/core/Collections.h"
#include "platform/gdi/Gdi.h"
#include "platform/wm/CmdUI.h"
#include "platform/wm/OwnerDraw.h"

// Pane styles.
enum : UINT {
    PANE_NOBORDERS = 0x100,
    PANE_RAISED = 0x200,        // the checked state
    PANE_FILLED = 0x1000,       // filled with the bar's background colour
    PANE_ICON = 0x2000,         // the text names an icon resource
    PANE_DISABLED = 0x04000000,
    PANE_STRETCH = 0x08000000,
};

struct StatusPane {
    UINT nID;
    int cxText;       // width of the text in pixels
    UINT nStyle;
    UINT nFlags;      // bit 0: the text must be redrawn
    CString strText;
};

class CNewStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CNewStatusBar)
public:
    CNewStatusBar();
    ~CNewStatusBar() override;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    // Panes by id, each with the string of its id; FALSE when an id has no string (that pane
    // stays empty, the others are set up).
    virtual BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetPaneRect(int nIndex, LPRECT lpRect) const;
    int GetCount() const override { return m_Panes.GetSize(); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;

    virtual void DrawPaneText(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle);
    virtual void DrawBarBorders(CDC* pDC, const CRect& rect);
    virtual void DrawPane(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle);
    virtual void DrawTextItem(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle, UINT nFormat);
    virtual int PaneFromPoint(int x, int y) const;
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // The registry's font 24, or the system font when the registry has none.
    CFont* BarFont() const;

    // The window text is the text of the pane whose id is 0; WM_SETFONT changes the bar's font.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

    HFONT m_hFont { nullptr };  // looked up each time: a font deleted under the bar reads as none
    COLORREF m_crBack { 0 };
    int m_nMinHeight { 0 };
    BYTE m_bSimple { 0 };
    CArray<StatusPane> m_Panes;

protected:
    // Pane rectangles from left to right in the inside rectangle, the stretching pane taking
    // what the others leave.
    void CalcPaneRects(CArray<CRect>& rects) const;
    int m_cxGap { 2 };
};

class CInfoStatusBar : public CNewStatusBar {
    DECLARE_DYNAMIC(CInfoStatusBar)
public:
    enum { CLOCK_TIMER_ID = 100 };

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR) override;
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount) override;
    void DrawPaneText(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle) override;
    // New content for the pane with the id: the care panes build their quote text; the others
    // go to SetPaneContentAt.
    virtual void SetPaneContent(UINT nID, int nValue, int nArg);
    virtual void SetPaneContentAt(int nIndex, int nValue, int nArg);

    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnClose() override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    // Lays the care panes out for a bar `cx` pixels wide.
    void LayoutCarePanes(int cx);

    int m_nCarePaneSelection { -1 };
};

// Hour, minute and second of the status bar's clock.
extern int g_ClockHour, g_ClockMinute, g_ClockSecond;
