#pragma once
// The margin monitoring centre's window (template 349): it logs the investor into the centre's
// service with the form built from the CTP token and shows the answer. The host is the trade
// INI's [System] "CfmmcServer", taken only as an https address.
#include <memory>

#include "platform/controls/WebBrowser.h"
#include "platform/dialogs/Dialog.h"

class CMarginCentreDialog : public CDialog {
public:
    // pszForm: the form-encoded login (up to 299 characters); the dialog keeps its own copy.
    CMarginCentreDialog(const char* pszForm, CWnd* pParent = nullptr);
    ~CMarginCentreDialog() override;

    CWebBrowser m_ctlBrowser;  // 1441
    char m_szForm[300] {};

    struct Request;  // the POST under way on its worker

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnStart(WPARAM, LPARAM);
    afx_msg LRESULT OnAnswer(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strAddress;  // the login page, once the host was accepted
    std::shared_ptr<Request> m_pRequest;
};

// The login page of the centre's service on the host: "https://host/loginByKey.do"; empty when
// the host is not an https address.
CString MarginCentreLoginAddress(const char* pszHost);
