/*
 * Runs the order panel for a two-leg spread, and the trade bar functions that open it and take its
 * result. The bar fills in the legs before creating the window; ResolveLegs then finds each leg's
 * quote record, variety and decimals, on which prices and margin depend. Quotes flow through
 * ReadSpreads into the shown prices, margin ratios through ShowAvailability into the number of
 * copies the funds allow. A sent order is gathered in m_SpreadOrder and either placed as new or
 * used to modify an existing one.
 */
#include "trading/panels/SpreadOrderPanel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/ChartData.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SubscribedContracts.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/afx/App.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/MarginRate.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/book/TradeGlobals.h"

namespace {

// The leg and ratio controls are addressed as the first leg's id plus 0 or 1, so the second leg's
// ids must directly follow the first's.
enum : UINT {
    IDC_SPREAD_LEG_A = 1051, IDC_SPREAD_RATIO_A = 1061, IDC_SPREAD_RATIO_B = 1062, IDC_SPREAD_UP = 1067,
    IDC_SPREAD_DOWN = 1066, IDC_SPREAD_TRIGGER_BOX = 1132, IDC_SPREAD_TRIGGER = 1039, IDC_SPREAD_PRICE = 1038,
    IDC_SPREAD_OPENABLE = 1391, IDC_SPREAD_CLOSABLE = 1392,
};
constexpr UINT kSpreadFrameSubscribe = 266;  // the frame requests the subscribed contracts' quotes
constexpr int kSpreadRatioMax = 1000;
constexpr int kArbitrageListKind = 7;

// A quote counts once it has arrived and carries a last price.
bool QuotePresent(const int32_t* word) { return word && (word[QUOTE_STAMP] & 0xFFFF) != 0 && word[QUOTE_LAST_PRICE] != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CSpreadOrderPanel, COrderPanel)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_SPREAD_RATIO_A, IDC_SPREAD_RATIO_B, &CSpreadOrderPanel::OnRatioChange)
END_MESSAGE_MAP()

CSpreadOrderPanel::CSpreadOrderPanel(CArray<AccountRecord>* pAccounts, const DWORD* pPreferredAccount, CTradeBar* pOwner)
    : COrderPanel(pAccounts, nullptr, IDD_SPREAD_PANEL, ORDER_PANEL_SPREAD, pPreferredAccount, pOwner) {
    // Neutral values until the legs are filled in: a divisor of 1 keeps the price divisions
    // defined.
    for (ArbitrageLeg& leg : m_Legs) {
        leg.ratio = 1;
        leg.priceDivisor = 1;
    }
}

// Reads the leading digits; anything outside 1 to 1000 becomes 1 and is not clamped. "12" gives
// 12, while "", "0" and "1001" all give 1.
int16_t CSpreadOrderPanel::RatioOf(const char* pszText) {
    const long value = std::strtol(pszText ? pszText : "", nullptr, 10);
    return (int16_t)(value >= 1 && value <= kSpreadRatioMax ? value : 1);
}

