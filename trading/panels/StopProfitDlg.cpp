/*
 * Collects a stop loss, a take profit and a trailing distance for one order or position, and hands
 * them back without changing the record. CTradeBar::AskStopProfit builds the dialog from a record,
 * runs it modally and copies the results out. The constructor settles decimals and tick, on which
 * every proposed, shown and stepped price depends; OnInitDialog then fills the boxes from the
 * record's own stops or from the last choice. Values live as text in the edits until OnOK parses
 * them into the result members.
 */
#include "trading/panels/StopProfitDlg.h"

#include <cstdio>
#include <cstdlib>

#include "framework/EditSelection.h"
#include "framework/ValueText.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/panels/OrderPanelRules.h"

// OnOK stores the flags it accepted, so a checked box without a positive value is not remembered;
// OnRemove leaves the value as it was.
BYTE g_LastStopChoice = 0;

namespace {

enum : UINT {
    IDC_HEADING = 1110,
    IDC_DESCRIPTION = 1397,
    IDC_STOP_LOSS_BOX = 1133,
    IDC_TAKE_PROFIT_BOX = 1134,
    IDC_TRAILING_BOX = 1135,
    IDC_TRAILING_LABEL = 1385,
    IDC_LOTS = 1038,
    IDC_STOP_LOSS = 1040,
    IDC_TAKE_PROFIT = 1041,
    IDC_TRAILING = 1042,
    IDC_REMOVE = 1120,
    IDC_SPIN_FIRST = 1374,  // lots, trigger, stop loss, take profit, trailing
    IDC_SPIN_LAST = 1378,
    // Box, edit and spin ids run in parallel, so one offset serves all three stops: stop-loss box
    // 1133 gives edit 1133 - 93 = 1040 and spin 1133 + 243 = 1376. Renumbering one control breaks
    // this.
    kBoxToEdit = 93,
    kBoxToSpin = 243,
};
constexpr int kDefaultTicks = 20;  // when the variety names no default

// The field a spin steps.
UINT SpinField(UINT nSpin) {
    // Ordered as the spin ids: 1376 - 1374 = 2 gives IDC_STOP_LOSS. There is no bounds check; the
    // message map's range keeps the index within 0..4.
    static const UINT kFields[] = {IDC_LOTS, 1039, IDC_STOP_LOSS, IDC_TAKE_PROFIT, IDC_TRAILING};
    return kFields[nSpin - IDC_SPIN_FIRST];
}

}  // namespace

BEGIN_MESSAGE_MAP(CStopProfitDlg, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_STOP_LOSS_BOX, IDC_TRAILING_BOX, &CStopProfitDlg::OnBox)
    ON_BN_CLICKED(IDC_REMOVE, &CStopProfitDlg::OnRemove)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_SPIN_FIRST, IDC_SPIN_LAST, &CStopProfitDlg::OnSpin)
END_MESSAGE_MAP()

CStopProfitDlg::CStopProfitDlg(const OrderRecord* pRecord, BYTE nMode, CWnd* pParent) : CDialog(1113, pParent), m_nMode(nMode) {
    if (!pRecord) {
        // Sends OnInitDialog down the branch for a record without stops, the same as a real record
        // whose followUp is -1.
        m_Copy.followUp = -1;
        return;
    }
    m_Copy = *pRecord;
    m_Contract = pRecord->code;
    m_dFillPrice = pRecord->fillPrice;
    m_nLots = pRecord->lotsFilled;
    m_pInstrument = FindInstrument(&m_Contract, false);
    const bool bFutures = (BYTE)m_Contract.key.market >= '0';
    // The index is checked against the table before use. A futures record that fails any of these
    // tests keeps 0 decimals and has no variety, so no default prices are proposed for it.
    if (bFutures && m_pInstrument && g_FuturesContracts && m_Contract.index >= 0 && m_Contract.index < g_FuturesCount) {
        const FuturesContractRecord* pContract = &g_FuturesContracts[m_Contract.index];
        m_nDecimals = pContract->decimals;
        if (const FutVarityRecord* p = GetTradeVariety(pContract)) {
            m_Variety = *p;
            m_bHasVariety = true;
        }
    } else if (!bFutures) {
        m_nDecimals = 3;
    }
    m_nPriceDivisor = GetPriceDivisor(m_nDecimals);
    // The variety's tick wins when positive; otherwise one unit of the last decimal is used, so a
    // divisor of 1000 gives 0.001.
    m_dTick = m_bHasVariety && m_Variety.priceTick > 0 ? m_Variety.priceTick : 1.0 / m_nPriceDivisor;
}

void CStopProfitDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
}

