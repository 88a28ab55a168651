/*
 * Offers the current day and returns the picked one in m_tDate, refreshed by each data exchange;
 * m_time is set before the base OnInitDialog, which hands it to the picker.
 */
#include "trading/dialogs/SettlementDateDlg.h"

#include "platform/core/Clock.h"

CSettlementDateDlg::CSettlementDateDlg(CWnd* pParent) : CDialog(352, pParent) {}

BOOL CSettlementDateDlg::OnInitDialog() {
    m_time = CTime(platform::Now());
    m_tDate = (uint32_t)m_time.GetTime();
    return CDialog::OnInitDialog();
}

void CSettlementDateDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_DateTimeCtrl(pDX, 1362, m_time);
    m_tDate = (uint32_t)m_time.GetTime();
}
