#pragma once
// The floating panel of the multi-contract (spread) analysis: contracts A and B (and the
// auxiliary D and E) with their relative contracts, ratio or spread shown first, the spread's
// multiplier and addend, the period, and the saved set-ups of "Cvi.dat". It edits
// g_SpreadAnalysisSetup in place; OK makes the frame open the spread page.
#include <memory>

#include "framework/FloatingPanel.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListCtrl.h"

constexpr UINT SPREAD_SETUP_PANEL_ID = 0x801;
constexpr UINT IDD_SPREAD_SETUP = 231;

struct CodeItem;

class CSpreadSetupPanel : public CFloatingPanel {
public:
    explicit CSpreadSetupPanel(CWnd* pOwner);

    enum { CONTRACT_COUNT = 4 };
    int m_nOpenedRow { -1 };  // the saved row the panel opened with

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnCodeChosen();
    afx_msg LRESULT OnEmptyContract(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDeleteRecord();
    afx_msg void OnRecordClick(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnRecordDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CodeItem* Contract(int n) const;
    void ShowSetup();
    void ShowContract(int n);
    void ListRecords();
    // The saved set-up of a row over g_SpreadAnalysisSetup, contracts resolved; false when none.
    bool TakeRecord(int nRow);
    int SelectedContract();
    int SelectedRow();
    void Beep();

    CListCtrl m_Records;                    // 1331
    CComboBox m_Relative[CONTRACT_COUNT];   // 1031..1034
};

// Frame command 32997: the panel made and shown; null when it cannot be made.
std::unique_ptr<CWnd> OpenSpreadSetupPanel(CWnd* pOwner);
