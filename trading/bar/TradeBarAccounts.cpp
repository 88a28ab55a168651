// The trade bar's checks of an account's session.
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
        if (account.pCtpSession) return 0;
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
