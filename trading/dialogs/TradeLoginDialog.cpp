/*
 * Collects broker, account, passwords, server and group for a trade login and leaves them in
 * public members for the caller. The current broker is the global g_CurBrokerIndex: OnBrokerChange
 * sets it, and Refill rebuilds the server and account lists from the global tables for it. OnOK
 * reads the controls, saves the selections, turns the chosen row into a server index and closes
 * the dialog. PreTranslateMessage reroutes Enter and the arrow keys before the dialog sees them,
 * depending on which control has the focus and whether the dynamic password is on.
 */
#include "trading/dialogs/TradeLoginDialog.h"

#include <cstring>

#include "framework/KeypadDlg.h"
#include "framework/RichTextViewer.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "platform/controls/Button.h"
#include "platform/core/Module.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Cursor.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/ctp/CtpSession.h"

namespace {

constexpr UINT IDD_TRADE_LOGIN = 1098;
constexpr int IDC_BROKER = 1026, IDC_ACCOUNT = 1027, IDC_PASSWORD = 1008, IDC_DYNAMIC = 1009, IDC_DYNAMIC_ON = 1132;
constexpr int IDC_KEYPAD = 1114, IDC_REMEMBER_ALL = 1273, IDC_SERVERS = 1006, IDC_GROUP = 1424, IDC_CLEAR_FLOW = 1436;
constexpr int IDC_RISK = 1191;
constexpr UINT IDI_KEYPAD = 345;

// Keys typed in a combo box arrive with the handle of its inner edit control, so children count as
// the control itself. A null control matches nothing.
bool InControl(HWND hWnd, HWND hControl) { return hControl && (hWnd == hControl || ::IsChild(hControl, hWnd)); }

}  // namespace

BEGIN_MESSAGE_MAP(CTradeLoginDialog, CDialog)
    ON_CBN_SELCHANGE(1026, &CTradeLoginDialog::OnBrokerChange)
    ON_BN_CLICKED(1114, &CTradeLoginDialog::OnKeypad)
    ON_BN_CLICKED(1132, &CTradeLoginDialog::OnDynamicPassword)
    ON_BN_CLICKED(1191, &CTradeLoginDialog::OnRiskDisclosure)
    ON_LBN_DBLCLK(1006, &CTradeLoginDialog::OnServerDblClk)
    ON_MESSAGE(WM_KEYPAD_KEY, &CTradeLoginDialog::OnKeypadKey)
END_MESSAGE_MAP()

CTradeLoginDialog::CTradeLoginDialog(CWnd* pParent) : CDialog(IDD_TRADE_LOGIN, pParent) { g_ClearCtpFlow = 0; }

void CTradeLoginDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BROKER, m_cbBroker);
    DDX_Control(pDX, IDC_ACCOUNT, m_cbAccount);
    DDX_Control(pDX, IDC_SERVERS, m_lbServers);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_DYNAMIC, m_strDynamicPassword);
    DDX_Radio(pDX, IDC_REMEMBER_ALL, m_nRememberMode);
    DDX_Text(pDX, IDC_GROUP, m_nGroup);
    DDV_MinMaxInt(pDX, m_nGroup, 0, 99);
}

