/*
 * Edits the program-wide custom periods. The constructor copies g_FlexPeriods into the members,
 * the data exchange carries them to and from the controls with range checks, and OnOK alone writes
 * them back, so leaving any other way changes nothing.
 */
#include "analysis/CustomPeriodDlg.h"

#include "market/FrameSettings.h"
#include "platform/dialogs/DataExchange.h"

CCustomPeriodDlg::CCustomPeriodDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_nMinutes(g_FlexPeriods[0]), m_nDays(g_FlexPeriods[1]), m_nSeconds(g_FlexPeriods[2]) {}

void CCustomPeriodDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MINUTES, m_nMinutes);
    DDV_MinMaxInt(pDX, m_nMinutes, 2, 1439);
    DDX_Text(pDX, IDC_DAYS, m_nDays);
    DDV_MinMaxInt(pDX, m_nDays, 2, 366);
    DDX_Text(pDX, IDC_SECONDS, m_nSeconds);
    DDV_MinMaxInt(pDX, m_nSeconds, 2, 120);
}

void CCustomPeriodDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    g_FlexPeriods[0] = (WORD)m_nMinutes;
    g_FlexPeriods[1] = (WORD)m_nDays;
    g_FlexPeriods[2] = (WORD)m_nSeconds;
    EndDialog(IDOK);
}
