/*
 * Paints an owner-drawn button whose look follows the mouse. The message handlers update m_nState,
 * m_bEnabled and m_bFocused and then call Redraw, which paints background, frame, icon and text in
 * that order from those fields. A transparent button paints the parent's pixels, captured at an
 * erase, as its background. Hovering begins with a mouse move and ends in a timer that polls the
 * cursor.
 */
#include "framework/FlatButton.h"

#include "platform/wm/ControlDefs.h"
#include "platform/wm/Cursor.h"
#include "platform/wm/OwnerDraw.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverCheckMs = 10;
constexpr int kDisabledIconSize = 32;
constexpr COLORREF kFlatBlack = RGB(0, 0, 0);

// The icon's shape embossed in grey, as a disabled button shows it: drawn on white first so
// that its dark pixels make the shape.
void DrawGreyedIcon(CDC& dc, CPoint at, HICON hIcon) {
    CDC memory;
    CBitmap picture;
    // If either object cannot be created, the icon is left out.
    if (!memory.CreateCompatibleDC(&dc) || !picture.CreateCompatibleBitmap(&dc, kDisabledIconSize, kDisabledIconSize)) return;
    CBitmap* pOld = memory.SelectObject(&picture);
    memory.FillSolidRect(0, 0, kDisabledIconSize, kDisabledIconSize, RGB(255, 255, 255));
    ::DrawIconEx(memory.m_hDC, 0, 0, hIcon, kDisabledIconSize, kDisabledIconSize, 0, nullptr, DI_NORMAL);
    // The bitmap must leave the memory DC before DrawState uses it, as a bitmap can be selected
    // into only one DC at a time.
    memory.SelectObject(pOld);
    dc.DrawState(at, CSize(kDisabledIconSize, kDisabledIconSize), &picture, DSS_DISABLED);
}

}  // namespace

BEGIN_MESSAGE_MAP(CFlatButton, CButton)
END_MESSAGE_MAP()

CFlatButton::CFlatButton()
    : m_clrBackground(GetSysColor(COLOR_BTNFACE)),
      m_clrTextCurrent(GetSysColor(COLOR_WINDOWTEXT)),
      m_clrTextDefault(GetSysColor(COLOR_WINDOWTEXT)),
      m_clrTextHover(GetSysColor(COLOR_HIGHLIGHT)),
      m_clrTextNormal(GetSysColor(COLOR_WINDOWTEXT)) {}

CFlatButton::~CFlatButton() {
    // Puts the DC's first bitmap back so that m_bmpBackground is no longer selected when the
    // members are destroyed. The pointer is null if nothing was captured.
    if (m_pOldBackground) m_dcBackground.SelectObject(m_pOldBackground);
}

void CFlatButton::SetIcons(HICON hNormal, HICON hHover) {
    m_hNormalIcon = hNormal;
    m_hHoverIcon = hHover;
}

void CFlatButton::SetTextColors(COLORREF normal, COLORREF hover) {
    m_clrTextNormal = normal;
    m_clrTextHover = hover;
}

// 1.
void CFlatButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // With this style the system asks for painting through DrawItem instead of drawing its own
    // button.
    SetButtonStyle(BS_OWNERDRAW, TRUE);
}

// 2. The parent's pixels are taken once, before anything of the button covers them.
BOOL CFlatButton::OnEraseBkgnd(CDC*) {
    // The flag is set only after the copy, so an empty client area or a failed creation leads to
    // another try at the next erase.
    if (!m_bCaptured) {
        CWnd* pParent = GetParent();
        CRect client;
        GetClientRect(&client);
        if (pParent && !client.IsRectEmpty()) {
            // The client area goes through screen coordinates into the parent's, since the copy
            // reads from the parent's DC: a button at (10, 20) copies from (10, 20).
            CRect inParent = client;
            ClientToScreen(&inParent);
            pParent->ScreenToClient(&inParent);
            CClientDC parentDC(pParent);
            if (m_dcBackground.CreateCompatibleDC(&parentDC) &&
                m_bmpBackground.CreateCompatibleBitmap(&parentDC, client.Width(), client.Height())) {
                m_pOldBackground = m_dcBackground.SelectObject(&m_bmpBackground);
                m_dcBackground.BitBlt(0, 0, client.Width(), client.Height(), &parentDC, inParent.left, inParent.top, SRCCOPY);
                m_bCaptured = 1;
            }
        }
    }
    // Reports the background as erased; Draw fills it itself, which avoids a flash of the default
    // colour.
    return 1;
}

