/*
 * Runs a keyboard-driven order form that holds one account and one contract at a time. Open picks
 * the side and the account, then ChangeContract loads the contract with its price format and
 * variety, subscribes to it, refreshes the quote, requests the availability and proposes the lots.
 * Typed shorthand leads to the same loading, and Enter in the price field sends the order. The
 * order being built lives in m_Order, while m_pInstrument marks the loaded contract: it must be
 * cleared to make the same contract load again. The bar creates the form hidden and passes quotes
 * and availability on to it.
 */
#include "trading/panels/QuickOrderPanel.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/EditSelection.h"
#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "market/Utilities.h"
#include "platform/afx/App.h"
#include "platform/dialogs/DataExchange.h"
#include "trading/bar/MarginRate.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"

namespace {

enum : UINT {
    IDC_QUICK_CONTRACT = 1036, IDC_QUICK_LOTS = 1037, IDC_QUICK_PRICE = 1038, IDC_QUICK_OPENABLE = 1391,
    IDC_QUICK_CLOSABLE = 1392, IDC_QUICK_ASK = 1401, IDC_QUICK_BID = 1402, IDC_QUICK_UPPER = 1404,
    IDC_QUICK_LOWER = 1405, IDC_QUICK_ASK_VOLUME = 1406, IDC_QUICK_BID_VOLUME = 1407, IDC_QUICK_SIDE = 1420,
    IDC_QUICK_VARIETIES = 1422,
};
constexpr UINT kQuickSubscribe = 266;  // the frame's command that requests the quotes again
constexpr int kQuickTextMax = 19;

bool AllDigits(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isdigit((unsigned char)p[i])) return false;
    return n > 0;
}

// A whole number typed into a field, blanks around it allowed; false for anything else.
bool ParseQuickInteger(const CString& text, int& out) {
    const char* p = text.c_str();
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // Nothing read leaves end at the start. strtol skips leading blanks itself, so only trailing
    // ones need the loop: "12 " passes, "12a" does not.
    if (end == p) return false;
    while (*end == ' ') ++end;
    if (*end) return false;
    out = (int)v;
    return true;
}

bool ParseQuickNumber(const CString& text, double& out) {
    const char* p = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ') ++end;
    if (*end) return false;
    out = v;
    return true;
}

bool IsFuturesMarket(BYTE market) { return market >= '0' && market <= '?'; }

}  // namespace

// Turns the typed text into a contract. Two digits are a month of the keypad's default variety,
// and three put a year digit in front; four to six start with the two-digit number in the variety
// list. With variety 1, "0110" is month 10, "01510" adds year digit 5, and "012510" gives the year
// as 25, of which the 5 is compared. out is written only when a contract is found.
QuickShorthand ResolveQuickShorthand(const char* pszText, CodeItem& out) {
    char t[kQuickTextMax + 1] = {};
    std::snprintf(t, sizeof t, "%s", pszText ? pszText : "");
    const int n = (int)std::strlen(t);
    // 1.
    if (n >= 5 && !std::isdigit((unsigned char)t[0])) {
        CodeItem found {};
        if (FindContractByInstrumentId(&found, t)) {
            found.selector = CODE_EXACT;
            out = found;
            return QUICK_SHORTHAND_FOUND;
        }
    }
    // 2.
    if (n == 0) return QUICK_SHORTHAND_PAGE;
    // 3. Only digits name a variety and a month.
    if (n < 2 || n > 6 || !AllDigits(t, n)) return QUICK_SHORTHAND_NONE;
    BYTE key[4];
    char year = 0;
    if (n <= 3) {
        if (g_KeypadDefaultVariety.key[0] == 0) return QUICK_SHORTHAND_NONE;
        std::memcpy(key, g_KeypadDefaultVariety.key, 4);
        if (n == 3) year = t[0];
    } else {
        const int nn = 10 * (t[0] - '0') + (t[1] - '0');
        // The list is numbered from 1, as OnInitDialog shows it, so 00 and numbers past the end
        // are refused.
        if (nn < 1 || nn > g_FutVarietyList.GetSize()) return QUICK_SHORTHAND_NONE;
        std::memcpy(key, g_FutVarietyList[nn - 1].key, 4);
        if (n == 5) year = t[2];
        else if (n == 6) year = t[3];
    }
    const char* month = t + n - 2;
    // 4.
    for (int i = 0; i < g_FuturesCount && g_FuturesTable; ++i) {
        const InstrumentKey& k = g_FuturesTable[i].key;
        if (k.market != key[0] || std::memcmp(k.code, key + 1, 3) != 0) continue;
        // In the table's code the product letters come first, the year digit is at position 3 and
        // the month at 4 and 5.
        if (k.code[4] != month[0] || k.code[5] != month[1]) continue;
        // With no year typed, the first table entry with that month wins.
        if (year && k.code[3] != year) continue;
        // 5.
        out = CodeItem { k, (int16_t)i, CODE_EXACT };
        return QUICK_SHORTHAND_FOUND;
    }
    return QUICK_SHORTHAND_NONE;
}

