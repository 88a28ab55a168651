/*
 * Implements the base view of the pages: it owns a list of draw objects, paints them over a
 * background, and finds, selects and invalidates them. List order is stacking order, so painting
 * runs from head to tail and hit tests from tail to head. A grid of panes divides the client area;
 * a resize or a dragged separator changes its sizes and then asks the virtual Layout, whose
 * refusal brings the old sizes back. Objects and panes use logical coordinates, converted through
 * OnPrepareDC. Requests carry a sequence number by which the page later knows its reply.
 */
#include "framework/BasePageView.h"

#include <cstdlib>
#include <cstring>

#include "framework/DrawQuoteStrip.h"
#include "framework/DrawTable.h"
#include "framework/FrameServices.h"
#include "framework/Requesters.h"
#include "link/VmTcp.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/SubscribedContracts.h"
#include "market/SysControl.h"
#include "platform/afx/App.h"
#include "platform/afx/FrameIds.h"
#include "platform/gdi/DC.h"

IDrawingPane* g_DrawingPane = nullptr;
const double g_PrintScale = 1.5;
SIZE g_ScreenPixelsPerInch = {96, 96};

IMPLEMENT_DYNCREATE(CBasePageView, CScrollView)

bool IsKindOfName(const CObject* pObj, const char* pszClass) {
    // The walk goes from the object's own class up through its bases, so the name of a base class
    // matches too.
    for (const CRuntimeClass* c = pObj->GetRuntimeClass(); c; c = c->m_pBaseClass) {
        if (std::strcmp(c->m_lpszClassName, pszClass) == 0) return true;
    }
    return false;
}

CBasePageView::CBasePageView() : m_nRequesterId(RegisterRequester(this)) {
    InitPageDescriptor(&m_Page);
    g_DrawingPane = nullptr;
}

CBasePageView::~CBasePageView() {
    ClearPaneLayout();
    while (!m_DrawList.IsEmpty()) delete m_DrawList.RemoveHead();
    g_DrawingPane = nullptr;
    // The selection only borrows pointers that the draw list owned and has just deleted, so it is
    // emptied without touching them.
    m_Selection.RemoveAll();
    RevokeRequester(m_nRequesterId);
}

// ---- class-library operations ----

void CBasePageView::Serialize(CArchive& ar) {
    UNUSED_ALWAYS(ar);
}

BOOL CBasePageView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~WS_BORDER;
    return CScrollView::PreCreateWindow(cs);
}

BOOL CBasePageView::IsSelected(const CObject* pDocItem) const {
    // The cast drops const only to suit Find, which compares pointers.
    return m_Selection.Find((CDrawObj*)pDocItem) != nullptr;
}

BOOL CBasePageView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
    return CScrollView::OnScrollBy(sizeScroll, bDoScroll) ? TRUE : FALSE;
}

void CBasePageView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    CScrollView::OnPrepareDC(pDC, pInfo);
    if (!pDC->IsPrinting()) {
        pDC->SetMapMode(MM_TEXT);
        return;
    }
    // One printed inch shows g_PrintScale screen inches of the page.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    // Dividing by 25.4 turns millimetres into inches: paper 254 mm wide is 10 inches, and 10 * 1.5
    // * 96 = 1440 logical units then span the full HORZRES pixels.
    pDC->SetWindowExt((int)(pDC->GetDeviceCaps(HORZSIZE) / 25.4 * g_PrintScale * g_ScreenPixelsPerInch.cx),
                      (int)(pDC->GetDeviceCaps(VERTSIZE) / 25.4 * g_ScreenPixelsPerInch.cy * g_PrintScale));
}

void CBasePageView::OnInitialUpdate() {
    CRect rc;
    GetClientRect(rc);
    // This also sets the mapping mode, which OnSize tests before it lays anything out.
    SetScrollSizes(MM_TEXT, CSize(rc.Width(), rc.Height()));
}

