/*
 * Lists the indicators of one chart pane and opens the parameter dialog of the one double-clicked,
 * gathering the answers for the caller to read afterwards.
 */
#include "analysis/MultiIndicatorDialog.h"

#include <cstring>

#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"

namespace {

constexpr UINT IDD_MULTI_INDICATOR = 257;
constexpr int IDC_INDICATORS = 1190;

}  // namespace

BEGIN_MESSAGE_MAP(CMultiIndicatorDialog, CDialog)
    ON_LBN_DBLCLK(IDC_INDICATORS, &CMultiIndicatorDialog::OnListDblClk)
END_MESSAGE_MAP()

CMultiIndicatorDialog::CMultiIndicatorDialog(CChartPane* pPane, CWnd* pParent)
    : CDialog(IDD_MULTI_INDICATOR, pParent), m_pPane(pPane) {}

BOOL CMultiIndicatorDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.SubclassDlgItem(IDC_INDICATORS, this);
    if (!m_pPane) return TRUE;
    for (const auto& pObj : m_pPane->m_Indicators) {
        CString name(pObj->m_szName, (int)strnlen(pObj->m_szName, sizeof pObj->m_szName));
        int item = m_List.AddString(name);
        // Each row carries a bare pointer, which the pane still owns, so it has to be checked
        // against the pane before use.
        m_List.SetItemDataPtr(item, pObj.get());
    }
    return TRUE;
}

void CMultiIndicatorDialog::OnListDblClk() {
    int item = m_List.GetCurSel();
    if (item < 0 || !m_pPane) return;
    auto* pObj = static_cast<CTechAnalysisObj*>(m_List.GetItemDataPtr(item));
    // The pane may have dropped the indicator meanwhile; only a live one is edited.
    if (!m_pPane->HoldsIndicator(pObj)) return;
    // Answers are ORed, so a later dialog left without changes (0) does not wipe out an earlier 1
    // or 2.
    m_nChanged |= (BYTE)pObj->EditParams(this);
}
