// Replies and services of subsystems that are not built yet. Each does nothing here until its
// subsystem brings the real one (and this definition goes).
#include "app/MainFrame.h"

// The station's file transfer.
void CMainFrame::OnFileTransferData(const VMNotifyData*) {}
// The background update download: the station's versions are kept in g_StationNewestVersion
// and g_StationMinVersion for it, and the close already heeds its state.
BYTE g_UpdateState = UPDATE_IDLE;
void CMainFrame::StartUpdateDownload() {}