// Today's closable lots come first, then all closable ones, then the lots already in the form, and
// the variety's default where those are 0. A sell with 5 long, 2 of them today's, proposes 2. The
// closable counts must be fresh, which is why ChangeContract calls RequestAvailability before
// this.
int ProposeQuickLots(int nSide, const int32_t (&closable)[CLOSE_COUNTS], int nLots, int nDefaultLots) {
    const int32_t today = closable[nSide ? CLOSE_LONG_TODAY : CLOSE_SHORT_TODAY];
    const int32_t all = closable[nSide ? CLOSE_LONG : CLOSE_SHORT];
    if (today > 0) nLots = today;
    else if (all > 0) nLots = all;
    if (nLots == 0) nLots = nDefaultLots;
    return nLots;
}

double QuickCounterPrice(int nSide, const PanelQuote& q) {
    const double price = nSide ? q.bid : q.ask;
    // A side without a price reads 0; the last price stands in for it.
    return price != 0 ? price : q.last;
}

// ---- the panel --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuickOrderPanel, CDialog)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_QUICK_CONTRACT, IDC_QUICK_PRICE, &CQuickOrderPanel::OnFieldFocus)
    ON_BN_CLICKED(IDC_QUICK_SIDE, &CQuickOrderPanel::OnSideClick)
    ON_EN_CHANGE(IDC_QUICK_PRICE, &CQuickOrderPanel::OnPriceChange)
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_ACCOUNT_CHANGED, &CQuickOrderPanel::OnAccountChangedMessage)
    ON_MESSAGE(WM_FUNDS_CHANGED, &CQuickOrderPanel::OnFundsChangedMessage)
    ON_MESSAGE(WM_ORDER_ANSWER, &CQuickOrderPanel::OnOrderAnswerMessage)
END_MESSAGE_MAP()

CQuickOrderPanel::CQuickOrderPanel(CTradeBar* pOwner) : CDialog(1107, pOwner), m_pOwner(pOwner) {
    // -1 makes Account() return null until Open has picked an account.
    m_Order.nAccount = -1;
    m_Order.bSpeculation = 1;
}

void CQuickOrderPanel::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QUICK_VARIETIES, m_lstVarieties);
    DDX_Control(pDX, IDC_QUICK_SIDE, m_btnSide);
    DDX_Control(pDX, IDC_QUICK_CONTRACT, m_edContract);
    DDX_Control(pDX, IDC_QUICK_LOTS, m_edLots);
    DDX_Control(pDX, IDC_QUICK_PRICE, m_edPrice);
}

