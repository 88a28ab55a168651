// Replies and services of subsystems that are not built yet. Each does nothing here until its
// subsystem brings the real one (and this definition goes).
#include "app/MainFrame.h"

// Company files of the technical analysis.
void CMainFrame::OnCompanyInfoReply(const BYTE*, int) {}