void CSpreadOrderPanel::ResolveLegs() {
    m_bSpeculation = 0;
    m_nDecimals = 0;
    m_nPriceDivisor = 1;
    pFutVarity = nullptr;
    if (m_nLegCount < 2) m_nLegCount = 2;
    bool bAdded = false;
    for (int n = 0; n < 2; ++n) {
        ArbitrageLeg& leg = m_Legs[n];
        LegRefs& refs = m_LegRefs[n];
        // Cleared first, so a leg that drops out at one of the checks below keeps null pointers,
        // which ReadSpreads and ShowAvailability take as no data.
        refs.pQuote = nullptr;
        refs.pVariety = nullptr;
        std::memset(leg.instrumentId, 0, sizeof leg.instrumentId);
        if (!leg.code.key.market) continue;
        const InstrumentRecord* pRecord = FindInstrument(&leg.code, false);
        if (!pRecord) continue;
        const int index = leg.code.index;
        if (IsStockKey(&leg.code.key)) {
            if (!g_StockQuotes || index < 0 || index >= g_StockCount) continue;
            refs.pQuote = g_StockQuotes[index].word;
            // A stock leg gets no variety, so a spread containing one never shows an openable
            // count.
            leg.decimals = 3;
        } else {
            if (!g_FuturesQuotes || !g_FuturesContracts || index < 0 || index >= g_FuturesCount) continue;
            refs.pQuote = g_FuturesQuotes[index].word;
            const FuturesContractRecord& contract = g_FuturesContracts[index];
            leg.decimals = contract.decimals;
            // The variety list's own entry: a scratch record of the pool would be reused meanwhile.
            const int v = contract.futVarityIndex;
            if (v >= 0 && v < g_FutVarietyList.GetSize()) refs.pVariety = &g_FutVarietyList[v];
            GetExchangeInstrumentId(pRecord, (int16_t)index, leg.instrumentId);
        }
        // Without an exchange id, the leg falls back to the trimmed code of its key, so the panel
        // still has a name to show.
        if (!leg.instrumentId[0]) TrimRightCopy(leg.instrumentId, leg.code.key.code, 6);
        leg.priceDivisor = GetPriceDivisor(leg.decimals);
        if (leg.priceDivisor <= 0) leg.priceDivisor = 1;
        // The spread takes the decimals of its finer leg: legs with 1 and 2 decimals give a spread
        // with 2.
        if (leg.decimals > m_nDecimals) {
            m_nDecimals = leg.decimals;
            m_nPriceDivisor = leg.priceDivisor;
        }
        if (AddSubscribedContract(&leg.code) > 0) bAdded = true;
    }
    if (bAdded) {
        // Posted once after both legs, so two new contracts cause one subscription request.
        if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_FRAME_COMMAND, kSpreadFrameSubscribe, 0);
    }
    // Comparing pointers is enough because both point into the same variety list. Only two legs of
    // one variety give the panel a variety and its tick; otherwise the tick comes from the
    // divisor, 0.01 for a divisor of 100.
    if (m_LegRefs[0].pVariety && m_LegRefs[0].pVariety == m_LegRefs[1].pVariety) {
        m_Varity = *m_LegRefs[0].pVariety;
        pFutVarity = &m_Varity;
    }
    m_dTick = pFutVarity ? pFutVarity->priceTick : 1.0 / m_nPriceDivisor;
}

BOOL CSpreadOrderPanel::OnInitDialog() {
    // 1. - 4.
    ResolveLegs();
    // 5.
    const BOOL result = COrderPanel::OnInitDialog();
    for (int n = 0; n < 2; ++n) {
        SetDlgItemText(IDC_SPREAD_LEG_A + n, m_Legs[n].instrumentId);
        SetDlgItemInt(IDC_SPREAD_RATIO_A + n, (UINT)m_Legs[n].ratio, TRUE);
    }
    // Ticked at the start, which lets RefreshQuote carry the current spread into the trigger
    // price.
    CheckDlgButton(IDC_SPREAD_TRIGGER_BOX, BST_CHECKED);
    if (CWnd* pClosable = GetDlgItem(IDC_SPREAD_CLOSABLE)) pClosable->ShowWindow(SW_HIDE);
    return result;
}

bool CSpreadOrderPanel::ReadSpreads(double& dUp, double& dDown) {
    for (int n = 0; n < 2; ++n) {
        const int32_t* word = m_LegRefs[n].pQuote;
        if (!word) continue;
        // Each leg is scaled by its own divisor, since the two may have different decimals.
        m_Legs[n].bid = word[QUOTE_BID_PRICE] / (double)m_Legs[n].priceDivisor;
        m_Legs[n].ask = word[QUOTE_ASK_PRICE] / (double)m_Legs[n].priceDivisor;
    }
    // Both quotes must be present; a single leg's price would otherwise pass for a spread.
    if (!QuotePresent(m_LegRefs[0].pQuote) || !QuotePresent(m_LegRefs[1].pQuote)) return false;
    // Buying the spread buys leg A at its ask and sells leg B at its bid; selling does the
    // reverse. With A at 100/101 and B at 90/91, up is 101 - 90 = 11 and down is 100 - 91 = 9.
    dUp = m_Legs[0].ask - m_Legs[1].bid;
    dDown = m_Legs[0].bid - m_Legs[1].ask;
    return true;
}

