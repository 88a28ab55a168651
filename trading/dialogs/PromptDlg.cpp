/*
 * Asks for a number or a text. The caller sets the mode, message and button flags before DoModal,
 * as OnInitDialog and the data exchange read them while the dialog opens. Both OK and the extra
 * button end through OnOK, so the flag m_bCancelOrder tells them apart.
 */
#include "trading/dialogs/PromptDlg.h"

#include "platform/dialogs/DataExchange.h"

namespace {
constexpr int IDC_LABEL = 1278, IDC_MESSAGE = 1279, IDC_NUMBER = 1394, IDC_TEXT = 1395, IDC_CANCEL_ORDER = 1008;
}

BEGIN_MESSAGE_MAP(CPromptDlg, CDialog)
    ON_BN_CLICKED(1008, &CPromptDlg::OnCancelOrder)
END_MESSAGE_MAP()

CPromptDlg::CPromptDlg(const char* pszCaption, const char* pszLabel, int nValue, CWnd* pParent)
    : CDialog(1100, pParent), m_nValue((UINT)nValue), m_strCaption(pszCaption), m_strLabel(pszLabel) {}

BOOL CPromptDlg::OnInitDialog() {
    // Attaches m_ctlLabel through the data exchange, so it must come before the label is set.
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    m_ctlLabel.SetWindowText(m_strLabel);
    if (!m_strMessage.IsEmpty()) SetDlgItemText(IDC_MESSAGE, m_strMessage);
    if (m_bTextMode) {
        if (CWnd* p = GetDlgItem(IDC_NUMBER)) p->ShowWindow(SW_HIDE);
        if (CWnd* p = GetDlgItem(IDC_TEXT)) p->ShowWindow(SW_SHOW);
    }
    if (m_bShowCancelButton)
        if (CWnd* p = GetDlgItem(IDC_CANCEL_ORDER)) p->ShowWindow(SW_SHOW);
    UpdateData(FALSE);
    return TRUE;
}

// The hidden number field is left out in text mode: the text alone is asked for.
void CPromptDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LABEL, m_ctlLabel);
    if (!m_bTextMode) DDX_Text(pDX, IDC_NUMBER, m_nValue);
    DDX_Text(pDX, IDC_TEXT, m_strText);
}

void CPromptDlg::OnCancelOrder() {
    // The fields are read as with OK and DoModal returns IDOK, so a caller showing this button
    // must test the flag first.
    m_bCancelOrder = 1;
    OnOK();
}
