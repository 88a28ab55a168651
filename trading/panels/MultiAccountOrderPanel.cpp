/*
 * Splits one order among several trading accounts and lets the user choose the accounts, the
 * splitting method and single rows' lots. The customer box text is parsed into all accounts, a
 * group or one account, which fills the list. Margin ratios and closable positions then give each
 * row its openable and closable lots, and AllocateLots turns these, the amount and the method into
 * lots per row. The per-account results live in the panel fields of the shared account records, so
 * CollectInput has to mark there which accounts take part. The globals carry method, amounts and
 * group from one panel to the next.
 */
#include "trading/panels/MultiAccountOrderPanel.h"

#include <cstdlib>
#include <cstring>

#include "market/FrameConfig.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/Utilities.h"
#include "platform/dialogs/DataExchange.h"
#include "trading/bar/MarginRate.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/book/TradeOptions.h"

// One amount per method, indexed by method number. It is empty until the first panel fills it from
// kStartAmounts; CollectInput stores the amount used, so the next panel starts with it.
std::vector<int32_t> g_MultiAmounts;
// Opening and closing remember their methods separately, because methods 4 and 5 make sense only
// for closing. Closing starts at 4, a percentage of the position.
int16_t g_MultiOpenMethod = 0;
int16_t g_MultiCloseMethod = 4;
int16_t g_MultiGroup = 0;
// The choice the list was last filled for: CHOICE_ALL, CHOICE_GROUP or an account word.
// SelectCustomers compares against it to avoid refilling the list needlessly.
int32_t g_MultiCustomerChoice = 0;

