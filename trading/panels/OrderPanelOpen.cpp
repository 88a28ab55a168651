// The bar's side of its order panel: opening it (fresh, from an order, to modify a conditional
// order), its OK and cancel, and closing it. Defined beside the panel: the bar's layer does not
// see the panel's class.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/panels/MultiAccountOrderPanel.h"
#include "trading/panels/OrderPanel.h"

namespace {

enum : int {
    OPTION_CONFIRM_ORDERS = 1,
    OPTION_KEEP_PANEL = 11,
    OPTION_CLEAR_LOTS = 13,
    OPTION_MULTI_ACCOUNT = 9,  // the multi-account panel in place of the single-account one
    OPTION_LOTS_FIRST = 17,  // the lots row above the price row
};
enum { LIST_ORDERS = 2, LIST_CONDITIONAL = 5, LIST_PARKED = 6 };

// The cast is unchecked: m_pOrderPanel may hold only a COrderPanel or a class derived from it,
// such as the multi-account panel.
COrderPanel* PanelOf(CWnd* pWnd) { return static_cast<COrderPanel*>(pWnd); }

UINT MultiDialog() { return g_TradeBaseOptions[OPTION_LOTS_FIRST] ? IDD_MULTI_PANEL_LOTS_FIRST : IDD_MULTI_PANEL; }

UINT SingleDialog() { return g_TradeBaseOptions[OPTION_LOTS_FIRST] ? IDD_ORDER_PANEL_LOTS_FIRST : IDD_ORDER_PANEL; }

// The fields an order or a conditional order presets in the panel.
void PresetFromOrder(COrderPanel& panel, const OrderRecord& order) {
    // The trigger flag passes here too; OpenOrderPanelForOrder strips it again, while
    // ModifyConditionalOrder keeps it and adds the trigger's price and direction.
    panel.m_nStopFlags = order.stopFlags & (STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT | STOP_TRIGGER);
    panel.m_nSide = (order.flags & ORDER_SELL) ? 1 : 0;
    std::memcpy(panel.m_szInstrumentId, order.instrumentId, sizeof panel.m_szInstrumentId);
    // An id that fills the whole array arrives without a terminator, so the last byte is forced to
    // zero.
    panel.m_szInstrumentId[sizeof panel.m_szInstrumentId - 1] = 0;
    panel.m_dPrice = order.price;
    panel.m_nLots = order.lots;
    // ORDER_CLOSE is tested first, so an order carrying both closing flags presets a plain close.
    panel.m_nOffset = (order.flags & ORDER_CLOSE) ? OFFSET_CLOSE : (order.flags & ORDER_CLOSE_TODAY) ? OFFSET_CLOSE_TODAY : OFFSET_OPEN;
    panel.m_bSpeculation = (order.flags & ORDER_HEDGE) ? 0 : 1;
    if (order.stopFlags & STOP_TRAILING) panel.m_dTrailingDistance = order.trailDistance;
    if (order.stopFlags & STOP_LOSS) panel.m_dStopLossPrice = order.stopLossPrice;
    if (order.stopFlags & STOP_TAKE_PROFIT) panel.m_dTakeProfitPrice = order.takeProfitPrice;
    panel.m_nOrderKind = order.attributes;
}

bool ShowPanel(COrderPanel* pPanel, CWnd* pOwner) {
    if (!pPanel->Create(pPanel->m_nDialogId, pOwner)) return false;
    pPanel->ShowWindow(SW_SHOW);
    return true;
}

// What the bar reads of the panel on OK.
void TakeResult(const COrderPanel& panel, PanelOrder& out) {
    // Assigning a fresh PanelOrder first keeps leftovers of the previous result out, such as the
    // variety of an earlier contract when this panel has none.
    out = PanelOrder {};
    out.nKind = panel.m_nMode;
    out.nAction = panel.m_nAction;
    out.nAccount = panel.m_nAccountIndex;
    out.nAccountKey = panel.m_nAccountKey;
    out.code = panel.m_Contract;
    std::memcpy(out.szInstrumentId, panel.m_szInstrumentId, sizeof out.szInstrumentId);
    out.nSide = panel.m_nSide;
    out.nOffset = panel.m_nOffset;
    out.bSpeculation = panel.m_bSpeculation;
    out.dPrice = panel.m_dPrice;
    out.nLots = panel.m_nLots;
    out.nStopFlags = panel.m_nStopFlags;
    out.dTrailingDistance = panel.m_dTrailingDistance;
    out.dStopLossPrice = panel.m_dStopLossPrice;
    out.dTakeProfitPrice = panel.m_dTakeProfitPrice;
    out.dTriggerPrice = panel.m_dTriggerPrice;
    out.nTriggerDirection = panel.m_nTriggerDirection;
    out.nAttributes = panel.m_nOrderKind;
    out.nDecimals = panel.m_nDecimals;
    // The simple window takes its stops by the one-click rules.
    out.bVarietyStops = panel.m_bSimpleForm;
    // The variety is copied by value because the panel can be destroyed while the bar is still
    // working through the order.
    if (panel.pFutVarity) {
        out.bHasVarity = 1;
        out.varity = *panel.pFutVarity;
    }
    out.bReverse = panel.m_bReverse;
    out.nModifiedIndex = panel.m_nModifiedIndex;
    out.nModifiedStage = panel.m_nModifiedStage;
    out.bOrigin = panel.m_bOrigin;
    out.nOriginFlags = panel.m_nOriginFlags;
    out.nOriginStage = panel.m_nOriginStage;
    out.nOriginIndex = panel.m_nOriginIndex;
}

// A sent order uses up the lots the panel showed as openable or closable.
void LowerCachedLots(COrderPanel& panel, const PanelOrder& p) {
    // Stops at zero: 3 lots shown less 5 sent leaves 0, not -2.
    auto lower = [&](int32_t& n) { n = std::max(0, n - p.nLots); };
    if (p.nOffset == OFFSET_OPEN) {
        // Only a positive count is lowered; a -1, meaning no figure, would otherwise be turned
        // into 0 by the clamp.
        if (panel.m_nOpenableLots > 0) lower(panel.m_nOpenableLots);
        return;
    }
    // A sell closes the long side, a buy the short one.
    lower(panel.m_nClosable[p.nSide ? CLOSE_LONG : CLOSE_SHORT]);
    // Today's lots are part of the side's total, so closing today lowers both: a sell of 2 turns 5
    // long with 3 of today into 3 and 1.
    if (p.nOffset == OFFSET_CLOSE_TODAY) lower(panel.m_nClosable[p.nSide ? CLOSE_LONG_TODAY : CLOSE_SHORT_TODAY]);
}

}  // namespace

