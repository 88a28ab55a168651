#pragma once
// An owner-drawn push button with its own text and face colours (the buy and sell buttons of
// the order panels and the trade bar). The button must have the owner-draw style.
#include "platform/controls/Button.h"
#include "platform/gdi/Gdi.h"

// SetColors keep bits: the colour that stays as it is.
constexpr int COLOR_KEEP_TEXT = 0x01;
constexpr int COLOR_KEEP_FACE = 0x02;

class CColorButton : public CButton {
public:
    CColorButton();

    void SetColors(COLORREF text, COLORREF face, int keep);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    COLORREF m_clrText;
    COLORREF m_clrFace;
    COLORREF m_clrDisabledFace;
    COLORREF m_clrLight;
    COLORREF m_clrHighlight;
    COLORREF m_clrShadow;
    COLORREF m_clrDarkShadow;

protected:
    DECLARE_MESSAGE_MAP()
};
