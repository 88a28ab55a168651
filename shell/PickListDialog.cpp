#include "shell/PickListDialog.h"

int g_PickListSelection = 0;

namespace {

constexpr UINT IDD_PICK_LIST = 213;
constexpr int IDC_PICK_LIST = 1129;

}  // namespace

BEGIN_MESSAGE_MAP(CPickListDialog, CDialog)
    ON_LBN_DBLCLK(IDC_PICK_LIST, &CPickListDialog::OnListDblClk)
END_MESSAGE_MAP()

CPickListDialog::CPickListDialog(CWnd* pParent) : CDialog(IDD_PICK_LIST, pParent) {}

BOOL CPickListDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.SubclassDlgItem(IDC_PICK_LIST, this);
    if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
    for (int i = 0; i < m_Items.GetSize(); ++i) m_List.AddString(m_Items[i]);

    int select = g_PickListSelection;
    if (select < 0 || select >= m_Items.GetSize()) {
        if (select != PICKLIST_NONE) g_PickListSelection = 0;
        select = 0;
    }
    m_List.SetCurSel(select);
    m_List.SetFocus();
    return FALSE;  // the list has the focus
}

// Nothing chosen (an empty list) is -1: index 0 would name an item that is not there.
void CPickListDialog::OnOK() {
    g_PickListSelection = m_List.GetCurSel();
    EndDialog(IDOK);
}

void CPickListDialog::OnListDblClk() {
    if (m_List.GetCurSel() >= 0) OnOK();
}
