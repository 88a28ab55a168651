#pragma once
// Stand-in for the text table until the table object itself is built: only the operations the
// page view base calls on every table.
#include "framework/DrawObj.h"
#include "platform/core/Clock.h"

class CDrawTable : public CDrawObj {
    DECLARE_DYNCREATE(CDrawTable)
public:
    CDrawTable() = default;
    explicit CDrawTable(const RECT& rect) : CDrawObj(rect) {}

    // The page's one-second tick: cells whose change highlight ran out are repainted.
    void ExpireHighlights(CTime now, CBasePageView* pView);
    // Grid lines of the "Grid" setting: bit 1 rows, bit 2 columns.
    void SetGridLines(int nMask);

    int m_nGridLines { 0 };
};
