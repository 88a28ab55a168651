#pragma once
// The two name prompts: the name of a new column header (dialog 255) and the name of a user
// block (dialog 258). The result is left in m_strName after OK.
#include "platform/dialogs/Dialog.h"

class CHeaderSaveAsDialog : public CDialog {
public:
    explicit CHeaderSaveAsDialog(CWnd* pParent = nullptr);
    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    // A name that is already a header's keeps the dialog open.
    void OnOK() override;
};

class CBlockNameDialog : public CDialog {
public:
    explicit CBlockNameDialog(const char* pszName, CWnd* pParent = nullptr);
    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
