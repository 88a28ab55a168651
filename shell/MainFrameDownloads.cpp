// The frame's help and web commands and the user's feedback to the station; the update
// download's frame side is in UpdateDownload.cpp.
#include "framework/BasePageView.h"
#include "market/AppPaths.h"
#include "pages/FeedbackDialog.h"
#include "platform/controls/WebBrowser.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"

namespace {

// A help page of the program folder.
void OpenHelpFile(const char* pszName) {
    const CString path = g_AppDir + "HelpHtm\\" + pszName;
    if (!platform::ShellOpen(path)) AfxMessageBox("帮助文件不能打开: " + path, MB_OK);
}

// A web page whose address is a setting.
void OpenConfiguredLink(const char* pszKey) {
    const CString link = ProfileGetString("System", pszKey, "");
    if (link.IsEmpty() || !platform::ShellOpen(link)) AfxMessageBox("网页不能打开!", MB_OK);
}

}  // namespace

void CMainFrame::OnHelpCommand(UINT nID) {
    switch (nID) {
    case 32912: OpenHelpFile("LrOpt.htm"); break;
    case 32913: OpenHelpFile("FAK.htm"); break;
    case 32914: OpenConfiguredLink("WebSiteLink"); break;
    case 32915: OpenConfiguredLink("WebHelpLink"); break;
    case 32916: OpenConfiguredLink("TradeWebHelpLink"); break;
    case 32917: OpenHelpFile("TAS.htm"); break;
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
