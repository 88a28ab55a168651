#pragma once
// A dialog bar docked at the top or bottom of the main frame with a height of the user's
// choosing; it keeps its docked and floating sizes, paints a double grip at its left edge and
// tells itself when it is docked or floated (the trade bar derives from it).
#include "platform/afx/DialogBar.h"

// WM_TRADE_EVENT wParam: the bar was docked or floated.
constexpr WPARAM TRADE_EVENT_DOCK_CHANGED = 0xFF0B;

class CSizingDialogBar : public CDialogBar {
public:
    CSizingDialogBar() = default;

    using CDialogBar::Create;
    // 1, or 0 when the bar could not be made.
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID, BOOL bResizable);
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    void OnNcPaint() override;

    CSize m_sizeDocked;
    CSize m_sizeFloating;
    BOOL m_bResizable { FALSE };
    BOOL m_bLastFloating { FALSE };
    COLORREF m_clrHighlight { 0 };
    COLORREF m_clrShadow { 0 };

protected:
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hParentFrame { nullptr };
};