void CBasePageView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    m_bActive = bActivate;
    if (g_pMainFrame) g_pMainFrame->RecalcSplitTree();
}

void CBasePageView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // Document notices never repaint a page: objects repaint through the view.
    UNUSED_ALWAYS(pSender);
    UNUSED_ALWAYS(lHint);
    UNUSED_ALWAYS(pHint);
}

int CBasePageView::BackgroundColorId() const {
    // The mask matches ids with bits 4 to 6 all set, such as 0x70 or 0x7F. Page 272 is 0x110 and
    // has only bit 4 of the three, so it needs its own test.
    return ((m_Page.pageId & 0x70) == 0x70 || m_Page.pageId == 272) ? 87 : 1;
}

void CBasePageView::OnDraw(CDC* pDC) {
    CBrush brush(GetColor(BackgroundColorId()));
    if (pDC->IsPrinting()) {
        CRect rc;
        // The printout covers the window's client area, not the whole sheet; the print mapping of
        // OnPrepareDC scales it.
        GetLogicalClientRect(rc);
        pDC->IntersectClipRect(rc);
        pDC->FillRect(rc, &brush);
        DrawBackground(pDC);
        DrawObjects(pDC, rc);
        DrawSeparators(pDC, rc);
        return;
    }

    // The window's surface is itself off screen until the paint ends: the page paints into it
    // straight, with no bitmap of its own to fill and copy.
    CRect clip;
    pDC->GetClipBox(clip);
    CRect clientClip = clip;
    LogicalRectToClient(clientClip);
    // Saves the clip region and the brush origin, which both change below.
    const int saved = pDC->SaveDC();
    // Patterns start where an off-screen bitmap of the clip box would have started them.
    pDC->SetBrushOrg(clientClip.left + clientClip.left % 8, clientClip.top + clientClip.top % 8);
    pDC->IntersectClipRect(clip);
    pDC->FillRect(clip, &brush);
    DrawBackground(pDC);
    DrawObjects(pDC, clip);
    // Separators come last so that the objects cannot cover them.
    DrawSeparators(pDC, clip);
    pDC->RestoreDC(saved);
}

BOOL CBasePageView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CBasePageView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) {
    CScrollView::OnEndPrintPreview(pDC, pInfo, point, pView);
    if (g_pMainFrame) g_pMainFrame->SetPrintPreviewMode(0);
}

// ---- the pages' operations ----

CodeItem* CBasePageView::GetCurrentCode() {
    return nullptr;
}

void CBasePageView::OnPageFontChanged(CFont* pFont) {
    UNUSED_ALWAYS(pFont);
}

void CBasePageView::DrawBackground(CDC* pDC) {
    UNUSED_ALWAYS(pDC);
}

void CBasePageView::ExpireHighlights(CTime now) {
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetNext(pos);
        // The class test makes the cast valid; objects of other kinds are passed over.
        if (pObj->IsKindOf(RUNTIME_CLASS(CDrawTable))) static_cast<CDrawTable*>(pObj)->ExpireHighlights(now, this);
    }
}

void CBasePageView::OnFormulaChanged(const char* pszName) {
    UNUSED_ALWAYS(pszName);
}

void CBasePageView::Redraw() {
    InvalidateRect(nullptr, TRUE);
}

int CBasePageView::SelectTradeContract(BYTE nSelector) {
    UNUSED_ALWAYS(nSelector);
    return 0;
}

int CBasePageView::IsTradableCode() {
    return 0;
}

void CBasePageView::SetPeriod(int nPeriod) {
    UNUSED_ALWAYS(nPeriod);
}

void CBasePageView::SaveColumnSet() {}

void CBasePageView::SaveColumnSetAs() {}

void CBasePageView::EditColumnSet() {}

void CBasePageView::OnSizeChanged(int cx, int cy, int nFlag) {
    UNUSED_ALWAYS(cx);
    UNUSED_ALWAYS(cy);
    UNUSED_ALWAYS(nFlag);
}

