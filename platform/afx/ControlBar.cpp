// CControlBar: layout at the frame's edges, delayed showing, idle updates, borders and gripper,
// and the forwarding of its controls' notifications to the owner.
#include "platform/afx/ControlBar.h"

#include "platform/gdi/DC.h"
#include "platform/afx/DockBar.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {

const int kGripperWidth = 3;     // the raised line
// With this space on both sides the gripper takes 2 + 3 + 2 = 7 pixels of the bar's length.
const int kGripperBorder = 2;    // beside it

// The rectangle inside the borders a bar's style asks for (two pixels each).
void InsetBorders(DWORD dwStyle, CRect& rect) {
    if (dwStyle & CBRS_BORDER_LEFT) rect.left += 2;
    if (dwStyle & CBRS_BORDER_TOP) rect.top += 2;
    if (dwStyle & CBRS_BORDER_RIGHT) rect.right -= 2;
    if (dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= 2;
}

// A docked bar with CBRS_GRIPPER shows one; a floating one has its window's caption instead.
bool ShowsGripper(DWORD dwStyle) { return (dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) == CBRS_GRIPPER; }

}  // namespace

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    // OnDestroy clears m_pDockSite, so this acts only for a bar that still has a site when it is
    // deleted.
    if (m_pDockSite && IsWindow(m_pDockSite->m_hWnd)) m_pDockSite->RemoveControlBar(this);
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = AFX_WNDCONTROLBAR;
    // Keeps the bar from painting over sibling windows that overlap it.
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    CWnd* parent = GetParent();
    // Only a bar created directly in a frame registers itself here; with another parent
    // m_pDockSite is left unset.
    if (parent && parent->IsFrameWnd()) {
        m_pDockSite = static_cast<CFrameWnd*>(parent);
        m_pDockSite->AddControlBar(this);
    }
    return 0;
}

void CControlBar::OnDestroy() {
    // The bar leaves its dock bar first and the frame second. The IsWindow tests cover parents
    // whose own window has already gone, and the cleared pointers keep the destructor from
    // removing the bar again.
    if (m_pDockBar && IsWindow(m_pDockBar->m_hWnd)) m_pDockBar->RemoveControlBar(this);
    m_pDockBar = nullptr;
    if (m_pDockSite && IsWindow(m_pDockSite->m_hWnd)) m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;  // the frame may go before this object
    CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy() {
    // A bar with m_bAutoDelete must come from new, and nothing may touch the object after this.
    if (m_bAutoDelete) delete this;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
    DWORD old = m_dwStyle;
    // Set before OnBarStyleChange, so whatever that call sets off sees the new style.
    m_dwStyle = dwStyle;
    if (old != dwStyle) {
        OnBarStyleChange(old, dwStyle);
        Invalidate();
    }
}

void CControlBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
    // New borders change the bar's size: the frame lays out again.
    if ((dwOldStyle ^ dwNewStyle) & (CBRS_BORDER_ANY | CBRS_GRIPPER)) {
        if (CFrameWnd* frame = GetParentFrame()) frame->DelayRecalcLayout();
    }
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    // Other bits are dropped. A result of zero also turns off docking by double click.
    m_dwDockStyle = dwDockStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }

CFrameWnd* CControlBar::GetDockingFrame() const {
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame : m_pDockSite;
}

BOOL CControlBar::IsVisible() const {
    // A pending change counts as done already: a bar waiting to hide is not visible, one waiting
    // to show is.
    if (m_nStateFlags & delayHide) return FALSE;
    return (m_nStateFlags & delayShow) || (GetStyle() & WS_VISIBLE);
}

