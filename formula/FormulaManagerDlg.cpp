/*
 * Runs a dialog that lists formulas by type, in one mode to edit them and in others to pick one,
 * and imports formulas in bulk from a text file. A tree selection refills the list, and each list
 * row carries item data that leads back to its formula whatever the sort order. A click shows a
 * formula's parameters, and taking a row turns the dialog's fields into the public results a
 * caller reads after it closes. The importer cuts the text into blocks, has a reader load each
 * block into an undisplayed editor object, and stores it through that editor's save. Both paths
 * share the global formula index, so the list is refilled after edits and imports.
 */
#include "formula/FormulaManagerDlg.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formula/FormulaEditorDlg.h"
#include "formula/FormulaPassword.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT IDD_FORMULA_MANAGER = 264;
enum {
    // IDC_PARAM_NAME and IDC_PARAM_VALUE are the first of six consecutive ids each, 1260 to 1265
    // and 1266 to 1271, reached as base + i. The source label and its radio buttons, 1272 to 1275,
    // must stay consecutive too, because ShowSourceChoice loops over them.
    IDC_NOTES_BUTTON = 5, IDC_TREE = 1255, IDC_LIST = 1256, IDC_PARAMS_LABEL = 1259, IDC_PARAM_NAME = 1260,
    IDC_PARAM_VALUE = 1266, IDC_SOURCE_LABEL = 1272, IDC_SOURCE_A = 1273, IDC_SOURCE_C = 1275,
    IDC_DECIMALS_LABEL = 1276, IDC_DECIMALS = 1277, IDC_FIELD_LABEL = 1278, IDC_FIELD_NAME = 1279,
};
enum { ID_FORMULA_NEW = 33186, ID_FORMULA_MODIFY = 33187, ID_FORMULA_DELETE = 33188,
       ID_FORMULA_PASSWORD = 35320, ID_FORMULA_IMPORT = 35002 };
// These serve as column indexes and also as the sort key that OnColumnClick hands to CompareRows.
enum { COLUMN_IMAGE, COLUMN_NAME, COLUMN_TYPE, COLUMN_DESCRIPTION };

const char kTickOnlyText[] = "抱歉,您不能在非Tick图下选择Tick专用指标!";

// strnlen stops at the field's size, so a field filled to its last byte needs no terminating NUL.
CString FixedString(const char* field, size_t size) { return CString(field, (int)strnlen(field, size)); }

// Tells the two kinds of row data apart: below g_FormulaCount it is an index into g_FormulaIndex,
// from there on the id of a special formula. With 300 formulas, 299 is an index and 300 an id.
// Special ids therefore have to lie at or above the count, and this test has to come before any
// indexing with row data.
bool IsSpecialData(DWORD_PTR data) { return data >= (DWORD_PTR)g_FormulaCount; }

// Special formulas are found by id, not by position; null when no record has it.
const SpecialFormulaRecord* FindSpecial(DWORD_PTR id) {
    for (int i = 0; i < g_SpecialFormulas.GetSize(); ++i)
        if ((DWORD_PTR)g_SpecialFormulas[i].id == id) return &g_SpecialFormulas[i];
    return nullptr;
}

// A tree node can stand for one type or for a whole group, so a formula matches by its own type or
// by the group of its type.
bool BelongsTo(int type, int shown) { return type == shown || GetFormulaCategoryGroup(type) == shown; }

// Name bytes for column 1, type codes for column 2; special formulas compare equal.
int CompareRows(LPARAM a, LPARAM b, LPARAM column) {
    // Needed before the lookups below, since a special id is no valid index.
    if (IsSpecialData((DWORD_PTR)a) || IsSpecialData((DWORD_PTR)b)) return 0;
    const FormulaIndexRecord& ra = g_FormulaIndex[a];
    const FormulaIndexRecord& rb = g_FormulaIndex[b];
    if (column == COLUMN_NAME) return std::strncmp(ra.name, rb.name, sizeof ra.name);
    if (column == COLUMN_TYPE) return (int)ra.type - (int)rb.type;
    return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFormulaManagerDlg, CDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &CFormulaManagerDlg::OnTreeSelChanged)
    ON_NOTIFY(NM_CLICK, IDC_LIST, &CFormulaManagerDlg::OnListClick)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST, &CFormulaManagerDlg::OnListDblClk)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_LIST, &CFormulaManagerDlg::OnColumnClick)
    ON_COMMAND(ID_FORMULA_NEW, &CFormulaManagerDlg::OnNew)
    ON_COMMAND(ID_FORMULA_MODIFY, &CFormulaManagerDlg::OnModify)
    ON_COMMAND(ID_FORMULA_DELETE, &CFormulaManagerDlg::OnDelete)
    ON_COMMAND(ID_FORMULA_PASSWORD, &CFormulaManagerDlg::OnSetPassword)
    ON_COMMAND(ID_FORMULA_IMPORT, &CFormulaManagerDlg::OnImport)
    ON_BN_CLICKED(IDC_NOTES_BUTTON, &CFormulaManagerDlg::OnUsageNotes)