void CBasePageView::RequestData() {}

// A page overrides this to place its objects in the panes. Returning 0 refuses the sizes, and
// RecalcPaneLayout and MoveSeparator then put the earlier ones back.
int CBasePageView::Layout() {
    return 1;
}

// ---- coordinates and titles ----

void CBasePageView::SetPageDescriptor(const PageDescriptor* pd) {
    std::memcpy(&m_Page, pd, sizeof(m_Page));
}

void CBasePageView::GetLogicalClientRect(RECT* pRect) {
    GetClientRect(pRect);
    ClientRectToLogical(pRect);
}

void CBasePageView::ClientToLogical(POINT* pPoint) {
    CClientDC dc(this);
    // Uses the same mapping as painting, so that a mouse position and a drawn object agree; the
    // print info is null because no print job is involved.
    OnPrepareDC(&dc, nullptr);
    dc.DPtoLP(pPoint);
}

void CBasePageView::LogicalToClient(POINT* pPoint) {
    CClientDC dc(this);
    OnPrepareDC(&dc, nullptr);
    dc.LPtoDP(pPoint);
}

void CBasePageView::ClientRectToLogical(RECT* pRect) {
    CClientDC dc(this);
    OnPrepareDC(&dc, nullptr);
    // A RECT has the memory layout of two POINTs, its top left and bottom right corners, so both
    // convert in one call.
    dc.DPtoLP(reinterpret_cast<POINT*>(pRect), 2);
}

void CBasePageView::LogicalRectToClient(RECT* pRect) {
    CClientDC dc(this);
    OnPrepareDC(&dc, nullptr);
    dc.LPtoDP(reinterpret_cast<POINT*>(pRect), 2);
    // A mapping may flip an axis, so the corners are put back in order for callers that need left
    // <= right and top <= bottom.
    static_cast<CRect*>(pRect)->NormalizeRect();
}

// Scrolls just far enough to show the rectangle, plus a margin of 16. With the visible bottom at
// 500 and y2 = 530, the step is 530 - 500 + 16 = 46. When both edges stick out, the top or left
// one decides.
int CBasePageView::ScrollToShow(int x1, int y1, int x2, int y2) {
    CRect rc;
    GetLogicalClientRect(rc);
    CSize delta(0, 0);
    if (y1 < rc.top) {
        delta.cy = y1 - rc.top - 16;
    } else if (y2 > rc.bottom) {
        delta.cy = y2 - rc.bottom + 16;
    }
    if (x1 < rc.left) {
        delta.cx = x1 - rc.left - 16;
    } else if (x2 > rc.right) {
        delta.cx = x2 - rc.right + 16;
    }
    return OnScrollBy(delta, TRUE);
}

void CBasePageView::UpdateFrameTitle() {
    CWnd* pFrame = AfxGetMainWnd();
    if (!pFrame) return;
    pFrame->SetWindowText(m_strTitle.IsEmpty() ? g_AppTitle : g_AppTitle + "-" + m_strTitle);
}

void CBasePageView::SetTechPageTitle() {
    // The test is true for derived classes as well, so the first matching name decides the title.
    if (IsKindOfName(this, "CQhTechAnalisysPageView")) {
        m_strTitle = "技术分析";
    } else if (IsKindOfName(this, "CBigTechAnalisysPageView")) {
        m_strTitle = "大盘技术分析";
    } else if (IsKindOfName(this, "CQhTickPageView")) {
        m_strTitle = "Tick图表";
    } else if (IsKindOfName(this, "CQhTechCompView")) {
        m_strTitle = "多合约分析(套利分析)";
    } else {
        m_strTitle = "技术分析";
    }
    UpdateFrameTitle();
}

// ---- the draw list ----

void CBasePageView::AddDrawObject(CDrawObj* pObj) {
    m_DrawList.AddTail(pObj);
    pObj->m_pDocument = GetDocument();
}

