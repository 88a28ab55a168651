// The CTP session's merges as the bar receives them: the book merges, the bar asks the session
// for its queries and follows the exchanges' day start.
#include "ctp/ThostFtdcTraderApi.h"
#include "platform/core/EventLoop.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

void CTradeBar::SfitRtnOrder(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcOrderField* pOrder, int nRow) {
    CTradeBook::SfitRtnOrder(nBrokerIndex, pszAccountId, pOrder, nRow);
}

void CTradeBar::SfitRtnTrade(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradeField* pTrade, int nRow) {
    CTradeBook::SfitRtnTrade(nBrokerIndex, pszAccountId, pTrade, nRow);
}

void CTradeBar::OnOrderInsertRefused(const OrderRecord& order) { CTradeBook::OnOrderInsertRefused(order); }

void CTradeBar::OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFrontId,
                                   int32_t nSessionId) {
    CTradeBook::OnOrderInsertError(pInput, pInfo, nFrontId, nSessionId);
}

void CTradeBar::OnCtpOrdersListed(BYTE nBrokerIndex, const char* pszAccountId, int32_t nFrontId, int32_t nSessionId) {
    // Orders put back to be held go out from the GUI thread, where every send starts.
    if (MarkUnreceivedOrders(nBrokerIndex, pszAccountId, nFrontId, nSessionId) && MessageWindow())
        ::PostMessage(MessageWindow(), WM_TRADE_EVENT, TRADE_EVENT_HELD_TO_GO, 0);
}

void CTradeBar::MergeCtpFunds(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingAccountField* pFunds) {
    CTradeBook::MergeCtpFunds(nBrokerIndex, pszAccountId, pFunds);
}

void CTradeBar::MergeCtpPosition(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorPositionField* pPosition,
                                 int16_t nRow) {
    CTradeBook::MergeCtpPosition(nBrokerIndex, pszAccountId, pPosition, nRow);
}

void CTradeBar::SetInvestorName(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorField* pInvestor) {
    CTradeBook::SetInvestorName(nBrokerIndex, pszAccountId, pInvestor);
}

void CTradeBar::SetTradingCode(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingCodeField* pCode, bool bLast) {
    CTradeBook::SetTradingCode(nBrokerIndex, pszAccountId, pCode, bLast);
}

void CTradeBar::MergeMarginRate(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInstrumentMarginRateField* pRate) {
    CTradeBook::MergeMarginRate(nBrokerIndex, pszAccountId, pRate);
}

// The exchanges' states, the clock, the day start and the break table are the GUI thread's: a
// session's report is posted there, behind the merges it made before. Once the window has gone
// (the client closing while the sessions still run) the report goes with nobody to merge it.
void CTradeBar::OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField* pStatus, int32_t nLoginTime, int32_t nTradingDay) {
    if (pStatus && platform::IsOffGuiThread()) {
        const HWND hBar = MessageWindow();
        auto* pBlock = new InstrumentStatusBlock { *pStatus, nLoginTime, nTradingDay };
        if (!hBar || !::PostMessage(hBar, WM_TRADE_EVENT, TRADE_EVENT_INSTRUMENT_STATUS, (LPARAM)pBlock)) delete pBlock;
        return;
    }
    CTradeBook::OnCtpInstrumentStatus(pStatus, nLoginTime, nTradingDay);
}

void CTradeBar::AskCtpQuery(CCtpSession* pSession, CtpQueryKind kind) {
    if (!pSession || !pSession->m_pSpi) return;
    if (kind == CTP_QUERY_FUNDS) pSession->m_pSpi->QueryTradingAccount();
    else pSession->m_pSpi->QueryPositions();
}

void CTradeBar::RenewDayStart(time_t tDayStart) {
    m_tDayStart = tDayStart;
    BuildSessionWindows();
}

int CTradeBar::ShownListKind() const { return g_TradeTab; }