END_MESSAGE_MAP()

CFormulaManagerDlg::CFormulaManagerDlg(int nMode, CWnd* pParent) : CDialog(IDD_FORMULA_MANAGER, pParent), m_nMode(nMode) {}

// The order matters: the controls are attached before LayOut and FillTree use them, and the list
// is filled last, when its columns and image list exist. Selecting the first tree item in FillTree
// may already have called OnTreeSelChanged before that point.
BOOL CFormulaManagerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Tree.SubclassDlgItem(IDC_TREE, this);
    m_List.SubclassDlgItem(IDC_LIST, this);

    // 1. Title and menu.
    m_strBaseTitle = m_nMode == 0                          ? "指标公式管理器 "
                     : (m_nMode & FORMULA_PICK_COMPOSITE) ? "选择复合字段 "
                                                           : "选择公式指标 ";
    // The base titles end in a blank because formula names are appended to them directly.
    SetWindowText(m_strBaseTitle);
    // The pick modes lose the menu, so managing commands are not offered there.
    if (m_nMode != 0) SetMenu(nullptr);

    // 2. Layout.
    LayOut();

    // 3. Tree.
    m_TreeImages.Create(16, 16, ILC_COLOR24, 2, 0);
    m_Tree.SetImageList(&m_TreeImages, 0);
    FillTree();

    // 4. List.
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_FLATSB | LVS_EX_HEADERDRAGDROP |
                            LVS_EX_SUBITEMIMAGES);
    m_List.InsertColumn(COLUMN_IMAGE, "", LVCFMT_CENTER, 35);
    m_List.InsertColumn(COLUMN_NAME, "名称", LVCFMT_LEFT, 90);
    m_List.InsertColumn(COLUMN_TYPE, "类型", LVCFMT_LEFT, 105);
    m_List.InsertColumn(COLUMN_DESCRIPTION, "描述", LVCFMT_LEFT, 165);
    m_RowImages.Create(32, 16, ILC_COLOR24, 4, 0);
    m_List.SetImageList(&m_RowImages, LVSIL_SMALL);
    FillFormulaList(SelectedType());
    return TRUE;
}

void CFormulaManagerDlg::LayOut() {
    CRect client;
    GetClientRect(&client);
    if (m_nMode == 0) {
        // Tree and list fill the dialog; it closes with its close box.
        CRect tree;
        m_Tree.GetWindowRect(&tree);
        ScreenToClient(&tree);
        // The tree's left edge in the dialog template becomes the margin on all sides. With left
        // 7, width 120 and a client width of 500, the tree ends at 127, the list starts at 134 and
        // is 500 - 127 - 14 = 359 wide, leaving 7 at the right.
        const int margin = tree.left;
        m_Tree.MoveWindow(margin, margin, tree.Width(), client.Height() - 2 * margin);
        m_List.MoveWindow(tree.right + margin, margin, client.Width() - tree.right - 2 * margin,
                          client.Height() - 2 * margin);
        return;
    }
    for (int id : { (int)IDC_PARAMS_LABEL, (int)IDC_NOTES_BUTTON, (int)IDOK, (int)IDCANCEL })
        if (CWnd* pWnd = GetDlgItem(id)) pWnd->ShowWindow(SW_SHOW);
    if (m_nMode & FORMULA_PICK_SPREAD) {
        // -1 is no spread type, so the choice starts out visible; OnTreeSelChanged adjusts it to
        // the selected type later.
        ShowSourceChoice(-1);
        // Values 0 to 2 map to the three radio buttons, 1 to id 1274 for example; a larger stored
        // value falls back to the first button.
        const int source = g_ArbitrageDataSource <= 2 ? g_ArbitrageDataSource : 0;
        CheckRadioButton(IDC_SOURCE_A, IDC_SOURCE_C, IDC_SOURCE_A + source);
    }
    if (m_nMode & FORMULA_PICK_COMPOSITE) {
        for (int id : { IDC_DECIMALS_LABEL, IDC_DECIMALS, IDC_FIELD_LABEL, IDC_FIELD_NAME })
            if (CWnd* pWnd = GetDlgItem(id)) pWnd->ShowWindow(SW_SHOW);
    }
}

