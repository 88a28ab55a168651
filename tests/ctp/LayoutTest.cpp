// Our declarations of the CTP trader API against the published 6.7.2 interface: every record
// the program and the simulated front exchange has the published size and its fields sit at
// the published offsets (natural alignment, no packing), and every virtual function of the API
// and callback classes has its published place in the table of virtual functions, which a
// genuine library calls by place. The expected numbers are the published ones, worked out from
// the published field lists and type sizes, not from our headers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "ctp/CtpWireLists.h"
#include "ctp/ThostFtdcTraderApi.h"

namespace {

// Compares what the compiler makes of the CTP declarations with tables of literal numbers, so that
// a change in a header which moves a field, a virtual function or a constant fails a named check.
// Record rows pair sizeof and offsetof results with expected bytes; table rows pair the result of
// SlotOf, which decodes a member pointer, with an expected place. The tables are filled during
// static initialisation, before the test bodies run, and the tests only walk them. Further checks
// cover a derived callback class, the link's message kinds and the character constants, using the
// same SlotOf where a place is concerned.
struct FieldCase {
    // Points at a string literal, so it needs no owner and stays valid for the whole run. It
    // serves only the failure message: nothing ties it to the field that offsetof was given, so a
    // copied row needs its name changed in both spots.
    const char* field;
    // The offset the compiler gives the field in this build. It stands before the expected number
    // in the braces, and both are size_t, so swapping the two still compiles and merely turns the
    // failure message round.
    size_t actual;
    // Must stay a plain literal. An offsetof or sizeof written here would compare the header with
    // itself, and the row would then pass whatever the header said.
    size_t expected;
};
// One row of the record table: the checks for a whole struct, kept together so that the size and
// the offsets are reported under one record name. It is an aggregate filled by position through
// the macro L, so a member added or moved here has to be matched in that macro.
struct RecordCase {
    // Made by the macro from the type's own spelling, so unlike the field names it cannot drift
    // from the type that is measured.
    const char* record;
    // The sizeof result, which includes any padding after the last field. This is how a row
    // notices a field added at the end, which moves no offset at all, provided that the new field
    // does not fit into the old tail padding.
    size_t size;
    // For a naturally aligned record this is a multiple of its widest member's alignment. A record
    // made of char arrays alone can have an odd size, as with the 27 bytes of
    // CThostFtdcUserLogoutField.
    size_t expectedSize;
    // A vector because the rows differ in length: many name a single field, while
    // CThostFtdcOrderField names 22. The order of the entries has no meaning, and several rows put
    // InstrumentID first although it lies far into the record. The listed fields are a selection,
    // so a field that the program starts to rely on deserves an entry here, with its offset taken
    // from the published layout.
    std::vector<FieldCase> fields;
};
// The variadic tail is needed because the preprocessor splits arguments at commas inside braces;
// only parentheses protect them. For CThostFtdcUserLogoutField the text after 27 arrives as three
// pieces, which __VA_ARGS__ joins again with their commas into the one brace list for the vector.
// The comma inside offsetof is protected by its own parentheses. The name is short for the sake of
// the long table and is undefined straight after it.
#define L(Type, expected, ...) RecordCase { #Type, sizeof(Type), expected, __VA_ARGS__ }

// Neighbouring numbers in a row can be checked against each other. In CThostFtdcInputOrderField,
// InstrumentID at 271 and IPAddress at 352 leave 81 bytes, the same 81 that end
// CThostFtdcQryOrderField (120 to 201). LimitPrice at 96 is followed by VolumeTotalOriginal at
// 104, eight bytes for a double, and by TimeCondition at 108, four bytes for an int. In
// CThostFtdcRspTransferField, CurrencyID at 377 takes four bytes and ends at 381, so the double
// TradeAmount moves up to 384; with packing it would sit at 381.
const RecordCase kRecords[] = {
    L(CThostFtdcReqUserLoginField, 264, { {"ClientIPAddress", offsetof(CThostFtdcReqUserLoginField, ClientIPAddress), 228} }),
    L(CThostFtdcRspUserLoginField, 204, { {"FrontID", offsetof(CThostFtdcRspUserLoginField, FrontID), 88}, {"SessionID", offsetof(CThostFtdcRspUserLoginField, SessionID), 92}, {"MaxOrderRef", offsetof(CThostFtdcRspUserLoginField, MaxOrderRef), 96}, {"SysVersion", offsetof(CThostFtdcRspUserLoginField, SysVersion), 154}, {"GFEXTime", offsetof(CThostFtdcRspUserLoginField, GFEXTime), 195} }),
    L(CThostFtdcUserLogoutField, 27, { {"UserID", offsetof(CThostFtdcUserLogoutField, UserID), 11} }),
    L(CThostFtdcReqAuthenticateField, 88, { {"AppID", offsetof(CThostFtdcReqAuthenticateField, AppID), 55} }),
    L(CThostFtdcRspAuthenticateField, 72, { {"AppType", offsetof(CThostFtdcRspAuthenticateField, AppType), 71} }),
    L(CThostFtdcRspInfoField, 88, { {"ErrorID", offsetof(CThostFtdcRspInfoField, ErrorID), 0}, {"ErrorMsg", offsetof(CThostFtdcRspInfoField, ErrorMsg), 4} }),
    L(CThostFtdcExchangeField, 71, { {"ExchangeProperty", offsetof(CThostFtdcExchangeField, ExchangeProperty), 70} }),
    L(CThostFtdcInstrumentField, 616, { {"MaxMarketOrderVolume", offsetof(CThostFtdcInstrumentField, MaxMarketOrderVolume), 132}, {"InstrumentID", offsetof(CThostFtdcInstrumentField, InstrumentID), 289}, {"UnderlyingInstrID", offsetof(CThostFtdcInstrumentField, UnderlyingInstrID), 532} }),
    L(CThostFtdcInvestorField, 396, { {"InvestorName", offsetof(CThostFtdcInvestorField, InvestorName), 37}, {"IsOpenVolLimit", offsetof(CThostFtdcInvestorField, IsOpenVolLimit), 395} }),
    L(CThostFtdcTradingCodeField, 76, { {"ExchangeID", offsetof(CThostFtdcTradingCodeField, ExchangeID), 24}, {"ClientID", offsetof(CThostFtdcTradingCodeField, ClientID), 33} }),
    L(CThostFtdcTradingAccountField, 400, { {"PreDeposit", offsetof(CThostFtdcTradingAccountField, PreDeposit), 40}, {"PreBalance", offsetof(CThostFtdcTradingAccountField, PreBalance), 48}, {"Deposit", offsetof(CThostFtdcTradingAccountField, Deposit), 80}, {"Withdraw", offsetof(CThostFtdcTradingAccountField, Withdraw), 88}, {"FrozenMargin", offsetof(CThostFtdcTradingAccountField, FrozenMargin), 96}, {"CurrMargin", offsetof(CThostFtdcTradingAccountField, CurrMargin), 120}, {"CashIn", offsetof(CThostFtdcTradingAccountField, CashIn), 128}, {"Commission", offsetof(CThostFtdcTradingAccountField, Commission), 136}, {"CloseProfit", offsetof(CThostFtdcTradingAccountField, CloseProfit), 144}, {"PositionProfit", offsetof(CThostFtdcTradingAccountField, PositionProfit), 152}, {"Available", offsetof(CThostFtdcTradingAccountField, Available), 168}, {"WithdrawQuota", offsetof(CThostFtdcTradingAccountField, WithdrawQuota), 176}, {"DeliveryMargin", offsetof(CThostFtdcTradingAccountField, DeliveryMargin), 232}, {"CurrencyID", offsetof(CThostFtdcTradingAccountField, CurrencyID), 256}, {"PreFundMortgageIn", offsetof(CThostFtdcTradingAccountField, PreFundMortgageIn), 264}, {"PreFundMortgageOut", offsetof(CThostFtdcTradingAccountField, PreFundMortgageOut), 272}, {"FundMortgageIn", offsetof(CThostFtdcTradingAccountField, FundMortgageIn), 280}, {"FundMortgageOut", offsetof(CThostFtdcTradingAccountField, FundMortgageOut), 288}, {"FundMortgageAvailable", offsetof(CThostFtdcTradingAccountField, FundMortgageAvailable), 296}, {"MortgageableFund", offsetof(CThostFtdcTradingAccountField, MortgageableFund), 304}, {"RemainSwap", offsetof(CThostFtdcTradingAccountField, RemainSwap), 392} }),
    L(CThostFtdcInvestorPositionField, 472, { {"InstrumentID", offsetof(CThostFtdcInvestorPositionField, InstrumentID), 384}, {"PosiDirection", offsetof(CThostFtdcInvestorPositionField, PosiDirection), 55}, {"HedgeFlag", offsetof(CThostFtdcInvestorPositionField, HedgeFlag), 56}, {"YdPosition", offsetof(CThostFtdcInvestorPositionField, YdPosition), 60}, {"Position", offsetof(CThostFtdcInvestorPositionField, Position), 64}, {"LongFrozen", offsetof(CThostFtdcInvestorPositionField, LongFrozen), 68}, {"ShortFrozen", offsetof(CThostFtdcInvestorPositionField, ShortFrozen), 72}, {"PositionCost", offsetof(CThostFtdcInvestorPositionField, PositionCost), 120}, {"UseMargin", offsetof(CThostFtdcInvestorPositionField, UseMargin), 136}, {"PositionProfit", offsetof(CThostFtdcInvestorPositionField, PositionProfit), 192}, {"OpenCost", offsetof(CThostFtdcInvestorPositionField, OpenCost), 232}, {"TodayPosition", offsetof(CThostFtdcInvestorPositionField, TodayPosition), 280}, {"StrikeFrozen", offsetof(CThostFtdcInvestorPositionField, StrikeFrozen), 304}, {"AbandonFrozen", offsetof(CThostFtdcInvestorPositionField, AbandonFrozen), 320} }),
    L(CThostFtdcInstrumentMarginRateField, 208, { {"InstrumentID", offsetof(CThostFtdcInstrumentMarginRateField, InstrumentID), 126}, {"LongMarginRatioByMoney", offsetof(CThostFtdcInstrumentMarginRateField, LongMarginRatioByMoney), 64} }),
    L(CThostFtdcInstrumentCommissionRateField, 216, { {"OpenRatioByMoney", offsetof(CThostFtdcInstrumentCommissionRateField, OpenRatioByMoney), 56}, {"InstrumentID", offsetof(CThostFtdcInstrumentCommissionRateField, InstrumentID), 131} }),
    L(CThostFtdcDepthMarketDataField, 584, { {"LastPrice", offsetof(CThostFtdcDepthMarketDataField, LastPrice), 80}, {"InstrumentID", offsetof(CThostFtdcDepthMarketDataField, InstrumentID), 401}, {"BandingLowerPrice", offsetof(CThostFtdcDepthMarketDataField, BandingLowerPrice), 576} }),
    L(CThostFtdcSettlementInfoField, 564, { {"Content", offsetof(CThostFtdcSettlementInfoField, Content), 44} }),
    L(CThostFtdcUserPasswordUpdateField, 109, { {"NewPassword", offsetof(CThostFtdcUserPasswordUpdateField, NewPassword), 68} }),
    L(CThostFtdcInputOrderField, 392, { {"OrderRef", offsetof(CThostFtdcInputOrderField, OrderRef), 55}, {"Direction", offsetof(CThostFtdcInputOrderField, Direction), 85}, {"LimitPrice", offsetof(CThostFtdcInputOrderField, LimitPrice), 96}, {"VolumeTotalOriginal", offsetof(CThostFtdcInputOrderField, VolumeTotalOriginal), 104}, {"TimeCondition", offsetof(CThostFtdcInputOrderField, TimeCondition), 108}, {"RequestID", offsetof(CThostFtdcInputOrderField, RequestID), 168}, {"ExchangeID", offsetof(CThostFtdcInputOrderField, ExchangeID), 180}, {"InstrumentID", offsetof(CThostFtdcInputOrderField, InstrumentID), 271}, {"IPAddress", offsetof(CThostFtdcInputOrderField, IPAddress), 352} }),
    L(CThostFtdcOrderField, 856, { {"InstrumentID", offsetof(CThostFtdcOrderField, InstrumentID), 656}, {"ExchangeID", offsetof(CThostFtdcOrderField, ExchangeID), 185}, {"OrderRef", offsetof(CThostFtdcOrderField, OrderRef), 55}, {"Direction", offsetof(CThostFtdcOrderField, Direction), 85}, {"CombOffsetFlag", offsetof(CThostFtdcOrderField, CombOffsetFlag), 86}, {"CombHedgeFlag", offsetof(CThostFtdcOrderField, CombHedgeFlag), 91}, {"LimitPrice", offsetof(CThostFtdcOrderField, LimitPrice), 96}, {"VolumeTotalOriginal", offsetof(CThostFtdcOrderField, VolumeTotalOriginal), 104}, {"TimeCondition", offsetof(CThostFtdcOrderField, TimeCondition), 108}, {"VolumeCondition", offsetof(CThostFtdcOrderField, VolumeCondition), 118}, {"OrderLocalID", offsetof(CThostFtdcOrderField, OrderLocalID), 172}, {"OrderSysID", offsetof(CThostFtdcOrderField, OrderSysID), 296}, {"OrderStatus", offsetof(CThostFtdcOrderField, OrderStatus), 318}, {"VolumeTraded", offsetof(CThostFtdcOrderField, VolumeTraded), 320}, {"VolumeTotal", offsetof(CThostFtdcOrderField, VolumeTotal), 324}, {"InsertDate", offsetof(CThostFtdcOrderField, InsertDate), 328}, {"InsertTime", offsetof(CThostFtdcOrderField, InsertTime), 337}, {"CancelTime", offsetof(CThostFtdcOrderField, CancelTime), 373}, {"SequenceNo", offsetof(CThostFtdcOrderField, SequenceNo), 416}, {"FrontID", offsetof(CThostFtdcOrderField, FrontID), 420}, {"SessionID", offsetof(CThostFtdcOrderField, SessionID), 424}, {"StatusMsg", offsetof(CThostFtdcOrderField, StatusMsg), 439} }),
    L(CThostFtdcInputOrderActionField, 320, { {"RequestID", offsetof(CThostFtdcInputOrderActionField, RequestID), 44}, {"InstrumentID", offsetof(CThostFtdcInputOrderActionField, InstrumentID), 201}, {"IPAddress", offsetof(CThostFtdcInputOrderActionField, IPAddress), 282} }),
    L(CThostFtdcOrderActionField, 520, { {"RequestID", offsetof(CThostFtdcOrderActionField, RequestID), 44}, {"InstrumentID", offsetof(CThostFtdcOrderActionField, InstrumentID), 405}, {"IPAddress", offsetof(CThostFtdcOrderActionField, IPAddress), 486} }),
    L(CThostFtdcTradeField, 496, { {"InstrumentID", offsetof(CThostFtdcTradeField, InstrumentID), 334}, {"ExchangeID", offsetof(CThostFtdcTradeField, ExchangeID), 84}, {"OrderRef", offsetof(CThostFtdcTradeField, OrderRef), 55}, {"TradeID", offsetof(CThostFtdcTradeField, TradeID), 93}, {"Direction", offsetof(CThostFtdcTradeField, Direction), 114}, {"OrderSysID", offsetof(CThostFtdcTradeField, OrderSysID), 115}, {"OffsetFlag", offsetof(CThostFtdcTradeField, OffsetFlag), 190}, {"HedgeFlag", offsetof(CThostFtdcTradeField, HedgeFlag), 191}, {"Price", offsetof(CThostFtdcTradeField, Price), 192}, {"Volume", offsetof(CThostFtdcTradeField, Volume), 200}, {"TradeDate", offsetof(CThostFtdcTradeField, TradeDate), 204}, {"TradeTime", offsetof(CThostFtdcTradeField, TradeTime), 213}, {"OrderLocalID", offsetof(CThostFtdcTradeField, OrderLocalID), 245}, {"SequenceNo", offsetof(CThostFtdcTradeField, SequenceNo), 292} }),
    L(CThostFtdcQryMaxOrderVolumeField, 172, { {"MaxVolume", offsetof(CThostFtdcQryMaxOrderVolumeField, MaxVolume), 60}, {"InstrumentID", offsetof(CThostFtdcQryMaxOrderVolumeField, InstrumentID), 90} }),
    L(CThostFtdcSettlementInfoConfirmField, 68, { {"CurrencyID", offsetof(CThostFtdcSettlementInfoConfirmField, CurrencyID), 61} }),
    L(CThostFtdcQryOrderField, 201, { {"InstrumentID", offsetof(CThostFtdcQryOrderField, InstrumentID), 120} }),
    L(CThostFtdcQryTradeField, 201, { {"InstrumentID", offsetof(CThostFtdcQryTradeField, InstrumentID), 120} }),
    L(CThostFtdcQryInvestorPositionField, 162, { {"InstrumentID", offsetof(CThostFtdcQryInvestorPositionField, InstrumentID), 81} }),
    L(CThostFtdcQryTradingAccountField, 42, { {"AccountID", offsetof(CThostFtdcQryTradingAccountField, AccountID), 29} }),
    L(CThostFtdcQryInvestorField, 24, { {"InvestorID", offsetof(CThostFtdcQryInvestorField, InvestorID), 11} }),
    L(CThostFtdcQryTradingCodeField, 62, { {"InvestUnitID", offsetof(CThostFtdcQryTradingCodeField, InvestUnitID), 45} }),
    L(CThostFtdcQryInstrumentMarginRateField, 163, { {"InstrumentID", offsetof(CThostFtdcQryInstrumentMarginRateField, InstrumentID), 82} }),
    L(CThostFtdcQryInstrumentCommissionRateField, 162, { {"InstrumentID", offsetof(CThostFtdcQryInstrumentCommissionRateField, InstrumentID), 81} }),
    L(CThostFtdcQryExchangeField, 9, { {"ExchangeID", offsetof(CThostFtdcQryExchangeField, ExchangeID), 0} }),
    L(CThostFtdcQryProductField, 122, { {"ProductID", offsetof(CThostFtdcQryProductField, ProductID), 41} }),
    L(CThostFtdcQryInstrumentField, 345, { {"InstrumentID", offsetof(CThostFtdcQryInstrumentField, InstrumentID), 102}, {"ProductID", offsetof(CThostFtdcQryInstrumentField, ProductID), 264} }),
    L(CThostFtdcQryDepthMarketDataField, 121, { {"InstrumentID", offsetof(CThostFtdcQryDepthMarketDataField, InstrumentID), 40} }),
    L(CThostFtdcQrySettlementInfoField, 50, { {"CurrencyID", offsetof(CThostFtdcQrySettlementInfoField, CurrencyID), 46} }),
    L(CThostFtdcInputExecOrderField, 324, { {"Volume", offsetof(CThostFtdcInputExecOrderField, Volume), 84}, {"InstrumentID", offsetof(CThostFtdcInputExecOrderField, InstrumentID), 210}, {"IPAddress", offsetof(CThostFtdcInputExecOrderField, IPAddress), 291} }),
    L(CThostFtdcInputExecOrderActionField, 304, { {"RequestID", offsetof(CThostFtdcInputExecOrderActionField, RequestID), 44}, {"InstrumentID", offsetof(CThostFtdcInputExecOrderActionField, InstrumentID), 188}, {"IPAddress", offsetof(CThostFtdcInputExecOrderActionField, IPAddress), 269} }),
    L(CThostFtdcExecOrderField, 704, { {"InvestorID", offsetof(CThostFtdcExecOrderField, InvestorID), 11}, {"InstrumentID", offsetof(CThostFtdcExecOrderField, InstrumentID), 508}, {"ExchangeID", offsetof(CThostFtdcExecOrderField, ExchangeID), 132}, {"ExecOrderRef", offsetof(CThostFtdcExecOrderField, ExecOrderRef), 55}, {"Volume", offsetof(CThostFtdcExecOrderField, Volume), 84}, {"OffsetFlag", offsetof(CThostFtdcExecOrderField, OffsetFlag), 113}, {"HedgeFlag", offsetof(CThostFtdcExecOrderField, HedgeFlag), 114}, {"ActionType", offsetof(CThostFtdcExecOrderField, ActionType), 115}, {"ExecOrderLocalID", offsetof(CThostFtdcExecOrderField, ExecOrderLocalID), 119}, {"ExecOrderSysID", offsetof(CThostFtdcExecOrderField, ExecOrderSysID), 244}, {"InsertDate", offsetof(CThostFtdcExecOrderField, InsertDate), 265}, {"InsertTime", offsetof(CThostFtdcExecOrderField, InsertTime), 274}, {"CancelTime", offsetof(CThostFtdcExecOrderField, CancelTime), 283}, {"ExecResult", offsetof(CThostFtdcExecOrderField, ExecResult), 292}, {"FrontID", offsetof(CThostFtdcExecOrderField, FrontID), 308}, {"SessionID", offsetof(CThostFtdcExecOrderField, SessionID), 312} }),
    L(CThostFtdcExecOrderActionField, 508, { {"RequestID", offsetof(CThostFtdcExecOrderActionField, RequestID), 44}, {"InstrumentID", offsetof(CThostFtdcExecOrderActionField, InstrumentID), 394}, {"IPAddress", offsetof(CThostFtdcExecOrderActionField, IPAddress), 475} }),
    L(CThostFtdcInputForQuoteField, 261, { {"InstrumentID", offsetof(CThostFtdcInputForQuoteField, InstrumentID), 147}, {"IPAddress", offsetof(CThostFtdcInputForQuoteField, IPAddress), 228} }),
    L(CThostFtdcForQuoteField, 568, { {"FrontID", offsetof(CThostFtdcForQuoteField, FrontID), 204}, {"InstrumentID", offsetof(CThostFtdcForQuoteField, InstrumentID), 370}, {"IPAddress", offsetof(CThostFtdcForQuoteField, IPAddress), 532} }),
    L(CThostFtdcInputOptionSelfCloseField, 320, { {"Volume", offsetof(CThostFtdcInputOptionSelfCloseField, Volume), 84}, {"InstrumentID", offsetof(CThostFtdcInputOptionSelfCloseField, InstrumentID), 206}, {"IPAddress", offsetof(CThostFtdcInputOptionSelfCloseField, IPAddress), 287} }),
    L(CThostFtdcInputOptionSelfCloseActionField, 304, { {"RequestID", offsetof(CThostFtdcInputOptionSelfCloseActionField, RequestID), 44}, {"InstrumentID", offsetof(CThostFtdcInputOptionSelfCloseActionField, InstrumentID), 188}, {"IPAddress", offsetof(CThostFtdcInputOptionSelfCloseActionField, IPAddress), 269} }),
    L(CThostFtdcOptionSelfCloseField, 700, { {"InstrumentID", offsetof(CThostFtdcOptionSelfCloseField, InstrumentID), 504}, {"Volume", offsetof(CThostFtdcOptionSelfCloseField, Volume), 84}, {"HedgeFlag", offsetof(CThostFtdcOptionSelfCloseField, HedgeFlag), 113}, {"OptSelfCloseFlag", offsetof(CThostFtdcOptionSelfCloseField, OptSelfCloseFlag), 114}, {"OrderSubmitStatus", offsetof(CThostFtdcOptionSelfCloseField, OrderSubmitStatus), 216}, {"ExecResult", offsetof(CThostFtdcOptionSelfCloseField, ExecResult), 288}, {"SequenceNo", offsetof(CThostFtdcOptionSelfCloseField, SequenceNo), 300}, {"FrontID", offsetof(CThostFtdcOptionSelfCloseField, FrontID), 304}, {"SessionID", offsetof(CThostFtdcOptionSelfCloseField, SessionID), 308}, {"OptionSelfCloseRef", offsetof(CThostFtdcOptionSelfCloseField, OptionSelfCloseRef), 55}, {"InsertTime", offsetof(CThostFtdcOptionSelfCloseField, InsertTime), 270}, {"CancelTime", offsetof(CThostFtdcOptionSelfCloseField, CancelTime), 279}, {"StatusMsg", offsetof(CThostFtdcOptionSelfCloseField, StatusMsg), 323}, {"ExchangeID", offsetof(CThostFtdcOptionSelfCloseField, ExchangeID), 128} }),
    L(CThostFtdcOptionSelfCloseActionField, 508, { {"RequestID", offsetof(CThostFtdcOptionSelfCloseActionField, RequestID), 44}, {"InstrumentID", offsetof(CThostFtdcOptionSelfCloseActionField, InstrumentID), 393}, {"IPAddress", offsetof(CThostFtdcOptionSelfCloseActionField, IPAddress), 474} }),
    L(CThostFtdcQryOptionSelfCloseField, 184, { {"InstrumentID", offsetof(CThostFtdcQryOptionSelfCloseField, InstrumentID), 103} }),
    L(CThostFtdcSpecificInstrumentField, 112, { {"InstrumentID", offsetof(CThostFtdcSpecificInstrumentField, InstrumentID), 31} }),
    L(CThostFtdcInstrumentStatusField, 260, { {"ExchangeID", offsetof(CThostFtdcInstrumentStatusField, ExchangeID), 0}, {"InstrumentID", offsetof(CThostFtdcInstrumentStatusField, InstrumentID), 179}, {"InstrumentStatus", offsetof(CThostFtdcInstrumentStatusField, InstrumentStatus), 80}, {"EnterTime", offsetof(CThostFtdcInstrumentStatusField, EnterTime), 88} }),
    L(CThostFtdcQryInvestorPositionDetailField, 162, { {"InstrumentID", offsetof(CThostFtdcQryInvestorPositionDetailField, InstrumentID), 81} }),
    L(CThostFtdcQryNoticeField, 11, { {"BrokerID", offsetof(CThostFtdcQryNoticeField, BrokerID), 0} }),
    L(CThostFtdcNoticeField, 514, { {"Content", offsetof(CThostFtdcNoticeField, Content), 11} }),
    L(CThostFtdcQrySettlementInfoConfirmField, 41, { {"CurrencyID", offsetof(CThostFtdcQrySettlementInfoConfirmField, CurrencyID), 37} }),
    L(CThostFtdcTradingAccountPasswordUpdateField, 110, { {"CurrencyID", offsetof(CThostFtdcTradingAccountPasswordUpdateField, CurrencyID), 106} }),
    L(CThostFtdcQryContractBankField, 20, { {"BankBrchID", offsetof(CThostFtdcQryContractBankField, BankBrchID), 15} }),
    L(CThostFtdcContractBankField, 121, { {"BrokerID", offsetof(CThostFtdcContractBankField, BrokerID), 0}, {"BankID", offsetof(CThostFtdcContractBankField, BankID), 11}, {"BankBrchID", offsetof(CThostFtdcContractBankField, BankBrchID), 15}, {"BankName", offsetof(CThostFtdcContractBankField, BankName), 20} }),
    L(CThostFtdcTradingNoticeInfoField, 560, { {"SendTime", offsetof(CThostFtdcTradingNoticeInfoField, SendTime), 24}, {"FieldContent", offsetof(CThostFtdcTradingNoticeInfoField, FieldContent), 33} }),
    L(CThostFtdcTradingNoticeField, 580, { {"SequenceNo", offsetof(CThostFtdcTradingNoticeField, SequenceNo), 56}, {"InvestUnitID", offsetof(CThostFtdcTradingNoticeField, InvestUnitID), 561} }),
    L(CThostFtdcQryTradingNoticeField, 41, { {"InvestUnitID", offsetof(CThostFtdcQryTradingNoticeField, InvestUnitID), 24} }),
    L(CThostFtdcQueryCFMMCTradingAccountTokenField, 41, { {"InvestUnitID", offsetof(CThostFtdcQueryCFMMCTradingAccountTokenField, InvestUnitID), 24} }),
    L(CThostFtdcCFMMCTradingAccountTokenField, 64, { {"ParticipantID", offsetof(CThostFtdcCFMMCTradingAccountTokenField, ParticipantID), 11}, {"AccountID", offsetof(CThostFtdcCFMMCTradingAccountTokenField, AccountID), 22}, {"KeyID", offsetof(CThostFtdcCFMMCTradingAccountTokenField, KeyID), 36}, {"Token", offsetof(CThostFtdcCFMMCTradingAccountTokenField, Token), 40} }),
    L(CThostFtdcReqTransferField, 864, { {"SessionID", offsetof(CThostFtdcReqTransferField, SessionID), 108}, {"LongCustomerName", offsetof(CThostFtdcReqTransferField, LongCustomerName), 697} }),
    L(CThostFtdcRspTransferField, 952, { {"BankAccount", offsetof(CThostFtdcRspTransferField, BankAccount), 216}, {"TradeAmount", offsetof(CThostFtdcRspTransferField, TradeAmount), 384}, {"CurrencyID", offsetof(CThostFtdcRspTransferField, CurrencyID), 377}, {"ErrorID", offsetof(CThostFtdcRspTransferField, ErrorID), 700}, {"ErrorMsg", offsetof(CThostFtdcRspTransferField, ErrorMsg), 704} }),
    L(CThostFtdcReqQueryAccountField, 688, { {"SessionID", offsetof(CThostFtdcReqQueryAccountField, SessionID), 108}, {"LongCustomerName", offsetof(CThostFtdcReqQueryAccountField, LongCustomerName), 524} }),
    L(CThostFtdcNotifyQueryAccountField, 792, { {"BankAccount", offsetof(CThostFtdcNotifyQueryAccountField, BankAccount), 216}, {"BankUseAmount", offsetof(CThostFtdcNotifyQueryAccountField, BankUseAmount), 528}, {"BankFetchAmount", offsetof(CThostFtdcNotifyQueryAccountField, BankFetchAmount), 536}, {"CurrencyID", offsetof(CThostFtdcNotifyQueryAccountField, CurrencyID), 377} }),
    L(CThostFtdcTransferSerialField, 416, { {"BankAccount", offsetof(CThostFtdcTransferSerialField, BankAccount), 54}, {"FutureSerial", offsetof(CThostFtdcTransferSerialField, FutureSerial), 180}, {"TradeCode", offsetof(CThostFtdcTransferSerialField, TradeCode), 31}, {"TradeAmount", offsetof(CThostFtdcTransferSerialField, TradeAmount), 240}, {"CurrencyID", offsetof(CThostFtdcTransferSerialField, CurrencyID), 236}, {"ErrorID", offsetof(CThostFtdcTransferSerialField, ErrorID), 324}, {"TradingDay", offsetof(CThostFtdcTransferSerialField, TradingDay), 13}, {"TradeTime", offsetof(CThostFtdcTransferSerialField, TradeTime), 22}, {"ErrorMsg", offsetof(CThostFtdcTransferSerialField, ErrorMsg), 328} }),
    L(CThostFtdcQryTransferSerialField, 32, { {"CurrencyID", offsetof(CThostFtdcQryTransferSerialField, CurrencyID), 28} }),
    L(CThostFtdcQryAccountregisterField, 37, { {"CurrencyID", offsetof(CThostFtdcQryAccountregisterField, CurrencyID), 33} }),
    L(CThostFtdcAccountregisterField, 408, { {"BankAccount", offsetof(CThostFtdcAccountregisterField, BankAccount), 18}, {"CurrencyID", offsetof(CThostFtdcAccountregisterField, CurrencyID), 217} }),
    L(CThostFtdcFensUserInfoField, 28, { {"LoginMode", offsetof(CThostFtdcFensUserInfoField, LoginMode), 27} }),
};
#undef L

// Goes through the whole table in one run. The checks are EXPECT and not ASSERT, so a wrong record
// does not hide those after it, and one run shows every difference that a header change has
// caused.
TEST(CtpLayoutTest, RecordsHaveThePublishedSizesAndOffsets) {
    // Rows are taken by reference, since a copy would also duplicate each row's vector. The table
    // is built during static initialisation while test bodies run later, from main, so it is
    // complete by the time this loop starts.
    for (const RecordCase& r : kRecords) {
        // Adds the record's name to each failure reported until the end of this pass of the loop.
        // The offset check below prints only the field name, and names such as InstrumentID occur
        // in many records, so without the trace a failure could not be tied to its row.
        SCOPED_TRACE(r.record);
        // Catches changes behind the last listed field as well as changes in alignment. In
        // CThostFtdcQryTradingAccountField, for example, AccountID is checked at 29 but the record
        // runs to 42, and the bytes after AccountID are covered by the size alone.
        EXPECT_EQ(r.size, r.expectedSize);
        // A wrong length in one field moves the fields after it, so several failures in the same
        // record that differ by the same amount usually have one cause. Start from the failing
        // field with the lowest expected offset, which need not be the first one printed, because
        // the entries are not sorted. If the size fails while the listed offsets hold, look behind
        // the last listed field.
        for (const FieldCase& f : r.fields) EXPECT_EQ(f.actual, f.expected) << f.field;
    }
}

// The place of a virtual function in its class's table, from its member pointer (the Itanium
// C++ ABI keeps one plus the byte offset into the table there).
struct SlotCase {
    // Used only as the failure text. The row's real subject is the member pointer handed to SlotOf
    // beside it, so the two spellings have to be kept equal by hand.
    const char* name;
    // The place worked out by SlotOf, counted in table entries from 0 and not in bytes. It holds
    // SIZE_MAX when the member is not virtual, a value that no row expects.
    size_t slot;
    // A literal, for the same reason as in the record rows: it must not be derived from the
    // declarations under test. In both tables the numbers climb by one from row to row, so a row
    // put in the middle means renumbering all the rows after it.
    size_t expected;
};
// Needs no object, which matters because the API class can be neither constructed nor destroyed
// from here; the type's member pointer alone carries the place. F is deduced from the argument, so
// the member's name must not be overloaded in its class: with two candidates the compiler could
// not choose F and the row would not build. A member that is missing from the header likewise
// stops the build instead of failing a test.
template <class F>
size_t SlotOf(F f) {
    // The decoding relies on a member function pointer being two machine words: the function word
    // and the adjustment of the this pointer. On 64-bit that means 16 bytes. An ABI with another
    // form, such as the Microsoft one with its single word for simple classes, stops the build
    // here, where otherwise memcpy would read past the end of f or the result would be
    // meaningless.
    static_assert(sizeof(F) == 2 * sizeof(uintptr_t));
    // Word 0 holds either a function's address or, for a virtual function, the coded table offset.
    // Word 1 is the this adjustment; it is copied along so that the sizes agree, but it has no
    // part in the result.
    uintptr_t words[2];
    // The language offers no cast from a member function pointer to an integer, and reading f
    // through a pointer to another type would be undefined. Copying its bytes is the permitted way
    // to see the representation.
    std::memcpy(words, &f, sizeof(words));
    // An odd first word marks a virtual function. With 8-byte entries OnRspUserLogin gives 33, and
    // (33 - 1) / 8 is place 4; place 0 gives 1, which is why the ABI adds the one, as a zero word
    // means a null member pointer. An even word is a plain function's address and gives SIZE_MAX,
    // so dropping "virtual" from a declaration fails its row. This reads the generic form of the
    // ABI, as used on x86-64 Linux; the Arm variants keep the mark in the second word and would
    // need another decoding.
    return (words[0] & 1) ? (words[0] - 1) / sizeof(void*) : SIZE_MAX;
}

// Every callback of CThostFtdcTraderSpi at its published place.
const SlotCase kSpiSlots[] = {
    { "OnFrontConnected", SlotOf(&CThostFtdcTraderSpi::OnFrontConnected), 0 },
    { "OnFrontDisconnected", SlotOf(&CThostFtdcTraderSpi::OnFrontDisconnected), 1 },
    { "OnHeartBeatWarning", SlotOf(&CThostFtdcTraderSpi::OnHeartBeatWarning), 2 },
    { "OnRspAuthenticate", SlotOf(&CThostFtdcTraderSpi::OnRspAuthenticate), 3 },
    { "OnRspUserLogin", SlotOf(&CThostFtdcTraderSpi::OnRspUserLogin), 4 },
    { "OnRspUserLogout", SlotOf(&CThostFtdcTraderSpi::OnRspUserLogout), 5 },
    { "OnRspUserPasswordUpdate", SlotOf(&CThostFtdcTraderSpi::OnRspUserPasswordUpdate), 6 },
    { "OnRspTradingAccountPasswordUpdate", SlotOf(&CThostFtdcTraderSpi::OnRspTradingAccountPasswordUpdate), 7 },
    { "OnRspUserAuthMethod", SlotOf(&CThostFtdcTraderSpi::OnRspUserAuthMethod), 8 },
    { "OnRspGenUserCaptcha", SlotOf(&CThostFtdcTraderSpi::OnRspGenUserCaptcha), 9 },
    { "OnRspGenUserText", SlotOf(&CThostFtdcTraderSpi::OnRspGenUserText), 10 },
    { "OnRspOrderInsert", SlotOf(&CThostFtdcTraderSpi::OnRspOrderInsert), 11 },
    { "OnRspParkedOrderInsert", SlotOf(&CThostFtdcTraderSpi::OnRspParkedOrderInsert), 12 },
    { "OnRspParkedOrderAction", SlotOf(&CThostFtdcTraderSpi::OnRspParkedOrderAction), 13 },
    { "OnRspOrderAction", SlotOf(&CThostFtdcTraderSpi::OnRspOrderAction), 14 },
    { "OnRspQryMaxOrderVolume", SlotOf(&CThostFtdcTraderSpi::OnRspQryMaxOrderVolume), 15 },
    { "OnRspSettlementInfoConfirm", SlotOf(&CThostFtdcTraderSpi::OnRspSettlementInfoConfirm), 16 },
    { "OnRspRemoveParkedOrder", SlotOf(&CThostFtdcTraderSpi::OnRspRemoveParkedOrder), 17 },
    { "OnRspRemoveParkedOrderAction", SlotOf(&CThostFtdcTraderSpi::OnRspRemoveParkedOrderAction), 18 },
    { "OnRspExecOrderInsert", SlotOf(&CThostFtdcTraderSpi::OnRspExecOrderInsert), 19 },
    { "OnRspExecOrderAction", SlotOf(&CThostFtdcTraderSpi::OnRspExecOrderAction), 20 },
    { "OnRspForQuoteInsert", SlotOf(&CThostFtdcTraderSpi::OnRspForQuoteInsert), 21 },
    { "OnRspQuoteInsert", SlotOf(&CThostFtdcTraderSpi::OnRspQuoteInsert), 22 },
    { "OnRspQuoteAction", SlotOf(&CThostFtdcTraderSpi::OnRspQuoteAction), 23 },
    { "OnRspBatchOrderAction", SlotOf(&CThostFtdcTraderSpi::OnRspBatchOrderAction), 24 },
    { "OnRspOptionSelfCloseInsert", SlotOf(&CThostFtdcTraderSpi::OnRspOptionSelfCloseInsert), 25 },
    { "OnRspOptionSelfCloseAction", SlotOf(&CThostFtdcTraderSpi::OnRspOptionSelfCloseAction), 26 },
    { "OnRspCombActionInsert", SlotOf(&CThostFtdcTraderSpi::OnRspCombActionInsert), 27 },
    { "OnRspQryOrder", SlotOf(&CThostFtdcTraderSpi::OnRspQryOrder), 28 },
    { "OnRspQryTrade", SlotOf(&CThostFtdcTraderSpi::OnRspQryTrade), 29 },
    { "OnRspQryInvestorPosition", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorPosition), 30 },
    { "OnRspQryTradingAccount", SlotOf(&CThostFtdcTraderSpi::OnRspQryTradingAccount), 31 },
    { "OnRspQryInvestor", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestor), 32 },
    { "OnRspQryTradingCode", SlotOf(&CThostFtdcTraderSpi::OnRspQryTradingCode), 33 },
    { "OnRspQryInstrumentMarginRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryInstrumentMarginRate), 34 },
    { "OnRspQryInstrumentCommissionRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryInstrumentCommissionRate), 35 },
    { "OnRspQryExchange", SlotOf(&CThostFtdcTraderSpi::OnRspQryExchange), 36 },
    { "OnRspQryProduct", SlotOf(&CThostFtdcTraderSpi::OnRspQryProduct), 37 },
    { "OnRspQryInstrument", SlotOf(&CThostFtdcTraderSpi::OnRspQryInstrument), 38 },
    { "OnRspQryDepthMarketData", SlotOf(&CThostFtdcTraderSpi::OnRspQryDepthMarketData), 39 },
    { "OnRspQryTraderOffer", SlotOf(&CThostFtdcTraderSpi::OnRspQryTraderOffer), 40 },
    { "OnRspQrySettlementInfo", SlotOf(&CThostFtdcTraderSpi::OnRspQrySettlementInfo), 41 },
    { "OnRspQryTransferBank", SlotOf(&CThostFtdcTraderSpi::OnRspQryTransferBank), 42 },
    { "OnRspQryInvestorPositionDetail", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorPositionDetail), 43 },
    { "OnRspQryNotice", SlotOf(&CThostFtdcTraderSpi::OnRspQryNotice), 44 },
    { "OnRspQrySettlementInfoConfirm", SlotOf(&CThostFtdcTraderSpi::OnRspQrySettlementInfoConfirm), 45 },
    { "OnRspQryInvestorPositionCombineDetail", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorPositionCombineDetail), 46 },
    { "OnRspQryCFMMCTradingAccountKey", SlotOf(&CThostFtdcTraderSpi::OnRspQryCFMMCTradingAccountKey), 47 },
    { "OnRspQryEWarrantOffset", SlotOf(&CThostFtdcTraderSpi::OnRspQryEWarrantOffset), 48 },
    { "OnRspQryInvestorProductGroupMargin", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorProductGroupMargin), 49 },
    { "OnRspQryExchangeMarginRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryExchangeMarginRate), 50 },
    { "OnRspQryExchangeMarginRateAdjust", SlotOf(&CThostFtdcTraderSpi::OnRspQryExchangeMarginRateAdjust), 51 },
    { "OnRspQryExchangeRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryExchangeRate), 52 },
    { "OnRspQrySecAgentACIDMap", SlotOf(&CThostFtdcTraderSpi::OnRspQrySecAgentACIDMap), 53 },
    { "OnRspQryProductExchRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryProductExchRate), 54 },
    { "OnRspQryProductGroup", SlotOf(&CThostFtdcTraderSpi::OnRspQryProductGroup), 55 },
    { "OnRspQryMMInstrumentCommissionRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryMMInstrumentCommissionRate), 56 },
    { "OnRspQryMMOptionInstrCommRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryMMOptionInstrCommRate), 57 },
    { "OnRspQryInstrumentOrderCommRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryInstrumentOrderCommRate), 58 },
    { "OnRspQrySecAgentTradingAccount", SlotOf(&CThostFtdcTraderSpi::OnRspQrySecAgentTradingAccount), 59 },
    { "OnRspQrySecAgentCheckMode", SlotOf(&CThostFtdcTraderSpi::OnRspQrySecAgentCheckMode), 60 },
    { "OnRspQrySecAgentTradeInfo", SlotOf(&CThostFtdcTraderSpi::OnRspQrySecAgentTradeInfo), 61 },
    { "OnRspQryOptionInstrTradeCost", SlotOf(&CThostFtdcTraderSpi::OnRspQryOptionInstrTradeCost), 62 },
    { "OnRspQryOptionInstrCommRate", SlotOf(&CThostFtdcTraderSpi::OnRspQryOptionInstrCommRate), 63 },
    { "OnRspQryExecOrder", SlotOf(&CThostFtdcTraderSpi::OnRspQryExecOrder), 64 },
    { "OnRspQryForQuote", SlotOf(&CThostFtdcTraderSpi::OnRspQryForQuote), 65 },
    { "OnRspQryQuote", SlotOf(&CThostFtdcTraderSpi::OnRspQryQuote), 66 },
    { "OnRspQryOptionSelfClose", SlotOf(&CThostFtdcTraderSpi::OnRspQryOptionSelfClose), 67 },
    { "OnRspQryInvestUnit", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestUnit), 68 },
    { "OnRspQryCombInstrumentGuard", SlotOf(&CThostFtdcTraderSpi::OnRspQryCombInstrumentGuard), 69 },
    { "OnRspQryCombAction", SlotOf(&CThostFtdcTraderSpi::OnRspQryCombAction), 70 },
    { "OnRspQryTransferSerial", SlotOf(&CThostFtdcTraderSpi::OnRspQryTransferSerial), 71 },
    { "OnRspQryAccountregister", SlotOf(&CThostFtdcTraderSpi::OnRspQryAccountregister), 72 },
    { "OnRspError", SlotOf(&CThostFtdcTraderSpi::OnRspError), 73 },
    { "OnRtnOrder", SlotOf(&CThostFtdcTraderSpi::OnRtnOrder), 74 },
    { "OnRtnTrade", SlotOf(&CThostFtdcTraderSpi::OnRtnTrade), 75 },
    { "OnErrRtnOrderInsert", SlotOf(&CThostFtdcTraderSpi::OnErrRtnOrderInsert), 76 },
    { "OnErrRtnOrderAction", SlotOf(&CThostFtdcTraderSpi::OnErrRtnOrderAction), 77 },
    { "OnRtnInstrumentStatus", SlotOf(&CThostFtdcTraderSpi::OnRtnInstrumentStatus), 78 },
    { "OnRtnBulletin", SlotOf(&CThostFtdcTraderSpi::OnRtnBulletin), 79 },
    { "OnRtnTradingNotice", SlotOf(&CThostFtdcTraderSpi::OnRtnTradingNotice), 80 },
    { "OnRtnErrorConditionalOrder", SlotOf(&CThostFtdcTraderSpi::OnRtnErrorConditionalOrder), 81 },
    { "OnRtnExecOrder", SlotOf(&CThostFtdcTraderSpi::OnRtnExecOrder), 82 },
    { "OnErrRtnExecOrderInsert", SlotOf(&CThostFtdcTraderSpi::OnErrRtnExecOrderInsert), 83 },
    { "OnErrRtnExecOrderAction", SlotOf(&CThostFtdcTraderSpi::OnErrRtnExecOrderAction), 84 },
    { "OnErrRtnForQuoteInsert", SlotOf(&CThostFtdcTraderSpi::OnErrRtnForQuoteInsert), 85 },
    { "OnRtnQuote", SlotOf(&CThostFtdcTraderSpi::OnRtnQuote), 86 },
    { "OnErrRtnQuoteInsert", SlotOf(&CThostFtdcTraderSpi::OnErrRtnQuoteInsert), 87 },
    { "OnErrRtnQuoteAction", SlotOf(&CThostFtdcTraderSpi::OnErrRtnQuoteAction), 88 },
    { "OnRtnForQuoteRsp", SlotOf(&CThostFtdcTraderSpi::OnRtnForQuoteRsp), 89 },
    { "OnRtnCFMMCTradingAccountToken", SlotOf(&CThostFtdcTraderSpi::OnRtnCFMMCTradingAccountToken), 90 },
    { "OnErrRtnBatchOrderAction", SlotOf(&CThostFtdcTraderSpi::OnErrRtnBatchOrderAction), 91 },
    { "OnRtnOptionSelfClose", SlotOf(&CThostFtdcTraderSpi::OnRtnOptionSelfClose), 92 },
    { "OnErrRtnOptionSelfCloseInsert", SlotOf(&CThostFtdcTraderSpi::OnErrRtnOptionSelfCloseInsert), 93 },
    { "OnErrRtnOptionSelfCloseAction", SlotOf(&CThostFtdcTraderSpi::OnErrRtnOptionSelfCloseAction), 94 },
    { "OnRtnCombAction", SlotOf(&CThostFtdcTraderSpi::OnRtnCombAction), 95 },
    { "OnErrRtnCombActionInsert", SlotOf(&CThostFtdcTraderSpi::OnErrRtnCombActionInsert), 96 },
    { "OnRspQryContractBank", SlotOf(&CThostFtdcTraderSpi::OnRspQryContractBank), 97 },
    { "OnRspQryParkedOrder", SlotOf(&CThostFtdcTraderSpi::OnRspQryParkedOrder), 98 },
    { "OnRspQryParkedOrderAction", SlotOf(&CThostFtdcTraderSpi::OnRspQryParkedOrderAction), 99 },
    { "OnRspQryTradingNotice", SlotOf(&CThostFtdcTraderSpi::OnRspQryTradingNotice), 100 },
    { "OnRspQryBrokerTradingParams", SlotOf(&CThostFtdcTraderSpi::OnRspQryBrokerTradingParams), 101 },
    { "OnRspQryBrokerTradingAlgos", SlotOf(&CThostFtdcTraderSpi::OnRspQryBrokerTradingAlgos), 102 },
    { "OnRspQueryCFMMCTradingAccountToken", SlotOf(&CThostFtdcTraderSpi::OnRspQueryCFMMCTradingAccountToken), 103 },
    { "OnRtnFromBankToFutureByBank", SlotOf(&CThostFtdcTraderSpi::OnRtnFromBankToFutureByBank), 104 },
    { "OnRtnFromFutureToBankByBank", SlotOf(&CThostFtdcTraderSpi::OnRtnFromFutureToBankByBank), 105 },
    { "OnRtnRepealFromBankToFutureByBank", SlotOf(&CThostFtdcTraderSpi::OnRtnRepealFromBankToFutureByBank), 106 },
    { "OnRtnRepealFromFutureToBankByBank", SlotOf(&CThostFtdcTraderSpi::OnRtnRepealFromFutureToBankByBank), 107 },
    { "OnRtnFromBankToFutureByFuture", SlotOf(&CThostFtdcTraderSpi::OnRtnFromBankToFutureByFuture), 108 },
    { "OnRtnFromFutureToBankByFuture", SlotOf(&CThostFtdcTraderSpi::OnRtnFromFutureToBankByFuture), 109 },
    { "OnRtnRepealFromBankToFutureByFutureManual", SlotOf(&CThostFtdcTraderSpi::OnRtnRepealFromBankToFutureByFutureManual), 110 },
    { "OnRtnRepealFromFutureToBankByFutureManual", SlotOf(&CThostFtdcTraderSpi::OnRtnRepealFromFutureToBankByFutureManual), 111 },
    { "OnRtnQueryBankBalanceByFuture", SlotOf(&CThostFtdcTraderSpi::OnRtnQueryBankBalanceByFuture), 112 },
    { "OnErrRtnBankToFutureByFuture", SlotOf(&CThostFtdcTraderSpi::OnErrRtnBankToFutureByFuture), 113 },
    { "OnErrRtnFutureToBankByFuture", SlotOf(&CThostFtdcTraderSpi::OnErrRtnFutureToBankByFuture), 114 },
    { "OnErrRtnRepealBankToFutureByFutureManual", SlotOf(&CThostFtdcTraderSpi::OnErrRtnRepealBankToFutureByFutureManual), 115 },
    { "OnErrRtnRepealFutureToBankByFutureManual", SlotOf(&CThostFtdcTraderSpi::OnErrRtnRepealFutureToBankByFutureManual), 116 },
    { "OnErrRtnQueryBankBalanceByFuture", SlotOf(&CThostFtdcTraderSpi::OnErrRtnQueryBankBalanceByFuture), 117 },
    { "OnRtnRepealFromBankToFutureByFuture", SlotOf(&CThostFtdcTraderSpi::OnRtnRepealFromBankToFutureByFuture), 118 },
    { "OnRtnRepealFromFutureToBankByFuture", SlotOf(&CThostFtdcTraderSpi::OnRtnRepealFromFutureToBankByFuture), 119 },
    { "OnRspFromBankToFutureByFuture", SlotOf(&CThostFtdcTraderSpi::OnRspFromBankToFutureByFuture), 120 },
    { "OnRspFromFutureToBankByFuture", SlotOf(&CThostFtdcTraderSpi::OnRspFromFutureToBankByFuture), 121 },
    { "OnRspQueryBankAccountMoneyByFuture", SlotOf(&CThostFtdcTraderSpi::OnRspQueryBankAccountMoneyByFuture), 122 },
    { "OnRtnOpenAccountByBank", SlotOf(&CThostFtdcTraderSpi::OnRtnOpenAccountByBank), 123 },
    { "OnRtnCancelAccountByBank", SlotOf(&CThostFtdcTraderSpi::OnRtnCancelAccountByBank), 124 },
    { "OnRtnChangeAccountByBank", SlotOf(&CThostFtdcTraderSpi::OnRtnChangeAccountByBank), 125 },
    { "OnRspQryClassifiedInstrument", SlotOf(&CThostFtdcTraderSpi::OnRspQryClassifiedInstrument), 126 },
    { "OnRspQryCombPromotionParam", SlotOf(&CThostFtdcTraderSpi::OnRspQryCombPromotionParam), 127 },
    { "OnRspQryRiskSettleInvstPosition", SlotOf(&CThostFtdcTraderSpi::OnRspQryRiskSettleInvstPosition), 128 },
    { "OnRspQryRiskSettleProductStatus", SlotOf(&CThostFtdcTraderSpi::OnRspQryRiskSettleProductStatus), 129 },
    { "OnRspQrySPBMFutureParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPBMFutureParameter), 130 },
    { "OnRspQrySPBMOptionParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPBMOptionParameter), 131 },
    { "OnRspQrySPBMIntraParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPBMIntraParameter), 132 },
    { "OnRspQrySPBMInterParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPBMInterParameter), 133 },
    { "OnRspQrySPBMPortfDefinition", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPBMPortfDefinition), 134 },
    { "OnRspQrySPBMInvestorPortfDef", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPBMInvestorPortfDef), 135 },
    { "OnRspQryInvestorPortfMarginRatio", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorPortfMarginRatio), 136 },
    { "OnRspQryInvestorProdSPBMDetail", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorProdSPBMDetail), 137 },
    { "OnRspQryInvestorCommoditySPMMMargin", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorCommoditySPMMMargin), 138 },
    { "OnRspQryInvestorCommodityGroupSPMMMargin", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorCommodityGroupSPMMMargin), 139 },
    { "OnRspQrySPMMInstParam", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPMMInstParam), 140 },
    { "OnRspQrySPMMProductParam", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPMMProductParam), 141 },
    { "OnRspQrySPBMAddOnInterParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQrySPBMAddOnInterParameter), 142 },
    { "OnRspQryRCAMSCombProductInfo", SlotOf(&CThostFtdcTraderSpi::OnRspQryRCAMSCombProductInfo), 143 },
    { "OnRspQryRCAMSInstrParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQryRCAMSInstrParameter), 144 },
    { "OnRspQryRCAMSIntraParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQryRCAMSIntraParameter), 145 },
    { "OnRspQryRCAMSInterParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQryRCAMSInterParameter), 146 },
    { "OnRspQryRCAMSShortOptAdjustParam", SlotOf(&CThostFtdcTraderSpi::OnRspQryRCAMSShortOptAdjustParam), 147 },
    { "OnRspQryRCAMSInvestorCombPosition", SlotOf(&CThostFtdcTraderSpi::OnRspQryRCAMSInvestorCombPosition), 148 },
    { "OnRspQryInvestorProdRCAMSMargin", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorProdRCAMSMargin), 149 },
    { "OnRspQryRULEInstrParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQryRULEInstrParameter), 150 },
    { "OnRspQryRULEIntraParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQryRULEIntraParameter), 151 },
    { "OnRspQryRULEInterParameter", SlotOf(&CThostFtdcTraderSpi::OnRspQryRULEInterParameter), 152 },
    { "OnRspQryInvestorProdRULEMargin", SlotOf(&CThostFtdcTraderSpi::OnRspQryInvestorProdRULEMargin), 153 },
};
// Every call of CThostFtdcTraderApi at its published place.
const SlotCase kApiSlots[] = {
    { "Release", SlotOf(&CThostFtdcTraderApi::Release), 0 },
    { "Init", SlotOf(&CThostFtdcTraderApi::Init), 1 },
    { "Join", SlotOf(&CThostFtdcTraderApi::Join), 2 },
    { "GetTradingDay", SlotOf(&CThostFtdcTraderApi::GetTradingDay), 3 },
    { "RegisterFront", SlotOf(&CThostFtdcTraderApi::RegisterFront), 4 },
    { "RegisterNameServer", SlotOf(&CThostFtdcTraderApi::RegisterNameServer), 5 },
    { "RegisterFensUserInfo", SlotOf(&CThostFtdcTraderApi::RegisterFensUserInfo), 6 },
    { "RegisterSpi", SlotOf(&CThostFtdcTraderApi::RegisterSpi), 7 },
    { "SubscribePrivateTopic", SlotOf(&CThostFtdcTraderApi::SubscribePrivateTopic), 8 },
    { "SubscribePublicTopic", SlotOf(&CThostFtdcTraderApi::SubscribePublicTopic), 9 },
    { "ReqAuthenticate", SlotOf(&CThostFtdcTraderApi::ReqAuthenticate), 10 },
    { "RegisterUserSystemInfo", SlotOf(&CThostFtdcTraderApi::RegisterUserSystemInfo), 11 },
    { "SubmitUserSystemInfo", SlotOf(&CThostFtdcTraderApi::SubmitUserSystemInfo), 12 },
    { "ReqUserLogin", SlotOf(&CThostFtdcTraderApi::ReqUserLogin), 13 },
    { "ReqUserLogout", SlotOf(&CThostFtdcTraderApi::ReqUserLogout), 14 },
    { "ReqUserPasswordUpdate", SlotOf(&CThostFtdcTraderApi::ReqUserPasswordUpdate), 15 },
    { "ReqTradingAccountPasswordUpdate", SlotOf(&CThostFtdcTraderApi::ReqTradingAccountPasswordUpdate), 16 },
    { "ReqUserAuthMethod", SlotOf(&CThostFtdcTraderApi::ReqUserAuthMethod), 17 },
    { "ReqGenUserCaptcha", SlotOf(&CThostFtdcTraderApi::ReqGenUserCaptcha), 18 },
    { "ReqGenUserText", SlotOf(&CThostFtdcTraderApi::ReqGenUserText), 19 },
    { "ReqUserLoginWithCaptcha", SlotOf(&CThostFtdcTraderApi::ReqUserLoginWithCaptcha), 20 },
    { "ReqUserLoginWithText", SlotOf(&CThostFtdcTraderApi::ReqUserLoginWithText), 21 },
    { "ReqUserLoginWithOTP", SlotOf(&CThostFtdcTraderApi::ReqUserLoginWithOTP), 22 },
    { "ReqOrderInsert", SlotOf(&CThostFtdcTraderApi::ReqOrderInsert), 23 },
    { "ReqParkedOrderInsert", SlotOf(&CThostFtdcTraderApi::ReqParkedOrderInsert), 24 },
    { "ReqParkedOrderAction", SlotOf(&CThostFtdcTraderApi::ReqParkedOrderAction), 25 },
    { "ReqOrderAction", SlotOf(&CThostFtdcTraderApi::ReqOrderAction), 26 },
    { "ReqQryMaxOrderVolume", SlotOf(&CThostFtdcTraderApi::ReqQryMaxOrderVolume), 27 },
    { "ReqSettlementInfoConfirm", SlotOf(&CThostFtdcTraderApi::ReqSettlementInfoConfirm), 28 },
    { "ReqRemoveParkedOrder", SlotOf(&CThostFtdcTraderApi::ReqRemoveParkedOrder), 29 },
    { "ReqRemoveParkedOrderAction", SlotOf(&CThostFtdcTraderApi::ReqRemoveParkedOrderAction), 30 },
    { "ReqExecOrderInsert", SlotOf(&CThostFtdcTraderApi::ReqExecOrderInsert), 31 },
    { "ReqExecOrderAction", SlotOf(&CThostFtdcTraderApi::ReqExecOrderAction), 32 },
    { "ReqForQuoteInsert", SlotOf(&CThostFtdcTraderApi::ReqForQuoteInsert), 33 },
    { "ReqQuoteInsert", SlotOf(&CThostFtdcTraderApi::ReqQuoteInsert), 34 },
    { "ReqQuoteAction", SlotOf(&CThostFtdcTraderApi::ReqQuoteAction), 35 },
    { "ReqBatchOrderAction", SlotOf(&CThostFtdcTraderApi::ReqBatchOrderAction), 36 },
    { "ReqOptionSelfCloseInsert", SlotOf(&CThostFtdcTraderApi::ReqOptionSelfCloseInsert), 37 },
    { "ReqOptionSelfCloseAction", SlotOf(&CThostFtdcTraderApi::ReqOptionSelfCloseAction), 38 },
    { "ReqCombActionInsert", SlotOf(&CThostFtdcTraderApi::ReqCombActionInsert), 39 },
    { "ReqQryOrder", SlotOf(&CThostFtdcTraderApi::ReqQryOrder), 40 },
    { "ReqQryTrade", SlotOf(&CThostFtdcTraderApi::ReqQryTrade), 41 },
    { "ReqQryInvestorPosition", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorPosition), 42 },
    { "ReqQryTradingAccount", SlotOf(&CThostFtdcTraderApi::ReqQryTradingAccount), 43 },
    { "ReqQryInvestor", SlotOf(&CThostFtdcTraderApi::ReqQryInvestor), 44 },
    { "ReqQryTradingCode", SlotOf(&CThostFtdcTraderApi::ReqQryTradingCode), 45 },
    { "ReqQryInstrumentMarginRate", SlotOf(&CThostFtdcTraderApi::ReqQryInstrumentMarginRate), 46 },
    { "ReqQryInstrumentCommissionRate", SlotOf(&CThostFtdcTraderApi::ReqQryInstrumentCommissionRate), 47 },
    { "ReqQryExchange", SlotOf(&CThostFtdcTraderApi::ReqQryExchange), 48 },
    { "ReqQryProduct", SlotOf(&CThostFtdcTraderApi::ReqQryProduct), 49 },
    { "ReqQryInstrument", SlotOf(&CThostFtdcTraderApi::ReqQryInstrument), 50 },
    { "ReqQryDepthMarketData", SlotOf(&CThostFtdcTraderApi::ReqQryDepthMarketData), 51 },
    { "ReqQryTraderOffer", SlotOf(&CThostFtdcTraderApi::ReqQryTraderOffer), 52 },
    { "ReqQrySettlementInfo", SlotOf(&CThostFtdcTraderApi::ReqQrySettlementInfo), 53 },
    { "ReqQryTransferBank", SlotOf(&CThostFtdcTraderApi::ReqQryTransferBank), 54 },
    { "ReqQryInvestorPositionDetail", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorPositionDetail), 55 },
    { "ReqQryNotice", SlotOf(&CThostFtdcTraderApi::ReqQryNotice), 56 },
    { "ReqQrySettlementInfoConfirm", SlotOf(&CThostFtdcTraderApi::ReqQrySettlementInfoConfirm), 57 },
    { "ReqQryInvestorPositionCombineDetail", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorPositionCombineDetail), 58 },
    { "ReqQryCFMMCTradingAccountKey", SlotOf(&CThostFtdcTraderApi::ReqQryCFMMCTradingAccountKey), 59 },
    { "ReqQryEWarrantOffset", SlotOf(&CThostFtdcTraderApi::ReqQryEWarrantOffset), 60 },
    { "ReqQryInvestorProductGroupMargin", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorProductGroupMargin), 61 },
    { "ReqQryExchangeMarginRate", SlotOf(&CThostFtdcTraderApi::ReqQryExchangeMarginRate), 62 },
    { "ReqQryExchangeMarginRateAdjust", SlotOf(&CThostFtdcTraderApi::ReqQryExchangeMarginRateAdjust), 63 },
    { "ReqQryExchangeRate", SlotOf(&CThostFtdcTraderApi::ReqQryExchangeRate), 64 },
    { "ReqQrySecAgentACIDMap", SlotOf(&CThostFtdcTraderApi::ReqQrySecAgentACIDMap), 65 },
    { "ReqQryProductExchRate", SlotOf(&CThostFtdcTraderApi::ReqQryProductExchRate), 66 },
    { "ReqQryProductGroup", SlotOf(&CThostFtdcTraderApi::ReqQryProductGroup), 67 },
    { "ReqQryMMInstrumentCommissionRate", SlotOf(&CThostFtdcTraderApi::ReqQryMMInstrumentCommissionRate), 68 },
    { "ReqQryMMOptionInstrCommRate", SlotOf(&CThostFtdcTraderApi::ReqQryMMOptionInstrCommRate), 69 },
    { "ReqQryInstrumentOrderCommRate", SlotOf(&CThostFtdcTraderApi::ReqQryInstrumentOrderCommRate), 70 },
    { "ReqQrySecAgentTradingAccount", SlotOf(&CThostFtdcTraderApi::ReqQrySecAgentTradingAccount), 71 },
    { "ReqQrySecAgentCheckMode", SlotOf(&CThostFtdcTraderApi::ReqQrySecAgentCheckMode), 72 },
    { "ReqQrySecAgentTradeInfo", SlotOf(&CThostFtdcTraderApi::ReqQrySecAgentTradeInfo), 73 },
    { "ReqQryOptionInstrTradeCost", SlotOf(&CThostFtdcTraderApi::ReqQryOptionInstrTradeCost), 74 },
    { "ReqQryOptionInstrCommRate", SlotOf(&CThostFtdcTraderApi::ReqQryOptionInstrCommRate), 75 },
    { "ReqQryExecOrder", SlotOf(&CThostFtdcTraderApi::ReqQryExecOrder), 76 },
    { "ReqQryForQuote", SlotOf(&CThostFtdcTraderApi::ReqQryForQuote), 77 },
    { "ReqQryQuote", SlotOf(&CThostFtdcTraderApi::ReqQryQuote), 78 },
    { "ReqQryOptionSelfClose", SlotOf(&CThostFtdcTraderApi::ReqQryOptionSelfClose), 79 },
    { "ReqQryInvestUnit", SlotOf(&CThostFtdcTraderApi::ReqQryInvestUnit), 80 },
    { "ReqQryCombInstrumentGuard", SlotOf(&CThostFtdcTraderApi::ReqQryCombInstrumentGuard), 81 },
    { "ReqQryCombAction", SlotOf(&CThostFtdcTraderApi::ReqQryCombAction), 82 },
    { "ReqQryTransferSerial", SlotOf(&CThostFtdcTraderApi::ReqQryTransferSerial), 83 },
    { "ReqQryAccountregister", SlotOf(&CThostFtdcTraderApi::ReqQryAccountregister), 84 },
    { "ReqQryContractBank", SlotOf(&CThostFtdcTraderApi::ReqQryContractBank), 85 },
    { "ReqQryParkedOrder", SlotOf(&CThostFtdcTraderApi::ReqQryParkedOrder), 86 },
    { "ReqQryParkedOrderAction", SlotOf(&CThostFtdcTraderApi::ReqQryParkedOrderAction), 87 },
    { "ReqQryTradingNotice", SlotOf(&CThostFtdcTraderApi::ReqQryTradingNotice), 88 },
    { "ReqQryBrokerTradingParams", SlotOf(&CThostFtdcTraderApi::ReqQryBrokerTradingParams), 89 },
    { "ReqQryBrokerTradingAlgos", SlotOf(&CThostFtdcTraderApi::ReqQryBrokerTradingAlgos), 90 },
    { "ReqQueryCFMMCTradingAccountToken", SlotOf(&CThostFtdcTraderApi::ReqQueryCFMMCTradingAccountToken), 91 },
    { "ReqFromBankToFutureByFuture", SlotOf(&CThostFtdcTraderApi::ReqFromBankToFutureByFuture), 92 },
    { "ReqFromFutureToBankByFuture", SlotOf(&CThostFtdcTraderApi::ReqFromFutureToBankByFuture), 93 },
    { "ReqQueryBankAccountMoneyByFuture", SlotOf(&CThostFtdcTraderApi::ReqQueryBankAccountMoneyByFuture), 94 },
    { "ReqQryClassifiedInstrument", SlotOf(&CThostFtdcTraderApi::ReqQryClassifiedInstrument), 95 },
    { "ReqQryCombPromotionParam", SlotOf(&CThostFtdcTraderApi::ReqQryCombPromotionParam), 96 },
    { "ReqQryRiskSettleInvstPosition", SlotOf(&CThostFtdcTraderApi::ReqQryRiskSettleInvstPosition), 97 },
    { "ReqQryRiskSettleProductStatus", SlotOf(&CThostFtdcTraderApi::ReqQryRiskSettleProductStatus), 98 },
    { "ReqQrySPBMFutureParameter", SlotOf(&CThostFtdcTraderApi::ReqQrySPBMFutureParameter), 99 },
    { "ReqQrySPBMOptionParameter", SlotOf(&CThostFtdcTraderApi::ReqQrySPBMOptionParameter), 100 },
    { "ReqQrySPBMIntraParameter", SlotOf(&CThostFtdcTraderApi::ReqQrySPBMIntraParameter), 101 },
    { "ReqQrySPBMInterParameter", SlotOf(&CThostFtdcTraderApi::ReqQrySPBMInterParameter), 102 },
    { "ReqQrySPBMPortfDefinition", SlotOf(&CThostFtdcTraderApi::ReqQrySPBMPortfDefinition), 103 },
    { "ReqQrySPBMInvestorPortfDef", SlotOf(&CThostFtdcTraderApi::ReqQrySPBMInvestorPortfDef), 104 },
    { "ReqQryInvestorPortfMarginRatio", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorPortfMarginRatio), 105 },
    { "ReqQryInvestorProdSPBMDetail", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorProdSPBMDetail), 106 },
    { "ReqQryInvestorCommoditySPMMMargin", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorCommoditySPMMMargin), 107 },
    { "ReqQryInvestorCommodityGroupSPMMMargin", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorCommodityGroupSPMMMargin), 108 },
    { "ReqQrySPMMInstParam", SlotOf(&CThostFtdcTraderApi::ReqQrySPMMInstParam), 109 },
    { "ReqQrySPMMProductParam", SlotOf(&CThostFtdcTraderApi::ReqQrySPMMProductParam), 110 },
    { "ReqQrySPBMAddOnInterParameter", SlotOf(&CThostFtdcTraderApi::ReqQrySPBMAddOnInterParameter), 111 },
    { "ReqQryRCAMSCombProductInfo", SlotOf(&CThostFtdcTraderApi::ReqQryRCAMSCombProductInfo), 112 },
    { "ReqQryRCAMSInstrParameter", SlotOf(&CThostFtdcTraderApi::ReqQryRCAMSInstrParameter), 113 },
    { "ReqQryRCAMSIntraParameter", SlotOf(&CThostFtdcTraderApi::ReqQryRCAMSIntraParameter), 114 },
    { "ReqQryRCAMSInterParameter", SlotOf(&CThostFtdcTraderApi::ReqQryRCAMSInterParameter), 115 },
    { "ReqQryRCAMSShortOptAdjustParam", SlotOf(&CThostFtdcTraderApi::ReqQryRCAMSShortOptAdjustParam), 116 },
    { "ReqQryRCAMSInvestorCombPosition", SlotOf(&CThostFtdcTraderApi::ReqQryRCAMSInvestorCombPosition), 117 },
    { "ReqQryInvestorProdRCAMSMargin", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorProdRCAMSMargin), 118 },
    { "ReqQryRULEInstrParameter", SlotOf(&CThostFtdcTraderApi::ReqQryRULEInstrParameter), 119 },
    { "ReqQryRULEIntraParameter", SlotOf(&CThostFtdcTraderApi::ReqQryRULEIntraParameter), 120 },
    { "ReqQryRULEInterParameter", SlotOf(&CThostFtdcTraderApi::ReqQryRULEInterParameter), 121 },
    { "ReqQryInvestorProdRULEMargin", SlotOf(&CThostFtdcTraderApi::ReqQryInvestorProdRULEMargin), 122 },
};

