/*
 * Edits the proxy globals through member copies, so cancelling leaves both the globals and the ini
 * file alone. DoDataExchange moves the copies to and from the controls, and OnOK compares them
 * with the globals to find what to write.
 */
#include "shell/ProxyDialog.h"

#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "platform/core/DataProtection.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT IDD_PROXY = 214;
constexpr int IDC_PROXY_NONE = 1174;  // ..1178, in the order of the kinds
constexpr int IDC_PROXY_ADDRESS = 1134;
constexpr int IDC_PROXY_PORT = 1135;
constexpr int IDC_PROXY_USER = 1179;
constexpr int IDC_PROXY_PASSWORD = 1180;

const char kSection[] = "ProxySet";

void WriteProxyKey(const char* key, const char* value) { WriteIniString(kSection, key, value, GetProfileIniPath()); }

void WriteProxyInt(const char* key, int value) {
    CString text;
    text.Format("%d", value);
    WriteProxyKey(key, text);
}

}  // namespace

CProxyDialog::CProxyDialog(CWnd* pParent) : CDialog(IDD_PROXY, pParent) {}

void CProxyDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The value is the button's offset in its group: 1176 gives 2, and no button checked gives -1.
    DDX_Radio(pDX, IDC_PROXY_NONE, m_nKind);
    DDX_Text(pDX, IDC_PROXY_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_PROXY_PORT, m_nPort);
    DDX_Text(pDX, IDC_PROXY_USER, m_strUser);
    DDX_Text(pDX, IDC_PROXY_PASSWORD, m_strPassword);
}

BOOL CProxyDialog::OnInitDialog() {
    // The members are filled before the base call, which loads the controls from them; later
    // assignments would not show.
    m_nKind = g_ProxyKind;
    m_strAddress = g_ProxyAddress;
    m_nPort = g_ProxyPort;
    m_strUser = g_ProxyUser;
    m_strPassword = g_ProxyPassword;
    return CDialog::OnInitDialog();
}

void CProxyDialog::OnOK() {
    if (!UpdateData(TRUE)) return;  // the port is not a number: the message was shown
    if (m_nKind < 0) m_nKind = g_ProxyKind;  // a kind the dialog has no button for stays

    // The globals still hold the old values here, so they must not be updated until each
    // comparison is done.
    if (m_nKind != g_ProxyKind) WriteProxyInt("Used", m_nKind);
    if (m_strAddress != g_ProxyAddress) WriteProxyKey("Address", m_strAddress);
    if (m_nPort != g_ProxyPort) WriteProxyInt("port", m_nPort);
    if (m_strUser != g_ProxyUser) WriteProxyKey("ID", m_strUser);
    if (m_strPassword != g_ProxyPassword) {
        // A cleared password passes the test below whatever the sealing returns, so the stored one
        // is replaced.
        CString sealed = platform::ProtectSettingText(m_strPassword);
        // Never in the clear: a password that cannot be protected is not stored.
        if (sealed.IsEmpty() && !m_strPassword.IsEmpty()) AfxMessageBox("代理服务器口令无法加密保存，未写入配置文件。");
        else WriteProxyKey("PWD", sealed);
    }
    // The globals take the new values even when the password could not be stored, so it still
    // holds for this run.
    g_ProxyKind = m_nKind;
    g_ProxyAddress = m_strAddress;
    g_ProxyPort = m_nPort;
    g_ProxyUser = m_strUser;
    g_ProxyPassword = m_strPassword;
    EndDialog(IDOK);
}
