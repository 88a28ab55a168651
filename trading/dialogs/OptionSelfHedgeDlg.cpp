/*
 * Asks for a lot count and two radio choices. OnOK copies them into the public members, which the
 * caller reads after IDOK; a cancelled dialog leaves both kinds at 0.
 */
#include "trading/dialogs/OptionSelfHedgeDlg.h"

namespace {
enum { IDC_LOTS = 1038, IDC_FIRST_HEDGE = 1357, IDC_FIRST_SELF_HEDGE = 1354, IDC_ACCOUNT = 1442, IDC_CONTRACT = 1443 };

// The position of the checked button among `count` radio buttons from `first`; 0 when none.
BYTE CheckedIndex(const CWnd& dlg, int first, int count) {
    for (int i = 0; i < count; ++i)
        if (dlg.IsDlgButtonChecked(first + i)) return (BYTE)i;
    return 0;
}
}  // namespace

COptionSelfHedgeDlg::COptionSelfHedgeDlg(const char* pszAccount, const char* pszContract, CWnd* pParent)
    : CDialog(355, pParent), m_strAccount(pszAccount ? pszAccount : ""), m_strContract(pszContract ? pszContract : "") {}

void COptionSelfHedgeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LOTS, m_nLots);
    // Zero lots pass. A number above 5000 fails the exchange, and OnOK then returns with the
    // dialog still open.
    DDV_MinMaxUInt(pDX, m_nLots, 0, 5000);
}

BOOL COptionSelfHedgeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strAccount.IsEmpty()) SetDlgItemText(IDC_ACCOUNT, m_strAccount);
    if (!m_strContract.IsEmpty()) SetDlgItemText(IDC_CONTRACT, m_strContract);
    // The groups are neighbours, 1354..1356 and 1357..1360, so their counts must not grow into
    // each other.
    CheckRadioButton(IDC_FIRST_HEDGE, IDC_FIRST_HEDGE + 3, IDC_FIRST_HEDGE);
    CheckRadioButton(IDC_FIRST_SELF_HEDGE, IDC_FIRST_SELF_HEDGE + 2, IDC_FIRST_SELF_HEDGE);
    return TRUE;
}

void COptionSelfHedgeDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    // Button 1359, for example, gives 1359 - 1357 = 2.
    m_nHedgeKind = CheckedIndex(*this, IDC_FIRST_HEDGE, 4);
    m_nSelfHedgeKind = CheckedIndex(*this, IDC_FIRST_SELF_HEDGE, 3);
    EndDialog(IDOK);
}
