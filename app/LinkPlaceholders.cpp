// Replies for subsystems that are not built yet. Each is dropped here until its subsystem
// brings the real handler (and this definition goes).
#include "app/MainFrame.h"

// Company files of the technical analysis.
void CMainFrame::OnCompanyInfoReply(const BYTE*, int) {}
// Care quotes of the status bar panes.
void CMainFrame::OnCareQuotesReply(const VMNotifyData*) {}
// The station's file transfer.
void CMainFrame::OnFileTransferData(const VMNotifyData*) {}
// The background update download: the station's versions are kept in g_StationNewestVersion
// and g_StationMinVersion for it.
void CMainFrame::StartUpdateDownload() {}
