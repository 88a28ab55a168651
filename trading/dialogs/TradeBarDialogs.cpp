// The login dialogs and the confirmation box as the bar opens them.
#include "trading/bar/TradeBarDialogs.h"

#include "trading/bar/TradeBar.h"
#include "trading/dialogs/FourFieldDlg.h"
#include "trading/dialogs/FunctionPanel.h"
#include "trading/dialogs/LoginWaitDlg.h"
#include "trading/dialogs/TradeConfirmDlg.h"
#include "trading/dialogs/PromptDlg.h"
#include "trading/dialogs/TradeConfigSheet.h"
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

    bool AskTwoNumbers(CTradeBar& bar, const char* pszCaption, const char* pszLabel1, const char* pszLabel2, int& nValue1,
                       int& nValue2) override {
        CFourFieldDlg dlg(&bar);
        dlg.m_strCaption = pszCaption;
        dlg.m_strLabels[0] = pszLabel1;
        dlg.m_strLabels[1] = pszLabel2;
        dlg.m_nValues[0] = (UINT)nValue1;
        dlg.m_nValues[1] = (UINT)nValue2;
        if (dlg.DoModal() != IDOK) return false;
        nValue1 = (int)dlg.m_nValues[0];
        nValue2 = (int)dlg.m_nValues[1];
        return true;
    }
    int AskPrice(CTradeBar& bar, const char* pszCaption, const char* pszLabel, const char* pszMessage, CString& strText,
                 bool bCancelButton) override {
        CPromptDlg dlg(pszCaption, pszLabel, 0, &bar);
        dlg.m_bTextMode = 1;
        dlg.m_strText = strText;
        dlg.m_strMessage = pszMessage;
        dlg.m_bShowCancelButton = bCancelButton ? 1 : 0;
        const INT_PTR result = dlg.DoModal();
        if (dlg.m_bCancelOrder) return TRADE_PROMPT_CANCEL_ORDER;
        if (result != IDOK) return TRADE_PROMPT_CANCEL;
        strText = dlg.m_strText;
        return TRADE_PROMPT_OK;
    }
    bool AskNumber(CTradeBar& bar, const char* pszCaption, const char* pszLabel, const char* pszMessage, int& nValue) override {
        CPromptDlg dlg(pszCaption, pszLabel, nValue, &bar);
        dlg.m_strMessage = pszMessage;
        if (dlg.DoModal() != IDOK) return false;
        nValue = (int)dlg.m_nValue;
        return true;
    }
    bool RunTradeSettings(CTradeBar& bar, const char* pszCaption) override {
        CTradeConfigSheet sheet(pszCaption, &bar);
        return sheet.DoModal() == IDOK;
    }
    CWnd* CreateSidePanel(CTradeBar& bar) override {
        auto* pPanel = new CFunctionPanel(&bar);
        if (!pPanel->Create(1108, &bar)) {
            delete pPanel;
            return nullptr;
        }
        return pPanel;
    }
};

CTradeBarDialogs g_TradeBarDialogs;

}  // namespace

ITradeBarDialogs* g_pTradeBarDialogs = &g_TradeBarDialogs;