BOOL CQuickOrderPanel::OnInitDialog() {
    CDialog::OnInitDialog();
    m_hPriceEdit = m_edPrice.GetSafeHwnd();
    m_hContractEdit = m_edContract.GetSafeHwnd();
    m_lstVarieties.SetExtendedStyle(m_lstVarieties.GetExtendedStyle() | LVS_EX_FLATSB | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < 6; ++c) m_lstVarieties.InsertColumn(c, "", LVCFMT_LEFT, c % 2 ? 50 : 30);
    // Three varieties a row: the number the shorthand takes and the product letters.
    for (int i = 0; i < g_FutVarietyList.GetSize(); ++i) {
        const FutVarityRecord& v = g_FutVarietyList[i];
        char number[12], letters[3] = {};
        std::snprintf(number, sizeof number, "%02d", i + 1);
        std::memcpy(letters, v.letters, 2);
        // The fifth variety, i = 4, lands in row 1, column 2, with its letters in column 3; the
        // row itself exists because i = 3 filled column 0 and inserted it.
        const int row = i / 3, column = (i % 3) * 2;
        if (column == 0) m_lstVarieties.InsertItem(row, number);
        else m_lstVarieties.SetItemText(row, column, number);
        m_lstVarieties.SetItemText(row, column + 1, letters);
    }
    ShowSide();
    return TRUE;
}

AccountRecord* CQuickOrderPanel::Account() const {
    if (!m_pOwner || m_Order.nAccount < 0) return nullptr;
    // By its key: accounts may have come and gone since the panel opened.
    WORD nSlot = (WORD)m_Order.nAccount;
    const int i = m_pOwner->FindAccount(nSlot, AccountWordKey(m_Order.nAccountWord));
    return i >= 0 ? &m_pOwner->m_arAccounts[i] : nullptr;
}

void CQuickOrderPanel::ShowSide() {
    if (!m_btnSide.GetSafeHwnd()) return;
    m_btnSide.SetWindowText(m_Order.nSide ? "卖出委托" : "买入委托");
    m_btnSide.SetColors(RGB(0, 0, 0), m_Order.nSide ? RGB(160, 192, 255) : RGB(255, 128, 128), 0);
}

// Prepares the form for a side and an account, returning 0 when no account fits. A given account
// word must still be found; without one the bar's current account serves, or the first if that
// index is out of range. The side is stored before these checks, so it changes even when 0 comes
// back.
int CQuickOrderPanel::Open(int nSide, const DWORD* pAccountWord) {
    // 1.
    m_Order.nSide = nSide ? 1 : 0;
    if (!m_pOwner || m_pOwner->m_arAccounts.GetSize() == 0) return 0;
    // 2.
    int nAccount;
    if (pAccountWord) {
        nAccount = m_pOwner->FindAccountQuiet(m_pOwner->m_arAccounts.GetSize(), *pAccountWord);
        if (nAccount < 0) return 0;
    } else {
        nAccount = m_pOwner->CurrentAccountIndex();
        if (nAccount < 0 || nAccount >= m_pOwner->m_arAccounts.GetSize()) nAccount = 0;
    }
    const AccountRecord& account = m_pOwner->m_arAccounts[nAccount];
    m_Order.nAccount = (int16_t)nAccount;
    m_Order.nAccountWord = MakeAccountWord((WORD)nAccount, (WORD)account.accountKey);
    std::memcpy(m_Order.szAccountId, account.accountId, sizeof account.accountId);
    // 3.
    if (!m_Order.code.key.market) {
        CBasePageView* pView = ActivePageView();
        const CodeItem* pCode = pView ? pView->GetCurrentCode() : nullptr;
        // The page's contract is taken only by a form that has none yet, and only if the account
        // has a trading code for its market.
        if (pCode && account.HasTradingCode(pCode->key.market)) m_Order.code = *pCode;
    }
    // 4.
    ShowSide();
    // 5.
    m_pInstrument = nullptr;
    ChangeContract();
    GotoDlgCtrl(&m_edContract);
    m_edContract.SetSel(0, -1);
    return 1;
}