// Checks the order of declaration, which the compiler takes as it comes. Two neighbouring virtuals
// with like parameters can change places in the header and all the code still builds, yet a caller
// that goes by place would then reach the wrong function. An added virtual in the middle moves all
// those after it, so a long run of failures, each off by one, points to the spot just before the
// first of them.
TEST(CtpLayoutTest, VirtualFunctionsSitAtTheirPublishedPlaces) {
    // The loops below can only judge rows that exist, so a row deleted by mistake would pass
    // unseen without this count. Places run from 0 to 153, hence 154. It is an ASSERT because an
    // incomplete table makes the rest of the test pointless: a failure leaves the test at once.
    // The u suffix keeps the comparison with size_t between unsigned types.
    ASSERT_EQ(std::size(kSpiSlots), 154u);
    // Places 0 to 122, so 123 rows. The API table is shorter than the callback table because many
    // callbacks, such as the OnRtn ones, answer no request of their own. When a function is added,
    // the declaration, its row and this count have to change together.
    ASSERT_EQ(std::size(kApiSlots), 123u);
    // Suppose OnRtnOrder and OnRtnTrade were exchanged in the header: SlotOf would give 75 and 74
    // where the rows expect 74 and 75, so exactly these two rows would fail, each with its name.
    for (const SlotCase& s : kSpiSlots) EXPECT_EQ(s.slot, s.expected) << s.name;
    // The two classes are numbered independently, so a request and its reply do not share a place:
    // ReqUserLogin is 13 here, while OnRspUserLogin is 4 in the callback table. A number must
    // never be carried over from one table to the other.
    for (const SlotCase& s : kApiSlots) EXPECT_EQ(s.slot, s.expected) << s.name;
}

