#pragma once
// The simulated front the CTP end-to-end tests log into: one account 9999/10001 with its app id
// and auth code, the product info the client sends, quick queries and immediate matching.
#include <cstdio>

#include "tools/broker/BrokerServer.h"
#include "trading/book/TradeGlobals.h"

inline constexpr const char* kBroker = "9999";
inline constexpr const char* kUser = "10001";
inline constexpr const char* kAuthCode = "AUTH000000000001";

// The client's product info and app id set to what the returned front expects.
inline BrokerConfig TestBrokerConfig() {
    std::snprintf(g_CtpAuthStrings.productInfo, sizeof g_CtpAuthStrings.productInfo, "LiranoV38");
    std::snprintf(g_CtpAuthStrings.appId, sizeof g_CtpAuthStrings.appId, "client_lirano38");
    BrokerConfig config;
    config.nSeed = 11;
    config.nQueriesPerSecond = 100;
    config.nMatchIntervalMs = 0;
    config.productInfo = "LiranoV38";
    config.bCfmmcTokens = true;  // the login's token query answered with a token
    BrokerAccountConfig a;
    a.broker = kBroker;
    a.user = kUser;
    a.password = "123456";
    a.appId = "client_lirano38";
    a.authCode = kAuthCode;
    config.accounts.push_back(a);
    return config;
}
