#include "framework/DrawTable.h"

IMPLEMENT_DYNCREATE(CDrawTable, CDrawObj)

void CDrawTable::ExpireHighlights(CTime now, CBasePageView* pView) {
    UNUSED_ALWAYS(now);
    UNUSED_ALWAYS(pView);
}

void CDrawTable::SetGridLines(int nMask) {
    m_nGridLines = nMask;
}
