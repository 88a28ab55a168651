// The records of the CTP trader interface (6.7.2 layout): plain structs of the types in
// ThostFtdcUserApiDataType.h, in their published field order and natural alignment (no
// packing), so that a record passes between this program and any library of the interface as
// it stands. Written for this program from the interface's public description.
//
// Every record the program and the simulated broker use is complete; the others that the
// interface's calls name are declared only (the calls pass them by pointer).
#ifndef LIRANO_CTP_USERAPISTRUCT_H
#define LIRANO_CTP_USERAPISTRUCT_H

#include "ThostFtdcUserApiDataType.h"

// Login request.
struct CThostFtdcReqUserLoginField {
    // Zero the whole record before filling it. Text fields left untouched would otherwise hold
    // stray bytes, possibly with no NUL inside the array.
    TThostFtdcDateType         TradingDay;
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcUserIDType       UserID;
    // Starts at byte 36, after 9 + 11 + 16 bytes of text. Character arrays have alignment 1, so
    // they follow each other without gaps.
    TThostFtdcPasswordType     Password;
    TThostFtdcProductInfoType  UserProductInfo;
    TThostFtdcProductInfoType  InterfaceProductInfo;
    TThostFtdcProtocolInfoType ProtocolInfo;
    TThostFtdcMacAddressType   MacAddress;
    TThostFtdcPasswordType     OneTimePassword;
    TThostFtdcOldIPAddressType reserve1;
    TThostFtdcLoginRemarkType  LoginRemark;
    // The eleven arrays before it take 224 bytes, a multiple of 4, so this integer needs no
    // padding. Changing the size of one of them would move the port and the address behind it.
    TThostFtdcIPPortType       ClientIPPort;
    TThostFtdcIPAddressType    ClientIPAddress;
};

// Login answer: the session numbers and the trading day.
struct CThostFtdcRspUserLoginField {
    // The trading day the front is working on, which need not be the calendar date: a login during
    // Friday's night session belongs to the next trading day. Use this value for day keys, not the
    // local clock.
    TThostFtdcDateType       TradingDay;
    TThostFtdcTimeType       LoginTime;
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcUserIDType     UserID;
    TThostFtdcSystemNameType SystemName;
    // FrontID and SessionID, joined with an order reference, identify an order sent in this login.
    // Keep both: a new login gets its own session, and a cancel by reference must name the session
    // that entered the order.
    TThostFtdcFrontIDType    FrontID;
    TThostFtdcSessionIDType  SessionID;
    // Text holding the largest order reference so far. Convert it to a number and count on from
    // there: after "9" comes "10", although "10" is smaller as text. A new reference must still
    // fit in 12 characters.
    TThostFtdcOrderRefType   MaxOrderRef;
    // Each exchange has its own clock value, and they can differ from LoginTime by seconds. Work
    // out the offset to local time per exchange instead of using one for all.
    TThostFtdcTimeType       SHFETime;
    TThostFtdcTimeType       DCETime;
    TThostFtdcTimeType       CZCETime;
    TThostFtdcTimeType       FFEXTime;
    TThostFtdcTimeType       INETime;
    TThostFtdcSysVersionType SysVersion;
    // Stands apart from the other exchange clocks, after SysVersion, at byte 195. Grouping it with
    // them would shift SysVersion by 9 bytes and break the agreement with libraries that use this
    // layout.
    TThostFtdcTimeType       GFEXTime;
};

// Logout request and answer.
struct CThostFtdcUserLogoutField {
    // Broker and user together name the login; the user id alone is unique only within a broker.
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcUserIDType   UserID;
};

// Terminal authentication request.
struct CThostFtdcReqAuthenticateField {
    // Authentication comes before the login on fronts that require it. BrokerID and UserID should
    // be the same pair that the login request then carries.
    TThostFtdcBrokerIDType    BrokerID;
    TThostFtdcUserIDType      UserID;
    TThostFtdcProductInfoType UserProductInfo;
    // Holds 16 characters. The code belongs to the AppID below, so the two have to be configured
    // as a pair.
    TThostFtdcAuthCodeType    AuthCode;
    TThostFtdcAppIDType       AppID;
};

// Terminal authentication answer.
struct CThostFtdcRspAuthenticateField {
    TThostFtdcBrokerIDType    BrokerID;
    TThostFtdcUserIDType      UserID;
    TThostFtdcProductInfoType UserProductInfo;
    TThostFtdcAppIDType       AppID;
    // One THOST_FTDC_APP_TYPE_ character. It closes a record made only of character data: 11 + 16
    // + 11 + 33 + 1 gives 72 bytes with no padding.
    TThostFtdcAppTypeType     AppType;
};

// The result of a request: 0 or an error number and its text.
struct CThostFtdcRspInfoField {
    // Test this number for success or failure, not the text. Callbacks of the interface may pass a
    // null pointer in place of this record, so check the pointer before reading the field.
    TThostFtdcErrorIDType  ErrorID;
    // GBK text for people to read. Its wording is no stable key; branch on ErrorID.
    TThostFtdcErrorMsgType ErrorMsg;
};

// An exchange.
struct CThostFtdcExchangeField {
    // The short code, such as "SHFE" or "DCE", by which the other records name the exchange;
    // ExchangeName is for display.
    TThostFtdcExchangeIDType       ExchangeID;
    TThostFtdcExchangeNameType     ExchangeName;
    TThostFtdcExchangePropertyType ExchangeProperty;
};

// An instrument with its trading details.
struct CThostFtdcInstrumentField {
    // Has the old 31-byte type. The full id is InstrumentID near the end of the record; key and
    // compare instruments by that field.
    TThostFtdcOldInstrumentIDType        reserve1;
    TThostFtdcExchangeIDType             ExchangeID;
    TThostFtdcInstrumentNameType         InstrumentName;
    TThostFtdcOldExchangeInstIDType      reserve2;
    TThostFtdcOldInstrumentIDType        reserve3;
    // Decides which of the later fields have meaning: StrikePrice and OptionsType, for instance,
    // say something only for an option class.
    TThostFtdcProductClassType           ProductClass;
    // The six fields before it add up to 31 + 9 + 21 + 31 + 31 + 1 = 124 bytes, so the integer
    // follows without padding. An extra byte before it would move it to 128.
    TThostFtdcYearType                   DeliveryYear;
    TThostFtdcMonthType                  DeliveryMonth;
    // Market and limit orders have separate bounds. Pick the pair by the order's price type; with
    // a maximum of 30, an order for 70 lots has to go out as 30, 30 and 10.
    TThostFtdcVolumeType                 MaxMarketOrderVolume;
    TThostFtdcVolumeType                 MinMarketOrderVolume;
    TThostFtdcVolumeType                 MaxLimitOrderVolume;
    TThostFtdcVolumeType                 MinLimitOrderVolume;
    // Units per lot. Money values need it: 2 lots at a price of 3500 with a multiple of 10 stand
    // for 3500 * 10 * 2 = 70000.
    TThostFtdcVolumeMultipleType         VolumeMultiple;
    // Limit prices must be whole multiples of the tick. With a tick of 0.2, a wish of 3500.3
    // becomes 3500.2 or 3500.4. Round through the number of ticks, as a remainder taken on doubles
    // is inexact.
    TThostFtdcPriceType                  PriceTick;
    TThostFtdcDateType                   CreateDate;
    TThostFtdcDateType                   OpenDate;
    // Text in year, month, day order, so comparing it with TradingDay as text shows whether the
    // instrument has expired.
    TThostFtdcDateType                   ExpireDate;
    TThostFtdcDateType                   StartDelivDate;
    TThostFtdcDateType                   EndDelivDate;
    TThostFtdcInstLifePhaseType          InstLifePhase;
    // An integer flag, separate from InstLifePhase. It concerns the instrument as a whole and not
    // the present minute; the trading segment is reported by the instrument status record.
    TThostFtdcBoolType                   IsTrading;
    TThostFtdcPositionTypeType           PositionType;
    // Tells whether positions in this instrument are split by date. With UseHistory, today's and
    // earlier lots come as separate position rows and have to be closed with matching offset
    // flags.
    TThostFtdcPositionDateTypeType       PositionDateType;
    // A fraction of contract value: 0.1 means ten percent. The rates that apply to an investor
    // come from the margin rate query and can differ from this one.
    TThostFtdcRatioType                  LongMarginRatio;
    TThostFtdcRatioType                  ShortMarginRatio;
    TThostFtdcMaxMarginSideAlgorithmType MaxMarginSideAlgorithm;
    TThostFtdcOldInstrumentIDType        reserve4;
    TThostFtdcPriceType                  StrikePrice;
    TThostFtdcOptionsTypeType            OptionsType;
    // A double that needs 8-byte alignment. The single character before it ends at byte 273, so 7
    // padding bytes follow and this field starts at 280.
    TThostFtdcUnderlyingMultipleType     UnderlyingMultiple;
    TThostFtdcCombinationTypeType        CombinationType;
    // The key used by orders, positions and market data. Keep its letter case: exchanges differ in
    // using upper and lower case, and the id is compared as written.
    TThostFtdcInstrumentIDType           InstrumentID;
    TThostFtdcExchangeInstIDType         ExchangeInstID;
    // Uses the instrument id type but holds a product code, such as "rb" for the instrument
    // "rb2410". Do not look it up among instruments.
    TThostFtdcInstrumentIDType           ProductID;
    TThostFtdcInstrumentIDType           UnderlyingInstrID;
};

// An investor.
struct CThostFtdcInvestorField {
    // InvestorID comes before BrokerID here, while the query record has them the other way round.
    // Copy the two by field; a block copy of the first 24 bytes would mix them up.
    TThostFtdcInvestorIDType       InvestorID;
    TThostFtdcBrokerIDType         BrokerID;
    TThostFtdcInvestorIDType       InvestorGroupID;
    TThostFtdcPartyNameType        InvestorName;
    TThostFtdcIdCardTypeType       IdentifiedCardType;
    TThostFtdcIdentifiedCardNoType IdentifiedCardNo;
    // Integer flag, tested as a number. IsOrderFreq and IsOpenVolLimit at the end are character
    // flags and need comparing with '0' or '1'.
    TThostFtdcBoolType             IsActive;
    TThostFtdcTelephoneType        Telephone;
    TThostFtdcAddressType          Address;
    TThostFtdcDateType             OpenDate;
    TThostFtdcMobileType           Mobile;
    TThostFtdcInvestorIDType       CommModelID;
    TThostFtdcInvestorIDType       MarginModelID;
    TThostFtdcEnumBoolType         IsOrderFreq;
    TThostFtdcEnumBoolType         IsOpenVolLimit;
};

// The client code an investor trades under at an exchange.
struct CThostFtdcTradingCodeField {
    // As in the investor record, the investor precedes the broker. One investor can have several
    // rows, told apart by ExchangeID and ClientIDType.
    TThostFtdcInvestorIDType   InvestorID;
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcExchangeIDType   ExchangeID;
    TThostFtdcClientIDType     ClientID;
    TThostFtdcBoolType         IsActive;
    // Shares its values with the hedge flag. For an order hedged as '3', the row with client id
    // type '3' at the same exchange is the one that applies.
    TThostFtdcClientIDTypeType ClientIDType;
    TThostFtdcBranchIDType     BranchID;
    TThostFtdcBizTypeType      BizType;
    TThostFtdcInvestUnitIDType InvestUnitID;
};

