/*
 * Edits lists of quote columns that are stored as number strings in the client's ini file.
 * g_HeaderNames and g_HeaderDefs are parallel arrays, and a row of the name box is used directly
 * as an index into both, so the three must change together and keep one order. LoadHeader turns a
 * stored string into list rows, the column commands change only those rows and set m_bChanged, and
 * SaveHeader writes the rows back to the array and the file. Whatever replaces the shown rows has
 * to settle unsaved changes first, while m_nHeader still names the old header.
 */
#include "pages/HeaderFieldDialog.h"

#include <cstdlib>
#include <cstring>

#include "framework/QuoteColumns.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "market/IniFile.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT IDD_HEADER_FIELDS = 208;
constexpr int IDC_HEADER_COLUMNS = 1112;
constexpr int IDC_ADD_COLUMN = 1113;
constexpr int IDC_MOVE_UP = 1114;
constexpr int IDC_MOVE_DOWN = 1115;
constexpr int IDC_CATALOGUE = 1119;
constexpr int IDC_REMOVE_COLUMN = 1120;
constexpr int IDC_HEADER_NAMES = 1122;
constexpr int IDC_SAVE_HEADER = 1128;
constexpr int IDC_NEW_NAME = 1130;
constexpr int IDC_NEW_HEADER = 1131;
constexpr int IDC_DELETE_HEADER = 1132;

// The catalogue column that no header offers.
constexpr int kHiddenColumn = 40;

const char kSection[] = "抬头";
const char kAskSave[] = "原抬头设定已经改变。\n保存吗?";

// A name becomes a key of [抬头]: it must read back as the same key.
bool IsUsableKey(const CString& name) {
    // A leading '[' would read back as a section and a leading ';' as a comment, while '=' would
    // end the key early. The BYTE cast keeps the bytes of Chinese characters, negative in a signed
    // char, from counting as control characters.
    if (name.IsEmpty() || name[0] == '[' || name[0] == ';') return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        if (name[i] == '=' || (BYTE)name[i] < 0x20) return false;
    }
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CHeaderFieldDialog, CDialog)
    ON_BN_CLICKED(IDC_ADD_COLUMN, &CHeaderFieldDialog::OnAddColumn)
    ON_LBN_DBLCLK(IDC_CATALOGUE, &CHeaderFieldDialog::OnAddColumn)
    ON_BN_CLICKED(IDC_REMOVE_COLUMN, &CHeaderFieldDialog::OnRemoveColumn)
    ON_LBN_DBLCLK(IDC_HEADER_COLUMNS, &CHeaderFieldDialog::OnRemoveColumn)
    ON_BN_CLICKED(IDC_MOVE_UP, &CHeaderFieldDialog::OnMoveUp)
    ON_BN_CLICKED(IDC_MOVE_DOWN, &CHeaderFieldDialog::OnMoveDown)
    ON_BN_CLICKED(IDC_SAVE_HEADER, &CHeaderFieldDialog::OnSave)
    ON_BN_CLICKED(IDC_DELETE_HEADER, &CHeaderFieldDialog::OnDeleteHeader)
    ON_BN_CLICKED(IDC_NEW_HEADER, &CHeaderFieldDialog::OnNewHeader)
    ON_CBN_SELCHANGE(IDC_HEADER_NAMES, &CHeaderFieldDialog::OnHeaderChosen)
    ON_EN_CHANGE(IDC_NEW_NAME, &CHeaderFieldDialog::OnNameChange)
    ON_EN_SETFOCUS(IDC_NEW_NAME, &CHeaderFieldDialog::OnNameSetFocus)
    ON_EN_KILLFOCUS(IDC_NEW_NAME, &CHeaderFieldDialog::OnNameKillFocus)
END_MESSAGE_MAP()

CHeaderFieldDialog::CHeaderFieldDialog(int nHeader, CWnd* pParent)
    : CDialog(IDD_HEADER_FIELDS, pParent), m_nStartHeader(nHeader) {}

