#pragma once
// An account of a trade bar with a CTP session over a test API: its spi reports to the bar itself,
// as in the client, so that refusals, returns and query ends reach the book.
#include <cstdio>
#include <memory>

#include "trading/bar/TradeBar.h"
#include "trading/ctp/CtpSession.h"

// Broker 0, the account's key and id; the session's spi, its fields for the test to set.
inline CCtpTraderSpi& AddCtpTestAccount(CTradeBar& bar, int16_t nKey, const char* pszId, CThostFtdcTraderApi& api) {
    AccountRecord& a = bar.m_arAccounts[bar.AddAccount()];
    a.accountKey = nKey;
    a.brokerIndex = 0;
    a.brokerFlags = BROKER_FLAG_CTP;
    std::snprintf(a.accountId, sizeof a.accountId, "%s", pszId);
    a.pCtpSession.reset(new CCtpSession);
    a.pCtpSession->m_pApi = &api;
    CtpSessionAccount s;
    s.accountKey = nKey;
    std::snprintf(s.accountId, sizeof s.accountId, "%s", pszId);
    a.pCtpSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &api, "9999", s, &bar);
    return *a.pCtpSession->m_pSpi;
}
