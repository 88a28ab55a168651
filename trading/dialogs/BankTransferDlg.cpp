/*
 * Lets the user pick a registered bank account, type the two passwords and an amount, and ask for
 * a balance, a transfer list or a transfer either way. The dialog sends nothing to the bank
 * itself: it writes the choice into fields of the trade bar under m_mtxListStamps, then posts the
 * bar an event carrying the pressed button's id. The bank list is borrowed from the caller and has
 * to outlive the dialog. Passwords are wiped from the local strings after each request, and from
 * the bar when the window is destroyed.
 */
#include "trading/dialogs/BankTransferDlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/KeypadDlg.h"
#include "market/AppMessages.h"
#include "platform/controls/Button.h"
#include "platform/core/Module.h"
#include "platform/wm/Cursor.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeEvents.h"
#include "trading/ctp/CtpText.h"
#include "trading/ctp/CtpTraderSpi.h"

namespace {

// The four action ids must stay consecutive: the message map range, the button handle array and
// ActionOf all compute them as the first id plus 0 to 3, so 1432 is index 2.
enum {
    IDC_FUND_PASSWORD = 1008,
    IDC_BANK_PASSWORD = 1009,
    IDC_FUND_KEYPAD = 1114,
    IDC_BANK_KEYPAD = 1115,
    IDC_BANK_ACCOUNT = 1427,
    IDC_CURRENCY = 1428,
    IDC_AMOUNT = 1429,
    IDC_FIRST_ACTION = 1430,  // balance, transfer list, futures=>bank, bank=>futures
    IDC_QUERY_BALANCE = 1430,
    IDC_FUTURES_TO_BANK = 1432,
    IDC_BANK_TO_FUTURES = 1433,
};
constexpr UINT IDI_KEYPAD = 345;

// A whole decimal number above 0, or -1.
double TransferAmount(const CString& text) {
    const char* begin = text;
    char* end = nullptr;
    const double amount = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Anything left after the number rejects the text: "12.5 " gives 12.5, while "1,000" stops at
    // the comma and gives -1. Blank text converts to 0 and fails the amount test.
    if (end == begin || !end || *end || !std::isfinite(amount) || amount <= 0) return -1;
    return amount;
}

}  // namespace

// The account is masked to its last six characters once it has seven or more: "6222021234567"
// shows as "***234567", while a six-character one shows whole. Without an account number the bank
// name stands alone, with no currency. Both fields are read within their arrays, since they may
// lack a terminator.
CString BankAccountItemText(const BankRegistrationRecord& r) {
    CString text(r.BankName, (int)strnlen(r.BankName, sizeof r.BankName));
    const int length = (int)strnlen(r.BankAccount, sizeof r.BankAccount);
    if (length == 0) return text;
    text += ' ';
    if (length >= 7) text += "***" + CString(r.BankAccount + length - 6, 6);
    else text += CString(r.BankAccount, length);
    text += r.bUsd ? " 美元" : " 人民币";
    return text;
}

BEGIN_MESSAGE_MAP(CBankTransferDlg, CDialog)
    ON_WM_DESTROY()
    ON_CBN_SELCHANGE(IDC_BANK_ACCOUNT, &CBankTransferDlg::OnBankChange)
    ON_BN_CLICKED(IDC_FUND_KEYPAD, &CBankTransferDlg::OnFundKeypad)
    ON_BN_CLICKED(IDC_BANK_KEYPAD, &CBankTransferDlg::OnBankKeypad)
    ON_COMMAND_RANGE(IDC_FIRST_ACTION, IDC_FIRST_ACTION + 3, &CBankTransferDlg::OnAction)
    ON_MESSAGE(WM_TRADE_EVENT, &CBankTransferDlg::OnTradeEvent)
    ON_MESSAGE(WM_KEYPAD_KEY, &CBankTransferDlg::OnKeypadKey)
END_MESSAGE_MAP()