void CControlBar::DelayShow(BOOL bShow) {
    // A flag is set only when the wish differs from the window's present state. Asking a visible
    // bar to hide and then to show leaves no flag at all. The change itself comes with the next
    // layout or idle update.
    m_nStateFlags &= ~(UINT)(delayHide | delayShow);
    if (bShow && !(GetStyle() & WS_VISIBLE)) m_nStateFlags |= delayShow;
    else if (!bShow && (GetStyle() & WS_VISIBLE)) m_nStateFlags |= delayHide;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
    // Combines the bar's alignment and borders with the window's visibility, which OnSizeParent
    // then lays out by.
    DWORD dwStyle = (m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | (GetStyle() & WS_VISIBLE);
    if (m_nStateFlags & (delayHide | delayShow)) {
        UINT swpFlags = 0;
        if (m_nStateFlags & delayHide) {
            if (dwStyle & WS_VISIBLE) swpFlags = SWP_HIDEWINDOW;
        } else if (!(dwStyle & WS_VISIBLE)) {
            swpFlags = SWP_SHOWWINDOW;
        }
        if (swpFlags) {
            // A hidden bar waiting to show gains WS_VISIBLE here and so gets its space in this
            // same pass; one waiting to hide gives it up.
            dwStyle ^= WS_VISIBLE;  // laid out as it is going to be
            // Without a position handle the pass only measures, so the flags stay for the pass
            // that moves windows.
            if (lpLayout->hDWP) {
                m_nStateFlags &= ~(UINT)(delayShow | delayHide);
                lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, 0, 0, 0, 0,
                                                  swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        } else {
            // The window already is in the state asked for, so the request is dropped.
            m_nStateFlags &= ~(UINT)(delayShow | delayHide);
        }
    }
    return dwStyle;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // 32767 stands for as long as possible; OnSizeParent cuts it to the space available.
    return CSize(bStretch && bHorz ? 32767 : 0, bStretch && !bHorz ? 32767 : 0);
}

CSize CControlBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    // Both ways end in CalcFixedLayout and differ in the bit that decides the direction:
    // LM_HORZDOCK for a plain docked layout, LM_HORZ otherwise. The length itself does not affect
    // the size here.
    if (nLength == -1 && !(dwMode & LM_MRUWIDTH) && !(dwMode & LM_COMMIT) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout(dwMode & LM_STRETCH, dwMode & LM_HORZDOCK);
    return CalcFixedLayout(dwMode & LM_STRETCH, dwMode & LM_HORZ);
}

// The bars share one parameter block, and each cuts its strip off the rectangle left by those
// before it, so their order decides who lies further out. In a 400 by 300 area a top bar 30 high
// gets rows 0 to 30 and leaves top at 30; a bottom bar 20 high then gets 280 to 300.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    DWORD dwStyle = RecalcDelayShow(lpLayout);
    // A hidden bar, or one without an alignment, takes no space and is not moved.
    if ((dwStyle & WS_VISIBLE) && (dwStyle & CBRS_ALIGN_ANY)) {
        CRect rect(lpLayout->rect);
        CSize sizeAvail = rect.Size();
        DWORD dwMode = lpLayout->bStretch ? LM_STRETCH : 0;
        if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING)) dwMode |= LM_HORZ | LM_MRUWIDTH;
        else if (dwStyle & CBRS_ORIENT_HORZ) dwMode |= LM_HORZ | LM_HORZDOCK;
        else dwMode |= LM_VERTDOCK;
        CSize size = CalcDynamicLayout(-1, dwMode);
        size.cx = std::min(size.cx, sizeAvail.cx);
        size.cy = std::min(size.cy, sizeAvail.cy);
        if (dwStyle & CBRS_ORIENT_HORZ) {
            lpLayout->sizeTotal.cy += size.cy;
            // Horizontal bars stack, so their heights add up while the total width is that of the
            // widest.
            lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
            if (dwStyle & CBRS_ALIGN_TOP) {
                lpLayout->rect.top += size.cy;
            } else if (dwStyle & CBRS_ALIGN_BOTTOM) {
                // `rect` is still the whole free area, so a bar at the far edge has its start
                // moved first; the size is applied below.
                rect.top = rect.bottom - size.cy;
                lpLayout->rect.bottom -= size.cy;
            }
        } else if (dwStyle & CBRS_ORIENT_VERT) {
            lpLayout->sizeTotal.cx += size.cx;
            lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
            if (dwStyle & CBRS_ALIGN_LEFT) {
                lpLayout->rect.left += size.cx;
            } else if (dwStyle & CBRS_ALIGN_RIGHT) {
                rect.left = rect.right - size.cx;
                lpLayout->rect.right -= size.cx;
            }
        }
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
        // With no handle the totals and the remaining rectangle are still updated. DeferWindowPos
        // may return a different handle, which has to replace the old one.
        if (lpLayout->hDWP)
            lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(),
                                              rect.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    }
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    bool visible = GetStyle() & WS_VISIBLE;
    UINT swpFlags = 0;
    if ((m_nStateFlags & delayHide) && visible) swpFlags = SWP_HIDEWINDOW;
    else if ((m_nStateFlags & delayShow) && !visible) swpFlags = SWP_SHOWWINDOW;
    // Applies a delayed change that no layout pass has carried out. The flags go before
    // SetWindowPos, so messages sent by it do not find the change still pending.
    m_nStateFlags &= ~(UINT)(delayShow | delayHide);
    if (swpFlags) SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The owner frame's handlers decide, while the bar (and its dock bar) show.
    if ((GetStyle() & WS_VISIBLE) && (!m_pDockBar || (m_pDockBar->GetStyle() & WS_VISIBLE))) {
        CWnd* owner = GetOwner();
        // An owner that is a frame is asked first; otherwise the frame around the bar decides.
        CFrameWnd* pTarget = owner && owner->IsFrameWnd() ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
        if (pTarget) OnUpdateCmdUI(pTarget, (BOOL)wParam);
    }
    return 0;
}

