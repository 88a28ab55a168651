/*
 * Paints a push button with its own text and face colours. The constructor takes every colour from
 * the system, SetColors replaces the text and face ones and asks for a repaint, and DrawItem draws
 * face, frame, caption and focus mark from these members. The pressed, focused and disabled states
 * are not stored here: each paint reads them from the draw request.
 */
#include "framework/ColorButton.h"

#include "platform/gdi/DC.h"
#include "platform/wm/OwnerDraw.h"

namespace {

// Frame style bits of a drawn button.
constexpr int kFramePressed = 1;
constexpr int kFrameRaised = 2;
constexpr int kFrameOutline = 4;
constexpr int kTextMax = 511;

}  // namespace

BEGIN_MESSAGE_MAP(CColorButton, CButton)
END_MESSAGE_MAP()

CColorButton::CColorButton()
    : m_clrText(GetSysColor(COLOR_BTNTEXT)),
      m_clrFace(GetSysColor(COLOR_BTNFACE)),
      m_clrDisabledFace(GetSysColor(COLOR_BTNFACE)),
      m_clrLight(GetSysColor(COLOR_3DLIGHT)),
      m_clrHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_clrShadow(GetSysColor(COLOR_BTNSHADOW)),
      m_clrDarkShadow(GetSysColor(COLOR_3DDKSHADOW)) {}

// May run before the window exists; the colours then wait for the first paint. The repaint asks
// for no background erase because DrawItem fills the whole item itself.
void CColorButton::SetColors(COLORREF text, COLORREF face, int keep) {
    if (!(keep & COLOR_KEEP_TEXT)) m_clrText = text;
    if (!(keep & COLOR_KEEP_FACE)) m_clrFace = face;
    m_clrDisabledFace = GetSysColor(COLOR_BTNFACE);
    if (m_hWnd) Invalidate(FALSE);
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* pDC = CDC::FromHandle(dis->hDC);
    if (!pDC) return;
    // 1.
    CRect r(dis->rcItem);
    CRect normalText = r;
    // Together with the one-pixel drop in draw below, the caption ends up at (-1, 0) from the
    // item's centre normally and at (0, +1) when pressed, so it moves right and down with the
    // press.
    normalText.OffsetRect(-1, -1);
    const CRect pressedText = r;
    CRect focus = r;
    focus.DeflateRect(4, 4);
    char text[kTextMax + 1] = {};
    GetWindowText(text, kTextMax + 1);

    // 2.
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(&r, disabled ? m_clrDisabledFace : m_clrFace);

    // 3.
    int style = kFrameRaised;
    // Pressed is tested before focus, so a held button gets the sunken frame without the black
    // outline.
    if (pressed) style = kFramePressed;
    else if (dis->itemState & (ODS_FOCUS | ODS_DEFAULT)) style = kFrameRaised | kFrameOutline;
    if (style & kFrameOutline) {
        pDC->Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
        r.DeflateRect(1, 1);
    }
    if (style & kFrameRaised) {
        pDC->Draw3dRect(&r, m_clrHighlight, m_clrDarkShadow);
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, m_clrLight, m_clrShadow);
    }
    if (style & kFramePressed) {
        pDC->Draw3dRect(&r, m_clrDarkShadow, m_clrDarkShadow);
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, m_clrShadow, m_clrShadow);
    }

    // 4. Every text one unit lower than its rectangle.
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    auto draw = [&](CRect box, COLORREF colour) {
        box.OffsetRect(0, 1);
        pDC->SetTextColor(colour);
        pDC->DrawText(text, -1, &box, format);
    };
    if (disabled) {
        // White first, then grey one pixel up and to the left over it: the engraved look of
        // disabled text.
        draw(pressedText, RGB(255, 255, 255));
        draw(normalText, RGB(128, 128, 128));
    } else {
        draw(pressed ? pressedText : normalText, m_clrText);
    }
    pDC->SetBkMode(oldMode);

    // 5.
    if (dis->itemState & ODS_FOCUS) pDC->DrawFocusRect(&focus);
}