BOOL CHeaderFieldDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Catalogue.SubclassDlgItem(IDC_CATALOGUE, this);
    m_Columns.SubclassDlgItem(IDC_HEADER_COLUMNS, this);
    m_Names.SubclassDlgItem(IDC_HEADER_NAMES, this);
    m_NewName.SubclassDlgItem(IDC_NEW_NAME, this);
    m_SaveButton.SubclassDlgItem(IDC_SAVE_HEADER, this);
    m_DeleteButton.SubclassDlgItem(IDC_DELETE_HEADER, this);
    m_NewButton.SubclassDlgItem(IDC_NEW_HEADER, this);
    m_NewName.LimitText(MAX_HEADER_NAME);

    m_Catalogue.SetItemHeight(0, m_Catalogue.GetItemHeight(0) * 4 / 3);
    m_Columns.SetItemHeight(0, m_Columns.GetItemHeight(0) * 4 / 3);
    for (int i = 0; i < g_QuoteColumns.GetSize(); ++i) {
        // Leaving one column out shifts the later rows against the column indexes, so the index
        // travels as item data and the row number is never used for it.
        if (i == kHiddenColumn) continue;
        int item = m_Catalogue.AddString(g_QuoteColumns.GetAt(i)->m_szTitle);
        m_Catalogue.SetItemData(item, (DWORD_PTR)i);
    }
    m_NewButton.EnableWindow(FALSE);
    m_DeleteButton.EnableWindow(FALSE);
    m_SaveButton.EnableWindow(FALSE);
    m_bChanged = false;

    // Read again: a table may have saved its columns since start-up.
    g_HeaderNames.RemoveAll();
    g_HeaderDefs.RemoveAll();
    ReadIniSectionPairs(kSection, g_HeaderNames, g_HeaderDefs, g_ClientCfgPath);
    if (g_HeaderNames.GetSize() > 0) {
        for (int i = 0; i < g_HeaderNames.GetSize(); ++i) m_Names.AddString(g_HeaderNames[i]);
        // A start index outside the list falls back to the first header. With no headers at all
        // LoadHeader is not called, m_nHeader stays -1 and OnAddColumn does nothing.
        int start = (m_nStartHeader >= 0 && m_nStartHeader < g_HeaderNames.GetSize()) ? m_nStartHeader : 0;
        m_Names.SetCurSel(start);
        LoadHeader(start);
        m_DeleteButton.EnableWindow(TRUE);
    }
    return TRUE;
}

// Clears the rows and the changed state before checking the index, so LoadHeader(-1) leaves an
// empty editor. Tokens that are no valid column are skipped without marking a change; the stored
// string keeps them until the next save writes just the rows shown.
void CHeaderFieldDialog::LoadHeader(int nHeader) {
    m_Columns.ResetContent();
    m_nHeader = nHeader;
    m_bChanged = false;
    m_SaveButton.EnableWindow(FALSE);
    if (nHeader < 0 || nHeader >= g_HeaderDefs.GetSize()) return;

    const CString& def = g_HeaderDefs[nHeader];
    const char* p = def.c_str();
    while (*p) {
        size_t skip = std::strspn(p, " ,\t\r\n");
        p += skip;
        size_t len = std::strcspn(p, " ,\t\r\n");
        if (len == 0) break;
        char* end = nullptr;
        long column = std::strtol(p, &end, 10);
        // The number must fill the whole token: in "12x" strtol stops at the x, so the token is
        // dropped instead of being read as 12.
        bool isNumber = end == p + len;
        p += len;
        if (!isNumber || column < 0 || column >= g_QuoteColumns.GetSize()) continue;
        if (m_Columns.GetCount() >= MAX_HEADER_COLUMNS) {
            AfxMessageBox("设置抬头增加字段出错");
            break;
        }
        AppendColumn((int)column);
    }
    if (m_Columns.GetCount() > 0) m_Columns.SetCurSel(0);
}

