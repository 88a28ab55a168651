/*
 * Runs the order entry panel: it resolves a contract to its records, fills the controls, follows
 * the quote, and reads the controls back into order fields when an order button is pressed.
 * ResolveContract sets the decimals, divisor and tick behind the price display and stepping, so it
 * runs in the constructor and again in ChangeContract before prices are shown. OnInitDialog
 * carries members into controls, CollectInput carries them back, and a return of 0 lets
 * OnOrderButton pass on to the base class's OnOK. RequestAvailability and the account messages
 * refresh the closable and openable counts, which ShowAvailability displays. While OnInitDialog
 * loads an existing record m_nModifyMarker is 2, so the shared handlers keep its stored prices.
 */
#include "trading/panels/OrderPanel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/CodeLookupPopup.h"
#include "framework/EditSelection.h"
#include "framework/RichTextViewer.h"
#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "market/Utilities.h"
#include "platform/afx/App.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/MarginRate.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/panels/RiskDisclosure.h"

// Remembers the spread panel's link choice between panels: the destructor writes it and
// OnInitDialog reads it. It is kept apart from g_TaBidAsk2WtPrice because the two lists differ in
// length and meaning.
BYTE g_SpreadPriceLink = 0;

namespace {

// Several ids are computed from others, so renumbering one breaks its partners. A condition box's
// edit is box - 93 and its spin box + 243: the stop loss box 1133 gives edit 1040 and spin 1376. A
// spin's offset from IDC_SPIN_FIRST is its step kind, and for kinds 4 to 8 the edit is 1034 +
// kind. The message map and the focus handler also rely on consecutive runs.
enum : UINT {
    IDC_ACCOUNT = 1027, IDC_SIDE = 1028, IDC_OFFSET = 1029, IDC_TRIGGER_DIRECTION = 1030, IDC_PRICE_LINK = 1032,
    IDC_ORDER_KIND = 1033, IDC_CONTRACT = 1036, IDC_LOTS = 1037, IDC_PRICE = 1038, IDC_TRIGGER_PRICE = 1039,
    IDC_STOP_LOSS = 1040, IDC_TAKE_PROFIT = 1041, IDC_TRAILING = 1042, IDC_SEND = 1044, IDC_REVERSE = 1045,
    IDC_PARK = 1046, IDC_CANCEL = 2, IDC_LOTS_5 = 1010, IDC_LOTS_20 = 1012, IDC_LOTS_50 = 1015,
    IDC_TRIGGER = 1132, IDC_STOP_LOSS_BOX = 1133, IDC_TAKE_PROFIT_BOX = 1134, IDC_TRAILING_BOX = 1135,
    IDC_HEDGE = 1348, IDC_TRIGGER_LABEL = 1388, IDC_TRAILING_LABEL = 1385, IDC_HINT = 1390,
    IDC_OPENABLE = 1391, IDC_CLOSABLE = 1392, IDC_ASK = 1401, IDC_BID = 1402, IDC_UPPER = 1404,
    IDC_LOWER = 1405, IDC_ASK_VOLUME = 1406, IDC_BID_VOLUME = 1407, IDC_SPIN_FIRST = 1370, IDC_SPIN_LAST = 1378,
};
constexpr UINT kQuoteTexts[] = { 1437, 1438, 1439, 1440, IDC_ASK, IDC_BID, IDC_ASK_VOLUME, IDC_BID_VOLUME, IDC_UPPER, IDC_LOWER };
constexpr UINT kLotSpins[] = { 1371, 1372, 1373 };

// Trade option bytes the panel reads.
enum {
    OPTION_SIMPLE_FORM = 7, OPTION_LINKED_STOP = 10, OPTION_HIDE_LOT_BUTTONS = 16, OPTION_HIDE_ORDER_KIND = 23,
    OPTION_HIDE_PRICE_LINK = 24, OPTION_HIDE_QUOTE = 25,
};
constexpr int kSimpleFormShrink = 126;  // pixels the single-account panel loses without its rows
// Used by OnConditionCheck when the variety gives no stop ticks: with a tick of 0.2 the proposed
// price lies 20 * 0.2 = 4 away.
constexpr int kDefaultStopTicks = 20;
constexpr UINT kMainFrameSubscribe = 266;  // the frame's command that requests the quotes again
constexpr UINT kFuturesScope = 33204;      // "中国期货"

// The position in this list is the stored m_nSide, 0 buy and 1 sell.
const char* const kSideItems[] = { "买", "　卖" };
// The position is stored directly as m_nOffset, so the order must stay that of OFFSET_OPEN,
// OFFSET_CLOSE and OFFSET_CLOSE_TODAY.
const char* const kOffsetItems[] = { "开仓", "　平仓", "　平今仓" };
const char* const kOrderKindItems[] = { "普通", "FAK", "FOK", "GIS", "TAS" };
const char* const kPriceLinkItems[] = { "不联动", "对价联动", "挂价联动", "最新价联动", "对价超价", "挂价超价" };
// The spread panel's boxes: direction, leg combination and the link of the trigger spread.
const char* const kSpreadSideItems[] = { "买 - 卖", "卖 - 买" };
const char* const kSpreadOffsetItems[] = { "开 - 开", "平 - 平", "平今 - 平今", "平 - 平今", "平今 - 平", "平 - 开", "平今 - 开" };
const char* const kSpreadLinkItems[] = { "不联动", "与行情联动" };
constexpr int kSpreadLinkCount = 2;
constexpr int kSpreadOffsetCount = 7;
// Runs parallel to kOrderKindItems: the box position indexes both, so a kind must be added at the
// same place in each, and CHOICE_TAS must stay the position of TAS.
const BYTE kOrderKindOfChoice[] = { ORDER_KIND_NORMAL, ORDER_KIND_FAK, ORDER_KIND_FOK, ORDER_KIND_GIS, ORDER_KIND_TAS };
enum { CHOICE_TAS = 4 };

bool TradeOption(int n) { return g_TradeBaseOptions[n] != 0; }

void FillCombo(CComboBox& box, const char* const* items, int count) {
    box.ResetContent();
    for (int i = 0; i < count; ++i) box.AddString(items[i]);
}

// A number typed into a price field: blanks around it allowed, nothing else.
bool ParseNumber(const CString& text, double& out) {
    const char* p = text;
    while (*p == ' ') ++p;
    if (!*p) {
        out = 0;
        return true;  // an empty field is a market order, as "0" is
    }
    char* end = nullptr;
    out = std::strtod(p, &end);
    while (end && *end == ' ') ++end;
    // The text is good only if strtod stopped at its end: "12.5 " passes, "12.5a" stops at the a
    // and fails. The finite test refuses "inf", "nan" and values too large for a double, which
    // strtod itself accepts. On failure out may still hold a partial number, so callers must look
    // at the result first.
    return end && !*end && std::isfinite(out);
}

}  // namespace

// A range entry catches each id between its two ends. A new control numbered inside such a range
// reaches the shared handler, and OnLotButton, for one, treats an id it does not know as the 50
// lots button.
BEGIN_MESSAGE_MAP(COrderPanel, CFloatingPanel)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SEND, IDC_PARK, &COrderPanel::OnOrderButton)
    ON_CBN_SELCHANGE(IDC_ACCOUNT, &COrderPanel::OnAccountSelect)
    ON_CBN_SELCHANGE(IDC_SIDE, &COrderPanel::OnSideChange)
    ON_CBN_SELCHANGE(IDC_OFFSET, &COrderPanel::ApplyOffset)
    ON_CBN_KILLFOCUS(IDC_OFFSET, &COrderPanel::OnOffsetKillFocus)
    ON_CBN_SELCHANGE(IDC_ORDER_KIND, &COrderPanel::OnOrderKindChange)
    ON_CBN_SELCHANGE(IDC_PRICE_LINK, &COrderPanel::OnPriceLinkChange)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TRIGGER, IDC_TRAILING_BOX, &COrderPanel::OnConditionBox)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOTS_5, IDC_LOTS_50, &COrderPanel::OnLotButton)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_SPIN_FIRST, IDC_SPIN_LAST, &COrderPanel::OnSpin)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_CONTRACT, IDC_TRAILING, &COrderPanel::OnFieldFocus)
    ON_CONTROL_RANGE(CBN_SETFOCUS, IDC_SIDE, IDC_TRIGGER_DIRECTION, &COrderPanel::OnFieldFocus)
    ON_CONTROL_RANGE(STN_CLICKED, IDC_ASK, IDC_LOWER, &COrderPanel::OnQuoteClick)
    ON_STN_CLICKED(IDC_OPENABLE, &COrderPanel::OnOpenableClick)
    ON_STN_CLICKED(IDC_CLOSABLE, &COrderPanel::OnClosableClick)
    ON_EN_KILLFOCUS(IDC_CONTRACT, &COrderPanel::OnContractKillFocus)
    ON_COMMAND(LOOKUP_PICK_CMD, &COrderPanel::OnContractPicked)
    ON_MESSAGE(WM_FRAME_NOTICE, &COrderPanel::OnPopupNotice)
    ON_MESSAGE(WM_ACCOUNT_CHANGED, &COrderPanel::OnAccountChangedMessage)
    ON_MESSAGE(WM_FUNDS_CHANGED, &COrderPanel::OnFundsChangedMessage)
    ON_MESSAGE(WM_ORDER_ANSWER, &COrderPanel::OnOrderAnswerMessage)