namespace {

enum : UINT {
    IDC_ACCOUNT_LIST = 1006, IDC_METHOD = 1027, IDC_SIDE = 1028, IDC_OFFSET = 1029, IDC_CUSTOMER = 1031,
    IDC_LOTS = 1037, IDC_PARK = 1046, IDC_HINT = 1390, IDC_UNIT = 1423, IDC_METHOD_LABEL = 1434,
};
enum : int32_t { CHOICE_ALL = 0x8000, CHOICE_GROUP = 0x8080 };
enum { COLUMN_OPEN = 2, COLUMN_CLOSE = 3, COLUMN_TODAY = 4, COLUMN_LOTS = 5 };

// Indexed by method number like kMethodTexts, kUnitTexts and the cases in AllocateLots; the four
// must stay in the same order. Method 1 thus starts with an amount of 10000, method 4 with 100
// percent.
constexpr int32_t kStartAmounts[MULTI_METHOD_COUNT] = { 1, 10000, 80, 1, 100, 1, 1, 1 };
const char* const kMethodTexts[MULTI_METHOD_COUNT] = {
    "相同固定手数", "相同固定金额下单", "资金%下单", "首帐户按以上,其他按资金比例",
    "按持仓%平仓", "首帐户按以上,其他按持仓比例平仓", "权数下单", "倍数下单",
};
const char* const kUnitTexts[MULTI_METHOD_COUNT] = { "手数", "金额", "%", "手数", "%", "手数", "手数", "倍数" };

// Rounds a non-negative value to whole lots: 2.4 gives 2 and 2.5 gives 3. The extra 0.01 over one
// half still lifts a half that floating point left slightly low, such as 2.4999.
int Rounded(double v) { return (int)(v + 0.51); }

// These two methods work from the closable lots, so Allocate does not let them stand while the
// offset is open.
bool IsClosingMethod(int nMethod) { return nMethod == 4 || nMethod == 5; }

// The precisions bound the reads to the field sizes, so an id or name that fills its array without
// a terminator is not read past its end.
CString AccountLine(const AccountRecord& a) {
    CString line;
    line.Format("%.*s-%.*s@%s", (int)sizeof a.accountId, a.accountId, (int)sizeof a.shortName, a.shortName,
                TradeBrokerName(a.brokerIndex));
    return line;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- Allocation --------------------------------------------------------------------------------

int AllocateLots(int nMethod, int nAmount, bool bSell, bool bToday, std::vector<AllocationRow>& rows) {
    // The result is the number of rows whose lots the caller may show: all of them, or 0 when a
    // method that scales from the first row (3 or 5) finds nothing there to scale from. Row order
    // therefore matters for those two methods.
    const int m = nAmount;
    double totalWeight = 0;
    for (AllocationRow& r : rows) {
        r.lots = 0;
        // Method 6 needs the sum of all weights before the first row can be worked out, hence this
        // separate pass.
        if (nMethod == 6) totalWeight += r.weight;
    }
    // The closing side: a sell closes the long position.
    auto closable = [&](const AllocationRow& r) {
        return r.closeLots[bToday ? (bSell ? CLOSE_LONG_TODAY : CLOSE_SHORT_TODAY) : (bSell ? CLOSE_LONG : CLOSE_SHORT)];
    };
    double ratio = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        AllocationRow& r = rows[i];
        const bool bFirst = i == 0;
        switch (nMethod) {
        case 0: r.lots = m; break;
        // openLots / available is the number of lots per unit of money, so the amount times that
        // is the lots it buys. With 50000 available, 10 openable lots and an amount of 10000 the
        // row gets 2. Unknown openable lots (-1) give 0.
        case 1: r.lots = r.openLots > 0 && r.available > 0 ? Rounded((double)m * r.openLots / r.available) : 0; break;
        // Cuts down instead of rounding, so up to 100 percent never exceeds the openable lots: 80
        // percent of 9 is 7. The product is taken in 64 bits so that it can't overflow.
        case 2: r.lots = r.openLots > 0 ? (int32_t)(((int64_t)r.openLots * m) / 100) : 0; break;
        case 3:
            if (bFirst) {
                r.lots = m;
                // Available funds of the first account are the divisor for the ratio; below 100
                // the method stops before dividing by zero, a negative or a tiny number.
                if (r.available < 100) return 0;
                ratio = m / r.available;
            } else {
                r.lots = Rounded(ratio * r.available);
            }
            break;
        case 4: {
            const int k = closable(r);
            // From 100 percent up the whole closable position is taken, so a larger percentage
            // can't ask for more than there is. Below that it rounds: 50 percent of 7 lots is 3.5
            // and gives 4, while 30 percent of 1 lot gives 0.
            r.lots = m < 100 ? Rounded(m * k * 0.01) : k;
            break;
        }
        case 5: {
            const int k = closable(r);
            if (bFirst) {
                if (k < 1) return 0;
                r.lots = m;
                // The first account's share of its own position is applied to the others. With 3
                // lots on 10 closable the ratio is 0.3, and an account with 25 closable lots gets
                // 7.5, rounded to 8.
                ratio = (double)m / k;
            } else {
                r.lots = Rounded(k * ratio);
            }
            break;
        }
        // Each row is rounded on its own, so the sum can differ from the amount: 10 lots over
        // weights 1, 2, 2 give 2, 4, 4, but over three equal weights of 1 give 3, 3, 3. A total
        // weight of 1 or less gives every row 0.
        case 6: r.lots = totalWeight > 1 ? Rounded(r.weight / totalWeight * m) : 0; break;
        case 7: r.lots = Rounded((double)m * r.weight); break;
        default: break;
        }
    }
    return (int)rows.size();
}

// ---- The customer box --------------------------------------------------------------------------

CustomerChoice ParseCustomerText(const CString& strText, int nSelected, bool bHasGroupLine, const CArray<AccountRecord>& accounts) {
    CustomerChoice c;
    const int n = strText.GetLength();
    const char* p = strText;
    // With several accounts the box begins with the lines for all accounts and for a group, so
    // account i stands at line i + 2.
    const int nSelectedAccount = bHasGroupLine ? nSelected - 2 : nSelected;
    // 2.
    if (n == 0) return c;
    // 3.
    if (n <= 2) {
        // One or two digits are a group number, not the end of an account id: "7" gives group 7
        // and the box text "组7". "0" and anything that is not a number leave the choice empty,
        // which the caller takes as all accounts.
        const int group = IsDigit(p[0]) && (n == 1 || IsDigit(p[1])) ? std::atoi(p) : 0;
        if (group >= 1 && group <= 99) {
            c.nGroup = group;
            c.strBoxText.Format("组%d", group);
        }
        return c;
    }
    // 4.
    if (!IsDigit(p[0])) {
        // Reads back the text "组7" that step 3 put in the box. The length limit keeps out the full
        // group line, whose text is longer and names no group, so picking that line alone ends as
        // all accounts.
        if (bHasGroupLine && nSelected == 1 && n <= 7) {
            const int group = std::atoi(p + 2);  // behind the two bytes of "组"
            if (group >= 1 && group <= 99) c.nGroup = group;
        }
        return c;
    }
    // 5.
    if (!IsDigit(p[n - 1])) {
        // Text that starts with a digit but does not end with one is taken for a full account
        // line; the selected line then decides, and the text itself is not searched.
        if (n >= 9 && nSelectedAccount >= 0 && nSelectedAccount < accounts.GetSize()) c.nAccount = nSelectedAccount;
        return c;
    }
    // 6.
    for (int i = 0; i < accounts.GetSize(); ++i) {
        const char* id = accounts[i].accountId;
        const int len = (int)strnlen(id, sizeof accounts[i].accountId);
        // Compares the typed digits with the end of each id, so "123" finds an account ending in
        // 123. When several ids share the ending, the first in the table wins.
        if (len >= n && std::memcmp(id + len - n, p, (size_t)n) == 0) {
            c.nAccount = i;
            break;
        }
    }
    return c;
}

// ---- The panel ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMultiAccountOrderPanel, COrderPanel)
    ON_CBN_SELCHANGE(IDC_METHOD, &CMultiAccountOrderPanel::OnMethodChange)
    ON_CBN_KILLFOCUS(IDC_CUSTOMER, &CMultiAccountOrderPanel::OnCustomerKillFocus)
    ON_CBN_SETFOCUS(IDC_CUSTOMER, &CMultiAccountOrderPanel::OnCustomerFocus)
    ON_CBN_SETFOCUS(IDC_METHOD, &CMultiAccountOrderPanel::OnMethodFocus)
    ON_EN_CHANGE(IDC_LOTS, &CMultiAccountOrderPanel::OnAmountChange)
    ON_NOTIFY(NM_DBLCLK, IDC_ACCOUNT_LIST, &CMultiAccountOrderPanel::OnListDblClk)
END_MESSAGE_MAP()

CMultiAccountOrderPanel::CMultiAccountOrderPanel(CArray<AccountRecord>* pAccounts, const CodeItem* pCode, UINT nDialogId,
                                                 CTradeBar* pOwner)
    : COrderPanel(pAccounts, pCode, nDialogId, ORDER_PANEL_MULTI, nullptr, pOwner) {}

void CMultiAccountOrderPanel::DoDataExchange(CDataExchange* pDX) {
    COrderPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CUSTOMER, m_cbCustomer);
    DDX_Control(pDX, IDC_ACCOUNT_LIST, m_lstAccounts);
}