void CSpreadOrderPanel::RefreshQuote() {
    if (!m_hWnd) return;
    // 1., 2.
    double up = 0, down = 0;
    if (!ReadSpreads(up, down)) return;
    const auto show = [this](UINT nId, double value) {
        char text[64] = {};
        if (m_nDecimals) FormatAmountText(value, m_nDecimals, text, 1);
        else std::snprintf(text, sizeof text, "%d", (int)value);
        SetDlgItemText(nId, text);
    };
    show(IDC_SPREAD_UP, up);
    show(IDC_SPREAD_DOWN, down);
    const double price = m_nSide == 1 ? down : up;
    // The price field is rewritten only when the value changes, not on each quote.
    if (price != m_dPrice) {
        m_dPrice = price;
        show(IDC_SPREAD_PRICE, price);
    }
    // 3.
    if (m_nModifiedIndex < 0 && m_nPriceLink != PRICE_LINK_NONE && IsDlgButtonChecked(IDC_SPREAD_TRIGGER_BOX) &&
        m_dTriggerPrice != price) {
        // Only a new order's trigger follows the market; an order being modified has an index of 0
        // or more and keeps the trigger it was opened with.
        m_dTriggerPrice = price;
        show(IDC_SPREAD_TRIGGER, price);
    }
}

void CSpreadOrderPanel::RequestAvailability(AccountRecord* pAccount, int) {
    // A null account means the one chosen in the panel.
    if (!pAccount) pAccount = ChosenAccount();
    if (!pAccount || !m_pOwner) return;
    for (int n = 0; n < 2; ++n) {
        if (!m_Legs[n].code.key.market) continue;
        RequestMarginRate(*pAccount, m_Legs[n].code, m_bSpeculation, m_Legs[n].instrumentId, m_LegRefs[n].dMarginRatio, m_pOwner, n);
    }
    ShowAvailability(1);
}

// Adds the margins of both legs for one copy, with no relief for their opposite sides, and returns
// 0 when a quote, variety or ratio is lacking. Multiplier 10, leg ratio 2, margin ratio 0.1 and
// price 3500 make 7000 for a leg.
double CSpreadOrderPanel::MarginPerCopy() const {
    double margin = 0;
    for (int n = 1; n >= 0; --n) {
        const LegRefs& refs = m_LegRefs[n];
        if (!refs.pQuote || !refs.pVariety || refs.dMarginRatio <= 0) return 0;
        // The day's high, or the upper limit while there is no high yet, puts the margin on the
        // cautious side of the last price.
        const int32_t high = refs.pQuote[QUOTE_HIGH] > 0 ? refs.pQuote[QUOTE_HIGH] : refs.pQuote[QUOTE_UPPER_LIMIT];
        const double price = high / (double)m_Legs[n].priceDivisor;
        margin += refs.pVariety->multiplier * m_Legs[n].ratio * refs.dMarginRatio * price;
    }
    return margin;
}

void CSpreadOrderPanel::ShowAvailability(int nMode) {
    if (!m_hWnd) return;
    CWnd* pOpenable = GetDlgItem(IDC_SPREAD_OPENABLE);
    // 1.
    for (const LegRefs& refs : m_LegRefs) {
        if (!refs.pQuote || !refs.pVariety) {
            if (pOpenable) pOpenable->ShowWindow(SW_HIDE);
            return;
        }
    }
    // 2.
    AccountRecord* pAccount = ChosenAccount();
    if (!pAccount) return;
    {
        // Funds and ratios change on the CTP threads.
        CSingleLock lock(m_pOwner ? &m_pOwner->m_mtxAccounts : nullptr, m_pOwner != nullptr);
        // 3.
        if (nMode == 2) {
            // An account without an entry for a leg leaves the ratio already held for it.
            for (int n = 0; n < 2; ++n) {
                if (const MarginRatioEntry* pEntry = FindRatioEntry(pAccount->pMarginRatios.get(), m_Legs[n].code.key))
                    m_LegRefs[n].dMarginRatio = pEntry->ratio;
            }
        }
        if (m_LegRefs[0].dMarginRatio <= 0 || m_LegRefs[1].dMarginRatio <= 0) return;
        // 4.
        const double margin = MarginPerCopy();
        // Also catches the 0 that MarginPerCopy returns for missing data, before it becomes a
        // divisor. The count shown earlier then stays. With 50000 available and 14000 per copy,
        // the quotient is about 3.57, of which WholeLots makes the count.
        if (margin < 1) return;
        m_nOpenableCopies = WholeLots(pAccount->funds.available / margin);
    }
    CString text;
    text.Format("可开份数:%d", m_nOpenableCopies);
    SetDlgItemText(IDC_SPREAD_OPENABLE, text);
    if (pOpenable) pOpenable->ShowWindow(SW_SHOW);
    // 5.
    if (CWnd* pClosable = GetDlgItem(IDC_SPREAD_CLOSABLE)) pClosable->ShowWindow(SW_HIDE);
}

