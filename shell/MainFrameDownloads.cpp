// The frame's help and web commands and the user's feedback to the station; the update
// download's frame side is in UpdateDownload.cpp.
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "framework/BasePageView.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "pages/FeedbackDialog.h"
#include "pages/InfoViewDlg.h"
#include "platform/controls/WebBrowser.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/net/Internet.h"
#include "shell/MainFrame.h"

namespace {

// The text of a page between an opening tag (its attributes stepped over) and a closing one,
// tags in either case; empty when the page has no such part.
CString TagContent(const std::string& html, const char* pszOpen, const char* pszClose) {
    CString lower(html.c_str());
    lower.MakeLower();
    int start = lower.Find(pszOpen);
    if (start < 0) return CString();
    start = lower.Find('>', start);
    const int end = start < 0 ? -1 : lower.Find(pszClose, start);
    return end < 0 ? CString() : CString(html.c_str()).Mid(start + 1, end - start - 1);
}

constexpr size_t kWebPageLimit = 1 << 20;

// A page in the program's own viewer, titled as the page is (else by the fallback); false when
// the viewer is not there.
bool ShowInOwnViewer(const std::string& html, const char* pszFallbackTitle, CWnd* pOwner) {
    if (!g_pInfoView || !g_pInfoView->GetSafeHwnd()) return false;
    CString title = TagContent(html, "<title", "</title>");
    title.Trim();
    CString body = TagContent(html, "<body", "</body>");
    g_pInfoView->ShowHtml(title.IsEmpty() ? CString(pszFallbackTitle) : title, body.IsEmpty() ? CString(html.c_str()) : body,
                          pOwner);
    return true;
}

// A help page of the program folder, in the desktop's browser; where none can be started, in
// the program's own viewer. A page that is not there is named the way this system writes paths.
void OpenHelpFile(const char* pszName, CWnd* pOwner) {
    const CString path = g_AppDir + "HelpHtm\\" + pszName;
    if (platform::ShellOpen(path)) return;
    std::string html;
    if (!PathFileExists(path) || !ReadFileBytes(path, html) || !ShowInOwnViewer(html, pszName, pOwner))
        AfxMessageBox("帮助文件不能打开: " + platform::ShownPath(path), MB_OK);
}

// The whole body of a web page (http or https), GBK as every text here: a page that says it is
// UTF-8 is turned into GBK. False when nothing or an error answered, or the page is too long.
bool FetchWebPage(const char* pszLink, std::string& html) {
    auto file = platform::CInternetFile::Open(pszLink);
    if (!file || file->StatusCode() < 200 || file->StatusCode() > 299) return false;
    char buffer[4096];
    for (int n; (n = file->Read(buffer, sizeof buffer)) != 0;) {
        if (n < 0 || html.size() + (size_t)n > kWebPageLimit) return false;
        html.append(buffer, (size_t)n);
    }
    CString head = TagContent(html, "<head", "</head>");
    head.MakeLower();
    head.Remove(' ');
    if (head.Find("charset=utf-8") >= 0 || head.Find("charset=\"utf-8") >= 0) html = platform::Utf8ToGbk(html);
    return true;
}

}  // namespace

// The fetch's answer, written by its thread and read by the frame when the thread's message
// comes; both hold it, so it outlives whichever ends first.
struct CMainFrame::WebPageFetch {
    std::mutex lock;
    HWND hFrame { nullptr };  // null once the frame is gone: nothing more is posted
    CString link;             // set before the thread starts, never changed
    bool done { false };
    bool ok { false };
    std::string html;
};

void CMainFrame::OpenConfiguredLink(const char* pszKey) {
    const CString link = ProfileGetString("System", pszKey, "");
    if (link.IsEmpty()) {
        AfxMessageBox("网页不能打开!", MB_OK);
        return;
    }
    if (platform::ShellOpen(link)) return;
    // No browser: the page the station serves shows in the program's own viewer, as the help
    // files do. A newer request makes an older one's answer come to nothing.
    auto fetch = std::make_shared<WebPageFetch>();
    fetch->hFrame = m_hWnd;
    fetch->link = link;
    m_pWebPageFetch = fetch;
    std::thread([fetch] {
        std::string html;
        const bool ok = FetchWebPage(fetch->link, html);
        std::lock_guard<std::mutex> guard(fetch->lock);
        fetch->ok = ok;
        fetch->html = std::move(html);
        fetch->done = true;
        if (fetch->hFrame) ::PostMessage(fetch->hFrame, WM_WEB_PAGE_FETCHED, 0, 0);
    }).detach();
}

LRESULT CMainFrame::OnWebPageFetched(WPARAM, LPARAM) {
    const std::shared_ptr<WebPageFetch> fetch = m_pWebPageFetch;
    if (!fetch) return 0;
    std::string html;
    {
        std::lock_guard<std::mutex> guard(fetch->lock);
        if (!fetch->done) return 0;  // an older request's message: this one's comes later
        if (fetch->ok) html = std::move(fetch->html);
    }
    m_pWebPageFetch.reset();
    if (html.empty() || !ShowInOwnViewer(html, fetch->link, this)) AfxMessageBox("网页不能打开!", MB_OK);
    return 0;
}

void CMainFrame::ForgetWebPageFetch() {
    if (!m_pWebPageFetch) return;
    std::lock_guard<std::mutex> guard(m_pWebPageFetch->lock);
    m_pWebPageFetch->hFrame = nullptr;
}

void CMainFrame::OnHelpCommand(UINT nID) {
    switch (nID) {
    case 32912: OpenHelpFile("LrOpt.htm", this); break;
    case 32913: OpenHelpFile("FAK.htm", this); break;
    case 32914: OpenConfiguredLink("WebSiteLink"); break;
    case 32915: OpenConfiguredLink("WebHelpLink"); break;
    case 32916: OpenConfiguredLink("TradeWebHelpLink"); break;
    case 32917: OpenHelpFile("TAS.htm", this); break;
    case 32918: StartUpdateDownload(); break;
    case 32919: ImportAccountGroup(); break;
    default: break;
    }
}

// Command 32910: feedback, or a notice when the station login is the privileged user's.
void CMainFrame::OnFeedback() {
    const CString privileged = ProfileGetString("System", "PrivilegedUser", "");
    const BYTE mode = !privileged.IsEmpty() && m_strUser == privileged ? NOTICE_MODE : FEEDBACK_MODE;
    CFeedbackDialog dlg(mode, this);
    if (dlg.DoModal() != IDOK || dlg.m_strText.IsEmpty()) return;
    std::vector<BYTE> request = BuildFeedbackMessage(dlg.m_strText, dlg.m_strTargetUser, mode);
    if (request.empty()) return;
    SendRequest(request.data(), (int)request.size(), DYNAMIC_DOWNCAST(CBasePageView, GetActiveView()));
}
