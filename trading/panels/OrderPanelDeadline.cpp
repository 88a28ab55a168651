// The bar's clock refreshes the availability of an order panel kept open after sending.
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/panels/OrderPanel.h"

void CTradeBar::CheckOrderPanelDeadline(int32_t now) {
    if (!m_pOrderPanel || !::IsWindow(m_pOrderPanel->GetSafeHwnd()) || !m_pOrderPanel->IsWindowVisible()) return;
    auto* pPanel = static_cast<COrderPanel*>(m_pOrderPanel);
    if (pPanel->m_tRefreshDue == 0 || pPanel->m_tRefreshDue >= now) return;
    pPanel->m_tRefreshDue = 0;
    pPanel->RequestAvailability(nullptr, 0);
}