void CFormulaManagerDlg::FillTree() {
    m_Tree.DeleteAllItems();
    m_hFirstItem = nullptr;
    const int composite = m_nMode & FORMULA_PICK_COMPOSITE;
    // Names and numbers are parallel arrays, so the loop stops at the end of the shorter one.
    for (int i = 0; i < g_FormulaTypeNames.GetSize() && i < g_FormulaTypeNumbers.GetSize(); ++i) {
        const int t = g_FormulaTypeNumbers[i];
        // Numbers above 8 are shown in every mode, and mode 0 shows everything. Of the rest, a
        // composite pick shows just the composite type; other picks leave that type out and show
        // the two spread types only with FORMULA_PICK_SPREAD. Mode 1 thus hides types 5 and 6,
        // while mode 3 shows them.
        const bool shown = t > 8 || m_nMode == 0 || (composite && t == FORMULA_TYPE_COMPOSITE) ||
                           (!composite && t != FORMULA_TYPE_COMPOSITE &&
                            ((t != FORMULA_TYPE_SPREAD && t != FORMULA_TYPE_SPREAD_K) || (m_nMode & FORMULA_PICK_SPREAD)));
        if (!shown) continue;
        HTREEITEM hItem = m_Tree.InsertItem(g_FormulaTypeNames[i], 0, 1);
        m_Tree.SetItemData(hItem, (DWORD_PTR)t);
        if (!m_hFirstItem) m_hFirstItem = hItem;
        // Only a type up to 8 whose letter is 'T' gets child nodes. The letters array may be
        // shorter than the other two, hence its own bounds check.
        if (t > 8 || i >= g_FormulaTypeLetters.GetSize() || g_FormulaTypeLetters[i] != 'T') continue;
        for (int k = 0; k < g_FormulaFirstTypeKeys.GetSize() && k < g_FormulaFirstTypeValues.GetSize(); ++k) {
            HTREEITEM hChild = m_Tree.InsertItem(g_FormulaFirstTypeKeys[k], 0, 1, hItem);
            // A child carries its own type number, so selecting it filters the list just as a top
            // node does.
            m_Tree.SetItemData(hChild, g_FormulaFirstTypeValues[k]);
        }
    }
    if (!m_hFirstItem) return;
    m_Tree.SelectItem(m_hFirstItem);
    m_Tree.Expand(m_hFirstItem, TVE_EXPAND);
}

// -1 stands for no selection; FillFormulaList then leaves the list empty and OnNew falls back to
// type 0.
int CFormulaManagerDlg::SelectedType() const {
    HTREEITEM hItem = m_Tree.GetSelectedItem();
    return hItem ? (int)m_Tree.GetItemData(hItem) : -1;
}

int CFormulaManagerDlg::SelectedRow() const { return m_List.GetNextItem(-1, LVNI_SELECTED); }

bool CFormulaManagerDlg::IsSpecialRow(int nRow) const { return IsSpecialData(m_List.GetItemData(nRow)); }

// Rebuilds the list from both sources, ordinary formulas first and special ones after them. Any
// column sort and selection is lost, so row numbers must not be kept across a call.
void CFormulaManagerDlg::FillFormulaList(int nType) {
    m_List.DeleteAllItems();
    if (nType >= 0) {
        for (int i = 0; i < g_FormulaCount; ++i) {
            const FormulaIndexRecord& r = g_FormulaIndex[i];
            if (!BelongsTo(r.type, nType)) continue;
            // Formulas below g_SysTechObjCount use images 0 and 1, later ones 2 and 3; the odd
            // image means that some flag is set. With g_SysTechObjCount at 100, index 120 with a
            // nonzero flags field gets 2 + 1 = 3.
            const int image = (i < g_SysTechObjCount ? 0 : 2) + (r.flags ? 1 : 0);
            const int row = m_List.InsertItem(m_List.GetItemCount(), "", image);
            m_List.SetItemText(row, COLUMN_NAME, FixedString(r.name, sizeof r.name));
            m_List.SetItemText(row, COLUMN_TYPE, GetFormulaCategoryName(r.type));
            m_List.SetItemText(row, COLUMN_DESCRIPTION, FixedString(r.description, sizeof r.description));
            // Sorting moves rows, so the handlers go by this index and never by the row number.
            m_List.SetItemData(row, (DWORD_PTR)i);
        }
        for (int i = 0; i < g_SpecialFormulas.GetSize(); ++i) {
            const SpecialFormulaRecord& s = g_SpecialFormulas[i];
            if (!BelongsTo(s.type, nType)) continue;
            const int row = m_List.InsertItem(m_List.GetItemCount(), "", 1);
            m_List.SetItemText(row, COLUMN_NAME, FixedString(s.name, sizeof s.name));
            m_List.SetItemText(row, COLUMN_TYPE, GetFormulaCategoryName(s.type));
            m_List.SetItemText(row, COLUMN_DESCRIPTION, FixedString(s.text, sizeof s.text));
            m_List.SetItemData(row, (DWORD_PTR)s.id);
        }
    }
    if (m_List.GetItemCount() == 0) {
        SetWindowText(m_strBaseTitle);
        if (m_nMode != 0) HideParams();
    }
    // Without this, OnListClick would ignore a click on a formula of the same name as the last one
    // clicked before the refill.
    m_strLastClicked.Empty();
}

