#pragma once
// CSplitterWnd: panes in rows and columns with splitter bars between them that the user drags
// (a tracking line follows the mouse, drawn inverted over the panes, and the panes take their
// new sizes on release). Panes are child windows with ids AFX_IDW_PANE_FIRST + 16 x row +
// column; a pane may itself be a splitter. The layout state and the tracking steps are
// protected and virtual with MFC's names, so a subclass can change how the splitter hit-tests,
// tracks, splits, deletes and draws.
#include "platform/afx/FrameWnd.h"

class CView;

#define SPLS_DYNAMIC_SPLIT 0x0001
#define SPLS_INVERT_TRACKER 0x0002

class LIRANO_EXPORT CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A dynamic splitter (panes split by the user from the split boxes, new panes of the
    // context's view class) or a static one (every pane created with CreateView).
    BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                UINT nID = AFX_IDW_PANE_FIRST);
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // The view of pane (row, col), sizeInit its ideal size; without a context one is made from
    // the active pane's view and the new view gets WM_INITIALUPDATE.
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                            CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);  // takes effect at RecalcLayout
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    DWORD GetScrollStyle() const;
    void SetScrollStyle(DWORD dwStyle);
    CWnd* GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }

    virtual void RecalcLayout();
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
    // pDC null: only invalidate the rectangle.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    virtual void OnInvertTracker(const CRect& rect);
    virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    virtual void DeleteView(int row, int col);
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
    virtual void ActivateNext(BOOL bPrev = FALSE);
    virtual BOOL DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll = TRUE);
    virtual BOOL DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll = TRUE);

    // Hit-test codes of HitTest.
    enum HitTestValue {
        noHit = 0,
        vSplitterBox = 1,
        hSplitterBox = 2,
        bothSplitterBox = 3,
        vSplitterBar1 = 101,   // the bar below row 0 ... below row 14
        vSplitterBar15 = 115,
        hSplitterBar1 = 201,   // the bar right of column 0 ...
        hSplitterBar15 = 215,
        splitterIntersection1 = 301,  // + 15 x row + column
        splitterIntersection225 = 525,
    };

    // Message handlers.
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnCancelMode() override;
    void OnCaptureChanged(CWnd* pWnd) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    struct CRowColInfo {
        int nMinSize;    // below this a pane is not shown
        int nIdealSize;  // what the user set
        int nCurSize;    // what the layout gave (-1 before the first layout)
    };

protected:
    BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);

    // Tracking and layout steps.
    virtual void StartTracking(int ht);
    virtual void StopTracking(BOOL bAccept);
    virtual int HitTest(CPoint pt) const;
    virtual void GetInsideRect(CRect& rect) const;
    virtual void GetHitRect(int ht, CRect& rect);
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
    virtual void SetSplitCursor(int ht);
    CWnd* GetSizingParent();

    // MFC's state.
    const CRuntimeClass* m_pDynamicViewClass { nullptr };
    int m_nMaxRows { 0 }, m_nMaxCols { 0 };
    int m_cxSplitter { 7 }, m_cySplitter { 7 };        // the bar
    int m_cxBorderShare { 0 }, m_cyBorderShare { 0 };  // space on either side of a bar
    int m_cxSplitterGap { 7 }, m_cySplitterGap { 7 };  // between panes
    int m_cxBorder { 2 }, m_cyBorder { 2 };            // around the panes
    int m_nRows { 0 }, m_nCols { 0 };
    BOOL m_bHasHScroll { FALSE }, m_bHasVScroll { FALSE };
    CRowColInfo* m_pColInfo { nullptr };
    CRowColInfo* m_pRowInfo { nullptr };
    BOOL m_bTracking { FALSE }, m_bTracking2 { FALSE };
    CPoint m_ptTrackOffset;
    CRect m_rectLimit;
    CRect m_rectTracker, m_rectTracker2;
    int m_htTrack { noHit };

    void DeferClientPos(AFX_SIZEPARENTPARAMS* pLayout, CWnd* pWnd, int x, int y, int cx, int cy, BOOL bScrollBar);
};
