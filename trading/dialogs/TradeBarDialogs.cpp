// The login dialogs and the confirmation box as the bar opens them.
#include "trading/bar/TradeBarDialogs.h"

#include "trading/bar/TradeBar.h"
#include "trading/dialogs/LoginWaitDlg.h"
#include "trading/dialogs/TradeConfirmDlg.h"
#include "trading/ctp/CtpText.h"
#include "trading/dialogs/TradeLoginDialog.h"

namespace {

class CTradeBarDialogs : public ITradeBarDialogs {
public:
    bool RunLoginDialog(CTradeBar& bar, TradeLoginChoice& out) override {
        CTradeLoginDialog dlg(&bar);
        if (bar.AccountCount() > 0) dlg.m_pAccounts = &bar.m_arAccounts;
        if (dlg.DoModal() != IDOK) return false;
        out.strAccountId = dlg.m_strAccountId;
        out.strPassword = dlg.m_strPassword;
        out.strDynamicPassword = dlg.m_strDynamicPassword;
        out.nGroup = dlg.m_nGroup;
        out.nServerIndex = dlg.m_nServerIndex;
        out.nAccountKey = dlg.m_nAccountKey;
        out.nRememberMode = dlg.m_nRememberMode;
        WipeString(dlg.m_strPassword);
        WipeString(dlg.m_strDynamicPassword);
        return true;
    }
    CWnd* CreateLoginWait(CTradeBar& bar, const char* pszAccountId, BYTE nBrokerIndex, int nGroup, const char* pszCaption,
                          const char* pszStatus) override {
        auto* pWait = new CLoginWaitDlg(pszAccountId, nBrokerIndex, nGroup, &bar);
        if (!pWait->Create(1106, nullptr)) {
            delete pWait;
            return nullptr;
        }
        pWait->SetWindowText(pszCaption);
        pWait->SetDlgItemText(1003, pszStatus);
        pWait->ShowWindow(SW_SHOW);
        return pWait;
    }
    int RunTradeConfirm(const char* pszCaption, const char* pszText, const char* pszButton) override {
        CTradeConfirmDlg dlg(pszCaption, pszText, pszButton, "", 1, 0);
        dlg.DoModal();
        return dlg.m_nResult;
    }
};

CTradeBarDialogs g_TradeBarDialogs;

}  // namespace

ITradeBarDialogs* g_pTradeBarDialogs = &g_TradeBarDialogs;
