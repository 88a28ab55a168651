/*
 * Edits the price alerts in a working copy, m_Work, and writes them to g_PriceAlerts only when the
 * panel is confirmed with OK. Adding, editing, deleting and clearing keep row n of the list
 * control in step with element n of m_Work, and the handlers rely on that to get from the selected
 * row to its alert. The price dialog changes the working element directly through a reference,
 * after which ShowLine redraws the row. On OK the two lists are compared, and the frame is
 * messaged only if they differ.
 */
#include "pages/AlertSettingsDlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/CodeLookupPopup.h"
#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT kListId = 1365;
constexpr UINT kUpEdit = 1022;
constexpr UINT kDownEdit = 1023;
constexpr UINT kSwitchCommand = 35323;

// A scaled price as its instrument shows it; " －" for 0.
CString PriceText(CodeItem code, int32_t value) {
    int16_t decimals = 0;
    const int divisor = GetPriceFormatByKey(&code, &decimals, nullptr);
    char text[VALUE_TEXT_SIZE];
    FormatRatioText(value, divisor, decimals, text);
    // Zero stands for a price that is not set, so it shows the empty mark and not "0".
    return value == 0 ? CString(g_EmptyValueText) : CString(text);
}

CString FieldString(const char* field, size_t width) {
    // strnlen bounds the read, because a field filled to its width has no terminator.
    CString s(field, (int)strnlen(field, width));
    s.TrimRight();
    return s;
}

// The code a trader knows the instrument by: a contract's own code, not its key's.
CString CodeText(CodeItem code) {
    const InstrumentRecord* pRecord = FindInstrument(&code, false);
    // An instrument that cannot be found still gets a text, taken from its key.
    if (!pRecord) return FieldString(code.key.code, sizeof code.key.code);
    char text[31];
    GetInstrumentCodeText(pRecord, text);
    return text;
}

}  // namespace

// ---- The price dialog ----------------------------------------------------------------------

int32_t ParseAlertPrice(const char* text, int divisor) {
    if (!text || !*text) return 0;
    // strtod stops at the first character it cannot read, so text without a leading number gives
    // 0, the same as an empty box. With divisor 100, "4.35" comes out just under 435 and the nudge
    // brings it back to 435, while "4.359" is cut to 435.
    const double value = std::strtod(text, nullptr) * divisor;
    // A decimal such as 4.35 is a hair below itself in binary: the nudge keeps its last digit.
    return (int32_t)std::trunc(value + (value >= 0 ? 1e-6 : -1e-6));
}

// m_Item refers to the caller's element, so the array that holds it must not grow or shrink while
// the dialog is open.
CAlertPriceDlg::CAlertPriceDlg(PriceAlertItem& item, CWnd* pOwner) : CDialog(313, pOwner), m_Item(item) {}

BOOL CAlertPriceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nDivisor = GetPriceFormatByKey(&m_Item.code, &m_nDecimals, nullptr);
    // Both formatting and parsing use the divisor; zero would turn every entered price into 0.
    if (m_nDivisor <= 0) m_nDivisor = 1;
    CString caption = "修改预警价位 ";
    caption += CodeText(m_Item.code);
    if (const InstrumentRecord* pRecord = FindInstrument(&m_Item.code, false)) {
        caption += " ";
        caption += FieldString(pRecord->name, sizeof pRecord->name);
    }
    SetWindowText(caption);
    char text[VALUE_TEXT_SIZE];
    // A price of 0 leaves its box empty, and OnOK reads an empty box back as 0, so an unset price
    // survives an unchanged OK.
    if (m_Item.upPrice != 0) {
        FormatRatioText(m_Item.upPrice, m_nDivisor, m_nDecimals, text);
        SetDlgItemText(kUpEdit, text);
    }
    if (m_Item.downPrice != 0) {
        FormatRatioText(m_Item.downPrice, m_nDivisor, m_nDecimals, text);
        SetDlgItemText(kDownEdit, text);
    }
    return TRUE;
}

void CAlertPriceDlg::OnOK() {
    CString up, down;
    GetDlgItemText(kUpEdit, up);
    GetDlgItemText(kDownEdit, down);
    const int32_t newUp = ParseAlertPrice(up.Trim(), m_nDivisor);
    const int32_t newDown = ParseAlertPrice(down.Trim(), m_nDivisor);
    // m_bChanged is set only for a real difference, which tells the panel whether to redraw the
    // row. Emptying a box sets that price to 0.
    if (newUp != m_Item.upPrice) {
        m_Item.upPrice = newUp;
        m_bChanged = 1;
    }
    if (newDown != m_Item.downPrice) {
        m_Item.downPrice = newDown;
        m_bChanged = 1;
    }
    CDialog::OnOK();
}

