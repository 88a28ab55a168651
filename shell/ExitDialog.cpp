/*
 * Turns the user's choice in a modal dialog into m_nResult, which each of the three closing
 * handlers sets before EndDialog, so the caller can read it after DoModal.
 */
#include "shell/ExitDialog.h"

BEGIN_MESSAGE_MAP(CExitDialog, CDialog)
    ON_BN_CLICKED(IDC_SAVE_AND_EXIT, &CExitDialog::OnSaveAndExit)
END_MESSAGE_MAP()

CExitDialog::CExitDialog(BYTE downloadRunning, BYTE noSave, CWnd* pParent)
    : CDialog(IDD, pParent), m_bDownloadRunning(downloadRunning), m_bNoSave(noSave) {}

BOOL CExitDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* pWarning = GetDlgItem(IDC_DOWNLOAD_WARNING)) pWarning->ShowWindow(m_bDownloadRunning ? SW_SHOW : SW_HIDE);
    if (CWnd* pSave = GetDlgItem(IDC_SAVE_AND_EXIT)) pSave->ShowWindow(m_bNoSave ? SW_HIDE : SW_SHOW);
    return TRUE;
}

void CExitDialog::OnOK() {
    m_nResult = RESULT_EXIT;
    EndDialog(IDOK);
}

// Esc and the window's close box arrive here too, as IDCANCEL.
void CExitDialog::OnCancel() {
    m_nResult = RESULT_CANCEL;
    EndDialog(IDCANCEL);
}

void CExitDialog::OnSaveAndExit() {
    m_nResult = RESULT_SAVE_AND_EXIT;
    EndDialog(IDC_SAVE_AND_EXIT);
}