BOOL CStopProfitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1.
    if (m_nMode) SetDlgItemText(IDC_HEADING, "持仓信息");
    // 2.
    const UINT enter[3] = {IDOK, IDCANCEL, IDC_REMOVE};
    for (int i = 0; i < 3; ++i) m_hEnterButtons[i] = ::GetDlgItem(m_hWnd, (int)enter[i]);
    const UINT arrows[4] = {IDC_LOTS, IDC_STOP_LOSS, IDC_TAKE_PROFIT, IDC_TRAILING};
    // Fills four of the six entries; the rest keep a null handle, which PreTranslateMessage skips.
    for (int i = 0; i < 4; ++i) m_ArrowFields[i] = {::GetDlgItem(m_hWnd, (int)arrows[i]), arrows[i]};
    SetDlgItemInt(IDC_LOTS, (UINT)(m_nLots > 0 ? m_nLots : 1), TRUE);
    if (m_Copy.followUp == -1) {
        // 3.
        const struct { BYTE bit; UINT box; } boxes[] = {
            {STOP_TRAILING, IDC_TRAILING_BOX}, {STOP_LOSS, IDC_STOP_LOSS_BOX}, {STOP_TAKE_PROFIT, IDC_TAKE_PROFIT_BOX}};
        for (const auto& b : boxes) {
            if (!(g_LastStopChoice & b.bit)) continue;
            // CheckDlgButton sends no click notification, so the handler is called by hand, and
            // after the check because it reads the box's state.
            CheckDlgButton((int)b.box, BST_CHECKED);
            OnConditionCheck(b.box);
        }
    } else {
        // 4.
        const struct { BYTE bit; UINT box; double value; } boxes[] = {
            {STOP_TRAILING, IDC_TRAILING_BOX, m_Copy.trailDistance},
            {STOP_LOSS, IDC_STOP_LOSS_BOX, m_Copy.stopLossPrice},
            {STOP_TAKE_PROFIT, IDC_TAKE_PROFIT_BOX, m_Copy.takeProfitPrice}};
        // Controls are shown here directly because OnConditionCheck would overwrite the stored
        // values with the variety's defaults.
        for (const auto& b : boxes) {
            if (!(m_Copy.stopFlags & b.bit)) continue;
            CheckDlgButton((int)b.box, BST_CHECKED);
            for (UINT id : {b.box - kBoxToEdit, b.box + kBoxToSpin})
                if (CWnd* p = GetDlgItem((int)id)) p->ShowWindow(SW_SHOW);
            if (b.box == IDC_TRAILING_BOX)
                if (CWnd* p = GetDlgItem(IDC_TRAILING_LABEL)) p->ShowWindow(SW_SHOW);
            ShowPrice(b.box - kBoxToEdit, b.value);
        }
        if (m_nMode)
            if (CWnd* p = GetDlgItem(IDC_REMOVE)) p->ShowWindow(SW_SHOW);
    }
    // 5.
    UpdateData(FALSE);
    // FALSE keeps the dialog manager from moving the focus away from the edit OnConditionCheck may
    // have chosen.
    return FALSE;
}

void CStopProfitDlg::OnBox(UINT nId) { OnConditionCheck(nId); }

void CStopProfitDlg::OnConditionCheck(UINT nBox) {
    const bool bChecked = IsDlgButtonChecked((int)nBox) != 0;
    const UINT edit = nBox - kBoxToEdit;
    for (UINT id : {edit, nBox + kBoxToSpin})
        if (CWnd* p = GetDlgItem((int)id)) p->ShowWindow(bChecked ? SW_SHOW : SW_HIDE);
    if (nBox == IDC_TRAILING_BOX)
        if (CWnd* p = GetDlgItem(IDC_TRAILING_LABEL)) p->ShowWindow(bChecked ? SW_SHOW : SW_HIDE);
    if (!bChecked) return;
    GotoDlgCtrl(GetDlgItem((int)edit));
    // Without a variety the edit appears but keeps its present text.
    if (!m_bHasVariety) return;
    const bool bSell = (m_Copy.flags & ORDER_SELL) != 0;
    // With a tick of 0.5 and no default, the distance is 20 * 0.5 = 10. For a fill at 100 a buy
    // gets stop loss 90 and take profit 110; a sell gets 110 and 90.
    const auto distance = [this](int16_t ticks) { return (ticks < 1 ? kDefaultTicks : ticks) * m_dTick; };
    if (nBox == IDC_STOP_LOSS_BOX) {
        const double d = distance(m_Variety.stopLossTicks);
        ShowPrice(edit, bSell ? m_dFillPrice + d : m_dFillPrice - d);
    } else if (nBox == IDC_TAKE_PROFIT_BOX) {
        const double d = distance(m_Variety.takeProfitTicks);
        ShowPrice(edit, bSell ? m_dFillPrice - d : m_dFillPrice + d);
    } else {
        // A distance, not a price, so neither side nor fill price matters. There is no fallback to
        // 20 ticks: a zero setting shows 0, which OnOK ignores unless edited.
        ShowPrice(edit, m_Variety.trailingTicks * m_dTick);
    }
}

void CStopProfitDlg::ShowPrice(UINT nField, double dValue) {
    char text[64] = "";
    if (m_nDecimals > 0) FormatAmountText(dValue, m_nDecimals, text, 1);
    else FormatWholeText(dValue, text, sizeof text);
    SetDlgItemText((int)nField, text);
}

double CStopProfitDlg::FieldNumber(UINT nField) const {
    CString text;
    GetDlgItemText((int)nField, text);
    // atof yields 0 for empty or non-numeric text, so callers see such a field as zero.
    return std::atof(text.c_str());
}

