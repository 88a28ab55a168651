#pragma once
// The calls and callbacks that travel between our CTP library and the simulated front, as
// lists for the code that sizes, checks and dispatches them. A list entry names the
// interface's own member, so its record type and shape come from the member's signature.
#include "ctp/CtpWire.h"
#include "ctp/ThostFtdcTraderApi.h"

// X(call, query): the requests the library sends and the front answers.
#define LIRANO_CTP_REQUESTS(X)                    \
    X(ReqAuthenticate, false)                     \
    X(ReqUserLogin, false)                        \
    X(ReqUserLogout, false)                       \
    X(ReqUserPasswordUpdate, false)               \
    X(ReqTradingAccountPasswordUpdate, false)     \
    X(ReqOrderInsert, false)                      \
    X(ReqOrderAction, false)                      \
    X(ReqSettlementInfoConfirm, false)            \
    X(ReqExecOrderInsert, false)                  \
    X(ReqExecOrderAction, false)                  \
    X(ReqForQuoteInsert, false)                   \
    X(ReqOptionSelfCloseInsert, false)            \
    X(ReqOptionSelfCloseAction, false)            \
    X(ReqQryOrder, true)                          \
    X(ReqQryTrade, true)                          \
    X(ReqQryInvestorPosition, true)               \
    X(ReqQryTradingAccount, true)                 \
    X(ReqQryInvestor, true)                       \
    X(ReqQryTradingCode, true)                    \
    X(ReqQryInstrumentMarginRate, true)           \
    X(ReqQryInstrumentCommissionRate, true)       \
    X(ReqQryExchange, true)                       \
    X(ReqQryInstrument, true)                     \
    X(ReqQryDepthMarketData, true)                \
    X(ReqQrySettlementInfo, true)                 \
    X(ReqQryNotice, true)                         \
    X(ReqQrySettlementInfoConfirm, true)          \
    X(ReqQryOptionSelfClose, true)                \
    X(ReqQryTransferSerial, true)                 \
    X(ReqQryAccountregister, true)                \
    X(ReqQryContractBank, true)                   \
    X(ReqQryTradingNotice, true)                  \
    X(ReqQueryCFMMCTradingAccountToken, true)     \
    X(ReqFromBankToFutureByFuture, false)         \
    X(ReqFromFutureToBankByFuture, false)         \
    X(ReqQueryBankAccountMoneyByFuture, false)

// X(callback): the callbacks the front sends.
#define LIRANO_CTP_CALLBACKS(X)                 \
    X(OnRspAuthenticate)                        \
    X(OnRspUserLogin)                           \
    X(OnRspUserLogout)                          \
    X(OnRspUserPasswordUpdate)                  \
    X(OnRspTradingAccountPasswordUpdate)        \
    X(OnRspOrderInsert)                         \
    X(OnRspOrderAction)                         \
    X(OnRspSettlementInfoConfirm)               \
    X(OnRspExecOrderInsert)                     \
    X(OnRspExecOrderAction)                     \
    X(OnRspForQuoteInsert)                      \
    X(OnRspOptionSelfCloseInsert)               \
    X(OnRspOptionSelfCloseAction)               \
    X(OnRspQryOrder)                            \
    X(OnRspQryTrade)                            \
    X(OnRspQryInvestorPosition)                 \
    X(OnRspQryTradingAccount)                   \
    X(OnRspQryInvestor)                         \
    X(OnRspQryTradingCode)                      \
    X(OnRspQryInstrumentMarginRate)             \
    X(OnRspQryInstrumentCommissionRate)         \
    X(OnRspQryExchange)                         \
    X(OnRspQryInstrument)                       \
    X(OnRspQryDepthMarketData)                  \
    X(OnRspQrySettlementInfo)                   \
    X(OnRspQryNotice)                           \
    X(OnRspQrySettlementInfoConfirm)            \
    X(OnRspQryExecOrder)                        \
    X(OnRspQryForQuote)                         \
    X(OnRspQryOptionSelfClose)                  \
    X(OnRspQryTransferSerial)                   \
    X(OnRspQryAccountregister)                  \
    X(OnRspError)                               \
    X(OnRtnOrder)                               \
    X(OnRtnTrade)                               \
    X(OnErrRtnOrderInsert)                      \
    X(OnErrRtnOrderAction)                      \
    X(OnRtnInstrumentStatus)                    \
    X(OnRtnTradingNotice)                       \
    X(OnRtnExecOrder)                           \
    X(OnErrRtnExecOrderInsert)                  \
    X(OnErrRtnExecOrderAction)                  \
    X(OnErrRtnForQuoteInsert)                   \
    X(OnRtnCFMMCTradingAccountToken)            \
    X(OnRtnOptionSelfClose)                     \
    X(OnErrRtnOptionSelfCloseInsert)            \
    X(OnErrRtnOptionSelfCloseAction)            \
    X(OnRspQryContractBank)                     \
    X(OnRspQryTradingNotice)                    \
    X(OnRspQueryCFMMCTradingAccountToken)       \
    X(OnRtnFromBankToFutureByFuture)            \
    X(OnRtnFromFutureToBankByFuture)            \
    X(OnRtnQueryBankBalanceByFuture)            \
    X(OnErrRtnBankToFutureByFuture)             \
    X(OnErrRtnFutureToBankByFuture)             \
    X(OnErrRtnQueryBankBalanceByFuture)         \
    X(OnRspFromBankToFutureByFuture)            \
    X(OnRspFromFutureToBankByFuture)            \
    X(OnRspQueryBankAccountMoneyByFuture)

namespace ctpwire {

// The shape of a callback from its signature.
template <class R>
constexpr CallbackShape ShapeOf(void (CThostFtdcTraderSpi::*)(R*, CThostFtdcRspInfoField*, int, bool)) {
    return { (uint32_t)sizeof(R), CallbackForm::kAnswer };
}
template <class R>
constexpr CallbackShape ShapeOf(void (CThostFtdcTraderSpi::*)(R*)) {
    return { (uint32_t)sizeof(R), CallbackForm::kReturn };
}
template <class R>
constexpr CallbackShape ShapeOf(void (CThostFtdcTraderSpi::*)(R*, CThostFtdcRspInfoField*)) {
    return { (uint32_t)sizeof(R), CallbackForm::kErrorReturn };
}
constexpr CallbackShape ShapeOf(void (CThostFtdcTraderSpi::*)(CThostFtdcRspInfoField*, int, bool)) {
    return { 0, CallbackForm::kError };
}
// The record size of a request from its signature.
template <class R>
constexpr uint32_t RecordSizeOf(int (CThostFtdcTraderApi::*)(R*, int)) {
    return (uint32_t)sizeof(R);
}

}  // namespace ctpwire
