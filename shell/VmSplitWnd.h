#pragma once
// The layout of the main window's client area: a tree of splitters. A leaf holds one page view
// in its single pane, with the pane id by which the station knows the pane and the pane's page
// history; a node holds child splitters, either in one column of rows or in one row of columns.
#include <memory>
#include <vector>

#include "platform/afx/SplitterWnd.h"
#include "shell/PaneState.h"

class CView;
struct ScreenRecord;

// Style bit of a splitter whose last row or column goes away when its bar is dragged to the edge.
constexpr DWORD SPLIT_STYLE = WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT;
constexpr int SPLIT_MAX_PANES = 15;  // rows and columns of one splitter

class CVmSplitWnd : public CSplitterWnd {
    DECLARE_DYNCREATE(CVmSplitWnd)
public:
    CVmSplitWnd();
    ~CVmSplitWnd() override;

    BYTE m_bLeaf { 0 };
    std::vector<std::unique_ptr<CVmSplitWnd>> m_Children;  // in pane order; empty for a leaf
    WORD m_nPaneId { 0 };                                  // leaves only
    std::unique_ptr<PaneState> m_pPaneState;               // leaves only

    // A null context means g_DefaultContext, a null class the context's. The view learns its
    // splitter and, unless g_DeferInitialUpdate, runs its initial update.
    BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                    CCreateContext* pContext) override;
    // The bars and borders in the button colours; the border around the frame's active view in
    // the active-pane colour (133).
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
    // A row (column) added at the bottom (right) of the layout: by this node when it is one
    // column (row), else higher up or by a node wrapped around this splitter.
    BOOL SplitRow(int cyBefore) override;
    BOOL SplitColumn(int cxBefore) override;
    // The child goes; a node left with one child is replaced by it in its parent.
    void DeleteRow(int rowDelete) override;
    void DeleteColumn(int colDelete) override;
    // On a node without a window: the child at the row or column gets it.
    void SetActivePane(int row, int col, CWnd* pWnd = nullptr) override;

    // The splitter window; a leaf takes a pane id, its view in pane 0, 0 and a fresh pane state.
    BOOL CreatePane(CWnd* pParent, int nMaxRows, int nMaxCols, int nRows, int nCols, CCreateContext* pContext,
                    DWORD dwStyle, UINT nID, BOOL bLeaf);
    BOOL CreateNode(CWnd* pParent, int nMaxRows, int nMaxCols, CCreateContext* pContext, DWORD dwStyle, UINT nID,
                    int nRows, int nCols);
    // This splitter as the root node, over a first leaf of the context's view (whose context
    // becomes g_DefaultContext) or over a splitter it adopts.
    BOOL AttachRoot(CWnd* pParent, int nMaxRows, int nMaxCols, CCreateContext* pContext, DWORD dwStyle, UINT nID,
                    std::unique_ptr<CVmSplitWnd> pAdopt = nullptr);
    // The view of pane (row, col) replaced by a new one of the context's class (without a
    // context: the default class, in the active view's document, with WM_INITIALUPDATE). Null
    // when the new view cannot be made; the old view then stays in its pane.
    CView* ReplaceView(CView* pOld, int row, int col, CCreateContext* pContext);
    PaneState* GetPaneState() const { return m_pPaneState.get(); }
    // Repaints the bars and borders of the whole subtree, so that the active-pane border moves.
    void RecalcTree();

    // A new node in the child's place (its id and rectangle), with the child inside it.
    CVmSplitWnd* WrapInNode(CVmSplitWnd* pChild);
    // Tells the station that the panes of this subtree are gone (request 0x5000).
    void SendPaneIds();
    // The records of the subtree in screen-file form, appended.
    void SaveTree(std::vector<BYTE>& out) const;
    // One checked record and its subtree built as the child at (row, col), with the saved
    // sizes scaled to the current layout.
    void LoadTree(double rowScale, double colScale, const ScreenRecord& record, int row, int col,
                  const RECT* pRect);

    CVmSplitWnd* GetChild(int nIndex) const;
    int GetChildIndex(const CWnd* pChild) const;  // -1 when not a child
    // The view of a leaf (pane 0, 0).
    CView* GetLeafView() const;

protected:
    int HitTest(CPoint pt) const override;
    void GetHitRect(int ht, CRect& rect) override;
    void TrackRowSize(int y, int row) override;
    void TrackColumnSize(int x, int col) override;
    void SetSplitCursor(int ht) override;
    afx_msg LRESULT OnSplitCollapse(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void TakePaneId();
    // Rows and columns alike: bRows picks the orientation.
    BOOL SplitAt(bool bRows, int nBefore);
    void DeleteAt(bool bRows, int nIndex);
    void TrackSize(bool bRows, int nPos, int nIndex);
    int Count(bool bRows) const { return bRows ? m_nRows : m_nCols; }
    CRowColInfo* Info(bool bRows) const { return bRows ? m_pRowInfo : m_pColInfo; }
    int PaneIdFor(bool bRows, int nIndex) const { return bRows ? IdFromRowCol(nIndex, 0) : IdFromRowCol(0, nIndex); }
    const CVmSplitWnd* GetRoot() const;
    void CollectPaneIds(std::vector<WORD>& ids) const;
};

// The context every pane made after the root is created with.
extern CCreateContext g_DefaultContext;
// Set while a screen file builds panes: their views wait for their initial update.
extern BYTE g_DeferInitialUpdate;
// The next pane id; ids run from 16 to 65535 and start again at 16.
extern WORD g_PaneIdCounter;
// The screen file last loaded.
extern CString g_ScreenFileName;
