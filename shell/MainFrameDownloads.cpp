// The frame's help and web commands and the user's feedback to the station; the update
// download's frame side is in UpdateDownload.cpp.
#include "framework/BasePageView.h"
#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "pages/FeedbackDialog.h"
#include "pages/InfoViewDlg.h"
#include "platform/controls/WebBrowser.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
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

// A help page of the program folder, in the desktop's browser; where none can be started, in
// the program's own viewer. A page that is not there is named the way this system writes paths.
void OpenHelpFile(const char* pszName, CWnd* pOwner) {
    const CString path = g_AppDir + "HelpHtm\\" + pszName;
    if (platform::ShellOpen(path)) return;
    std::string html;
    if (!PathFileExists(path) || !ReadFileBytes(path, html) || !g_pInfoView || !g_pInfoView->GetSafeHwnd()) {
        AfxMessageBox("帮助文件不能打开: " + platform::ShownPath(path), MB_OK);
        return;
    }
    CString title = TagContent(html, "<title", "</title>");
    title.Trim();
    CString body = TagContent(html, "<body", "</body>");
    g_pInfoView->ShowHtml(title.IsEmpty() ? CString(pszName) : title, body.IsEmpty() ? CString(html.c_str()) : body, pOwner);
}

// A web page whose address is a setting.
void OpenConfiguredLink(const char* pszKey) {
    const CString link = ProfileGetString("System", pszKey, "");
    if (link.IsEmpty() || !platform::ShellOpen(link)) AfxMessageBox("网页不能打开!", MB_OK);
}

}  // namespace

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
