// The bar makes its order panel here: the bar's layer does not see the panel's class.
#include <cstring>

#include "market/InstrumentLookup.h"
#include "trading/bar/TradeBar.h"
#include "trading/panels/OrderPanel.h"

namespace {

constexpr int kLotsFirstOption = 17;  // trade option byte: the lots row above the price row

}  // namespace

CWnd* CTradeBar::CreateOrderPanel(const OrderPanelPrefill& prefill) {
    const UINT dialog = g_TradeBaseOptions[kLotsFirstOption] ? IDD_ORDER_PANEL_LOTS_FIRST : IDD_ORDER_PANEL;
    auto* pPanel = new COrderPanel(&m_arAccounts, &prefill.code, dialog, ORDER_PANEL_SINGLE, nullptr, this);
    pPanel->m_nSide = prefill.nSide ? 1 : 0;
    std::strncpy(pPanel->m_szInstrumentId, prefill.szInstrumentId, sizeof pPanel->m_szInstrumentId - 1);
    // The opener's price is in the contract's price units.
    pPanel->m_dPrice = prefill.dPrice / GetPriceDivisor(pPanel->m_nDecimals);
    pPanel->m_nLots = prefill.nLots;
    pPanel->m_nOffset = prefill.nOffset <= 2 ? prefill.nOffset : 0;
    pPanel->m_bSpeculation = prefill.nHedge ? 1 : 0;
    if (!pPanel->Create(dialog, this)) {
        delete pPanel;
        return nullptr;
    }
    pPanel->ShowWindow(SW_SHOW);
    return pPanel;
}

void CTradeBar::RefreshOrderPanelQuote() {
    if (!m_pOrderPanel || !::IsWindow(m_pOrderPanel->GetSafeHwnd())) return;
    static_cast<COrderPanel*>(m_pOrderPanel)->RefreshQuote();
}
