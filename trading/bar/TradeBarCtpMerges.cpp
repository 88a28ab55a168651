// The bar's merges of what the CTP sessions report: orders, trades, exercise orders, funds,
// positions, the investor, trading codes, margin rates and instrument states.
#include "trading/bar/TradeBar.h"

void CTradeBar::SfitRtnOrder(BYTE, const char*, const CThostFtdcOrderField*, int) {}
void CTradeBar::SfitRtnTrade(BYTE, const char*, const CThostFtdcTradeField*, int) {}
void CTradeBar::SfitRtnExecOrder(CCtpTraderSpi*, const CThostFtdcExecOrderField*, int) {}
void CTradeBar::OnOrderInsertRefused(const OrderRecord&) {}
void CTradeBar::OnOrderInsertError(const CThostFtdcInputOrderField*, const CThostFtdcRspInfoField*, int32_t, int32_t) {}
void CTradeBar::MergeCtpFunds(BYTE, const char*, const CThostFtdcTradingAccountField*) {}
void CTradeBar::MergeCtpPosition(BYTE, const char*, const CThostFtdcInvestorPositionField*, int16_t) {}
void CTradeBar::SetInvestorName(BYTE, const char*, const CThostFtdcInvestorField*) {}
void CTradeBar::SetTradingCode(BYTE, const char*, const CThostFtdcTradingCodeField*, bool) {}
void CTradeBar::MergeMarginRate(BYTE, const char*, const CThostFtdcInstrumentMarginRateField*) {}
void CTradeBar::OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField*, int32_t, int32_t) {}
