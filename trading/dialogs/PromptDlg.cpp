#include "trading/dialogs/PromptDlg.h"

#include "platform/dialogs/DataExchange.h"

namespace {
constexpr int IDC_VALUE = 1001, IDC_LABEL = 1002;
}

CPromptDlg::CPromptDlg(const char* pszCaption, const char* pszLabel, int nValue, CWnd* pParent)
    : CDialog(1100, pParent), m_nValue(nValue), m_strCaption(pszCaption), m_strLabel(pszLabel) {}

BOOL CPromptDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetDlgItemText(IDC_LABEL, m_strLabel);
    return TRUE;
}

void CPromptDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VALUE, m_nValue);
}