CBankTransferDlg::CBankTransferDlg(const char* pszAccount, const std::vector<BankRegistrationRecord>* pBanks,
                                   CTradeBar* pTradeBar)
    : CDialog(1109, nullptr), m_pTradeBar(pTradeBar), m_strAccount(pszAccount ? pszAccount : ""), m_pBanks(pBanks) {}

void CBankTransferDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CURRENCY, m_cbCurrency);
    DDX_Control(pDX, IDC_BANK_ACCOUNT, m_cbBank);
}

// A null list counts as empty, so callers test this before they dereference m_pBanks.
int CBankTransferDlg::BankCount() const { return m_pBanks ? (int)m_pBanks->size() : 0; }

BOOL CBankTransferDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1.
    SetWindowText("银期转帐  期货帐户:" + m_strAccount);
    for (int id : {IDC_FUND_KEYPAD, IDC_BANK_KEYPAD})
        if (auto* pButton = static_cast<CButton*>(GetDlgItem(id)))
            pButton->SetIcon(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_KEYPAD)));
    for (int i = 0; i < 4; ++i) m_hActionButtons[i] = ::GetDlgItem(GetSafeHwnd(), IDC_FIRST_ACTION + i);
    m_hBackButton = ::GetDlgItem(GetSafeHwnd(), IDCANCEL);
    // Row 0 is yuan and row 1 dollars; ShowCurrencyOf selects by these positions and OnAction
    // hands the row number to the bar.
    m_cbCurrency.AddString("人民币");
    m_cbCurrency.AddString("美元");
    // 2.
    const int count = BankCount();
    if (count > 0) {
        if (m_pTradeBar) {
            CSingleLock lock(&m_pTradeBar->m_mtxListStamps, TRUE);
            m_pTradeBar->m_nBankCount = count;
        }
        // A row number in this box is used directly as the index into the bank list, so the rows
        // must keep the list's order.
        for (const BankRegistrationRecord& r : *m_pBanks) m_cbBank.AddString(BankAccountItemText(r));
        // Selecting a row from code sends no change notification, hence the direct call that
        // follows to store the index and show the currency.
        m_cbBank.SetCurSel(0);
        // 3.
        OnBankChange();
    }
    return TRUE;
}

void CBankTransferDlg::OnBankChange() {
    if (BankCount() == 0) return;
    const int selected = m_cbBank.GetCurSel();
    if (m_pTradeBar) {
        CSingleLock lock(&m_pTradeBar->m_mtxListStamps, TRUE);
        m_pTradeBar->m_nBankIndex = selected;
    }
    ShowCurrencyOf(selected);
}

void CBankTransferDlg::ShowCurrencyOf(int nBank) {
    // With nothing selected the index is -1, and the currency box keeps its row.
    if (nBank < 0 || nBank >= BankCount()) return;
    m_cbCurrency.SetCurSel((*m_pBanks)[(size_t)nBank].bUsd ? 1 : 0);
}

void CBankTransferDlg::OnFundKeypad() { OpenSoftKeypad(this, ::GetDlgItem(GetSafeHwnd(), IDC_FUND_PASSWORD)); }
void CBankTransferDlg::OnBankKeypad() { OpenSoftKeypad(this, ::GetDlgItem(GetSafeHwnd(), IDC_BANK_PASSWORD)); }

LRESULT CBankTransferDlg::OnKeypadKey(WPARAM wParam, LPARAM) {
    KeypadKey(wParam);
    return 0;
}

// The bar's answers go to the bar, never here.
LRESULT CBankTransferDlg::OnTradeEvent(WPARAM, LPARAM) { return 0; }

