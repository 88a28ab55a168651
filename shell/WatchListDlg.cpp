/*
 * Edits a private copy of the three care panes. Opening the panel copies items and labels out of
 * g_CarePanes, a pick in the code popup overwrites the item of the checked slot, and OK reads
 * short names and relative contracts back from the controls into the members. ShowSlot refreshes a
 * slot after either change and puts its box back on the first entry, so a saved selector has to be
 * set after that call.
 */
#include "shell/WatchListDlg.h"

#include <cstring>

#include "framework/CodeLookupPopup.h"
#include "market/InstrumentLookup.h"
#include "market/Utilities.h"
#include "platform/controls/ComboBox.h"
#include "shell/CarePanes.h"

BEGIN_MESSAGE_MAP(CWatchListDlg, CFloatingPanel)
    ON_COMMAND(LOOKUP_PICK_CMD, &CWatchListDlg::OnCodeListChoice)
END_MESSAGE_MAP()

namespace {

constexpr int kRelativeChoices = 7;  // "否", then C1 to C6
constexpr int kFirstStockKey = 0x10000;

// Only a contract listed in its variety's row has C1 to C6 beside it.
bool HasRelativeContracts(const CodeItem& item) {
    // An index of -1 marks a slot without an instrument; it must fail here, before the table is
    // read with it.
    if (IsStockKey(&item.key) || !g_FuturesContracts || item.index < 0 || item.index >= g_FuturesCount) return false;
    return (g_FuturesContracts[item.index].type & CONTRACT_IN_VARIETY_ROW) != 0;
}

}  // namespace

CWatchListDlg::CWatchListDlg(int nSlot, CWnd* pOwner)
    : CFloatingPanel(PANEL_ID, IDD, pOwner), m_nStartSlot(nSlot >= 0 && nSlot < SLOT_COUNT ? nSlot : 0) {
    // Zero would be a valid table row, so an unfilled slot needs -1.
    for (CodeItem& item : m_Slots) item.index = -1;
}

BOOL CWatchListDlg::OnInitDialog() {
    CFloatingPanel::OnInitDialog();
    CheckRadioButton(IDC_SLOT_RADIO, IDC_SLOT_RADIO + 3, IDC_SLOT_RADIO + m_nStartSlot);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const CarePaneRecord& pane = g_CarePanes[i];
        m_Slots[i] = pane.item;
        // The label stays even for an instrument the tables do not hold (yet): OK must not wipe it.
        m_strShortNames[i] = CString(pane.label, (int)strnlen(pane.label, sizeof pane.label));
        SetDlgItemText(IDC_SLOT_SHORT_NAME + i, m_strShortNames[i]);
        if (!ShowSlot(i)) continue;
        auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_SLOT_RELATIVE + i));
        // List index and contract number agree: selector 3 selects C3. A selector above 6 shows
        // "否".
        if (pBox && pBox->IsWindowEnabled()) pBox->SetCurSel(m_Slots[i].selector <= 6 ? m_Slots[i].selector : 0);
    }
    return TRUE;
}

BOOL CWatchListDlg::ShowSlot(int nSlot) {
    CodeItem& item = m_Slots[nSlot];
    InstrumentRecord* pRecord = FindInstrument(&item, false);
    auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_SLOT_RELATIVE + nSlot));
    if (!pRecord) {
        SetDlgItemText(IDC_SLOT_CODE + nSlot, "");
        SetDlgItemText(IDC_SLOT_NAME + nSlot, "");
        if (pBox) pBox->EnableWindow(FALSE);
        return FALSE;
    }
    char text[31];
    GetInstrumentCodeText(pRecord, text);
    SetDlgItemText(IDC_SLOT_CODE + nSlot, text);
    // The code already stands in its label, so the buffer can take the name.
    SetDlgItemText(IDC_SLOT_NAME + nSlot, TrimRightCopy(text, pRecord->name, 8));
    if (pBox) {
        // Runs again after each pick; without the reset the seven entries would pile up.
        pBox->ResetContent();
        pBox->AddString("否");
        for (int c = 1; c < kRelativeChoices; ++c) {
            CString name;
            name.Format("C%d", c);
            pBox->AddString(name);
        }
        pBox->SetCurSel(0);
        pBox->EnableWindow(HasRelativeContracts(item) ? TRUE : FALSE);
    }
    return TRUE;
}

void CWatchListDlg::OnCodeListChoice() {
    const int nRadio = GetCheckedRadioButton(IDC_SLOT_RADIO, IDC_SLOT_RADIO + SLOT_COUNT - 1);
    if (nRadio == 0 || !m_pCodePopup) return;
    const int nSlot = nRadio - IDC_SLOT_RADIO;
    const int key = m_pCodePopup->m_nPickedKey;
    InstrumentRecord* pRecord = key >= kFirstStockKey ? InstrumentFromId(key) : nullptr;
    if (!pRecord) return;
    CodeItem& item = m_Slots[nSlot];
    // Clears what the previous instrument left in the slot.
    item = CodeItem {};
    item.key = pRecord->key;
    const bool bStock = IsStockKey(&pRecord->key);
    item.index = (int16_t)(pRecord - (bStock ? g_StockTable : g_FuturesTable));
    item.selector = CODE_EXACT;
    ShowSlot(nSlot);
}

void CWatchListDlg::OnOK() {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // Read before the lookup, so that a slot with an unknown instrument still keeps its edited
        // name.
        GetDlgItemText(IDC_SLOT_SHORT_NAME + i, m_strShortNames[i]);
        CodeItem& item = m_Slots[i];
        if (!FindInstrument(&item, false)) continue;
        auto* pBox = static_cast<CComboBox*>(GetDlgItem(IDC_SLOT_RELATIVE + i));
        const int nSel = pBox ? pBox->GetCurSel() : CB_ERR;
        // Both CB_ERR (-1) and "否" (0) end as CODE_EXACT.
        item.selector = HasRelativeContracts(item) && nSel > 0 ? (BYTE)nSel : (BYTE)CODE_EXACT;
    }
    CFloatingPanel::OnOK();
}