PanelQuote CQuickOrderPanel::ReadQuote() const {
    PanelQuote q;
    const CodeItem& c = m_Order.code;
    // Without a loaded instrument, for a stock, or outside the futures table, the quote stays at
    // zeros.
    if (!m_pInstrument || IsStockKey(&c.key) || !g_FuturesQuotes || c.index < 0 || c.index >= g_FuturesCount) return q;
    const int32_t* word = g_FuturesQuotes[c.index].word;
    const double d = m_nPriceDivisor;
    q.last = word[QUOTE_LAST_PRICE] / d;
    q.bid = word[QUOTE_BID_PRICE] / d;
    q.ask = word[QUOTE_ASK_PRICE] / d;
    q.upper = word[QUOTE_UPPER_LIMIT] / d;
    q.lower = word[QUOTE_LOWER_LIMIT] / d;
    return q;
}

void CQuickOrderPanel::ShowPriceIn(UINT nId, double dValue) {
    char text[64] = {};
    if (m_Order.nDecimals) FormatAmountText(dValue, m_Order.nDecimals, text, 1);
    else FormatWholeText(dValue, text, sizeof text);
    // Setting the text raises EN_CHANGE at once, and without this flag OnPriceChange would take
    // the panel's own price for a typed one.
    m_bShowingPrice = 1;
    SetDlgItemText(nId, text);
    m_bShowingPrice = 0;
}

void CQuickOrderPanel::OnPriceChange() {
    if (m_bShowingPrice) return;
    CString text;
    GetDlgItemText(IDC_QUICK_PRICE, text);
    text.Trim();
    // An emptied field counts as not typed, which lets the next RefreshQuote fill it again.
    m_bPriceTyped = text.IsEmpty() ? 0 : 1;
}

// Loads the contract in m_Order.code into the form. The divisor must be set before the quote is
// read, and the closable lots before the proposal, hence the order of the steps. A contract that
// cannot be resolved or is already loaded leaves the form as it is.
void CQuickOrderPanel::ChangeContract() {
    // 1.
    CodeItem code = m_Order.code;
    if (code.selector != CODE_EXACT && !ResolveContinuousContract(&code)) return;
    code.selector = CODE_EXACT;
    InstrumentRecord* pInstrument = code.key.market ? FindInstrument(&code, false) : nullptr;
    if (!pInstrument || pInstrument == m_pInstrument) return;
    m_Order.code = code;
    m_pInstrument = pInstrument;
    // The ratio belonged to the previous contract; 0 makes RequestAvailability ask for the new
    // one.
    m_dMarginRatio = 0;
    // Lets the next RefreshQuote pass the check that protects a typed price.
    m_bFirstRefresh = 1;
    // 2.
    pFutVarity = nullptr;
    m_Order.nDecimals = 3;
    const FuturesContractRecord* pContract = nullptr;
    if (!IsStockKey(&code.key) && g_FuturesContracts && code.index >= 0 && code.index < g_FuturesCount) {
        pContract = &g_FuturesContracts[code.index];
        m_Order.nDecimals = pContract->decimals;
        if (const FutVarityRecord* pVariety = GetTradeVariety(pContract)) {
            // pFutVarity points at the panel's own copy, so it stays valid whatever happens to the
            // record it came from.
            m_Varity = *pVariety;
            pFutVarity = &m_Varity;
        }
    }
    m_nPriceDivisor = GetPriceDivisor(m_Order.nDecimals);
    if (m_nPriceDivisor <= 0) m_nPriceDivisor = 1;
    m_Order.szInstrumentId[0] = 0;
    if (pContract) GetExchangeInstrumentId(pInstrument, code.index, m_Order.szInstrumentId);
    if (!m_Order.szInstrumentId[0]) TrimRightCopy(m_Order.szInstrumentId, code.key.code, 6);
    SetDlgItemText(IDC_QUICK_CONTRACT, m_Order.szInstrumentId);
    // 3.
    if (AddSubscribedContract(&m_Order.code) > 0) {
        if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_FRAME_COMMAND, kQuickSubscribe, 0);
    }
    // 4.
    if (pFutVarity) RefreshQuote();
    RequestAvailability();
    // 5.
    m_Order.nLots = ProposeQuickLots(m_Order.nSide, m_Order.nClosable, m_Order.nLots, pFutVarity ? pFutVarity->defaultLots : 0);
    SetDlgItemInt(IDC_QUICK_LOTS, (UINT)m_Order.nLots, TRUE);
}