// Only the two transfers insist on a valid amount; the balance and list requests pass on whatever
// atof reads, 0 for an empty box.
void CBankTransferDlg::OnAction(UINT nID) {
    if (!m_pTradeBar) return;
    CString amountText;
    GetDlgItemText(IDC_AMOUNT, amountText);
    double amount = std::atof(amountText);
    if (nID == IDC_FUTURES_TO_BANK || nID == IDC_BANK_TO_FUTURES) {
        amount = TransferAmount(amountText);
        if (amount <= 0) {
            AfxMessageBox("转帐金额必须是大于0的数字!", MB_OK | MB_ICONWARNING);
            if (CWnd* pAmount = GetDlgItem(IDC_AMOUNT)) pAmount->SetFocus();
            return;
        }
    }
    // 1.
    CString fundPassword, bankPassword;
    GetDlgItemText(IDC_FUND_PASSWORD, fundPassword);
    GetDlgItemText(IDC_BANK_PASSWORD, bankPassword);
    {
        // All request fields change under one lock, so a reader holding it never sees one
        // request's bank with another's password or amount.
        CSingleLock lock(&m_pTradeBar->m_mtxListStamps, TRUE);
        m_pTradeBar->m_nBankIndex = m_cbBank.GetCurSel();
        m_pTradeBar->m_nBankWord = m_cbCurrency.GetCurSel();
        WipeString(m_pTradeBar->m_strFundPassword);
        WipeString(m_pTradeBar->m_strBankPassword);
        m_pTradeBar->m_strFundPassword = fundPassword;
        m_pTradeBar->m_strBankPassword = bankPassword;
        m_pTradeBar->m_dTransferAmount = amount;
    }
    WipeString(fundPassword);
    WipeString(bankPassword);
    // 2.
    if (::IsWindow(m_pTradeBar->GetSafeHwnd())) m_pTradeBar->PostMessage(WM_TRADE_EVENT, TRADE_EVENT_BANK_REQUEST, (LPARAM)nID);
}

// The passwords leave the bar with the dialog: a request still queued has copied them.
void CBankTransferDlg::OnDestroy() {
    if (m_pTradeBar) {
        CSingleLock lock(&m_pTradeBar->m_mtxListStamps, TRUE);
        WipeString(m_pTradeBar->m_strFundPassword);
        WipeString(m_pTradeBar->m_strBankPassword);
    }
    // The edit controls still exist at this point, because a parent window gets WM_DESTROY before
    // its children are destroyed.
    for (int id : {IDC_FUND_PASSWORD, IDC_BANK_PASSWORD}) SetDlgItemText(id, "");
    CDialog::OnDestroy();
}

// Returns 0 for a window that is not an action button. The null test keeps a null handle from
// matching a button that was not found.
int CBankTransferDlg::ActionOf(HWND hWnd) const {
    for (int i = 0; i < 4; ++i)
        if (hWnd && hWnd == m_hActionButtons[i]) return IDC_FIRST_ACTION + i;
    return 0;
}

// Enter on an action button runs it, and elsewhere it moves to the next control like Down. Key
// releases of handled keys are swallowed too, so the focused control sees neither half of the
// keystroke.
BOOL CBankTransferDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP) return CDialog::PreTranslateMessage(pMsg);
    const bool bDown = pMsg->message == WM_KEYDOWN;
    switch (pMsg->wParam) {
    case VK_RETURN:
        // A held Enter asks for one transfer, not one per repeat.
        if (bDown && (HIWORD(pMsg->lParam) & KF_REPEAT)) return TRUE;
        if (const int action = ActionOf(pMsg->hwnd)) {
            if (bDown) OnAction((UINT)action);
            return TRUE;
        }
        // Enter on the back button is left to the base class.
        if (pMsg->hwnd == m_hBackButton) break;
        if (bDown) NextDlgCtrl();
        return TRUE;
    // Up and Down move the focus even in the combo boxes, where they would otherwise change the
    // selected bank or currency.
    case VK_UP:
        if (bDown) PrevDlgCtrl();
        return TRUE;
    case VK_DOWN:
        if (bDown) NextDlgCtrl();
        return TRUE;
    default: break;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
