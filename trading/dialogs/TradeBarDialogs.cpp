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
#include "framework/PasswordDlg.h"
#include "platform/controls/ImageList.h"
#include "trading/dialogs/BankTransferDlg.h"
#include "trading/dialogs/OptionSelfHedgeDlg.h"
#include "trading/dialogs/SettlementDateDlg.h"
#include "trading/dialogs/TradeListDlg.h"

namespace {

// The self-close list: rows of 15 pixels (an image list of 1 x 15) and eight columns.
class CSelfCloseListDlg : public CTradeListDlg {
public:
    using CTradeListDlg::CTradeListDlg;

protected:
    BOOL OnInitDialog() override {
        // The base call comes first, as the list control must exist before it gets styles and
        // columns.
        CTradeListDlg::OnInitDialog();
        m_ctlList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_FLATSB | LVS_EX_HEADERDRAGDROP);
        SetRowHeight(15);
        struct Column {
            const char* text;
            int width;
            int format;
        };
        static const Column kColumns[] = {
            { "合约", 150, LVCFMT_LEFT },     { "手数", 60, LVCFMT_RIGHT },     { "投保", 48, LVCFMT_LEFT },
            { "对冲类型", 100, LVCFMT_LEFT }, { "提交状态", 100, LVCFMT_LEFT }, { "结果", 100, LVCFMT_LEFT },
            { "委托时间", 80, LVCFMT_RIGHT }, { "撤单时间", 80, LVCFMT_RIGHT },
        };
        // The count 8 must match the rows of kColumns; the table order is the column order.
        for (int i = 0; i < 8; ++i) m_ctlList.InsertColumn(i, kColumns[i].text, kColumns[i].format, kColumns[i].width);
        return TRUE;
    }
};

// Opens the dialogs on behalf of the bar. The modal ones live on the stack, and those that ask for
// values write to the caller's variables only after OK, so a cancel leaves them as they were. The
// Create functions return a heap object, or null when the window could not be made.
class CTradeBarDialogs : public ITradeBarDialogs {
public:
    bool RunLoginDialog(CTradeBar& bar, TradeLoginChoice& out) override {
        CTradeLoginDialog dlg(&bar);
        // Points into the bar's own array, which outlives this modal dialog; without accounts the
        // member keeps its default.
        if (bar.AccountCount() > 0) dlg.m_pAccounts = &bar.m_arAccounts;
        if (dlg.DoModal() != IDOK) return false;
        out.strAccountId = dlg.m_strAccountId;
        out.strPassword = dlg.m_strPassword;
        out.strDynamicPassword = dlg.m_strDynamicPassword;
        out.nGroup = dlg.m_nGroup;
        out.nServerIndex = dlg.m_nServerIndex;
        out.nAccountKey = dlg.m_nAccountKey;
        out.nRememberMode = dlg.m_nRememberMode;
        // Wiped only after the copies above. The passwords in the output are then the caller's to
        // wipe.
        WipeString(dlg.m_strPassword);
        WipeString(dlg.m_strDynamicPassword);
        return true;
    }
    CWnd* CreateLoginWait(CTradeBar& bar, const char* pszAccountId, BYTE nBrokerIndex, int nGroup, const char* pszCaption,
                          const char* pszStatus) override {
        auto* pWait = new CLoginWaitDlg(pszAccountId, nBrokerIndex, nGroup, &bar);
        // Created without a parent. On failure the object is deleted here, as the caller gets no
        // pointer to it.
        if (!pWait->Create(1106, nullptr)) {
            delete pWait;
            return nullptr;
        }
        // The texts need an existing window, and it is shown last so that it does not appear
        // without them.
        pWait->SetWindowText(pszCaption);
        pWait->SetDlgItemText(1003, pszStatus);
        pWait->ShowWindow(SW_SHOW);
        return pWait;
    }
    int RunTradeConfirm(const char* pszCaption, const char* pszText, const char* pszButton) override {
        CTradeConfirmDlg dlg(pszCaption, pszText, pszButton, "", 1, 0);
        dlg.DoModal();
        // The answer is the dialog's own m_nResult; what DoModal returns is not used.
        return dlg.m_nResult;
    }