void CFormulaManagerDlg::HideParams() {
    for (int i = 0; i < 6; ++i) {
        if (CWnd* pName = GetDlgItem(IDC_PARAM_NAME + i)) pName->ShowWindow(SW_HIDE);
        if (CWnd* pValue = GetDlgItem(IDC_PARAM_VALUE + i)) pValue->ShowWindow(SW_HIDE);
    }
}

// Fills the six name and value fields from the compiled formula and hides the pairs without a
// name; a null record or one without code hides them all.
void CFormulaManagerDlg::ShowParams(const FormulaIndexRecord* pRecord) {
    const CompiledFormula* code = pRecord ? GetFormulaCode(pRecord) : nullptr;
    if (!code) {
        HideParams();
        return;
    }
    m_nParamCount = 0;
    for (int i = 0; i < 6; ++i) {
        const FormulaParam& p = code->m_Params[i];
        const CString name = FixedString(p.name, sizeof p.name);
        CString value;
        value.Format("%g", (double)p.current);
        SetDlgItemText(IDC_PARAM_NAME + i, name);
        SetDlgItemText(IDC_PARAM_VALUE + i, value);
        const int show = name.IsEmpty() ? SW_HIDE : SW_SHOW;
        if (CWnd* pName = GetDlgItem(IDC_PARAM_NAME + i)) pName->ShowWindow(show);
        if (CWnd* pValue = GetDlgItem(IDC_PARAM_VALUE + i)) pValue->ShowWindow(show);
        // Ends as the position after the last named parameter, so names at 0, 1 and 3 give 4.
        // TakeRow counts anew for the result.
        if (!name.IsEmpty()) m_nParamCount = i + 1;
    }
    // The description is offered as the field name; the user can overwrite it, and TakeRow reads
    // the field back.
    if (pRecord->type == FORMULA_TYPE_COMPOSITE)
        SetDlgItemText(IDC_FIELD_NAME, FixedString(pRecord->description, sizeof pRecord->description));
}

// Formulas of types 5 and 6 name their legs themselves.
void CFormulaManagerDlg::ShowSourceChoice(int nType) {
    const int show = nType == FORMULA_TYPE_SPREAD || nType == FORMULA_TYPE_SPREAD_K ? SW_HIDE : SW_SHOW;
    for (int id = IDC_SOURCE_LABEL; id <= IDC_SOURCE_C; ++id)
        if (CWnd* pWnd = GetDlgItem(id)) pWnd->ShowWindow(show);
}

void CFormulaManagerDlg::OnTreeSelChanged(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    const int type = SelectedType();
    FillFormulaList(type);
    if (m_nMode & FORMULA_PICK_SPREAD) ShowSourceChoice(type);
}

void CFormulaManagerDlg::OnListClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    const int row = SelectedRow();
    // A click on the empty part of the list can leave no row selected.
    if (row < 0) return;
    const CString name = m_List.GetItemText(row, COLUMN_NAME);
    // Clicking the same formula again must not call ShowParams, which would overwrite parameter
    // values the user has typed.
    if (name == m_strLastClicked) return;
    m_strLastClicked = name;
    SetWindowText(m_strBaseTitle + name);
    if (m_nMode == 0) return;
    if (IsSpecialRow(row)) {
        HideParams();
        return;
    }
    const FormulaIndexRecord& r = g_FormulaIndex[m_List.GetItemData(row)];
    if (r.flags & FORMULA_NO_CODE) HideParams();
    else ShowParams(&r);
}