void CQuickOrderPanel::RefreshQuote() {
    // 1.
    if (!m_pInstrument || !m_hWnd) return;
    const PanelQuote q = ReadQuote();
    m_dBid = q.bid;
    m_dAsk = q.ask;
    // 2.
    ShowPriceIn(IDC_QUICK_ASK, q.ask);
    ShowPriceIn(IDC_QUICK_BID, q.bid);
    const CodeItem& c = m_Order.code;
    const int32_t* word = (!IsStockKey(&c.key) && g_FuturesQuotes && c.index >= 0 && c.index < g_FuturesCount)
                              ? g_FuturesQuotes[c.index].word
                              : nullptr;
    SetDlgItemInt(IDC_QUICK_ASK_VOLUME, word ? (UINT)word[QUOTE_ASK_VOLUME] : 0, TRUE);
    SetDlgItemInt(IDC_QUICK_BID_VOLUME, word ? (UINT)word[QUOTE_BID_VOLUME] : 0, TRUE);
    char text[64] = {};
    FormatRatioText(word ? word[QUOTE_UPPER_LIMIT] : 0, m_nPriceDivisor, m_Order.nDecimals, text);
    SetDlgItemText(IDC_QUICK_UPPER, text);
    FormatRatioText(word ? word[QUOTE_LOWER_LIMIT] : 0, m_nPriceDivisor, m_Order.nDecimals, text);
    SetDlgItemText(IDC_QUICK_LOWER, text);
    // 3. A price the user typed stays; an emptied field follows the counter side again.
    CString shown;
    GetDlgItemText(IDC_QUICK_PRICE, shown);
    shown.Trim();
    // The bid, ask, volumes and limits above are already refreshed, so a typed price holds back
    // nothing but the price field.
    if (!m_bFirstRefresh && m_bPriceTyped && !shown.IsEmpty()) return;
    m_bFirstRefresh = 0;
    m_bPriceTyped = 0;
    const double price = QuickCounterPrice(m_Order.nSide, q);
    // An unchanged price is not written again, which leaves the caret and selection alone; an
    // empty field is filled even so.
    if (price != m_Order.dPrice || shown.IsEmpty()) {
        m_Order.dPrice = price;
        ShowPriceIn(IDC_QUICK_PRICE, price);
    }
}

void CQuickOrderPanel::RequestAvailability() {
    AccountRecord* pAccount = Account();
    if (!m_pInstrument || !pAccount) return;
    m_nOpenableLots = -1;
    // A CTP account skips the request once its ratio is above 0; other accounts go through it on
    // each call.
    if (m_dMarginRatio <= 0 || !pAccount->IsCtp())
        RequestMarginRate(*pAccount, m_Order.code, m_Order.bSpeculation, m_Order.szInstrumentId, m_dMarginRatio, m_pOwner, 0);
    std::memset(m_Order.nClosable, 0, sizeof m_Order.nClosable);
    m_pOwner->GetClosablePosition(*pAccount, m_Order.code, m_Order.nClosable[CLOSE_LONG], m_Order.nClosable[CLOSE_SHORT],
                                  m_Order.nClosable[CLOSE_LONG_TODAY], m_Order.nClosable[CLOSE_SHORT_TODAY], nullptr);
    ShowAvailability(1);
}

