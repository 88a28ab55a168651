// The trade bar's checks of an account's session.
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/ctp/CtpSession.h"
#include "trading/gateway/GatewayLink.h"

void AccountSessionDeleter::operator()(CGatewayLink* p) const { delete p; }
void AccountSessionDeleter::operator()(CCtpSession* p) const {
    if (p && p->m_pSpi) p->m_pSpi->m_bClosing = 1;
    delete p;
}

int32_t SessionNextOrderRef(const CCtpSession& session) { return session.m_pSpi ? session.m_pSpi->m_nNextOrderRef : 0; }

int CTradeBar::CheckGatewayLink(AccountRecord& account) {
    CGatewayLink* pLink = account.pGatewayLink.get();
    if (!pLink) {
        if (account.pCtpSession) return RefuseOnEarlierDay(account, "委托") ? -20 : 0;
        LogError("链路不通:客户<==>Lirano网关!", 0, nullptr, 0);
        return -1;
    }
    if (pLink->m_nState != CGatewayLink::kConnected) {
        LogError("链路不通:客户<==>Lirano网关!", 0, nullptr, 0);
        return -2;
    }
    // The gateway's own link to the exchange counts as well: its status messages keep it here.
    if (pLink->m_nConnectResult != CGatewayLink::kConnected) {
        LogError("链路不通:Lirano网关<==>交易网关!", 0, nullptr, 0);
        return -10;
    }
    return 0;
}

CString CTradeBar::EarlierDayRefusal(const AccountRecord& account, int32_t nFrontDay, const char* pszWhat) const {
    const int nBookDay = (int)m_nTradingDay;
    CString text;
    text.Format("帐户%.18s的交易前置仍在交易日%d, 早于当前交易日%d, 不能%s! 请等该前置切换到交易日%d后重新登录, 或登录已在交易日%d的前置",
                account.accountId, (int)nFrontDay, nBookDay, pszWhat, nBookDay, nBookDay);
    return text;
}

bool CTradeBar::RefuseOnEarlierDay(AccountRecord& account, const char* pszWhat, bool bBox) {
    const int32_t nFrontDay = EarlierFrontDay(account);
    if (nFrontDay == 0) return false;
    const CString text = EarlierDayRefusal(account, nFrontDay, pszWhat);
    if (bBox) AfxMessageBox(text);
    else LogError(text);
    return true;
}
