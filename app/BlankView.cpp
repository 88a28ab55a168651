/*
 * Repaints the whole client area in colour 1 each time the view draws itself.
 */
#include "app/BlankView.h"

#include "app/SysControl.h"
#include "platform/DC.h"

IMPLEMENT_DYNCREATE(CBlankView, CView)

CBlankView::CBlankView() = default;

void CBlankView::OnDraw(CDC* pDC) {
    CRect rect;
    GetClientRect(&rect);
    CBrush brush(GetColor(1));
    pDC->FillRect(&rect, &brush);
}