    bool AskTwoNumbers(CTradeBar& bar, const char* pszCaption, const char* pszLabel1, const char* pszLabel2, int& nValue1,
                       int& nValue2) override {
        // Only labels 0 and 1 are filled, so the dialog hides rows 2 and 3. The values pass
        // through UINT, so they are meant to be zero or more.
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
        // Text mode returns the price as typed, with no parsing here; the number field of this
        // dialog holds whole numbers only.
        dlg.m_bTextMode = 1;
        dlg.m_strText = strText;
        dlg.m_strMessage = pszMessage;
        dlg.m_bShowCancelButton = bCancelButton ? 1 : 0;
        const INT_PTR result = dlg.DoModal();
        // Tested before the result, because the cancel-order button also ends with IDOK and would
        // otherwise be taken for an accepted price.
        if (dlg.m_bCancelOrder) return TRADE_PROMPT_CANCEL_ORDER;
        if (result != IDOK) return TRADE_PROMPT_CANCEL;
        strText = dlg.m_strText;
        return TRADE_PROMPT_OK;
    }
    bool AskNumber(CTradeBar& bar, const char* pszCaption, const char* pszLabel, const char* pszMessage, int& nValue) override {
        CPromptDlg dlg(pszCaption, pszLabel, nValue, &bar);
        // A null message leaves the string empty, and the prompt then does not set the message
        // line.
        if (pszMessage) dlg.m_strMessage = pszMessage;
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
        // A child of the bar, unlike the login wait window.
        if (!pPanel->Create(1108, &bar)) {
            delete pPanel;
            return nullptr;
        }
        return pPanel;
    }

    bool AskPasswords(CTradeBar& bar, const char* pszCaption, CString& strOld, CString& strNew) override {
        // Declared before the dialog, which is given its address, so it is destroyed after the
        // dialog.
        CString strPassword;
        CPasswordDlg dlg(pszCaption, &strPassword, 0, &bar);
        // IDOK alone is not enough: the dialog must also have set m_bAccepted.
        const bool ok = dlg.DoModal() == IDOK && dlg.m_bAccepted;
        if (ok) {
            strOld = dlg.m_strOld;
            strNew = dlg.m_strNew;
        }
        // Runs on both outcomes, so passwords typed before a cancel are wiped too, and only after
        // the copies are taken.
        WipeString(dlg.m_strOld);
        WipeString(dlg.m_strNew);
        WipeString(dlg.m_strConfirm);
        WipeString(strPassword);
        return ok;
    }
    bool AskSettlementDate(CTradeBar& bar, uint32_t& tDate) override {
        CSettlementDateDlg dlg(&bar);
        if (dlg.DoModal() != IDOK) return false;
        // Seconds since 1970, as the dialog's data exchange left them.
        tDate = dlg.m_tDate;
        return true;
    }
    void RunBankTransfer(CTradeBar& bar, const char* pszAccountId, const std::vector<BankRegistrationRecord>* pBanks) override {
        CBankTransferDlg dlg(pszAccountId, pBanks, &bar);
        // Lets the bar reach the open dialog. It is a stack object, so the pointer is valid only
        // while DoModal runs and must be cleared before this function returns.
        bar.m_pBankDialog = &dlg;
        dlg.DoModal();
        bar.m_pBankDialog = nullptr;
    }
    bool AskSelfHedge(CTradeBar& bar, const char* pszAccountId, const char* pszContract, UINT& nLots, BYTE& nHedge,
                      BYTE& nKind) override {
        COptionSelfHedgeDlg dlg(pszAccountId, pszContract, &bar);
        if (dlg.DoModal() != IDOK) return false;
        // Positions of the chosen buttons, not request codes: the third hedge button arrives as 2.
        nLots = dlg.m_nLots;
        nHedge = dlg.m_nHedgeKind;
        nKind = dlg.m_nSelfHedgeKind;
        return true;
    }
    CWnd* CreateSelfCloseList(CTradeBar& bar, CListCtrl*& pList) override {
        auto* pDlg = new CSelfCloseListDlg(&bar);
        // Set before Create, so the owner is already known while the window is being initialised.
        pDlg->m_pOwner = &bar;
        if (!pDlg->Create(348, &bar)) {
            delete pDlg;
            return nullptr;
        }
        // Points inside the dialog object, so it is valid only as long as the returned window
        // object; on failure it is left untouched.
        pList = &pDlg->m_ctlList;
        return pDlg;
    }
};

CTradeBarDialogs g_TradeBarDialogs;

}  // namespace

// The classes above sit in an unnamed namespace, so other files reach them through this interface
// pointer.
ITradeBarDialogs* g_pTradeBarDialogs = &g_TradeBarDialogs;
