#pragma once
// A small dialog that asks for one number (or in text mode one text) beside a label, under an
// optional message, with an optional "撤单" button (dialog 1100).
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"

class CPromptDlg : public CDialog {
public:
    CPromptDlg(const char* pszCaption, const char* pszLabel, int nValue, CWnd* pParent = nullptr);

    CStatic m_ctlLabel;            // 1278
    UINT m_nValue;                 // field 1394: the value shown, and after OK the value typed
    CString m_strMessage;          // 1279, shown when not empty
    CString m_strText;             // field 1395 of the text mode
    BYTE m_bTextMode { 0 };
    BYTE m_bCancelOrder { 0 };     // result: "撤单" ended the dialog
    BYTE m_bShowCancelButton { 0 };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancelOrder();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strCaption;
    CString m_strLabel;
};
