/*
 * Edits one shared block of bytes, g_SpreadAnalysisSetup, in place. Lookup picks and saved rows
 * are written into it at once, while the combos, radios and number fields are read back only in
 * OnOK. ShowSetup and ShowContract go the other way, from the block to the controls, so handlers
 * that alter the block call one of them afterwards. List rows and g_SpreadLayouts.records share
 * the same index, which loading and deleting rely on. OnOK returns early on refused input, which
 * keeps the panel open, and reaches the base OnOK only after its checks pass.
 */
#include "shell/SpreadSetupPanel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "analysis/ChartLayouts.h"
#include "analysis/KLineChart.h"
#include "analysis/SpreadChart.h"
#include "framework/CodeLookupPopup.h"
#include "market/AppMessages.h"
#include "market/ChartData.h"
#include "market/InstrumentLookup.h"
#include "market/SubscribedContracts.h"
#include "platform/afx/App.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr int IDC_CONTRACT_A = 1295;    // ..1298: which contract the lookup fills
constexpr int IDC_NAME_A = 1299;        // ..1302
constexpr int IDC_CODE_A = 1305;        // ..1308
constexpr int IDC_RELATIVE_A = 1031;    // ..1034
constexpr int IDC_RATIO = 1146;
constexpr int IDC_SPREAD = 1147;
constexpr int IDC_MULTIPLIER = 1159;
constexpr int IDC_ADDEND = 1160;
constexpr int IDC_PERIOD_FIRST = 1148;  // ..1156
constexpr int IDC_PERIOD_LAST = 1156;
constexpr int IDC_RECORDS = 1331;
constexpr int IDC_DELETE_RECORD = 3;

// Indexed by radio button: entry i belongs to control IDC_PERIOD_FIRST + i, so 1148 is the day and
// 1151 the 5 minutes. The order must follow the control ids, as ShowSetup and OnOK both convert by
// this offset.
constexpr int kPeriodCodes[] = { KPERIOD_DAY, KPERIOD_WEEK, KPERIOD_MONTH, KPERIOD_5MIN, KPERIOD_15MIN,
                                 KPERIOD_30MIN, KPERIOD_60MIN, KPERIOD_120MIN, KPERIOD_1MIN };
// Indexed by the list position that SpreadSelectorToListPos returns; position 0 means no relative
// contract.
const char* const kRelativeItems[] = { "否", "C1", "C2", "C3", "C4", "C5", "C6", "主力", "指数" };

// The length is bounded by the field size because a full field may have no terminating zero.
CString FixedText(const char* text, size_t size) {
    CString s(text, (int)strnlen(text, size));
    s.TrimRight();
    return s;
}

// Stocks have no contract type and give 0, so the CONTRACT_IN_VARIETY_ROW test fails for them. The
// decimals and index are fetched only because the call returns them together.
BYTE ContractType(CodeItem* item) {
    if (IsStockKey(&item->key)) return 0;
    int16_t decimals = 0;
    BYTE type = 0;
    int index = -1;
    GetPriceFormatAndIndex(&item->key, &decimals, &type, &index);
    return type;
}

// Position 0 gives an empty cell in the list, not the combo's first item; 3 gives "C3", and
// positions above 6 take their word from kRelativeItems.
CString RelativeText(BYTE selector) {
    const int pos = SpreadSelectorToListPos(selector);
    if (pos == 0) return CString();
    if (pos > 6) return kRelativeItems[pos];
    CString s;
    s.Format("C%d", pos);
    return s;
}

