/*
 * Runs one dialog in two modes, chosen by the constructor's flag. OnInitDialog arranges the
 * controls for the mode, and OnOK either compares the entry with the caller's password or stores a
 * confirmed new one there. Keypad buttons open the shared soft keypad on a field, and its messages
 * come back through OnKeypadKey. The caller's string must outlive the dialog, as only its pointer
 * is kept.
 */
#include "framework/PasswordDlg.h"

#include "framework/KeypadDlg.h"
#include "market/AppMessages.h"
#include "platform/afx/App.h"
#include "platform/wm/Cursor.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/MessageBox.h"

namespace {
constexpr UINT IDD_PASSWORD = 309;
constexpr int IDC_NEW = 1008, IDC_CONFIRM = 1009, IDC_OLD = 1010, IDC_CONFIRM_LABEL = 1111, IDC_OLD_LABEL = 1305;
constexpr int IDC_NEW_KEYPAD = 1114, IDC_CONFIRM_KEYPAD = 1115, IDC_OLD_KEYPAD = 1116;
constexpr int kMaxChars = 19;
constexpr UINT IDI_KEYPAD = 345;
}  // namespace

BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
    ON_BN_CLICKED(1114, &CPasswordDlg::OnNewKeypad)
    ON_BN_CLICKED(1115, &CPasswordDlg::OnConfirmKeypad)
    ON_BN_CLICKED(1116, &CPasswordDlg::OnOldKeypad)
    ON_MESSAGE(WM_KEYPAD_KEY, &CPasswordDlg::OnKeypadKey)
END_MESSAGE_MAP()

CPasswordDlg::CPasswordDlg(CString strCaption, CString* pPassword, BYTE bSingleEntry, CWnd* pParent)
    : CDialog(IDD_PASSWORD, pParent), m_strCaption(std::move(strCaption)), m_pPassword(pPassword),
      m_bSingleEntry(bSingleEntry) {}

BOOL CPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    for (int id : { IDC_NEW, IDC_CONFIRM, IDC_OLD })
        if (auto* pEdit = static_cast<CEdit*>(GetDlgItem(id))) pEdit->LimitText(kMaxChars);
    // PreTranslateMessage compares message targets with these handles; until they are set it
    // matches no field.
    m_hOldEdit = ::GetDlgItem(GetSafeHwnd(), IDC_OLD);
    m_hNewEdit = ::GetDlgItem(GetSafeHwnd(), IDC_NEW);
    if (m_bSingleEntry) {
        for (int id : { IDC_CONFIRM_LABEL, IDC_CONFIRM, IDC_OLD_LABEL, IDC_OLD })
            if (CWnd* pWnd = GetDlgItem(id)) pWnd->ShowWindow(SW_HIDE);
        if (CWnd* pEdit = GetDlgItem(IDC_NEW)) GotoDlgCtrl(pEdit);
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to its own default control.
        return FALSE;
    }
    const HICON hKeypad = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_KEYPAD));
    for (int id : { IDC_NEW_KEYPAD, IDC_CONFIRM_KEYPAD, IDC_OLD_KEYPAD })
        if (auto* pButton = static_cast<CButton*>(GetDlgItem(id))) pButton->SetIcon(hKeypad);
    return TRUE;
}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEW, m_strNew);
    DDX_Text(pDX, IDC_CONFIRM, m_strConfirm);
    DDX_Text(pDX, IDC_OLD, m_strOld);
}

// Enter in the old or new field and Down move on, Up moves back: the fields read as a column.
BOOL CPasswordDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        // The confirmation field is left out: Enter there goes on to the base class, where it can
        // press the default button.
        const bool inField = pMsg->hwnd == m_hOldEdit || pMsg->hwnd == m_hNewEdit;
        if ((pMsg->wParam == VK_RETURN && inField) || pMsg->wParam == VK_DOWN) {
            NextDlgCtrl();
            return TRUE;
        }
        if (pMsg->wParam == VK_UP) {
            PrevDlgCtrl();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CPasswordDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (m_bSingleEntry) {
        // The dialog closes with IDOK even when the entry differs, so the caller must read
        // m_bAccepted and not rely on the return value. A null password pointer is never accepted.
        m_bAccepted = m_pPassword && m_strNew == *m_pPassword;
        EndDialog(IDOK);
        return;
    }
    if (m_strNew != m_strConfirm) {
        AfxMessageBox("两次密码输入不一致!");
        // Returning without EndDialog keeps the dialog open for another try.
        return;
    }
    // The old password is not compared here; m_strOld is left for the caller to check.
    m_bAccepted = 1;
    if (m_pPassword) *m_pPassword = m_strNew;
    EndDialog(IDOK);
}

void CPasswordDlg::OnNewKeypad() { OpenSoftKeypad(this, ::GetDlgItem(GetSafeHwnd(), IDC_NEW)); }
void CPasswordDlg::OnConfirmKeypad() { OpenSoftKeypad(this, ::GetDlgItem(GetSafeHwnd(), IDC_CONFIRM)); }
void CPasswordDlg::OnOldKeypad() { OpenSoftKeypad(this, ::GetDlgItem(GetSafeHwnd(), IDC_OLD)); }

// Called while OpenSoftKeypad is still inside DoModal, since the keypad posts to this dialog as
// its owner.
LRESULT CPasswordDlg::OnKeypadKey(WPARAM wParam, LPARAM) {
    KeypadKey(wParam);
    return 0;
}
