/*
 * Edits two parallel arrays, names and paths, through a list and a one-entry dialog. The list row
 * is also the index into both arrays, so each handler has to change the arrays and the list box
 * together. Edits go straight into the caller's arrays, and closing the list does not undo them.
 */
#include "trading/dialogs/OrderProgramDlg.h"

#include "platform/core/File.h"
#include "platform/core/Process.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"

namespace {
enum { IDC_PROGRAMS = 1006, IDC_ADD = 1071, IDC_DELETE = 1073, IDC_MODIFY = 1074 };
enum { IDC_NAME = 1002, IDC_PATH = 1003, IDC_BROWSE = 3 };
}  // namespace

// ---- the list ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COrderProgramListDlg, CDialog)
    ON_BN_CLICKED(IDC_ADD, &COrderProgramListDlg::OnAdd)
    ON_BN_CLICKED(IDC_MODIFY, &COrderProgramListDlg::OnModify)
    ON_BN_CLICKED(IDC_DELETE, &COrderProgramListDlg::OnDelete)
END_MESSAGE_MAP()

COrderProgramListDlg::COrderProgramListDlg(CStringArray& names, CStringArray& paths, CWnd* pParent)
    : CDialog(319, pParent), m_arPaths(paths), m_arNames(names) {}

void COrderProgramListDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRAMS, m_ctlList);
}

BOOL COrderProgramListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const int height = m_ctlList.GetItemHeight(0);
    // Adds a third to the row height, in whole pixels: 16 becomes 21.
    if (height > 0) m_ctlList.SetItemHeight(0, height + height / 3);
    for (int i = 0; i < m_arNames.GetSize(); ++i) m_ctlList.AddString(m_arNames[i]);
    m_ctlList.SetCurSel(0);
    return TRUE;
}

void COrderProgramListDlg::OnAdd() {
    COrderProgramEditDlg dlg(m_arNames.GetSize(), nullptr, nullptr, this);
    // An empty name counts as a cancel, so no blank row can appear.
    if (dlg.DoModal() != IDOK || dlg.m_strName.IsEmpty()) return;
    m_arNames.Add(dlg.m_strName);
    m_arPaths.Add(dlg.m_strPath);
    // AddString returns the new row, which is then selected. It must match the index just appended
    // to the arrays, so the list box has to stay unsorted.
    m_ctlList.SetCurSel(m_ctlList.AddString(dlg.m_strName));
}

void COrderProgramListDlg::OnModify() {
    const int row = m_ctlList.GetCurSel();
    // GetCurSel gives a negative value when nothing is selected; the other tests keep the row
    // inside both arrays.
    if (row < 0 || row >= m_arNames.GetSize() || row >= m_arPaths.GetSize()) return;
    COrderProgramEditDlg dlg(m_arNames.GetSize(), m_arNames[row], m_arPaths[row], this);
    if (dlg.DoModal() != IDOK || dlg.m_strName.IsEmpty()) return;
    if (dlg.m_strName != m_arNames[row]) {
        m_arNames[row] = dlg.m_strName;
        // A list box cannot rename a row, so it is deleted and inserted at the same place; that
        // drops the selection, which is set again.
        m_ctlList.DeleteString(row);
        m_ctlList.InsertString(row, dlg.m_strName);
        m_ctlList.SetCurSel(row);
    }
    if (dlg.m_strPath != m_arPaths[row]) m_arPaths[row] = dlg.m_strPath;
}

void COrderProgramListDlg::OnDelete() {
    const int row = m_ctlList.GetCurSel();
    if (row < 0 || row >= m_arNames.GetSize() || row >= m_arPaths.GetSize()) return;
    m_ctlList.DeleteString(row);
    m_arNames.RemoveAt(row);
    m_arPaths.RemoveAt(row);
    // The entry that moved up into the row is selected. After deleting row 2 of three, 2 < 2 fails
    // and the selection goes to row 0.
    if (m_arNames.GetSize() > 0) m_ctlList.SetCurSel(row < m_arNames.GetSize() ? row : 0);
}

void RunOrderProgramList(CWnd* pParent, CStringArray& names, CStringArray& paths) {
    // The result is not needed, since the handlers have already changed the arrays.
    COrderProgramListDlg dlg(names, paths, pParent);
    dlg.DoModal();
}

// ---- one entry --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COrderProgramEditDlg, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, &COrderProgramEditDlg::OnBrowse)
END_MESSAGE_MAP()

COrderProgramEditDlg::COrderProgramEditDlg(int nListed, const char* pszName, const char* pszPath, CWnd* pParent)
    : CDialog(320, pParent), m_strName(pszName ? pszName : ""), m_strPath(pszPath ? pszPath : ""),
      m_bEditing(pszPath ? 1 : 0), m_nListed(nListed) {}

void COrderProgramEditDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_PATH, m_strPath);
}

BOOL COrderProgramEditDlg::OnInitDialog() {
    // The suggested name is set before the base call, because that call writes the members into
    // the fields.
    if (!m_bEditing) {
        m_strName = "网上交易程序";
        m_strName += (char)('1' + m_nListed);
    }
    CDialog::OnInitDialog();
    return TRUE;
}

// Only a file that can be run becomes the path; anything else leaves the path as it was.
void COrderProgramEditDlg::OnBrowse() {
    // Reads the fields first, so that the UpdateData(FALSE) at the end does not overwrite a name
    // typed meanwhile.
    UpdateData(TRUE);
    CFileDialog dlg(TRUE, nullptr, m_strPath, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "可执行程序|*||", this);
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    if (!PathFileExists(path) || !platform::IsExecutableFile(path)) {
        AfxMessageBox("所选文件不是可运行的程序: " + platform::ShownPath(path));
        return;
    }
    m_strPath = path;
    UpdateData(FALSE);
}