// Finds the account a row stands for through the slot and key in its item data, and gives null
// when the row is out of range or the account is gone. The pointer goes into the account array, so
// look it up again after anything that may change the array.
AccountRecord* CMultiAccountOrderPanel::RowAccount(int nRow) const {
    if (!m_pAccounts || nRow < 0 || nRow >= m_lstAccounts.GetItemCount()) return nullptr;
    // A row keeps its account's word: accounts come and go while the panel is open.
    const DWORD nWord = (DWORD)m_lstAccounts.GetItemData(nRow);
    WORD nSlot = AccountWordSlot(nWord);
    if (m_pOwner) {
        const int i = m_pOwner->FindAccount(nSlot, AccountWordKey(nWord));
        return i >= 0 ? &(*m_pAccounts)[i] : nullptr;
    }
    return nSlot < m_pAccounts->GetSize() ? &(*m_pAccounts)[nSlot] : nullptr;
}

BOOL CMultiAccountOrderPanel::OnInitDialog() {
    // 1.
    COrderPanel::OnInitDialog();
    if (CWnd* pPark = GetDlgItem(IDC_PARK)) pPark->ShowWindow(SW_HIDE);
    // 2.
    const int count = m_pAccounts ? m_pAccounts->GetSize() : 0;
    if (count > 1) {
        m_cbCustomer.SetItemData(m_cbCustomer.AddString("全部帐户"), CHOICE_ALL);
        m_cbCustomer.SetItemData(m_cbCustomer.AddString("分组(1..99, 输入数字)"), CHOICE_GROUP);
    }
    for (int i = 0; i < count; ++i) {
        const AccountRecord& a = (*m_pAccounts)[i];
        m_cbCustomer.SetItemData(m_cbCustomer.AddString(AccountLine(a)), MakeAccountWord((WORD)i, (WORD)a.accountKey));
        // When closing, the panel opens on the group of the preferred account, so its fellow
        // accounts are listed together with it.
        if (m_pPreferredMulti && m_nOffset != OFFSET_OPEN && (WORD)a.accountKey == AccountWordKey(*m_pPreferredMulti))
            g_MultiGroup = a.groupNumber;
    }
    if (g_MultiGroup < 0 || g_MultiGroup > 99) g_MultiGroup = 0;
    m_cbCustomer.SetCurSel(0);
    if (count <= 1) m_cbCustomer.EnableWindow(FALSE);
    // 3.
    m_lstAccounts.SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_CHECKBOXES |
                                   LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
    m_lstAccounts.InsertColumn(0, "", LVCFMT_CENTER, 17);
    m_lstAccounts.InsertColumn(1, "帐号", LVCFMT_RIGHT, 88);
    m_lstAccounts.InsertColumn(2, "可开", LVCFMT_RIGHT, 40);
    m_lstAccounts.InsertColumn(3, "可平", LVCFMT_RIGHT, 40);
    m_lstAccounts.InsertColumn(4, "可平今", LVCFMT_RIGHT, 40);
    m_lstAccounts.InsertColumn(5, "手数", LVCFMT_RIGHT, 40);
    // The base panel's account box serves here as the method box: its lines are replaced, and the
    // control id is set to the one the message map uses for the method.
    m_cbAccount.ResetContent();
    for (const char* text : kMethodTexts) m_cbAccount.AddString(text);
    m_cbAccount.m_nCtrlId = IDC_METHOD;
    m_cbAccount.m_HotKeys.RemoveAll();
    // Keys '1' to '8' stand for methods 0 to 7.
    for (int i = 0; i < MULTI_METHOD_COUNT; ++i) m_cbAccount.m_HotKeys.Add((BYTE)('1' + i));
    // 4.
    m_cbAccount.SetCurSel(m_nOffset != OFFSET_OPEN ? g_MultiCloseMethod : g_MultiOpenMethod);
    // Only the first panel finds the vector too short; later ones keep the amounts the user last
    // sent.
    if ((int)g_MultiAmounts.size() < MULTI_METHOD_COUNT) g_MultiAmounts.assign(std::begin(kStartAmounts), std::end(kStartAmounts));
    // 5.
    CString group;
    if (g_MultiGroup > 0) group.Format("%d", (int)g_MultiGroup);
    // Forced, because the global choice may still equal the one of an earlier panel while this
    // panel's list is empty.
    SelectCustomers(group, true);
    // SetCurSel sends no change notification, so the unit, amount and allocation for the selected
    // method have to be set by this call. It follows the filling of the list because it does
    // nothing while the list is empty.
    OnMethodChange();
    SetInitialFocus();
    // FALSE tells the dialog manager to leave the focus where SetInitialFocus put it.
    return FALSE;
}