void CSpreadOrderPanel::OnOpenableAnswer(DWORD, DWORD) {
    AccountRecord* pAccount = ChosenAccount();
    if (!pAccount) return;
    {
        // The lock ends with this block, because ShowAvailability takes it again itself.
        CSingleLock lock(m_pOwner ? &m_pOwner->m_mtxAccounts : nullptr, m_pOwner != nullptr);
        for (int n = 0; n < 2; ++n) {
            if (const MarginRatioEntry* pEntry = FindRatioEntry(pAccount->pMarginRatios.get(), m_Legs[n].code.key))
                m_LegRefs[n].dMarginRatio = pEntry->ratio;
        }
    }
    // The ratios of the two legs may become known at different times, so nothing is shown until
    // both are there.
    if (m_LegRefs[0].dMarginRatio > 0 && m_LegRefs[1].dMarginRatio > 0) ShowAvailability(1);
}

void CSpreadOrderPanel::OnRatioChange(UINT nId) {
    CString text;
    GetDlgItemText(nId, text);
    // The id's distance from the first ratio field is the leg index: 1062 - 1061 = 1 is the second
    // leg.
    m_Legs[nId - IDC_SPREAD_RATIO_A].ratio = RatioOf(text);
    ShowAvailability(1);
}

// ---- The bar's side of the spread panel ---------------------------------------------------

void CTradeBar::OpenSpreadOrderPanel() {
    // The bar holds one order panel at a time; an existing one, of whatever kind, is brought up
    // and no second is made.
    if (m_pOrderPanel) {
        if (::IsWindow(m_pOrderPanel->GetSafeHwnd())) m_pOrderPanel->ShowWindow(SW_SHOW);
        return;
    }
    if (AccountCount() == 0) return;
    CodeItem legs[2] {};
    // The legs are resolved in local copies, so the stored spread setup keeps its contracts as
    // chosen.
    std::memcpy(&legs[0], g_SpreadAnalysisSetup + SPREAD_CONTRACT_A, sizeof(CodeItem));
    std::memcpy(&legs[1], g_SpreadAnalysisSetup + SPREAD_CONTRACT_B, sizeof(CodeItem));
    for (CodeItem& leg : legs) {
        if (!leg.key.market || !ResolveContinuousContract(&leg)) {
            AfxMessageBox("请先指定套利合约(通过行情报价窗口弹出菜单选定)");
            return;
        }
    }
    auto* pPanel = new CSpreadOrderPanel(&m_arAccounts, nullptr, this);
    // Must precede Create, because OnInitDialog resolves the legs from these codes.
    for (int n = 0; n < 2; ++n) pPanel->m_Legs[n].code = legs[n];
    pPanel->m_nLegCount = 2;
    pPanel->m_nSide = 0;
    pPanel->m_nLots = 1;
    pPanel->m_nOffset = 0;
    if (!pPanel->Create(IDD_SPREAD_PANEL, this)) {
        delete pPanel;
        return;
    }
    pPanel->ShowWindow(SW_SHOW);
    // Stored only after Create has succeeded, so a failed panel leaves no pointer behind.
    m_pOrderPanel = pPanel;
}