// The published classes declare no virtual destructor: a program's own callback class that
// adds one (or any virtual) gets it after the last callback, where the library never calls.
class ProgramSpi : public CThostFtdcTraderSpi {
public:
    // The name matches none of the callbacks, so this overrides nothing and opens a new entry; a
    // function with a callback's name and parameters would take over that callback's existing
    // place instead. The empty body is needed although nothing calls it, because a virtual
    // function that is not pure has to be defined. No object of the class is made: the test uses
    // only the member pointer.
    virtual void Extra() {}
};
// In this ABI a virtual destructor takes two entries of the table, one for ending an object and
// one for ending and freeing it. Declared ahead of the callbacks it would push OnFrontConnected
// from 0 to 2 and everything else along with it. The other side of this rule is ownership:
// deleting a program's callback object through a CThostFtdcTraderSpi pointer is undefined, so it
// has to be deleted as the type it was created as.
static_assert(!std::has_virtual_destructor_v<CThostFtdcTraderSpi>);
// The same two entries would move Release away from place 0 and shift every request after it.
// SlotOf cannot test for this directly, because the language does not allow taking a destructor's
// address, so the trait does it at build time.
static_assert(!std::has_virtual_destructor_v<CThostFtdcTraderApi>);
// The trait asks whether outside code could destroy such an object, and a destructor that is not
// accessible makes the answer no. It follows that a delete on an API pointer, or a smart pointer
// with its default deleter, does not compile; an owner needs a deleter that calls Release.
static_assert(!std::is_destructible_v<CThostFtdcTraderApi>);  // Release() ends it
// Asks whether a variable of this type could be defined with no arguments. Pure virtual functions
// or a destructor out of reach are each enough to rule that out, so a program works with a pointer
// to the API and never holds one by value or as a member.
static_assert(!std::is_constructible_v<CThostFtdcTraderApi>);

