#pragma once
// The right-hand quote panel of the chart pages: labelled quote fields in two page columns, in a
// row set for the shown instrument's class, with click-to-trade on the best bid and ask and a
// width remembered per instrument class.
#include "framework/DrawTable.h"

class CDrawQuotePanel : public CDrawTable {
    DECLARE_DYNCREATE(CDrawQuotePanel)
public:
    CDrawQuotePanel() : CDrawQuotePanel(CRect(0, 0, 0, 0)) {}
    explicit CDrawQuotePanel(const RECT& rect);

    int m_nRememberedWidth { 0 };  // the panel width for the shown instrument's class

    // Rows by g_TechRightPanelMode and the market class byte the page set.
    void Build(CBasePageView* pView);
    void SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) override;
    // Only the texts of the bid and ask rows are targets: row | TABLE_HIT_TRADE.
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;
    void OnTradeDblClk(int nRow, CBasePageView* pView) override;
    // Keeps the side panel's width for the instrument's class.
    void OnViewDestroy(CBasePageView* pView) override;
};