// Takes ownership as AddDrawObject does, but puts the object beneath all others and makes it the
// one ApplyGridLines looks at.
void CBasePageView::InsertDrawObject(CDrawObj* pObj) {
    m_DrawList.AddHead(pObj);
    pObj->m_pDocument = GetDocument();
}

// Only unlinks the object: the caller owns it from here on. The selection is not touched, so a
// caller about to delete the object must also Deselect it.
void CBasePageView::RemoveDrawObject(CDrawObj* pObj) {
    if (POSITION pos = m_DrawList.Find(pObj)) m_DrawList.RemoveAt(pos);
}

void CBasePageView::SelectDrawObj(CDrawObj* pObj, BOOL bAdd) {
    if (!bAdd) {
        // OnUpdate does nothing in this class; a page that overrides it gets this hint while the
        // old selection is still in the list.
        OnUpdate(nullptr, 2, nullptr);
        m_Selection.RemoveAll();
    }
    // A null object with bAdd FALSE just clears the selection, and the IsSelected test keeps an
    // object from being listed twice.
    if (pObj && !IsSelected(pObj)) {
        m_Selection.AddTail(pObj);
        pObj->Invalidate(this);
    }
}

void CBasePageView::Deselect(CDrawObj* pObj, BOOL bInvalidate) {
    POSITION pos = m_Selection.Find(pObj);
    if (!pos) return;
    if (bInvalidate) pObj->Invalidate(this);
    m_Selection.RemoveAt(pos);
}

void CBasePageView::SelectWithinRect(RECT rcClient, BOOL bAdd) {
    if (!bAdd) SelectDrawObj(nullptr, FALSE);
    // The rectangle was passed by value, so converting it in place leaves the caller's copy alone.
    ClientRectToLogical(&rcClient);
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetNext(pos);
        if (pObj->Intersects(&rcClient)) SelectDrawObj(pObj, TRUE);
    }
}

void CBasePageView::InvalidateObject(CDrawObj* pObj) {
    if (!GetSafeHwnd()) return;
    // The rectangle is copied because the object keeps it in logical units while InvalidateRect
    // needs client pixels.
    CRect rc = pObj->m_rcInvalid;
    LogicalRectToClient(rc);
    InvalidateRect(rc, FALSE);
}

void CBasePageView::RedrawObject(void* pObj) {
    InvalidateObject(static_cast<CDrawObj*>(pObj));
}

void CBasePageView::DrawObjects(CDC* pDC, const RECT* pClip) {
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) m_DrawList.GetNext(pos)->Draw(pDC, pClip);
}

CDrawObj* CBasePageView::ObjectAt(POINT ptLogical) {
    // The probe is one unit wide and high, since a rectangle without area would intersect nothing.
    const CRect probe(ptLogical.x, ptLogical.y, ptLogical.x + 1, ptLogical.y + 1);
    for (POSITION pos = m_DrawList.GetTailPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetPrev(pos);
        if (pObj->IsShown() && pObj->Intersects(probe)) return pObj;
    }
    return nullptr;
}

CDrawObj* CBasePageView::ChartPaneAt(POINT ptLogical) {
    for (POSITION pos = m_DrawList.GetTailPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetPrev(pos);
        if (pObj->m_nKind == DRAWKIND_CHART_PANE && pObj->HitTest(ptLogical.x, ptLogical.y, this, HIT_CHART_PANE))
            return pObj;
    }
    return nullptr;
}

// ---- requests and replies ----

uint16_t CBasePageView::NextRequestSeq() {
    // The number is kept signed, and MatchReplySeq casts it back: 40000 is stored as -25536 and
    // compares as 40000 again. A new number also makes the page ignore replies to its earlier
    // requests.
    m_nReqSeq = (int16_t)++g_RequestSeq;
    return g_RequestSeq;
}

void CBasePageView::SendRequest(void* pRequest, int nLength) {
    if (g_pMainFrame) g_pMainFrame->SendRequest(pRequest, nLength, this);
}

