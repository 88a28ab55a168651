/*
 * Shows a small form of whole numbers: the caller fills the caption, labels and values before
 * DoModal and reads the values back after OK. Rows 0 and 1 are used even without a label.
 */
#include "trading/dialogs/FourFieldDlg.h"

namespace {
constexpr int IDC_FIRST_LABEL = 1278, IDC_FIRST_FIELD = 1394;
}

CFourFieldDlg::CFourFieldDlg(CWnd* pParent) : CDialog(1105, pParent) {}

void CFourFieldDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i) {
        DDX_Control(pDX, IDC_FIRST_LABEL + i, m_ctlLabels[i]);
        // A hidden field keeps its value: it is not asked for.
        if (i < 2 || !m_strLabels[i].IsEmpty()) DDX_Text(pDX, IDC_FIRST_FIELD + i, m_nValues[i]);
    }
}

BOOL CFourFieldDlg::OnInitDialog() {
    // The base call runs the data exchange, which attaches the label controls used below.
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    for (int i = 0; i < 4; ++i) {
        if (i < 2 || !m_strLabels[i].IsEmpty()) {
            m_ctlLabels[i].SetWindowText(m_strLabels[i]);
            continue;
        }
        m_ctlLabels[i].ShowWindow(SW_HIDE);
        if (CWnd* p = GetDlgItem(IDC_FIRST_FIELD + i)) p->ShowWindow(SW_HIDE);
    }
    return TRUE;
}