// Because the derived class has this one base, its table begins with the base's entries and
// continues with its own. With 154 callbacks in places 0 to 153, Extra must be at 154, and its
// pointer's first word is 1 + 154 * 8 = 1233 on 64-bit. This also closes the callback class at its
// end: one more virtual declared after the last callback would fail none of the table's rows, but
// it would move Extra to 155.
TEST(CtpLayoutTest, ProgramVirtualsFollowTheCallbacks) { EXPECT_EQ(SlotOf(&ProgramSpi::Extra), 154u); }

// The link's request and callback kinds are the places of the members they stand for.
TEST(CtpLayoutTest, LinkKindsAreThePlacesOfTheirMembers) {
    // Shared by the request and the callback checks on purpose: both sorts of kind must be
    // distinct within one common range of numbers. The bare places do overlap, for instance 13 is
    // both ReqUserLogin and OnRspParkedOrderAction, so RequestKind and CallbackKind have to keep
    // them apart. Clearing the set between the two lists would lose exactly this check.
    std::set<int> seen;
// Run once for each request in the list. The first check ties the link's constant to the member of
// the same name, with a cast so that both sides are size_t. In the second, insert returns a pair
// whose second part is false when the number is already in the set, so a repeated entry or a clash
// of kinds fails under its name. The query argument is accepted because the list passes two
// values, but it plays no part here. Each expansion ends in a semicolon, so the entries can follow
// each other without separators.
#define LIRANO_CHECK_REQUEST(name, query) \
    EXPECT_EQ(SlotOf(&CThostFtdcTraderApi::name), (size_t)ctpwire::api::name) << #name; \
    EXPECT_TRUE(seen.insert(ctpwire::RequestKind(ctpwire::api::name)).second) << #name;
    // Handing the checking macro to the list means that the test covers whatever the list holds: a
    // request added there is checked here without a new line. Its name must exist both as a member
    // of the API class and as a constant in ctpwire::api, or the expansion does not compile. The
    // macros are undefined after use, so their names do not reach any later code.
    LIRANO_CTP_REQUESTS(LIRANO_CHECK_REQUEST)
#undef LIRANO_CHECK_REQUEST
#define LIRANO_CHECK_CALLBACK(name) \
    EXPECT_EQ(SlotOf(&CThostFtdcTraderSpi::name), (size_t)ctpwire::spi::name) << #name; \
    EXPECT_TRUE(seen.insert(ctpwire::CallbackKind(ctpwire::spi::name)).second) << #name;
    LIRANO_CTP_CALLBACKS(LIRANO_CHECK_CALLBACK)
#undef LIRANO_CHECK_CALLBACK
}

