#pragma once
// The login wait window (dialog 1106, modeless): the sessions' status line and the button
// that abandons the login. The trade bar keeps it and destroys it when the login ends.
#include "platform/dialogs/Dialog.h"

class CTradeBar;

class CLoginWaitDlg : public CDialog {
public:
    CLoginWaitDlg(const char* pszAccountId, BYTE nBrokerIndex, int nGroup, CTradeBar* pTradeBar);

    BYTE m_nState { 0 };  // 4: cancelled by the user
    CString m_strAccountId;
    BYTE m_nBrokerIndex;
    int m_nGroup;
    CTradeBar* m_pTradeBar;

    // Return and Space do nothing here: meant for the box before (the statement just confirmed)
    // or the one after, they never cancel the login. Esc and a click on the button do.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // "取消交易登录" (and Esc): the bar hears of it as event 0xFF02; the window closes.
    void OnCancel() override;
    void OnOK() override {}
};