// ---- Drawing -------------------------------------------------------------------------------

void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
    InsetBorders(m_dwStyle, rect);
    bool gripper = ShowsGripper(m_dwStyle);
    if (bHorz) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
        if (gripper) rect.left += kGripperBorder + kGripperWidth + kGripperBorder;
    } else {
        // The inner borders turn with the bar: on a vertical one the top border lies at the left
        // and the left border at the top.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
        // The gripper sits at the leading end. With a 2 pixel top border and m_cxLeftBorder of 6,
        // the contents start at 2 + 6 + 7 = 15.
        if (gripper) rect.top += kGripperBorder + kGripperWidth + kGripperBorder;
    }
}

void CControlBar::DoPaint(CDC*) {}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
    DWORD dwStyle = m_dwStyle;
    if (!(dwStyle & CBRS_BORDER_ANY)) return;
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    bool threeD = dwStyle & CBRS_BORDER_3D;
    // The upright lines stop short of the top and bottom borders, whose lines run the full width.
    // In a bar 30 high with both, they go from 2 to 28.
    int top = (dwStyle & CBRS_BORDER_TOP) ? rect.top + 2 : rect.top;
    int bottom = (dwStyle & CBRS_BORDER_BOTTOM) ? rect.bottom - 2 : rect.bottom;
    // A dark line on the border's side, with a light one inside it when 3-D.
    if (dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, top, 1, bottom - top, shadow);
        if (threeD) pDC->FillSolidRect(rect.left + 1, top, 1, bottom - top, hilite);
    }
    if (dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        if (threeD) pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, hilite);
    }
    if (dwStyle & CBRS_BORDER_RIGHT) {
        // With 3-D the dark line moves in to make room for the light one: for a right edge at 100,
        // dark is at 98 and light at 99; without it, dark is at 99.
        pDC->FillSolidRect(rect.right - (threeD ? 2 : 1), top, 1, bottom - top, shadow);
        if (threeD) pDC->FillSolidRect(rect.right - 1, top, 1, bottom - top, hilite);
    }
    if (dwStyle & CBRS_BORDER_BOTTOM) {
        pDC->FillSolidRect(rect.left, rect.bottom - (threeD ? 2 : 1), rect.Width(), 1, shadow);
        if (threeD) pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, hilite);
    }
    // The caller gets back the area inside the borders.
    InsetBorders(dwStyle, rect);
}