// ---- The settings panel --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAlertSettingsDlg, CFloatingPanel)
    ON_COMMAND(LOOKUP_PICK_CMD, &CAlertSettingsDlg::OnPickCode)
    ON_BN_CLICKED(1369, &CAlertSettingsDlg::OnAddCode)
    ON_BN_CLICKED(1364, &CAlertSettingsDlg::OnEditPrices)
    ON_BN_CLICKED(1367, &CAlertSettingsDlg::OnDeleteAlert)
    ON_BN_CLICKED(1363, &CAlertSettingsDlg::OnClearAlerts)
    ON_NOTIFY(NM_DBLCLK, 1365, &CAlertSettingsDlg::OnListDblClk)
END_MESSAGE_MAP()

CAlertSettingsDlg::CAlertSettingsDlg(const CodeItem* pCode, CWnd* pOwner)
    : CFloatingPanel(ALERT_SETTINGS_PANEL_ID, 1093, pOwner) {
    // -1 marks the absence of an instrument, as row 0 is a valid index.
    m_Code.index = -1;
    if (pCode) m_Code = *pCode;
    // Kept as a window handle so that OnOK can check with IsWindow that the frame still exists
    // before posting to it.
    m_hFrame = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    m_bShowPopup = 0;  // "添加品种" shows it
}

BOOL CAlertSettingsDlg::OnInitDialog() {
    CFloatingPanel::OnInitDialog();
    m_List.SubclassDlgItem(kListId, this);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_List.InsertColumn(0, "代码", LVCFMT_LEFT, 60);
    m_List.InsertColumn(1, "名称", LVCFMT_LEFT, 80);
    m_List.InsertColumn(2, "昨收(昨结算)", LVCFMT_RIGHT, 92);
    m_List.InsertColumn(3, "上破价", LVCFMT_RIGHT, 80);
    m_List.InsertColumn(4, "下破价", LVCFMT_RIGHT, 80);
    // From here on the handlers change only this copy, so leaving without OK keeps g_PriceAlerts
    // as it was.
    m_Work.Copy(g_PriceAlerts);
    for (int n = 0; n < m_Work.GetSize(); ++n) ShowLine(n, true);
    // The instrument the panel was opened with becomes a new, selected line at once, provided it
    // has a market and is known. It comes after the loop so that its row number matches its place
    // in m_Work.
    if (m_Code.key.market != 0 && FindInstrument(&m_Code, false)) AddAlert(m_Code);
    return TRUE;
}

void CAlertSettingsDlg::ShowLine(int n, bool bInsert) {
    if (n < 0 || n >= m_Work.GetSize()) return;
    PriceAlertItem& alert = m_Work[n];
    CString name;
    // An unknown instrument leaves the name empty but still gets its row; skipping it would shift
    // the later rows against m_Work.
    if (const InstrumentRecord* pRecord = FindInstrument(&alert.code, false)) name = FieldString(pRecord->name, sizeof pRecord->name);
    const CString code = CodeText(alert.code);
    if (bInsert) m_List.InsertItem(n, code);
    else m_List.SetItemText(n, 0, code);
    m_List.SetItemText(n, 1, name);
    m_List.SetItemText(n, 2, PriceText(alert.code, GetInstrumentRefPrice(&alert.code)));
    m_List.SetItemText(n, 3, PriceText(alert.code, alert.upPrice));
    m_List.SetItemText(n, 4, PriceText(alert.code, alert.downPrice));
}

void CAlertSettingsDlg::AddAlert(const CodeItem& code) {
    // Value-initialised, because OnOK compares whole items as raw bytes and a stray value would
    // count as a change.
    PriceAlertItem alert {};
    alert.code = code;
    // Set after the code is copied, since the copy brings the caller's selector with it.
    alert.code.selector = CODE_EXACT;
    const int n = (int)m_Work.Add(alert);
    ShowLine(n, true);
    SelectLine(n);
}

int CAlertSettingsDlg::SelectedLine() const { return m_List.GetNextItem(-1, LVNI_SELECTED); }