// Mode 0 shows m_nOpenableLots as it stands, other modes work it out again, and mode 2 first
// rereads the margin ratio from the account's table. The closable text is rebuilt from the stored
// counts in each case. Openable lots below 0 mean no figure and hide their field.
void CQuickOrderPanel::ShowAvailability(int nMode) {
    if (!m_pInstrument || !m_hWnd) return;
    const int side = m_Order.nSide;
    const CString text = ClosableText(m_Order.nClosable[side ? CLOSE_LONG : CLOSE_SHORT],
                                      m_Order.nClosable[side ? CLOSE_LONG_TODAY : CLOSE_SHORT_TODAY], m_Order.code.key.market);
    SetDlgItemText(IDC_QUICK_CLOSABLE, text);
    if (CWnd* p = GetDlgItem(IDC_QUICK_CLOSABLE)) p->ShowWindow(text.IsEmpty() ? SW_HIDE : SW_SHOW);
    if (nMode != 0) {
        m_nOpenableLots = -1;
        if (AccountRecord* pAccount = Account()) {
            // Funds and ratios change on the CTP threads: read them under the accounts' lock.
            CSingleLock lock(&m_pOwner->m_mtxAccounts, TRUE);
            if (nMode == 2) {
                if (const MarginRatioEntry* pEntry = FindRatioEntry(pAccount->pMarginRatios.get(), m_Order.code.key))
                    m_dMarginRatio = pEntry->ratio;
            }
            const CodeItem& c = m_Order.code;
            if (m_dMarginRatio > 0 && pFutVarity && !IsStockKey(&c.key) && g_FuturesQuotes && c.index >= 0 && c.index < g_FuturesCount) {
                const FuturesQuote& quote = g_FuturesQuotes[c.index];
                // The high prices a lot, with the upper limit standing in until there is one. A
                // ratio of 0.12, a high of 4000 and a multiplier of 10 make 4800 a lot, so 30000
                // available opens 6.
                const int32_t high = quote.word[QUOTE_HIGH] > 0 ? quote.word[QUOTE_HIGH] : quote.word[QUOTE_UPPER_LIMIT];
                m_nOpenableLots = OpenableLots(m_dMarginRatio, (double)high / m_nPriceDivisor, pFutVarity->multiplier,
                                               pAccount->funds.available);
            }
        }
    }
    if (m_nOpenableLots >= 0) {
        CString openable;
        openable.Format("可开手数:%d", m_nOpenableLots);
        SetDlgItemText(IDC_QUICK_OPENABLE, openable);
    }
    if (CWnd* p = GetDlgItem(IDC_QUICK_OPENABLE)) p->ShowWindow(m_nOpenableLots >= 0 ? SW_SHOW : SW_HIDE);
}

void CQuickOrderPanel::TakeContract(const CodeItem& code, bool bAgain) {
    // 6.
    m_Order.code = code;
    ChangeContract();
    if (bAgain) {
        // With the pointer cleared the second call loads even a contract already held, so retyping
        // it renews its ratio, quote and availability.
        m_pInstrument = nullptr;
        ChangeContract();
    }
    GotoDlgCtrl(&m_edLots);
    m_edLots.SetSel(0, -1);
}

void CQuickOrderPanel::TakeShorthand() {
    CString text;
    GetDlgItemText(IDC_QUICK_CONTRACT, text);
    text.Trim();
    CodeItem code {};
    switch (ResolveQuickShorthand(text.Left(kQuickTextMax).c_str(), code)) {
    case QUICK_SHORTHAND_NONE: return;
    case QUICK_SHORTHAND_FOUND: TakeContract(code, true); return;
    case QUICK_SHORTHAND_PAGE: break;
    }
    CBasePageView* pView = ActivePageView();
    const CodeItem* pCode = pView ? pView->GetCurrentCode() : nullptr;
    if (!pCode || !IsFuturesMarket(pCode->key.market)) return;
    // ChangeContract returns early for the contract already held, which would leave the field
    // empty, so its id is put back here.
    if (m_pInstrument && std::memcmp(&pCode->key, &m_Order.code.key, sizeof(InstrumentKey)) == 0)
        SetDlgItemText(IDC_QUICK_CONTRACT, m_Order.szInstrumentId);
    TakeContract(*pCode, false);
}

