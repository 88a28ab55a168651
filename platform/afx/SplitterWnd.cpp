// CSplitterWnd: the layout of rows and columns, the bars and borders, tracking a dragged bar,
// splitting and deleting rows and columns, the active pane and shared scroll bars.
#include "platform/afx/SplitterWnd.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/wm/Cursor.h"
#include "platform/gdi/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/ScrollView.h"
#include "platform/afx/View.h"
#include "platform/wm/detail/WndImpl.h"

// Divides a window into rows and columns whose sizes live in m_pRowInfo and m_pColInfo; panes and
// shared scroll bars are not stored but found by control ID, so an ID must match its cell.
// RecalcLayout derives current sizes from the ideal ones and moves the children, and OnPaint draws
// what lies between them. A drag runs from HitTest through StartTracking and OnMouseMove to
// StopTracking, which changes ideal sizes or splits or deletes, and then lays out again. Create or
// CreateStatic must come first, since they set the counts and allocate both arrays.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

namespace {

const int CX_BORDER = 1, CY_BORDER = 1;

// The tracking line is inverted over everything in the splitter, its panes included: an overlay
// above the children XORs the rectangles it is given (giving one twice takes it away again).
class TrackerOverlay : public QWidget {
public:
    // ToggleTracker finds the overlay among the splitter's children by this name, so no other
    // direct child may use it: the result is cast without a check.
    static constexpr const char* kName = "LiranoSplitterTracker";
    // The overlay lies above the panes while the bar is dragged, so it lets mouse events through
    // and paints no background of its own.
    explicit TrackerOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(kName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // A rectangle has to come back with exactly the same coordinates to be removed; a slightly
    // different one would be added as a second line.
    void Toggle(const QRect& r) {
        auto it = std::find(m_rects.begin(), m_rects.end(), r);
        if (it != m_rects.end()) m_rects.erase(it);
        else m_rects.push_back(r);
        // Renewed at each call, because the splitter may have been resized or given new panes
        // above the overlay since the last one.
        setGeometry(parentWidget()->rect());
        raise();
        setVisible(!m_rects.empty());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // XOR with white inverts the pixels beneath, so the line shows on light and dark panes
        // alike.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (const QRect& r : m_rects) p.fillRect(r, QBrush(Qt::white, Qt::Dense4Pattern));
    }

private:
    std::vector<QRect> m_rects;
};

void ToggleTracker(HWND hWnd, const CRect& rect) {
    QWidget* w = platform::detail::WidgetFromHandle(hWnd);
    if (!w || rect.IsRectEmpty()) return;
    // Found by name: the class has no meta-object of its own to find it by.
    auto* overlay = static_cast<TrackerOverlay*>(w->findChild<QWidget*>(TrackerOverlay::kName, Qt::FindDirectChildrenOnly));
    // The splitter's widget is the parent and so owns the overlay, which is kept hidden between
    // drags and used again.
    if (!overlay) overlay = new TrackerOverlay(w);
    // Client coordinates of a self-drawn window start at its non-client margins.
    CPoint origin(0, 0);
    ::ClientToScreen(hWnd, &origin);
    // Going through screen coordinates gives the client origin within the widget, which is then
    // added to the client rectangle.
    QPoint local = w->mapFromGlobal(QPoint(origin.x, origin.y));
    overlay->Toggle(QRect(rect.left + local.x(), rect.top + local.y(), rect.Width(), rect.Height()));
}

// Sizes of rows or columns for the space there is: ideal sizes while they fit, the last takes
// the rest; one too small to meet its minimum is hidden and its space goes to the one before.
void LayoutRowCol(CSplitterWnd::CRowColInfo* pInfoArray, int nMax, int nSize, int nSizeSplitter) {
    // Works from the first entry to the last, taking each size and the gap after it from the
    // remaining space. For 300 pixels, a gap of 7 and two rows with an ideal of 100 for the first,
    // the first gets 100 and the last 300 - 100 - 7 = 193.
    if (nSize < 0) nSize = 0;
    for (int i = 0; i < nMax - 1; i++) {
        // This changes the stored ideal size as well, so the row or column stays hidden when space
        // returns, until something sets a new ideal size.
        if (pInfoArray[i].nIdealSize < pInfoArray[i].nMinSize) pInfoArray[i].nIdealSize = 0;  // too small to see
        pInfoArray[i].nCurSize = pInfoArray[i].nIdealSize;
    }
    // A size no window can reach, so the last entry ends up with whatever is left, whatever its
    // ideal size says.
    pInfoArray[nMax - 1].nCurSize = INT_MAX;
    CSplitterWnd::CRowColInfo* pInfo = pInfoArray;
    for (int left = nMax; left--; pInfo++) {
        if (nSize == 0) {
            pInfo->nCurSize = 0;
            continue;
        } else if (nSize < pInfo->nMinSize && left != 0) {
            pInfo->nCurSize = 0;
            (pInfo - 1)->nCurSize += nSize + 2 * CX_BORDER;
            nSize = 0;
        } else {
            if (pInfo->nCurSize == 0) {
                if (left != 0) pInfo->nCurSize = 0;
            } else if (nSize < pInfo->nCurSize) {
                pInfo->nCurSize = nSize;
                nSize = 0;
            } else {
                nSize -= pInfo->nCurSize;
            }
        }
        // There is no bar after the last entry, so no gap is taken there.
        if (left != 0) nSize -= nSizeSplitter;
    }
}

// The new pane's size when a row or column is split at nBeforeSize; -1 when one of the two
// would be below its minimum.
int CanSplitRowCol(CSplitterWnd::CRowColInfo* pInfoBefore, int nBeforeSize, int nSizeSplitter) {
    // Splitting 200 pixels at 100 with a bar of 7 leaves 93 for the new pane. The minimum of the
    // new one is read from the next array entry, so callers must first make sure that a spare row
    // or column exists.
    if (nBeforeSize < pInfoBefore->nMinSize) return -1;
    int nNewSize = pInfoBefore->nCurSize - nBeforeSize - nSizeSplitter;
    if (nNewSize < (pInfoBefore + 1)->nMinSize) return -1;
    // A side effect on success: the old row or column is already set to its reduced size, which
    // the next RecalcLayout applies.
    pInfoBefore->nIdealSize = nBeforeSize;
    return nNewSize;
}

}  // namespace

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() {
    // The arrays come from CreateCommon and are null if it never got that far, which delete[]
    // accepts.
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
}

BOOL CSplitterWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        // Registered once and shared by later splitters. CS_DBLCLKS asks for the double clicks
        // that OnLButtonDblClk handles, and the background brush is given in the system colour
        // form, index plus one.
        static LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
        cs.lpszClass = cls;
    }
    return TRUE;
}

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass || nMaxRows < 1 || nMaxRows > 2 || nMaxCols < 1 || nMaxCols > 2)
        return FALSE;
    // The maxima have to be set before CreateCommon, which sizes the arrays by them. Just one pane
    // exists at first, and the spare entries wait for SplitRow and SplitColumn.
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    m_nRows = m_nCols = 1;
    if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID)) return FALSE;
    // Kept for later splits, which create their panes from the same class; without it SplitRow and
    // SplitColumn refuse.
    m_pDynamicViewClass = pContext->m_pNewViewClass;
    if (!CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext)) {
        DestroyWindow();
        return FALSE;
    }
    m_pColInfo[0].nIdealSize = sizeMin.cx;
    m_pRowInfo[0].nIdealSize = sizeMin.cy;
    return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    // The limit of 16 fits the control IDs, which advance by 16 per row. A splitter that already
    // has rows or columns is refused.
    if (nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16 || m_nRows || m_nCols) return FALSE;
    // With the counts at their maximum there is nothing left to split, so no split boxes appear.
    // The panes are not made here: the caller adds them with CreateView.
    m_nRows = m_nMaxRows = nRows;
    m_nCols = m_nMaxCols = nCols;
    return CreateCommon(pParentWnd, CSize(0, 0), dwStyle, nID);
}

BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID) {
    if (!pParentWnd || m_pColInfo || m_pRowInfo || m_nMaxCols <= 0 || m_nMaxRows <= 0) return FALSE;
    // The scroll bar styles ask for shared bars, not for the window's own.
    DWORD dwCreateStyle = dwStyle & ~(WS_HSCROLL | WS_VSCROLL | WS_BORDER);
    // Created with no size; the parent or frame gives it one later. RecalcLayout returns early
    // while the arrays are null, so a size message during creation does no harm.
    if (!CreateEx(0, nullptr, nullptr, dwCreateStyle | WS_CHILD, 0, 0, 0, 0, pParentWnd->m_hWnd,
                  reinterpret_cast<HMENU>(uintptr_t(nID)), nullptr))
        return FALSE;
    m_pColInfo = new CRowColInfo[(size_t)m_nMaxCols];
    for (int col = 0; col < m_nMaxCols; col++) m_pColInfo[col] = CRowColInfo {(int)sizeMin.cx, (int)sizeMin.cx, -1};
    m_pRowInfo = new CRowColInfo[(size_t)m_nMaxRows];
    for (int row = 0; row < m_nMaxRows; row++) m_pRowInfo[row] = CRowColInfo {(int)sizeMin.cy, (int)sizeMin.cy, -1};
    // Gets the caller's style with the scroll bits that were taken from the window's own. It needs
    // the window, as the bars are its children, and the column and row counts.
    SetScrollStyle(dwStyle);
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext) {
    // The test is against the current counts, not the maxima, which is why a split raises its
    // count before it calls this.
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass) return FALSE;
    if (GetDlgItem(IdFromRowCol(row, col))) return FALSE;  // the pane has a window already
    // The initial size becomes the ideal size of the whole row and column, so among several panes
    // in one row the last one created decides.
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    m_pRowInfo[row].nIdealSize = sizeInit.cy;
    BOOL bSendInitialUpdate = FALSE;
    CCreateContext contextT;
    // A split passes no context. The new view is then tied to the active pane's document and
    // template, if that pane is a view.
    if (!pContext) {
        // A new pane shows the same document as the active one.
        if (auto* pOldView = DYNAMIC_DOWNCAST(CView, GetActivePane())) {
            contextT.m_pLastView = pOldView;
            contextT.m_pCurrentDoc = pOldView->GetDocument();
            if (contextT.m_pCurrentDoc) contextT.m_pNewDocTemplate = contextT.m_pCurrentDoc->GetDocTemplate();
        }
        pContext = &contextT;
        // A caller with a context of its own is left to send the initial update; without one it
        // has to be sent here, or the new view would not get it from this class.
        bSendInitialUpdate = TRUE;
    }
    auto* pWnd = DYNAMIC_DOWNCAST(CWnd, pViewClass->CreateObject());
    if (!pWnd) return FALSE;
    // The splitter draws the border around a pane itself, so the view is created without one.
    DWORD dwStyle = AFX_WS_DEFAULT_VIEW & ~WS_BORDER;
    CRect rect(CPoint(0, 0), sizeInit);
    if (!pWnd->Create(nullptr, nullptr, dwStyle, rect, this, (UINT)IdFromRowCol(row, col), pContext))
        return FALSE;  // the view deleted itself
    if (bSendInitialUpdate) pWnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

// ---- Rows, columns and panes ---------------------------------------------------------------

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    // An index out of range leaves the caller's variables as they were. The limit is the maximum
    // count, so entries not yet in use can be read and set too.
    if (row < 0 || row >= m_nMaxRows) return;
    cyCur = m_pRowInfo[row].nCurSize;
    cyMin = m_pRowInfo[row].nMinSize;
}

// Just records the sizes; they take effect at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= m_nMaxRows || cyIdeal < 0 || cyMin < 0) return;
    m_pRowInfo[row].nIdealSize = cyIdeal;
    m_pRowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    if (col < 0 || col >= m_nMaxCols) return;
    cxCur = m_pColInfo[col].nCurSize;
    cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col < 0 || col >= m_nMaxCols || cxIdeal < 0 || cxMin < 0) return;
    m_pColInfo[col].nIdealSize = cxIdeal;
    m_pColInfo[col].nMinSize = cxMin;
}

// Built from the flags, because CreateCommon removed these bits from the window's real style.
DWORD CSplitterWnd::GetScrollStyle() const {
    DWORD style = 0;
    if (m_bHasHScroll) style |= WS_HSCROLL;
    if (m_bHasVScroll) style |= WS_VSCROLL;
    return style;
}

