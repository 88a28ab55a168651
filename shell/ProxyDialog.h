#pragma once
// The proxy server settings (dialog 214): the kind of proxy, its address and port, and the
// account id and password. OK writes only the keys of [ProxySet] that changed, the password
// protected for the current user, and then sets the proxy globals.
#include "platform/dialogs/Dialog.h"

class CProxyDialog : public CDialog {
public:
    explicit CProxyDialog(CWnd* pParent = nullptr);

    int m_nKind { 0 };       // 1174..1178: 0 none, 1 SOCKS4, 2 SOCKS5, 3 HTTP/1.0, 4 HTTP/1.1
    CString m_strAddress;    // 1134
    int m_nPort { 0 };       // 1135
    CString m_strUser;       // 1179
    CString m_strPassword;   // 1180

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