void CBasePageView::KeepQuotePushed(const CodeItem& code) {
    CodeItem item = code;
    // Works on a copy, so the caller's item keeps its selector and index. A negative index after
    // resolving means there is nothing to subscribe.
    ResolveCodeItems(&item, 1);
    if (item.index < 0) return;
    item.selector = CODE_EXACT;
    if (AddSubscribedContract(&item) <= 0) return;
    const HWND hFrame = g_pMainFrame ? g_pMainFrame->FrameWindow() : nullptr;
    // Posting returns at once and leaves the request to the frame's message loop; IsWindow also
    // covers a missing frame, whose handle is null here.
    if (::IsWindow(hFrame)) ::PostMessage(hFrame, WM_FRAME_COMMAND, FRAME_REQUEST_QUOTES, 0);
}

const RequestHeader* CBasePageView::MatchReply(const VMNotify* pNotify, WORD nType) const {
    const RequestHeader* pHeader = MatchReplySeq(pNotify);
    return pHeader && pHeader->type == nType ? pHeader : nullptr;
}

const RequestHeader* CBasePageView::MatchReplySeq(const VMNotify* pNotify) const {
    // The kind and size are checked before the notice is read as the larger VMNotifyData, and the
    // total before the data is read as a header. The pointer returned leads into the notice's own
    // data, so it is good only as long as that is.
    if (!pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return nullptr;
    const VMNotifyData* pData = reinterpret_cast<const VMNotifyData*>(pNotify);
    if (pData->event != VMN_DATA_COMPLETE || !pData->data || pData->total < (int)sizeof(RequestHeader))
        return nullptr;
    const RequestHeader* pHeader = reinterpret_cast<const RequestHeader*>(pData->data);
    return pHeader->seq == (uint16_t)m_nReqSeq ? pHeader : nullptr;
}

// ---- the pane grid ----

int CBasePageView::SetPaneLayout(int nColumns, int nRows, const PaneRecord* pColumns, const PaneRecord* pRows,
                                 const PaneSpan* pSpans) {
    if (!m_Grid.Set(nColumns, nRows, pColumns, pRows, pSpans)) return 0;
    if (!m_Grid.IsEmpty()) RecalcPaneLayout();
    return 1;
}

// Builds two columns, a filling one for the charts and the side panel. The order matters: the
// panel's width and the rows must be set before the grid is calculated, and UpdateSidePanel reads
// the view option that ApplySidePanelWidth leaves behind.
int CBasePageView::CreatePaneLayout(int nRows, int nUnused, BOOL bSidePanel) {
    UNUSED_ALWAYS(nUnused);
    if (nRows < 1) return 0;
    ClearPaneLayout();
    m_Grid.m_Columns.assign(2, PaneRecord {});
    m_Grid.m_Rows.assign(nRows, PaneRecord {});
    m_Grid.m_Spans.assign(nRows + 1, PaneSpan {});
    m_Grid.m_Columns[0].flags = PANE_FILL;
    m_Grid.m_Columns[1].minimum = 0;
    ApplySidePanelWidth(&m_Grid.m_Columns[1], bSidePanel);
    InitChartRows(TRUE);
    RecalcPaneLayout();
    UpdateSidePanel();
    return 1;
}

int CBasePageView::AddPaneColumns(int n) {
    const CPaneGrid before = m_Grid;  // a refusal leaves the grid as it was
    // What is added are rows, in spite of the method's name.
    if (!m_Grid.AddRows(n)) return 0;
    if (!InitChartRows(FALSE)) {
        m_Grid = before;
        return 0;
    }
    RecalcPaneLayout();
    return 1;
}

int CBasePageView::InitChartRows(BOOL bSaved) {
    // A null block stands for no saved sizes.
    return m_Grid.InitChartRows(bSaved ? m_pLayoutBlock : nullptr, m_nLayoutBlockSize);
}

void CBasePageView::ClearPaneLayout() {
    m_Grid.Clear();
}

void CBasePageView::RecalcPaneLayout() {
    CRect rc;
    GetLogicalClientRect(rc);
    // An empty client area, as in a window not yet sized, would leave nothing to share out, so the
    // present sizes stay.
    if (rc.IsRectEmpty()) return;
    const CPaneGrid::FillSizes saved = m_Grid.Recalc(rc);
    if (!Layout()) m_Grid.RestoreFill(saved);
    // Swapping with an empty vector also frees the memory, which clear would not; each completed
    // recalculation thus forgets the zoomed rows.
    std::vector<PaneRecord>().swap(m_ZoomRows);
}

CPoint CBasePageView::GetPaneOffset(int nColumn, int nRow) const {
    return m_Grid.GetPaneOffset(nColumn, nRow);
}

void CBasePageView::GetPaneRect(int nColumn, int nRow, RECT* pRect) const {
    m_Grid.GetPaneRect(nColumn, nRow, pRect);
}

void CBasePageView::ApplySidePanelWidth(PaneRecord* pColumn, BOOL bEnabled) {
    CRect rc;
    GetLogicalClientRect(rc);
    int16_t& state = m_Page.viewOption;
    // The panel needs a width of 600 only while the option is undecided: at 599 it becomes hidden,
    // at 600 shown. The outcome is written to the option, so a hidden panel stays hidden until the
    // option is changed elsewhere.
    if (bEnabled && g_TechRightPanelMode && state != SIDE_PANEL_HIDDEN &&
        (state == SIDE_PANEL_SHOWN || rc.Width() >= 600)) {
        pColumn->size = m_nSideWidth;
        state = SIDE_PANEL_SHOWN;
        return;
    }
    // Remembers the width for the next showing; the test keeps a second hiding from replacing it
    // with 0.
    if (pColumn->size > 0) m_nSideWidth = pColumn->size;
    pColumn->size = 0;
    state = SIDE_PANEL_HIDDEN;
}

void CBasePageView::UpdateSidePanel() {
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetNext(pos);
        if (pObj->m_nKind != DRAWKIND_SIDE_STRIP) continue;
        // The strip stands in for the right-hand panel while that is hidden.
        if (pObj->IsKindOf(RUNTIME_CLASS(CDrawQuoteStrip)))
            static_cast<CDrawQuoteStrip*>(pObj)->SetShown(m_Page.viewOption == SIDE_PANEL_HIDDEN ? 1 : 0, this);
        return;
    }
}