// Values a genuine front sends and a genuine library expects.
TEST(CtpLayoutTest, ConstantsHaveTheirPublishedValues) {
    // These four are compared as numbers, since a caller's choice of how a topic is resumed
    // crosses into the library as a bare integer. A library built elsewhere never sees our names,
    // so a renumbered constant would still compile and would quietly ask for another mode.
    EXPECT_EQ(THOST_TERT_RESTART, 0);
    EXPECT_EQ(THOST_TERT_RESUME, 1);
    EXPECT_EQ(THOST_TERT_QUICK, 2);
    // The last of the run from 0 to 3. A constant put in ahead of it with automatic numbering
    // would raise this value, so the final one is worth checking as well as the first.
    EXPECT_EQ(THOST_TERT_NONE, 3);
    // The codes are characters, not small numbers: '0' is 48 in ASCII, so a record cleared to zero
    // bytes does not say Buy or Open but holds no code at all. A code has meaning only within its
    // own field: '1' is Sell as a direction, Close as an offset, Speculation as a hedge flag and
    // AnyPrice as a price type. The values also skip, as with Speculation '1' and Hedge '3', so
    // none may be worked out by counting on from its neighbour.
    const struct {
        // Each row gives the header's constant first and the literal second. Brace initialisation
        // refuses a constant that does not fit a char, while a number such as 1 written for '1'
        // would still compile; the comparison then fails, because 1 and '1' are different values.
        char actual, expected;
    } chars[] = {
        { THOST_FTDC_D_Buy, '0' }, { THOST_FTDC_D_Sell, '1' }, { THOST_FTDC_OF_Open, '0' }, { THOST_FTDC_OF_Close, '1' },
        { THOST_FTDC_OF_CloseToday, '3' }, { THOST_FTDC_OF_CloseYesterday, '4' }, { THOST_FTDC_HF_Speculation, '1' },
        { THOST_FTDC_HF_Hedge, '3' }, { THOST_FTDC_OPT_AnyPrice, '1' }, { THOST_FTDC_OPT_LimitPrice, '2' },
        { THOST_FTDC_TC_IOC, '1' }, { THOST_FTDC_TC_GFD, '3' }, { THOST_FTDC_VC_AV, '1' }, { THOST_FTDC_VC_CV, '3' },
        { THOST_FTDC_OST_AllTraded, '0' }, { THOST_FTDC_OST_PartTradedQueueing, '1' }, { THOST_FTDC_OST_NoTradeQueueing, '3' },
        { THOST_FTDC_OST_Canceled, '5' }, { THOST_FTDC_OST_Unknown, 'a' }, { THOST_FTDC_OSS_InsertSubmitted, '0' },
        { THOST_FTDC_OSS_InsertRejected, '4' }, { THOST_FTDC_PD_Long, '2' }, { THOST_FTDC_PD_Short, '3' },
        { THOST_FTDC_PSD_Today, '1' }, { THOST_FTDC_PSD_History, '2' }, { THOST_FTDC_AF_Delete, '0' },
        { THOST_FTDC_IS_Continous, '2' }, { THOST_FTDC_IS_Closed, '6' }, { THOST_FTDC_PC_Futures, '1' },
        { THOST_FTDC_PC_Options, '2' }, { THOST_FTDC_CP_CallOptions, '1' }, { THOST_FTDC_CP_PutOptions, '2' },
        { THOST_FTDC_FCC_NotForceClose, '0' }, { THOST_FTDC_CC_Immediately, '1' },
    };
    // The row type has no name, so auto is the natural way to refer to it. Long and Short of a
    // position are '2' and '3' while Buy and Sell of an order are '0' and '1', and the rows for
    // both families keep anyone from merging the two. A constant that the program begins to use
    // should get a row of its own above.
    for (const auto& c : chars) EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