// The funds of an account.
struct CThostFtdcTradingAccountField {
    // The 11 + 13 bytes of the two ids end exactly at byte 24, a multiple of 8, so the amounts
    // start there with no gap.
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcAccountIDType    AccountID;
    TThostFtdcMoneyType        PreMortgage;
    TThostFtdcMoneyType        PreCredit;
    TThostFtdcMoneyType        PreDeposit;
    // Fields beginning with Pre carry over from the previous settlement and stay fixed during the
    // day. Use them as the base of a day's result, not as current values.
    TThostFtdcMoneyType        PreBalance;
    TThostFtdcMoneyType        PreMargin;
    TThostFtdcMoneyType        InterestBase;
    TThostFtdcMoneyType        Interest;
    TThostFtdcMoneyType        Deposit;
    TThostFtdcMoneyType        Withdraw;
    // The three Frozen amounts belong to orders still working, while CurrMargin and Commission
    // belong to positions and trades already made. An order that fills moves its share from one
    // group to the other, so do not count it in both.
    TThostFtdcMoneyType        FrozenMargin;
    TThostFtdcMoneyType        FrozenCash;
    TThostFtdcMoneyType        FrozenCommission;
    TThostFtdcMoneyType        CurrMargin;
    TThostFtdcMoneyType        CashIn;
    TThostFtdcMoneyType        Commission;
    TThostFtdcMoneyType        CloseProfit;
    // Moves with the market even when there is no trade, and Balance moves with it. A stored copy
    // of this record goes out of date as soon as prices change.
    TThostFtdcMoneyType        PositionProfit;
    TThostFtdcMoneyType        Balance;
    // What can still be used for new orders. It is not the same as WithdrawQuota, which limits
    // what may be taken out of the account.
    TThostFtdcMoneyType        Available;
    TThostFtdcMoneyType        WithdrawQuota;
    TThostFtdcMoneyType        Reserve;
    TThostFtdcDateType         TradingDay;
    // An integer after a 9-byte date that ends at byte 201, hence 3 padding bytes before it.
    // Compare records field by field, as padding bytes have no defined content.
    TThostFtdcSettlementIDType SettlementID;
    TThostFtdcMoneyType        Credit;
    TThostFtdcMoneyType        Mortgage;
    TThostFtdcMoneyType        ExchangeMargin;
    TThostFtdcMoneyType        DeliveryMargin;
    TThostFtdcMoneyType        ExchangeDeliveryMargin;
    TThostFtdcMoneyType        ReserveBalance;
    // An account can be kept in more than one currency, so broker and account id alone do not
    // single out a record. Do not add amounts from records with different currencies.
    TThostFtdcCurrencyIDType   CurrencyID;
    TThostFtdcMoneyType        PreFundMortgageIn;
    TThostFtdcMoneyType        PreFundMortgageOut;
    TThostFtdcMoneyType        FundMortgageIn;
    TThostFtdcMoneyType        FundMortgageOut;
    TThostFtdcMoneyType        FundMortgageAvailable;
    TThostFtdcMoneyType        MortgageableFund;
    // The SpecProduct amounts are kept apart from the general margin and commission fields above.
    // Adding the two groups needs care not to count an amount twice.
    TThostFtdcMoneyType        SpecProductMargin;
    TThostFtdcMoneyType        SpecProductFrozenMargin;
    TThostFtdcMoneyType        SpecProductCommission;
    TThostFtdcMoneyType        SpecProductFrozenCommission;
    TThostFtdcMoneyType        SpecProductPositionProfit;
    TThostFtdcMoneyType        SpecProductCloseProfit;
    TThostFtdcMoneyType        SpecProductPositionProfitByAlg;
    TThostFtdcMoneyType        SpecProductExchangeMargin;
    TThostFtdcBizTypeType      BizType;
    TThostFtdcMoneyType        FrozenSwap;
    TThostFtdcMoneyType        RemainSwap;
};

// One position row: an instrument, side, hedge flag and (on some exchanges) position date.
struct CThostFtdcInvestorPositionField {
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    // Side, hedge flag and position date are part of the row's key next to the instrument. An
    // instrument held both long and short has at least two rows, and storing rows by instrument id
    // alone would overwrite one with the other.
    TThostFtdcPosiDirectionType   PosiDirection;
    TThostFtdcHedgeFlagType       HedgeFlag;
    // On exchanges that split by date, a Today row of 2 lots and a History row of 3 lots together
    // make a holding of 5. Sum the rows for the total but keep them apart for closing.
    TThostFtdcPositionDateType    PositionDate;
    // Yesterday's volume as it stood at the start of the day; it does not go down when those lots
    // are closed. Use Position less TodayPosition for what is left of them: 5 - 2 = 3.
    TThostFtdcVolumeType          YdPosition;
    // The present volume, 0 once everything is closed. A row can remain with 0 because it still
    // carries the day's profit and commission, so do not take its presence for a holding.
    TThostFtdcVolumeType          Position;
    // Lots tied up by working orders, kept per order side. Subtract the fitting one from Position
    // before offering a close: 5 lots with 2 frozen leave 3 that can be closed.
    TThostFtdcVolumeType          LongFrozen;
    TThostFtdcVolumeType          ShortFrozen;
    TThostFtdcMoneyType           LongFrozenAmount;
    TThostFtdcMoneyType           ShortFrozenAmount;
    TThostFtdcVolumeType          OpenVolume;
    TThostFtdcVolumeType          CloseVolume;
    TThostFtdcMoneyType           OpenAmount;
    TThostFtdcMoneyType           CloseAmount;
    // A total and not a price. Divide by Position times VolumeMultiple for the average: 70000 / (2
    // * 10) = 3500. Check for Position 0 before dividing.
    TThostFtdcMoneyType           PositionCost;
    TThostFtdcMoneyType           PreMargin;
    TThostFtdcMoneyType           UseMargin;
    TThostFtdcMoneyType           FrozenMargin;
    TThostFtdcMoneyType           FrozenCash;
    TThostFtdcMoneyType           FrozenCommission;
    TThostFtdcMoneyType           CashIn;
    TThostFtdcMoneyType           Commission;
    TThostFtdcMoneyType           CloseProfit;
    TThostFtdcMoneyType           PositionProfit;
    // Lots held from an earlier day are valued from this price, lots opened today from their trade
    // price. That is why PositionCost and OpenCost can differ for the same row.
    TThostFtdcPriceType           PreSettlementPrice;
    TThostFtdcPriceType           SettlementPrice;
    TThostFtdcDateType            TradingDay;
    TThostFtdcSettlementIDType    SettlementID;
    // Based on the prices at which the lots were opened, so it gives the profit since opening,
    // where PositionCost gives the profit since the last settlement.
    TThostFtdcMoneyType           OpenCost;
    TThostFtdcMoneyType           ExchangeMargin;
    TThostFtdcVolumeType          CombPosition;
    TThostFtdcVolumeType          CombLongFrozen;
    TThostFtdcVolumeType          CombShortFrozen;
    // Two ways of counting the same closed lots: ByDate measures from the last settlement for
    // older lots, ByTrade from the opening price. Report one or the other, never their sum.
    TThostFtdcMoneyType           CloseProfitByDate;
    TThostFtdcMoneyType           CloseProfitByTrade;
    // The part of Position opened today. It is the counterpart for YdPosition's missing updates:
    // both this field and Position follow the trades of the day.
    TThostFtdcVolumeType          TodayPosition;
    TThostFtdcRatioType           MarginRateByMoney;
    TThostFtdcRatioType           MarginRateByVolume;
    // Lots held back for an exercise. They are counted apart from LongFrozen and ShortFrozen, so a
    // check of what can still be closed has to look at them as well.
    TThostFtdcVolumeType          StrikeFrozen;
    TThostFtdcMoneyType           StrikeFrozenAmount;
    TThostFtdcVolumeType          AbandonFrozen;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcVolumeType          YdStrikeFrozen;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcMoneyType           PositionCostOffset;
    TThostFtdcVolumeType          TasPosition;
    TThostFtdcMoneyType           TasPositionCost;
    // The row's instrument in the 81-byte type, last in the record. The first field has only the
    // old 31-byte type and is no substitute as a key.
    TThostFtdcInstrumentIDType    InstrumentID;
};