void CTradeBar::ModifyArbitrageOrder(int nIndex) {
    if (m_pOrderPanel) {
        if (::IsWindow(m_pOrderPanel->GetSafeHwnd())) m_pOrderPanel->ShowWindow(SW_SHOW);
        return;
    }
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const ArbitrageOrderRecord* pRecord = ArbitrageAt(nIndex);
    // An order whose stage is STAGE_CANCELLED or later can no longer be modified.
    if (!pRecord || pRecord->stage >= STAGE_CANCELLED) return;
    // Copied under the lock, so the panel can be filled and created after the order book is
    // released.
    const ArbitrageOrderRecord record = *pRecord;
    m_bArbitrageDirty = 1;
    lock.Unlock();
    m_nPanelAccountWord = MakeAccountWord(record.accountSlot, (WORD)record.accountKey);
    auto* pPanel = new CSpreadOrderPanel(&m_arAccounts, &m_nPanelAccountWord, this);
    pPanel->m_nStopFlags = record.flags & (STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT | STOP_TRIGGER);
    pPanel->m_nSide = record.direction ? 1 : 0;
    for (int n = 0; n < 2; ++n) pPanel->m_Legs[n] = record.leg[n];
    pPanel->m_nLegCount = 2;
    pPanel->m_nDecimals = record.spreadDecimals;
    pPanel->m_nOffset = record.offsets;
    pPanel->m_nLots = record.copies;
    // Only the prices whose flag is set are taken over; the others keep the panel's own initial
    // values.
    if (record.flags & STOP_TRIGGER) {
        pPanel->m_nTriggerDirection = record.triggerAbove ? 1 : 0;
        pPanel->m_dTriggerPrice = record.triggerSpread;
    }
    if (record.flags & STOP_TRAILING) pPanel->m_dTrailingDistance = record.trailDistance;
    if (record.flags & STOP_LOSS) pPanel->m_dStopLossPrice = record.stopLossSpread;
    if (record.flags & STOP_TAKE_PROFIT) pPanel->m_dTakeProfitPrice = record.takeProfitSpread;
    // The index marks the panel as modifying; a negative one means a new order.
    pPanel->m_nModifiedIndex = (int16_t)nIndex;
    pPanel->m_nModifiedStage = record.stage;
    if (!pPanel->Create(IDD_SPREAD_PANEL, this)) {
        delete pPanel;
        return;
    }
    pPanel->ShowWindow(SW_SHOW);
    m_pOrderPanel = pPanel;
}

void CTradeBar::OnSpreadPanelResult() {
    const PanelOrder& p = m_PanelOrder;
    if (p.nAccount < 0 || p.nAccount >= AccountCount()) {
        LogError("下单输入有误!");
        return;
    }
    // The panel's account by its key: accounts come and go while the panel is open.
    WORD nSlot = (WORD)p.nAccount;
    const int nAccount = FindAccount(nSlot, p.nAccountKey);
    if (nAccount < 0) {
        ReportAccountGone("", "套利单未下");
        return;
    }
    const auto& panel = *static_cast<const CSpreadOrderPanel*>(m_pOrderPanel);
    SpreadPanelOrder& s = m_SpreadOrder;
    s = SpreadPanelOrder {};
    for (int n = 0; n < 2; ++n) {
        s.leg[n] = panel.m_Legs[n];
        // The panel's last quotes are not part of the order, so they are blanked here.
        s.leg[n].bid = s.leg[n].ask = 0;
    }
    s.nFlags = p.nStopFlags;
    s.nDirection = p.nSide;
    s.nOffsets = (BYTE)p.nOffset;
    s.nCopies = p.nLots;
    s.dTriggerSpread = p.dTriggerPrice;
    s.nTriggerDirection = p.nTriggerDirection;
    s.dTrailDistance = p.dTrailingDistance;
    s.dStopLossSpread = p.dStopLossPrice;
    s.dTakeProfitSpread = p.dTakeProfitPrice;
    s.nDecimals = p.nDecimals;
    s.nModifiedIndex = p.nModifiedIndex;
    if (p.nAction == ORDER_ACTION_SEND) {
        // A negative index places a new order for the account found above; otherwise the existing
        // order is changed.
        if (s.nModifiedIndex < 0) PlaceArbitrageFromPanel(nAccount, p.nLots);
        else ModifyArbitrageFromPanel();
    }
    if (ShownListKind() == kArbitrageListKind) PostListRefresh(kArbitrageListKind, true);
}
