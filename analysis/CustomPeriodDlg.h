#pragma once
// The user's custom periods (dialog 1096): N minutes, N days and N seconds, program-wide.
#include "platform/dialogs/Dialog.h"

class CCustomPeriodDlg : public CDialog {
public:
    enum { IDD = 1096, IDC_MINUTES = 1022, IDC_DAYS = 1030, IDC_SECONDS = 1012 };
    explicit CCustomPeriodDlg(CWnd* pParent = nullptr);

    int m_nMinutes;  // 2..1439
    int m_nDays;     // 2..366
    int m_nSeconds;  // 2..120

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;  // the values become the program's custom periods
};