// Builds the panel, presets it and only then creates the window, since Create runs the dialog's
// initialisation, which then finds the values in place. Returns null after a failed creation, with
// the object already deleted. The caller stores the pointer in m_pOrderPanel, and ClosePanel
// deletes it.
CWnd* CTradeBar::CreateOrderPanel(const OrderPanelPrefill& prefill) {
    auto* pPanel = new COrderPanel(&m_arAccounts, &prefill.code, SingleDialog(), ORDER_PANEL_SINGLE, prefill.pPreferredAccount, this);
    pPanel->m_nSide = prefill.nSide ? 1 : 0;
    CopyGbk(pPanel->m_szInstrumentId, sizeof pPanel->m_szInstrumentId, prefill.szInstrumentId);
    // The opener's price is in the contract's price units.
    pPanel->m_dPrice = prefill.dPrice / GetPriceDivisor(pPanel->m_nDecimals);
    pPanel->m_nLots = prefill.nLots;
    pPanel->m_nOffset = prefill.nOffset <= 2 ? prefill.nOffset : 0;
    pPanel->m_bSpeculation = prefill.nHedge ? 1 : 0;
    pPanel->m_nLotsRule = prefill.nLotsRule;
    if (!ShowPanel(pPanel, this)) {
        delete pPanel;
        return nullptr;
    }
    return pPanel;
}

