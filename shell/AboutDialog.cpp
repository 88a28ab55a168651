/*
 * Fills the about box with version and futures count details as it opens; versions are held in
 * hundredths, 612 showing as 6.12.
 */
#include "shell/AboutDialog.h"

#include "market/InstrumentTables.h"
#include "shell/MainFrame.h"

BOOL CAboutDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CString text;
    text.Format("%.2f (看穿)", CLIENT_VERSION * 0.01);
    SetDlgItemText(IDC_VERSION, text);
    text.Format("最低版本要求:%.2f, QhCnt=%d", g_StationMinVersion * 0.01, g_FuturesCount);
    SetDlgItemText(IDC_STATION_INFO, text);
    return TRUE;
}