// Turns the box text into a choice, shows it in the box and refills the list if the choice
// changed. Text that names neither a group nor an account falls back to all accounts.
void CMultiAccountOrderPanel::SelectCustomers(const CString& strText, bool bForce) {
    // 1.
    const int count = m_pAccounts ? m_pAccounts->GetSize() : 0;
    if (count == 0) return;
    const bool bGroupLines = count > 1;
    const CustomerChoice c = ParseCustomerText(strText, m_cbCustomer.GetCurSel(), bGroupLines, *m_pAccounts);
    int32_t choice = CHOICE_ALL;
    if (c.nGroup > 0) {
        choice = CHOICE_GROUP;
        // The line is selected before the text is written, because selecting a line replaces the
        // text in the edit part.
        if (bGroupLines) m_cbCustomer.SetCurSel(1);
        if (!c.strBoxText.IsEmpty()) m_cbCustomer.SetWindowText(c.strBoxText);
    } else if (c.nAccount >= 0) {
        const AccountRecord& a = (*m_pAccounts)[c.nAccount];
        choice = (int32_t)MakeAccountWord((WORD)c.nAccount, (WORD)a.accountKey);
        m_cbCustomer.SetCurSel(bGroupLines ? c.nAccount + 2 : c.nAccount);
    } else {
        // 7.
        m_cbCustomer.SetCurSel(0);
    }
    // 8.
    const int16_t group = (int16_t)c.nGroup;
    // An unchanged choice leaves the list alone, so merely passing through the box does not lose
    // unchecked rows or lots typed by hand. For a group the number has to match too, as all groups
    // share one choice value.
    if (!bForce && choice == g_MultiCustomerChoice && (choice != CHOICE_GROUP || group == g_MultiGroup)) return;
    m_lstAccounts.DeleteAllItems();
    g_MultiCustomerChoice = choice;
    // Picking a single account leaves the remembered group as it was, so the next panel opens on
    // that group again.
    if (c.nAccount < 0) g_MultiGroup = group;
    FillAccountList(c.nAccount >= 0 ? 0 : group, c.nAccount);
}