CWnd* CTradeBar::CreateMultiAccountPanel(const OrderPanelPrefill& prefill) {
    auto* pPanel = new CMultiAccountOrderPanel(&m_arAccounts, &prefill.code, MultiDialog(), this);
    pPanel->m_pPreferredMulti = prefill.pPreferredAccount;
    pPanel->m_nSide = prefill.nSide ? 1 : 0;
    std::snprintf(pPanel->m_szInstrumentId, sizeof pPanel->m_szInstrumentId, "%s", prefill.szInstrumentId);
    // The divisor comes from the decimals the constructor left in the panel: with a divisor of 10,
    // a price of 35002 becomes 3500.2.
    pPanel->m_dPrice = prefill.dPrice / GetPriceDivisor(pPanel->m_nDecimals);
    pPanel->m_nLots = prefill.nLots;
    pPanel->m_nOffset = prefill.nOffset <= 2 ? prefill.nOffset : 0;
    pPanel->m_bSpeculation = prefill.nHedge ? 1 : 0;
    if (!ShowPanel(pPanel, this)) {
        delete pPanel;
        return nullptr;
    }
    return pPanel;
}

void CTradeBar::RefreshOrderPanelQuote() {
    if (!m_pOrderPanel || !::IsWindow(m_pOrderPanel->GetSafeHwnd())) return;
    PanelOf(m_pOrderPanel)->RefreshQuote();
}

void CTradeBar::ShowPanelAvailability(BYTE nMode) {
    // The quick panel goes first, because the return below leaves when no order panel is open.
    ShowQuickPanelAvailability(nMode);
    if (!m_pOrderPanel || !::IsWindow(m_pOrderPanel->GetSafeHwnd())) return;
    PanelOf(m_pOrderPanel)->ShowAvailability(nMode);
}

void CTradeBar::ClosePanel() {
    if (!m_pOrderPanel) return;
    CWnd* pPanel = m_pOrderPanel;
    // Cleared before the window is destroyed, so a message handled during the destruction finds no
    // panel instead of one half gone.
    m_pOrderPanel = nullptr;
    PanelOf(pPanel)->DetachCodePopup();
    if (::IsWindow(pPanel->GetSafeHwnd())) pPanel->DestroyWindow();
    delete pPanel;
}

// Step 1 of every opener: the spread panel is only brought forward; any other panel goes.
// False when the spread panel stays.
static bool ReplacePanel(CTradeBar& bar) {
    if (bar.m_pOrderPanel && PanelOf(bar.m_pOrderPanel)->m_nMode == ORDER_PANEL_SPREAD) {
        if (::IsWindow(bar.m_pOrderPanel->GetSafeHwnd())) bar.m_pOrderPanel->ShowWindow(SW_SHOW);
        return false;
    }
    bar.ClosePanel();
    return true;
}

// nAccountWord: the account to preselect (a position row's), 0 none; nCloseRule: the lots
// follow the account's position.
void CTradeBar::OpenOrderPanel(const CodeItem& code, int nSide, const char* pszInstrumentId, double dPrice, int nLots,
                               BYTE nOffset, BYTE nHedge, int nAccountWord, int nCloseRule) {
    // 1.
    if (!ReplacePanel(*this)) return;
    // 2.
    if (AccountCount() == 0) return;
    // 3., 4.
    OrderPanelPrefill p;
    p.code = code;
    p.nSide = nSide;
    // A null id is taken as empty, and the copy stops one byte short so a long id leaves room for
    // the terminator.
    std::strncpy(p.szInstrumentId, pszInstrumentId ? pszInstrumentId : "", sizeof p.szInstrumentId - 1);
    p.dPrice = dPrice;
    p.nLots = nLots;
    p.nOffset = nOffset;
    p.nHedge = nHedge;
    // Rule 1 wins over the lots given; with no rule asked for, 0 lots gives rule 2 and, say, 5
    // lots gives rule 0, which leaves offset and lots as the opener set them.
    p.nLotsRule = nCloseRule ? 1 : nLots == 0 ? 2 : 0;
    // Kept in the bar rather than in a local because the panel is handed its address and stays
    // open after this call returns.
    m_nPanelAccountWord = (DWORD)nAccountWord;
    p.pPreferredAccount = nAccountWord ? &m_nPanelAccountWord : nullptr;
    m_pOrderPanel = g_TradeBaseOptions[OPTION_MULTI_ACCOUNT] ? CreateMultiAccountPanel(p) : CreateOrderPanel(p);
}