void CFormulaManagerDlg::OnListDblClk(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    const int row = SelectedRow();
    if (row < 0) return;
    if (m_nMode == 0) {
        ModifyRow(row);
        return;
    }
    // A refused row keeps the dialog open so that another can be chosen, unlike OnOK.
    if (TakeRow(row)) EndDialog(IDOK);
}

void CFormulaManagerDlg::OnColumnClick(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const int column = reinterpret_cast<NMLISTVIEW*>(pNotify)->iSubItem;
    // The comparer receives the item data of two rows, not their row numbers, which is why
    // CompareRows can index g_FormulaIndex. No direction is remembered: a second click on a header
    // sorts the same way again.
    m_List.SortItems(CompareRows, (DWORD_PTR)column);
}

// Fills the public result members from the row. Special formulas and those flagged FORMULA_NO_CODE
// succeed early, so for them the parameter, data source and composite results are left as they
// were.
BOOL CFormulaManagerDlg::TakeRow(int nRow) {
    const DWORD_PTR data = m_List.GetItemData(nRow);
    const bool tickCaller = (m_nMode & FORMULA_PICK_TICK) != 0;
    if (IsSpecialData(data)) {
        const SpecialFormulaRecord* s = FindSpecial(data);
        if (!s) return FALSE;
        m_pChosenRecord = nullptr;
        // A tick formula is refused unless the caller set FORMULA_PICK_TICK; the name is emptied
        // so that no earlier choice remains.
        if (s->type == FORMULA_TYPE_TICK && !tickCaller) {
            m_strChosenName.Empty();
            AfxMessageBox(kTickOnlyText);
            return FALSE;
        }
        m_strChosenName = FixedString(s->name, sizeof s->name);
        return TRUE;
    }
    FormulaIndexRecord& r = g_FormulaIndex[data];
    // 1. Tick-only formulas.
    if (r.type == FORMULA_TYPE_TICK && !tickCaller) {
        m_strChosenName.Empty();
        AfxMessageBox(kTickOnlyText);
        return FALSE;
    }
    // 2.
    m_strChosenName = FixedString(r.name, sizeof r.name);
    // Points at the entry inside g_FormulaIndex, not at a copy.
    m_pChosenRecord = &r;
    if (r.flags & FORMULA_NO_CODE) return TRUE;
    // 3. Parameter values typed over the stored current values are kept at once.
    CompiledFormula* code = GetFormulaCode(&r);
    if (code) {
        // Parameters count up to the first empty name, so the fields read below are those of the
        // leading named ones.
        m_nParamCount = 0;
        while (m_nParamCount < 6 && code->m_Params[m_nParamCount].name[0]) ++m_nParamCount;
        bool changed = false;
        for (int i = 0; i < 6; ++i) {
            // All six results start from the stored values; the typed text then replaces just the
            // named ones.
            m_fParams[i] = code->m_Params[i].current;
            if (i >= m_nParamCount) continue;
            CString text;
            GetDlgItemText(IDC_PARAM_VALUE + i, text);
            char* end = nullptr;
            // strtof takes the leading number and ignores what follows, so "12abc" gives 12.
            const float value = std::strtof(text, &end);
            if (end == text.c_str()) continue;  // no number typed: the stored value stays
            m_fParams[i] = value;
            if (value == code->m_Params[i].current) continue;
            code->m_Params[i].current = value;
            changed = true;
        }
        // Nothing is written when each typed value equals the stored one.
        if (changed) SaveFormulaParams(&r, code);
    }
    // 4. Data source or composite field.
    if (m_nMode & FORMULA_PICK_SPREAD) {
        // GetCheckedRadioButton answers 0 when no button is checked, which becomes source 0. The
        // choice lives in a global and so presets the next spread pick in LayOut.
        const int checked = GetCheckedRadioButton(IDC_SOURCE_A, IDC_SOURCE_C);
        g_ArbitrageDataSource = (BYTE)(checked ? checked - IDC_SOURCE_A : 0);
    }
    if (m_nMode & FORMULA_PICK_COMPOSITE) {
        GetDlgItemText(IDC_DECIMALS, m_strDecimals);
        GetDlgItemText(IDC_FIELD_NAME, m_strFieldName);
    }
    return TRUE;
}