void CAlertSettingsDlg::SelectLine(int n) {
    // The range check lets callers pass -1 for "no line", as OnDeleteAlert does after the last row
    // is gone.
    if (n < 0 || n >= m_List.GetItemCount()) return;
    m_List.SetItemState(n, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.EnsureVisible(n, FALSE);
}

void CAlertSettingsDlg::OnPickCode() {
    if (!m_pCodePopup) return;
    const int key = m_pCodePopup->m_nPickedKey;
    // The picked key carries its table in the high part and the row in the low 16 bits. A key
    // outside both ranges, or a row beyond its table's count, leaves index at -1 and adds nothing.
    const UINT k = (UINT)key;
    CodeItem code {};
    code.index = -1;
    if (key >= 0 && k >= LOOKUP_FUTURES_ROWS && k < LOOKUP_FUTURES_ROWS + 0x10000 && (int)(k & 0xFFFF) < g_FuturesCount) {
        code.index = (int16_t)(k & 0xFFFF);
        code.key = g_FuturesTable[code.index].key;
    } else if (key >= 0 && k >= LOOKUP_STOCK_ROWS && k < LOOKUP_FUTURES_ROWS && (int)(k & 0xFFFF) < g_StockCount) {
        code.index = (int16_t)(k & 0xFFFF);
        code.key = g_StockTable[code.index].key;
    }
    if (code.index >= 0) AddAlert(code);
    // Cleared whether or not something was added, so the next code starts from an empty input.
    m_pCodePopup->SetInput("");
}

void CAlertSettingsDlg::OnAddCode() {
    if (!m_pCodePopup || !m_pCodePopup->GetSafeHwnd()) return;
    // The button is a toggle: a second click hides the popup again.
    if (m_pCodePopup->IsWindowVisible()) {
        m_pCodePopup->ShowWindow(SW_HIDE);
        return;
    }
    m_pCodePopup->ShowWindow(SW_SHOW);
    if (HWND hInput = m_pCodePopup->GetInputWnd()) ::SetFocus(hInput);
}

void CAlertSettingsDlg::OnEditPrices() {
    const int n = SelectedLine();
    if (n < 0 || n >= m_Work.GetSize()) return;
    // The dialog edits this element in place, and being modal it keeps the panel's add and delete
    // buttons out of reach meanwhile.
    CAlertPriceDlg dlg(m_Work[n], this);
    dlg.DoModal();
    // A cancelled or unchanged dialog leaves the flag unset and the row needs no redraw.
    if (dlg.m_bChanged) ShowLine(n, false);
}

void CAlertSettingsDlg::OnListDblClk(NMHDR*, LRESULT* pResult) {
    OnEditPrices();
    if (pResult) *pResult = 0;
}

void CAlertSettingsDlg::OnDeleteAlert() {
    const int n = SelectedLine();
    if (n < 0 || n >= m_Work.GetSize()) return;
    // Both removals use the same index, which keeps the rows and m_Work aligned.
    m_Work.RemoveAt(n);
    m_List.DeleteItem(n);
    // The row that moved up into place n is selected, or the new last one if the last was deleted:
    // removing row 2 of three selects row 1.
    SelectLine(n < m_List.GetItemCount() ? n : n - 1);
}

void CAlertSettingsDlg::OnClearAlerts() {
    // Only the working copy is emptied; the alerts in force stay until OK.
    m_Work.RemoveAll();
    m_List.DeleteAllItems();
}

void CAlertSettingsDlg::OnOK() {
    // Sizes are compared first, so memcmp runs only over arrays of equal length, and an empty
    // array's data pointer is not used. The order of the alerts counts as well.
    const bool bDiffers = m_Work.GetSize() != g_PriceAlerts.GetSize()
                          || (m_Work.GetSize() > 0
                              && std::memcmp(m_Work.GetData(), g_PriceAlerts.GetData(), sizeof(PriceAlertItem) * (size_t)m_Work.GetSize()) != 0);
    if (bDiffers) {
        g_PriceAlerts.Copy(m_Work);
        // Set only after a real change, together with the new list.
        g_PriceAlertsChanged = 1;
        // With the switch on, the frame is asked to renew its subscriptions for the new list. With
        // it off, the user is offered to turn it on, but only if there are alerts to watch. Both
        // requests are posted, so the frame handles them from its message queue and not inside
        // this handler.
        if (g_PriceAlertsOn) {
            if (::IsWindow(m_hFrame)) ::PostMessage(m_hFrame, WM_FRAME_COMMAND, FRAME_RENEW_SUBSCRIPTIONS, 0);
        } else if (g_PriceAlerts.GetSize() > 0
                   && AfxMessageBox("预警开关未打开, 打开吗?", MB_OKCANCEL) == IDOK && ::IsWindow(m_hFrame)) {
            ::PostMessage(m_hFrame, WM_COMMAND, kSwitchCommand, 0);
        }
    }
    CFloatingPanel::OnOK();
}