// Adds a checked row for each account that fits: the one at nSingle if it is not negative, else
// the members of nGroup, or all accounts for group 0. The caller empties the list first, since
// rows are only appended.
void CMultiAccountOrderPanel::FillAccountList(int nGroup, int nSingle) {
    const int count = m_pAccounts ? m_pAccounts->GetSize() : 0;
    for (int i = 0; i < count; ++i) {
        AccountRecord& a = (*m_pAccounts)[i];
        a.panelWeight = 0;
        bool bRow = nSingle >= 0 ? nSingle == i : nGroup == 0 || a.groupNumber == nGroup;
        if (nSingle < 0 && nGroup > 0) {
            // The member list of the shipped group ratios: its weight counts for an account of
            // the group as well.
            for (int t = 0; t < g_TeamAccountRatios.GetSize(); ++t) {
                const TeamAccountRatio& r = g_TeamAccountRatios[t];
                // An account listed under the group here gets a row even if its own group number
                // differs, and the ratio replaces its own weight. Without a match, or with a ratio
                // of 0, the account's own weight is used.
                if (r.brokerIndex == a.brokerIndex && r.teamKey == nGroup &&
                    std::strncmp(r.accountId, a.accountId, sizeof r.accountId) == 0) {
                    a.panelWeight = r.ratio;
                    bRow = true;
                    break;
                }
            }
        }
        if (!bRow) continue;
        if (a.panelWeight == 0) a.panelWeight = a.weight;
        a.panelRatio = 0;
        // -1 means not known yet and shows as an empty cell, unlike 0, which is shown.
        a.panelOpenLots = -1;
        std::memset(a.panelCloseLots, 0, sizeof a.panelCloseLots);
        a.panelSkip = 0;
        const int len = (int)strnlen(a.accountId, sizeof a.accountId);
        const int row = m_lstAccounts.InsertItem(m_lstAccounts.GetItemCount(), "");
        // Only the last ten characters of a long id are shown; the row's item data, not this text,
        // identifies the account.
        m_lstAccounts.SetItemText(row, 1, len > 10 ? a.accountId + len - 10 : a.accountId);
        CString lots;
        lots.Format("%d", a.panelLots);
        m_lstAccounts.SetItemText(row, COLUMN_LOTS, lots);
        m_lstAccounts.SetItemData(row, MakeAccountWord((WORD)i, (WORD)a.accountKey));
        m_lstAccounts.SetCheck(row, TRUE);
    }
    const bool bRows = m_lstAccounts.GetItemCount() > 0;
    m_cbAccount.ShowWindow(bRows ? SW_SHOW : SW_HIDE);
    if (CWnd* pLabel = GetDlgItem(IDC_METHOD_LABEL)) pLabel->ShowWindow(bRows ? SW_SHOW : SW_HIDE);
    if (!bRows) SetDlgItemText(IDC_UNIT, "手数");
    if (!IsModifying()) RequestAvailability(nullptr, 1);
    Allocate();
}

void CMultiAccountOrderPanel::OnMethodChange() {
    if (m_lstAccounts.GetItemCount() == 0) return;
    int method = m_cbAccount.GetCurSel();
    if (method < 0 || method >= MULTI_METHOD_COUNT) method = 0;
    // With the account box used for methods, the base panel's account index holds the method
    // number.
    m_nAccountIndex = (int16_t)method;
    m_nOffset = m_cbOffset.GetCurSel() < 0 ? OFFSET_OPEN : m_cbOffset.GetCurSel();
    (m_nOffset == OFFSET_OPEN ? g_MultiOpenMethod : g_MultiCloseMethod) = (int16_t)method;
    SetDlgItemText(IDC_UNIT, kUnitTexts[method]);
    // Set before the edit box is written: writing it raises OnAmountChange, which then finds the
    // same amount and returns, leaving one allocation instead of two.
    m_nLots = method < (int)g_MultiAmounts.size() ? g_MultiAmounts[method] : 1;
    SetDlgItemInt(IDC_LOTS, (UINT)m_nLots, TRUE);
    Allocate();
}

void CMultiAccountOrderPanel::OnAmountChange() {
    CString text;
    GetDlgItemText(IDC_LOTS, text);
    const int amount = std::atoi(text.Left(19));
    // Compares numbers, not text, so an edit that leaves the value the same does not overwrite
    // lots typed by hand. An emptied box counts as 0.
    if (amount == m_nLots) return;
    m_nLots = amount;
    Allocate();
}

void CMultiAccountOrderPanel::ApplyOffset() {
    const int before = m_nOffset;
    COrderPanel::ApplyOffset();
    if (IsModifying() || !m_lstAccounts.GetSafeHwnd()) return;
    // The method changes only when the offset crosses between opening and closing; going from
    // close to close-today keeps the method and amount in use.
    if ((before == OFFSET_OPEN) == (m_nOffset == OFFSET_OPEN)) return;
    m_cbAccount.SetCurSel(m_nOffset == OFFSET_OPEN ? g_MultiOpenMethod : g_MultiCloseMethod);
    OnMethodChange();
}

