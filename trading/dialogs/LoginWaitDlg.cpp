#include "trading/dialogs/LoginWaitDlg.h"

#include "market/AppMessages.h"
#include "trading/bar/TradeBar.h"

CLoginWaitDlg::CLoginWaitDlg(const char* pszAccountId, BYTE nBrokerIndex, int nGroup, CTradeBar* pTradeBar)
    : CDialog(1106, nullptr), m_strAccountId(pszAccountId), m_nBrokerIndex(nBrokerIndex), m_nGroup(nGroup), m_pTradeBar(pTradeBar) {}

// Destroyed, not deleted: the bar owns the object and deletes it with the next login.
void CLoginWaitDlg::OnCancel() {
    m_nState = 4;
    if (m_pTradeBar && m_pTradeBar->GetSafeHwnd()) m_pTradeBar->PostMessage(WM_TRADE_EVENT, TRADE_EVENT_LOGIN_CANCELLED, 0);
    DestroyWindow();
}

BOOL CLoginWaitDlg::PreTranslateMessage(MSG* pMsg) {
    const bool bKey = pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR;
    if (bKey && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) return TRUE;  // '\r' and ' ' as characters
    return CDialog::PreTranslateMessage(pMsg);
}