CString ContractName(CodeItem* item) {
    const InstrumentRecord* record = FindInstrument(item, false);
    return record ? FixedText(record->name, sizeof record->name) : CString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CSpreadSetupPanel, CFloatingPanel)
    ON_COMMAND(LOOKUP_PICK_CMD, &CSpreadSetupPanel::OnCodeChosen)
    ON_MESSAGE(WM_CODE_PICKED, &CSpreadSetupPanel::OnEmptyContract)
    ON_BN_CLICKED(IDC_DELETE_RECORD, &CSpreadSetupPanel::OnDeleteRecord)
    ON_NOTIFY(NM_CLICK, IDC_RECORDS, &CSpreadSetupPanel::OnRecordClick)
    ON_NOTIFY(NM_DBLCLK, IDC_RECORDS, &CSpreadSetupPanel::OnRecordDblClk)
END_MESSAGE_MAP()

CSpreadSetupPanel::CSpreadSetupPanel(CWnd* pOwner) : CFloatingPanel(SPREAD_SETUP_PANEL_ID, IDD_SPREAD_SETUP, pOwner) {
    m_bShowEmptyContract = 1;
}

// Contracts lie back to back, 10 bytes each, at the start of the block: n = 2 starts at byte 20.
// The pointer goes into the block itself, so writing through it changes the set-up.
CodeItem* CSpreadSetupPanel::Contract(int n) const {
    return reinterpret_cast<CodeItem*>(g_SpreadAnalysisSetup + 10 * n);
}

BOOL CSpreadSetupPanel::OnInitDialog() {
    // 1.
    CFloatingPanel::OnInitDialog();
    // The base call above has to come first: the controls must exist before they can be
    // subclassed.
    m_Records.SubclassDlgItem(IDC_RECORDS, this);
    for (int n = 0; n < CONTRACT_COUNT; ++n) m_Relative[n].SubclassDlgItem(IDC_RELATIVE_A + n, this);
    // 2.
    m_Records.SetExtendedStyle(m_Records.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_Records.InsertColumn(0, "序号", LVCFMT_LEFT, 38);
    m_Records.InsertColumn(1, "合约A", LVCFMT_LEFT, 70);
    m_Records.InsertColumn(2, "相对", LVCFMT_LEFT, 38);
    m_Records.InsertColumn(3, "合约B", LVCFMT_LEFT, 70);
    m_Records.InsertColumn(4, "相对", LVCFMT_LEFT, 38);
    ListRecords();
    // 3.
    CheckRadioButton(IDC_CONTRACT_A, IDC_CONTRACT_A + 3, IDC_CONTRACT_A);
    CheckRadioButton(IDC_RATIO, IDC_SPREAD, IDC_RATIO);
    CheckRadioButton(IDC_PERIOD_FIRST, IDC_PERIOD_LAST, IDC_PERIOD_FIRST);
    // Items go in by position, and the selection is later converted by position, so the combos
    // must keep this order. They must also be filled before ShowSetup selects in them.
    for (CComboBox& combo : m_Relative) {
        for (const char* item : kRelativeItems) combo.AddString(item);
    }
    // 4.
    for (int n = 0; n < CONTRACT_COUNT; ++n) {
        CodeItem* item = Contract(n);
        // The contracts are taken as filled from A onwards; the first empty one ends the pass. One
        // that can't be found loses its relative selector, and only A and B have a type byte to
        // refresh.
        if (!item->key.market) break;
        if (!FindInstrument(item, false)) item->selector = CODE_EXACT;
        if (n < 2) g_SpreadAnalysisSetup[SPREAD_SETUP_TYPE_A + n] = ContractType(item);
    }
    // 5.
    const int found = Contract(0)->key.market ? FindSpreadLayout(g_SpreadAnalysisSetup) : -1;
    // A set-up matching a saved record is reloaded from that record and its row selected.
    // Otherwise the contracts stay, and the rest starts from neutral values: times 1, plus 0,
    // daily, with everything after the header cleared.
    if (found >= 0 && TakeRecord(found)) {
        m_nOpenedRow = found;
        m_Records.SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        const float one = 1.0f, zero = 0.0f;
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_SETUP_MULTIPLIER, &one, 4);
        std::memcpy(g_SpreadAnalysisSetup + SPREAD_SETUP_ADDEND, &zero, 4);
        g_SpreadAnalysisSetup[SPREAD_SETUP_PERIOD] = KPERIOD_DAY;
        std::memset(g_SpreadAnalysisSetup + SPREAD_HEADER_SIZE, 0, sizeof(SpreadLayoutRecord) - SPREAD_HEADER_SIZE);
    }
    // 6.
    ShowSetup();
    return TRUE;
}