// Sends what stands in the fields. Neither number reaches m_Order until both have parsed, and a
// refused field gets the focus with its text selected. Afterwards the focus returns to the
// contract for the next order, and the availability is requested anew.
void CQuickOrderPanel::SendOrder() {
    CString priceText, lotsText;
    GetDlgItemText(IDC_QUICK_PRICE, priceText);
    GetDlgItemText(IDC_QUICK_LOTS, lotsText);
    int nLots = 0;
    // A text that is not a number is refused, never read as 0.
    if (!ParseQuickInteger(lotsText.Left(kQuickTextMax), nLots) || nLots < 1) {
        GotoDlgCtrl(&m_edLots);
        m_edLots.SetSel(0, -1);
        return;
    }
    double price = 0;
    if (!ParseQuickNumber(priceText.Left(kQuickTextMax), price)) {
        GotoDlgCtrl(&m_edPrice);
        m_edPrice.SetSel(0, -1);
        return;
    }
    m_Order.nLots = nLots;
    m_Order.dPrice = price;
    if (m_pOwner) m_pOwner->SendQuickPanelOrder(m_Order);
    GotoDlgCtrl(&m_edContract);
    m_edContract.SetSel(0, -1);
    RequestAvailability();
}

void CQuickOrderPanel::BackToFunctionPanel() {
    if (!IsWindowVisible() || !m_pOwner || !m_pOwner->m_pSidePanel || !m_pOwner->m_pSidePanel->GetSafeHwnd()) return;
    m_pOwner->m_pSidePanel->ShowWindow(SW_SHOW);
    ShowWindow(SW_HIDE);
    m_pOwner->m_nFocusMode = 2;
    m_pOwner->m_pSidePanel->SetFocus();
}