BOOL CTradeLoginDialog::OnInitDialog() {
    g_ClearCtpFlow = 0;
    CDialog::OnInitDialog();
    if (auto* pKeypad = static_cast<CButton*>(GetDlgItem(IDC_KEYPAD)))
        pKeypad->SetIcon(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_KEYPAD)));
    CheckRadioButton(IDC_REMEMBER_ALL, IDC_REMEMBER_ALL + 2, IDC_REMEMBER_ALL);
    const int nRow = m_lbServers.GetItemHeight(0);
    // Makes rows a third taller in whole pixels, e.g. 15 becomes 15 + 5 = 20.
    if (nRow > 0) m_lbServers.SetItemHeight(0, (UINT)(nRow + nRow / 3));
    // Names go in by table order because the combo index is used directly as the broker index in
    // Refill and OnBrokerChange.
    for (int i = 0; i < g_BrokerNames.GetSize(); ++i) m_cbBroker.AddString(g_BrokerNames[i]);
    Refill();
    m_hPasswordEdit = ::GetDlgItem(GetSafeHwnd(), IDC_PASSWORD);
    if (CWnd* pDynamic = GetDlgItem(IDC_DYNAMIC)) pDynamic->EnableWindow(g_DynamicPasswordOn != 0);
    CheckDlgButton(IDC_DYNAMIC_ON, g_DynamicPasswordOn ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

bool CTradeLoginDialog::IsLoggedIn(BYTE nBrokerIndex, const char* pszAccountId) const {
    if (!m_pAccounts) return false;
    // The comparison stops at the size of the field, so an id that fills it without a terminator
    // still compares correctly.
    for (const AccountRecord& r : *m_pAccounts)
        if (r.brokerIndex == nBrokerIndex && std::strncmp(r.accountId, pszAccountId, sizeof r.accountId) == 0) return true;
    return false;
}

void CTradeLoginDialog::Refill() {
    const int nBroker = g_CurBrokerIndex;
    // 1.
    m_cbBroker.SetCurSel(nBroker < m_cbBroker.GetCount() ? nBroker : -1);
    // 2.
    m_lbServers.ResetContent();
    int nSelect = -1, nRow = 0;
    // The saved selections may have fewer entries than there are brokers; such a broker simply has
    // no remembered server.
    const CString selected = nBroker < g_ServerSelections.GetSize() ? g_ServerSelections[nBroker] : CString();
    for (int i = 0; i < g_TradeServers.GetSize(); ++i) {
        const TradeServerRecord& s = g_TradeServers[i];
        if (s.brokerIndex != nBroker) continue;
        CString text;
        // The shown number counts this broker's servers from 1, while the item data keeps the
        // index into g_TradeServers. If the broker owns entries 4 and 7, the rows show 1 and 2 but
        // carry 4 and 7.
        text.Format("%2d\t%s", ++nRow, s.name);
        const int n = m_lbServers.AddString(text);
        m_lbServers.SetItemData(n, (DWORD_PTR)i);
        if (nSelect < 0 && !selected.IsEmpty() && selected == s.name) nSelect = n;
    }
    // Without a remembered name the first row is taken, and -1 if the broker has no server.
    m_lbServers.SetCurSel(nSelect >= 0 ? nSelect : (m_lbServers.GetCount() > 0 ? 0 : -1));
    // 3.
    m_cbAccount.ResetContent();
    int nChoice = -1;
    const CString last = nBroker < g_AccountSelections.GetSize() ? g_AccountSelections[nBroker] : CString();
    for (int i = 0; i < g_RememberedAccountIds.GetSize(); ++i) {
        if (g_RememberedAccountBrokers[i] != nBroker) continue;
        const int n = m_cbAccount.AddString(g_RememberedAccountIds[i]);
        m_cbAccount.SetItemData(n, (DWORD_PTR)i);
        // Once a choice is made the loop goes on only to list the remaining accounts.
        if (nChoice >= 0) continue;
        // With accounts already logged in, the first remembered one not among them is proposed: of
        // A, B and C with A logged in, that is B. Otherwise it is the account last used with this
        // broker.
        if (HadAccounts() ? !IsLoggedIn((BYTE)nBroker, g_RememberedAccountIds[i]) : g_RememberedAccountIds[i] == last) nChoice = n;
    }
    // Reached with a non-empty list when all its accounts are logged in or the last one is not
    // remembered; the first entry serves then.
    if (nChoice < 0 && m_cbAccount.GetCount() > 0) nChoice = 0;
    CString text;
    if (nChoice >= 0) m_cbAccount.GetLBText(nChoice, text);
    m_cbAccount.SetCurSel(nChoice);
    // With no choice the text is empty, so an account of the previous broker does not remain in
    // the edit field.
    m_cbAccount.SetWindowText(text);
}

void CTradeLoginDialog::OnBrokerChange() {
    const int n = m_cbBroker.GetCurSel();
    if (n < 0) return;
    g_CurBrokerIndex = (BYTE)n;
    Refill();
}

void CTradeLoginDialog::OnOK() {
    // 1.
    if (!UpdateData(TRUE)) return;
    // Read from the window text rather than the selection, so an id typed by hand counts as well.
    m_cbAccount.GetWindowText(m_strAccountId);
    m_strAccountId.Trim();
    m_nAccountKey = 0;
    m_nServerIndex = -1;
    // 2.
    const BYTE nBroker = g_CurBrokerIndex;
    // For a broker index outside the table the dialog still closes with IDOK, leaving
    // m_nServerIndex at -1 and m_nAccountKey at 0. The server index is also -1 when no row is
    // selected.
    if (nBroker < g_BrokerTable.GetSize()) {
        const int nSel = m_lbServers.GetCurSel();
        if (nSel >= 0) m_nServerIndex = (int)m_lbServers.GetItemData(nSel);
        SaveLoginSelections(nBroker, m_nServerIndex, m_strAccountId, HadAccounts());
        m_nAccountKey = RememberLoginAccount(nBroker, m_strAccountId, m_nRememberMode);
    }
    // 3.
    if (IsDlgButtonChecked(IDC_CLEAR_FLOW)) g_ClearCtpFlow = 1;
    // 4.
    EndDialog(IDOK);
}

// Enter in the account box, or in the password box before the dynamic password, moves on as
// Tab would; the arrows walk the fields as a column.
BOOL CTradeLoginDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
        const bool bDown = pMsg->message == WM_KEYDOWN;
        // Enter in the password box moves on only while the dynamic password field is enabled;
        // otherwise it passes to the base class like any other key.
        const bool bEnterMoves = InControl(pMsg->hwnd, m_cbAccount.GetSafeHwnd()) || InControl(pMsg->hwnd, m_cbBroker.GetSafeHwnd())
                                 || (g_DynamicPasswordOn && pMsg->hwnd == m_hPasswordEdit && m_hPasswordEdit);
        if ((pMsg->wParam == VK_RETURN && bEnterMoves) || pMsg->wParam == VK_DOWN) {
            // Only the key press moves the focus, but the release is swallowed too, so the control
            // that just received the focus does not get a stray key-up.
            if (bDown) NextDlgCtrl();
            return TRUE;
        }
        if (pMsg->wParam == VK_UP) {
            if (bDown) PrevDlgCtrl();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CTradeLoginDialog::OnKeypad() { OpenSoftKeypad(this, ::GetDlgItem(GetSafeHwnd(), IDC_PASSWORD)); }

LRESULT CTradeLoginDialog::OnKeypadKey(WPARAM wParam, LPARAM) {
    KeypadKey(wParam);
    return 0;
}

void CTradeLoginDialog::OnDynamicPassword() {
    // The switch is a global, so it outlives the dialog: the next OnInitDialog restores the check
    // box and the field state from it.
    g_DynamicPasswordOn = IsDlgButtonChecked(IDC_DYNAMIC_ON) ? 1 : 0;
    if (CWnd* pDynamic = GetDlgItem(IDC_DYNAMIC)) pDynamic->EnableWindow(g_DynamicPasswordOn != 0);
}

void CTradeLoginDialog::OnRiskDisclosure() {
    UpdateData(TRUE);
    ShowTextFile("“Lirano交易师”风险揭示书", g_XdDeclarePath, 4000, 4);
}

void CTradeLoginDialog::OnServerDblClk() { OnOK(); }
