#include "trading/dialogs/TradeConfigSheet.h"

CTradeConfigSheet::CTradeConfigSheet(const char* pszCaption, CWnd* pParent, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParent, iSelectPage) {
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
    AddPage(&m_pageBase);
    AddPage(&m_pagePz);
}

// The pages are members: they leave the sheet before they are destroyed.
CTradeConfigSheet::~CTradeConfigSheet() {
    if (m_hWnd) DestroyWindow();
    RemovePage(&m_pagePz);
    RemovePage(&m_pageBase);
}
