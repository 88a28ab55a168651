#pragma once
// A small dialog that asks for one whole number under a caption and a label (dialog 1100).
#include "platform/dialogs/Dialog.h"

class CPromptDlg : public CDialog {
public:
    CPromptDlg(const char* pszCaption, const char* pszLabel, int nValue, CWnd* pParent = nullptr);

    int m_nValue;  // the value shown, and after OK the value typed

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_strCaption;
    CString m_strLabel;
};
