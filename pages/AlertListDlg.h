#pragma once
// The alert list window (dialog 314 "条件预警"): modeless, owned by the frame, one line per alert
// that fired. A new line shows the window and beeps.
#include <array>

#include "platform/controls/ListCtrl.h"
#include "platform/dialogs/Dialog.h"

// Item data of a line: the futures index, or the stock index + this.
constexpr int ALERT_STOCK_KEY_BASE = 10000;
// The texts of a line: name, kind, time, last price, last volume.
using AlertLineTexts = std::array<const char*, 5>;

class CAlertListDlg : public CDialog {
public:
    explicit CAlertListDlg(CWnd* pParent);

    void AddLine(int nKey, const AlertLineTexts& texts);
    CListCtrl& GetList() { return m_List; }

    // Keys typed into the list belong to the page behind it.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;

private:
    CListCtrl m_List;  // 1366
};

// Every alert against its instrument's quote; what fires goes to the list window. Nothing while
// the switch is off.
void CheckPriceAlerts(CAlertListDlg* pList);
