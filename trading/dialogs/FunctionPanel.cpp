/*
 * Passes clicks and keys on the panel to the trade bar. Functions and leaving are posted, so the
 * handler here returns before the bar acts; a login is called directly. The key filter posts
 * digits under the same message as the buttons, so the bar handles both in one place.
 */
#include "trading/dialogs/FunctionPanel.h"

#include "market/AppMessages.h"
#include "trading/bar/TradeBar.h"

namespace {
constexpr int IDC_LOGIN = 1419, IDC_LEAVE = 1418;
constexpr UINT COMMAND_LEAVE_TRADING = 35369;
// A button's key: ids 1408..1416 stand for '0'..'8'.
constexpr UINT kKeyBase = 1360;
}  // namespace

BEGIN_MESSAGE_MAP(CFunctionPanel, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, 1408, 1416, &CFunctionPanel::OnFunctionKey)
    ON_BN_CLICKED(1419, &CFunctionPanel::OnLogin)
    ON_BN_CLICKED(1418, &CFunctionPanel::OnLeave)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CFunctionPanel::CFunctionPanel(CTradeBar* pTradeBar) : CDialog(1108, pTradeBar), m_pTradeBar(pTradeBar) {}

void CFunctionPanel::OnFunctionKey(UINT nId) {
    // Button 1408 gives 1408 - 1360 = 48, the code of '0'; button 1416 gives 56, '8'.
    if (m_pTradeBar && m_pTradeBar->GetSafeHwnd()) m_pTradeBar->PostMessage(WM_TRADE_KEY, nId - kKeyBase, 0);
}

void CFunctionPanel::OnLogin() {
    if (m_pTradeBar) m_pTradeBar->Login();
}

void CFunctionPanel::OnLeave() {
    if (m_pTradeBar && m_pTradeBar->GetSafeHwnd()) m_pTradeBar->PostMessage(WM_COMMAND, COMMAND_LEAVE_TRADING, 0);
}

void CFunctionPanel::OnLButtonDown(UINT nFlags, CPoint point) {
    if (IsWindowVisible() && m_pTradeBar) {
        // Set before SetFocus, so focus handlers that run inside that call already find mode 2.
        m_pTradeBar->m_nFocusMode = 2;
        SetFocus();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

BOOL CFunctionPanel::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP) return CDialog::PreTranslateMessage(pMsg);
    const UINT key = (UINT)pMsg->wParam;
    const bool bDown = pMsg->message == WM_KEYDOWN;
    const bool bDigit = (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
    if (bDigit || key == VK_TAB || key == VK_ESCAPE) {
        // Posted on the way down only, while the release is swallowed too: one press gives the bar
        // one key. Keypad digits keep their VK_NUMPAD codes.
        if (bDown && m_pTradeBar && m_pTradeBar->GetSafeHwnd()) m_pTradeBar->PostMessage(WM_TRADE_KEY, key, 0);
        return TRUE;
    }
    if (key == VK_RETURN) {
        const int id = pMsg->hwnd ? ::GetDlgCtrlID(pMsg->hwnd) : 0;
        // Return clicks the panel button that has the focus; for another window it goes on to the
        // base class.
        if (::GetParent(pMsg->hwnd) == GetSafeHwnd() && ((id >= 1408 && id <= 1416) || id == IDC_LOGIN || id == IDC_LEAVE)) {
            if (bDown) SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)pMsg->hwnd);
            return TRUE;
        }
    }
    if (key == VK_MULTIPLY || key == VK_ADD || key == VK_SUBTRACT || key == VK_DECIMAL || key == VK_DIVIDE) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}