void CTradeBar::OpenOrderPanelForOrder(const OrderRecord& order, CWnd*, BYTE bCopyOrigin) {
    if (!ReplacePanel(*this)) return;
    if (AccountCount() == 0) return;
    const OrderRecord copy = order;
    m_nPanelAccountWord = MakeAccountWord(copy.accountSlot, (WORD)copy.accountKey);
    auto* pPanel = new COrderPanel(&m_arAccounts, &copy.code, SingleDialog(), ORDER_PANEL_SINGLE, &m_nPanelAccountWord, this);
    PresetFromOrder(*pPanel, copy);
    // The panel starts without a trigger even when the order had one; no trigger price is preset
    // here either.
    pPanel->m_nStopFlags &= (BYTE)~STOP_TRIGGER;
    if (bCopyOrigin) {
        pPanel->m_bOrigin = 1;
        pPanel->m_nOriginFlags = copy.originFlags;
        pPanel->m_nOriginStage = copy.originStage;
        pPanel->m_nOriginIndex = copy.originIndex;
        // A value of 0 or above makes HandlePanelResult close the panel after OK even when the
        // option to keep it open is set.
        if (copy.originFlags & ORIGIN_CONDITIONAL) pPanel->m_nManualCloseIndex = copy.originIndex;
    }
    if (!ShowPanel(pPanel, this)) {
        delete pPanel;
        return;
    }
    m_pOrderPanel = pPanel;
}

void CTradeBar::ModifyConditionalOrder(int nIndex) {
    if (!ReplacePanel(*this)) return;
    // Taken after the old panel is closed and released before the new one is created: the lock
    // covers just the lookup, the copy and the dirty mark, and is not held while window messages
    // run.
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    const ConditionalOrderRecord* pRecord = ConditionalAt(nIndex);
    // A missing record or one at STAGE_CANCELLED or beyond opens nothing; the previous panel is
    // already closed by then.
    if (!pRecord || pRecord->stage >= STAGE_CANCELLED) return;
    const ConditionalOrderRecord record = *pRecord;
    m_bConditionalDirty = 1;
    lock.Unlock();
    m_nPanelAccountWord = MakeAccountWord(record.order.accountSlot, (WORD)record.order.accountKey);
    auto* pPanel = new COrderPanel(&m_arAccounts, &record.order.code, SingleDialog(), ORDER_PANEL_SINGLE, &m_nPanelAccountWord, this);
    PresetFromOrder(*pPanel, record.order);
    if (record.order.stopFlags & STOP_TRIGGER) {
        pPanel->m_dTriggerPrice = record.triggerPrice;
        pPanel->m_nTriggerDirection = record.triggerAbove;
    }
    pPanel->m_nModifiedStage = record.stage;
    // An index of 0 or above is what sends the later OK to ModifyConditionalFromPanel instead of
    // placing a new order.
    pPanel->m_nModifiedIndex = (int16_t)nIndex;
    if (!ShowPanel(pPanel, this)) {
        delete pPanel;
        return;
    }
    m_pOrderPanel = pPanel;
}

LRESULT CTradeBar::OnPanelResult(WPARAM wParam, LPARAM lParam) {
    // wParam is the panel's id with PANEL_OK added for an OK; masking that bit lets both results
    // through and drops other ids.
    if ((wParam & ~(WPARAM)PANEL_OK) != ORDER_PANEL_ID || !m_pOrderPanel) return 0;
    // The window handle identifies the panel for the whole run, since the object may be deleted or
    // replaced while a box is open.
    const HWND hPanel = m_pOrderPanel->GetSafeHwnd();
    // A result the panel sent before the box of its last one opened (a quick second click)
    // comes while that one waits in its box: another OK is the same intent and goes, a cancel
    // closes the panel once that one is done.
    if (m_bPanelResultRunning) {
        if (!(wParam & PANEL_OK)) m_bPanelCancelWaiting = 1;
        return 0;
    }
    m_bPanelResultRunning = 1;
    HandlePanelResult(hPanel, wParam, lParam);
    m_bPanelResultRunning = 0;
    if (std::exchange(m_bPanelCancelWaiting, 0) && PanelStillOpen(hPanel)) ClosePanel();
    return 0;
}

bool CTradeBar::PanelStillOpen(HWND hPanel) const { return m_pOrderPanel && m_pOrderPanel->GetSafeHwnd() == hPanel; }