int CBasePageView::HitTestSeparator(int x, int y) {
    RECT found;
    const int hit = m_Grid.HitTestSeparator(x, y, &found);
    // A miss leaves the rectangle of the last separator hit as it was.
    if (hit) m_rcSeparator = found;
    return hit;
}

void CBasePageView::MoveSeparator(int nIndex, int nDelta) {
    PaneRecord* pFirst = nullptr;
    PaneRecord* pSecond = nullptr;
    int nFirst = 0, nSecond = 0;
    if (!m_Grid.PlanSeparatorMove(nIndex, nDelta, &pFirst, &pSecond, &nFirst, &nSecond)) return;
    // Invalidates the old places before the sizes change and the new ones afterwards; otherwise
    // the old lines would stay on the screen.
    InvalidateSeparators();
    const int nOldFirst = pFirst->size;
    const int nOldSecond = pSecond->size;
    pFirst->size = nFirst;
    pSecond->size = nSecond;
    // The page may refuse the sizes, for which the old ones were kept.
    if (!Layout()) {
        pFirst->size = nOldFirst;
        pSecond->size = nOldSecond;
    }
    InvalidateSeparators();
}

void CBasePageView::InvalidateSeparators() {
    if (!GetSafeHwnd()) return;
    // Each rectangle is taken as a copy because the conversion overwrites it.
    for (CRect rc : m_Grid.GetMovableSeparatorRects()) {
        LogicalRectToClient(rc);
        InvalidateRect(rc, FALSE);
    }
}

