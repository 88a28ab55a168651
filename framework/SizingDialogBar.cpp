/*
 * Answers the frame's layout queries for a bar that remembers one size for docking and another for
 * floating. Create seeds both from the template's size; CalcDynamicLayout then returns the one the
 * mode asks for and stores new lengths as the user drags. The same query notices a change between
 * docked and floating.
 */
#include "framework/SizingDialogBar.h"

#include <algorithm>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/TradeState.h"
#include "platform/gdi/DC.h"

namespace {

constexpr int kStretched = 32767;
constexpr int kFrameMargin = 20;  // a docked bar leaves this much of the frame's height
constexpr COLORREF kFocusedGrip = RGB(255, 0, 0);

}  // namespace

BEGIN_MESSAGE_MAP(CSizingDialogBar, CDialogBar)
END_MESSAGE_MAP()

BOOL CSizingDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID, BOOL bResizable) {
    m_hParentFrame = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    m_clrHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_clrShadow = GetSysColor(COLOR_BTNSHADOW);
    if (!CDialogBar::Create(pParentWnd, nIDTemplate & 0xFFFF, nStyle, nID)) return 0;
    m_bResizable = bResizable;
    // The default size comes from the template and is known only after the base class has created
    // the bar.
    m_sizeDocked = m_sizeDefault;
    m_sizeFloating = m_sizeDefault;
    return 1;
}

CSize CSizingDialogBar::CalcDynamicLayout(int nLength, DWORD nMode) {
    // 1.
    const BOOL bFloating = IsFloating();
    if (bFloating != m_bLastFloating) {
        m_bLastFloating = bFloating;
        // Posted rather than sent, so the handler runs after this layout query has returned.
        PostMessage(WM_TRADE_EVENT, TRADE_EVENT_DOCK_CHANGED, 0);
    }
    // 2.
    if (nMode & (LM_VERTDOCK | LM_HORZDOCK)) {
        // A stretch query gets a practically unlimited length along the bar and the docked size
        // across it.
        if (nMode & LM_STRETCH)
            return (nMode & LM_HORZ) ? CSize(kStretched, m_sizeDocked.cy) : CSize(m_sizeDocked.cx, kStretched);
        CRect frame;
        if (::IsWindow(m_hParentFrame)) ::GetWindowRect(m_hParentFrame, &frame);
        // A bar 700 high in a frame 600 high is cut to 580. The lower bound of 0 covers frames
        // smaller than the margin.
        if (m_sizeDocked.cy > frame.Height()) m_sizeDocked.cy = std::max(0, frame.Height() - kFrameMargin);
        m_sizeDocked.cx = frame.Width() - g_FrameNonClientWidth;
        return m_sizeDocked;
    }
    // 3.
    if (nMode & LM_MRUWIDTH) return m_sizeFloating;
    // 4.
    if (nMode & LM_LENGTHY) {
        // Only a resizable bar carries a dragged length over to its docked size; a fixed one
        // changes just its floating size.
        if (m_bResizable) m_sizeDocked.cy = nLength;
        m_sizeFloating.cy = nLength;
        return CSize(m_sizeFloating.cx, nLength);
    }
    // 5.
    if (m_bResizable) m_sizeDocked.cx = nLength;
    m_sizeFloating.cx = nLength;
    return CSize(nLength, m_sizeFloating.cy);
}

void CSizingDialogBar::OnNcPaint() {
    if (IsFloating()) return;
    if (!(m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))) return;
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    ScreenToClient(&window);
    CRect grip(window.left + 2, window.top + 10, window.left + 5, window.bottom - 10);
    const COLORREF highlight = g_TradeBarFocused ? kFocusedGrip : m_clrHighlight;
    dc.Draw3dRect(&grip, highlight, m_clrShadow);
    // The second strip starts one pixel after the first ends.
    grip.OffsetRect(4, 0);
    dc.Draw3dRect(&grip, highlight, m_clrShadow);
}