// Works out the lots of all rows anew and stores them in the accounts' panelLots. This replaces
// lots entered by double-click.
void CMultiAccountOrderPanel::Allocate() {
    if (!m_lstAccounts.GetSafeHwnd()) return;
    // 1.
    const int method = m_cbAccount.GetCurSel();
    const int offset = m_cbOffset.GetCurSel() < 0 ? OFFSET_OPEN : m_cbOffset.GetCurSel();
    if (IsClosingMethod(method) && offset == OFFSET_OPEN) {
        g_MultiOpenMethod = 0;
        m_cbAccount.SetCurSel(0);
        OnMethodChange();
        // OnMethodChange has already called Allocate again with method 0, so this outer call must
        // not go on with the closing method it read.
        return;
    }
    // 2., 3.
    const bool bSell = m_cbSide.GetCurSel() == 1;
    // Lots opened today are counted apart only on markets that close them separately; elsewhere
    // close-today draws on the whole closable position.
    const bool bToday = offset == OFFSET_CLOSE_TODAY && ClosesTodaySeparately(m_Contract.key.market);
    std::vector<AllocationRow> rows;
    std::vector<AccountRecord*> accounts;
    {
        // Funds change on the CTP threads.
        CSingleLock lock(m_pOwner ? &m_pOwner->m_mtxAccounts : nullptr, m_pOwner != nullptr);
        for (int row = 0; row < m_lstAccounts.GetItemCount(); ++row) {
            AccountRecord* a = RowAccount(row);
            if (!a) continue;
            a->panelLots = 0;
            AllocationRow r;
            r.openLots = a->panelOpenLots;
            std::memcpy(r.closeLots, a->panelCloseLots, sizeof r.closeLots);
            r.available = a->funds.available;
            r.weight = a->panelWeight;
            rows.push_back(r);
            accounts.push_back(a);
        }
    }
    const int shown = AllocateLots(method < 0 ? 0 : method, m_nLots, bSell, bToday, rows);
    for (size_t i = 0, row = 0; row < (size_t)m_lstAccounts.GetItemCount() && i < rows.size(); ++row) {
        // Rows without an account were left out of the vectors, so i moves on only when the row's
        // account is the one collected at i. This keeps the lots with their own accounts.
        if (RowAccount((int)row) != accounts[i]) continue;
        // A method that stops at its first row leaves that row's text as it was.
        accounts[i]->panelLots = rows[i].lots;
        if ((int)i < shown) {
            CString lots;
            lots.Format("%d", rows[i].lots);
            m_lstAccounts.SetItemText((int)row, COLUMN_LOTS, lots);
        }
        ++i;
    }
}

// The openable lots are computed from the product's multiplier, so a product record and an
// instrument are needed, and stocks are excluded.
bool CMultiAccountOrderPanel::HasVariety() const { return pFutVarity && m_pInstrument && !IsStockKey(&m_Contract.key); }

double CMultiAccountOrderPanel::DayHighPrice() const {
    const FuturesQuote& quote = g_FuturesQuotes[m_Contract.index];
    // Before a day high exists the upper limit price stands in. Taking a high price makes the
    // margin per lot large and the openable lots cautious.
    const int32_t high = quote.word[QUOTE_HIGH] > 0 ? quote.word[QUOTE_HIGH] : quote.word[QUOTE_UPPER_LIMIT];
    return (double)high / m_nPriceDivisor;
}

// Selling closes the long position and buying the short one, so the figure follows the side box.
int32_t CMultiAccountOrderPanel::ClosingSide(const AccountRecord& a, bool bToday) const {
    const bool bSell = m_cbSide.GetCurSel() == 1;
    return a.panelCloseLots[bToday ? (bSell ? CLOSE_LONG_TODAY : CLOSE_SHORT_TODAY) : (bSell ? CLOSE_LONG : CLOSE_SHORT)];
}

// Asks for the margin ratio and closable lots of each listed account, then shows the result. With
// bReset the old figures are cleared first, so lots of a former contract can't remain in the
// cells.
void CMultiAccountOrderPanel::RequestAvailability(AccountRecord*, int bReset) {
    if (!m_pInstrument) return;
    for (int row = 0; row < m_lstAccounts.GetItemCount(); ++row) {
        AccountRecord* a = RowAccount(row);
        if (!a) continue;
        a->panelRatio = 0;
        if (bReset) {
            a->panelOpenLots = -1;
            std::memset(a->panelCloseLots, 0, sizeof a->panelCloseLots);
        }
        if (!m_pOwner) continue;
        // The record is packed: the figures go through locals.
        double ratio = a->panelRatio;
        RequestMarginRate(*a, m_Contract, m_bSpeculation, m_szInstrumentId, ratio, m_pOwner, 0);
        a->panelRatio = ratio;
        ReadClosable(*a);
    }
    ShowAvailability(1);
}

