/*
 * Guards protected formulas with one password held in g_FormulaPassword. Verifying sets a flag
 * that lasts for the run, so the dialog is not shown again once it succeeded. Setting a new one
 * checks the old password, then the length, and then saves.
 */
#include "formula/FormulaPassword.h"

#include "formula/FormulaIndex.h"
#include "framework/PasswordDlg.h"
#include "market/EnterDat.h"
#include "platform/dialogs/MessageBox.h"

const char kNoEditRightText[] = "抱歉,该指标公式您无编辑权限!";

BOOL g_FormulaPasswordVerified = FALSE;

BOOL VerifyFormulaPassword(CWnd* pParent) {
    if (g_FormulaPasswordVerified || g_FormulaPassword.IsEmpty()) return g_FormulaPasswordVerified = TRUE;
    CString password = g_FormulaPassword;
    CPasswordDlg dlg("指标公式管理密码验证", &password, 1, pParent);
    if (dlg.DoModal() == IDOK && dlg.m_bAccepted) g_FormulaPasswordVerified = TRUE;
    return g_FormulaPasswordVerified;
}

BOOL SetFormulaPassword(CWnd* pParent) {
    CString password;
    CPasswordDlg dlg("指标公式管理密码设置", &password, 0, pParent);
    if (dlg.DoModal() != IDOK || !dlg.m_bAccepted) return FALSE;
    if (!g_FormulaPassword.IsEmpty() && dlg.m_strOld != g_FormulaPassword) {
        AfxMessageBox("原密码错误!");
        return FALSE;
    }
    // The file keeps at most 19 bytes: a longer password would hold only until the program ends.
    if (password.GetLength() > kMaxSavedPasswordBytes) {
        AfxMessageBox("口令不能超过19个字节!");
        return FALSE;
    }
    if (!SaveFormulaPassword(password)) {
        AfxMessageBox("写文件Enter.dat失败!");
        return FALSE;
    }
    // Reached only after the file was written, so a failed save leaves the old password in force.
    g_FormulaPassword = password;
    return TRUE;
}
