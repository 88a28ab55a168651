#include "app/NamePrompts.h"

#include "app/FrameConfig.h"
#include "platform/dialogs/MessageBox.h"

void CHeaderSaveAsDialog::OnOK() {
    GetDlgItemText(IDC_NAME, m_strName);
    for (int i = 0; i < g_HeaderNames.GetSize(); ++i) {
        if (g_HeaderNames[i] == m_strName) {
            AfxMessageBox("输入的抬头名与已有抬头名相同，请重新输入！");
            return;
        }
    }
    CDialog::OnOK();
}

BOOL CBlockNameDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_NAME, m_strName);
    return TRUE;
}

void CBlockNameDialog::OnOK() {
    GetDlgItemText(IDC_NAME, m_strName);
    CDialog::OnOK();
}