void CSplitterWnd::SetScrollStyle(DWORD dwStyle) {
    // Shared bars: one per column below, one per row at the right. A bar set that cannot be
    // made completely is not kept.
    auto update = [&](BOOL bWanted, BOOL bHad, DWORD barStyle, int firstId, int count, int maxCount) {
        BOOL bHas = bWanted;
        // Controls are made when the set is switched on, for the rows or columns there are now;
        // SplitRow and SplitColumn add theirs later.
        if (bHas && !bHad) {
            for (int i = 0; i < count; i++) {
                if (!GetDlgItem(firstId + i) && !CreateScrollBarCtrl(barStyle, firstId + i)) {
                    bHas = FALSE;
                    break;
                }
            }
        }
        if (!bHas) {
            // Runs over the maximum count, so it also clears the part of a set that was made
            // before a failure.
            for (int i = 0; i < maxCount; i++) {
                if (CWnd* bar = GetDlgItem(firstId + i)) bar->DestroyWindow();
            }
        }
        return bHas;
    };
    // The bars are not placed here: they keep the tiny size they were created with until
    // RecalcLayout runs.
    m_bHasHScroll = update((dwStyle & WS_HSCROLL) != 0, m_bHasHScroll, 0 /*SBS_HORZ*/, AFX_IDW_HSCROLL_FIRST, m_nCols, m_nMaxCols);
    m_bHasVScroll = update((dwStyle & WS_VSCROLL) != 0, m_bHasVScroll, 1 /*SBS_VERT*/, AFX_IDW_VSCROLL_FIRST, m_nRows, m_nMaxRows);
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
    // A scroll bar control ("ScrollBar" class), owned by the splitter's platform object.
    HWND h = nullptr;
    auto* bar = new CWnd;
    // The ID ties the bar to its row or column, and OnHScroll and OnVScroll work out the panes
    // from it. Detach must come before the delete, so that deleting the wrapper leaves the window
    // alone.
    if (bar->CreateEx(0, "ScrollBar", nullptr, dwStyle | WS_VISIBLE | WS_CHILD, 1, 1, 1, 1, m_hWnd,
                      reinterpret_cast<HMENU>(uintptr_t(nID)), nullptr))
        h = bar->Detach();  // the window keeps a platform object of its own
    delete bar;
    return h != nullptr;
}

// Looked up afresh at each call, so a pane replaced or renumbered is found under its present cell;
// an empty cell gives null.
CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
    // IsChild also accepts deeper descendants, so the parent is compared as well: a control inside
    // a pane is not a pane.
    if (pWnd && pWnd->m_hWnd && IsChild(pWnd) && pWnd->GetParent() == this) {
        UINT nID = (UINT)pWnd->GetDlgCtrlID();
        if (nID >= AFX_IDW_PANE_FIRST && nID <= AFX_IDW_PANE_LAST) {
            // IDs run by rows of 16: an offset of 18 is row 1, column 2.
            if (pRow) *pRow = (int)(nID - AFX_IDW_PANE_FIRST) / 16;
            if (pCol) *pCol = (int)(nID - AFX_IDW_PANE_FIRST) % 16;
            return TRUE;
        }
    }
    if (pRow) *pRow = -1;
    if (pCol) *pCol = -1;
    return FALSE;
}

// The frame's active view comes first and the focus window is the fallback. A window that is not a
// direct pane gives null. The row and column may be left unset when no window is found, so use
// them just after a non-null result.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
    CWnd* pView = nullptr;
    if (CFrameWnd* pFrame = GetParentFrame()) pView = pFrame->GetActiveView();
    if (!pView) pView = GetFocus();
    if (pView && !IsChildPane(pView, pRow, pCol)) pView = nullptr;
    return pView;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
    // A given window takes precedence over the cell, so StopTracking can pass -1, -1 with it.
    CWnd* pPane = pWnd ? pWnd : GetPane(row, col);
    if (!pPane) return;
    // A view is activated through the frame, which keeps track of the active view; another kind of
    // window simply gets the focus.
    if (auto* pView = DYNAMIC_DOWNCAST(CView, pPane)) {
        if (CFrameWnd* pFrame = GetParentFrame()) pFrame->SetActiveView(pView);
    } else {
        pPane->SetFocus();
    }
}

BOOL CSplitterWnd::CanActivateNext(BOOL) { return m_nRows > 1 || m_nCols > 1; }

void CSplitterWnd::ActivateNext(BOOL bPrev) {
    int row, col;
    if (!GetActivePane(&row, &col)) return;
    // The next pane in reading order, wrapping around.
    for (int n = 0; n < m_nRows * m_nCols; ++n) {
        if (bPrev) {
            if (--col < 0) {
                col = m_nCols - 1;
                if (--row < 0) row = m_nRows - 1;
            }
        } else if (++col >= m_nCols) {
            col = 0;
            if (++row >= m_nRows) row = 0;
        }
        if (GetPane(row, col)) {
            SetActivePane(row, col);
            return;
        }
    }
}

// ---- Layout and drawing --------------------------------------------------------------------

void CSplitterWnd::GetInsideRect(CRect& rect) const {
    // The area for panes: the client area less the border and the shared bars. The bars overlap
    // the border by CX_BORDER or CY_BORDER, so that much less is taken off.
    GetClientRect(&rect);
    rect.InflateRect(-m_cxBorder, -m_cyBorder);
    if (m_bHasVScroll) rect.right -= GetSystemMetrics(SM_CXVSCROLL) - CX_BORDER;
    if (m_bHasHScroll) rect.bottom -= GetSystemMetrics(SM_CYHSCROLL) - CY_BORDER;
}

void CSplitterWnd::DeferClientPos(AFX_SIZEPARENTPARAMS* pLayout, CWnd* pWnd, int x, int y, int cx, int cy, BOOL) {
    // Lets callers pass the result of GetPane or GetDlgItem directly, even for an empty cell.
    if (!pWnd) return;
    CRect rect(x, y, x + cx, y + cy);
    // A pane with its own sunken edge (or a splitter) covers the border around it.
    if ((pWnd->GetExStyle() & WS_EX_CLIENTEDGE) || pWnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) rect.InflateRect(2, 2);
    CRect old;
    pWnd->GetWindowRect(&old);
    ScreenToClient(&old);
    // A window already in place is left out, which saves a move and its repaint. Each call may
    // return a new handle that replaces the old one, so it is stored back; sizes below zero are
    // raised to 0.
    if (rect != old)
        pLayout->hDWP = ::DeferWindowPos(pLayout->hDWP, pWnd->m_hWnd, nullptr, rect.left, rect.top,
                                         std::max(0, rect.Width()), std::max(0, rect.Height()),
                                         SWP_NOACTIVATE | SWP_NOZORDER);
}

