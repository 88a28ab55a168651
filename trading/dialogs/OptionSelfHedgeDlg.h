#pragma once
// The option self-hedge application (template 355): lots, hedge kind and self-hedge kind; the
// caller turns them into the request.
#include "platform/dialogs/Dialog.h"

class COptionSelfHedgeDlg : public CDialog {
public:
    COptionSelfHedgeDlg(const char* pszAccount, const char* pszContract, CWnd* pParent = nullptr);

    UINT m_nLots { 0 };           // 1038: 0..5000
    CString m_strAccount;         // 1442
    CString m_strContract;        // 1443
    BYTE m_nHedgeKind { 0 };      // 0 speculation, 1 hedge, 2 arbitrage, 3 market maker
    BYTE m_nSelfHedgeKind { 0 };  // 0 option self-hedge, 1 the writer's futures, 2 market maker's position

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
