/*
 * Logs in to the centre with one HTTPS POST and shows the reply in the browser control.
 * OnInitDialog checks the address and posts a start message, OnStart hands a shared Request to a
 * detached worker, and the worker posts back so that OnAnswer draws the page on the window's
 * thread. The worker touches only the Request, not the dialog, so the dialog may be destroyed
 * while the POST is still running.
 */
#include "trading/dialogs/MarginCentreDialog.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "market/FrameSettings.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/net/Internet.h"
#include "trading/book/TradeBook.h"
#include "trading/ctp/CtpText.h"

namespace {
enum { IDC_BROWSER = 1441 };
constexpr UINT WM_CENTRE_ANSWER = WM_USER + 1;
constexpr UINT WM_CENTRE_START = WM_USER + 2;
}  // namespace

// Shared by the dialog and its worker: the worker posts only while the window is there, the
// dialog forgets its window before it goes.
struct CMarginCentreDialog::Request {
    // Guards hWnd, ok and answer. The address and form are filled before the worker starts and not
    // changed while it runs, so it reads them unlocked.
    CRankedMutex mutex { LOCK_MARGIN_CENTRE, "CMarginCentreDialog::Request::mutex" };
    HWND hWnd { nullptr };
    CString address;
    std::string form;
    bool ok { false };
    platform::HttpsAnswer answer;

    // Runs when the last holder lets go, be it the dialog or the worker, so the form stays
    // readable during a POST that outlives the dialog.
    ~Request() { WipeBytes(form.data(), form.size()); }
};

CString MarginCentreLoginAddress(const char* pszHost) {
    CString host = pszHost ? pszHost : "";
    host.Trim();
    if (host.Left(8).CompareNoCase("https://") != 0 || host.GetLength() <= 8) return CString();
    const CString rest = host.Mid(8);
    if (rest.FindOneOf("?#@ \t") >= 0) return CString();
    while (host.Right(1) == "/") host = host.Left(host.GetLength() - 1);
    if (host.GetLength() <= 8) return CString();
    return host + "/loginByKey.do";
}

BEGIN_MESSAGE_MAP(CMarginCentreDialog, CDialog)
    ON_WM_SIZE()
    ON_MESSAGE(WM_CENTRE_ANSWER, &CMarginCentreDialog::OnAnswer)
    ON_MESSAGE(WM_CENTRE_START, &CMarginCentreDialog::OnStart)
END_MESSAGE_MAP()

CMarginCentreDialog::CMarginCentreDialog(const char* pszForm, CWnd* pParent) : CDialog(349, pParent) {
    // Copies at most 299 characters; the zeroed array supplies the terminator.
    if (pszForm) std::strncpy(m_szForm, pszForm, sizeof m_szForm - 1);
}

CMarginCentreDialog::~CMarginCentreDialog() {
    if (m_pRequest) {
        // The lock ends with this block, before the member pointer is released, so the mutex is
        // not destroyed while held.
        CSingleLock lock(&m_pRequest->mutex, TRUE);
        m_pRequest->hWnd = nullptr;
    }
    WipeBytes(m_szForm, sizeof m_szForm);
}

void CMarginCentreDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BROWSER, m_ctlBrowser);
}

BOOL CMarginCentreDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect r;
    GetClientRect(&r);
    m_ctlBrowser.MoveWindow(&r);
    char host[260] = {};
    GetPrivateProfileString("System", "CfmmcServer", "", host, sizeof host, g_TradeIniPath);
    const CString address = MarginCentreLoginAddress(host);
    if (address.IsEmpty()) {
        AfxMessageBox("保证金监控中心的地址未设置或不是https地址(交易配置[System] CfmmcServer), 未登录监控中心.",
                      MB_OK | MB_ICONWARNING);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_strAddress = address;
    // Sent from the window's loop, once it shows.
    PostMessage(WM_CENTRE_START);
    return TRUE;
}

LRESULT CMarginCentreDialog::OnStart(WPARAM, LPARAM) {
    // m_pRequest is not reset, so a dialog sends at most one request.
    if (m_pRequest || m_strAddress.IsEmpty()) return 0;
    if (!ContinueModal()) return 0;  // closed before it showed: nothing goes out
    // The token goes only into the body of this one request, never into an address.
    auto request = std::make_shared<Request>();
    request->hWnd = GetSafeHwnd();
    request->address = m_strAddress;
    request->form.assign(m_szForm, strnlen(m_szForm, sizeof m_szForm));
    m_pRequest = request;
    // The lambda holds its own shared_ptr and not "this", which keeps the Request alive after the
    // dialog has gone.
    std::thread([request] {
        {
            // A window closed before the worker ran sends nothing.
            CSingleLock lock(&request->mutex, TRUE);
            if (!request->hWnd) return;
        }
        const std::vector<std::string> headers {"Content-Type: application/x-www-form-urlencoded", "Cache-Control: no-cache",
                                                "Pragma: no-cache"};
        platform::HttpsAnswer answer;
        // Called without the lock, so closing the dialog does not wait for the network.
        const bool ok = platform::HttpsPost(request->address, request->form, headers, answer);
        CSingleLock lock(&request->mutex, TRUE);
        request->ok = ok;
        request->answer = std::move(answer);
        // Test and post share one lock, so the destructor cannot clear hWnd between them.
        if (request->hWnd) ::PostMessage(request->hWnd, WM_CENTRE_ANSWER, 0, 0);
    }).detach();
    return 0;
}

LRESULT CMarginCentreDialog::OnAnswer(WPARAM, LPARAM) {
    if (!m_pRequest) return 0;
    CSingleLock lock(&m_pRequest->mutex, TRUE);
    const platform::HttpsAnswer& answer = m_pRequest->answer;
    CString html;
    if (!m_pRequest->ok) {
        html = "<html><body><p>无法连接保证金监控中心: " + m_pRequest->address + "</p></body></html>";
    } else {
        CString type(answer.contentType.c_str());
        type.MakeLower();
        // The page says how it is coded; without a word on it the centre's pages are GBK.
        html = type.Find("utf-8") >= 0 ? CString(platform::Utf8ToGbk(answer.body).c_str()) : CString(answer.body.c_str());
    }
    m_ctlBrowser.ShowPage(html, m_pRequest->address);
    return 0;
}

void CMarginCentreDialog::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before the browser control is attached.
    if (::IsWindow(m_ctlBrowser.GetSafeHwnd()))
        m_ctlBrowser.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}