void CSplitterWnd::RecalcLayout() {
    // Size messages can come before CreateCommon has allocated the arrays.
    if (!m_pColInfo || !m_pRowInfo || m_nRows <= 0 || m_nCols <= 0) return;
    CRect rectClient;
    GetClientRect(&rectClient);
    rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
    CRect rectInside;
    GetInsideRect(rectInside);
    // The sizes must be settled first, since the positions below are running sums of them.
    LayoutRowCol(m_pColInfo, m_nCols, rectInside.Width(), m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo, m_nRows, rectInside.Height(), m_cySplitterGap);
    AFX_SIZEPARENTPARAMS layout {};
    // The number is a starting size for the batch: 2 x 2 gives 10, enough for four panes and four
    // shared bars.
    layout.hDWP = ::BeginDeferWindowPos((m_nCols + 1) * (m_nRows + 1) + 1);
    int cxBar = rectClient.right - rectInside.right;
    int cyBar = rectClient.bottom - rectInside.bottom;
    if (m_bHasHScroll) {
        int x = rectClient.left;
        int y = rectInside.bottom;
        for (int col = 0; col < m_nCols; col++) {
            int cx = m_pColInfo[col].nCurSize;
            // Shortens the first bar and moves it along, leaving the corner where OnPaint draws
            // the split box and HitTest looks for it. The row loop below does the same.
            if (col == 0 && m_nCols < m_nMaxCols) x += m_cxSplitter, cx -= m_cxSplitter;  // room for the split box
            DeferClientPos(&layout, GetDlgItem(AFX_IDW_HSCROLL_FIRST + col), x, y, cx, cyBar, TRUE);
            x += cx + m_cxSplitterGap;
        }
    }
    if (m_bHasVScroll) {
        int x = rectInside.right;
        int y = rectClient.top;
        for (int row = 0; row < m_nRows; row++) {
            int cy = m_pRowInfo[row].nCurSize;
            if (row == 0 && m_nRows < m_nMaxRows) y += m_cySplitter, cy -= m_cySplitter;
            DeferClientPos(&layout, GetDlgItem(AFX_IDW_VSCROLL_FIRST + row), x, y, cxBar, cy, TRUE);
            y += cy + m_cySplitterGap;
        }
    }
    int x = rectClient.left;
    for (int col = 0; col < m_nCols; col++) {
        int cx = m_pColInfo[col].nCurSize;
        int y = rectClient.top;
        for (int row = 0; row < m_nRows; row++) {
            int cy = m_pRowInfo[row].nCurSize;
            DeferClientPos(&layout, GetPane(row, col), x, y, cx, cy, FALSE);
            y += cy + m_cySplitterGap;
        }
        x += cx + m_cxSplitterGap;
    }
    ::EndDeferWindowPos(layout.hDWP);
    // Without a DC this just invalidates the strips, which OnPaint then draws at their new places.
    DrawAllSplitBars(nullptr, rectInside.right, rectInside.bottom);
}

void CSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside) {
    CRect rect;
    GetClientRect(&rect);
    rect.left += m_cxBorder;
    for (int col = 0; col < m_nCols - 1; col++) {
        // The step over the pane and half of the surrounding border leads to the bar proper; the
        // other share is added after it, before the next pane.
        rect.left += m_pColInfo[col].nCurSize + m_cxBorderShare;
        rect.right = rect.left + m_cxSplitter;
        // Bars pushed out by hidden columns would lie past the pane area, so drawing stops there.
        if (rect.left > cxInside) break;
        OnDrawSplitter(pDC, splitBar, rect);
        rect.left = rect.right + m_cxBorderShare;
    }
    GetClientRect(&rect);
    rect.top += m_cyBorder;
    for (int row = 0; row < m_nRows - 1; row++) {
        rect.top += m_pRowInfo[row].nCurSize + m_cyBorderShare;
        rect.bottom = rect.top + m_cySplitter;
        if (rect.top > cyInside) break;
        OnDrawSplitter(pDC, splitBar, rect);
        rect.top = rect.bottom + m_cyBorderShare;
    }
    // The sunken border around each pane.
    GetClientRect(&rect);
    int x = rect.left;
    for (int col = 0; col < m_nCols; col++) {
        // The frame reaches one border beyond the pane on both sides, and in the last column it
        // takes in the shared bar as well.
        int cx = m_pColInfo[col].nCurSize + 2 * m_cxBorder;
        if (col == m_nCols - 1 && m_bHasVScroll) cx += GetSystemMetrics(SM_CXVSCROLL) - CX_BORDER;
        int y = rect.top;
        for (int row = 0; row < m_nRows; row++) {
            int cy = m_pRowInfo[row].nCurSize + 2 * m_cyBorder;
            if (row == m_nRows - 1 && m_bHasHScroll) cy += GetSystemMetrics(SM_CYHSCROLL) - CY_BORDER;
            OnDrawSplitter(pDC, splitBorder, CRect(x, y, x + cx, y + cy));
            // The height already includes two borders, so they come off again: the net step is the
            // pane plus one gap.
            y += cy + m_cySplitterGap - 2 * m_cyBorder;
        }
        x += cx + m_cxSplitterGap - 2 * m_cxBorder;
    }
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rectArg) {
    if (!pDC) {
        // RDW_NOCHILDREN keeps the panes from being repainted along with the strips around them.
        RedrawWindow(&rectArg, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    CRect rect = rectArg;
    switch (nType) {
    case splitBorder:
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        rect.InflateRect(-CX_BORDER, -CY_BORDER);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
        // Returns before the fill below, which would paint over the inside of the frame, where the
        // pane is.
        return;
    case splitBox:
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
        rect.InflateRect(-CX_BORDER, -CY_BORDER);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        rect.InflateRect(-CX_BORDER, -CY_BORDER);
        break;
    default: break;
    }
    pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rectClient;
    GetClientRect(&rectClient);
    rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
    CRect rectInside;
    GetInsideRect(rectInside);
    // A box is drawn while its shared bar is shown and another row can still be added; once the
    // maximum is reached, the bar takes that room. The conditions must stay the same in HitTest
    // and RecalcLayout.
    if (m_bHasVScroll && m_nRows < m_nMaxRows)
        OnDrawSplitter(&dc, splitBox, CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter));
    if (m_bHasHScroll && m_nCols < m_nMaxCols)
        OnDrawSplitter(&dc, splitBox, CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter, rectClient.bottom));
    DrawAllSplitBars(&dc, rectInside.right, rectInside.bottom);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    // A minimized or empty window would squeeze the rows and columns to nothing, so the last
    // layout is kept.
    if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
    CWnd::OnSize(nType, cx, cy);
}

// Calls come in pairs with the same rectangle, one to show the line and one to remove it.
void CSplitterWnd::OnInvertTracker(const CRect& rect) { ToggleTracker(m_hWnd, rect); }

// ---- Hit testing and tracking --------------------------------------------------------------

