// The frame's side of the price alerts: the check after each quote push, the switch, the
// settings panel, the alert list window and the beep that alerts and panels ask for.
#include "framework/BasePageView.h"
#include "market/AppMessages.h"
#include "market/FrameSettings.h"
#include "market/PriceAlerts.h"
#include "pages/AlertListDlg.h"
#include "pages/AlertSettingsDlg.h"
#include "shell/MainFrame.h"

namespace {

constexpr int kAlertPanelSlot = ALERT_SETTINGS_PANEL_ID - 0x800;
static_assert(kAlertPanelSlot >= 0 && kAlertPanelSlot < FRAME_PANEL_COUNT);

}  // namespace

void CMainFrame::CheckPriceAlerts() { ::CheckPriceAlerts(m_pAlertList); }

void CMainFrame::OnPriceAlertSwitch() {
    g_PriceAlertsOn = !g_PriceAlertsOn;
    if (!g_PriceAlertsOn && m_pAlertList) m_pAlertList->ShowWindow(SW_HIDE);
    PostMessage(WM_FRAME_COMMAND, FRAME_RENEW_SUBSCRIPTIONS, 0);
}

void CMainFrame::OnUpdatePriceAlertSwitch(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_PriceAlertsOn ? 1 : 0); }

void CMainFrame::OnPriceAlertSettings() {
    auto& pPanel = m_pPanels[kAlertPanelSlot];
    if (!pPanel) {
        auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetActiveView());
        auto pDlg = std::make_unique<CAlertSettingsDlg>(pView ? pView->GetCurrentCode() : nullptr, this);
        if (!pDlg->Create(1093, this)) return;
        pPanel = std::move(pDlg);
    }
    pPanel->ShowWindow(SW_SHOW);
    if (auto* pDlg = dynamic_cast<CAlertSettingsDlg*>(pPanel.get())) pDlg->m_List.SetFocus();
}

void CMainFrame::OnPriceAlertList() {
    if (m_pAlertList && !m_pAlertList->IsWindowVisible()) m_pAlertList->ShowWindow(SW_SHOW);
}