// Handles the form's keys before the dialog does. Returning TRUE keeps Enter and Escape from their
// default dialog action and '*' and '/' from being typed as characters; the key-up of a handled
// key is swallowed as well.
BOOL CQuickOrderPanel::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP) return CDialog::PreTranslateMessage(pMsg);
    const UINT key = (UINT)pMsg->wParam;
    const bool bDown = pMsg->message == WM_KEYDOWN;
    switch (key) {
    case VK_RETURN:
        // A held Enter's repeats would walk on to the price and send the order once per repeat.
        if (bDown && !(HIWORD(pMsg->lParam) & KF_REPEAT)) {
            // After a contract is found, TakeContract moves the focus to the lots itself; text
            // that names no contract keeps the focus where it is.
            if (pMsg->hwnd == m_hPriceEdit) SendOrder();
            else if (pMsg->hwnd == m_hContractEdit) TakeShorthand();
            else NextDlgCtrl();
        }
        return TRUE;
    case VK_DOWN:
        if (bDown) NextDlgCtrl();
        return TRUE;
    case VK_UP:
        if (bDown) PrevDlgCtrl();
        return TRUE;
    case VK_ESCAPE:
    case VK_DIVIDE:
    case VK_OEM_2:
        if (bDown) BackToFunctionPanel();
        return TRUE;
    case VK_MULTIPLY:
        // The keypad's '*' rubs out like Backspace.
        if (bDown) {
            CWnd* pFocus = CWnd::GetFocus();
            for (CEdit* pEdit : { &m_edContract, &m_edLots, &m_edPrice }) {
                if (pFocus != pEdit) continue;
                int nStart = 0, nEnd = 0;
                pEdit->GetSel(nStart, nEnd);
                // With no selection, the character before the caret is selected first; at the
                // start of the text there is none, so ReplaceSel removes nothing.
                if (nStart == nEnd && nStart > 0) pEdit->SetSel(nStart - 1, nEnd);
                pEdit->ReplaceSel("");
            }
        }
        return TRUE;
    default: break;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CQuickOrderPanel::OnFieldFocus(UINT nId) {
    if (nId == IDC_QUICK_PRICE) SelectEditTail(nullptr, g_PriceEditDigits, &m_edPrice, m_Order.nDecimals);
    else if (CEdit* pEdit = nId == IDC_QUICK_CONTRACT ? &m_edContract : &m_edLots) pEdit->SetSel(0, -1);
    if (m_pOwner) m_pOwner->MarkActive();
}

// The click marks the bar active; the side itself is set in Open and does not change here.
void CQuickOrderPanel::OnSideClick() {
    if (m_pOwner) m_pOwner->MarkActive();
}

void CQuickOrderPanel::OnLButtonDown(UINT nFlags, CPoint point) {
    if (IsWindowVisible() && m_pOwner) {
        m_pOwner->m_nFocusMode = 3;
        m_pOwner->RestoreFocus();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

LRESULT CQuickOrderPanel::OnAccountChangedMessage(WPARAM, LPARAM) {
    if (IsWindowVisible() && m_pInstrument) RequestAvailability();
    return 0;
}

// Only the key in the word is compared, since an account's slot may have changed. The lots are
// then worked out from the new funds and the ratio in hand, without another request.
LRESULT CQuickOrderPanel::OnFundsChangedMessage(WPARAM wParam, LPARAM) {
    const AccountRecord* pAccount = Account();
    if (!IsWindowVisible() || !m_pInstrument || !pAccount || (WORD)pAccount->accountKey != AccountWordKey((DWORD)wParam)) return 0;
    ShowAvailability(1);
    return 0;
}

LRESULT CQuickOrderPanel::OnOrderAnswerMessage(WPARAM wParam, LPARAM lParam) {
    const AccountRecord* pAccount = Account();
    if (!m_pInstrument || !pAccount || (WORD)pAccount->accountKey != AccountWordKey((DWORD)wParam)) return 0;
    // The low word names the contract, so a late answer for an earlier one is dropped.
    if ((int16_t)LOWORD((DWORD)lParam) != m_Order.code.index) return 0;
    // The high word is read as signed: 0x0005 gives 5 lots, 0xFFFF gives -1, which hides the
    // field. Mode 0 then shows this figure instead of computing another.
    m_nOpenableLots = (int16_t)HIWORD((DWORD)lParam);
    ShowAvailability(0);
    return 0;
}

// ---- the bar's side of the panel --------------------------------------------------------------

CWnd* CTradeBar::CreateQuickPanel() {
    auto* pPanel = new CQuickOrderPanel(this);
    if (!pPanel->Create(1107, this)) {
        delete pPanel;
        return nullptr;
    }
    pPanel->ShowWindow(SW_HIDE);
    return pPanel;
}

void CTradeBar::OpenQuickPanel(int nSide) {
    if (m_pQuickPanel && m_pQuickPanel->GetSafeHwnd()) static_cast<CQuickOrderPanel*>(m_pQuickPanel)->Open(nSide, nullptr);
}

void CTradeBar::RefreshQuickPanelQuote() {
    // Quotes skip a hidden form, while ShowQuickPanelAvailability below also updates one that is
    // hidden.
    if (m_pQuickPanel && m_pQuickPanel->GetSafeHwnd() && m_pQuickPanel->IsWindowVisible())
        static_cast<CQuickOrderPanel*>(m_pQuickPanel)->RefreshQuote();
}

void CTradeBar::ShowQuickPanelAvailability(BYTE nMode) {
    if (m_pQuickPanel && m_pQuickPanel->GetSafeHwnd()) static_cast<CQuickOrderPanel*>(m_pQuickPanel)->ShowAvailability(nMode);
}