int CSplitterWnd::HitTest(CPoint pt) const {
    CRect rectClient;
    GetClientRect(&rectClient);
    rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
    CRect rectInside;
    GetInsideRect(rectInside);
    // The "v" codes belong to what moves up and down, the box or bar between rows, and the "h"
    // codes to what moves sideways between columns.
    if (m_bHasVScroll && m_nRows < m_nMaxRows &&
        CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter - 1).PtInRect(pt))
        return vSplitterBox;
    if (m_bHasHScroll && m_nCols < m_nMaxCols &&
        CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter - 1, rectClient.bottom).PtInRect(pt))
        return hSplitterBox;
    // A bar's hit area includes the border beside it.
    CRect rect = rectClient;
    int col;
    // If no bar is hit, the loop runs out with col at m_nCols - 1, an index no bar has; the tests
    // at the end rely on that. The row loop works alike.
    for (col = 0; col < m_nCols - 1; col++) {
        rect.left += m_pColInfo[col].nCurSize;
        rect.right = rect.left + m_cxSplitterGap;
        if (rect.PtInRect(pt)) break;
        rect.left = rect.right;
    }
    rect = rectClient;
    int row;
    for (row = 0; row < m_nRows - 1; row++) {
        rect.top += m_pRowInfo[row].nCurSize;
        rect.bottom = rect.top + m_cySplitterGap;
        if (rect.PtInRect(pt)) break;
        rect.top = rect.bottom;
    }
    if (col != m_nCols - 1) {
        // Sixteen rows or columns have at most 15 bars between them, so a crossing is coded as row
        // * 15 + col: row 1 and column 2 give 17. StartTracking and StopTracking split it with /
        // 15 and % 15.
        if (row != m_nRows - 1) return splitterIntersection1 + row * 15 + col;
        return hSplitterBar1 + col;
    }
    if (row != m_nRows - 1) return vSplitterBar1 + row;
    return noHit;
}

void CSplitterWnd::GetHitRect(int ht, CRect& rectHit) {
    CRect rectClient;
    GetClientRect(&rectClient);
    rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
    int cx = rectClient.Width();
    int cy = rectClient.Height();
    int x = rectClient.left;
    int y = rectClient.top;
    // Besides the rectangle this sets two members: the offset that centres the tracker on the
    // pointer, and a narrower m_rectLimit. The caller must therefore set m_rectLimit to the inside
    // area beforehand.
    m_ptTrackOffset = CPoint(0, 0);
    if (ht == vSplitterBox) {
        cy = m_cySplitter - (2 * m_cyBorder - 1);
        m_ptTrackOffset.y = -(cy / 2);
        m_rectLimit.bottom -= cy;
    } else if (ht == hSplitterBox) {
        cx = m_cxSplitter - (2 * m_cxBorder - 1);
        m_ptTrackOffset.x = -(cx / 2);
        m_rectLimit.right -= cx;
    } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        cy = m_cySplitter - (2 * m_cyBorder - 1);
        m_ptTrackOffset.y = -(cy / 2);
        int row;
        for (row = 0; row < ht - vSplitterBar1; row++) y += m_pRowInfo[row].nCurSize + m_cySplitterGap;
        // The bar can go up as far as the top of the row above it, but not into the rows before
        // that one. The bottom limit is raised by the tracker's thickness, so it stays visible.
        m_rectLimit.top = y;
        y += m_pRowInfo[row].nCurSize + m_cyBorderShare + 1;
        m_rectLimit.bottom -= cy;
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        cx = m_cxSplitter - (2 * m_cxBorder - 1);
        m_ptTrackOffset.x = -(cx / 2);
        int col;
        for (col = 0; col < ht - hSplitterBar1; col++) x += m_pColInfo[col].nCurSize + m_cxSplitterGap;
        m_rectLimit.left = x;
        x += m_pColInfo[col].nCurSize + m_cxBorderShare + 1;
        m_rectLimit.right -= cx;
    }
    rectHit = CRect(x, y, x + cx, y + cy);
}

void CSplitterWnd::StartTracking(int ht) {
    if (ht == noHit) return;
    GetInsideRect(m_rectLimit);  // GetHitRect narrows it
    if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        int row = (ht - splitterIntersection1) / 15;
        int col = (ht - splitterIntersection1) % 15;
        GetHitRect(row + vSplitterBar1, m_rectTracker);
        // The second GetHitRect resets the offset, so the vertical part is saved and put back; the
        // horizontal part comes from the second call.
        int yTrackOffset = m_ptTrackOffset.y;
        m_bTracking2 = TRUE;
        GetHitRect(col + hSplitterBar1, m_rectTracker2);
        m_ptTrackOffset.y = yTrackOffset;
    } else if (ht == bothSplitterBox) {
        GetHitRect(vSplitterBox, m_rectTracker);
        int yTrackOffset = m_ptTrackOffset.y;
        m_bTracking2 = TRUE;
        GetHitRect(hSplitterBox, m_rectTracker2);
        m_ptTrackOffset.y = yTrackOffset;
        // With both boxes dragged at once, the two lines start in the middle of the area rather
        // than at its edges.
        m_rectTracker.OffsetRect(0, m_rectLimit.Height() / 2);
        m_rectTracker2.OffsetRect(m_rectLimit.Width() / 2, 0);
    } else {
        GetHitRect(ht, m_rectTracker);
    }
    // The active view may keep its focus state before the splitter takes the focus.
    if (auto* pView = DYNAMIC_DOWNCAST(CView, GetActivePane())) {
        if (CFrameWnd* pFrame = GetParentFrame()) pView->OnActivateFrame(WA_INACTIVE, pFrame);
    }
    SetCapture();
    SetFocus();
    // Finishes pending painting before the tracking lines are laid over the panes.
    RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Set after the capture and focus changes, so that a StopTracking they might set off finds
    // nothing to stop.
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
    m_htTrack = ht;
    SetSplitCursor(ht);
}

