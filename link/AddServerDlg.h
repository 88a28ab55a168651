#pragma once
// One station of the list: its name, address and port text (dialog 137).
#include "link/LinkDialog.h"

class CAddServerDlg : public CLinkDialog {
public:
    explicit CAddServerDlg(CWnd* pParent = nullptr);

    CString m_strName;               // may be empty
    CString m_strAddress;            // host name or dotted address
    CString m_strPort { "8001" };    // as typed

    // The port to store for a port text: its number, 8000 when that is 0 or there is none.
    static int StoredPort(const char* pszPortText);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
