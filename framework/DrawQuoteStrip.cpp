#include "framework/DrawQuoteStrip.h"

IMPLEMENT_DYNCREATE(CDrawQuoteStrip, CDrawTable)

void CDrawQuoteStrip::SetShown(int bShown, CBasePageView* pView) {
    UNUSED_ALWAYS(pView);
    m_bShown = bShown ? 1 : 0;
}
