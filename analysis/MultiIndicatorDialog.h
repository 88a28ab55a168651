#pragma once
// The indicators of a chart pane (dialog 257 "多重指标 用法,颜色,参数"): a list of their names;
// a double click opens the parameter dialog of one. After DoModal the caller reads whether any
// parameters changed.
#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"

class CChartPane;

class CMultiIndicatorDialog : public CDialog {
public:
    CMultiIndicatorDialog(CChartPane* pPane, CWnd* pParent = nullptr);

    // The parameter dialogs' answers ORed: 0 nothing changed, 1 changed, 2 changed without
    // recalculation.
    BYTE GetChanged() const { return m_nChanged; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnListDblClk();
    DECLARE_MESSAGE_MAP()

private:
    CChartPane* m_pPane;  // borrowed
    BYTE m_nChanged { 0 };
    CListBox m_List;      // 1190
};
