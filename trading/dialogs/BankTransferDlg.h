#pragma once
// The bank-futures transfer dialog (template 1109) of a CTP account: it collects the bank
// account, passwords, amount and currency into the trade bar's request fields and posts each
// action to the bar, which sends it on the account's session.
#include <vector>

#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"

struct BankRegistrationRecord;
class CTradeBar;

class CBankTransferDlg : public CDialog {
public:
    CBankTransferDlg(const char* pszAccount, const std::vector<BankRegistrationRecord>* pBanks, CTradeBar* pTradeBar);

    CComboBox m_cbCurrency;  // 1428
    CComboBox m_cbBank;      // 1427
    CTradeBar* m_pTradeBar;
    CString m_strAccount;
    const std::vector<BankRegistrationRecord>* m_pBanks;
    HWND m_hActionButtons[4] {};  // 1430..1433
    HWND m_hBackButton { nullptr };

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnBankChange();
    afx_msg void OnFundKeypad();
    afx_msg void OnBankKeypad();
    afx_msg void OnAction(UINT nID);
    afx_msg LRESULT OnTradeEvent(WPARAM, LPARAM);
    afx_msg LRESULT OnKeypadKey(WPARAM wParam, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int BankCount() const;
    void ShowCurrencyOf(int nBank);
    int ActionOf(HWND hWnd) const;  // 1430..1433, 0 for another window
};

// A bank account as the dialog lists it: the bank's name, then the account ("***" and its last
// six characters when longer) and its currency; the name alone without an account.
CString BankAccountItemText(const BankRegistrationRecord& record);