void CHeaderFieldDialog::AppendColumn(int nColumn) {
    int item = m_Columns.AddString(g_QuoteColumns.GetAt(nColumn)->m_szTitle);
    m_Columns.SetItemData(item, (DWORD_PTR)nColumn);
}

bool CHeaderFieldDialog::HasColumn(int nColumn) const {
    for (int i = 0; i < m_Columns.GetCount(); ++i) {
        if ((int)m_Columns.GetItemData(i) == nColumn) return true;
    }
    return false;
}

void CHeaderFieldDialog::MarkChanged() {
    m_bChanged = true;
    m_SaveButton.EnableWindow(TRUE);
}

void CHeaderFieldDialog::OnAddColumn() {
    int item = m_Catalogue.GetCurSel();
    if (item < 0 || m_nHeader < 0) return;
    int column = (int)m_Catalogue.GetItemData(item);
    // A column is added once only; OnRemoveColumn and MoveColumn can rely on the list alone.
    if (HasColumn(column)) return;
    if (m_Columns.GetCount() >= MAX_HEADER_COLUMNS) {
        AfxMessageBox("设置抬头增加字段出错");
        return;
    }
    AppendColumn(column);
    MarkChanged();
}

void CHeaderFieldDialog::OnRemoveColumn() {
    int item = m_Columns.GetCurSel();
    if (item < 0) return;
    m_Columns.DeleteString((UINT)item);
    int count = m_Columns.GetCount();
    // The selection stays on the same row so that repeated removal works down the list. Removing
    // row 2 of three leaves two rows, and row 1 is selected.
    if (count > 0) m_Columns.SetCurSel(item < count ? item : count - 1);
    MarkChanged();
}

// Moves by deleting and inserting again, so title and item data are read first. nTo counts rows
// after the deletion: moving row 1 down to 2 lets the old row 2 slip to 1, and the insertion lands
// behind it.
void CHeaderFieldDialog::MoveColumn(int nFrom, int nTo) {
    CString title;
    m_Columns.GetText(nFrom, title);
    DWORD_PTR column = m_Columns.GetItemData(nFrom);
    m_Columns.DeleteString((UINT)nFrom);
    int item = m_Columns.InsertString(nTo, title);
    m_Columns.SetItemData(item, column);
    m_Columns.SetCurSel(item);
    MarkChanged();
}

void CHeaderFieldDialog::OnMoveUp() {
    int item = m_Columns.GetCurSel();
    if (item > 0) MoveColumn(item, item - 1);
}

void CHeaderFieldDialog::OnMoveDown() {
    int item = m_Columns.GetCurSel();
    if (item >= 0 && item + 1 < m_Columns.GetCount()) MoveColumn(item, item + 1);
}

void CHeaderFieldDialog::SaveHeader() {
    if (m_nHeader < 0 || m_nHeader >= g_HeaderNames.GetSize()) return;
    CString value;
    // Rows holding columns 3, 17 and 5 become "3 17 5", the form LoadHeader splits again.
    for (int i = 0; i < m_Columns.GetCount(); ++i) {
        CString item;
        item.Format(i == 0 ? "%d" : " %d", (int)m_Columns.GetItemData(i));
        value += item;
    }
    // An empty header is kept as one blank, as a new one starts.
    if (value.IsEmpty()) value = " ";
    g_HeaderDefs[m_nHeader] = value;
    WriteIniString(kSection, g_HeaderNames[m_nHeader], value, g_ClientCfgPath);
    m_SaveButton.EnableWindow(FALSE);
    m_bChanged = false;
}

void CHeaderFieldDialog::OnSave() { SaveHeader(); }

int CHeaderFieldDialog::AskSave(const char* pszText, UINT nType) {
    int answer = AfxMessageBox(pszText, nType | MB_ICONQUESTION);
    if (answer == IDYES) SaveHeader();
    return answer;
}