void CSpreadSetupPanel::ListRecords() {
    m_Records.DeleteAllItems();
    CArray<SpreadLayoutRecord>& records = g_SpreadLayouts.records;
    for (int i = 0; i < records.GetSize(); ++i) {
        SpreadLayoutRecord& record = records[i];
        // Resolved in the stored record itself, so the lookups below work on current contracts.
        ResolveCodeItems(record.contracts, 4);
        CString number;
        number.Format("%d", i + 1);
        const int row = m_Records.InsertItem(i, number);
        // Contract A fills columns 1 and 2, contract B columns 3 and 4.
        for (int l = 0; l < 2; ++l) {
            CodeItem* item = &record.contracts[l];
            if (!FindInstrument(item, false)) break;  // the row ends early
            m_Records.SetItemText(row, 1 + 2 * l, ContractName(item));
            m_Records.SetItemText(row, 2 + 2 * l, RelativeText(item->selector));
        }
    }
}

// Copies the whole record, so contracts, multiplier, addend and period change together. A row out
// of range leaves the set-up untouched.
bool CSpreadSetupPanel::TakeRecord(int nRow) {
    if (nRow < 0 || nRow >= g_SpreadLayouts.records.GetSize()) return false;
    SpreadLayoutRecord& record = g_SpreadLayouts.records[nRow];
    ResolveCodeItems(record.contracts, 4);
    std::memcpy(g_SpreadAnalysisSetup, &record, sizeof record);
    return true;
}

void CSpreadSetupPanel::ShowContract(int n) {
    CodeItem* item = Contract(n);
    CString code, name;
    // An empty or unknown contract leaves code and name blank and puts the combo at position 0;
    // its bytes in the block are not changed here.
    InstrumentRecord* record = item->key.market ? FindInstrument(item, false) : nullptr;
    if (record) {
        char text[31];
        GetInstrumentCodeText(record, text);
        code = text;
        name = FixedText(record->name, sizeof record->name);
    }
    SetDlgItemText(IDC_CODE_A + n, code);
    SetDlgItemText(IDC_NAME_A + n, name);
    CComboBox& combo = m_Relative[n];
    const bool relative = record && !IsStockKey(&item->key) && (ContractType(item) & CONTRACT_IN_VARIETY_ROW);
    // Contracts 2 and 3 can always choose a relative contract. A and B can only when they are
    // known, not a stock, and of a type with CONTRACT_IN_VARIETY_ROW, the same type test OnOK
    // applies.
    combo.EnableWindow(relative || n >= 2 ? TRUE : FALSE);
    combo.SetCurSel(record ? SpreadSelectorToListPos(item->selector) : 0);
}