void CStopProfitDlg::OnOK() {
    // 1.
    if (!UpdateData(TRUE)) return;
    // Lots are tested just when the record's market code is 0. Returning before EndDialog keeps
    // the dialog open for correction.
    if (m_Copy.code.key.market == 0 && FieldNumber(IDC_LOTS) < 1) {
        AfxMessageBox("数量不能为0!");
        GotoDlgCtrl(GetDlgItem(IDC_LOTS));
        return;
    }
    // 2., 3.
    m_nStopFlags = 0;
    m_dTriggerPrice = 0;
    m_dTrailDistance = m_dStopLoss = m_dTakeProfit = 0;
    const struct { UINT box; UINT field; BYTE bit; double* pValue; } stops[] = {
        {IDC_TRAILING_BOX, IDC_TRAILING, STOP_TRAILING, &m_dTrailDistance},
        {IDC_STOP_LOSS_BOX, IDC_STOP_LOSS, STOP_LOSS, &m_dStopLoss},
        {IDC_TAKE_PROFIT_BOX, IDC_TAKE_PROFIT, STOP_TAKE_PROFIT, &m_dTakeProfit}};
    for (const auto& s : stops) {
        if (!IsDlgButtonChecked((int)s.box)) continue;
        const double value = FieldNumber(s.field);
        // A flag is set exactly when its value is positive, so a checked box with an empty or zero
        // field counts as not chosen.
        if (value > 0) {
            *s.pValue = value;
            m_nStopFlags |= s.bit;
        }
    }
    // 4.
    g_LastStopChoice = m_nStopFlags;
    EndDialog(IDOK);
}

void CStopProfitDlg::OnRemove() {
    // Ends with IDOK so that AskStopProfit returns true. The fields are not read and the flags
    // stay 0, so a caller has to look at nResult to tell removal from an OK without stops.
    m_nResult = 16;
    EndDialog(IDOK);
}

void CStopProfitDlg::StepField(UINT nField, int nDirection) {
    if (nDirection == 0) return;
    CEdit* pEdit = (CEdit*)GetDlgItem((int)nField);
    if (!pEdit) return;
    if (nField == IDC_LOTS) {
        SetDlgItemInt(IDC_LOTS, (UINT)StepLots((int)FieldNumber(IDC_LOTS), 1, nDirection), TRUE);
        pEdit->SetSel(0, -1);
        return;
    }
    ShowPrice(nField, StepPrice(FieldNumber(nField), m_dTick, nDirection, m_nDecimals, false));
    SelectEditTail(nullptr, g_PriceEditDigits, pEdit, m_nDecimals);
}

void CStopProfitDlg::OnSpin(UINT nId, NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 1;  // the dialog steps the field itself
    // Up-down controls with their default range report a negative delta for the up arrow, which
    // matches StepField, where negative adds.
    StepField(SpinField(nId), reinterpret_cast<NMUPDOWN*>(pNotify)->iDelta);
}

BOOL CStopProfitDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP) return CDialog::PreTranslateMessage(pMsg);
    const bool bDown = pMsg->message == WM_KEYDOWN;
    const HWND hFocus = ::GetFocus();
    const WPARAM key = pMsg->wParam;
    // On one of the three buttons Enter keeps its normal meaning; elsewhere it only moves to the
    // next control, so it can't confirm the dialog from an edit.
    if (key == VK_RETURN) {
        for (HWND h : m_hEnterButtons)
            if (h && h == hFocus) return CDialog::PreTranslateMessage(pMsg);
    }
    if (key == VK_RETURN || key == VK_DOWN) {
        if (bDown) NextDlgCtrl();
        // The key-up is swallowed too, so the focused control sees neither half of the keystroke.
        return TRUE;
    }
    if (key == VK_UP) {
        // Back to the previous field, within the dialog.
        if (bDown) PrevDlgCtrl();
        return TRUE;
    }
    if (key == VK_LEFT || key == VK_RIGHT) {
        for (const ArrowField& field : m_ArrowFields) {
            if (field.hWnd && field.hWnd == hFocus) {
                // Left lowers the value and Right raises it, in place of moving the caret.
                if (bDown) StepField(field.nField, key == VK_LEFT ? 1 : -1);
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- The bar's stop setting runs the dialog --------------------------------------------------

bool CTradeBar::AskStopProfit(const OrderRecord& record, BYTE nMode, const char* pszDescription, StopProfitChoice& out) {
    CStopProfitDlg dlg(&record, nMode, this);
    dlg.m_strDescription = pszDescription;
    const INT_PTR result = dlg.DoModal();
    // Done before the result is tested, so cancelling restores the focus as well; out is then left
    // untouched.
    RestoreFocus();
    if (result != IDOK) return false;
    out.nResult = dlg.m_nResult;
    out.nFlags = dlg.m_nStopFlags;
    out.dTrailDistance = dlg.m_dTrailDistance;
    out.dStopLoss = dlg.m_dStopLoss;
    out.dTakeProfit = dlg.m_dTakeProfit;
    return true;
}