void CFormulaManagerDlg::OnOK() {
    if (m_nMode == 0) return;  // Enter in the manager closes nothing
    const int row = SelectedRow();
    // The result of TakeRow is not examined: with no row selected, or a tick formula refused, the
    // dialog still closes with IDOK. Callers have to look at m_strChosenName to learn whether
    // something was taken.
    if (row >= 0) TakeRow(row);
    EndDialog(IDOK);
}

void CFormulaManagerDlg::ModifyRow(int nRow) {
    const CString name = m_List.GetItemText(nRow, COLUMN_NAME);
    SetWindowText(m_strBaseTitle + name);
    // 1. Special formulas and locked entries.
    const DWORD_PTR data = m_List.GetItemData(nRow);
    // The special test must stand first, as its short circuit keeps a special id from being used
    // as an index.
    if (IsSpecialData(data) || (g_FormulaIndex[data].flags & (FORMULA_NO_CODE | FORMULA_LOCKED))) {
        AfxMessageBox(kNoEditRightText);
        return;
    }
    // 2. Protected ones behind the password.
    const FormulaIndexRecord& r = g_FormulaIndex[data];
    if ((r.flags & FORMULA_PROTECTED) && !VerifyFormulaPassword(this)) {
        AfxMessageBox(kNoEditRightText);
        return;
    }
    // 3.
    CFormulaEditorDlg editor(r.type, (int)data, this);
    editor.DoModal();
    // Editing can change what the row shows, so the list is read again from the index.
    FillFormulaList(SelectedType());
}

void CFormulaManagerDlg::OnModify() {
    const int row = SelectedRow();
    if (row >= 0) ModifyRow(row);
}

void CFormulaManagerDlg::OnNew() {
    const int type = SelectedType();
    CFormulaEditorDlg editor(type < 0 ? 0 : type, -1, this);
    editor.DoModal();
    FillFormulaList(type);
}

// Formulas are never removed from the formula files.
void CFormulaManagerDlg::OnDelete() {}

void CFormulaManagerDlg::OnSetPassword() { SetFormulaPassword(this); }

