/*
 * Edits links between a main contract, its related contracts and formula fields on a working copy
 * (m_Slots, m_Fields), while the stored links stay in g_CompositeFieldLinks. Picks from the code
 * popup fill the slots, and the formula manager supplies the fields. SaveWorkingLink compares the
 * copy with the stored link and writes it back on consent, when another link is clicked or OK is
 * pressed. m_nLinkIndex ties the copy to its stored link, and list row n must show link n.
 * m_bChanged collects changes until DetachCodePopup reports them to the main frame.
 */
#include "shell/CompositeFieldDialog.h"

#include <cstdlib>
#include <cstring>

#include "analysis/IndicatorParamDialogs.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaManagerDlg.h"
#include "framework/CodeLookupPopup.h"
#include "market/AppMessages.h"
#include "market/ChartData.h"
#include "market/InstrumentLookup.h"
#include "platform/afx/App.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/MessageBox.h"

namespace {

// The ids of each group are consecutive, because the code reaches the control of slot n as the
// first id plus n.
constexpr int IDC_SLOT_A = 1295;        // ..1298, the slot the next choice fills
constexpr int IDC_SLOT_NAME_A = 1299;   // ..1302
constexpr int IDC_SLOT_CODE_A = 1305;   // ..1308
constexpr int IDC_RELATIVE_A = 1031;    // ..1034
constexpr int IDC_FIELD_LIST = 1327;
constexpr int IDC_LINK_LIST = 1328;
constexpr int IDC_LINK_STATE = 1330;
constexpr int IDC_ADD_FIELD = 1324;
constexpr int IDC_DELETE_LINK = 1329;
constexpr int IDC_DELETE_ALL = 1331;

constexpr int kListedContracts = 12;              // "C1" to "C12"
// Item 0 of the combo is blank and items 1 to 12 are "C1" to "C12", so this choice is item 13.
// Only the first slot's combo has it.
constexpr int kWholeProductItem = kListedContracts + 1;
// The compare runs over the bytes in front of fieldId, so the order of the members in
// CompositeFieldDef decides what counts as a change.
constexpr size_t kComparedFieldBytes = offsetof(CompositeFieldDef, fieldId);  // not the id or the value

const char* const kNewLink = "新产生关联";
const char* const kEditLink = "修改关联";
const char* const kWholeProduct = "全部合约";

// The length is bounded by the field size, so a text that fills its field without a closing NUL is
// still read correctly.
CString FixedText(const char* text, size_t size) {
    CString s(text, (int)strnlen(text, size));
    s.TrimRight();
    return s;
}

// A text cut to `size` - 1 bytes on a character boundary, trailing blanks dropped, NUL-ended.
void CopyField(char* out, size_t size, const CString& text) {
    std::string cut = platform::GbkCut((const char*)text, size - 1);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    // The whole field is zeroed, not just ended with a NUL: SaveWorkingLink compares fields as raw
    // bytes, and leftovers behind the text would make equal texts look different.
    std::memset(out, 0, size);
    std::memcpy(out, cut.data(), cut.size());
}

// Gives the text for a selector: 3 becomes "C3", CODE_PRODUCT the whole-product text, and
// CODE_EXACT stays empty. The combos and the link list both take their wording from here.
CString RelativeText(BYTE selector) {
    CString s;
    if (selector == CODE_PRODUCT) s = kWholeProduct;
    else if (selector != CODE_EXACT) s.Format("C%d", selector);
    return s;
}

// Compares the instrument keys only, slot by slot and in order. A different relative choice still
// counts as the same contracts, so SaveWorkingLink checks the selectors itself.
bool SameContracts(const CompositeFieldLink& link, const CodeItem* slots) {
    const CodeItem* stored[COMPOSITE_SLOT_COUNT] = { &link.contractA, &link.related[0], &link.related[1], &link.related[2] };
    for (int n = 0; n < COMPOSITE_SLOT_COUNT; ++n) {
        if (std::memcmp(&stored[n]->key, &slots[n].key, sizeof(InstrumentKey)) != 0) return false;
    }
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCompositeFieldDialog, CFloatingPanel)
    ON_COMMAND(LOOKUP_PICK_CMD, &CCompositeFieldDialog::OnCodeChosen)
    ON_MESSAGE(WM_CODE_PICKED, &CCompositeFieldDialog::OnEmptyContract)
    ON_BN_CLICKED(IDC_ADD_FIELD, &CCompositeFieldDialog::OnAddField)
    ON_BN_CLICKED(IDC_DELETE_LINK, &CCompositeFieldDialog::OnDeleteLink)
    ON_BN_CLICKED(IDC_DELETE_ALL, &CCompositeFieldDialog::OnDeleteAllLinks)
    ON_NOTIFY(NM_DBLCLK, IDC_FIELD_LIST, &CCompositeFieldDialog::OnFieldDblClk)
    ON_NOTIFY(NM_RDBLCLK, IDC_FIELD_LIST, &CCompositeFieldDialog::OnFieldRDblClk)
    ON_NOTIFY(NM_CLICK, IDC_LINK_LIST, &CCompositeFieldDialog::OnLinkClick)
END_MESSAGE_MAP()

CCompositeFieldDialog::CCompositeFieldDialog(CWnd* pOwner)
    : CFloatingPanel(COMPOSITE_FIELD_PANEL_ID, IDD_COMPOSITE_FIELD, pOwner) {
    m_bShowEmptyContract = 1;
    std::memcpy(&m_Slots[0], g_SpreadAnalysisSetup + SPREAD_CONTRACT_A, sizeof(CodeItem));
    std::memcpy(&m_Slots[1], g_SpreadAnalysisSetup + SPREAD_CONTRACT_B, sizeof(CodeItem));
    // The set-up is handed over once: the contracts now live in m_Slots, and the next panel does
    // not find them again.
    std::memset(g_SpreadAnalysisSetup, 0, COMPOSITE_SLOT_COUNT * sizeof(CodeItem));
}

BOOL CCompositeFieldDialog::OnInitDialog() {
    // The base call comes first, since the controls subclassed below must already exist as
    // windows.
    CFloatingPanel::OnInitDialog();
    m_FieldList.SubclassDlgItem(IDC_FIELD_LIST, this);
    m_LinkList.SubclassDlgItem(IDC_LINK_LIST, this);
    for (int n = 0; n < COMPOSITE_SLOT_COUNT; ++n) m_Relative[n].SubclassDlgItem(IDC_RELATIVE_A + n, this);

    // 1.
    m_FieldList.SetExtendedStyle(m_FieldList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_FieldList.InsertColumn(0, "公式ID", LVCFMT_LEFT, 90);
    m_FieldList.InsertColumn(1, "字段名", LVCFMT_LEFT, 90);
    m_FieldList.InsertColumn(2, "小数位", LVCFMT_LEFT, 60);
    m_LinkList.SetExtendedStyle(m_LinkList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_LinkList.InsertColumn(0, "记录号", LVCFMT_LEFT, 55);
    m_LinkList.InsertColumn(1, "合约A", LVCFMT_LEFT, 70);
    m_LinkList.InsertColumn(2, "代码", LVCFMT_LEFT, 60);
    m_LinkList.InsertColumn(3, "相对合约", LVCFMT_LEFT, 65);
    for (int i = 0; i < g_CompositeFieldLinks.GetSize(); ++i) {
        CompositeFieldLink& link = g_CompositeFieldLinks[i];
        for (CodeItem* item : { &link.contractA, &link.related[0], &link.related[1], &link.related[2] }) {
            // A zero market marks an empty slot, which has nothing to resolve. The item is the
            // stored one, not a copy.
            if (item->key.market) ResolveLinkContract(item);
        }
        SetLinkRow(i);
    }
    // 2.
    CheckRadioButton(IDC_SLOT_A, IDC_SLOT_A + 3, IDC_SLOT_A + 1);
    // 3.
    for (int n = 0; n < COMPOSITE_SLOT_COUNT; ++n) {
        // The order of these calls matters: the item index is used directly as the selector, so
        // the blank must be item 0 and "C3" item 3. ShowSlot and SelectorFromCombo both rely on
        // it.
        m_Relative[n].AddString("");
        for (int k = 1; k <= kListedContracts; ++k) m_Relative[n].AddString(RelativeText((BYTE)k));
    }
    m_Relative[0].AddString(kWholeProduct);
    // 4.
    ResolveLinkContract(&m_Slots[0]);
    // If contract A already has a link, the panel opens on that link; otherwise it starts a new
    // one with the contracts taken from the set-up.
    CompositeFieldLink* pLink = m_Slots[0].key.market ? FindCompositeFieldLink(&m_Slots[0]) : nullptr;
    if (pLink) {
        // The pointer lies inside the array, so its distance from the first element is the link's
        // index.
        const int nLink = (int)(pLink - g_CompositeFieldLinks.GetData());
        m_LinkList.SetItemState(nLink, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetDlgItemText(IDC_LINK_STATE, kEditLink);
        m_nLinkIndex = nLink;
        LoadLink(nLink);
    } else {
        SetDlgItemText(IDC_LINK_STATE, kNewLink);
        m_nLinkIndex = -1;
        for (int n = 0; n < COMPOSITE_SLOT_COUNT; ++n) ShowSlot(n);
    }
    return TRUE;
}

// Stocks are ruled out first. For the rest, slot.index must point into the futures table, so
// callers look the contract up beforehand. The read lock is held until the return, covering both
// the range check and the access to the entry.
bool CCompositeFieldDialog::HasRelativeChoice(const CodeItem& slot) {
    if (IsStockKey(&slot.key)) return false;
    CInstrumentTablesReadLock lock;
    if (!g_FuturesContracts || slot.index < 0 || slot.index >= g_FuturesCount) return false;
    return (g_FuturesContracts[slot.index].type & CONTRACT_IN_VARIETY_ROW) != 0;
}

// Shows slot n and also corrects it: a contract that is empty, not found or without a relative
// choice gets CODE_EXACT and a disabled combo. Every path that changes a slot's contract calls it,
// so the selector never outlives the contract it was chosen for.
void CCompositeFieldDialog::ShowSlot(int n) {
    CodeItem& slot = m_Slots[n];
    CString code, name;
    bool bRelative = false;
    if (slot.key.market) {
        ResolveLinkContract(&slot);
        if (InstrumentRecord* pRecord = FindInstrument(&slot, false)) {
            char text[31];
            GetInstrumentCodeText(pRecord, text);
            code = text;
            name = FixedText(pRecord->name, sizeof pRecord->name);
            bRelative = HasRelativeChoice(slot);
        }
    }
    SetDlgItemText(IDC_SLOT_CODE_A + n, code);
    SetDlgItemText(IDC_SLOT_NAME_A + n, name);
    CComboBox& combo = m_Relative[n];
    if (!bRelative) {
        slot.selector = CODE_EXACT;
        combo.SetCurSel(-1);
        combo.EnableWindow(FALSE);
        return;
    }
    combo.EnableWindow(TRUE);
    if (n == 0 && slot.selector == CODE_PRODUCT) {
        combo.SetCurSel(kWholeProductItem);
        return;
    }
    // Outside the whole-product case handled above, a selector over 12 has no item in the combo,
    // so 13 or more falls back to CODE_EXACT.
    if (slot.selector > kListedContracts) slot.selector = CODE_EXACT;
    combo.SetCurSel(slot.selector);
}

// Reverses the mapping of ShowSlot. A combo without a selection, as in a disabled slot, gives
// CODE_EXACT.
BYTE CCompositeFieldDialog::SelectorFromCombo(int n) {
    const int sel = m_Relative[n].GetCurSel();
    if (sel < 0) return CODE_EXACT;
    if (n == 0 && sel == kWholeProductItem) return CODE_PRODUCT;
    return (BYTE)sel;
}

// With button 1297 checked the result is 2; with none checked it is -1, which callers must test
// before indexing m_Slots.
int CCompositeFieldDialog::SelectedSlot() {
    const int id = GetCheckedRadioButton(IDC_SLOT_A, IDC_SLOT_A + 3);
    return id ? id - IDC_SLOT_A : -1;
}

// Fields are kept packed at the front, so the first empty formula name ends the count and is also
// the place where OnAddField puts the next one.
int CCompositeFieldDialog::FieldCount() const {
    int count = 0;
    while (count < COMPOSITE_FIELD_COUNT && m_Fields[count].formulaName[0]) ++count;
    return count;
}

// Copies the stored link into the working copy, replacing whatever was there. Callers save first
// if the old contents matter, and they set m_nLinkIndex themselves.
void CCompositeFieldDialog::LoadLink(int nLink) {
    const CompositeFieldLink& link = g_CompositeFieldLinks[nLink];
    m_Slots[0] = link.contractA;
    for (int n = 1; n < COMPOSITE_SLOT_COUNT; ++n) m_Slots[n] = link.related[n - 1];
    for (int n = 0; n < COMPOSITE_SLOT_COUNT; ++n) ShowSlot(n);
    std::memcpy(m_Fields, link.fields, sizeof m_Fields);
    ListFields();
}

void CCompositeFieldDialog::ListFields() {
    m_FieldList.DeleteAllItems();
    for (int i = 0; i < FieldCount(); ++i) AddFieldRow(m_Fields[i]);
}

void CCompositeFieldDialog::AddFieldRow(const CompositeFieldDef& field) {
    const int row = m_FieldList.InsertItem(m_FieldList.GetItemCount(), FixedText(field.formulaName, sizeof field.formulaName));
    m_FieldList.SetItemText(row, 1, FixedText(field.fieldName, sizeof field.fieldName));
    CString decimals;
    // COMPOSITE_OWN_DECIMALS is a marker, not a number of decimals, so the cell stays blank for
    // it.
    if (field.decimals != COMPOSITE_OWN_DECIMALS) decimals.Format("%d", field.decimals);
    m_FieldList.SetItemText(row, 2, decimals);
}

// The row of a stored link, rewritten when the list has it, else appended.
void CCompositeFieldDialog::SetLinkRow(int nLink) {
    CompositeFieldLink& link = g_CompositeFieldLinks[nLink];
    CString number;
    number.Format("%d", nLink);
    CString name, code, relative;
    // If contract A is not found, the row is still written, with its number alone; leaving it out
    // would shift the later rows away from their links.
    if (InstrumentRecord* pRecord = FindInstrument(&link.contractA, false)) {
        name = FixedText(pRecord->name, sizeof pRecord->name);
        char text[31];
        GetInstrumentCodeText(pRecord, text);
        code = text;
        relative = RelativeText(link.contractA.selector);
    }
    int row = nLink;
    // Appending gives the right row only when nLink is the next free one. That holds for the
    // ascending loop in OnInitDialog and for a link just added at the end.
    if (row >= m_LinkList.GetItemCount()) row = m_LinkList.InsertItem(m_LinkList.GetItemCount(), number);
    else m_LinkList.SetItemText(row, 0, number);
    m_LinkList.SetItemText(row, 1, name);
    m_LinkList.SetItemText(row, 2, code);
    m_LinkList.SetItemText(row, 3, relative);
}

// The slots are zeroed before ShowSlot runs, so it blanks the texts and disables the combos. The
// stored links and m_nLinkIndex are left to the caller.
void CCompositeFieldDialog::ClearWorkingLink() {
    std::memset(m_Slots, 0, sizeof m_Slots);
    std::memset(m_Fields, 0, sizeof m_Fields);
    for (int n = 0; n < COMPOSITE_SLOT_COUNT; ++n) ShowSlot(n);
    m_FieldList.DeleteAllItems();
}

// Works in five steps: collect the usable contracts, stop if there is nothing to save, stop if
// nothing changed, ask, then store. The result is not put into m_nLinkIndex; OnLinkClick uses it
// to update the row and then moves on to the clicked link.
int CCompositeFieldDialog::SaveWorkingLink() {
    // 1.
    int nSlots = 0;
    for (; nSlots < COMPOSITE_SLOT_COUNT; ++nSlots) {
        CodeItem& slot = m_Slots[nSlots];
        // The slots count only up to the first gap. With the first and third filled and the second
        // empty, nSlots ends at 1 and the third is cleared below.
        if (!slot.key.market || !FindInstrument(&slot, false)) break;
        // No handler follows the combos, so this is where a choice made in them reaches the slot.
        slot.selector = HasRelativeChoice(slot) ? SelectorFromCombo(nSlots) : (BYTE)CODE_EXACT;
        if (!ResolveLinkContract(&slot)) {
            slot = {};
            break;
        }
    }
    // 2.
    if (nSlots == 0 || FieldCount() == 0) return -1;
    for (int n = nSlots; n < COMPOSITE_SLOT_COUNT; ++n) m_Slots[n] = {};
    // 3. The relative choice is part of the link: a change of it alone is saved too.
    const bool bEditing = m_nLinkIndex >= 0 && m_nLinkIndex < g_CompositeFieldLinks.GetSize();
    if (bEditing) {
        const CompositeFieldLink& link = g_CompositeFieldLinks[m_nLinkIndex];
        bool bSame = SameContracts(link, m_Slots) && link.contractA.selector == m_Slots[0].selector;
        for (int n = 1; bSame && n < COMPOSITE_SLOT_COUNT; ++n) bSame = link.related[n - 1].selector == m_Slots[n].selector;
        for (int i = 0; bSame && i < COMPOSITE_FIELD_COUNT; ++i)
            bSame = std::memcmp(&link.fields[i], &m_Fields[i], kComparedFieldBytes) == 0;
        // Nothing differs, so the user is not asked and the stored link is not touched.
        if (bSame) return m_nLinkIndex;
    }
    // 4.
    if (AfxMessageBox("复合字段关联设置已经改变。\n保存设定吗?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return bEditing ? m_nLinkIndex : -1;
    // 5.
    int nLink = m_nLinkIndex;
    if (!bEditing) {
        g_CompositeFieldLinks.Add(CompositeFieldLink {});
        nLink = g_CompositeFieldLinks.GetSize() - 1;
    }
    // The reference is taken after Add, because growing the array can move its elements.
    CompositeFieldLink& link = g_CompositeFieldLinks[nLink];
    link.contractA = m_Slots[0];
    for (int n = 1; n < COMPOSITE_SLOT_COUNT; ++n) link.related[n - 1] = m_Slots[n];
    std::memcpy(link.fields, m_Fields, sizeof link.fields);
    AssignCompositeFieldIds(nLink);
    // The ids were assigned in the stored link; copying the fields back gives the working copy the
    // same ones.
    std::memcpy(m_Fields, link.fields, sizeof m_Fields);
    m_bChanged = 1;
    return nLink;
}

void CCompositeFieldDialog::OnCodeChosen() {
    const int n = SelectedSlot();
    // The command is ignored unless a slot is checked and the popup still has a window.
    if (n < 0 || !m_pCodePopup || !::IsWindow(m_pCodePopup->GetSafeHwnd())) return;
    if (!m_pCodePopup->TakePick(&m_Slots[n])) return;
    ShowSlot(n);
    m_pCodePopup->SetInput("");
    // The next slot becomes the target, so contracts can be entered one after another: after slot
    // 1 comes slot 2. The last slot stays checked.
    if (n < COMPOSITE_SLOT_COUNT - 1) CheckRadioButton(IDC_SLOT_A, IDC_SLOT_A + 3, IDC_SLOT_A + n + 1);
}

LRESULT CCompositeFieldDialog::OnEmptyContract(WPARAM, LPARAM) {
    const int n = SelectedSlot();
    if (n < 0) return 0;
    // Picking the empty contract clears the checked slot. Unlike after a normal pick, the same
    // slot stays the target.
    m_Slots[n] = {};
    ShowSlot(n);
    return 0;
}

void CCompositeFieldDialog::OnAddField() {
    const int count = FieldCount();
    if (count >= COMPOSITE_FIELD_COUNT) {
        AfxMessageBox("一个合约的复合字段不超过5个", MB_OK | MB_ICONINFORMATION);
        return;
    }
    CompositeFieldChoice choice;
    if (!ChooseFieldFormula(choice) || choice.strFormula.IsEmpty()) return;
    FormulaIndexRecord* pRecord = choice.pRecord;
    // A choice may come with a name but no record, so the record is then looked up by name. If
    // that finds none either, the field is added without parameters.
    if (!pRecord) FindFormulaByName(choice.strFormula, &pRecord);
    const CompiledFormula* pCode = pRecord ? GetFormulaCode(pRecord) : nullptr;

    CompositeFieldDef& field = m_Fields[count];
    // Clears the whole entry, so no bytes of an earlier field are left in the parts not set below.
    field = {};
    CopyField(field.formulaName, sizeof field.formulaName, choice.strFormula);
    CopyField(field.fieldName, sizeof field.fieldName, choice.strFieldName);
    CString decimals = choice.strDecimals;
    decimals.Trim();
    const int nDecimals = decimals.IsEmpty() ? COMPOSITE_OWN_DECIMALS : atoi(decimals);
    // "2" gives 2, while an empty text, a negative number or one from COMPOSITE_OWN_DECIMALS
    // upwards gives the marker for the price decimals.
    field.decimals = nDecimals >= 0 && nDecimals < COMPOSITE_OWN_DECIMALS ? (BYTE)nDecimals : COMPOSITE_OWN_DECIMALS;
    const int nParams = pCode ? pCode->GetParamCount() : 0;
    // A field has room for six parameters: a formula with 8 keeps its first 6, and a negative
    // count becomes 0.
    field.paramCount = (BYTE)(nParams < 0 ? 0 : nParams > 6 ? 6 : nParams);
    for (int i = 0; i < field.paramCount; ++i) std::memcpy(field.params[i], &pCode->m_Params[i].current, 4);
    AddFieldRow(field);
}

void CCompositeFieldDialog::OnFieldDblClk(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->iItem;
    // A click beside the rows reports -1, and a row past the packed fields has nothing to edit.
    if (row < 0 || row >= FieldCount()) return;
    CompositeFieldDef& field = m_Fields[row];
    FormulaIndexRecord* pRecord = nullptr;
    if (FindFormulaByName(field.formulaName, &pRecord) < 0 || !pRecord) return;
    CompiledFormula* pCode = GetFormulaCode(pRecord);
    if (!pCode) return;
    // The dialog works on a copy, so leaving it without OK changes neither the working field nor
    // the stored link.
    BYTE values[6][4];
    std::memcpy(values, field.params, sizeof values);
    if (!EditFieldParams(pRecord, pCode, values)) return;
    std::memcpy(field.params, values, sizeof field.params);
    // A stored link of the same contracts takes the new values at once.
    if (m_nLinkIndex >= 0 && m_nLinkIndex < g_CompositeFieldLinks.GetSize()) {
        CompositeFieldLink& link = g_CompositeFieldLinks[m_nLinkIndex];
        if (SameContracts(link, m_Slots)) std::memcpy(link.fields[row].params, values, sizeof values);
    }
    m_bChanged = 1;
}

void CCompositeFieldDialog::OnFieldRDblClk(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->iItem;
    if (row < 0 || row >= FieldCount()) return;
    // Closes the gap to keep the fields packed for FieldCount. Removing row 1 of 5 moves the 3
    // entries behind it; the last entry is then cleared, or it would appear twice.
    std::memmove(&m_Fields[row], &m_Fields[row + 1], (size_t)(COMPOSITE_FIELD_COUNT - 1 - row) * sizeof(CompositeFieldDef));
    m_Fields[COMPOSITE_FIELD_COUNT - 1] = {};
    m_FieldList.DeleteItem(row);
}

void CCompositeFieldDialog::OnLinkClick(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->iItem;
    if (row < 0 || row == m_nLinkIndex) return;
    // Saving must come before LoadLink, which overwrites the working copy. If the user declines,
    // the edits are dropped there.
    const int nSaved = SaveWorkingLink();
    // A new link has no row yet, so this call appends it; a changed one has its row rewritten.
    if (nSaved >= 0) SetLinkRow(nSaved);
    if (row >= g_CompositeFieldLinks.GetSize()) return;
    SetDlgItemText(IDC_LINK_STATE, kEditLink);
    LoadLink(row);
    m_nLinkIndex = row;
}

void CCompositeFieldDialog::OnDeleteLink() {
    SetDlgItemText(IDC_LINK_STATE, "");
    if (m_nLinkIndex < 0 || m_nLinkIndex >= g_CompositeFieldLinks.GetSize()) return;
    m_LinkList.SetItemState(m_nLinkIndex, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Row and array element are removed together, because the row number is used as the link
    // index.
    m_LinkList.DeleteItem(m_nLinkIndex);
    g_CompositeFieldLinks.RemoveAt(m_nLinkIndex);
    // The rows after it show their links' new numbers.
    for (int i = m_nLinkIndex; i < g_CompositeFieldLinks.GetSize(); ++i) SetLinkRow(i);
    ClearWorkingLink();
    m_nLinkIndex = -1;
    m_bChanged = 1;
}

void CCompositeFieldDialog::OnDeleteAllLinks() {
    SetDlgItemText(IDC_LINK_STATE, "");
    m_bChanged = 1;
    m_LinkList.DeleteAllItems();
    g_CompositeFieldLinks.RemoveAll();
    ClearWorkingLink();
    m_nLinkIndex = -1;
}

void CCompositeFieldDialog::OnOK() {
    UpdateData(TRUE);
    // The result is not needed: the panel goes on to close even when the user declines to save.
    SaveWorkingLink();
    CFloatingPanel::OnOK();
}

void CCompositeFieldDialog::DetachCodePopup() {
    CFloatingPanel::DetachCodePopup();
    if (!m_bChanged) return;
    // The flag is reset before the report, so the same changes are not announced again by a later
    // call.
    m_bChanged = 0;
    g_CompositeLinksChanged = 1;
    CWnd* pMain = AfxGetMainWnd();
    // The command is posted rather than sent, so the main frame handles it after this method has
    // returned.
    if (pMain && pMain->GetSafeHwnd()) pMain->PostMessage(WM_FRAME_COMMAND, FRAME_RENEW_SUBSCRIPTIONS, 0);
}

// The formula manager in its composite-field mode.
BOOL CCompositeFieldDialog::ChooseFieldFormula(CompositeFieldChoice& choice) {
    CFormulaManagerDlg dlg(FORMULA_PICK_COMPOSITE, this);
    if (dlg.DoModal() != IDOK) return FALSE;
    choice.strFormula = dlg.m_strChosenName;
    choice.pRecord = dlg.m_pChosenRecord;
    choice.strDecimals = dlg.m_strDecimals;
    choice.strFieldName = dlg.m_strFieldName;
    return TRUE;
}

// The parameter dialog without an indicator: its values come back only on OK.
BOOL CCompositeFieldDialog::EditFieldParams(FormulaIndexRecord* pRecord, CompiledFormula* pFormula, BYTE (*values)[4]) {
    float current[6];
    // Copies 24 bytes whatever the formula's parameter count, so `values` must have all six rows
    // of four bytes.
    std::memcpy(current, values, sizeof current);
    CIndicatorParamDlg dlg(pRecord, pFormula, current, nullptr, nullptr, nullptr, this);
    if (dlg.DoModal() != IDOK) return FALSE;
    std::memcpy(values, dlg.m_fCurrent, sizeof dlg.m_fCurrent);
    return TRUE;
}

// The caller owns the panel through the returned pointer. The constructor has already taken the
// contracts from the spread set-up, so they are used up even when Create fails and null comes
// back.
std::unique_ptr<CWnd> OpenCompositeFieldDialog() {
    auto pDialog = std::make_unique<CCompositeFieldDialog>(nullptr);
    if (!pDialog->Create(IDD_COMPOSITE_FIELD, nullptr)) return nullptr;
    pDialog->ShowWindow(SW_SHOW);
    return pDialog;
}