END_MESSAGE_MAP()

COrderPanel::COrderPanel(CArray<AccountRecord>* pAccounts, const CodeItem* pCode, UINT nDialogId, BYTE nMode,
                         const DWORD* pPreferredAccount, CTradeBar* pOwner)
    : CFloatingPanel(ORDER_PANEL_ID, nDialogId, pOwner), m_pAccounts(pAccounts),
      m_pPreferredAccount(pPreferredAccount), m_pOwner(pOwner), m_nMode(nMode) {
    m_nPreferredScope = kFuturesScope;
    m_bShowPopup = 0;
    // Slot 2 is for spreads, whatever the other mode bits; otherwise the 0x80 bit chooses slot 1.
    m_nPosSlot = nMode == ORDER_PANEL_SPREAD ? 2 : (nMode & 0x80) ? 1 : 0;
    if (nMode & 0x01) m_nOptions |= PANEL_STAYS_OPEN;
    if (pCode) m_Contract = *pCode;
    // Done before the window exists, so OnInitDialog can already test m_pInstrument and
    // pFutVarity.
    ResolveContract();
}

COrderPanel::~COrderPanel() {
    HideRiskDisclosure();
    // A modifying panel starts with its link forced to 不联动, so saving it here would wipe out the
    // choice remembered from ordinary orders.
    if (IsModifying()) return;
    if (IsSpread()) g_SpreadPriceLink = m_nPriceLink;
    else g_TaBidAsk2WtPrice = m_nPriceLink;
}

// Looks up m_Contract and derives the price scale from what it finds. On failure it returns false
// with the three record pointers null and the decimals 0, while divisor, tick and exchange slot
// keep their former values; callers must therefore test the result or m_pInstrument.
bool COrderPanel::ResolveContract() {
    // 1.
    m_Contract.selector = CODE_EXACT;
    m_pInstrument = m_Contract.key.market ? FindInstrument(&m_Contract, false) : nullptr;
    m_pContract = nullptr;
    pFutVarity = nullptr;
    m_nDecimals = 0;
    if (!m_pInstrument) return false;
    // A stock gets neither contract nor variety, so a null pFutVarity later means that there is no
    // multiplier and there are no stop ticks to use.
    if (IsStockKey(&m_Contract.key)) {
        // 2.
        m_nDecimals = 3;
    } else if (m_Contract.index >= 0 && m_Contract.index < g_FuturesCount && g_FuturesContracts) {
        // 3.
        m_pContract = &g_FuturesContracts[m_Contract.index];
        m_nDecimals = m_pContract->decimals;
        if (const FutVarityRecord* pVarity = GetTradeVariety(m_pContract)) {
            // The variety record is copied and pFutVarity points into this object, whereas
            // m_pContract points straight into the global contract table.
            m_Varity = *pVarity;
            pFutVarity = &m_Varity;
        }
    }
    // 4.
    m_nPriceDivisor = GetPriceDivisor(m_nDecimals);
    // ReadQuote divides by this number and the tick below is derived from it, so it must be at
    // least 1.
    if (m_nPriceDivisor <= 0) m_nPriceDivisor = 1;
    // Without a variety the tick is the smallest step the divisor can show: a divisor of 1000
    // gives 0.001.
    m_dTick = pFutVarity ? pFutVarity->priceTick : 1.0 / m_nPriceDivisor;
    const BYTE slot = ExchangeSlotOfMarket(m_Contract.key.market);
    // Keeps the slot within 0..5, the range in which g_FakFlags is indexed.
    m_nExchangeSlot = slot > 5 ? 0 : slot;
    return true;
}

// Returns the record of the chosen account, or null if there is none, which callers have to check.
// With an owning bar the account is looked up by index and key together, and the position found is
// used rather than the stored index. The multi-account panel, or a panel without an owner, uses
// the index alone after a bounds check. The pointer leads into the account array, so it must not
// be kept across a change of that array.
AccountRecord* COrderPanel::ChosenAccount() const {
    if (!m_pAccounts || m_nAccountIndex < 0) return nullptr;
    if (IsMulti() || !m_pOwner) return m_nAccountIndex < m_pAccounts->GetSize() ? &(*m_pAccounts)[m_nAccountIndex] : nullptr;
    WORD nSlot = (WORD)m_nAccountIndex;
    const int i = m_pOwner->FindAccount(nSlot, m_nAccountKey);
    return i >= 0 ? &(*m_pAccounts)[i] : nullptr;
}

// Index and key must be taken together, because ChosenAccount searches by the pair. With nothing
// selected the index is -1 and ChosenAccount then yields null.
void COrderPanel::TakeAccountChoice() {
    m_nAccountIndex = (int16_t)m_cbAccount.GetCurSel();
    m_nAccountKey = m_nAccountIndex >= 0 ? AccountWordKey((DWORD)m_cbAccount.GetItemData(m_nAccountIndex)) : 0;
}

void COrderPanel::DoDataExchange(CDataExchange* pDX) {
    CFloatingPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REVERSE, m_btnReverse);
    DDX_Control(pDX, IDC_SEND, m_btnSend);
    DDX_Control(pDX, IDC_ACCOUNT, m_cbAccount);
    DDX_Control(pDX, IDC_SIDE, m_cbSide);
    DDX_Control(pDX, IDC_OFFSET, m_cbOffset);
    DDX_Control(pDX, IDC_PRICE_LINK, m_cbPriceLink);
}

