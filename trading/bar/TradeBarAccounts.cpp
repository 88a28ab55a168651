// The trade bar's checks of an account's session.
#include <cstring>

#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "trading/bar/TradeBar.h"
#include "trading/ctp/CtpSession.h"
#include "trading/gateway/GatewayLink.h"

// These functions end the sessions an account record owns and decide whether an account may send
// orders. CheckGatewayLink tests the connection and, for an account with a CTP session, goes on to
// RefuseOnEarlierDay, which compares the front's trading day with the book's. A refusal is worded
// by EarlierDayRefusal and published by SayEarlierDay. For several orders, HoldForEarlierDay
// collects the held ones in a batch and SayBatchRefusal reports them together.
void AccountSessionDeleter::operator()(CGatewayLink* p) const { delete p; }
void AccountSessionDeleter::operator()(CCtpSession* p) const {
    // The flag is set before the delete, so callbacks arriving while the session shuts down can
    // see that it is closing.
    if (p && p->m_pSpi) p->m_pSpi->m_bClosing = 1;
    delete p;
}

int32_t SessionNextOrderRef(const CCtpSession& session) { return session.m_pSpi ? session.m_pSpi->m_nNextOrderRef : 0; }

// Returns 0 when orders may go out, otherwise a negative code: -1 for neither link nor session, -2
// for a broken client link, -10 for a broken exchange link, -20 for an earlier trading day.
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

CString CTradeBar::EarlierDayRefusal(const char* pszAccountId, int32_t nFrontDay, const char* pszWhat, int nOrders) const {
    const int nBookDay = (int)m_nTradingDay;
    CString count;
    // A count is worded from two orders up; for one order it stays empty and the sentence closes
    // around it.
    if (nOrders > 1) count.Format("%d笔委托", nOrders);
    CString text;
    text.Format("帐户%.18s的交易前置仍在交易日%d, 早于当前交易日%d, %s不能%s! 请等该前置切换到交易日%d后重新登录, 或登录已在交易日%d的前置",
                pszAccountId, (int)nFrontDay, nBookDay, count.c_str(), pszWhat, nBookDay, nBookDay);
    // The trader can tell a book of a day no front of his is on (a copied folder, a test front's
    // day) and move it away.
    const CString files = BookDayFileNames();
    if (!files.IsEmpty()) {
        CString from;
        from.Format("; 当前交易日%d来自文件夹%s中的交易记录: %s", nBookDay, platform::ShownPath(g_TradeDir).c_str(), files.c_str());
        text += from;
    }
    return text;
}

bool CTradeBar::RefuseOnEarlierDay(AccountRecord& account, const char* pszWhat) {
    const int32_t nFrontDay = EarlierFrontDay(account);
    if (nFrontDay == 0) return false;
    SayEarlierDay(EarlierDayRefusal(CString(account.accountId, (int)strnlen(account.accountId, sizeof account.accountId)), nFrontDay, pszWhat));
    return true;
}

void CTradeBar::SayEarlierDay(const char* pszText) {
    AddMessage(pszText, TRADE_MSG_ERROR, 1);
    AppendLogLine(g_TradeErrLogPath, pszText);
    PostErrorBox(pszText, "该帐户暂停委托和撤单", 0);
}

bool CTradeBar::HoldForEarlierDay(const OrderRecord& order, EarlierDayBatch& batch) {
    WORD nSlot = order.accountSlot;
    const int nAccount = FindAccount(nSlot, (WORD)order.accountKey);
    if (nAccount < 0) return false;
    const AccountRecord& account = m_arAccounts[nAccount];
    const int32_t nFrontDay = EarlierFrontDay(account);
    if (nFrontDay == 0) return false;
    // The first held order supplies the account and day for the message; later ones just raise the
    // count.
    if (batch.nOrders++ == 0) {
        batch.accountId = CString(account.accountId, (int)strnlen(account.accountId, sizeof account.accountId));
        batch.nFrontDay = nFrontDay;
    }
    return true;
}

void CTradeBar::SayBatchRefusal(const EarlierDayBatch& batch) {
    // A batch in which nothing was held produces no message.
    if (batch.nOrders > 0) SayEarlierDay(EarlierDayRefusal(batch.accountId, batch.nFrontDay, batch.pszWhat, batch.nOrders));
}