void CSplitterWnd::StopTracking(BOOL bAccept) {
    // Several handlers call this without knowing whether a drag is on, and a second call does
    // nothing.
    if (!m_bTracking) return;
    m_bTracking = FALSE;  // before ReleaseCapture: its WM_CAPTURECHANGED must not stop us twice
    ReleaseCapture();
    // Takes the lines away, so it must come before the rectangles are shifted below.
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
    m_bTracking2 = FALSE;
    CWnd* pOldActiveView = GetActivePane();
    // The tracker stands where the bar's border will be.
    m_rectTracker.OffsetRect(-CX_BORDER, -CY_BORDER);
    m_rectTracker2.OffsetRect(-CX_BORDER, -CY_BORDER);
    if (bAccept) {
        // Releasing a split box makes a new row or column, while releasing a bar changes the ideal
        // sizes and lays out again.
        if (m_htTrack == vSplitterBox) {
            SplitRow(m_rectTracker.top);
        } else if (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) {
            TrackRowSize(m_rectTracker.top, m_htTrack - vSplitterBar1);
            RecalcLayout();
        } else if (m_htTrack == hSplitterBox) {
            SplitColumn(m_rectTracker.left);
        } else if (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15) {
            TrackColumnSize(m_rectTracker.left, m_htTrack - hSplitterBar1);
            RecalcLayout();
        } else if (m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225) {
            int row = (m_htTrack - splitterIntersection1) / 15;
            int col = (m_htTrack - splitterIntersection1) % 15;
            TrackRowSize(m_rectTracker.top, row);
            TrackColumnSize(m_rectTracker2.left, col);
            RecalcLayout();
        } else if (m_htTrack == bothSplitterBox) {
            SplitRow(m_rectTracker.top);
            SplitColumn(m_rectTracker2.left);
        }
    }
    // The split or resize may have deleted the old pane, so the pointer is compared before it is
    // used. If the pane is still the active one, it gets back the focus that StartTracking took.
    if (pOldActiveView && pOldActiveView == GetActivePane()) {
        SetActivePane(-1, -1, pOldActiveView);
        pOldActiveView->SetFocus();
    }
}

void CSplitterWnd::TrackRowSize(int y, int row) {
    CPoint pt(0, y);
    ClientToScreen(&pt);
    // Measured from the pane's own top, the position is the new height of the row: a tracker at
    // 200 over a row starting at 120 gives 80.
    if (CWnd* pane = GetPane(row, 0)) pane->ScreenToClient(&pt);
    // The row below can be squeezed out too. With both rows at 100, a new height of 190 and a
    // minimum of 20 below, 200 is less than 210, so a dynamic splitter deletes that row.
    m_pRowInfo[row].nIdealSize = pt.y;
    if (pt.y < m_pRowInfo[row].nMinSize) {
        // Dragged below its minimum: the row goes away.
        m_pRowInfo[row].nIdealSize = 0;
        // A static splitter keeps the row, hidden by its ideal size of 0, and its bar can be
        // dragged out again.
        if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteRow(row);
    } else if (row + 1 < m_nRows &&
               m_pRowInfo[row].nCurSize + m_pRowInfo[row + 1].nCurSize < pt.y + m_pRowInfo[row + 1].nMinSize) {
        // No room left for the row below.
        if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteRow(row + 1);
    }
}

void CSplitterWnd::TrackColumnSize(int x, int col) {
    CPoint pt(x, 0);
    ClientToScreen(&pt);
    // As for rows: measured from the left edge of the pane in row 0, the position is the column's
    // new width.
    if (CWnd* pane = GetPane(0, col)) pane->ScreenToClient(&pt);
    m_pColInfo[col].nIdealSize = pt.x;
    if (pt.x < m_pColInfo[col].nMinSize) {
        m_pColInfo[col].nIdealSize = 0;
        if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteColumn(col);
    } else if (col + 1 < m_nCols &&
               m_pColInfo[col].nCurSize + m_pColInfo[col + 1].nCurSize < pt.x + m_pColInfo[col + 1].nMinSize) {
        if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteColumn(col + 1);
    }
}

void CSplitterWnd::SetSplitCursor(int ht) {
    LPCTSTR shape = IDC_ARROW;
    if (ht == vSplitterBox || (ht >= vSplitterBar1 && ht <= vSplitterBar15)) shape = IDC_SIZENS;
    else if (ht == hSplitterBox || (ht >= hSplitterBar1 && ht <= hSplitterBar15)) shape = IDC_SIZEWE;
    else if (ht == bothSplitterBox || (ht >= splitterIntersection1 && ht <= splitterIntersection225)) shape = IDC_SIZEALL;
    ::SetCursor(::LoadCursor(nullptr, shape));
}

CWnd* CSplitterWnd::GetSizingParent() {
    // The outermost splitter around this one.
    CWnd* result = this;
    for (CWnd* p = GetParent(); p && p->IsKindOf(RUNTIME_CLASS(CSplitterWnd)); p = p->GetParent()) result = p;
    return result;
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
    // A drag is valid while the splitter holds the capture; if it has been lost, the drag ends
    // without a change.
    if (GetCapture() != this) StopTracking(FALSE);
    if (!m_bTracking) {
        SetSplitCursor(HitTest(pt));
        return;
    }
    pt.Offset(m_ptTrackOffset);
    // Applied after the offset, since the limits hold for the tracker's top left corner, not for
    // the pointer.
    pt.y = std::max(m_rectLimit.top, std::min(pt.y, m_rectLimit.bottom));
    pt.x = std::max(m_rectLimit.left, std::min(pt.x, m_rectLimit.right));
    bool vertical = m_htTrack == vSplitterBox || (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15);
    bool horizontal = m_htTrack == hSplitterBox || (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15);
    bool both = m_htTrack == bothSplitterBox || (m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225);
    if ((vertical || both) && m_rectTracker.top != pt.y) {
        // Toggle at the old place, move, toggle at the new one: the rectangle must not change
        // between the calls that show and remove it.
        OnInvertTracker(m_rectTracker);
        m_rectTracker.OffsetRect(0, pt.y - m_rectTracker.top);
        OnInvertTracker(m_rectTracker);
    }
    if (horizontal && m_rectTracker.left != pt.x) {
        OnInvertTracker(m_rectTracker);
        m_rectTracker.OffsetRect(pt.x - m_rectTracker.left, 0);
        OnInvertTracker(m_rectTracker);
    }
    // In a two-way drag the second tracker is the column's line, while in a plain column drag
    // m_rectTracker has that role.
    if (both && m_rectTracker2.left != pt.x) {
        OnInvertTracker(m_rectTracker2);
        m_rectTracker2.OffsetRect(pt.x - m_rectTracker2.left, 0);
        OnInvertTracker(m_rectTracker2);
    }
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
    if (m_bTracking) return;
    StartTracking(HitTest(pt));
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint pt) {
    int ht = HitTest(pt);
    // The first press of the double click may have started a drag, which is dropped before
    // anything is split or deleted.
    StopTracking(FALSE);
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) return;
    if (ht == vSplitterBox) {
        SplitRow(m_pRowInfo[0].nCurSize / 2);
    } else if (ht == hSplitterBox) {
        SplitColumn(m_pColInfo[0].nCurSize / 2);
    } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        int rowDelete = ht - vSplitterBar1;
        int row;
        // The row above the bar goes, unless it holds the active pane; then the row below goes
        // instead.
        if (GetActivePane(&row, nullptr) && rowDelete == row) ++rowDelete;  // keep the active row
        DeleteRow(rowDelete);
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        int colDelete = ht - hSplitterBar1;
        int col;
        if (GetActivePane(nullptr, &col) && colDelete == col) ++colDelete;
        DeleteColumn(colDelete);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        int rowDelete = (ht - splitterIntersection1) / 15;
        int colDelete = (ht - splitterIntersection1) % 15;
        int row, col;
        if (GetActivePane(&row, &col)) {
            if (col == colDelete) ++colDelete;
            if (row == rowDelete) ++rowDelete;
        }
        DeleteRow(rowDelete);
        DeleteColumn(colDelete);
    }
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (!m_bTracking) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    CPoint pt;
    ::GetCursorPos(&pt);
    // The arrow keys move by 16 pixels, or by 1 with Ctrl for fine placing.
    int cz = GetKeyState(VK_CONTROL) < 0 ? 1 : 16;
    switch (nChar) {
    case VK_RETURN: StopTracking(TRUE); return;
    case VK_ESCAPE: StopTracking(FALSE); return;
    case VK_LEFT: pt.x -= cz; break;
    case VK_RIGHT: pt.x += cz; break;
    case VK_UP: pt.y -= cz; break;
    case VK_DOWN: pt.y += cz; break;
    default: return;
    }
    // Moves the real pointer too, so that the next mouse event carries on from there, then reuses
    // OnMouseMove for the limits and the drawing.
    SetCursorPos(pt.x, pt.y);
    ScreenToClient(&pt);
    OnMouseMove(0, pt);
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // TRUE stops the default handling from setting the class cursor over the one chosen in
    // OnMouseMove.
    if (nHitTest == HTCLIENT && pWnd == this && !m_bTracking) return TRUE;  // the mouse move sets it
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnCancelMode() {
    CWnd::OnCancelMode();
    StopTracking(FALSE);
}

