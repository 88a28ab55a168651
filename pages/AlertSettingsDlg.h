#pragma once
// The alert settings panel (dialog 1093 "预警设置", floating panel 2052): edits a working copy
// of the alerts that replaces them on "确认"; and the price dialog (313 "修改预警价位") that
// edits the break prices of one alert.
#include "framework/FloatingPanel.h"
#include "market/Instrument.h"
#include "market/PriceAlerts.h"
#include "platform/controls/ListCtrl.h"

constexpr UINT ALERT_SETTINGS_PANEL_ID = 2052;

// The break prices of one alert, edited in place.
class CAlertPriceDlg : public CDialog {
public:
    CAlertPriceDlg(PriceAlertItem& item, CWnd* pOwner);

    BYTE m_bChanged { 0 };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    PriceAlertItem& m_Item;
    int m_nDivisor { 1 };
    int16_t m_nDecimals { 0 };
};

// A decimal text as a scaled price: the value times the divisor, truncated; 0 when empty.
int32_t ParseAlertPrice(const char* text, int divisor);

class CAlertSettingsDlg : public CFloatingPanel {
public:
    // pCode: the active page's instrument, added as a new alert when it exists; may be null.
    CAlertSettingsDlg(const CodeItem* pCode, CWnd* pOwner);

    CArray<PriceAlertItem> m_Work;  // the alerts as edited
    CodeItem m_Code {};             // the instrument the panel was opened for, index -1 none
    CListCtrl m_List;               // 1365

    // A new alert for an instrument, shown and selected.
    void AddAlert(const CodeItem& code);
    void ShowLine(int n, bool bInsert);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPickCode();     // 33199 from the code lookup popup
    afx_msg void OnAddCode();      // 1369
    afx_msg void OnEditPrices();   // 1364
    afx_msg void OnDeleteAlert();  // 1367
    afx_msg void OnClearAlerts();  // 1363
    afx_msg void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    int SelectedLine() const;
    void SelectLine(int n);
    HWND m_hFrame { nullptr };
};
