#include "link/AddServerDlg.h"

#include <cstdlib>

namespace {

constexpr int kMaxNameChars = 40;
constexpr int kMaxAddressChars = 40;
constexpr int kMaxPortChars = 10;
constexpr int kDefaultPort = 8000;

// The number a port text starts with (after blanks, with a sign), as a wide value so that a
// long run of digits cannot overflow; 0 when it does not start with one.
long long PortNumber(const char* text) {
    if (!text) return 0;
    long long n = std::strtoll(text, nullptr, 10);
    return n;
}

}  // namespace

CAddServerDlg::CAddServerDlg(CWnd* pParent) : CLinkDialog(IDD_ADD_SERVER, pParent) {}

int CAddServerDlg::StoredPort(const char* pszPortText) {
    long long n = PortNumber(pszPortText);
    if (n <= 0 || n > 65535) return kDefaultPort;  // the dialog lets neither through; a caller's text might
    return (int)n;
}

void CAddServerDlg::DoDataExchange(CDataExchange* pDX) {
    CLinkDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1036, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxNameChars);
    DDX_Text(pDX, 1068, m_strAddress);
    DDV_MaxChars(pDX, m_strAddress, kMaxAddressChars);
    DDX_Text(pDX, 1069, m_strPort);
    DDV_MaxChars(pDX, m_strPort, kMaxPortChars);
}

void CAddServerDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    // Blanks around an address would only make the connect fail later.
    m_strAddress.Trim();
    if (m_strAddress.IsEmpty()) {
        MessageBox("请输入主站的Internet地址!", "增加主站", MB_OK);
        GotoDlgCtrl(GetDlgItem(1068));
        return;
    }
    // A port above 65535 would be cut to another port by the connect: refused as a negative one.
    long long port = PortNumber(m_strPort);
    if (port < 0 || port > 65535) {
        MessageBox("请输入主站的监听端口号!", "增加主站", MB_OK);
        GotoDlgCtrl(GetDlgItem(1069));
        return;
    }
    EndDialog(IDOK);
}