CRect CControlBar::GripperRect() const {
    CRect rect;
    GetClientRect(&rect);
    InsetBorders(m_dwStyle, rect);
    // The gripper stands across the bar's length. With a left border, a horizontal bar has it from
    // x = 2 + 2 = 4 to 7.
    if (m_dwStyle & CBRS_ORIENT_HORZ)
        return CRect(rect.left + kGripperBorder, rect.top + m_cyTopBorder, rect.left + kGripperBorder + kGripperWidth,
                     rect.bottom - m_cyBottomBorder);
    return CRect(rect.left + m_cyTopBorder, rect.top + kGripperBorder, rect.right - m_cyBottomBorder,
                 rect.top + kGripperBorder + kGripperWidth);
}

void CControlBar::DrawGripper(CDC* pDC, const CRect&) {
    if (!ShowsGripper(m_dwStyle)) return;
    // Worked out afresh from the client area, so the rectangle passed in is not needed.
    CRect g = GripperRect();
    pDC->Draw3dRect(&g, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void CControlBar::EraseNonClient() {
    // The borders are drawn at client coordinates on a window DC, which fits only while the client
    // area starts at the window's corner.
    CWindowDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    DrawBorders(&dc, rect);
    DrawGripper(&dc, rect);
}

void CControlBar::OnPaint() {
    {
        // The inner block ends the paint before the borders are drawn through a DC of their own.
        CPaintDC dc(this);
        DoPaint(&dc);
    }
    // The bar's frame goes over what the paint drew.
    SendMessage(WM_NCPAINT, 1, 0);
}

void CControlBar::OnNcPaint() { EraseNonClient(); }

BOOL CControlBar::OnEraseBkgnd(CDC* pDC) { return CWnd::OnEraseBkgnd(pDC); }

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // A double click on the bar itself moves it between its dock and a floating window.
    if (m_pDockSite && m_dwDockStyle && m_pDockBar) {
        if (IsFloating()) {
            // Goes back to the dock bar whose id was remembered.
            m_pDockSite->DockControlBar(this, m_nLastDockBarID);
        } else {
            CRect r;
            GetWindowRect(&r);
            // The floating window opens where the bar is now, in screen coordinates, and keeps its
            // alignment.
            m_pDockSite->FloatControlBar(this, r.TopLeft(), m_dwStyle & CBRS_ALIGN_ANY);
        }
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

int CControlBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    if (IsFloating()) return MA_NOACTIVATE;  // a floating bar leaves the frame active
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

BOOL CControlBar::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    // The frame's accelerators come before a bar's own keys (a dialog bar's controls).
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        // Walks outwards from the owner through the frames around it. An owner that is not a frame
        // gets its one try, and the walk ends there.
        for (CWnd* owner = GetOwner(); owner; owner = owner->GetParentFrame()) {
            if (owner->PreTranslateMessage(pMsg)) return TRUE;
            if (!owner->IsFrameWnd()) break;
        }
    }
    return FALSE;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    // The bar's own handlers come first; only what they leave unhandled is passed on.
    if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
    // Notifications of the bar's controls that the bar does not handle go to its owner.
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM: {
        CWnd* owner = GetOwner();
        // The owner's answer is returned because senders of such messages may use it. A bar that
        // owns itself must not forward, or it would call itself without end.
        if (owner && owner != this) return owner->SendMessage(message, wParam, lParam);
        break;
    }
    default: break;
    }
    return DefWindowProc(message, wParam, lParam);
}