// 3.
void CFlatButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (dis->itemState & ODS_DISABLED) {
        m_bEnabled = 0;
        // A disabled button drops any hover or pressed look.
        m_nState = FLAT_NORMAL;
    } else {
        m_bEnabled = 1;
    }
    m_bFocused = (dis->itemState & ODS_FOCUS) ? 1 : 0;
    Redraw();
}

// 4.
void CFlatButton::OnMouseMove(UINT nFlags, CPoint point) {
    // m_bInside lets only the first move start the hover and its timer. With the left button down
    // no hover begins, so dragging across the button does not light it.
    if (!(nFlags & MK_LBUTTON) && !m_bInside && m_bEnabled) {
        m_bInside = 1;
        m_nState = FLAT_HOVER;
        Redraw();
        SetTimer(kHoverTimer, kHoverCheckMs);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CFlatButton::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kHoverTimer) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        // Once the cursor has left, the button gets no more mouse moves, so the position is
        // polled, with cursor and window both in screen coordinates.
        if (!window.PtInRect(cursor) && m_bInside && m_bEnabled) {
            KillTimer(kHoverTimer);
            m_nState = FLAT_NORMAL;
            m_bInside = 0;
            Redraw();
        }
    }
    CButton::OnTimer(nIDEvent);
}

void CFlatButton::OnLButtonDown(UINT nFlags, CPoint point) {
    m_nState = FLAT_PRESSED;
    Redraw();
    CButton::OnLButtonDown(nFlags, point);
}

void CFlatButton::OnLButtonUp(UINT nFlags, CPoint point) {
    // FLAT_RELEASED looks the same as FLAT_HOVER. It is drawn before the base class handles the
    // message, so the pressed look is gone by the time the click reaches the parent.
    m_nState = FLAT_RELEASED;
    Redraw();
    CButton::OnLButtonUp(nFlags, point);
}

// 5.
BOOL CFlatButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        // TRUE ends the handling here; otherwise the default would set its own cursor over this
        // one.
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

// 6. Background, frame, icon and text.
void CFlatButton::Redraw() {
    if (!m_hWnd) return;
    CClientDC dc(this);
    Draw(&dc);
}

void CFlatButton::Draw(CDC* pDC) {
    if (!m_hWnd || !pDC) return;
    CDC& dc = *pDC;
    CRect client;
    GetClientRect(&client);
    if (m_bTransparent) {
        // Until the parent's pixels have been captured, the background is left as it is.
        if (m_bCaptured) dc.BitBlt(0, 0, client.Width(), client.Height(), &m_dcBackground, 0, 0, SRCCOPY);
    } else {
        dc.FillSolidRect(&client, m_clrBackground);
    }
    DrawFrame(dc, client);
    DrawIconAndText(dc, client);
}

void CFlatButton::DrawFrame(CDC& dc, CRect r) {
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    if (m_bFlat) {
        // A flat button has a frame only while hovered, pressed or just released.
        if (!m_bEnabled) return;
        if (m_nState == FLAT_HOVER || m_nState == FLAT_RELEASED) dc.Draw3dRect(&r, highlight, shadow);
        else if (m_nState == FLAT_PRESSED) dc.Draw3dRect(&r, shadow, highlight);
        return;
    }
    const CRect whole = r;
    // Swapping the light and dark edges makes the button look sunken.
    if (m_nState == FLAT_PRESSED) {
        dc.Draw3dRect(&r, kFlatBlack, highlight);
        r.DeflateRect(1, 1);
        dc.Draw3dRect(&r, shadow, highlight);
    } else {
        dc.Draw3dRect(&r, highlight, kFlatBlack);
        r.DeflateRect(1, 1);
        dc.Draw3dRect(&r, highlight, shadow);
    }
    if (m_bFocused) {
        CBrush black(kFlatBlack);
        dc.FrameRect(&whole, &black);
        CPen pen(PS_SOLID, 1, kFlatBlack);
        CPen* pOld = dc.SelectObject(&pen);
        // A second black line just inside the right and bottom edges thickens them: with right at
        // 80 the frame covers column 79 and this line column 78.
        dc.MoveTo(whole.right - 2, whole.top);
        dc.LineTo(whole.right - 2, whole.bottom - 2);
        dc.LineTo(whole.left, whole.bottom - 2);
        dc.SelectObject(pOld);
        CRect focus = whole;
        focus.DeflateRect(4, 4);
        dc.DrawFocusRect(&focus);
    }
}

