#include "trading/book/Account.h"

#include <cstring>

#include "market/TradeState.h"

void AccountRecord::MarkLoginOk() {
    if (IsCtp()) state = ACCOUNT_STATE_CTP_READY;
    loginFlags |= ACCOUNT_LOGIN_OK;
}

void AccountRecord::MarkLoginFailed(time_t now) {
    state = ACCOUNT_STATE_FAILED;
    loginFlags |= ACCOUNT_LOGIN_FAILED;
    loginTime = (uint32_t)now;
}

void AccountRecord::Close() {
    pGatewayLink.reset();
    pCtpSession.reset();
    pMarginRatios.reset();
}

float RiskRatio(const AccountFunds& funds, bool bEquityOverMargin) {
    const double margin = funds.currentMargin + funds.deliveryMargin;
    const double equity = funds.dynamicEquity;
    if (bEquityOverMargin) return margin == 0 ? 10.0f : (float)(equity / margin);
    if (equity == 0) return margin >= 2 ? 999.0f : 0.0f;
    return (float)(margin / equity * 100);
}

void UpdateRiskRatio(AccountFunds& funds) {
    funds.riskRatio = RiskRatio(funds, g_TradeBaseOptions[15] != 0);
}

const MarginRatioEntry* FindRatioEntry(const CArray<MarginRatioEntry>* pList, const InstrumentKey& key) {
    if (!pList) return nullptr;
    for (const MarginRatioEntry& e : *pList) {
        if (std::memcmp(&e.code.key, &key, sizeof key) == 0) return &e;
    }
    return nullptr;
}
