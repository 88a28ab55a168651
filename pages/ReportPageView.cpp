#include "pages/ReportPageView.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CReportPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CSpecialReportPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CSpecialReportPageView11, CBasePageView)

void CReportPageView::MoveListRow(int nFrom, int nTo) {
    nFrom += m_nListPos;
    nTo += m_nListPos;
    const int last = m_nCodeCount - 1;
    if (!m_pCodeList || nFrom < 0 || nFrom > last) return;
    if (nTo > last) nTo = last;
    if (nTo < 0) nTo = 0;
    if (nFrom == nTo) return;
    CodeItem* pList = m_pCodeList.get();
    const CodeItem moved = pList[nFrom];
    if (nFrom < nTo) std::memmove(pList + nFrom, pList + nFrom + 1, sizeof(CodeItem) * (size_t)(nTo - nFrom));
    else std::memmove(pList + nTo + 1, pList + nTo, sizeof(CodeItem) * (size_t)(nFrom - nTo));
    pList[nTo] = moved;
    m_bListModified = 1;
    Redraw();
}

void CSpecialReportPageView11::SelectList(CDrawObj* pFocused, CDrawObj* pClicked) {
    if (pFocused) InvalidateObject(pFocused);
    m_pFocusedList = pClicked;
    if (pClicked) InvalidateObject(pClicked);
}