void CMultiAccountOrderPanel::ReadClosable(AccountRecord& a) {
    int32_t lots[CLOSE_COUNTS] = {};
    if (m_pOwner)
        m_pOwner->GetClosablePosition(a, m_Contract, lots[CLOSE_LONG], lots[CLOSE_SHORT], lots[CLOSE_LONG_TODAY],
                                      lots[CLOSE_SHORT_TODAY], nullptr);
    std::memcpy(a.panelCloseLots, lots, sizeof lots);
}

void CMultiAccountOrderPanel::ShowRowAvailability(const AccountRecord& a, int nRow) {
    CString text;
    if (a.panelOpenLots >= 0) text.Format("%d", a.panelOpenLots);
    m_lstAccounts.SetItemText(nRow, COLUMN_OPEN, text);
    text.Empty();
    if (ClosingSide(a, false) > 0) text.Format("%d", ClosingSide(a, false));
    m_lstAccounts.SetItemText(nRow, COLUMN_CLOSE, text);
    text.Empty();
    if (ClosingSide(a, true) > 0) text.Format("%d", ClosingSide(a, true));
    m_lstAccounts.SetItemText(nRow, COLUMN_TODAY, text);
}

// Modes 1 and 2 recompute the openable lots, 2 after taking the ratio from the account's table;
// other modes only redraw the cells, and 0x80 also allocates anew.
void CMultiAccountOrderPanel::ShowAvailability(int nMode) {
    if (!HasVariety() || !m_lstAccounts.GetSafeHwnd()) return;
    const bool bRecompute = nMode == 1 || nMode == 2;
    const double price = bRecompute ? DayHighPrice() : 0;
    {
        // Funds and ratios change on the CTP threads.
        CSingleLock lock(m_pOwner ? &m_pOwner->m_mtxAccounts : nullptr, m_pOwner != nullptr);
        for (int row = 0; row < m_lstAccounts.GetItemCount(); ++row) {
            AccountRecord* a = RowAccount(row);
            if (!a) continue;
            if (nMode == 2) {
                if (const MarginRatioEntry* pEntry = FindRatioEntry(a->pMarginRatios.get(), m_Contract.key)) a->panelRatio = pEntry->ratio;
            }
            if (bRecompute && a->panelRatio > 0) {
                const double perLot = a->panelRatio * pFutVarity->multiplier * price;
                // A ratio of 0.1, multiplier 10 and price 3500 make 3500 of margin per lot, so
                // 50000 available is 14.3 lots before WholeLots. A margin of 1 or less, as with no
                // price, keeps the previous count.
                if (perLot > 1) a->panelOpenLots = WholeLots(a->funds.available / perLot);
            }
            ShowRowAvailability(*a, row);
        }
    }
    if (nMode == 0x80) Allocate();
}

// The single-row counterpart of ShowAvailability, which also reads the closable lots again. The
// lock covers only the funds calculation and is released before ReadClosable.
void CMultiAccountOrderPanel::UpdateRow(bool bRecompute, AccountRecord& a, int nRow) {
    if (bRecompute && HasVariety() && a.panelRatio > 0) {
        const double perLot = a.panelRatio * pFutVarity->multiplier * DayHighPrice();
        CSingleLock lock(m_pOwner ? &m_pOwner->m_mtxAccounts : nullptr, m_pOwner != nullptr);
        if (perLot > 1) a.panelOpenLots = WholeLots(a.funds.available / perLot);
    }
    ReadClosable(a);
    ShowRowAvailability(a, nRow);
}

void CMultiAccountOrderPanel::OnOpenableAnswer(DWORD nAccountWord, DWORD nAnswer) {
    // The low word is the contract's index and the high word the lots as a signed 16-bit number.
    // An answer for a contract the panel no longer shows is dropped.
    if ((int16_t)LOWORD(nAnswer) != m_Contract.index) return;
    for (int row = 0; row < m_lstAccounts.GetItemCount(); ++row) {
        AccountRecord* a = RowAccount(row);
        if (!a || (WORD)a->accountKey != AccountWordKey(nAccountWord)) continue;
        const int32_t lots = (int16_t)HIWORD(nAnswer);
        const bool bChanged = lots != a->panelOpenLots;
        a->panelOpenLots = lots;
        // Passes false so that the answered lots are not overwritten by the local margin
        // calculation.
        UpdateRow(false, *a, row);
        if (bChanged) Allocate();
        return;
    }
}

void CMultiAccountOrderPanel::OnAccountChanged(DWORD nAccountWord, DWORD) {
    if (!HasVariety()) return;
    for (int row = 0; row < m_lstAccounts.GetItemCount(); ++row) {
        AccountRecord* a = RowAccount(row);
        if (!a || (WORD)a->accountKey != AccountWordKey(nAccountWord)) continue;
        UpdateRow(true, *a, row);
        // All rows are allocated again, not just this one, because the first account's funds or
        // position can set the ratio for the others.
        Allocate();
        return;
    }
}