void CSpreadSetupPanel::ShowSetup() {
    for (int n = 0; n < CONTRACT_COUNT; ++n) ShowContract(n);
    CheckRadioButton(IDC_RATIO, IDC_SPREAD, g_SpreadAnalysisSetup[SPREAD_SETUP_RATIO] ? IDC_RATIO : IDC_SPREAD);
    const int period = g_SpreadAnalysisSetup[SPREAD_SETUP_PERIOD];
    // A period code not in the table leaves 0, which is no button of the group, so none ends up
    // checked; OnOK then takes the day.
    int radio = 0;
    for (int i = 0; i < (int)std::size(kPeriodCodes); ++i) {
        if (kPeriodCodes[i] == period) radio = IDC_PERIOD_FIRST + i;
    }
    CheckRadioButton(IDC_PERIOD_FIRST, IDC_PERIOD_LAST, radio);
    // The floats are copied bytewise because their place in the byte block need not be aligned. A
    // value that is not finite is shown as 0.
    float k = 0, m = 0;
    std::memcpy(&k, g_SpreadAnalysisSetup + SPREAD_SETUP_MULTIPLIER, 4);
    std::memcpy(&m, g_SpreadAnalysisSetup + SPREAD_SETUP_ADDEND, 4);
    CString text;
    text.Format("%g", std::isfinite(k) ? k : 0.0f);
    SetDlgItemText(IDC_MULTIPLIER, text);
    text.Format("%g", std::isfinite(m) ? m : 0.0f);
    SetDlgItemText(IDC_ADDEND, text);
}

int CSpreadSetupPanel::SelectedContract() {
    const int id = GetCheckedRadioButton(IDC_CONTRACT_A, IDC_CONTRACT_A + 3);
    return id ? id - IDC_CONTRACT_A : -1;
}

int CSpreadSetupPanel::SelectedRow() {
    for (int i = 0; i < m_Records.GetItemCount(); ++i) {
        if (m_Records.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) return i;
    }
    return -1;
}

void CSpreadSetupPanel::Beep() {
    // Posted, not sent, so the panel does not wait for the sound.
    if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_PLAY_BEEP, 330, 100);
}

void CSpreadSetupPanel::OnCodeChosen() {
    const int n = SelectedContract();
    // The lookup window may be gone by the time its command arrives, so both pointer and window
    // are checked.
    if (n < 0 || !m_pCodePopup || !::IsWindow(m_pCodePopup->GetSafeHwnd())) return;
    CodeItem* item = Contract(n);
    if (!m_pCodePopup->TakePick(item)) return;
    // The type byte must follow a new A or B. ShowContract then refreshes only this contract, so
    // values typed elsewhere in the panel are kept.
    if (n < 2) g_SpreadAnalysisSetup[SPREAD_SETUP_TYPE_A + n] = ContractType(item);
    ShowContract(n);
    m_pCodePopup->SetInput("");
    // Moves on to the next contract, so that A to the last can be entered in one go; the last one
    // stays checked.
    if (n < CONTRACT_COUNT - 1) CheckRadioButton(IDC_CONTRACT_A, IDC_CONTRACT_A + 3, IDC_CONTRACT_A + n + 1);
}

// Resets the checked contract to a default CodeItem; the radio stays where it is, ready for
// another code.
LRESULT CSpreadSetupPanel::OnEmptyContract(WPARAM, LPARAM) {
    const int n = SelectedContract();
    if (n < 0) return 0;
    *Contract(n) = CodeItem {};
    ShowContract(n);
    return 0;
}

void CSpreadSetupPanel::OnRecordClick(NMHDR* pNotify, LRESULT* pResult) {
    UNUSED_ALWAYS(pNotify);
    if (pResult) *pResult = 0;
    const int row = SelectedRow();
    if (row < 0 || row == m_nOpenedRow || !TakeRecord(row)) return;
    ShowSetup();
}

// Loads the row even if it is the opened one, then confirms it. ShowSetup must run before OnOK,
// which reads the controls and would otherwise write the old values over the record just loaded.
void CSpreadSetupPanel::OnRecordDblClk(NMHDR* pNotify, LRESULT* pResult) {
    UNUSED_ALWAYS(pNotify);
    if (pResult) *pResult = 0;
    const int row = SelectedRow();
    if (row < 0 || !TakeRecord(row)) return;
    ShowSetup();
    OnOK();
}