// The order of the steps matters: lists are filled before selections are made, the closable counts
// are read before the lots rule uses them, and ApplyOffset runs before the condition boxes are
// ticked. The multi-account panel skips the account box, the availability request and the initial
// focus here.
BOOL COrderPanel::OnInitDialog() {
    // 1.
    CFloatingPanel::OnInitDialog();
    std::memset(m_nClosable, 0, sizeof m_nClosable);
    // -1 stands for unknown and hides the openable text; 0 is a real count and is shown.
    m_nOpenableLots = -1;
    if (m_pCodePopup) m_pCodePopup->m_bNotifyOnEsc = 1;
    m_bFirstRefresh = 1;
    // Until it is cleared in step 14, the marker makes OnConditionCheck show the record's own stop
    // prices instead of computing new ones, keeps the focus still, and stops ApplyOffset from
    // unticking the stops.
    if (m_nModifiedIndex >= 0) m_nModifyMarker = 2;
    if (IsSpread()) {
        FillCombo(m_cbSide, kSpreadSideItems, 2);
        FillCombo(m_cbOffset, kSpreadOffsetItems, kSpreadOffsetCount);
        FillCombo(m_cbPriceLink, kSpreadLinkItems, kSpreadLinkCount);
    } else {
        FillCombo(m_cbSide, kSideItems, 2);
        FillCombo(m_cbOffset, kOffsetItems, 3);
        FillCombo(m_cbPriceLink, kPriceLinkItems, PRICE_LINK_COUNT);
    }
    if (CComboBox* pKind = (CComboBox*)GetDlgItem(IDC_ORDER_KIND)) FillCombo(*pKind, kOrderKindItems, 5);
    if (CComboBox* pDirection = (CComboBox*)GetDlgItem(IDC_TRIGGER_DIRECTION)) {
        pDirection->AddString("<=");
        pDirection->AddString(">=");
    }
    // 2.
    if (TradeOption(OPTION_HIDE_LOT_BUTTONS)) {
        for (UINT id : {IDC_LOTS_5, IDC_LOTS_20, IDC_LOTS_50}) GetDlgItem(id)->ShowWindow(SW_HIDE);
        for (UINT id : kLotSpins) GetDlgItem(id)->ShowWindow(SW_HIDE);
    }
    // 3.
    if (!IsSpread()) {
        // Hiding a box also fixes its value, so that an order cannot carry a kind or link the user
        // is unable to see.
        if (TradeOption(OPTION_HIDE_ORDER_KIND)) {
            m_nOrderKind = ORDER_KIND_NORMAL;
            GetDlgItem(IDC_ORDER_KIND)->ShowWindow(SW_HIDE);
        }
        if (TradeOption(OPTION_HIDE_PRICE_LINK)) {
            m_nPriceLink = PRICE_LINK_NONE;
            m_cbPriceLink.ShowWindow(SW_HIDE);
        }
        if (TradeOption(OPTION_HIDE_QUOTE)) {
            for (UINT id : kQuoteTexts) GetDlgItem(id)->ShowWindow(SW_HIDE);
        }
        if (m_pInstrument) SelectOrderKindOfSlot();
    }
    // 4.
    if (!IsMulti()) FillAccountBox();
    // 5.
    m_cbSide.m_nCtrlId = IDC_SIDE;
    m_cbOffset.m_nCtrlId = IDC_OFFSET;
    m_cbSide.m_HotKeys.RemoveAll();
    m_cbSide.m_HotKeys.Add('1');
    m_cbSide.m_HotKeys.Add('3');
    m_cbOffset.m_HotKeys.RemoveAll();
    for (char c : {'1', '2', '3'}) m_cbOffset.m_HotKeys.Add((BYTE)c);
    if (IsSpread()) {
        for (char c = '4'; c <= '5'; ++c) m_cbOffset.m_HotKeys.Add((BYTE)c);
        if (m_nModifiedIndex >= 0) {
            SetWindowText("套利单修改");
            m_btnSend.SetWindowText("修改");
        }
    } else {
        // A positive result makes the frame request the quotes again. The command is posted, so it
        // is handled after this dialog has finished its set-up.
        if (AddSubscribedContract(&m_Contract) > 0) {
            if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_FRAME_COMMAND, kMainFrameSubscribe, 0);
        }
        // The short form hides the condition boxes and CollectInput ignores them there, so it is
        // not used for a record being modified or for an order that arrives with stop flags
        // already set.
        if (TradeOption(OPTION_SIMPLE_FORM) && m_nModifyMarker != 2 && m_nStopFlags == 0) {
            ApplySimpleForm();
        } else if (g_DeclareRisk) {
            GetWindowRect(&g_OrderPanelRect);
            ShowRiskDisclosure();
        }
        CString prefix;
        if (m_nManualCloseIndex >= 0) prefix = "触发单手动平仓  ";
        else if (m_nModifiedIndex >= 0) prefix = "触发单修改  ";
        if (!prefix.IsEmpty()) SetWindowText(prefix);
    }
    // 6.
    m_cbSide.SetCurSel(m_nSide ? 1 : 0);
    m_cbOffset.SetCurSel(m_nOffset >= 0 && m_nOffset < (IsSpread() ? kSpreadOffsetCount : 3) ? m_nOffset : 0);
    m_cbPriceLink.m_nCtrlId = IDC_PRICE_LINK;
    m_cbPriceLink.m_HotKeys.RemoveAll();
    for (int i = 0; i < (IsSpread() ? 2 : PRICE_LINK_COUNT); ++i) m_cbPriceLink.m_HotKeys.Add((BYTE)('1' + i));
    if (!(TradeOption(OPTION_HIDE_PRICE_LINK) && !IsSpread())) {
        const BYTE remembered = IsSpread() ? g_SpreadPriceLink : g_TaBidAsk2WtPrice;
        const int choices = IsSpread() ? kSpreadLinkCount : PRICE_LINK_COUNT;
        // A modified order starts unlinked. A remembered value beyond the list also falls back to
        // 不联动: a spread has two choices, so a stored 3 is not taken.
        m_nPriceLink = IsModifying() || remembered >= choices ? (BYTE)PRICE_LINK_NONE : remembered;
    }
    m_cbPriceLink.SetCurSel(m_nPriceLink);
    // 7.
    if (IsSpread()) {
        // Spread orders always wait for their trigger spread.
        m_nStopFlags |= STOP_TRIGGER;
        GetDlgItem(IDC_HEDGE)->ShowWindow(SW_HIDE);
        SetDlgItemText(IDC_TRIGGER_LABEL, m_nSide == 0 ? "看涨" : "看跌");
        if (!IsModifying()) m_nTriggerDirection = m_nSide;
    } else {
        SetDlgItemText(IDC_CONTRACT, m_szInstrumentId);
        CheckDlgButton(IDC_HEDGE, m_bSpeculation ? BST_UNCHECKED : BST_CHECKED);
    }
    // 8.
    ShowPriceIn(IDC_PRICE, m_dPrice);
    RefreshQuote();
    // 9.
    if (!IsModifying() && !IsMulti()) {
        // Must come before ApplyLotsRule, which works from the closable counts this call fetches.
        // The rule can settle on another offset, hence the new selection in the offset box.
        RequestAvailability(ChosenAccount(), 1);
        if (m_pInstrument && ChosenAccount()) {
            ApplyLotsRule(m_nLotsRule, m_nSide, m_nClosable, m_Contract.key.market, m_nOffset, m_nLots);
            m_cbOffset.SetCurSel(m_nOffset);
        }
    }
    // The variety's default fills in only when neither the caller nor the lots rule has given a
    // number.
    if (m_nLots == 0 && pFutVarity) m_nLots = pFutVarity->defaultLots;
    // 10.
    SetDlgItemInt(IDC_LOTS, (UINT)m_nLots, TRUE);
    // Reads the offset back from the box and sets captions and stop rows. For a closing offset it
    // unticks the stops, so it has to run before steps 11 and 12 tick any.
    ApplyOffset();
    // 11.
    if (!IsModifying() && m_nOffset == OFFSET_OPEN && m_nPriceLink && TradeOption(OPTION_LINKED_STOP) &&
        m_nDialogId != IDD_SPREAD_PANEL) {
        CheckDlgButton(IDC_STOP_LOSS_BOX, BST_CHECKED);
        OnConditionCheck(IDC_STOP_LOSS_BOX);
    }
    // 12.
    const struct { BYTE bit; UINT box; } kStops[] = {
        {STOP_TRIGGER, IDC_TRIGGER}, {STOP_TRAILING, IDC_TRAILING_BOX}, {STOP_LOSS, IDC_STOP_LOSS_BOX}, {STOP_TAKE_PROFIT, IDC_TAKE_PROFIT_BOX}};
    for (const auto& stop : kStops) {
        if (!(m_nStopFlags & stop.bit)) continue;
        CheckDlgButton(stop.box, BST_CHECKED);
        OnConditionCheck(stop.box);
    }
    // 13.
    if (m_nModifyMarker == 2) {
        GetDlgItem(IDC_PARK)->ShowWindow(SW_HIDE);
    } else if (IsSpread()) {
        // A new spread order takes its order price as the starting trigger spread. Step 12 has
        // already shown the earlier value, so the trigger row is run once more to display this
        // one.
        m_dTriggerPrice = m_dPrice;
        OnConditionCheck(IDC_TRIGGER);
    }
    // 14.
    m_hEnterButtons[0] = GetDlgItem(IDC_SEND)->GetSafeHwnd();
    m_hEnterButtons[1] = GetDlgItem(IDC_REVERSE)->GetSafeHwnd();
    m_hEnterButtons[2] = GetDlgItem(IDC_PARK)->GetSafeHwnd();
    m_hEnterButtons[3] = GetDlgItem(IDC_CANCEL)->GetSafeHwnd();
    // Step kinds for the six consecutive edits from IDC_LOTS: the lots step by kind 0, the price
    // and the condition edits by kinds 4 to 8, matching id = 1034 + kind in StepField.
    const int16_t kSteps[6] = {0, 4, 5, 6, 7, 8};
    for (int i = 0; i < 6; ++i) m_ArrowFields[i] = {GetDlgItem(IDC_LOTS + i)->GetSafeHwnd(), kSteps[i]};
    m_hContractEdit = GetDlgItem(IDC_CONTRACT)->GetSafeHwnd();
    ColourButtons();
    // From here on the handlers act for the user: ticking a condition moves the focus to its field
    // and computes a price, in a modifying panel too.
    m_nModifyMarker = 0;
    if (!IsMulti()) SetInitialFocus();
    // FALSE tells the dialog manager not to set the focus to the first control, which would undo
    // SetInitialFocus.
    return FALSE;
}

// Selects the first account whose key matches the preferred one, else the bar's current account,
// else the first line. An empty table leaves the index at -1, so ChosenAccount returns null.
void COrderPanel::FillAccountBox() {
    m_cbAccount.ResetContent();
    const int count = m_pAccounts ? m_pAccounts->GetSize() : 0;
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        const AccountRecord& a = (*m_pAccounts)[i];
        CString line;
        // The precision limits each read to the size of its field, so a name that fills the field
        // without a closing zero does not run on into the next member.
        line.Format("%.*s-%.*s@%s", (int)sizeof a.accountId, a.accountId, (int)sizeof a.shortName, a.shortName,
                    m_pOwner ? TradeBrokerName(a.brokerIndex) : "");
        // The item data packs the table index with the low 16 bits of the account key, which
        // TakeAccountChoice unpacks again.
        m_cbAccount.SetItemData(m_cbAccount.AddString(line), MakeAccountWord((WORD)i, (WORD)a.accountKey));
        if (m_pPreferredAccount && chosen < 0 && (WORD)a.accountKey == AccountWordKey(*m_pPreferredAccount)) chosen = i;
    }
    if (chosen < 0) {
        chosen = m_pOwner ? m_pOwner->CurrentAccountIndex() : 0;
        if (chosen < 0 || chosen >= count) chosen = 0;
    }
    m_nAccountIndex = (int16_t)(count ? chosen : -1);
    m_nAccountKey = count ? (WORD)(*m_pAccounts)[chosen].accountKey : 0;
    if (count) m_cbAccount.SetCurSel(chosen);
}