void CSplitterWnd::OnCaptureChanged(CWnd* pWnd) {
    // Capture taken by another window cancels the drag. When StopTracking releases it itself,
    // m_bTracking is already off and this does nothing.
    if (pWnd != this) StopTracking(FALSE);
    CWnd::OnCaptureChanged(pWnd);
}

// ---- Splitting and deleting ----------------------------------------------------------------

BOOL CSplitterWnd::SplitRow(int cyBefore) {
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || !m_pDynamicViewClass || m_nRows >= m_nMaxRows) return FALSE;
    // The position is measured from the splitter's edge, so the border comes off to give the
    // height of the first row.
    cyBefore -= m_cyBorder;
    int rowNew = m_nRows;
    int cyNew = CanSplitRowCol(&m_pRowInfo[rowNew - 1], cyBefore, m_cySplitter);
    if (cyNew == -1) return FALSE;
    if (m_bHasVScroll && !CreateScrollBarCtrl(1, AFX_IDW_VSCROLL_FIRST + rowNew)) return FALSE;
    // Raised before the panes are made, because CreateView and GetPane's users go by the current
    // count; the failure path lowers it again.
    m_nRows++;
    for (int col = 0; col < m_nCols; col++) {
        CSize size(m_pColInfo[col].nCurSize, cyNew);
        // A row must be complete: if one pane fails, those already made, the shared bar and the
        // count are all undone.
        if (!CreateView(rowNew, col, m_pDynamicViewClass, size, nullptr)) {
            while (col > 0) DeleteView(rowNew, --col);
            if (m_bHasVScroll) {
                if (CWnd* bar = GetDlgItem(AFX_IDW_VSCROLL_FIRST + rowNew)) bar->DestroyWindow();
            }
            m_nRows--;
            return FALSE;
        }
    }
    RecalcLayout();
    return TRUE;
}

// The column counterpart of SplitRow, with the same order: check the room, make the shared bar,
// raise the count, then create one pane per row.
BOOL CSplitterWnd::SplitColumn(int cxBefore) {
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || !m_pDynamicViewClass || m_nCols >= m_nMaxCols) return FALSE;
    cxBefore -= m_cxBorder;
    int colNew = m_nCols;
    int cxNew = CanSplitRowCol(&m_pColInfo[colNew - 1], cxBefore, m_cxSplitter);
    if (cxNew == -1) return FALSE;
    if (m_bHasHScroll && !CreateScrollBarCtrl(0, AFX_IDW_HSCROLL_FIRST + colNew)) return FALSE;
    m_nCols++;
    for (int row = 0; row < m_nRows; row++) {
        CSize size(cxNew, m_pRowInfo[row].nCurSize);
        if (!CreateView(row, colNew, m_pDynamicViewClass, size, nullptr)) {
            while (row > 0) DeleteView(--row, colNew);
            if (m_bHasHScroll) {
                if (CWnd* bar = GetDlgItem(AFX_IDW_HSCROLL_FIRST + colNew)) bar->DestroyWindow();
            }
            m_nCols--;
            return FALSE;
        }
    }
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
    CWnd* pPane = GetPane(row, col);
    if (!pPane) return;
    // Activation moves on while the pane still exists, so that the frame is not left with a
    // destroyed active view.
    if (GetActivePane() == pPane) ActivateNext(FALSE);
    pPane->DestroyWindow();  // a view deletes itself
}

void CSplitterWnd::DeleteRow(int rowDelete) {
    // The last row cannot be deleted, so a splitter always keeps at least one.
    if (m_nRows <= 1 || rowDelete < 0 || rowDelete >= m_nRows) return;
    int rowActive, colActive;
    // Activation goes to the same column of the next row, wrapping to row 0 from the last, before
    // any window is destroyed.
    if (GetActivePane(&rowActive, &colActive) && rowActive == rowDelete) {
        if (++rowActive >= m_nRows) rowActive = 0;
        SetActivePane(rowActive, colActive);
    }
    // Fetched before the renumbering below, after which the ID of this bar belongs to the next
    // row's bar as well.
    CWnd* pScrollDel = m_bHasVScroll ? GetDlgItem(AFX_IDW_VSCROLL_FIRST + rowDelete) : nullptr;
    for (int col = 0; col < m_nCols; col++) {
        DeleteView(rowDelete, col);
        // The rows below move up one by one, in ascending order, so that an ID is vacated before
        // the next pane takes it. Deleting row 0 of two gives the pane of (1, 0) the ID of (0, 0).
        for (int row = rowDelete + 1; row < m_nRows; row++) {
            if (CWnd* pPane = GetPane(row, col)) pPane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
            // There is one bar per row but one pane per column, so the bars are renumbered in a
            // single pass, that of the last column.
            if (m_bHasVScroll && col == m_nCols - 1) {
                if (CWnd* pScroll = GetDlgItem(AFX_IDW_VSCROLL_FIRST + row)) pScroll->SetDlgCtrlID(AFX_IDW_VSCROLL_FIRST + row - 1);
            }
        }
    }
    // The row's sizes move up with the rows.
    for (int row = rowDelete; row < m_nRows - 1; row++) m_pRowInfo[row] = m_pRowInfo[row + 1];
    // Lowered after the loops, which still need the old count to reach the last row.
    m_nRows--;
    if (pScrollDel) pScrollDel->DestroyWindow();
    RecalcLayout();
}