void CSpreadSetupPanel::OnDeleteRecord() {
    const int row = SelectedRow();
    if (row >= 0 && row < g_SpreadLayouts.records.GetSize()) {
        // Record and list row are removed at the same index to keep the two aligned. The opened
        // row moves with them: with row 4 open, deleting row 2 makes it 3, and deleting row 4
        // itself makes it -1.
        g_SpreadLayouts.records.RemoveAt(row);
        g_SpreadLayouts.changed = 1;
        m_Records.DeleteItem(row);
        if (m_nOpenedRow == row) m_nOpenedRow = -1;
        else if (m_nOpenedRow > row) --m_nOpenedRow;
    }
    // Empties the four contracts, 40 bytes, whether or not a row was selected; multiplier, addend
    // and period stay.
    std::memset(g_SpreadAnalysisSetup, 0, 10 * CONTRACT_COUNT);
    CheckRadioButton(IDC_CONTRACT_A, IDC_CONTRACT_A + 3, IDC_CONTRACT_A);
    ShowSetup();
}

void CSpreadSetupPanel::OnOK() {
    // 1.
    for (int n = 0; n < 2; ++n) {
        CodeItem* item = Contract(n);
        // A and B are both required; the other two contracts may stay empty.
        if (!item->key.market || IsInstrumentKeyStale(item)) {
            AfxMessageBox("合约代码输入有误", MB_OK | MB_ICONINFORMATION);
            Beep();
            return;
        }
    }
    // 2.
    for (int n = 0; n < CONTRACT_COUNT; ++n) {
        CodeItem* item = Contract(n);
        const int sel = m_Relative[n].GetCurSel();
        if (n >= 2) {
            // An empty auxiliary contract is stored as exact, whatever its combo shows.
            item->selector = item->key.market ? SpreadListPosToSelector(sel) : (BYTE)CODE_EXACT;
            continue;
        }
        const BYTE type = ContractType(item);
        g_SpreadAnalysisSetup[SPREAD_SETUP_TYPE_A + n] = type;
        // The combo is ignored for a type that can't be relative, so no stale selector survives
        // from an earlier contract.
        if (!(type & CONTRACT_IN_VARIETY_ROW)) {
            item->selector = CODE_EXACT;
            continue;
        }
        if (sel < 0) {
            Beep();
            return;
        }
        item->selector = SpreadListPosToSelector(sel);
    }
    // 3.
    g_SpreadAnalysisSetup[SPREAD_SETUP_RATIO] = GetCheckedRadioButton(IDC_RATIO, IDC_SPREAD) == IDC_RATIO ? 1 : 0;
    CString text;
    for (int id : { IDC_MULTIPLIER, IDC_ADDEND }) {
        GetDlgItemText(id, text);
        // Blank text or text that is not a number is read as 0.
        const float v = (float)std::atof(text);
        std::memcpy(g_SpreadAnalysisSetup + (id == IDC_MULTIPLIER ? SPREAD_SETUP_MULTIPLIER : SPREAD_SETUP_ADDEND), &v, 4);
    }
    const int radio = GetCheckedRadioButton(IDC_PERIOD_FIRST, IDC_PERIOD_LAST);
    const int period = radio ? kPeriodCodes[radio - IDC_PERIOD_FIRST] : KPERIOD_DAY;
    g_SpreadAnalysisSetup[SPREAD_SETUP_PERIOD] = (BYTE)period;
    // 4.
    if ((Contract(0)->selector != CODE_EXACT || Contract(1)->selector != CODE_EXACT) && period < KPERIOD_DAY) {
        AfxMessageBox("相对合约连续图 周期只能选日、月、周!", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // 5.
    CFloatingPanel::OnOK();
}

std::unique_ptr<CWnd> OpenSpreadSetupPanel(CWnd* pOwner) {
    auto pPanel = std::make_unique<CSpreadSetupPanel>(pOwner);
    // When creation fails, the unique_ptr frees the panel object on return.
    if (!pPanel->Create(IDD_SPREAD_SETUP, nullptr)) return nullptr;
    pPanel->ShowWindow(SW_SHOW);
    return pPanel;
}