void CTradeBar::HandlePanelResult(HWND hPanel, WPARAM wParam, LPARAM lParam) {
    // 1. Cancel closes it.
    if (wParam & PANEL_OK) {
        // Taken at once into the bar's own m_PanelOrder, so the order no longer depends on the
        // panel, which may close while a confirmation box is open.
        TakeResult(*PanelOf(m_pOrderPanel), m_PanelOrder);
        const PanelOrder& p = m_PanelOrder;
        if (p.nAction != 0 && AccountCount() > 0 && p.nKind == ORDER_PANEL_SPREAD) OnSpreadPanelResult();
        // 2., 3. c.
        if (p.nAction != 0 && AccountCount() > 0 && p.nKind == ORDER_PANEL_MULTI) PlaceMultiAccountOrders();
        // 2.
        if (p.nAction != 0 && AccountCount() > 0 && p.nKind == ORDER_PANEL_SINGLE) {
            // 3. a. and b. The account by its key: it may have gone, or moved in the table, while
            // the panel or the confirmation box was open.
            WORD nSlot = (WORD)p.nAccount;
            // The range is tested before the slot is looked up; -1 means a gone account only where
            // the index itself was in range, hence the order of the branches below.
            const int nAccount = p.nAccount < 0 || p.nAccount >= AccountCount() ? -1 : FindAccount(nSlot, p.nAccountKey);
            if (p.nAccount < 0 || p.nAccount >= AccountCount()) {
                LogError("下单输入有误!");
            } else if (nAccount < 0) {
                ReportAccountGone("", "委托未发送");
            } else if (p.nModifiedIndex >= 0) {
                ModifyConditionalFromPanel();
            } else {
                OrderRecord temp;
                temp.accountSlot = (WORD)nAccount;
                temp.accountKey = (int16_t)p.nAccountKey;
                bool bConfirmed = true;
                // Only action 1 without a trigger is confirmed here; bConfirmed starts true so
                // that other actions, such as 100, go straight to PlaceOrderFromPanel.
                if (g_TradeBaseOptions[OPTION_CONFIRM_ORDERS] && p.nAction == 1 && !(p.nStopFlags & STOP_TRIGGER)) {
                    FillOrderFromPanel(p.nLots, temp, 0);
                    bConfirmed = ConfirmOrderFor(temp, 0, p.bReverse) != nullptr;
                }
                if (bConfirmed) {
                    PlaceOrderFromPanel(temp.accountSlot, p.nLots, p.nStopFlags);
                    // The panel is checked again because it may have gone while the box was open;
                    // an order with a trigger still waits for its price and uses up no lots yet.
                    if (p.nAction == 1 && !(p.nStopFlags & STOP_TRIGGER) && PanelStillOpen(hPanel))
                        LowerCachedLots(*PanelOf(m_pOrderPanel), p);
                    // d.
                    if (p.nAction == 1) {
                        if (!(p.nStopFlags & STOP_TRIGGER)) PostListRefresh(LIST_ORDERS, true);
                        else if (ShownListKind() == LIST_CONDITIONAL) PostListRefresh(LIST_CONDITIONAL, true);
                    } else if (p.nAction == 100 && ShownListKind() == LIST_PARKED) {
                        PostListRefresh(LIST_PARKED, true);
                    }
                }
            }
        }
        // 5. The panel by its window again: it may have gone while the box was open.
        if (g_TradeBaseOptions[OPTION_KEEP_PANEL] && (p.nKind & ORDER_PANEL_SINGLE) && PanelStillOpen(hPanel) && ::IsWindow(hPanel)) {
            COrderPanel& panel = *PanelOf(m_pOrderPanel);
            // A finished modification or manual close falls through to step 7 and closes the panel
            // despite the option.
            if (p.nKind == ORDER_PANEL_SINGLE && (p.nModifiedIndex >= 0 || panel.m_nManualCloseIndex >= 0)) {
                PostListRefresh(ShownListKind(), true);
            } else {
                // 6.
                panel.ShowAvailability(p.nKind == ORDER_PANEL_MULTI ? 0x80 : 0);
                // With Now at 100 the due time is 102, and CheckOrderPanelDeadline, which wants a
                // later time, asks once at 103 or after.
                panel.m_tRefreshDue = (int32_t)platform::Now() + 2;
                if (g_TradeBaseOptions[OPTION_CLEAR_LOTS]) panel.ClearLots();
                panel.SetInitialFocus();
                return;
            }
        }
    }
    // 7.
    if (PanelStillOpen(hPanel)) ClosePanel();
    if (lParam && (BYTE)lParam != g_TradeBarFocused) RestoreFocus();
}
