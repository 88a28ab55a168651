/*
 * Sets page id 2 and fills the logical client area with colour 1, drawing nothing else.
 */
#include "shell/BlankView.h"

#include "market/SysControl.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNCREATE(CBlankView, CBasePageView)

CBlankView::CBlankView() { m_Page.pageId = 2; }

void CBlankView::OnDraw(CDC* pDC) {
    CRect rect;
    GetLogicalClientRect(&rect);
    CBrush brush(GetColor(1));
    pDC->FillRect(&rect, &brush);
}
