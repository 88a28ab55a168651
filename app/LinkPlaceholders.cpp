// Replies for subsystems that are not built yet. Each is dropped here until its subsystem
// brings the real handler (and this definition goes).
#include "app/ErrorLog.h"
#include "app/MainFrame.h"
#include "app/RichTextViewer.h"

// Company files of the technical analysis.
void CMainFrame::OnCompanyInfoReply(const BYTE*, int) {}
// Care quotes of the status bar panes.
void CMainFrame::OnCareQuotesReply(const VMNotifyData*) {}
// The station's file transfer.
void CMainFrame::OnFileTransferData(const VMNotifyData*) {}
// The background update download: the station's versions are kept in g_StationNewestVersion
// and g_StationMinVersion for it.
void CMainFrame::StartUpdateDownload() {}
// System messages: until their ring of three viewers is built, one viewer shows the latest and
// the log keeps them all.
void ShowSystemMessage(const char* pszText, const char* pszTitle, BYTE nMode) {
    static CRichTextViewer* s_pViewer = nullptr;
    LogError(100, 150, 1, pszText);
    if (!g_pMainFrame || !g_pMainFrame->GetSafeHwnd()) return;
    if (s_pViewer) s_pViewer->DestroyWindow();  // clears the pointer
    s_pViewer = new CRichTextViewer(pszTitle ? pszTitle : "系统消息", pszText, nMode, g_pMainFrame);
    s_pViewer->CreateModeless(&s_pViewer);
}