void CMultiAccountOrderPanel::OnFundsChanged(DWORD nAccountWord, DWORD) {
    for (int row = 0; row < m_lstAccounts.GetItemCount(); ++row) {
        AccountRecord* a = RowAccount(row);
        if (!a || (WORD)a->accountKey != AccountWordKey(nAccountWord)) continue;
        ShowAvailability(1);
        Allocate();
        return;
    }
}

bool CMultiAccountOrderPanel::AskRowLots(const CString& strCaption, const CString& strMessage, int& nLots) {
    // Without a dialog provider or an owner this returns false, which the caller treats like a
    // cancelled prompt.
    return g_pTradeBarDialogs && m_pOwner && g_pTradeBarDialogs->AskNumber(*m_pOwner, strCaption, "下单手数", strMessage, nLots);
}

void CMultiAccountOrderPanel::OverrideRowLots(int nRow) {
    AccountRecord* a = RowAccount(nRow);
    if (!a) return;
    CString caption = "帐号 ";
    caption += CString(a->accountId, (int)strnlen(a->accountId, sizeof a->accountId));
    CString message;
    message.Format("可开%d", a->panelOpenLots);
    if (ClosingSide(*a, false) > 0) {
        CString more;
        more.Format(", 可平%d", ClosingSide(*a, false));
        message += more;
        if (ClosingSide(*a, true) > 0) {
            more.Format("/%d", ClosingSide(*a, true));
            message += more;
        }
    }
    int lots = a->panelLots;
    if (!AskRowLots(caption, message, lots)) return;
    // The table may have changed while the prompt ran.
    a = RowAccount(nRow);
    // Accepts 1 to 4999 lots; any other number leaves the row as it was. The entered lots hold
    // until the next Allocate.
    if (!a || lots < 1 || lots > 4999 || lots == a->panelLots) return;
    a->panelLots = lots;
    CString text;
    text.Format("%d", lots);
    m_lstAccounts.SetItemText(nRow, COLUMN_LOTS, text);
}

void CMultiAccountOrderPanel::OnListDblClk(NMHDR* pNotify, LRESULT* pResult) {
    const auto* pItem = reinterpret_cast<const NMITEMACTIVATE*>(pNotify);
    // A missing item becomes row -1, for which RowAccount gives null and nothing is asked.
    OverrideRowLots(pItem ? pItem->iItem : -1);
    if (pResult) *pResult = 0;
}

int CMultiAccountOrderPanel::CollectInput(UINT nButton) {
    if (COrderPanel::CollectInput(nButton) != 0) return -1;
    if (m_pAccounts) {
        // Skips every account first, including those not in the list, then clears the mark for
        // checked rows only. Otherwise an account left from an earlier choice could still count as
        // taking part.
        for (int i = 0; i < m_pAccounts->GetSize(); ++i) (*m_pAccounts)[i].panelSkip = 1;
    }
    bool bAny = false;
    for (int row = 0; row < m_lstAccounts.GetItemCount(); ++row) {
        AccountRecord* a = RowAccount(row);
        if (a && m_lstAccounts.GetCheck(row)) {
            a->panelSkip = 0;
            bAny = true;
        }
    }
    // An order for nobody would close the panel and send nothing.
    if (!bAny) return Refuse("未选择下单帐户!", IDC_CUSTOMER);
    const int method = m_cbAccount.GetCurSel();
    if (method >= 0 && method < (int)g_MultiAmounts.size()) g_MultiAmounts[method] = m_nLots;
    return 0;
}

void CMultiAccountOrderPanel::SetInitialFocus() {
    switch (g_OrderFocusField) {
    case 4: GotoDlgCtrl(&m_cbCustomer); break;
    case 5: GotoDlgCtrl(&m_cbAccount); break;
    default: COrderPanel::SetInitialFocus(); break;
    }
}

void CMultiAccountOrderPanel::OnCustomerKillFocus() {
    CString text;
    m_cbCustomer.GetWindowText(text);
    // The text is read when the focus leaves, not at each key, since "1" on the way to "12" would
    // already name a group.
    SelectCustomers(text, false);
}

void CMultiAccountOrderPanel::OnMethodFocus() { SetDlgItemText(IDC_HINT, "1..8: 方式切换"); }

void CMultiAccountOrderPanel::OnCustomerFocus() { SetDlgItemText(IDC_HINT, "0:全部帐户 1..99:分组 帐号尾串:单客户"); }
