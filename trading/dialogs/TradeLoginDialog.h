#pragma once
// The trade login "交易登录" (dialog 1098): broker, account, passwords, remember mode, server and
// group number. Its OK remembers the choices in the trade INI and leaves the login's data in
// the result members.
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"
#include "trading/book/Account.h"

class CTradeLoginDialog : public CDialog {
public:
    explicit CTradeLoginDialog(CWnd* pParent = nullptr);

    // The bar's accounts, handed over when it has any: their ids are not offered again.
    const CArray<AccountRecord>* m_pAccounts { nullptr };

    // The result.
    CString m_strAccountId;
    CString m_strPassword;
    CString m_strDynamicPassword;
    int m_nGroup { 0 };
    int m_nServerIndex { -1 };
    WORD m_nAccountKey { 0 };
    int m_nRememberMode { 0 };

    CComboBox m_cbBroker;   // 1026
    CComboBox m_cbAccount;  // 1027
    CListBox m_lbServers;   // 1006

    // The server and account lists of the current broker.
    void Refill();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnBrokerChange();
    void OnKeypad();
    void OnDynamicPassword();
    void OnRiskDisclosure();
    void OnServerDblClk();
    LRESULT OnKeypadKey(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    bool HadAccounts() const { return m_pAccounts && m_pAccounts->GetSize() > 0; }
    bool IsLoggedIn(BYTE nBrokerIndex, const char* pszAccountId) const;
    HWND m_hPasswordEdit { nullptr };
};