void CFlatButton::DrawIconAndText(CDC& dc, const CRect& client) {
    const bool pressed = m_nState == FLAT_PRESSED;
    // Icon and text move one pixel right and down together while the button is pressed.
    const int push = pressed ? 1 : 0;
    CString text;
    GetWindowText(text);

    // The icon: the normal one when idle or disabled (greyed), the hover one otherwise.
    HICON hIcon = m_hNormalIcon;
    if (m_bEnabled && m_nState != FLAT_NORMAL && m_hHoverIcon) hIcon = m_hHoverIcon;
    // Stays zero without an icon, so the text formulas below still hold.
    CSize icon(0, 0);
    if (hIcon) {
        SIZE s {};
        if (::GetIconSize(hIcon, &s)) icon = CSize(s.cx, s.cy);
        // DrawGreyedIcon draws at this fixed size, so the placement has to use it too.
        if (!m_bEnabled) icon = CSize(kDisabledIconSize, kDisabledIconSize);
        CPoint at((client.Width() - icon.cx) / 2, (client.Height() - icon.cy) / 2);
        // Without text the icon stays centred, whatever the alignment.
        if (!text.IsEmpty()) {
            if (m_nIconAlign == FLAT_ICON_LEFT) at.x = m_nIconLeft;
            else if (m_nIconAlign == FLAT_ICON_TOP) at.y = m_nIconTop;
            else at = CPoint(m_nIconLeft, m_nIconTop);
        }
        at.Offset(push, push);
        if (m_bEnabled) dc.DrawIcon(at, hIcon);
        else DrawGreyedIcon(dc, at, hIcon);
    }
    if (text.IsEmpty()) return;

    // Selected before measuring, so that the extent fits the text as drawn.
    CFont* pOldFont = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    const CSize extent = dc.GetTextExtent(text);
    const int width = client.Width(), height = client.Height();
    CPoint at((width - extent.cx) / 2, (height - extent.cy) / 2);
    if (m_nIconAlign == FLAT_ICON_LEFT) {
        // Centres the text in the space right of the icon: width 120, icon left 4, icon 32 and
        // text 40 give 36 + 44 / 2 = 58, with 22 pixels free on either side. Other layouts keep it
        // centred on the whole button.
        if (m_nLayout == 1) at.x = m_nIconLeft + icon.cx + (width - m_nIconLeft - extent.cx - icon.cx) / 2;
    } else if (m_nIconAlign == FLAT_ICON_TOP) {
        if (m_nLayout == 1) at.y = m_nIconTop + icon.cy + (height - m_nIconTop - extent.cy - icon.cy) / 2;
    } else {
        at = CPoint(icon.cx, icon.cx);
    }
    at.Offset(push, push);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    if (!m_bEnabled) {
        // The disabled text is embossed by the system, so the button's own text colours play no
        // part.
        dc.DrawState(at, extent, (LPCTSTR)text, DSS_DISABLED, TRUE, text.GetLength());
    } else {
        m_clrTextCurrent = (m_nState == FLAT_HOVER || m_nState == FLAT_RELEASED) ? m_clrTextHover : m_clrTextNormal;
        dc.SetTextColor(m_clrTextCurrent);
        dc.TextOut(at.x, at.y, text);
    }
    dc.SetBkMode(oldMode);
    if (pOldFont) dc.SelectObject(pOldFont);
}
