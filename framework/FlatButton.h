#pragma once
// An owner-drawn push button drawn flat, with a raised or sunken frame only while the mouse is
// over it or presses it; an optional icon, hover colours, the parent's background under it and
// a cursor of its own (the soft keypad of the trade login).
#include "platform/controls/Button.h"
#include "platform/gdi/DC.h"

enum : int {
    FLAT_HOVER = 0,
    FLAT_NORMAL = 1,
    FLAT_RELEASED = 2,
    FLAT_PRESSED = 3,
};

enum : int {
    FLAT_ICON_LEFT = 0,
    FLAT_ICON_TOP = 1,
    FLAT_ICON_CORNER = 2,  // the icon at its offsets, the text after the icon's width
};

class CFlatButton : public CButton {
public:
    CFlatButton();
    ~CFlatButton() override;

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void Redraw();             // on a client DC
    void Draw(CDC* pDC);       // what Redraw draws, on the DC given

    void SetIcons(HICON hNormal, HICON hHover);
    void SetTextColors(COLORREF normal, COLORREF hover);
    void SetButtonCursor(HCURSOR hCursor) { m_hCursor = hCursor; }

    COLORREF m_clrBackground;
    CDC m_dcBackground;       // the parent's pixels under the button
    BYTE m_bCaptured { 0 };
    BYTE m_bInside { 0 };
    BYTE m_bEnabled { 1 };
    HCURSOR m_hCursor { nullptr };
    BYTE m_bFocused { 0 };
    BYTE m_bFlat { 1 };
    BYTE m_bTransparent { 1 };
    COLORREF m_clrTextCurrent;
    COLORREF m_clrTextDefault;
    COLORREF m_clrTextHover;
    COLORREF m_clrTextNormal;
    BYTE m_nLayout { 0 };     // 1: the icon beside (or above) the text
    int m_nIconTop { 5 };
    int m_nIconLeft { 5 };
    int m_nState { FLAT_NORMAL };
    int m_nIconAlign { FLAT_ICON_LEFT };
    HICON m_hHoverIcon { nullptr };
    HICON m_hNormalIcon { nullptr };

protected:
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    DECLARE_MESSAGE_MAP()

private:
    void DrawFrame(CDC& dc, CRect r);
    void DrawIconAndText(CDC& dc, const CRect& client);

    CBitmap m_bmpBackground;
    CBitmap* m_pOldBackground { nullptr };
};