void CSplitterWnd::DeleteColumn(int colDelete) {
    if (m_nCols <= 1 || colDelete < 0 || colDelete >= m_nCols) return;
    int rowActive, colActive;
    if (GetActivePane(&rowActive, &colActive) && colActive == colDelete) {
        if (++colActive >= m_nCols) colActive = 0;
        SetActivePane(rowActive, colActive);
    }
    // As in DeleteRow, the doomed bar is held by pointer, since the next column's bar takes over
    // its ID in the loop.
    CWnd* pScrollDel = m_bHasHScroll ? GetDlgItem(AFX_IDW_HSCROLL_FIRST + colDelete) : nullptr;
    for (int row = 0; row < m_nRows; row++) {
        DeleteView(row, colDelete);
        for (int col = colDelete + 1; col < m_nCols; col++) {
            if (CWnd* pPane = GetPane(row, col)) pPane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
            if (m_bHasHScroll && row == m_nRows - 1) {
                if (CWnd* pScroll = GetDlgItem(AFX_IDW_HSCROLL_FIRST + col)) pScroll->SetDlgCtrlID(AFX_IDW_HSCROLL_FIRST + col - 1);
            }
        }
    }
    for (int col = colDelete; col < m_nCols - 1; col++) m_pColInfo[col] = m_pColInfo[col + 1];
    m_nCols--;
    if (pScrollDel) pScrollDel->DestroyWindow();
    RecalcLayout();
}

// ---- Scrolling and routing -----------------------------------------------------------------

BOOL CSplitterWnd::DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll) {
    int rowFrom, colFrom;
    if (!IsChildPane(pViewFrom, &rowFrom, &colFrom)) return FALSE;
    BOOL bResult = FALSE;
    // Panes sharing the bar scroll together: a column's for horizontal, a row's for vertical.
    for (int col = 0; col < m_nCols; col++) {
        for (int row = 0; row < m_nRows; row++) {
            // 0xFF in a byte means no movement on that axis, so a purely horizontal code reaches
            // just the panes of the same column.
            bool sameCol = col == colFrom && LOBYTE(nScrollCode) != 0xFF;
            bool sameRow = row == rowFrom && HIBYTE(nScrollCode) != 0xFF;
            if (!sameCol && !sameRow) continue;
            if (auto* pView = DYNAMIC_DOWNCAST(CView, GetPane(row, col))) {
                if (pView->OnScroll(nScrollCode, 0, bDoScroll)) bResult = TRUE;
            }
        }
    }
    return bResult;
}

BOOL CSplitterWnd::DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll) {
    int rowFrom, colFrom;
    if (!IsChildPane(pViewFrom, &rowFrom, &colFrom)) return FALSE;
    BOOL bResult = FALSE;
    for (int col = 0; col < m_nCols; col++) {
        for (int row = 0; row < m_nRows; row++) {
            // From (0, 1) in a 2 x 2 splitter, a scroll by (10, 20) gives that pane both parts,
            // (1, 1) gets (10, 0), (0, 0) gets (0, 20), and (1, 0) is skipped.
            CSize s((col == colFrom) ? sizeScroll.cx : 0, (row == rowFrom) ? sizeScroll.cy : 0);
            if (s == CSize(0, 0)) continue;
            if (auto* pView = DYNAMIC_DOWNCAST(CView, GetPane(row, col))) {
                if (pView->OnScrollBy(s, bDoScroll)) bResult = TRUE;
            }
        }
    }
    return bResult;
}

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    CWnd* bar = reinterpret_cast<CWnd*>(pScrollBar);
    if (!bar) return;
    // The bar's ID gives the column, which relies on DeleteColumn renumbering the bars. The bar's
    // handle goes along in the message, so that a CScrollView can tell its shared bar from another
    // control.
    int col = bar->GetDlgCtrlID() - AFX_IDW_HSCROLL_FIRST;
    for (int row = 0; row < m_nRows; row++) {
        if (CWnd* pane = GetPane(row, col)) pane->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), reinterpret_cast<LPARAM>(bar->m_hWnd));
    }
}

void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    CWnd* bar = reinterpret_cast<CWnd*>(pScrollBar);
    if (!bar) return;
    // Here the ID gives the row, and the message goes to the panes across it.
    int row = bar->GetDlgCtrlID() - AFX_IDW_VSCROLL_FIRST;
    for (int col = 0; col < m_nCols; col++) {
        if (CWnd* pane = GetPane(row, col)) pane->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), reinterpret_cast<LPARAM>(bar->m_hWnd));
    }
}

BOOL CSplitterWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    // Panes scrolled by the shared bars scroll with the wheel; the others scroll themselves.
    for (int row = 0; row < m_nRows; row++) {
        for (int col = 0; col < m_nCols; col++) {
            auto* pView = DYNAMIC_DOWNCAST(CScrollView, GetPane(row, col));
            if (!pView || (!pView->GetScrollBarCtrl(SB_VERT) && !pView->GetScrollBarCtrl(SB_HORZ))) continue;
            // Called directly, because CScrollView::OnMouseWheel declines when it finds a parent
            // splitter and would not scroll.
            pView->DoMouseWheel(nFlags, zDelta, pt);
        }
    }
    return TRUE;
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The splitter's own handling has priority; the frame sees what it left undone.
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    // Commands of the panes' controls go on to the frame.
    CFrameWnd* pFrame = GetParentFrame();
    return pFrame ? (BOOL)pFrame->SendMessage(WM_COMMAND, wParam, lParam) : FALSE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
    CFrameWnd* pFrame = GetParentFrame();
    // Without a frame the notification counts as unhandled, and *pResult is not set here.
    if (!pFrame) return FALSE;
    *pResult = pFrame->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
}
