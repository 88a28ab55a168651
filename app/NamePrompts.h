#pragma once
// The two name prompts: a new name for a column header set (dialog 255 "抬头另存为") and the name
// of a user block (dialog 258 "板块名称").
#include "platform/dialogs/Dialog.h"

// OK is refused while the name is one of the header sets already there.
class CHeaderSaveAsDialog : public CDialog {
public:
    enum { IDD = 255, IDC_NAME = 1188 };
    explicit CHeaderSaveAsDialog(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    CString m_strName;

protected:
    void OnOK() override;
};

// The block name, typed in upper case, starting with the name given.
class CBlockNameDialog : public CDialog {
public:
    enum { IDD = 258, IDC_NAME = 1123, IDC_HOTKEY = 1170 };
    CBlockNameDialog(const char* pszName, CWnd* pParent = nullptr) : CDialog(IDD, pParent), m_strName(pszName) {}

    CString m_strName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