void CHeaderFieldDialog::OnHeaderChosen() {
    int chosen = m_Names.GetCurSel();
    if (chosen < 0) return;
    // The name box already shows the new choice, but m_nHeader is still the old header, so a Yes
    // saves the rows under the right name. LoadHeader must come after the question.
    if (m_bChanged) AskSave(kAskSave, MB_YESNO);
    LoadHeader(chosen);
}

void CHeaderFieldDialog::OnNameChange() {
    CString name;
    m_NewName.GetWindowText(name);
    m_NewButton.EnableWindow(!name.IsEmpty());
}

// While the name is being typed, Enter adds the header instead of closing the dialog; losing the
// focus gives Enter back to OK.
void CHeaderFieldDialog::OnNameSetFocus() { SetDefID(IDC_NEW_HEADER); }

void CHeaderFieldDialog::OnNameKillFocus() { SetDefID(IDOK); }

void CHeaderFieldDialog::OnNewHeader() {
    CString name;
    m_NewName.GetWindowText(name);
    name.Trim(" \t");
    if (name.IsEmpty()) return;
    // Asked before the name is checked; Cancel gives up the new header. After a No the edited rows
    // stay on screen until LoadHeader below, so a rejected name does not lose them.
    if (m_bChanged && AskSave(kAskSave, MB_YESNOCANCEL) == IDCANCEL) return;
    if (!IsUsableKey(name)) {
        AfxMessageBox("抬头名不能含有“=”,也不能以“[”或“;”开头,\n请换一个抬头名。");
        return;
    }
    for (int i = 0; i < g_HeaderNames.GetSize(); ++i) {
        // The file's keys do not tell letter case apart.
        if (g_HeaderNames[i].CompareNoCase(name) == 0) {
            AfxMessageBox("本名字已存在，\n请换一个抬头名。");
            m_NewName.SetWindowText("");
            return;
        }
    }
    if (AfxMessageBox("要添加新抬头吗?", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;

    // The new header goes to the end of both arrays and of the name box, which keeps the row and
    // the array index equal.
    g_HeaderNames.Add(name);
    g_HeaderDefs.Add(" ");
    int item = m_Names.AddString(name);
    m_Names.SetCurSel(item);
    LoadHeader(g_HeaderNames.GetSize() - 1);
    WriteIniString(kSection, name, " ", g_ClientCfgPath);
    m_DeleteButton.EnableWindow(TRUE);
    m_NewName.SetWindowText("");
}

void CHeaderFieldDialog::OnDeleteHeader() {
    if (m_nHeader < 0 || m_nHeader >= g_HeaderNames.GetSize()) return;
    // The name is copied because the array entry is gone by the time the file is written. Unsaved
    // changes of the deleted header are dropped without a question, as LoadHeader resets
    // m_bChanged.
    CString name = g_HeaderNames[m_nHeader];
    if (AfxMessageBox(name + "将被删除!", MB_YESNO | MB_ICONQUESTION) != IDYES) return;

    g_HeaderNames.RemoveAt(m_nHeader);
    g_HeaderDefs.RemoveAt(m_nHeader);
    m_Names.DeleteString((UINT)m_nHeader);
    WriteIniString(kSection, name, nullptr, g_ClientCfgPath);
    if (g_HeaderNames.GetSize() > 0) {
        m_Names.SetCurSel(0);
        LoadHeader(0);
    } else {
        m_Names.SetCurSel(-1);
        LoadHeader(-1);
        m_DeleteButton.EnableWindow(FALSE);
    }
}

void CHeaderFieldDialog::OnOK() {
    // Either answer closes the dialog; No drops the changes.
    if (m_bChanged) AskSave("原抬头设定已经改变。\n保存吗？", MB_YESNO);
    CDialog::OnOK();
}
