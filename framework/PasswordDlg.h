#pragma once
// The password dialog (309): in entry mode the old password, a new one and its confirmation;
// in single-entry mode one password compared with the caller's.
#include "platform/dialogs/Dialog.h"

class CPasswordDlg : public CDialog {
public:
    // `pPassword` is the caller's password: entry mode stores the new one into it on OK,
    // single-entry mode compares the entry with it.
    CPasswordDlg(CString strCaption, CString* pPassword, BYTE bSingleEntry, CWnd* pParent = nullptr);

    CString m_strNew;       // 1008
    CString m_strConfirm;   // 1009
    CString m_strOld;       // 1010, for the caller's own comparison
    BYTE m_bAccepted { 0 };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnNewKeypad();
    void OnConfirmKeypad();
    void OnOldKeypad();
    LRESULT OnKeypadKey(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strCaption;
    CString* m_pPassword;
    BYTE m_bSingleEntry;
    HWND m_hOldEdit { nullptr };
    HWND m_hNewEdit { nullptr };
};