// The margin rates of an instrument.
struct CThostFtdcInstrumentMarginRateField {
    TThostFtdcOldInstrumentIDType reserve1;
    // Says how widely the rate applies. For a rate given to all investors, InvestorID need not be
    // the querying investor, so do not discard an answer merely because the id differs.
    TThostFtdcInvestorRangeType   InvestorRange;
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcHedgeFlagType       HedgeFlag;
    // The two parts are added per side: contract value times ByMoney plus lots times ByVolume. For
    // 2 lots at 3500, multiple 10, with rates 0.1 and 0, the margin is 70000 * 0.1 = 7000.
    TThostFtdcRatioType           LongMarginRatioByMoney;
    // Despite Ratio in its name this is an amount of money per lot, and its type says so. Do not
    // multiply it by the price.
    TThostFtdcMoneyType           LongMarginRatioByVolume;
    TThostFtdcRatioType           ShortMarginRatioByMoney;
    TThostFtdcMoneyType           ShortMarginRatioByVolume;
    // Nonzero marks the figures as relative to the exchange's rates, so they must not be used as
    // complete rates on their own.
    TThostFtdcBoolType            IsRelative;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// The commission rates of an instrument.
struct CThostFtdcInstrumentCommissionRateField {
    TThostFtdcOldInstrumentIDType reserve1;
    // Starts at byte 31, directly after the old-type id; range, broker and investor then end at
    // 56, where the first rate is already aligned for a double.
    TThostFtdcInvestorRangeType   InvestorRange;
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    // Fee for opening, by value and by lot, added together. With 0.0001 and 1, 2 lots worth 70000
    // cost 70000 * 0.0001 + 2 * 1 = 9.
    TThostFtdcRatioType           OpenRatioByMoney;
    // Money per lot although its type is the ratio type; the margin record uses the money type for
    // its per-lot fields. Both are double, so the compiler does not tell them apart.
    TThostFtdcRatioType           OpenRatioByVolume;
    TThostFtdcRatioType           CloseRatioByMoney;
    TThostFtdcRatioType           CloseRatioByVolume;
    // Closing lots opened the same day has its own rates, which may be higher, lower or zero.
    // Split a close into today's and older lots before working out its fee.
    TThostFtdcRatioType           CloseTodayRatioByMoney;
    TThostFtdcRatioType           CloseTodayRatioByVolume;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcBizTypeType         BizType;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    // The answer may name the product, such as "rb", and not the instrument asked for. Match it
    // with the instrument's ProductID too, or the rate seems to be absent.
    TThostFtdcInstrumentIDType    InstrumentID;
};

// A market snapshot with five levels of the book.
struct CThostFtdcDepthMarketDataField {
    // The trading day of the snapshot. In a night session it runs ahead of the calendar: a Friday
    // evening tick belongs to the following Monday if that is the next trading day.
    TThostFtdcDateType              TradingDay;
    TThostFtdcOldInstrumentIDType   reserve1;
    TThostFtdcExchangeIDType        ExchangeID;
    TThostFtdcOldExchangeInstIDType reserve2;
    // CTP marks a price that does not exist with the largest double, DBL_MAX. Test prices for that
    // value before calculating or displaying, or one empty field turns a sum into nonsense.
    TThostFtdcPriceType             LastPrice;
    TThostFtdcPriceType             PreSettlementPrice;
    TThostFtdcPriceType             PreClosePrice;
    TThostFtdcLargeVolumeType       PreOpenInterest;
    TThostFtdcPriceType             OpenPrice;
    TThostFtdcPriceType             HighestPrice;
    TThostFtdcPriceType             LowestPrice;
    // Counts from the start of the trading day, as Turnover does. The volume between two snapshots
    // is their difference: 1215 - 1200 = 15. When the trading day changes the count starts again,
    // so a negative difference is no trade.
    TThostFtdcVolumeType            Volume;
    TThostFtdcMoneyType             Turnover;
    TThostFtdcLargeVolumeType       OpenInterest;
    // ClosePrice and SettlementPrice come into being only towards the end of the day. Use
    // LastPrice for valuation during the session.
    TThostFtdcPriceType             ClosePrice;
    TThostFtdcPriceType             SettlementPrice;
    // The two limits bound the prices an order may have for the day. Clamp to them only after
    // checking that they hold real prices.
    TThostFtdcPriceType             UpperLimitPrice;
    TThostFtdcPriceType             LowerLimitPrice;
    TThostFtdcRatioType             PreDelta;
    TThostFtdcRatioType             CurrDelta;
    // Time of day with no date. Within one trading day "21:00:00" comes before "09:00:00", so
    // sorting by this text puts the night session last.
    TThostFtdcTimeType              UpdateTime;
    // The fraction of the second that UpdateTime lacks, in thousandths. Two snapshots can agree in
    // both fields, so the pair is no unique key.
    TThostFtdcMillisecType          UpdateMillisec;
    // Each level takes 32 bytes: price 8, volume 4, padding 4, for bid and then for ask. With
    // 8-byte alignment level 1 is at 224 and level 3 at 224 + 2 * 32 = 288.
    TThostFtdcPriceType             BidPrice1;
    TThostFtdcVolumeType            BidVolume1;
    TThostFtdcPriceType             AskPrice1;
    TThostFtdcVolumeType            AskVolume1;
    // Levels 2 to 5 are filled only by sources that supply depth. Stop at the first level without
    // a valid price instead of assuming five.
    TThostFtdcPriceType             BidPrice2;
    TThostFtdcVolumeType            BidVolume2;
    TThostFtdcPriceType             AskPrice2;
    TThostFtdcVolumeType            AskVolume2;
    TThostFtdcPriceType             BidPrice3;
    TThostFtdcVolumeType            BidVolume3;
    TThostFtdcPriceType             AskPrice3;
    TThostFtdcVolumeType            AskVolume3;
    TThostFtdcPriceType             BidPrice4;
    TThostFtdcVolumeType            BidVolume4;
    TThostFtdcPriceType             AskPrice4;
    TThostFtdcVolumeType            AskVolume4;
    TThostFtdcPriceType             BidPrice5;
    TThostFtdcVolumeType            BidVolume5;
    TThostFtdcPriceType             AskPrice5;
    TThostFtdcVolumeType            AskVolume5;
    TThostFtdcPriceType             AveragePrice;
    // The date on which the snapshot was made, next to TradingDay for the session it counts
    // towards. Exchanges are not uniform in how they fill the two at night, so check before
    // building a time stamp from it.
    TThostFtdcDateType              ActionDay;
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcExchangeInstIDType    ExchangeInstID;
    // Two doubles after 81-byte texts that end at byte 563, so 5 padding bytes come first and this
    // field is at 568.
    TThostFtdcPriceType             BandingUpperPrice;
    TThostFtdcPriceType             BandingLowerPrice;
};

// One chunk of a settlement statement.
struct CThostFtdcSettlementInfoField {
    TThostFtdcDateType         TradingDay;
    // Numbers the settlements of a day. Together with TradingDay it tells which statement a chunk
    // belongs to.
    TThostFtdcSettlementIDType SettlementID;
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcInvestorIDType   InvestorID;
    // Chunks belong together in the order of this number. A statement longer than 500 bytes cannot
    // fit in one record, so gather until the answer marked as last.
    TThostFtdcSequenceNoType   SequenceNo;
    // Append the bytes up to the NUL and convert from GBK only when the statement is complete;
    // converting chunk by chunk can spoil a character lying across two of them.
    TThostFtdcContentType      Content;
    TThostFtdcAccountIDType    AccountID;
    TThostFtdcCurrencyIDType   CurrencyID;
};

// A change of the login password.
struct CThostFtdcUserPasswordUpdateField {
    TThostFtdcBrokerIDType BrokerID;
    TThostFtdcUserIDType   UserID;
    // Old and new password have the same type and stand side by side, so the compiler does not
    // notice them swapped. This is the login password; the funds password has its own record.
    TThostFtdcPasswordType OldPassword;
    TThostFtdcPasswordType NewPassword;
};

// An order as it is entered.
struct CThostFtdcInputOrderField {
    // From here to RequestID the fields match the order report one for one, 172 bytes in all.
    // After that the layouts part: this record goes on with UserForceClose, the report with
    // OrderLocalID.
    TThostFtdcBrokerIDType            BrokerID;
    TThostFtdcInvestorIDType          InvestorID;
    TThostFtdcOldInstrumentIDType     reserve1;
    // Chosen by the sender, and it must increase within a session. Save it with the FrontID and
    // SessionID of the login before sending, since the report can arrive before the call's caller
    // has stored anything.
    TThostFtdcOrderRefType            OrderRef;
    TThostFtdcUserIDType              UserID;
    // Has to agree with LimitPrice: the price counts for LimitPrice orders, while an AnyPrice
    // order takes the market and usually goes with an IOC time condition.
    TThostFtdcOrderPriceTypeType      OrderPriceType;
    TThostFtdcDirectionType           Direction;
    // Text with one code per leg. For a single instrument set element 0 and leave NUL in element
    // 1.
    TThostFtdcCombOffsetFlagType      CombOffsetFlag;
    TThostFtdcCombHedgeFlagType       CombHedgeFlag;
    TThostFtdcPriceType               LimitPrice;
    // Lots, not units. It must lie between the minimum and maximum of the instrument for the price
    // type used.
    TThostFtdcVolumeType              VolumeTotalOriginal;
    TThostFtdcTimeConditionType       TimeCondition;
    // Read only with the GTD time condition, which lasts until a date; the other conditions need
    // no date.
    TThostFtdcDateType                GTDDate;
    TThostFtdcVolumeConditionType     VolumeCondition;
    // Belongs to the MV volume condition. With MinVolume 3, an order for 10 lots trades only if at
    // least 3 can be filled at once.
    TThostFtdcVolumeType              MinVolume;
    // Immediately sends the order on at once. The touch conditions wait for the market to reach
    // StopPrice, which has no effect otherwise.
    TThostFtdcContingentConditionType ContingentCondition;
    TThostFtdcPriceType               StopPrice;
    // A normal order needs the character '0' for NotForceClose here; NUL from a zeroed record is
    // not one of the codes.
    TThostFtdcForceCloseReasonType    ForceCloseReason;
    TThostFtdcBoolType                IsAutoSuspend;
    TThostFtdcBusinessUnitType        BusinessUnit;
    // The caller's own number, for matching answers with requests. It does not identify the order;
    // use OrderRef with the session for that.
    TThostFtdcRequestIDType           RequestID;
    TThostFtdcBoolType                UserForceClose;
    TThostFtdcBoolType                IsSwapOrder;
    // Needed next to InstrumentID to name the instrument fully, and it is part of the key by which
    // the exchange's order number is later looked up.
    TThostFtdcExchangeIDType          ExchangeID;
    TThostFtdcInvestUnitIDType        InvestUnitID;
    TThostFtdcAccountIDType           AccountID;
    TThostFtdcCurrencyIDType          CurrencyID;
    TThostFtdcClientIDType            ClientID;
    TThostFtdcOldIPAddressType        reserve2;
    TThostFtdcMacAddressType          MacAddress;
    TThostFtdcInstrumentIDType        InstrumentID;
    TThostFtdcIPAddressType           IPAddress;
};

// An order as the front reports it.
struct CThostFtdcOrderField {
    TThostFtdcBrokerIDType            BrokerID;
    TThostFtdcInvestorIDType          InvestorID;
    TThostFtdcOldInstrumentIDType     reserve1;
    // Unique only together with FrontID and SessionID. Another session of the same user may have
    // the same reference, so check all three before taking a report for one's own order.
    TThostFtdcOrderRefType            OrderRef;
    TThostFtdcUserIDType              UserID;
    TThostFtdcOrderPriceTypeType      OrderPriceType;
    TThostFtdcDirectionType           Direction;
    TThostFtdcCombOffsetFlagType      CombOffsetFlag;
    TThostFtdcCombHedgeFlagType       CombHedgeFlag;
    TThostFtdcPriceType               LimitPrice;
    // The volume as entered, unchanged by fills. It equals VolumeTraded plus VolumeTotal: an order
    // for 10 with 4 traded shows 10, 4 and 6.
    TThostFtdcVolumeType              VolumeTotalOriginal;
    TThostFtdcTimeConditionType       TimeCondition;
    TThostFtdcDateType                GTDDate;
    TThostFtdcVolumeConditionType     VolumeCondition;
    TThostFtdcVolumeType              MinVolume;
    TThostFtdcContingentConditionType ContingentCondition;
    TThostFtdcPriceType               StopPrice;
    TThostFtdcForceCloseReasonType    ForceCloseReason;
    TThostFtdcBoolType                IsAutoSuspend;
    TThostFtdcBusinessUnitType        BusinessUnit;
    TThostFtdcRequestIDType           RequestID;
    TThostFtdcOrderLocalIDType        OrderLocalID;
    TThostFtdcExchangeIDType          ExchangeID;
    TThostFtdcParticipantIDType       ParticipantID;
    TThostFtdcClientIDType            ClientID;
    TThostFtdcOldExchangeInstIDType   reserve2;
    TThostFtdcTraderIDType            TraderID;
    TThostFtdcInstallIDType           InstallID;
    // Read with OrderStatus: a rejected insert appears here as '4', while a rejected cancel, '5',
    // leaves the order itself where it was.
    TThostFtdcOrderSubmitStatusType   OrderSubmitStatus;
    TThostFtdcSequenceNoType          NotifySequence;
    TThostFtdcDateType                TradingDay;
    TThostFtdcSettlementIDType        SettlementID;
    // The exchange's number, empty until the exchange has taken the order. Index by OrderRef and
    // session first and add this key when it appears. It is unique per exchange only, and should
    // be compared whole, any leading blanks included.
    TThostFtdcOrderSysIDType          OrderSysID;
    TThostFtdcOrderSourceType         OrderSource;
    // Reports repeat as the state changes, so replace the stored order instead of adding a row.
    // Unknown is the usual first state, before the exchange has answered, and no sign of failure.
    TThostFtdcOrderStatusType         OrderStatus;
    TThostFtdcOrderTypeType           OrderType;
    TThostFtdcVolumeType              VolumeTraded;
    // What remains unfilled, in spite of its name. For a cancelled order it keeps the volume that
    // never traded: 10 entered and 4 traded leaves 6.
    TThostFtdcVolumeType              VolumeTotal;
    // InsertDate and InsertTime give the entry, while TradingDay gives the session. At night the
    // date can be earlier than the trading day.
    TThostFtdcDateType                InsertDate;
    TThostFtdcTimeType                InsertTime;
    TThostFtdcTimeType                ActiveTime;
    TThostFtdcTimeType                SuspendTime;
    TThostFtdcTimeType                UpdateTime;
    TThostFtdcTimeType                CancelTime;
    TThostFtdcTraderIDType            ActiveTraderID;
    TThostFtdcParticipantIDType       ClearingPartID;
    TThostFtdcSequenceNoType          SequenceNo;
    // Half of the session key, with SessionID below. Both must be copied into a cancel that refers
    // to the order by OrderRef.
    TThostFtdcFrontIDType             FrontID;
    TThostFtdcSessionIDType           SessionID;
    TThostFtdcProductInfoType         UserProductInfo;
    // Explains the state in GBK text, for instance why an order was refused. Show it, but take
    // decisions from the status codes.
    TThostFtdcErrorMsgType            StatusMsg;
    TThostFtdcBoolType                UserForceClose;
    TThostFtdcUserIDType              ActiveUserID;
    TThostFtdcSequenceNoType          BrokerOrderSeq;
    TThostFtdcOrderSysIDType          RelativeOrderSysID;
    TThostFtdcVolumeType              ZCETotalTradedVolume;
    TThostFtdcBoolType                IsSwapOrder;
    TThostFtdcBranchIDType            BranchID;
    TThostFtdcInvestUnitIDType        InvestUnitID;
    TThostFtdcAccountIDType           AccountID;
    TThostFtdcCurrencyIDType          CurrencyID;
    TThostFtdcOldIPAddressType        reserve3;
    TThostFtdcMacAddressType          MacAddress;
    TThostFtdcInstrumentIDType        InstrumentID;
    TThostFtdcExchangeInstIDType      ExchangeInstID;
    TThostFtdcIPAddressType           IPAddress;
};

// A cancel or change of an order as it is entered.
struct CThostFtdcInputOrderActionField {
    // The first twelve fields, to VolumeChange, have the same order in the report of the action.
    // Then UserID follows here and ActionDate there.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    // An integer chosen for the cancel itself, apart from the reference of the order it acts on.
    // It tells repeated cancels of one order apart.
    TThostFtdcOrderActionRefType  OrderActionRef;
    // One of two ways to name the order: FrontID, SessionID and OrderRef, or ExchangeID and
    // OrderSysID. The first works even before the exchange has given a number.
    TThostFtdcOrderRefType        OrderRef;
    TThostFtdcRequestIDType       RequestID;
    TThostFtdcFrontIDType         FrontID;
    TThostFtdcSessionIDType       SessionID;
    TThostFtdcExchangeIDType      ExchangeID;
    // Copy the text unchanged from the order report. Trimming blanks or turning it into a number
    // gives a different key.
    TThostFtdcOrderSysIDType      OrderSysID;
    // The character '0' deletes the order. With Delete, LimitPrice and VolumeChange play no part;
    // they belong to Modify.
    TThostFtdcActionFlagType      ActionFlag;
    TThostFtdcPriceType           LimitPrice;
    TThostFtdcVolumeType          VolumeChange;
    TThostFtdcUserIDType          UserID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcOldIPAddressType    reserve2;
    TThostFtdcMacAddressType      MacAddress;
    TThostFtdcInstrumentIDType    InstrumentID;
    TThostFtdcIPAddressType       IPAddress;
};

// A cancel or change of an order as the front reports it.
struct CThostFtdcOrderActionField {
    TThostFtdcBrokerIDType          BrokerID;
    TThostFtdcInvestorIDType        InvestorID;
    // Links the report to the cancel that was entered, while OrderRef below links it to the order.
    // Several actions can exist for one order.
    TThostFtdcOrderActionRefType    OrderActionRef;
    TThostFtdcOrderRefType          OrderRef;
    TThostFtdcRequestIDType         RequestID;
    TThostFtdcFrontIDType           FrontID;
    TThostFtdcSessionIDType         SessionID;
    TThostFtdcExchangeIDType        ExchangeID;
    TThostFtdcOrderSysIDType        OrderSysID;
    TThostFtdcActionFlagType        ActionFlag;
    TThostFtdcPriceType             LimitPrice;
    TThostFtdcVolumeType            VolumeChange;
    TThostFtdcDateType              ActionDate;
    TThostFtdcTimeType              ActionTime;
    TThostFtdcTraderIDType          TraderID;
    TThostFtdcInstallIDType         InstallID;
    TThostFtdcOrderLocalIDType      OrderLocalID;
    // The action's own local number, next to OrderLocalID for the order. Both have the same type,
    // so mind which one is stored.
    TThostFtdcOrderLocalIDType      ActionLocalID;
    TThostFtdcParticipantIDType     ParticipantID;
    TThostFtdcClientIDType          ClientID;
    TThostFtdcBusinessUnitType      BusinessUnit;
    // The state of the cancel, not of the order. Accepted here does not replace the order report,
    // which alone shows that the order has reached Canceled.
    TThostFtdcOrderActionStatusType OrderActionStatus;
    TThostFtdcUserIDType            UserID;
    TThostFtdcErrorMsgType          StatusMsg;
    TThostFtdcOldInstrumentIDType   reserve1;
    TThostFtdcBranchIDType          BranchID;
    TThostFtdcInvestUnitIDType      InvestUnitID;
    TThostFtdcOldIPAddressType      reserve2;
    TThostFtdcMacAddressType        MacAddress;
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcIPAddressType         IPAddress;
};

// A trade.
struct CThostFtdcTradeField {
    TThostFtdcBrokerIDType          BrokerID;
    TThostFtdcInvestorIDType        InvestorID;
    TThostFtdcOldInstrumentIDType   reserve1;
    // The trade has no FrontID or SessionID, so this reference alone cannot be tied to a login.
    // Find the order by ExchangeID and OrderSysID and take the session from there.
    TThostFtdcOrderRefType          OrderRef;
    TThostFtdcUserIDType            UserID;
    TThostFtdcExchangeIDType        ExchangeID;
    // Both sides of a match get the same number. If an account trades with itself, the two rows
    // differ in Direction, so use exchange, trade number and direction as the key.
    TThostFtdcTradeIDType           TradeID;
    TThostFtdcDirectionType         Direction;
    TThostFtdcOrderSysIDType        OrderSysID;
    TThostFtdcParticipantIDType     ParticipantID;
    TThostFtdcClientIDType          ClientID;
    TThostFtdcTradingRoleType       TradingRole;
    TThostFtdcOldExchangeInstIDType reserve2;
    // A single code, where the order has one per leg. A closing trade reduces the position on the
    // other side: a sell that closes takes lots from the long position.
    TThostFtdcOffsetFlagType        OffsetFlag;
    TThostFtdcHedgeFlagType         HedgeFlag;
    TThostFtdcPriceType             Price;
    // The volume of this fill alone. An order for 10 may give trades of 4 and 6; add them up, and
    // skip a trade already seen, because a flow that is restarted delivers it again.
    TThostFtdcVolumeType            Volume;
    // When the trade took place, which at night need not be the TradingDay further down. Group
    // daily results by TradingDay.
    TThostFtdcDateType              TradeDate;
    TThostFtdcTimeType              TradeTime;
    TThostFtdcTradeTypeType         TradeType;
    TThostFtdcPriceSourceType       PriceSource;
    TThostFtdcTraderIDType          TraderID;
    TThostFtdcOrderLocalIDType      OrderLocalID;
    TThostFtdcParticipantIDType     ClearingPartID;
    TThostFtdcBusinessUnitType      BusinessUnit;
    // A number for ordering. TradeTime goes only to the second, so several trades can share it.
    TThostFtdcSequenceNoType        SequenceNo;
    TThostFtdcDateType              TradingDay;
    TThostFtdcSettlementIDType      SettlementID;
    TThostFtdcSequenceNoType        BrokerOrderSeq;
    TThostFtdcTradeSourceType       TradeSource;
    TThostFtdcInvestUnitIDType      InvestUnitID;
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcExchangeInstIDType    ExchangeInstID;
};

// The largest order volume query and its answer.
struct CThostFtdcQryMaxOrderVolumeField {
    // The same record goes out as the question and comes back as the answer: the caller fills
    // everything but MaxVolume, and the answer brings that.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcDirectionType       Direction;
    TThostFtdcOffsetFlagType      OffsetFlag;
    TThostFtdcHedgeFlagType       HedgeFlag;
    // The answer holds for the moment of asking, with the funds and positions of that time. Orders
    // sent afterwards lower what is left.
    TThostFtdcVolumeType          MaxVolume;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// The confirmation of a settlement statement.
struct CThostFtdcSettlementInfoConfirmField {
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcInvestorIDType   InvestorID;
    // In a question about confirmation, an empty answer means that there is none yet; in an
    // answer, compare this date with the trading day to see whether it is today's.
    TThostFtdcDateType         ConfirmDate;
    TThostFtdcTimeType         ConfirmTime;
    TThostFtdcSettlementIDType SettlementID;
    TThostFtdcAccountIDType    AccountID;
    TThostFtdcCurrencyIDType   CurrencyID;
};

// Order query.
struct CThostFtdcQryOrderField {
    // Broker and investor say whose orders are wanted. The fields after them narrow the result,
    // and one left as an empty string sets no limit, so zero the record before filling it.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcOrderSysIDType      OrderSysID;
    // Start and end bound the entry time of day as "HH:MM:SS" text. They carry no date.
    TThostFtdcTimeType            InsertTimeStart;
    TThostFtdcTimeType            InsertTimeEnd;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// Trade query.
struct CThostFtdcQryTradeField {
    // Differs from the order query in the trade number and trade times. Both records have 201
    // bytes, so a wrong cast would not show by size.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcTradeIDType         TradeID;
    TThostFtdcTimeType            TradeTimeStart;
    TThostFtdcTimeType            TradeTimeEnd;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// Position query.
struct CThostFtdcQryInvestorPositionField {
    // The same six fields in the same order as the commission rate query and the position detail
    // query, 162 bytes each. They are still separate types, so the compiler refuses one in place
    // of another unless it is cast.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    // Left empty, the query covers all instruments. The answer then arrives as many rows, and as
    // none if nothing is held, so handle an end without data.
    TThostFtdcInstrumentIDType    InstrumentID;
};

// Funds query.
struct CThostFtdcQryTradingAccountField {
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    // Selects one currency of the account, in three letters. Left empty, it sets no choice, so
    // read the currency from the answer before using amounts.
    TThostFtdcCurrencyIDType CurrencyID;
    TThostFtdcBizTypeType    BizType;
    // Comes last here, at byte 29, although the funds record has it second. Do not copy the two
    // ids as one block.
    TThostFtdcAccountIDType  AccountID;
};

// Investor query.
struct CThostFtdcQryInvestorField {
    // Broker first and investor second, the reverse of the record that answers.
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcInvestorIDType InvestorID;
};

// Trading code query.
struct CThostFtdcQryTradingCodeField {
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcInvestorIDType   InvestorID;
    TThostFtdcExchangeIDType   ExchangeID;
    TThostFtdcClientIDType     ClientID;
    // One client id type character, to be left NUL when all types are wanted.
    TThostFtdcClientIDTypeType ClientIDType;
    TThostFtdcInvestUnitIDType InvestUnitID;
};

// Margin rate query.
struct CThostFtdcQryInstrumentMarginRateField {
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    // Set this to a hedge code: rates differ between speculation and hedging, and the answer is
    // for the code asked. The field makes this record one byte longer than the commission rate
    // query.
    TThostFtdcHedgeFlagType       HedgeFlag;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// Commission rate query.
struct CThostFtdcQryInstrumentCommissionRateField {
    // Has no hedge flag, unlike the margin rate query: commission is not asked for by hedge type.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// Exchange query.
struct CThostFtdcQryExchangeField {
    // A record of one 9-byte field; left empty it asks for every exchange.
    TThostFtdcExchangeIDType ExchangeID;
};

// Product query.
struct CThostFtdcQryProductField {
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcProductClassType    ProductClass;
    TThostFtdcExchangeIDType      ExchangeID;
    // A product code such as "rb" in the wide instrument type. The 31-byte first field is not the
    // place for it.
    TThostFtdcInstrumentIDType    ProductID;
};

// Instrument query.
struct CThostFtdcQryInstrumentField {
    TThostFtdcOldInstrumentIDType   reserve1;
    TThostFtdcExchangeIDType        ExchangeID;
    TThostFtdcOldExchangeInstIDType reserve2;
    TThostFtdcOldInstrumentIDType   reserve3;
    // At byte 102, after 31 + 9 + 31 + 31 bytes. Empty here and in ProductID, the query returns
    // the whole list, thousands of rows, so keep the result instead of asking again.
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcExchangeInstIDType    ExchangeInstID;
    TThostFtdcInstrumentIDType      ProductID;
};

// Market snapshot query.
struct CThostFtdcQryDepthMarketDataField {
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcExchangeIDType      ExchangeID;
    // The id of one instrument. With the exchange before it, an equal id at two exchanges is told
    // apart.
    TThostFtdcInstrumentIDType    InstrumentID;
};

// Settlement statement query.
struct CThostFtdcQrySettlementInfoField {
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    // The day whose statement is wanted, as eight digits. An empty day asks for the latest one
    // available. The answer is a series of chunks and not a single record.
    TThostFtdcDateType       TradingDay;
    TThostFtdcAccountIDType  AccountID;
    TThostFtdcCurrencyIDType CurrencyID;
};

// An option exercise (or abandonment) as it is entered.
struct CThostFtdcInputExecOrderField {
    TThostFtdcBrokerIDType              BrokerID;
    TThostFtdcInvestorIDType            InvestorID;
    TThostFtdcOldInstrumentIDType       reserve1;
    // The sender's reference, of the same type as an order's. It is a key among exercises, so keep
    // these requests in a store apart from ordinary orders.
    TThostFtdcOrderRefType              ExecOrderRef;
    TThostFtdcUserIDType                UserID;
    TThostFtdcVolumeType                Volume;
    TThostFtdcRequestIDType             RequestID;
    TThostFtdcBusinessUnitType          BusinessUnit;
    TThostFtdcOffsetFlagType            OffsetFlag;
    TThostFtdcHedgeFlagType             HedgeFlag;
    // Exec or Abandon. The same record serves opposite wishes, and this one character decides
    // between them, so always set it deliberately.
    TThostFtdcActionTypeType            ActionType;
    // The side of the option position to be exercised. Only a holder can exercise, so this is the
    // long side.
    TThostFtdcPosiDirectionType         PosiDirection;
    // The two flags say what happens to the futures position that comes out of the exercise. Both
    // sets start at '0', so NUL is not a valid default for either.
    TThostFtdcExecOrderPositionFlagType ReservePositionFlag;
    TThostFtdcExecOrderCloseFlagType    CloseFlag;
    TThostFtdcExchangeIDType            ExchangeID;
    TThostFtdcInvestUnitIDType          InvestUnitID;
    TThostFtdcAccountIDType             AccountID;
    TThostFtdcCurrencyIDType            CurrencyID;
    TThostFtdcClientIDType              ClientID;
    TThostFtdcOldIPAddressType          reserve2;
    TThostFtdcMacAddressType            MacAddress;
    TThostFtdcInstrumentIDType          InstrumentID;
    TThostFtdcIPAddressType             IPAddress;
};

// A cancel of an exercise as it is entered.
struct CThostFtdcInputExecOrderActionField {
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOrderActionRefType  ExecOrderActionRef;
    // Names the exercise by reference together with FrontID and SessionID; ExchangeID with
    // ExecOrderSysID is the other way, open once the exchange has numbered it.
    TThostFtdcOrderRefType        ExecOrderRef;
    TThostFtdcRequestIDType       RequestID;
    TThostFtdcFrontIDType         FrontID;
    TThostFtdcSessionIDType       SessionID;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcExecOrderSysIDType  ExecOrderSysID;
    // There is no price or volume field after this flag as in the order action: an exercise is
    // withdrawn as a whole.
    TThostFtdcActionFlagType      ActionFlag;
    TThostFtdcUserIDType          UserID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcOldIPAddressType    reserve2;
    TThostFtdcMacAddressType      MacAddress;
    TThostFtdcInstrumentIDType    InstrumentID;
    TThostFtdcIPAddressType       IPAddress;
};

// An exercise as the front reports it.
struct CThostFtdcExecOrderField {
    // Matches the entered record as far as CloseFlag, the first 119 bytes. Then ExecOrderLocalID
    // stands here where the entry has ExchangeID.
    TThostFtdcBrokerIDType              BrokerID;
    TThostFtdcInvestorIDType            InvestorID;
    TThostFtdcOldInstrumentIDType       reserve1;
    TThostFtdcOrderRefType              ExecOrderRef;
    TThostFtdcUserIDType                UserID;
    TThostFtdcVolumeType                Volume;
    TThostFtdcRequestIDType             RequestID;
    TThostFtdcBusinessUnitType          BusinessUnit;
    TThostFtdcOffsetFlagType            OffsetFlag;
    TThostFtdcHedgeFlagType             HedgeFlag;
    TThostFtdcActionTypeType            ActionType;
    TThostFtdcPosiDirectionType         PosiDirection;
    TThostFtdcExecOrderPositionFlagType ReservePositionFlag;
    TThostFtdcExecOrderCloseFlagType    CloseFlag;
    TThostFtdcOrderLocalIDType          ExecOrderLocalID;
    TThostFtdcExchangeIDType            ExchangeID;
    TThostFtdcParticipantIDType         ParticipantID;
    TThostFtdcClientIDType              ClientID;
    TThostFtdcOldExchangeInstIDType     reserve2;
    TThostFtdcTraderIDType              TraderID;
    TThostFtdcInstallIDType             InstallID;
    // There is no order status field in this record. Its state has to be read from this submit
    // code and ExecResult together.
    TThostFtdcOrderSubmitStatusType     OrderSubmitStatus;
    TThostFtdcSequenceNoType            NotifySequence;
    TThostFtdcDateType                  TradingDay;
    TThostFtdcSettlementIDType          SettlementID;
    // The exchange's number, needed to cancel from another session. Store it when a report first
    // brings it.
    TThostFtdcExecOrderSysIDType        ExecOrderSysID;
    TThostFtdcDateType                  InsertDate;
    TThostFtdcTimeType                  InsertTime;
    TThostFtdcTimeType                  CancelTime;
    // '0' is success, and 'n' says that the exercise has not been carried out yet. The other codes
    // give the reason for a failure or a cancel, so a test for "not 0" would take a waiting
    // request for a failed one.
    TThostFtdcExecResultType            ExecResult;
    TThostFtdcParticipantIDType         ClearingPartID;
    TThostFtdcSequenceNoType            SequenceNo;
    TThostFtdcFrontIDType               FrontID;
    TThostFtdcSessionIDType             SessionID;
    TThostFtdcProductInfoType           UserProductInfo;
    TThostFtdcErrorMsgType              StatusMsg;
    TThostFtdcUserIDType                ActiveUserID;
    TThostFtdcSequenceNoType            BrokerExecOrderSeq;
    TThostFtdcBranchIDType              BranchID;
    TThostFtdcInvestUnitIDType          InvestUnitID;
    TThostFtdcAccountIDType             AccountID;
    TThostFtdcCurrencyIDType            CurrencyID;
    TThostFtdcOldIPAddressType          reserve3;
    TThostFtdcMacAddressType            MacAddress;
    TThostFtdcInstrumentIDType          InstrumentID;
    TThostFtdcExchangeInstIDType        ExchangeInstID;
    TThostFtdcIPAddressType             IPAddress;
};

// A cancel of an exercise as the front reports it.
struct CThostFtdcExecOrderActionField {
    TThostFtdcBrokerIDType          BrokerID;
    TThostFtdcInvestorIDType        InvestorID;
    // Identifies the cancel, with ExecOrderRef below it for the exercise. Up to ActionFlag the
    // fields match the entered record.
    TThostFtdcOrderActionRefType    ExecOrderActionRef;
    TThostFtdcOrderRefType          ExecOrderRef;
    TThostFtdcRequestIDType         RequestID;
    TThostFtdcFrontIDType           FrontID;
    TThostFtdcSessionIDType         SessionID;
    TThostFtdcExchangeIDType        ExchangeID;
    TThostFtdcExecOrderSysIDType    ExecOrderSysID;
    TThostFtdcActionFlagType        ActionFlag;
    TThostFtdcDateType              ActionDate;
    TThostFtdcTimeType              ActionTime;
    TThostFtdcTraderIDType          TraderID;
    TThostFtdcInstallIDType         InstallID;
    TThostFtdcOrderLocalIDType      ExecOrderLocalID;
    TThostFtdcOrderLocalIDType      ActionLocalID;
    TThostFtdcParticipantIDType     ParticipantID;
    TThostFtdcClientIDType          ClientID;
    TThostFtdcBusinessUnitType      BusinessUnit;
    // Uses the order action states 'a', 'b' and 'c' for the cancel alone; the exercise itself is
    // reported in its own record.
    TThostFtdcOrderActionStatusType OrderActionStatus;
    TThostFtdcUserIDType            UserID;
    TThostFtdcActionTypeType        ActionType;
    TThostFtdcErrorMsgType          StatusMsg;
    TThostFtdcOldInstrumentIDType   reserve1;
    TThostFtdcBranchIDType          BranchID;
    TThostFtdcInvestUnitIDType      InvestUnitID;
    TThostFtdcOldIPAddressType      reserve2;
    TThostFtdcMacAddressType        MacAddress;
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcIPAddressType         IPAddress;
};

// A request for quote as it is entered.
struct CThostFtdcInputForQuoteField {
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    // This record has no RequestID, so the reference is what ties the report back to the request.
    TThostFtdcOrderRefType        ForQuoteRef;
    TThostFtdcUserIDType          UserID;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcOldIPAddressType    reserve2;
    TThostFtdcMacAddressType      MacAddress;
    // A request for quote names an instrument and nothing to trade: there is no price, volume or
    // direction in the record.
    TThostFtdcInstrumentIDType    InstrumentID;
    TThostFtdcIPAddressType       IPAddress;
};

// A request for quote as the front reports it.
struct CThostFtdcForQuoteField {
    TThostFtdcBrokerIDType          BrokerID;
    TThostFtdcInvestorIDType        InvestorID;
    TThostFtdcOldInstrumentIDType   reserve1;
    TThostFtdcOrderRefType          ForQuoteRef;
    TThostFtdcUserIDType            UserID;
    TThostFtdcOrderLocalIDType      ForQuoteLocalID;
    TThostFtdcExchangeIDType        ExchangeID;
    TThostFtdcParticipantIDType     ParticipantID;
    TThostFtdcClientIDType          ClientID;
    TThostFtdcOldExchangeInstIDType reserve2;
    TThostFtdcTraderIDType          TraderID;
    TThostFtdcInstallIDType         InstallID;
    TThostFtdcDateType              InsertDate;
    TThostFtdcTimeType              InsertTime;
    // Tells whether the request was taken. The quotes that follow from it show up as market data
    // and not in this record.
    TThostFtdcForQuoteStatusType    ForQuoteStatus;
    TThostFtdcFrontIDType           FrontID;
    TThostFtdcSessionIDType         SessionID;
    TThostFtdcErrorMsgType          StatusMsg;
    TThostFtdcUserIDType            ActiveUserID;
    // The spelling is part of the interface; code written for it uses this name, so it has to
    // stay.
    TThostFtdcSequenceNoType        BrokerForQutoSeq;
    TThostFtdcInvestUnitIDType      InvestUnitID;
    TThostFtdcOldIPAddressType      reserve3;
    TThostFtdcMacAddressType        MacAddress;
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcExchangeInstIDType    ExchangeInstID;
    TThostFtdcIPAddressType         IPAddress;
};

// An option self-close request as it is entered.
struct CThostFtdcInputOptionSelfCloseField {
    TThostFtdcBrokerIDType         BrokerID;
    TThostFtdcInvestorIDType       InvestorID;
    TThostFtdcOldInstrumentIDType  reserve1;
    TThostFtdcOrderRefType         OptionSelfCloseRef;
    TThostFtdcUserIDType           UserID;
    // Lots of the option, not of the underlying future.
    TThostFtdcVolumeType           Volume;
    TThostFtdcRequestIDType        RequestID;
    TThostFtdcBusinessUnitType     BusinessUnit;
    TThostFtdcHedgeFlagType        HedgeFlag;
    // The codes pair two subjects: '1' and '2' close or reserve the option position, '3' and '4'
    // the futures position a seller gets from an exercise. Choose by which position is meant.
    TThostFtdcOptSelfCloseFlagType OptSelfCloseFlag;
    TThostFtdcExchangeIDType       ExchangeID;
    TThostFtdcInvestUnitIDType     InvestUnitID;
    TThostFtdcAccountIDType        AccountID;
    TThostFtdcCurrencyIDType       CurrencyID;
    TThostFtdcClientIDType         ClientID;
    TThostFtdcOldIPAddressType     reserve2;
    TThostFtdcMacAddressType       MacAddress;
    TThostFtdcInstrumentIDType     InstrumentID;
    TThostFtdcIPAddressType        IPAddress;
};

// A cancel of a self-close request as it is entered.
struct CThostFtdcInputOptionSelfCloseActionField {
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOrderActionRefType  OptionSelfCloseActionRef;
    // The request to be withdrawn. Like an order it can be named by reference, front and session,
    // or by exchange and OptionSelfCloseSysID.
    TThostFtdcOrderRefType        OptionSelfCloseRef;
    TThostFtdcRequestIDType       RequestID;
    TThostFtdcFrontIDType         FrontID;
    TThostFtdcSessionIDType       SessionID;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcOrderSysIDType      OptionSelfCloseSysID;
    TThostFtdcActionFlagType      ActionFlag;
    TThostFtdcUserIDType          UserID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcOldIPAddressType    reserve2;
    TThostFtdcMacAddressType      MacAddress;
    TThostFtdcInstrumentIDType    InstrumentID;
    TThostFtdcIPAddressType       IPAddress;
};

// A self-close request as the front reports it.
struct CThostFtdcOptionSelfCloseField {
    // Agrees with the entered record up to OptSelfCloseFlag, 115 bytes. From
    // OptionSelfCloseLocalID on the two differ, so copy by field name.
    TThostFtdcBrokerIDType          BrokerID;
    TThostFtdcInvestorIDType        InvestorID;
    TThostFtdcOldInstrumentIDType   reserve1;
    TThostFtdcOrderRefType          OptionSelfCloseRef;
    TThostFtdcUserIDType            UserID;
    TThostFtdcVolumeType            Volume;
    TThostFtdcRequestIDType         RequestID;
    TThostFtdcBusinessUnitType      BusinessUnit;
    TThostFtdcHedgeFlagType         HedgeFlag;
    TThostFtdcOptSelfCloseFlagType  OptSelfCloseFlag;
    TThostFtdcOrderLocalIDType      OptionSelfCloseLocalID;
    TThostFtdcExchangeIDType        ExchangeID;
    TThostFtdcParticipantIDType     ParticipantID;
    TThostFtdcClientIDType          ClientID;
    TThostFtdcOldExchangeInstIDType reserve2;
    TThostFtdcTraderIDType          TraderID;
    TThostFtdcInstallIDType         InstallID;
    TThostFtdcOrderSubmitStatusType OrderSubmitStatus;
    TThostFtdcSequenceNoType        NotifySequence;
    TThostFtdcDateType              TradingDay;
    TThostFtdcSettlementIDType      SettlementID;
    TThostFtdcOrderSysIDType        OptionSelfCloseSysID;
    TThostFtdcDateType              InsertDate;
    TThostFtdcTimeType              InsertTime;
    TThostFtdcTimeType              CancelTime;
    // Has the result codes of an option exercise. As there, '0' is success and the letters 'n',
    // 'c' and 'a' are states to treat separately from the numbered failures.
    TThostFtdcExecResultType        ExecResult;
    TThostFtdcParticipantIDType     ClearingPartID;
    TThostFtdcSequenceNoType        SequenceNo;
    TThostFtdcFrontIDType           FrontID;
    TThostFtdcSessionIDType         SessionID;
    TThostFtdcProductInfoType       UserProductInfo;
    TThostFtdcErrorMsgType          StatusMsg;
    TThostFtdcUserIDType            ActiveUserID;
    TThostFtdcSequenceNoType        BrokerOptionSelfCloseSeq;
    TThostFtdcBranchIDType          BranchID;
    TThostFtdcInvestUnitIDType      InvestUnitID;
    TThostFtdcAccountIDType         AccountID;
    TThostFtdcCurrencyIDType        CurrencyID;
    TThostFtdcOldIPAddressType      reserve3;
    TThostFtdcMacAddressType        MacAddress;
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcExchangeInstIDType    ExchangeInstID;
    TThostFtdcIPAddressType         IPAddress;
};

// A cancel of a self-close request as the front reports it.
struct CThostFtdcOptionSelfCloseActionField {
    TThostFtdcBrokerIDType          BrokerID;
    TThostFtdcInvestorIDType        InvestorID;
    // The number of the cancel; OptionSelfCloseRef names the request it acts on. Keep both to
    // match several attempts.
    TThostFtdcOrderActionRefType    OptionSelfCloseActionRef;
    TThostFtdcOrderRefType          OptionSelfCloseRef;
    TThostFtdcRequestIDType         RequestID;
    TThostFtdcFrontIDType           FrontID;
    TThostFtdcSessionIDType         SessionID;
    TThostFtdcExchangeIDType        ExchangeID;
    TThostFtdcOrderSysIDType        OptionSelfCloseSysID;
    TThostFtdcActionFlagType        ActionFlag;
    TThostFtdcDateType              ActionDate;
    TThostFtdcTimeType              ActionTime;
    TThostFtdcTraderIDType          TraderID;
    TThostFtdcInstallIDType         InstallID;
    TThostFtdcOrderLocalIDType      OptionSelfCloseLocalID;
    TThostFtdcOrderLocalIDType      ActionLocalID;
    TThostFtdcParticipantIDType     ParticipantID;
    TThostFtdcClientIDType          ClientID;
    TThostFtdcBusinessUnitType      BusinessUnit;
    TThostFtdcOrderActionStatusType OrderActionStatus;
    TThostFtdcUserIDType            UserID;
    TThostFtdcErrorMsgType          StatusMsg;
    TThostFtdcOldInstrumentIDType   reserve1;
    TThostFtdcBranchIDType          BranchID;
    TThostFtdcInvestUnitIDType      InvestUnitID;
    TThostFtdcOldIPAddressType      reserve2;
    TThostFtdcMacAddressType        MacAddress;
    TThostFtdcInstrumentIDType      InstrumentID;
    TThostFtdcIPAddressType         IPAddress;
};

// Self-close query.
struct CThostFtdcQryOptionSelfCloseField {
    // Works like the order query, with the self-close number in place of the order number, but has
    // no InvestUnitID to narrow by.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcOrderSysIDType      OptionSelfCloseSysID;
    TThostFtdcTimeType            InsertTimeStart;
    TThostFtdcTimeType            InsertTimeEnd;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// One instrument by its id.
struct CThostFtdcSpecificInstrumentField {
    TThostFtdcOldInstrumentIDType reserve1;
    // Begins at byte 31, after the old-type field. Read the id from here whenever a record of this
    // kind reports a subscription.
    TThostFtdcInstrumentIDType    InstrumentID;
};

// The trading state of an instrument or product.
struct CThostFtdcInstrumentStatusField {
    TThostFtdcExchangeIDType            ExchangeID;
    TThostFtdcOldExchangeInstIDType     reserve1;
    TThostFtdcSettlementGroupIDType     SettlementGroupID;
    TThostFtdcOldInstrumentIDType       reserve2;
    // One state for the whole product or instrument. Orders can be matched in Continous, while the
    // auction states only collect or settle them, so check it before sending.
    TThostFtdcInstrumentStatusType      InstrumentStatus;
    TThostFtdcTradingSegmentSNType      TradingSegmentSN;
    // Only a time of day, with neither date nor trading day in the record. Do not order states
    // across sessions by it.
    TThostFtdcTimeType                  EnterTime;
    TThostFtdcInstStatusEnterReasonType EnterReason;
    TThostFtdcExchangeInstIDType        ExchangeInstID;
    // May hold a product code. Compare it with the instrument's ProductID as well, and not as a
    // prefix: "a" also begins "ag2412", which is another product.
    TThostFtdcInstrumentIDType          InstrumentID;
};

// Position detail query.
struct CThostFtdcQryInvestorPositionDetailField {
    // Asks for single lots by opening, where the position query asks for totals. The two records
    // have the same fields in the same order.
    TThostFtdcBrokerIDType        BrokerID;
    TThostFtdcInvestorIDType      InvestorID;
    TThostFtdcOldInstrumentIDType reserve1;
    TThostFtdcExchangeIDType      ExchangeID;
    TThostFtdcInvestUnitIDType    InvestUnitID;
    TThostFtdcInstrumentIDType    InstrumentID;
};

// Broker notice query.
struct CThostFtdcQryNoticeField {
    // Only the broker is named, so the answer is the same for all its investors.
    TThostFtdcBrokerIDType BrokerID;
};

// A broker notice.
struct CThostFtdcNoticeField {
    TThostFtdcBrokerIDType      BrokerID;
    // GBK text of at most 500 bytes, followed directly by the label; the record has only character
    // data and 11 + 501 + 2 = 514 bytes.
    TThostFtdcContentType       Content;
    TThostFtdcSequenceLabelType SequenceLabel;
};

// Settlement confirmation query.
struct CThostFtdcQrySettlementInfoConfirmField {
    // Used after login to learn whether today's statement has been confirmed. Orders are refused
    // by the front until it is, so this question belongs before the first order.
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcInvestorIDType InvestorID;
    TThostFtdcAccountIDType  AccountID;
    TThostFtdcCurrencyIDType CurrencyID;
};

// A change of the funds password.
struct CThostFtdcTradingAccountPasswordUpdateField {
    TThostFtdcBrokerIDType   BrokerID;
    // An account id of at most 12 characters, where the login password record has a user id of up
    // to 15. The currency at the end says which funds account is meant.
    TThostFtdcAccountIDType  AccountID;
    TThostFtdcPasswordType   OldPassword;
    TThostFtdcPasswordType   NewPassword;
    TThostFtdcCurrencyIDType CurrencyID;
};

// Contract bank query.
struct CThostFtdcQryContractBankField {
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcBankIDType     BankID;
    // Named BankBrchID here and in the answer, but BankBranchID in the transfer records. The type
    // is the same, so it can be copied across.
    TThostFtdcBankBrchIDType BankBrchID;
};

// A bank the broker transfers with.
struct CThostFtdcContractBankField {
    TThostFtdcBrokerIDType   BrokerID;
    // Three characters and a NUL. Keep the id as text, since leading zeros count: "001" is not
    // "1".
    TThostFtdcBankIDType     BankID;
    TThostFtdcBankBrchIDType BankBrchID;
    TThostFtdcBankNameType   BankName;
};

// A trading notice pushed to the investor.
struct CThostFtdcTradingNoticeInfoField {
    TThostFtdcBrokerIDType       BrokerID;
    TThostFtdcInvestorIDType     InvestorID;
    TThostFtdcTimeType           SendTime;
    // Ends at byte 534, so the 2-byte series after it needs no padding and brings the record to
    // 536, where SequenceNo is aligned again.
    TThostFtdcContentType        FieldContent;
    // Numbers a series of notices, with SequenceNo for the place in it. Use the two together to
    // drop a notice that arrives twice.
    TThostFtdcSequenceSeriesType SequenceSeries;
    TThostFtdcSequenceNoType     SequenceNo;
    TThostFtdcInvestUnitIDType   InvestUnitID;
};

// A trading notice as a query answers it.
struct CThostFtdcTradingNoticeField {
    TThostFtdcBrokerIDType       BrokerID;
    TThostFtdcInvestorRangeType  InvestorRange;
    TThostFtdcInvestorIDType     InvestorID;
    // Comes before the text here and after it in the pushed record. The two notice records are not
    // laid out alike, so fill one from the other by field.
    TThostFtdcSequenceSeriesType SequenceSeries;
    TThostFtdcUserIDType         UserID;
    TThostFtdcTimeType           SendTime;
    TThostFtdcSequenceNoType     SequenceNo;
    TThostFtdcContentType        FieldContent;
    TThostFtdcInvestUnitIDType   InvestUnitID;
};

// Trading notice query.
struct CThostFtdcQryTradingNoticeField {
    // The same three fields as the token query below, 41 bytes in both; only the type name keeps
    // them apart.
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcInvestorIDType   InvestorID;
    TThostFtdcInvestUnitIDType InvestUnitID;
};

// Monitoring centre token query.
struct CThostFtdcQueryCFMMCTradingAccountTokenField {
    // Broker and investor select whose token is wanted; the investment unit narrows it where units
    // are in use.
    TThostFtdcBrokerIDType     BrokerID;
    TThostFtdcInvestorIDType   InvestorID;
    TThostFtdcInvestUnitIDType InvestUnitID;
};

// A monitoring centre token.
struct CThostFtdcCFMMCTradingAccountTokenField {
    TThostFtdcBrokerIDType      BrokerID;
    TThostFtdcParticipantIDType ParticipantID;
    TThostFtdcAccountIDType     AccountID;
    // Says which key the token was made with, so pass it on together with Token. The ids before it
    // take 35 bytes, and one byte of padding puts it at 36.
    TThostFtdcSequenceNoType    KeyID;
    TThostFtdcCFMMCTokenType    Token;
};

// A bank-futures transfer request and its answer.
struct CThostFtdcReqTransferField {
    // Six characters that say what kind of transfer this is, including its direction. The amount
    // further down has no sign, so this code alone tells a deposit from a withdrawal.
    TThostFtdcTradeCodeType           TradeCode;
    TThostFtdcBankIDType              BankID;
    TThostFtdcBankBrchIDType          BankBranchID;
    TThostFtdcBrokerIDType            BrokerID;
    TThostFtdcFutureBranchIDType      BrokerBranchID;
    TThostFtdcTradeDateType           TradeDate;
    TThostFtdcTradeTimeType           TradeTime;
    TThostFtdcBankSerialType          BankSerial;
    TThostFtdcTradeDateType           TradingDay;
    // The serial numbers of the platform, the bank and the futures side are three separate fields.
    // BankSerial is text and the other two are integers; each is a key only with its own side.
    TThostFtdcSerialType              PlateSerial;
    // '0' stands for Yes. For a request in one piece set '0'; a zeroed field holds NUL and says
    // neither.
    TThostFtdcLastFragmentType        LastFragment;
    TThostFtdcSessionIDType           SessionID;
    // Has room for 50 bytes, 25 two-byte characters. A longer name belongs in LongCustomerName at
    // the end, which takes 160.
    TThostFtdcIndividualNameType      CustomerName;
    TThostFtdcIdCardTypeType          IdCardType;
    TThostFtdcIdentifiedCardNoType    IdentifiedCardNo;
    TThostFtdcCustTypeType            CustType;
    TThostFtdcBankAccountType         BankAccount;
    // The password of the bank account, while Password below is that of the funds account. Both
    // have the same type, so a swap compiles without a word.
    TThostFtdcPasswordType            BankPassWord;
    TThostFtdcAccountIDType           AccountID;
    TThostFtdcPasswordType            Password;
    // InstallID comes before FutureSerial in the two transfer records, but after it in the two
    // balance records. Both are integers, so a block copy would exchange them unnoticed.
    TThostFtdcInstallIDType           InstallID;
    TThostFtdcFutureSerialType        FutureSerial;
    TThostFtdcUserIDType              UserID;
    TThostFtdcYesNoIndicatorType      VerifyCertNoFlag;
    TThostFtdcCurrencyIDType          CurrencyID;
    // A double in units of the currency. Round to cents before sending: sums such as 0.1 + 0.2 do
    // not come out exact.
    TThostFtdcTradeAmountType         TradeAmount;
    TThostFtdcTradeAmountType         FutureFetchAmount;
    TThostFtdcFeePayFlagType          FeePayFlag;
    TThostFtdcCustFeeType             CustFee;
    TThostFtdcFutureFeeType           BrokerFee;
    TThostFtdcAddInfoType             Message;
    TThostFtdcDigestType              Digest;
    TThostFtdcBankAccTypeType         BankAccType;
    TThostFtdcDeviceIDType            DeviceID;
    TThostFtdcBankAccTypeType         BankSecuAccType;
    TThostFtdcBankCodingForFutureType BrokerIDByBank;
    TThostFtdcBankAccountType         BankSecuAcc;
    // States whether and how the bank password is checked; SecuPwdFlag does the same for the
    // futures side. With BlankCheck the password is compared as plain text, so it has to match the
    // way the password is given.
    TThostFtdcPwdFlagType             BankPwdFlag;
    TThostFtdcPwdFlagType             SecuPwdFlag;
    TThostFtdcOperNoType              OperNo;
    TThostFtdcRequestIDType           RequestID;
    TThostFtdcTIDType                 TID;
    TThostFtdcTransferStatusType      TransferStatus;
    TThostFtdcLongIndividualNameType  LongCustomerName;
};

// A bank-futures transfer result.
struct CThostFtdcRspTransferField {
    // Repeats the request's fields up to TransferStatus, 697 bytes. ErrorID and ErrorMsg then come
    // before LongCustomerName, which moves from byte 697 to 785.
    TThostFtdcTradeCodeType           TradeCode;
    TThostFtdcBankIDType              BankID;
    TThostFtdcBankBrchIDType          BankBranchID;
    TThostFtdcBrokerIDType            BrokerID;
    TThostFtdcFutureBranchIDType      BrokerBranchID;
    TThostFtdcTradeDateType           TradeDate;
    TThostFtdcTradeTimeType           TradeTime;
    TThostFtdcBankSerialType          BankSerial;
    TThostFtdcTradeDateType           TradingDay;
    TThostFtdcSerialType              PlateSerial;
    TThostFtdcLastFragmentType        LastFragment;
    TThostFtdcSessionIDType           SessionID;
    TThostFtdcIndividualNameType      CustomerName;
    TThostFtdcIdCardTypeType          IdCardType;
    TThostFtdcIdentifiedCardNoType    IdentifiedCardNo;
    TThostFtdcCustTypeType            CustType;
    TThostFtdcBankAccountType         BankAccount;
    TThostFtdcPasswordType            BankPassWord;
    TThostFtdcAccountIDType           AccountID;
    TThostFtdcPasswordType            Password;
    TThostFtdcInstallIDType           InstallID;
    TThostFtdcFutureSerialType        FutureSerial;
    TThostFtdcUserIDType              UserID;
    TThostFtdcYesNoIndicatorType      VerifyCertNoFlag;
    TThostFtdcCurrencyIDType          CurrencyID;
    TThostFtdcTradeAmountType         TradeAmount;
    TThostFtdcTradeAmountType         FutureFetchAmount;
    TThostFtdcFeePayFlagType          FeePayFlag;
    TThostFtdcCustFeeType             CustFee;
    TThostFtdcFutureFeeType           BrokerFee;
    TThostFtdcAddInfoType             Message;
    TThostFtdcDigestType              Digest;
    TThostFtdcBankAccTypeType         BankAccType;
    TThostFtdcDeviceIDType            DeviceID;
    TThostFtdcBankAccTypeType         BankSecuAccType;
    TThostFtdcBankCodingForFutureType BrokerIDByBank;
    TThostFtdcBankAccountType         BankSecuAcc;
    TThostFtdcPwdFlagType             BankPwdFlag;
    TThostFtdcPwdFlagType             SecuPwdFlag;
    TThostFtdcOperNoType              OperNo;
    TThostFtdcRequestIDType           RequestID;
    TThostFtdcTIDType                 TID;
    TThostFtdcTransferStatusType      TransferStatus;
    // Look at this number for the outcome, next to the error record passed with the callback. A
    // result can arrive well after the request was accepted, as the bank answers on its own.
    TThostFtdcErrorIDType             ErrorID;
    TThostFtdcErrorMsgType            ErrorMsg;
    TThostFtdcLongIndividualNameType  LongCustomerName;
};

// A bank balance query.
struct CThostFtdcReqQueryAccountField {
    // Shares the layout of the transfer request up to Password, 352 bytes. It has no amount, since
    // it only asks for a balance.
    TThostFtdcTradeCodeType           TradeCode;
    TThostFtdcBankIDType              BankID;
    TThostFtdcBankBrchIDType          BankBranchID;
    TThostFtdcBrokerIDType            BrokerID;
    TThostFtdcFutureBranchIDType      BrokerBranchID;
    TThostFtdcTradeDateType           TradeDate;
    TThostFtdcTradeTimeType           TradeTime;
    TThostFtdcBankSerialType          BankSerial;
    TThostFtdcTradeDateType           TradingDay;
    TThostFtdcSerialType              PlateSerial;
    TThostFtdcLastFragmentType        LastFragment;
    TThostFtdcSessionIDType           SessionID;
    TThostFtdcIndividualNameType      CustomerName;
    TThostFtdcIdCardTypeType          IdCardType;
    TThostFtdcIdentifiedCardNoType    IdentifiedCardNo;
    TThostFtdcCustTypeType            CustType;
    TThostFtdcBankAccountType         BankAccount;
    TThostFtdcPasswordType            BankPassWord;
    TThostFtdcAccountIDType           AccountID;
    TThostFtdcPasswordType            Password;
    // Here FutureSerial stands at byte 352 and InstallID at 356, the other way round than in the
    // transfer records. Assign them by name.
    TThostFtdcFutureSerialType        FutureSerial;
    TThostFtdcInstallIDType           InstallID;
    TThostFtdcUserIDType              UserID;
    TThostFtdcYesNoIndicatorType      VerifyCertNoFlag;
    TThostFtdcCurrencyIDType          CurrencyID;
    TThostFtdcDigestType              Digest;
    TThostFtdcBankAccTypeType         BankAccType;
    TThostFtdcDeviceIDType            DeviceID;
    TThostFtdcBankAccTypeType         BankSecuAccType;
    TThostFtdcBankCodingForFutureType BrokerIDByBank;
    TThostFtdcBankAccountType         BankSecuAcc;
    TThostFtdcPwdFlagType             BankPwdFlag;
    TThostFtdcPwdFlagType             SecuPwdFlag;
    TThostFtdcOperNoType              OperNo;
    TThostFtdcRequestIDType           RequestID;
    TThostFtdcTIDType                 TID;
    TThostFtdcLongIndividualNameType  LongCustomerName;
};

// A bank balance answer.
struct CThostFtdcNotifyQueryAccountField {
    // Has the same fields as the question up to TID, 524 bytes, and then adds the two amounts and
    // the error.
    TThostFtdcTradeCodeType           TradeCode;
    TThostFtdcBankIDType              BankID;
    TThostFtdcBankBrchIDType          BankBranchID;
    TThostFtdcBrokerIDType            BrokerID;
    TThostFtdcFutureBranchIDType      BrokerBranchID;
    TThostFtdcTradeDateType           TradeDate;
    TThostFtdcTradeTimeType           TradeTime;
    TThostFtdcBankSerialType          BankSerial;
    TThostFtdcTradeDateType           TradingDay;
    TThostFtdcSerialType              PlateSerial;
    TThostFtdcLastFragmentType        LastFragment;
    TThostFtdcSessionIDType           SessionID;
    TThostFtdcIndividualNameType      CustomerName;
    TThostFtdcIdCardTypeType          IdCardType;
    TThostFtdcIdentifiedCardNoType    IdentifiedCardNo;
    TThostFtdcCustTypeType            CustType;
    TThostFtdcBankAccountType         BankAccount;
    TThostFtdcPasswordType            BankPassWord;
    TThostFtdcAccountIDType           AccountID;
    TThostFtdcPasswordType            Password;
    TThostFtdcFutureSerialType        FutureSerial;
    TThostFtdcInstallIDType           InstallID;
    TThostFtdcUserIDType              UserID;
    TThostFtdcYesNoIndicatorType      VerifyCertNoFlag;
    TThostFtdcCurrencyIDType          CurrencyID;
    TThostFtdcDigestType              Digest;
    TThostFtdcBankAccTypeType         BankAccType;
    TThostFtdcDeviceIDType            DeviceID;
    TThostFtdcBankAccTypeType         BankSecuAccType;
    TThostFtdcBankCodingForFutureType BrokerIDByBank;
    TThostFtdcBankAccountType         BankSecuAcc;
    TThostFtdcPwdFlagType             BankPwdFlag;
    TThostFtdcPwdFlagType             SecuPwdFlag;
    TThostFtdcOperNoType              OperNo;
    TThostFtdcRequestIDType           RequestID;
    TThostFtdcTIDType                 TID;
    // Needs 8-byte alignment, so 4 padding bytes after TID put it at 528. Read the amounts only if
    // ErrorID is 0; otherwise they are not a balance.
    TThostFtdcTradeAmountType         BankUseAmount;
    TThostFtdcTradeAmountType         BankFetchAmount;
    TThostFtdcErrorIDType             ErrorID;
    TThostFtdcErrorMsgType            ErrorMsg;
    TThostFtdcLongIndividualNameType  LongCustomerName;
};

// One record of the transfer list.
struct CThostFtdcTransferSerialField {
    // The platform's number for the transfer. Serials start afresh with a new day, so keep
    // TradeDate with it as a key.
    TThostFtdcPlateSerialType      PlateSerial;
    TThostFtdcTradeDateType        TradeDate;
    TThostFtdcDateType             TradingDay;
    TThostFtdcTradeTimeType        TradeTime;
    // As in a request, this shows which way the money went, because TradeAmount is given without a
    // sign. Sum the two directions separately.
    TThostFtdcTradeCodeType        TradeCode;
    TThostFtdcSessionIDType        SessionID;
    TThostFtdcBankIDType           BankID;
    TThostFtdcBankBrchIDType       BankBranchID;
    TThostFtdcBankAccTypeType      BankAccType;
    TThostFtdcBankAccountType      BankAccount;
    // The bank's text number for the same transfer; useful for comparing with the bank's records,
    // as PlateSerial is unknown there.
    TThostFtdcBankSerialType       BankSerial;
    TThostFtdcBrokerIDType         BrokerID;
    TThostFtdcFutureBranchIDType   BrokerBranchID;
    TThostFtdcFutureAccTypeType    FutureAccType;
    TThostFtdcAccountIDType        AccountID;
    TThostFtdcInvestorIDType       InvestorID;
    TThostFtdcFutureSerialType     FutureSerial;
    TThostFtdcIdCardTypeType       IdCardType;
    TThostFtdcIdentifiedCardNoType IdentifiedCardNo;
    TThostFtdcCurrencyIDType       CurrencyID;
    TThostFtdcTradeAmountType      TradeAmount;
    TThostFtdcCustFeeType          CustFee;
    TThostFtdcFutureFeeType        BrokerFee;
    // Valid rows count towards the total, while Invalid and Repeal ones do not. Check it together
    // with ErrorID before adding up amounts.
    TThostFtdcAvailabilityFlagType AvailabilityFlag;
    TThostFtdcOperatorCodeType     OperatorCode;
    TThostFtdcBankAccountType      BankNewAccount;
    TThostFtdcErrorIDType          ErrorID;
    TThostFtdcErrorMsgType         ErrorMsg;
};

// Transfer list query.
struct CThostFtdcQryTransferSerialField {
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcAccountIDType  AccountID;
    // Empty for all banks. In this record CurrencyID follows directly at byte 28, but the
    // registration query has a branch between them and puts it at 33.
    TThostFtdcBankIDType     BankID;
    TThostFtdcCurrencyIDType CurrencyID;
};

// Bank registration query.
struct CThostFtdcQryAccountregisterField {
    TThostFtdcBrokerIDType   BrokerID;
    TThostFtdcAccountIDType  AccountID;
    TThostFtdcBankIDType     BankID;
    // Narrows the query to a branch of the bank named before it; without a BankID it has nothing
    // to refer to.
    TThostFtdcBankBrchIDType BankBranchID;
    TThostFtdcCurrencyIDType CurrencyID;
};

// A bank account registered for transfers.
struct CThostFtdcAccountregisterField {
    TThostFtdcTradeDateType          TradeDay;
    TThostFtdcBankIDType             BankID;
    TThostFtdcBankBrchIDType         BankBranchID;
    // The account transfers go to and from. A transfer request takes its BankID, BankBranchID and
    // BankAccount from such a row.
    TThostFtdcBankAccountType        BankAccount;
    TThostFtdcBrokerIDType           BrokerID;
    TThostFtdcFutureBranchIDType     BrokerBranchID;
    TThostFtdcAccountIDType          AccountID;
    TThostFtdcIdCardTypeType         IdCardType;
    TThostFtdcIdentifiedCardNoType   IdentifiedCardNo;
    TThostFtdcIndividualNameType     CustomerName;
    TThostFtdcCurrencyIDType         CurrencyID;
    // Compare with '1' for a registration in force. A plain test of the character is true for '0'
    // as well, since that is 48.
    TThostFtdcOpenOrDestroyType      OpenOrDestroy;
    TThostFtdcTradeDateType          RegDate;
    TThostFtdcTradeDateType          OutDate;
    // Follows the texts at byte 240 without padding, as their sizes happen to add up to a multiple
    // of 4.
    TThostFtdcTIDType                TID;
    TThostFtdcCustTypeType           CustType;
    TThostFtdcBankAccTypeType        BankAccType;
    TThostFtdcLongIndividualNameType LongCustomerName;
};

// The user a name server is asked about.
struct CThostFtdcFensUserInfoField {
    // Takes the same broker and user as the login, so that the name server can choose fronts for
    // them. The record is 28 bytes of characters.
    TThostFtdcBrokerIDType  BrokerID;
    TThostFtdcUserIDType    UserID;
    // '0' is for trading and '1' for transfers. Set it explicitly, as NUL is neither.
    TThostFtdcLoginModeType LoginMode;
};

// Records the interface names that this program does not fill or read.
struct CThostFtdcBatchOrderActionField;
// Incomplete types: a pointer to one can be declared and passed on, but sizeof, a local variable
// or access to a field does not compile. To use one, give its full definition in the interface's
// field order first.
struct CThostFtdcBrokerTradingAlgosField;
struct CThostFtdcBrokerTradingParamsField;
struct CThostFtdcBulletinField;
struct CThostFtdcCFMMCTradingAccountKeyField;
struct CThostFtdcCancelAccountField;
struct CThostFtdcChangeAccountField;
struct CThostFtdcCombActionField;
struct CThostFtdcCombInstrumentGuardField;
struct CThostFtdcCombPromotionParamField;
struct CThostFtdcEWarrantOffsetField;
struct CThostFtdcErrorConditionalOrderField;
struct CThostFtdcExchangeMarginRateField;
struct CThostFtdcExchangeMarginRateAdjustField;
struct CThostFtdcExchangeRateField;
struct CThostFtdcForQuoteRspField;
struct CThostFtdcInputBatchOrderActionField;
struct CThostFtdcInputCombActionField;
struct CThostFtdcInputQuoteField;
struct CThostFtdcInputQuoteActionField;
struct CThostFtdcInstrumentOrderCommRateField;
struct CThostFtdcInvestUnitField;
struct CThostFtdcInvestorCommodityGroupSPMMMarginField;
struct CThostFtdcInvestorCommoditySPMMMarginField;
struct CThostFtdcInvestorPortfMarginRatioField;
struct CThostFtdcInvestorPositionCombineDetailField;
// The query for position details is complete above, but its answer is known only by name. A
// callback can receive the pointer and test it for null, not read the row.
struct CThostFtdcInvestorPositionDetailField;
struct CThostFtdcInvestorProdRCAMSMarginField;
struct CThostFtdcInvestorProdRULEMarginField;
struct CThostFtdcInvestorProdSPBMDetailField;
struct CThostFtdcInvestorProductGroupMarginField;
struct CThostFtdcMMInstrumentCommissionRateField;
struct CThostFtdcMMOptionInstrCommRateField;
struct CThostFtdcOpenAccountField;
struct CThostFtdcOptionInstrCommRateField;
struct CThostFtdcOptionInstrTradeCostField;
// Parked orders have no layout here, so the ParkedOrder contingent condition is the only trace of
// them that code can set.
struct CThostFtdcParkedOrderField;
struct CThostFtdcParkedOrderActionField;
// The product query above has its fields and this answer has none; product data has to be taken
// from the ProductID and other fields of the instrument records.
struct CThostFtdcProductField;
struct CThostFtdcProductExchRateField;
struct CThostFtdcProductGroupField;
struct CThostFtdcQryBrokerTradingAlgosField;
struct CThostFtdcQryBrokerTradingParamsField;
struct CThostFtdcQryCFMMCTradingAccountKeyField;
struct CThostFtdcQryClassifiedInstrumentField;
struct CThostFtdcQryCombActionField;
struct CThostFtdcQryCombInstrumentGuardField;
struct CThostFtdcQryCombPromotionParamField;
struct CThostFtdcQryEWarrantOffsetField;
struct CThostFtdcQryExchangeMarginRateField;
struct CThostFtdcQryExchangeMarginRateAdjustField;
struct CThostFtdcQryExchangeRateField;
// The exercise records themselves are complete, but this query is not, so exercises are followed
// through the reports that arrive.
struct CThostFtdcQryExecOrderField;
struct CThostFtdcQryForQuoteField;
struct CThostFtdcQryInstrumentOrderCommRateField;
struct CThostFtdcQryInvestUnitField;
struct CThostFtdcQryInvestorCommodityGroupSPMMMarginField;
struct CThostFtdcQryInvestorCommoditySPMMMarginField;
struct CThostFtdcQryInvestorPortfMarginRatioField;
struct CThostFtdcQryInvestorPositionCombineDetailField;
struct CThostFtdcQryInvestorProdRCAMSMarginField;
struct CThostFtdcQryInvestorProdRULEMarginField;
struct CThostFtdcQryInvestorProdSPBMDetailField;
struct CThostFtdcQryInvestorProductGroupMarginField;
struct CThostFtdcQryMMInstrumentCommissionRateField;
struct CThostFtdcQryMMOptionInstrCommRateField;
struct CThostFtdcQryOptionInstrCommRateField;
struct CThostFtdcQryOptionInstrTradeCostField;
struct CThostFtdcQryParkedOrderField;
struct CThostFtdcQryParkedOrderActionField;
struct CThostFtdcQryProductExchRateField;
struct CThostFtdcQryProductGroupField;
struct CThostFtdcQryQuoteField;
struct CThostFtdcQryRCAMSCombProductInfoField;
struct CThostFtdcQryRCAMSInstrParameterField;
struct CThostFtdcQryRCAMSInterParameterField;
struct CThostFtdcQryRCAMSIntraParameterField;
struct CThostFtdcQryRCAMSInvestorCombPositionField;
struct CThostFtdcQryRCAMSShortOptAdjustParamField;
struct CThostFtdcQryRULEInstrParameterField;
struct CThostFtdcQryRULEInterParameterField;
struct CThostFtdcQryRULEIntraParameterField;
struct CThostFtdcQryRiskSettleInvstPositionField;
struct CThostFtdcQryRiskSettleProductStatusField;
struct CThostFtdcQrySPBMAddOnInterParameterField;
struct CThostFtdcQrySPBMFutureParameterField;
struct CThostFtdcQrySPBMInterParameterField;
struct CThostFtdcQrySPBMIntraParameterField;
struct CThostFtdcQrySPBMInvestorPortfDefField;
struct CThostFtdcQrySPBMOptionParameterField;
struct CThostFtdcQrySPBMPortfDefinitionField;
struct CThostFtdcQrySPMMInstParamField;
struct CThostFtdcQrySPMMProductParamField;
struct CThostFtdcQrySecAgentACIDMapField;
struct CThostFtdcQrySecAgentCheckModeField;
struct CThostFtdcQrySecAgentTradeInfoField;
struct CThostFtdcQryTraderOfferField;
struct CThostFtdcQryTransferBankField;
struct CThostFtdcQuoteField;
struct CThostFtdcQuoteActionField;
struct CThostFtdcRCAMSCombProductInfoField;
struct CThostFtdcRCAMSInstrParameterField;
struct CThostFtdcRCAMSInterParameterField;
struct CThostFtdcRCAMSIntraParameterField;
struct CThostFtdcRCAMSInvestorCombPositionField;
struct CThostFtdcRCAMSShortOptAdjustParamField;
struct CThostFtdcRULEInstrParameterField;
struct CThostFtdcRULEInterParameterField;
struct CThostFtdcRULEIntraParameterField;
struct CThostFtdcRemoveParkedOrderField;
struct CThostFtdcRemoveParkedOrderActionField;
struct CThostFtdcReqGenUserCaptchaField;
struct CThostFtdcReqGenUserTextField;
// The repeal request and its answer are only named, although the transfer status has a Repealed
// code for showing that one took place.
struct CThostFtdcReqRepealField;
struct CThostFtdcReqUserAuthMethodField;
struct CThostFtdcReqUserLoginWithCaptchaField;
struct CThostFtdcReqUserLoginWithOTPField;
struct CThostFtdcReqUserLoginWithTextField;
struct CThostFtdcRiskSettleInvstPositionField;
struct CThostFtdcRiskSettleProductStatusField;
struct CThostFtdcRspGenUserCaptchaField;
struct CThostFtdcRspGenUserTextField;
struct CThostFtdcRspRepealField;
struct CThostFtdcRspUserAuthMethodField;
struct CThostFtdcSPBMAddOnInterParameterField;
struct CThostFtdcSPBMFutureParameterField;
struct CThostFtdcSPBMInterParameterField;
struct CThostFtdcSPBMIntraParameterField;
struct CThostFtdcSPBMInvestorPortfDefField;
struct CThostFtdcSPBMOptionParameterField;
struct CThostFtdcSPBMPortfDefinitionField;
struct CThostFtdcSPMMInstParamField;
struct CThostFtdcSPMMProductParamField;
struct CThostFtdcSecAgentACIDMapField;
struct CThostFtdcSecAgentCheckModeField;
struct CThostFtdcSecAgentTradeInfoField;
struct CThostFtdcTraderOfferField;
struct CThostFtdcTransferBankField;
// A struct may be declared repeatedly, so turning one of these into a full definition above does
// not conflict with the line here.
struct CThostFtdcUserSystemInfoField;

#endif
