#pragma once
// The order confirmation box (dialog 1104): a message, up to three confirm buttons and "返 回".
#include "framework/ColorButton.h"
#include "platform/dialogs/Dialog.h"

class CTradeConfirmDlg : public CDialog {
public:
    // nFocus: 1 the second confirm button, 2 the back button, else the first.
    CTradeConfirmDlg(const char* pszCaption, const char* pszMessage, const char* pszFirst, const char* pszSecond, BYTE bHighlightFirst,
                     BYTE nFocus, CWnd* pParent = nullptr);

    CColorButton m_btnConfirm;   // 1
    CColorButton m_btnConfirm2;  // 3
    CColorButton m_btnConfirm3;  // 4
    CButton m_btnBack;           // 2
    CString m_strMessage;
    int32_t m_nResult { 0 };     // 1 button 1, 2 button 3, 4 button 4, 0 back or closed
    BYTE m_bHighlightFirst;
    BYTE m_nFocus;
    CString m_strThird;          // set by callers before running
    CString m_strCaption;
    CString m_strFirst;
    CString m_strSecond;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnConfirm2();
    void OnConfirm3();
    DECLARE_MESSAGE_MAP()
};