void CFormulaManagerDlg::OnImport() {
    // Changes the current directory of the whole process, not just of the file dialog.
    SetCurrentDirectory(g_AppDir);
    CFileDialog dlg(TRUE, "scr", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Text file(*.txt)|*.txt||", this);
    if (dlg.DoModal() != IDOK) return;
    std::string text;
    if (!ReadFileBytes(dlg.GetPathName(), text)) return;
    ImportFormulaText(text);
    // Refilled whatever the outcome, since formulas stored before a failing block stay stored.
    FillFormulaList(SelectedType());
}

void CFormulaManagerDlg::OnUsageNotes() {
    const int row = SelectedRow();
    if (row < 0 || IsSpecialRow(row)) return;
    const FormulaIndexRecord& r = g_FormulaIndex[m_List.GetItemData(row)];
    ShowFormulaNotes(FixedString(r.name, sizeof r.name));
}

// ---------------------------------------------------------------------------------------------
// Batch import

namespace {

// The words of a line (blanks and tabs separate them).
std::vector<std::string> Words(std::string_view line) {
    // Runs of separators yield no empty words: " MA  5\t10 " gives "MA", "5" and "10". Going byte
    // by byte cannot split a GBK character, because neither blank nor tab occurs as a second byte.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number: "12" passes, "12a" and an empty word fail. `out` is written
// even on failure, so use it only after true.
bool ToFloat(const std::string& word, float& out) {
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end != word.c_str() && *end == 0;
}

// A word cut to a field of `bytes` characters, never inside a double-byte character.
CString Bounded(const std::string& word, size_t bytes) { return CString(platform::GbkCut(word, bytes)); }

// The rest of a formula block after its header, parsed as far as it can be.
class CFormulaBlockReader {
public:
    // The block is a view and the editor a reference; both must outlive the reader, and the editor
    // must have a working formula.
    CFormulaBlockReader(std::string_view block, CFormulaEditorDlg& editor) : m_Block(block), m_Editor(editor) {}

    // false: the block is malformed ("Error!" and the import ends).
    bool Read() {
        // The order is fixed, because each step searches from where the one before left m_nPos.
        // The first failure stops the chain; what was already put into the editor stays there.
        // Parameters, attributes and notes are optional, header and source are required.
        return ReadHeader() && ReadParams() && ReadAttributes() && ReadSource() && ReadNotes();
    }

private:
    // The line at `pos` without its line end; false when it has none.
    bool Line(size_t pos, std::string_view& line, size_t& next) const {
        // Only CR LF ends a line, so text with bare LF, or a last line without an end, gives false
        // and leaves the outputs untouched.
        const size_t end = m_Block.find("\r\n", pos);
        if (end == std::string_view::npos) return false;
        line = m_Block.substr(pos, end - pos);
        next = end + 2;
        return true;
    }

    // Expects name, type and optionally a description and flags: "MYMA 0 avg 10" gives type 0,
    // description "avg" and flags 0x10, as the flags are hexadecimal and the type decimal.
    bool ReadHeader() {
        std::string_view line;
        size_t next;
        if (!Line(0, line, next)) return false;
        // The header may follow the marker on its line or stand on the next one.
        if (Words(line).empty() && !Line(next, line, next)) return false;
        m_nPos = next;
        std::vector<std::string> w = Words(line);
        if (w.size() < 2) return false;
        char* end = nullptr;
        const long type = std::strtol(w[1].c_str(), &end, 10);
        // A name longer than its field would be stored as another name.
        if (w[0].size() > 8 || *end || type < 0 || type > 255) return false;
        m_Editor.m_strName = w[0].c_str();
        m_Editor.m_nType = (BYTE)type;
        // The description is a single word, since a blank inside it would start the flags.
        if (w.size() > 2) m_Editor.m_strDescription = Bounded(w[2], 20);
        m_Editor.m_nFlags = w.size() > 3 ? (BYTE)std::strtoul(w[3].c_str(), nullptr, 16) : 0;
        return true;
    }

    bool ReadParams() {
        const size_t marker = m_Block.find("#Param", m_nPos);
        // A "#Param" after "#Sr{" is part of the source text and does not count. If "#Sr{" is
        // missing, find answers npos, the largest value, and the marker is accepted; ReadSource
        // rejects the block later.
        if (marker == std::string_view::npos || marker > m_Block.find("#Sr{", m_nPos)) return true;
        std::string_view line;
        size_t next;
        if (!Line(marker, line, next)) return false;
        // Skips the six characters of "#Param". atoi gives 0 for text that is no number, and then
        // no parameter line is read.
        const int count = std::atoi(std::string(line.substr(6)).c_str());
        // m_Params has six slots, so a larger count has to be refused before the loop writes to
        // them.
        if (count > 6) return false;
        m_nPos = next;
        CompiledFormula& f = *m_Editor.GetWorkingFormula();
        for (int i = 0; i < count; ++i) {
            if (!Line(m_nPos, line, next)) return false;
            m_nPos = next;
            std::vector<std::string> w = Words(line);
            float values[3];
            // A line holds name, minimum, maximum, default and an optional note, as in "N 1 100 5
            // days". Names over 8 bytes are rejected rather than cut.
            if (w.size() < 4 || w[0].size() > 8 || !ToFloat(w[1], values[0]) || !ToFloat(w[2], values[1]) ||
                !ToFloat(w[3], values[2])) {
                // The parameters read so far stay; the attributes are read on.
                AfxMessageBox("Error!");
                return true;
            }
            FormulaParam& p = f.m_Params[i];
            CopyGbk(p.name, sizeof p.name, w[0].c_str());
            CopyGbk(p.note, sizeof p.note, w.size() > 4 ? Bounded(w[4], 16).c_str() : "");
            p.minimum = values[0];
            p.maximum = values[1];
            p.defaultValue = values[2];
            // A new formula starts with its default as the current value.
            p.current = values[2];
        }
        return true;
    }

    bool ReadAttributes() {
        const size_t open = m_Block.find("#Attr{", m_nPos);
        if (open == std::string_view::npos || open > m_Block.find("#Sr{", m_nPos)) return true;
        const size_t close = m_Block.find("#Attr}", open);
        std::string_view line;
        size_t next;
        if (close == std::string_view::npos || !Line(open, line, next)) return false;
        // Starts on the line after "#Attr{", so anything else on the marker's own line is ignored,
        // and stops at the closing marker.
        for (size_t pos = next; pos < close && Line(pos, line, next); pos = next) Attribute(line);
        m_nPos = close;
        return true;
    }

    // The first letter of the line's first word selects the setting, in upper case only; the
    // second letter matters for S and T. Unknown words are skipped without an error.
    void Attribute(std::string_view line) {
        std::vector<std::string> w = Words(line);
        if (w.empty()) return;
        CompiledFormula& f = *m_Editor.GetWorkingFormula();
        const std::string& word = w[0];
        const size_t after = line.find(word) + word.size();
        const std::string rest(line.substr(after));
        const char second = word.size() > 1 ? word[1] : 0;
        switch (word[0]) {
        case 'C': f.m_nVisibleLines = ' '; break;
        case 'D':
            // Stores the character itself, so "D 3" gives '3' and not the number 3.
            if (w.size() > 1) f.m_cDecimals = w[1][0];
            break;
        case 'R': f.m_bFlip = 1; break;
        case 'S':
            if (second == 'E') {
                ParseAxisValues(rest.c_str(), f);
            } else {
                // The reference line parser gets its text without leading blanks, the axis parser
                // above gets it with them. A line with nothing after the word passes an empty
                // string.
                const size_t mark = rest.find_first_not_of(" \t");
                ParseReferenceLines(mark == std::string::npos ? "" : rest.c_str() + mark, f);
            }
            break;
        // "TK" or "Tk" gives 1, any other word starting with T gives 2.
        case 'T': f.m_nOverlay = second == 'K' || second == 'k' ? 1 : 2; break;
        default: break;
        }
    }

    bool ReadSource() {
        const size_t open = m_Block.find("#Sr{", m_nPos);
        if (open == std::string_view::npos) return false;
        const size_t close = m_Block.find("#Sr}", open);
        std::string_view line;
        size_t next;
        // With both markers on one line, the next line begins beyond the closing one; the check
        // keeps close - next from wrapping around to a huge unsigned length.
        if (close == std::string_view::npos || !Line(open, line, next) || next > close) return false;
        // The source keeps its line ends, including the one before "#Sr}". The first "#Sr}" ends
        // it, so the source cannot contain that text.
        m_Editor.m_strSource = CString(std::string(m_Block.substr(next, close - next)));
        m_nPos = close;
        return true;
    }

    bool ReadNotes() {
        const size_t open = m_Block.find("#Explain{", m_nPos);
        if (open == std::string_view::npos) return true;
        const size_t close = m_Block.find("#Explain}", open);
        std::string_view line;
        size_t next;
        if (close == std::string_view::npos || !Line(open, line, next)) return false;
        // Up to the line end before the closing marker.
        size_t end = close;
        if (end >= 2 && m_Block.substr(end - 2, 2) == "\r\n") end -= 2;
        // Notes of one or two bytes are dropped. Testing end > next first matters because the
        // subtraction is unsigned and both markers may share a line.
        if (end > next && end - next > 2) m_Editor.m_strNotes = CString(std::string(m_Block.substr(next, end - next)));
        return true;
    }

    std::string_view m_Block;
    CFormulaEditorDlg& m_Editor;
    // Offset in the block from which the next section is searched; it only moves forward.
    size_t m_nPos { 0 };
};

}  // namespace

// Stores the blocks one by one and stops at the first that fails, without undoing earlier ones. If
// the second of three cannot be saved, the summary reads Ok:1 Err:1 and the third is never read.
int ImportFormulaText(const std::string& text) {
    static const char kOpen[] = "#Former{", kClose[] = "#Former}";
    int ok = 0, err = 0;
    for (size_t pos = 0;;) {
        const size_t start = text.find(kOpen, pos);
        if (start == std::string::npos) break;
        const size_t end = text.find(kClose, start);
        // An opening marker without its closing one ends the import with just the summary.
        if (end == std::string::npos) break;
        // sizeof counts the terminating NUL of the marker, hence the - 1 here and below.
        const size_t body = start + sizeof kOpen - 1;
        pos = end + sizeof kClose - 1;

        // A fresh editor for each block, with -1 for a new formula, keeps parameters and
        // attributes of one block from reaching the next.
        CFormulaEditorDlg editor(0, -1);
        // The reader dereferences the working formula without a check of its own, so this test
        // must come first.
        if (!editor.GetWorkingFormula()) break;
        editor.m_bQuiet = TRUE;
        CFormulaBlockReader reader(std::string_view(text).substr(body, end - body), editor);
        if (!reader.Read()) {
            AfxMessageBox("Error!");
            break;
        }
        if (editor.SaveFormula(FORMULA_BATCH_IMPORT) != FORMULA_SAVED) {
            AfxMessageBox("Translate Error!");
            // err counts just a failed save, so it is 0 or 1; a malformed block above leaves it at
            // 0.
            err = 1;
            break;
        }
        ++ok;
    }
    CString summary;
    summary.Format("Translate Finish, Ok:%d Err:%d", ok, err);
    AfxMessageBox(summary);
    return ok;
}