void COrderPanel::ApplySimpleForm() {
    m_bSimpleForm = 1;
    for (UINT id = IDC_TRIGGER; id <= IDC_TRAILING_BOX; ++id) GetDlgItem(id)->ShowWindow(SW_HIDE);
    CRect window;
    GetWindowRect(&window);
    // The multi-account panel keeps its account controls, so it shrinks by less than the
    // single-account one, which also hides its account box and shows the holder's name in the
    // caption instead.
    int shrink = 98;
    if (!IsMulti()) {
        shrink = kSimpleFormShrink;
        m_cbAccount.ShowWindow(SW_HIDE);
        CString caption;
        GetWindowText(caption);
        if (const AccountRecord* pAccount = ChosenAccount()) {
            CString name;
            name.Format(" 户名:%.*s", (int)sizeof pAccount->shortName, pAccount->shortName);
            caption += name;
        }
        SetWindowText(caption);
    }
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - shrink, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Restores the kind last used on this contract's exchange, which CollectInput stores per slot. If
// FAK (1) was sent on slot 2, the next contract of slot 2 opens with FAK. A value above 4 falls
// back to 普通, and TAS sets the price to 0.
void COrderPanel::SelectOrderKindOfSlot() {
    CComboBox* pKind = (CComboBox*)GetDlgItem(IDC_ORDER_KIND);
    if (!pKind) return;
    if (TradeOption(OPTION_HIDE_ORDER_KIND) && !IsSpread()) {
        pKind->SetCurSel(0);
        return;
    }
    int choice = g_FakFlags[m_nExchangeSlot < 6 ? m_nExchangeSlot : 0];
    if (choice > CHOICE_TAS) choice = 0;
    pKind->SetCurSel(choice);
    if (choice == CHOICE_TAS) m_dPrice = 0;
}

void COrderPanel::ShowPriceIn(UINT nId, double dValue) {
    char text[64] = {};
    if (m_nDecimals) FormatAmountText(dValue, m_nDecimals, text, 0);
    else FormatWholeText(dValue, text, sizeof text);
    SetDlgItemText(nId, text);
}

// Unreadable text and an empty field both give 0; pValid tells them apart. "12x" returns 0 with
// false, an empty field returns 0 with true, and a caller that leaves pValid out accepts both as
// 0.
double COrderPanel::FieldNumber(UINT nId, bool* pValid) {
    CString text;
    GetDlgItemText(nId, text);
    double value = 0;
    const bool ok = ParseNumber(text, value);
    if (pValid) *pValid = ok;
    return ok ? value : 0;
}

// Returns the default PanelQuote when there is no instrument, no table or an index outside it.
// Stocks and futures sit in separate tables, so the same index means different instruments in
// each.
PanelQuote COrderPanel::ReadQuote() const {
    PanelQuote q;
    if (!m_pInstrument) return q;
    const int32_t* word = nullptr;
    if (IsStockKey(&m_Contract.key)) {
        if (g_StockQuotes && m_Contract.index >= 0 && m_Contract.index < g_StockCount) word = g_StockQuotes[m_Contract.index].word;
    } else if (g_FuturesQuotes && m_Contract.index >= 0 && m_Contract.index < g_FuturesCount) {
        word = g_FuturesQuotes[m_Contract.index].word;
    }
    if (!word) return q;
    // Quote words are whole numbers scaled by the divisor: 352050 with a divisor of 100 reads
    // 3520.5.
    const double d = m_nPriceDivisor;
    q.last = word[QUOTE_LAST_PRICE] / d;
    q.bid = word[QUOTE_BID_PRICE] / d;
    q.ask = word[QUOTE_ASK_PRICE] / d;
    q.upper = word[QUOTE_UPPER_LIMIT] / d;
    q.lower = word[QUOTE_LOWER_LIMIT] / d;
    return q;
}

double COrderPanel::LastPrice() const { return ReadQuote().last; }

// Called at opening, after a contract change and on a side change of a spread. It shows the quote
// first, then decides whether the order price may follow it; the early returns in step 3 protect a
// price that belongs to the user or to a modified record.
void COrderPanel::RefreshQuote() {
    // 1.
    if (!m_pInstrument || !m_hWnd) return;
    const PanelQuote q = ReadQuote();
    m_dBid = q.bid;
    m_dAsk = q.ask;
    // 2.
    if (!TradeOption(OPTION_HIDE_QUOTE)) {
        ShowPriceIn(IDC_ASK, q.ask);
        ShowPriceIn(IDC_BID, q.bid);
        const int32_t* word = (!IsStockKey(&m_Contract.key) && g_FuturesQuotes && m_Contract.index >= 0 && m_Contract.index < g_FuturesCount)
                                  ? g_FuturesQuotes[m_Contract.index].word
                                  : nullptr;
        SetDlgItemInt(IDC_ASK_VOLUME, word ? (UINT)word[QUOTE_ASK_VOLUME] : 0, TRUE);
        SetDlgItemInt(IDC_BID_VOLUME, word ? (UINT)word[QUOTE_BID_VOLUME] : 0, TRUE);
        char text[64];
        FormatDoubleText(q.upper, m_nDecimals, text);
        SetDlgItemText(IDC_UPPER, text);
        FormatDoubleText(q.lower, m_nDecimals, text);
        SetDlgItemText(IDC_LOWER, text);
    }
    // 3.
    if (m_nModifiedIndex >= 0) return;
    // Without a link the price is set just once, on the first refresh after opening or after a
    // contract change. Later refreshes leave the typed price alone.
    if (m_nPriceLink == PRICE_LINK_NONE && !m_bFirstRefresh) return;
    m_bFirstRefresh = 0;
    // 4.
    const double price = LinkedPrice(m_nPriceLink, m_nSide, q, m_dTick, g_PriceMoreDots, g_GuajiaMoreDots);
    // 5.
    if (price != m_dPrice) {
        // The edit is rewritten only on a real change, as setting its text would reset the caret
        // and selection.
        m_dPrice = price;
        ShowPriceIn(IDC_PRICE, price);
    }
    // 6.
    if (m_nOffset == OFFSET_OPEN && m_nPriceLink && TradeOption(OPTION_LINKED_STOP) && !IsSpread() && pFutVarity &&
        pFutVarity->stopLossTicks > 0) {
        // With 10 ticks of 0.2 the stop lies 2 away: 3498 for a buy at 3500, 3502 for a sell. The
        // result is then held between the day's lower and upper limits.
        const double distance = pFutVarity->stopLossTicks * m_dTick;
        double stop = m_nSide == 0 ? price - distance : price + distance;
        if (stop < q.lower) stop = q.lower;
        else if (stop > q.upper) stop = q.upper;
        ShowPriceIn(IDC_STOP_LOSS, stop);
    }
}

// A null account means the chosen one. With bReset the old counts are dropped first, so numbers of
// the previous account or contract cannot outlive the switch. The positions are fetched before
// ShowAvailability, which reads them from m_nClosable.
void COrderPanel::RequestAvailability(AccountRecord* pAccount, int bReset) {
    if (bReset) {
        std::memset(m_nClosable, 0, sizeof m_nClosable);
        m_nOpenableLots = -1;
    }
    if (!pAccount) pAccount = ChosenAccount();
    if (!pAccount || !m_pInstrument) return;
    // 1.
    if (m_pOwner) RequestMarginRate(*pAccount, m_Contract, m_bSpeculation, m_szInstrumentId, m_dMarginRatio, m_pOwner, 0);
    // 2.
    if (m_pOwner) m_pOwner->GetClosablePosition(*pAccount, m_Contract, m_nClosable[CLOSE_LONG], m_nClosable[CLOSE_SHORT],
                                                m_nClosable[CLOSE_LONG_TODAY], m_nClosable[CLOSE_SHORT_TODAY], nullptr);
    // 3.
    ShowAvailability(1);
}

// Mode 0 shows the openable lots already stored, mode 1 recomputes them from the known margin
// ratio, and mode 2 first takes the ratio from the account's table. Without a positive ratio the
// number stays at -1 and its text is hidden.
void COrderPanel::ShowAvailability(int nMode) {
    if (!m_pInstrument || !m_hWnd) return;
    const int side = m_cbSide.GetCurSel() == 1 ? 1 : 0;
    // An order closes the opposite position: a sell can close longs and a buy can close shorts.
    const int closable = m_nClosable[side ? CLOSE_LONG : CLOSE_SHORT];
    const int today = m_nClosable[side ? CLOSE_LONG_TODAY : CLOSE_SHORT_TODAY];
    const CString text = ClosableText(closable, today, m_Contract.key.market);
    SetDlgItemText(IDC_CLOSABLE, text);
    GetDlgItem(IDC_CLOSABLE)->ShowWindow(text.IsEmpty() ? SW_HIDE : SW_SHOW);
    if (nMode != 0) {
        m_nOpenableLots = -1;
        AccountRecord* pAccount = ChosenAccount();
        if (pAccount) {
            // Funds and ratios change on the CTP threads: read them under the accounts' lock.
            CSingleLock lock(m_pOwner ? &m_pOwner->m_mtxAccounts : nullptr, m_pOwner != nullptr);
            if (nMode == 2) {
                if (const MarginRatioEntry* pEntry = FindRatioEntry(pAccount->pMarginRatios.get(), m_Contract.key))
                    m_dMarginRatio = pEntry->ratio;
            }
            if (m_dMarginRatio > 0) {
                if (!pFutVarity || IsStockKey(&m_Contract.key)) return;
                const FuturesQuote& quote = g_FuturesQuotes[m_Contract.index];
                // The margin is reckoned at the day's high, or at the upper limit while no high
                // has been quoted.
                const int32_t high = quote.word[QUOTE_HIGH] > 0 ? quote.word[QUOTE_HIGH] : quote.word[QUOTE_UPPER_LIMIT];
                m_nOpenableLots = OpenableLots(m_dMarginRatio, (double)high / m_nPriceDivisor, pFutVarity->multiplier,
                                               pAccount->funds.available);
            }
        }
    }
    if (m_nOpenableLots >= 0) {
        CString openable;
        openable.Format("可开手数:%d", m_nOpenableLots);
        SetDlgItemText(IDC_OPENABLE, openable);
    }
    GetDlgItem(IDC_OPENABLE)->ShowWindow(m_nOpenableLots >= 0 ? SW_SHOW : SW_HIDE);
}

// The answer packs the contract index in the low word and the lots in the high word: 0x0005000C is
// 5 lots for index 12. It is dropped if the account or contract no longer matches, since the user
// may have switched while it was under way.
void COrderPanel::OnOpenableAnswer(DWORD nAccountWord, DWORD nAnswer) {
    const AccountRecord* pAccount = ChosenAccount();
    if (!m_pInstrument || !pAccount || (WORD)pAccount->accountKey != AccountWordKey(nAccountWord)) return;
    if ((int16_t)LOWORD(nAnswer) != m_Contract.index) return;
    m_nOpenableLots = (int16_t)HIWORD(nAnswer);
    // Mode 0, because a recomputing mode would overwrite the number just received.
    ShowAvailability(0);
}

// Reacts to the chosen account alone. The counts are cleared first, so without an owner they end
// at 0 and not at stale values.
void COrderPanel::OnAccountChanged(DWORD nAccountWord, DWORD) {
    AccountRecord* pAccount = ChosenAccount();
    if (!pAccount || (WORD)pAccount->accountKey != AccountWordKey(nAccountWord)) return;
    std::memset(m_nClosable, 0, sizeof m_nClosable);
    if (m_pOwner) m_pOwner->GetClosablePosition(*pAccount, m_Contract, m_nClosable[CLOSE_LONG], m_nClosable[CLOSE_SHORT],
                                                m_nClosable[CLOSE_LONG_TODAY], m_nClosable[CLOSE_SHORT_TODAY], nullptr);
    ShowAvailability(1);
}

// Funds affect the openable lots but not the positions, so the closable counts are not fetched
// again.
void COrderPanel::OnFundsChanged(DWORD nAccountWord, DWORD) {
    const AccountRecord* pAccount = ChosenAccount();
    if (!pAccount || (WORD)pAccount->accountKey != AccountWordKey(nAccountWord)) return;
    ShowAvailability(1);
}

// The common gate for both kinds of panel: the checks stay here, and the virtual OnAccountChanged
// does the work, which the multi-account panel overrides. A hidden panel ignores the notice, and a
// modifying one answers -1.
LRESULT COrderPanel::OnAccountChangedMessage(WPARAM wParam, LPARAM lParam) {
    if (!IsWindowVisible() || !m_pInstrument) return 0;
    if (IsModifying()) return -1;
    OnAccountChanged((DWORD)wParam, (DWORD)lParam);
    return 0;
}

LRESULT COrderPanel::OnFundsChangedMessage(WPARAM wParam, LPARAM lParam) {
    if (!IsWindowVisible() || !m_pInstrument) return 0;
    if (IsModifying()) return -1;
    OnFundsChanged((DWORD)wParam, (DWORD)lParam);
    return 0;
}

LRESULT COrderPanel::OnOrderAnswerMessage(WPARAM wParam, LPARAM lParam) {
    if (IsModifying()) return -1;
    OnOpenableAnswer((DWORD)wParam, (DWORD)lParam);
    return 0;
}

// The start field comes from g_OrderFocusField; a spread, or a value without a case, starts in the
// lots. Starting in the price field also runs OnFieldFocus, which ends the price link.
void COrderPanel::SetInitialFocus() {
    auto focusPrice = [this] {
        CEdit* pEdit = (CEdit*)GetDlgItem(IDC_PRICE);
        GotoDlgCtrl(pEdit);
        SelectEditTail(nullptr, g_PriceEditDigits, pEdit, m_nDecimals);
    };
    auto focusAll = [this](UINT id) {
        CEdit* pEdit = (CEdit*)GetDlgItem(id);
        GotoDlgCtrl(pEdit);
        pEdit->SetSel(0, -1);
    };
    switch (IsSpread() ? 0 : g_OrderFocusField) {
    case 1: focusPrice(); break;
    case 2: focusAll(IDC_CONTRACT); break;
    case 3: GotoDlgCtrl(GetDlgItem(IDC_SEND)); break;
    case 6: GotoDlgCtrl(&m_cbSide); break;
    case 7: GotoDlgCtrl(&m_cbOffset); break;
    default: focusAll(IDC_LOTS); break;
    }
}

void COrderPanel::ClearLots() {
    m_nLots = 0;
    SetDlgItemText(IDC_LOTS, "0");
    CEdit* pEdit = (CEdit*)GetDlgItem(IDC_LOTS);
    GotoDlgCtrl(pEdit);
    pEdit->SetSel(0, -1);
}

// Makes the panel fit the chosen offset. Opening offers the stop boxes and hides the reverse
// button; closing unticks and hides the stops and offers the reverse button, unless a trigger is
// ticked or the panel is a spread. Modifying records and the short form keep their stop controls
// as they are.
void COrderPanel::ApplyOffset() {
    m_nOffset = m_cbOffset.GetCurSel();
    if (m_nOffset < 0) m_nOffset = OFFSET_OPEN;
    const bool bSpreadDialog = m_nDialogId == IDD_SPREAD_PANEL;
    const bool bTouchStops = m_nModifyMarker != 2 && !m_bSimpleForm;
    if (m_nOffset == OFFSET_OPEN) {
        if (bTouchStops) {
            for (UINT id : {IDC_STOP_LOSS_BOX, IDC_TAKE_PROFIT_BOX, IDC_TRAILING_BOX}) GetDlgItem(id)->ShowWindow(SW_SHOW);
        }
        if (!bSpreadDialog) {
            m_btnSend.SetWindowText(m_nModifiedIndex >= 0 ? "修改" : "开仓");
            m_btnReverse.ShowWindow(SW_HIDE);
        }
        return;
    }
    if (bTouchStops) {
        for (UINT box : {IDC_STOP_LOSS_BOX, IDC_TAKE_PROFIT_BOX, IDC_TRAILING_BOX}) {
            CheckDlgButton(box, BST_UNCHECKED);
            GetDlgItem(box)->ShowWindow(SW_HIDE);
            // Unticking from code sends no click, so the row's edit and spin have to be hidden
            // explicitly.
            ShowConditionRow(box, false);
        }
        GetDlgItem(IDC_TRAILING_LABEL)->ShowWindow(SW_HIDE);
    }
    if (m_nModifiedIndex >= 0) m_btnSend.SetWindowText("修改");
    else if (!bSpreadDialog) m_btnSend.SetWindowText(m_nOffset == OFFSET_CLOSE ? "平仓" : "平今仓");
    if (!IsDlgButtonChecked(IDC_TRIGGER) && !bSpreadDialog) m_btnReverse.ShowWindow(SW_SHOW);
}

// Compares with the selection OnFieldFocus noted on entry, so merely tabbing through the box
// causes no new request.
void COrderPanel::OnOffsetKillFocus() {
    if (m_cbOffset.GetCurSel() == m_nOffsetAtFocus) return;
    RequestAvailability(IsMulti() ? nullptr : ChosenAccount(), 1);
}

void COrderPanel::ColourButtons() {
    const COLORREF face = m_nSide == 0 ? RGB(255, 128, 128) : RGB(160, 192, 255);
    m_btnSend.SetColors(0, face, COLOR_KEEP_TEXT);
    m_btnReverse.SetColors(0, face, COLOR_KEEP_TEXT);
}

// The choice must be taken before ChosenAccount is asked. The ratio is cleared because it belonged
// to the previous account.
void COrderPanel::OnAccountSelect() {
    TakeAccountChoice();
    m_dMarginRatio = 0;
    if (!IsModifying()) RequestAvailability(ChosenAccount(), 1);
}

void COrderPanel::OnSideChange() {
    m_nSide = m_cbSide.GetCurSel() == 1 ? 1 : 0;
    ColourButtons();
    if (!IsModifying() && (m_nMode & 0x01)) ShowAvailability(1);
    if (IsDlgButtonChecked(IDC_TRIGGER)) {
        // A buy defaults to "<=" and a sell to ">=", the two lines filled in OnInitDialog.
        if (CComboBox* pDirection = (CComboBox*)GetDlgItem(IDC_TRIGGER_DIRECTION)) pDirection->SetCurSel(m_nSide == 0 ? 0 : 1);
        if (IsSpread()) SetDlgItemText(IDC_TRIGGER_LABEL, m_nSide == 0 ? "看涨" : "看跌");
    }
    if (IsSpread()) RefreshQuote();
}

void COrderPanel::OnOrderKindChange() {
    CComboBox* pKind = (CComboBox*)GetDlgItem(IDC_ORDER_KIND);
    if (pKind->GetCurSel() != CHOICE_TAS) return;
    m_dPrice = 0;
    ShowPriceIn(IDC_PRICE, 0);
}

void COrderPanel::OnPriceLinkChange() {
    const int link = m_cbPriceLink.GetCurSel();
    m_nPriceLink = (BYTE)(link >= 0 && link < PRICE_LINK_COUNT ? link : 0);
    if (IsModifying() || m_nOffset != OFFSET_OPEN || !m_nPriceLink || !TradeOption(OPTION_LINKED_STOP) ||
        m_nDialogId == IDD_SPREAD_PANEL)
        return;
    // With a trailing stop already ticked, choosing a link does not add a fixed stop loss on top
    // of it.
    if (IsDlgButtonChecked(IDC_TRAILING_BOX)) return;
    CheckDlgButton(IDC_STOP_LOSS_BOX, BST_CHECKED);
    OnConditionCheck(IDC_STOP_LOSS_BOX);
}

// Finds the partners by id: for the take profit box 1134 the edit is 1041 and the spin 1377. A
// partner that the dialog lacks is skipped.
void COrderPanel::ShowConditionRow(UINT nBox, bool bShow) {
    const int show = bShow ? SW_SHOW : SW_HIDE;
    if (CWnd* pEdit = GetDlgItem(nBox - 93)) pEdit->ShowWindow(show);
    if (CWnd* pSpin = GetDlgItem(nBox + 243)) pSpin->ShowWindow(show);
}

void COrderPanel::OnConditionBox(UINT nId) { OnConditionCheck(nId); }

// Brings a condition's controls in line with its box and proposes a price when it is ticked. It
// runs on the user's click and also directly from code that ticks boxes, so it reads the tick
// itself instead of assuming one.
void COrderPanel::OnConditionCheck(UINT nBox) {
    const bool bChecked = IsDlgButtonChecked(nBox) != 0;
    // 1.
    ShowConditionRow(nBox, bChecked);
    if (bChecked && m_nModifyMarker == 0)
        GotoDlgCtrl(GetDlgItem(nBox == IDC_TRIGGER ? IDC_TRIGGER_DIRECTION : nBox - 93));
    const int side = m_cbSide.GetCurSel() == 1 ? 1 : 0;
    // Proposals start from the typed order price; a market order has 0 there, so the last price
    // takes its place.
    auto base = [this] {
        const double price = FieldNumber(IDC_PRICE);
        return price != 0 ? price : LastPrice();
    };
    switch (nBox) {
    case IDC_TRIGGER: {  // 2.
        CComboBox* pDirection = (CComboBox*)GetDlgItem(IDC_TRIGGER_DIRECTION);
        GetDlgItem(IDC_TRIGGER_LABEL)->ShowWindow(bChecked ? SW_SHOW : SW_HIDE);
        pDirection->ShowWindow(bChecked ? SW_SHOW : SW_HIDE);
        if (bChecked) {
            if (m_nModifyMarker != 2 && !IsSpread()) {
                if (FieldNumber(IDC_TRIGGER_PRICE) == 0) m_dTriggerPrice = base();
                pDirection->SetCurSel(side == 0 ? 0 : 1);
            } else {
                pDirection->SetCurSel(m_nTriggerDirection ? 1 : 0);
            }
            ShowPriceIn(IDC_TRIGGER_PRICE, m_dTriggerPrice);
            if (m_nOffset != OFFSET_OPEN) m_btnReverse.ShowWindow(SW_HIDE);
        } else if (m_nOffset != OFFSET_OPEN && m_nDialogId != IDD_SPREAD_PANEL) {
            m_btnReverse.ShowWindow(SW_SHOW);
        }
        break;
    }
    case IDC_STOP_LOSS_BOX:  // 3.
    case IDC_TAKE_PROFIT_BOX: {  // 4.
        if (!bChecked) break;
        const bool bLoss = nBox == IDC_STOP_LOSS_BOX;
        // A record being modified shows its own price.
        if (m_nModifyMarker == 2) {
            ShowPriceIn(nBox - 93, bLoss ? m_dStopLossPrice : m_dTakeProfitPrice);
            break;
        }
        double from = 0, distance = 0;
        if (IsSpread()) {
            // A spread's stops start one tick from the trigger spread, which may itself be zero or
            // negative, so the order price is not consulted.
            from = m_dTriggerPrice;
            distance = m_dTick;
        } else {
            from = base();
            const int ticks = pFutVarity ? (bLoss ? pFutVarity->stopLossTicks : pFutVarity->takeProfitTicks) : 0;
            distance = (ticks < 1 ? kDefaultStopTicks : ticks) * m_dTick;
        }
        // From 3500 with a distance of 10, a buy gets its stop loss at 3490 and its take profit at
        // 3510; a sell gets them the other way round.
        const bool bBelow = (side == 0) == bLoss;  // a buy's stop loss and a sell's take profit lie below
        const double price = bBelow ? from - distance : from + distance;
        if (bLoss) m_dStopLossPrice = price;
        else m_dTakeProfitPrice = price;
        ShowPriceIn(nBox - 93, price);
        break;
    }
    case IDC_TRAILING_BOX:  // 5.
        GetDlgItem(IDC_TRAILING_LABEL)->ShowWindow(bChecked ? SW_SHOW : SW_HIDE);
        // This field holds a distance from the price and not a price, so no side is involved: 15
        // ticks of 0.2 show as 3.
        if (bChecked && m_nModifyMarker != 2 && !IsSpread() && pFutVarity && pFutVarity->trailingTicks > 0)
            m_dTrailingDistance = pFutVarity->trailingTicks * m_dTick;
        ShowPriceIn(IDC_TRAILING, m_dTrailingDistance);
        break;
    default: break;
    }
}

// Shared by the spins and the arrow keys. Kinds 0 to 3 change the lots by 1, 5, 20 or 50; kinds 4
// to 8 change the edit 1034 + kind by one tick, so kind 4 is the price 1038 and kind 8 the
// trailing distance 1042. Other kinds and a zero direction do nothing.
void COrderPanel::StepField(int nKind, int nDirection) {
    if (nDirection == 0) return;
    if (nKind >= 0 && nKind <= 3) {
        static const int kLotSteps[4] = {1, 5, 20, 50};
        CString text;
        GetDlgItemText(IDC_LOTS, text);
        const int lots = StepLots(std::atoi(text.Left(19)), kLotSteps[nKind], nDirection);
        SetDlgItemInt(IDC_LOTS, (UINT)lots, TRUE);
        ((CEdit*)GetDlgItem(IDC_LOTS))->SetSel(0, -1);
        return;
    }
    if (nKind < 4 || nKind > 8) return;
    const UINT id = 1034 + nKind;
    // Stepping the price by hand ends the link, or the next quote would overwrite the new value.
    if (id == IDC_PRICE) {
        m_nPriceLink = PRICE_LINK_NONE;
        m_cbPriceLink.SetCurSel(PRICE_LINK_NONE);
    }
    // A difference of two prices can fall below zero, so spreads and combination contracts may be
    // stepped to negative values.
    const bool bNegative = IsSpread() || (m_pContract && (m_pContract->kind & KIND_COMBINATION));
    const double value = StepPrice(FieldNumber(id), m_dTick, nDirection, m_nDecimals, bNegative);
    ShowPriceIn(id, value);
    if (id == IDC_PRICE) m_dPrice = value;
    SelectEditTail(nullptr, g_PriceEditDigits, (CEdit*)GetDlgItem(id), m_nDecimals);
}

void COrderPanel::OnSpin(UINT nId, NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 1;  // the panel steps the field itself
    const int kind = (int)(nId - IDC_SPIN_FIRST);
    const UINT field = kind <= 3 ? (UINT)IDC_LOTS : 1034 + (UINT)kind;
    StepField(kind, reinterpret_cast<NMUPDOWN*>(pNotify)->iDelta);
    // The focus moves only if it is elsewhere, so repeated clicks on a spin do not run
    // OnFieldFocus again.
    if (::GetFocus() != GetDlgItem(field)->GetSafeHwnd()) GotoDlgCtrl(GetDlgItem(field));
}

void COrderPanel::TakeLots(int nLots) {
    // Covers both -1, an unknown count, and 0, so a click never replaces the typed lots with a
    // useless number.
    if (nLots < 1) return;
    SetDlgItemInt(IDC_LOTS, (UINT)nLots, TRUE);
    CEdit* pEdit = (CEdit*)GetDlgItem(IDC_LOTS);
    GotoDlgCtrl(pEdit);
    pEdit->SetSel(0, -1);
}

void COrderPanel::OnLotButton(UINT nId) {
    const int add = nId == IDC_LOTS_5 ? 5 : nId == IDC_LOTS_20 ? 20 : 50;
    CString text;
    GetDlgItemText(IDC_LOTS, text);
    const int lots = std::atoi(text.Left(19)) + add;
    SetDlgItemInt(IDC_LOTS, (UINT)lots, TRUE);
    CEdit* pEdit = (CEdit*)GetDlgItem(IDC_LOTS);
    GotoDlgCtrl(pEdit);
    pEdit->SetSel(0, -1);
    // Gives the multi-account panel a change notice for its amount; being posted, it is handled
    // after this handler has returned.
    if (IsMulti()) PostMessage(WM_COMMAND, MAKEWPARAM(IDC_LOTS, EN_CHANGE), (LPARAM)pEdit->GetSafeHwnd());
}

void COrderPanel::OnOpenableClick() { TakeLots(m_nOpenableLots); }

void COrderPanel::OnClosableClick() {
    const int side = m_cbSide.GetCurSel() == 1 ? 1 : 0;
    switch (m_cbOffset.GetCurSel()) {
    case OFFSET_CLOSE: TakeLots(m_nClosable[side ? CLOSE_LONG : CLOSE_SHORT]); break;
    case OFFSET_CLOSE_TODAY: TakeLots(m_nClosable[side ? CLOSE_LONG_TODAY : CLOSE_SHORT_TODAY]); break;
    default: break;
    }
}

void COrderPanel::OnQuoteClick(UINT nId) {
    if (!m_pInstrument) return;
    const PanelQuote q = ReadQuote();
    double value = 0;
    switch (nId) {
    case IDC_ASK: value = q.ask; break;
    case IDC_BID: value = q.bid; break;
    case IDC_UPPER: value = q.upper; break;
    case IDC_LOWER: value = q.lower; break;
    default: return;
    }
    // Clicking the price already in the field changes nothing, so the selection there survives.
    if (value == FieldNumber(IDC_PRICE)) return;
    m_dPrice = value;
    ShowPriceIn(IDC_PRICE, value);
    CEdit* pEdit = (CEdit*)GetDlgItem(IDC_PRICE);
    if (::GetFocus() == pEdit->GetSafeHwnd()) SelectEditTail(nullptr, g_PriceEditDigits, pEdit, m_nDecimals);
}

// Shows the field's hint and prepares its text: the lots are selected whole, the price and
// condition edits by their last digits. The test by range works because those edit ids follow
// IDC_LOTS directly.
void COrderPanel::OnFieldFocus(UINT nId) {
    const char* hint = "";
    switch (nId) {
    case IDC_SIDE: hint = "1.买 3.卖  或 ←→键切换"; break;
    case IDC_OFFSET:
        hint = "1.开仓 2.平仓 3.平今仓  或 ←→键切换";
        m_nOffsetAtFocus = m_cbOffset.GetCurSel();
        break;
    case IDC_TRIGGER_DIRECTION: hint = "←→键切换: >= <="; break;
    case IDC_CONTRACT: hint = "合约输入框出现时, Esc键取消该框"; break;
    case IDC_LOTS: hint = "←→键调整手数,或点击可开手数/可平"; break;
    case IDC_PRICE:
        hint = IsDlgButtonChecked(IDC_TRIGGER) ? "委托价为0时,取触发时买/卖价为委托价" : "←→键调整,或点击买价/卖价/涨停/跌停";
        // Entering the price field ends the link, so a quote arriving while the user types cannot
        // replace the text.
        m_nPriceLink = PRICE_LINK_NONE;
        m_cbPriceLink.SetCurSel(PRICE_LINK_NONE);
        break;
    default: break;
    }
    SetDlgItemText(IDC_HINT, hint);
    if (nId == IDC_LOTS) ((CEdit*)GetDlgItem(IDC_LOTS))->SetSel(0, -1);
    else if (nId > IDC_LOTS && nId <= IDC_TRAILING) SelectEditTail(nullptr, g_PriceEditDigits, (CEdit*)GetDlgItem(nId), m_nDecimals);
}

// Always returns -1, so CollectInput can report and refuse in one statement. A focus id of 0
// leaves the focus where it is.
int COrderPanel::Refuse(const char* pszText, UINT nFocus) {
    AfxMessageBox(pszText, MB_OK);
    if (nFocus) GotoDlgCtrl(GetDlgItem(nFocus));
    return -1;
}

// Reads the controls into the order members and returns 0, or -1 after telling the user what is
// wrong, in which case the panel stays open. The checks on lots, price and parking come before
// step 4, so a refusal there leaves the earlier lots, price and stops untouched; the order kind
// has been taken by then.
int COrderPanel::CollectInput(UINT nButton) {
    // 1. The controls are read one by one below.
    // 2.
    if (!IsSpread()) {
        CComboBox* pKind = (CComboBox*)GetDlgItem(IDC_ORDER_KIND);
        const int choice = pKind->GetCurSel() < 0 ? 0 : pKind->GetCurSel();
        if (choice == CHOICE_TAS) {
            const FuturesProductRecord* pProduct = m_pContract ? GetContractProduct(m_pContract) : nullptr;
            // TAS needs a futures contract whose product carries the TAS flag and which is not of
            // KIND_GROUP2. A stock has no m_pContract and is refused here too.
            if (!pProduct || (m_pContract->kind & KIND_GROUP2) || !(pProduct->flags & PRODUCT_TAS)) {
                AfxMessageBox("本合约不能进行TAS交易!", MB_OK);
                pKind->SetCurSel(0);
                return -1;
            }
            m_nOrderKind = ORDER_KIND_TAS;
        } else {
            m_nOrderKind = kOrderKindOfChoice[choice];
            // Remembered per exchange for SelectOrderKindOfSlot. TAS takes the other branch and is
            // not stored, so one TAS order does not make it the default.
            g_FakFlags[m_nExchangeSlot < 6 ? m_nExchangeSlot : 0] = (BYTE)choice;
        }
    }
    // 3.
    CString text;
    GetDlgItemText(IDC_LOTS, text);
    const int lots = std::atoi(text.Left(19));
    // A modifying panel may pass with 0 lots; a new order may not.
    if (lots < 1 && !IsModifying()) return Refuse("数量不能为0!", IDC_LOTS);
    // A price that is no number is refused rather than read as 0, a market order.
    bool bValid = true;
    const double price = FieldNumber(IDC_PRICE, &bValid);
    if (!bValid) return Refuse("价格输入有误!", IDC_PRICE);
    if (!m_bSimpleForm && IsDlgButtonChecked(IDC_TRIGGER) && nButton == IDC_PARK)
        return Refuse("触发单不能作为预埋单!", IDC_PARK);
    // 4.
    m_nLots = lots;
    m_bReverse = 0;
    // The flags are rebuilt from the boxes, so a condition that was unticked since opening does
    // not linger.
    m_nStopFlags = 0;
    TakeAccountChoice();
    m_bSpeculation = IsDlgButtonChecked(IDC_HEDGE) ? 0 : 1;
    m_nSide = m_cbSide.GetCurSel() == 1 ? 1 : 0;
    m_nOffset = m_cbOffset.GetCurSel() < 0 ? OFFSET_OPEN : m_cbOffset.GetCurSel();
    m_dPrice = price;
    // 5.
    m_dTriggerPrice = 0;
    m_dTrailingDistance = m_dStopLossPrice = m_dTakeProfitPrice = 0;
    if (!m_bSimpleForm) {
        if (IsDlgButtonChecked(IDC_TRIGGER)) {
            m_dTriggerPrice = FieldNumber(IDC_TRIGGER_PRICE);
            // A spread can validly trigger at zero or below, so its ticked box alone counts. For a
            // single contract a trigger of 0 or less means that none was given, and the order goes
            // without one.
            if (m_dTriggerPrice > 0 || IsSpread()) {
                m_nStopFlags |= STOP_TRIGGER;
                m_nTriggerDirection = ((CComboBox*)GetDlgItem(IDC_TRIGGER_DIRECTION))->GetCurSel() == 1 ? 1 : 0;
            } else {
                m_dTriggerPrice = 0;
            }
        }
        if (IsDlgButtonChecked(IDC_TRAILING_BOX)) {
            m_dTrailingDistance = FieldNumber(IDC_TRAILING);
            // A distance has to be positive, for spreads as well.
            if (m_dTrailingDistance > 0) m_nStopFlags |= STOP_TRAILING;
        }
        if (IsDlgButtonChecked(IDC_STOP_LOSS_BOX)) {
            m_dStopLossPrice = FieldNumber(IDC_STOP_LOSS);
            if (m_dStopLossPrice > 0 || IsSpread()) m_nStopFlags |= STOP_LOSS;
            else m_dStopLossPrice = 0;
        }
        if (IsDlgButtonChecked(IDC_TAKE_PROFIT_BOX)) {
            m_dTakeProfitPrice = FieldNumber(IDC_TAKE_PROFIT);
            if (m_dTakeProfitPrice > 0 || IsSpread()) m_nStopFlags |= STOP_TAKE_PROFIT;
            else m_dTakeProfitPrice = 0;
        }
    }
    // 6.
    m_nAction = nButton == IDC_PARK ? ORDER_ACTION_PARK : ORDER_ACTION_SEND;
    // Reverse is sent as an ordinary order with this flag set; it has no action code of its own.
    m_bReverse = nButton == IDC_REVERSE ? 1 : 0;
    return 0;
}

void COrderPanel::OnOrderButton(UINT nId) {
    if (CollectInput(nId) == 0) CFloatingPanel::OnOK();
}

// Acts as the button that holds the focus. With the focus anywhere else, the cancel button
// included, it goes to OnCancel, so Enter cannot send an order by accident.
void COrderPanel::OnOK() {
    const HWND hFocus = ::GetFocus();
    for (UINT id : {IDC_SEND, IDC_REVERSE, IDC_PARK}) {
        if (hFocus && hFocus == GetDlgItem(id)->GetSafeHwnd()) {
            OnOrderButton(id);
            return;
        }
    }
    CFloatingPanel::OnCancel();
}

int COrderPanel::IsKeyForPopup(MSG*) {
    const HWND hFocus = ::GetFocus();
    return hFocus && hFocus == m_hContractEdit ? 1 : 0;
}

// Makes the panel usable from the keyboard: Enter and Down go forward, Up goes back, Left and
// Right step the number fields. The key-ups of handled keys are swallowed as well, while the
// action itself happens on key-down, so it runs once per press.
BOOL COrderPanel::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP) return CFloatingPanel::PreTranslateMessage(pMsg);
    const bool bDown = pMsg->message == WM_KEYDOWN;
    const HWND hFocus = ::GetFocus();
    WPARAM key = pMsg->wParam;
    // A held Enter's repeats would walk on to the send button and press it once per repeat.
    if (key == VK_RETURN && bDown && (HIWORD(pMsg->lParam) & KF_REPEAT)) return TRUE;
    if (key == VK_RETURN) {
        for (HWND h : m_hEnterButtons) {
            if (h && h == hFocus) return CDialog::PreTranslateMessage(pMsg);
        }
    }
    if (key == VK_RETURN || key == VK_DOWN) {
        if (hFocus != m_hContractEdit) {
            if (bDown) NextDlgCtrl();
            return TRUE;
        }
        key = VK_TAB;  // the contract edit hears it as Tab below
    }
    if (key == VK_LEFT || key == VK_RIGHT) {
        for (const ArrowField& field : m_ArrowFields) {
            if (field.hWnd && field.hWnd == hFocus) {
                // Left passes 1 and Right -1, taking the place of the iDelta that the spins hand
                // to StepField.
                if (bDown) StepField(field.nStepKind, key == VK_LEFT ? 1 : -1);
                return TRUE;
            }
        }
    }
    if (key == VK_UP) {
        // Shift+Tab: back to the previous field, within the panel.
        if (bDown) PrevDlgCtrl();
        return TRUE;
    }
    if (hFocus && hFocus == m_hContractEdit) {
        if (key == VK_TAB) {
            if (bDown) NextDlgCtrl();
            return TRUE;
        }
        // Swallowed here, because a dialog would otherwise take Escape as cancel and the panel
        // would close while a code is being typed.
        if (key == VK_ESCAPE) return TRUE;
        if (key == VK_SHIFT) return CDialog::PreTranslateMessage(pMsg);
        if (m_pCodePopup && bDown) {
            // Typing in the contract edit opens the lookup popup. For Left and Backspace the
            // present text is copied into the popup with the caret at its end, so editing goes on
            // from there; Left and Right also move the focus into it.
            if (!m_pCodePopup->IsWindowVisible()) m_pCodePopup->ShowPopup(5);
            if (key == VK_LEFT || key == VK_BACK) {
                CString text;
                GetDlgItemText(IDC_CONTRACT, text);
                m_pCodePopup->SetInput(text);
                if (HWND hInput = m_pCodePopup->GetInputWnd()) ::SendMessage(hInput, EM_SETSEL, text.GetLength(), text.GetLength());
            }
            if (key == VK_LEFT || key == VK_RIGHT) {
                if (HWND hInput = m_pCodePopup->GetInputWnd()) ::SetFocus(hInput);
            }
        }
        return CFloatingPanel::PreTranslateMessage(pMsg);
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void COrderPanel::OnContractKillFocus() {
    // If another window is active, the popup itself for instance, it stays open. It is hidden only
    // when the focus went to another control of this panel.
    if (!m_pCodePopup || ::GetActiveWindow() != m_hWnd) return;
    if (::GetFocus() == m_hContractEdit) return;
    m_pCodePopup->ShowWindow(SW_HIDE);
}

void COrderPanel::OnContractPicked() {
    if (!m_pCodePopup) return;
    // A picked instrument has an id above 0xFFFF with the table index in its low word: 0x0002000C
    // has index 12. The value -1 reports input that matched nothing; other small values change no
    // contract.
    const int id = m_pCodePopup->m_nPickedKey;
    if (id > 0xFFFF) {
        InstrumentRecord* pRecord = InstrumentFromId(id);
        if (pRecord && std::memcmp(&pRecord->key, &m_Contract.key, sizeof(InstrumentKey)) != 0) {
            // ChangeContract refuses while modifying, but by then key and index are already
            // overwritten, so the copy is put back.
            CodeItem previous = m_Contract;
            m_Contract.key = pRecord->key;
            m_Contract.index = (int16_t)(id & 0xFFFF);
            ChangeContract();
            if (IsModifying()) m_Contract = previous;
        }
    }
    m_pCodePopup->ShowWindow(SW_HIDE);
    m_pCodePopup->SetInput("");
    if (id == -1) {
        AfxMessageBox("合约输入有误!", MB_OK);
        GotoDlgCtrl(GetDlgItem(IDC_CONTRACT));
    } else {
        GotoDlgCtrl(&m_cbSide);
    }
}

LRESULT COrderPanel::OnPopupNotice(WPARAM wParam, LPARAM) {
    if (wParam != 0 || !m_pCodePopup) return 0;
    m_pCodePopup->ShowWindow(SW_HIDE);
    m_pCodePopup->SetInput("");
    GotoDlgCtrl(GetDlgItem(IDC_CONTRACT));
    return 0;
}

// Expects the new key and index already in m_Contract, and does nothing further if they resolve to
// no instrument or to the same one. The quote is refreshed after the scale has been resolved, so
// prices appear with the new contract's decimals.
void COrderPanel::ChangeContract() {
    // 1.
    if (IsModifying()) {
        AfxMessageBox("当前状态不适合更换合约!", MB_OK);
        return;
    }
    // 2.
    const InstrumentRecord* pBefore = m_pInstrument;
    const BYTE slotBefore = m_nExchangeSlot;
    if (!ResolveContract() || m_pInstrument == pBefore) return;
    // The ratio belongs to the old contract, and the first-refresh flag lets the new contract's
    // price replace the old one even without a link.
    m_dMarginRatio = 0;
    m_bFirstRefresh = 1;
    // 3.
    m_szInstrumentId[0] = 0;
    if (m_pContract) GetExchangeInstrumentId(m_pInstrument, m_Contract.index, m_szInstrumentId);
    // Falls back to the contract's own code when the exchange id is empty, as it is for stocks,
    // which have no m_pContract.
    if (!m_szInstrumentId[0]) TrimRightCopy(m_szInstrumentId, m_Contract.key.code, 6);
    SetDlgItemText(IDC_CONTRACT, m_szInstrumentId);
    // 4.
    if (!IsSpread() && m_nExchangeSlot != slotBefore) SelectOrderKindOfSlot();
    // 5.
    if (AddSubscribedContract(&m_Contract) > 0) {
        if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_FRAME_COMMAND, kMainFrameSubscribe, 0);
    }
    RefreshQuote();
    // 6.
    if (IsMulti()) RequestAvailability(nullptr, 1);
    else if (AccountRecord* pAccount = ChosenAccount()) RequestAvailability(pAccount, 1);
}
