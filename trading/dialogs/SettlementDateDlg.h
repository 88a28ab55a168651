#pragma once
// "按日期查阅结算单" (dialog 352): the day of the settlement statement to show.
#include "platform/dialogs/Dialog.h"

class CSettlementDateDlg : public CDialog {
public:
    explicit CSettlementDateDlg(CWnd* pParent = nullptr);

    uint32_t m_tDate { 0 };  // the chosen day, seconds since 1970

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CTime m_time;
};
