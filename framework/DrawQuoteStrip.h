#pragma once
// Stand-in for the side quote strip until the quote strips are built: the strip that a chart
// page shows while its right-hand panel is hidden.
#include "framework/DrawTable.h"

class CDrawQuoteStrip : public CDrawTable {
    DECLARE_DYNCREATE(CDrawQuoteStrip)
public:
    CDrawQuoteStrip() { m_nKind = DRAWKIND_SIDE_STRIP; }
    explicit CDrawQuoteStrip(const RECT& rect) : CDrawTable(rect) { m_nKind = DRAWKIND_SIDE_STRIP; }

    void SetShown(int bShown, CBasePageView* pView);

    BYTE m_bShown { 0 };
};
