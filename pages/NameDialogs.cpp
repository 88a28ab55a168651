/*
 * Two prompts that load m_strName into an edit box and, on OK, store the trimmed text back for the
 * caller to read. The header prompt also checks the text against g_HeaderNames first.
 */
#include "pages/NameDialogs.h"

#include "market/FrameConfig.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT IDD_HEADER_SAVE_AS = 255;
constexpr UINT IDD_BLOCK_NAME = 258;
constexpr int IDC_HEADER_NAME = 1188;
constexpr int IDC_BLOCK_NAME = 1123;

}  // namespace

CHeaderSaveAsDialog::CHeaderSaveAsDialog(CWnd* pParent) : CDialog(IDD_HEADER_SAVE_AS, pParent) {}

BOOL CHeaderSaveAsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_HEADER_NAME, m_strName);
    if (CWnd* pEdit = GetDlgItem(IDC_HEADER_NAME)) pEdit->SetFocus();
    // FALSE keeps the focus set by hand; TRUE would let the dialog manager move it.
    return FALSE;
}

void CHeaderSaveAsDialog::OnOK() {
    CString name;
    GetDlgItemText(IDC_HEADER_NAME, name);
    name.Trim();
    // Runs on the trimmed text, so surrounding blanks cannot hide a duplicate. m_strName is
    // written only after the loop, so a refused name leaves it unchanged.
    for (int i = 0; i < g_HeaderNames.GetSize(); ++i) {
        if (g_HeaderNames[i] == name) {
            AfxMessageBox("输入的抬头名与已有抬头名相同，请重新输入！");
            return;
        }
    }
    m_strName = name;
    EndDialog(IDOK);
}

CBlockNameDialog::CBlockNameDialog(const char* pszName, CWnd* pParent)
    : CDialog(IDD_BLOCK_NAME, pParent), m_strName(pszName ? pszName : "") {}

BOOL CBlockNameDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_BLOCK_NAME, m_strName);
    if (CWnd* pEdit = GetDlgItem(IDC_BLOCK_NAME)) pEdit->SetFocus();
    return FALSE;
}

void CBlockNameDialog::OnOK() {
    GetDlgItemText(IDC_BLOCK_NAME, m_strName);
    m_strName.Trim();
    EndDialog(IDOK);
}