void CBasePageView::DrawSeparators(CDC* pDC, const RECT* pClip) {
    for (const CRect& rc : m_Grid.GetMovableSeparatorRects()) {
        CRect r = rc & *pClip;
        // DrawFocusRect inverts pixels, so a second call on the same spot would erase the frame;
        // it relies on OnDraw having just filled the background.
        if (!r.IsRectEmpty()) pDC->DrawFocusRect(r);
    }
}

// ---- fonts and lines ----

int CBasePageView::GetVisibleLineCount(int x1, int y1, int x2, int y2) {
    UNUSED_ALWAYS(x1);
    UNUSED_ALWAYS(x2);
    CClientDC dc(this);
    OnPrepareDC(&dc, nullptr);
    CFont* pOld = dc.SelectObject(GetPageFont());
    TEXTMETRIC tm {};
    dc.GetTextMetrics(&tm);
    if (pOld) dc.SelectObject(pOld);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading + g_RowGap;
    if (lineHeight <= 0) return 1;
    // One line height is set aside before dividing: with lines of 20, a height of 400 gives (400 -
    // 20) / 20 = 19 rows. A height of 30 gives 0, which becomes 1 below.
    int count = (y2 - y1 - lineHeight) / lineHeight;
    if (count > g_MaxQuoteRows) count = g_MaxQuoteRows;
    return count == 0 ? 1 : count;
}

CFont* CBasePageView::GetPageFont() {
    const int paneId = g_pMainFrame && m_pSplitWnd ? g_pMainFrame->GetPaneId(m_pSplitWnd) : 0;
    // The pane's own font comes first, under its id plus 0x10000; without one, font 18 serves.
    if (CFont* pFont = ::GetFont(paneId + 0x10000)) return pFont;
    return ::GetFont(18);
}

void CBasePageView::ApplyGridLines(BOOL bRedraw) {
    if (IsNonReportPage(&m_Page) || m_DrawList.IsEmpty()) return;
    CDrawObj* pFirst = m_DrawList.GetHead();
    // Only the head of the list is looked at, so the table must be the bottom object to get its
    // lines.
    if (pFirst->IsKindOf(RUNTIME_CLASS(CDrawTable))) static_cast<CDrawTable*>(pFirst)->SetGridLines(g_GridRaster);
    if (bRedraw) InvalidateRect(nullptr, TRUE);
}

// ---- messages ----

int CBasePageView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CScrollView::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CBasePageView::OnDestroy() {
    // The objects hear of the end before the base class handles it, while the window still exists;
    // they are deleted later, in the destructor.
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) m_DrawList.GetNext(pos)->OnViewDestroy(this);
    CScrollView::OnDestroy();
}

void CBasePageView::OnSize(UINT nType, int cx, int cy) {
    // A page lays itself out in its window: the scroll range follows the window as the initial
    // update set it, so a page whose pane was made smaller shows no scroll bars.
    if (nType != SIZE_MINIMIZED && m_nMapMode == MM_TEXT && cx > 0 && cy > 0) SetScrollSizes(MM_TEXT, CSize(cx, cy));
    CScrollView::OnSize(nType, cx, cy);
    // Until OnInitialUpdate has set a mapping mode there is nothing to lay out, and a minimized
    // window keeps its pane sizes.
    if (nType == SIZE_MINIMIZED || m_nMapMode <= 0) return;
    RecalcPaneLayout();
    // Called after the panes have their new sizes, so a page can rely on them here.
    OnSizeChanged(cx, cy, 1);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);  // child bars a page may hold
}

// TRUE tells Windows that no erasing is left to do, which avoids a flash of empty background
// before OnDraw.
BOOL CBasePageView::OnEraseBkgnd(CDC* pDC) {
    UNUSED_ALWAYS(pDC);
    return TRUE;  // OnDraw fills the background off-screen
}
