// The data types and constants of the CTP trader interface (6.7.2 layout): fixed-size GBK
// character arrays, 32-bit integers and doubles, and single-character codes. Written for this
// program from the interface's public description; the names are the published ones so that
// programs written for the interface compile unchanged.
#ifndef LIRANO_CTP_USERAPIDATATYPE_H
#define LIRANO_CTP_USERAPIDATATYPE_H

// How a private or public flow is picked up after Init: from the start of the trading day,
// from where this flow folder last stopped, or only what comes after the login.
enum THOST_TE_RESUME_TYPE {
    // The values run on from 0, so RESTART is 0, RESUME 1, QUICK 2 and NONE 3. A member put in
    // between would renumber those after it, and a library of the interface would then read a
    // different mode.
    THOST_TERT_RESTART = 0,
    THOST_TERT_RESUME,
    THOST_TERT_QUICK,
    THOST_TERT_NONE
};

// ---- Identifiers and codes (NUL-terminated GBK text in a fixed array) ----
typedef char TThostFtdcTraderIDType[21];
// Each size counts the closing NUL: 13 leaves 12 bytes of text. A longer source must be cut to the
// size less one and terminated, and since a Chinese character takes two bytes in GBK, the cut must
// not fall between them.
typedef char TThostFtdcInvestorIDType[13];
typedef char TThostFtdcBrokerIDType[11];
typedef char TThostFtdcBrokerAbbrType[9];
typedef char TThostFtdcBrokerNameType[81];
typedef char TThostFtdcOldExchangeInstIDType[31];
// At 81 bytes this is wider than the 31-byte old type above. Text copied from here to the old type
// fits only up to 30 characters.
typedef char TThostFtdcExchangeInstIDType[81];
// The reference is text, not a number. "10" sorts before "9" as text, so convert both before
// comparing size or counting up.
typedef char TThostFtdcOrderRefType[13];
typedef char TThostFtdcParticipantIDType[11];
typedef char TThostFtdcUserIDType[16];
typedef char TThostFtdcPasswordType[41];
typedef char TThostFtdcClientIDType[11];
typedef char TThostFtdcOldInstrumentIDType[31];
// The full instrument id. Size buffers and copies by this type and not by the 31-byte old one,
// which cuts an id of 31 characters or more.
typedef char TThostFtdcInstrumentIDType[81];
typedef char TThostFtdcProductNameType[21];
typedef char TThostFtdcExchangeIDType[9];
typedef char TThostFtdcExchangeNameType[61];
typedef char TThostFtdcMacAddressType[21];
// Eight digits and the NUL, such as "20240105". With year, month and day in that order, plain text
// comparison also gives date order.
typedef char TThostFtdcDateType[9];
// Fits "09:30:00" and its NUL exactly, so there is no room for milliseconds; market data carries
// those in a separate integer.
typedef char TThostFtdcTimeType[9];
typedef char TThostFtdcInstrumentNameType[21];
typedef char TThostFtdcSettlementGroupIDType[9];
typedef char TThostFtdcOrderSysIDType[21];
typedef char TThostFtdcExecOrderSysIDType[21];
typedef char TThostFtdcTradeIDType[21];
typedef char TThostFtdcOldIPAddressType[16];
// Holds 32 characters. The longest dotted IPv4 text has 15 and fits, but a fully written IPv6
// address with colons has 39 and does not.
typedef char TThostFtdcIPAddressType[33];
typedef char TThostFtdcProductInfoType[11];
typedef char TThostFtdcProtocolInfoType[11];
typedef char TThostFtdcBusinessUnitType[21];
typedef char TThostFtdcIdentifiedCardNoType[51];
typedef char TThostFtdcOrderLocalIDType[13];
typedef char TThostFtdcUserNameType[81];
typedef char TThostFtdcPartyNameType[81];
// 80 bytes of text are at most 40 two-byte GBK characters. Convert from GBK before showing the
// message in a UTF-8 program.
typedef char TThostFtdcErrorMsgType[81];
typedef char TThostFtdcSystemNameType[41];
typedef char TThostFtdcSysVersionType[41];
// Up to 500 bytes. Text spread over several records should be joined as bytes first and decoded
// afterwards, because a two-byte character may lie across the border of two records.
typedef char TThostFtdcContentType[501];
typedef char TThostFtdcSequenceLabelType[2];
typedef char TThostFtdcAddressType[101];
typedef char TThostFtdcTelephoneType[41];
typedef char TThostFtdcMobileType[41];
typedef char TThostFtdcAccountIDType[13];
// A three-letter currency code such as "CNY" and its NUL fill the array exactly.
typedef char TThostFtdcCurrencyIDType[4];
typedef char TThostFtdcBranchIDType[9];
typedef char TThostFtdcInvestUnitIDType[17];
typedef char TThostFtdcAuthCodeType[17];
typedef char TThostFtdcAppIDType[33];
typedef char TThostFtdcLoginRemarkType[36];
// One offset code per leg, at most four, each a THOST_FTDC_OF_ character. A plain open order has
// '0' in element 0 and NUL in element 1; do not assign the code to the whole array as a number.
typedef char TThostFtdcCombOffsetFlagType[5];
// Runs in step with the offset flags: element 0 holds the THOST_FTDC_HF_ code of the first leg.
typedef char TThostFtdcCombHedgeFlagType[5];
typedef char TThostFtdcCFMMCTokenType[21];

// Bank-futures transfer texts.
typedef char TThostFtdcTradeCodeType[7];
// The same char[9] as TThostFtdcDateType. The two names are interchangeable to the compiler, so it
// does not notice a mix-up.
typedef char TThostFtdcTradeDateType[9];
typedef char TThostFtdcTradeTimeType[9];
typedef char TThostFtdcBankIDType[4];
typedef char TThostFtdcBankBrchIDType[5];
typedef char TThostFtdcBankNameType[101];
typedef char TThostFtdcBankAccountType[41];
typedef char TThostFtdcBankSerialType[13];
typedef char TThostFtdcFutureBranchIDType[31];
typedef char TThostFtdcBankCodingForFutureType[33];
typedef char TThostFtdcIndividualNameType[51];
typedef char TThostFtdcLongIndividualNameType[161];
typedef char TThostFtdcOperNoType[17];
typedef char TThostFtdcOperatorCodeType[17];
typedef char TThostFtdcDeviceIDType[3];
typedef char TThostFtdcDigestType[36];
typedef char TThostFtdcAddInfoType[129];

// ---- Numbers ----
typedef int TThostFtdcIPPortType;
// An integer, whereas the order reference it accompanies is a char[13]; the two cannot be copied
// into each other without conversion.
typedef int TThostFtdcOrderActionRefType;
typedef int TThostFtdcInstallIDType;
typedef int TThostFtdcErrorIDType;
typedef int TThostFtdcSettlementIDType;
typedef int TThostFtdcVolumeType;
typedef int TThostFtdcFrontIDType;
typedef int TThostFtdcSessionIDType;
typedef int TThostFtdcSequenceNoType;
typedef int TThostFtdcMillisecType;
typedef int TThostFtdcVolumeMultipleType;
typedef int TThostFtdcTradingSegmentSNType;
typedef int TThostFtdcRequestIDType;
typedef int TThostFtdcYearType;
typedef int TThostFtdcMonthType;
typedef int TThostFtdcBoolType;  // 0 or 1
// The one 16-bit number here. Widening it to int would move the fields that follow it in the
// notice records.
typedef short TThostFtdcSequenceSeriesType;
// Prices are binary doubles, so 0.1 + 0.2 does not equal 0.3 exactly. Compare with a tolerance of
// a fraction of the tick, or round to whole ticks first.
typedef double TThostFtdcPriceType;
typedef double TThostFtdcRatioType;
typedef double TThostFtdcMoneyType;
// A count kept in a double: whole numbers stay exact up to 2 to the power 53, far past the
// 2147483647 limit of the int volume type.
typedef double TThostFtdcLargeVolumeType;
typedef double TThostFtdcUnderlyingMultipleType;
typedef int TThostFtdcSerialType;
typedef int TThostFtdcPlateSerialType;
typedef int TThostFtdcFutureSerialType;
typedef int TThostFtdcTIDType;
typedef double TThostFtdcTradeAmountType;
typedef double TThostFtdcCustFeeType;
typedef double TThostFtdcFutureFeeType;

// ---- Single-character codes and their values ----
typedef char TThostFtdcExchangePropertyType;
// These codes are characters: '0' is 48 in ASCII, not 0. A zeroed record holds NUL in a code
// field, which matches none of the values defined here, so every code the call needs must be set
// explicitly.
#define THOST_FTDC_EXP_Normal '0'
#define THOST_FTDC_EXP_GenOrderByTrade '1'

typedef char TThostFtdcIdCardTypeType;
// The codes are not consecutive and include a lower-case letter, so map them with a switch and not
// by subtracting '0'.
#define THOST_FTDC_ICT_EID '0'
#define THOST_FTDC_ICT_IDCard '1'
#define THOST_FTDC_ICT_Passport '6'
#define THOST_FTDC_ICT_OtherCard 'x'

typedef char TThostFtdcInvestorRangeType;
#define THOST_FTDC_IR_All '1'
#define THOST_FTDC_IR_Group '2'
#define THOST_FTDC_IR_Single '3'

typedef char TThostFtdcOrderActionStatusType;
#define THOST_FTDC_OAS_Submitted 'a'
#define THOST_FTDC_OAS_Accepted 'b'
#define THOST_FTDC_OAS_Rejected 'c'

typedef char TThostFtdcOrderStatusType;
// Digits and letters are mixed: 'a' - '0' is 49, which rules out a small table indexed by the
// digit. AllTraded and Canceled are end states; an order in a Queueing state can still trade.
#define THOST_FTDC_OST_AllTraded '0'
#define THOST_FTDC_OST_PartTradedQueueing '1'
#define THOST_FTDC_OST_PartTradedNotQueueing '2'
#define THOST_FTDC_OST_NoTradeQueueing '3'
#define THOST_FTDC_OST_NoTradeNotQueueing '4'
#define THOST_FTDC_OST_Canceled '5'
#define THOST_FTDC_OST_Unknown 'a'
#define THOST_FTDC_OST_NotTouched 'b'
#define THOST_FTDC_OST_Touched 'c'

typedef char TThostFtdcOrderSubmitStatusType;
// Tells how the last submission fared and is separate from the order status. CancelRejected, for
// example, says that the cancel failed, not that the order has ended.
#define THOST_FTDC_OSS_InsertSubmitted '0'
#define THOST_FTDC_OSS_CancelSubmitted '1'
#define THOST_FTDC_OSS_ModifySubmitted '2'
#define THOST_FTDC_OSS_Accepted '3'
#define THOST_FTDC_OSS_InsertRejected '4'
#define THOST_FTDC_OSS_CancelRejected '5'
#define THOST_FTDC_OSS_ModifyRejected '6'

typedef char TThostFtdcPositionDateType;
#define THOST_FTDC_PSD_Today '1'
#define THOST_FTDC_PSD_History '2'

typedef char TThostFtdcPositionDateTypeType;
// Easily confused with the position date codes just above: '2' means History there but
// NoUseHistory here, and as both are char the compiler accepts either.
#define THOST_FTDC_PDT_UseHistory '1'
#define THOST_FTDC_PDT_NoUseHistory '2'

typedef char TThostFtdcTradingRoleType;
#define THOST_FTDC_ER_Broker '1'
#define THOST_FTDC_ER_Host '2'
#define THOST_FTDC_ER_Maker '3'

typedef char TThostFtdcProductClassType;
#define THOST_FTDC_PC_Futures '1'
#define THOST_FTDC_PC_Options '2'
#define THOST_FTDC_PC_Combination '3'
#define THOST_FTDC_PC_Spot '4'
#define THOST_FTDC_PC_EFP '5'
#define THOST_FTDC_PC_SpotOption '6'

typedef char TThostFtdcInstLifePhaseType;
#define THOST_FTDC_IP_NotStart '0'
#define THOST_FTDC_IP_Started '1'
#define THOST_FTDC_IP_Pause '2'
#define THOST_FTDC_IP_Expired '3'

typedef char TThostFtdcDirectionType;
#define THOST_FTDC_D_Buy '0'
#define THOST_FTDC_D_Sell '1'

typedef char TThostFtdcPositionTypeType;
#define THOST_FTDC_PT_Net '1'
#define THOST_FTDC_PT_Gross '2'

typedef char TThostFtdcPosiDirectionType;
// For an opening trade the side follows from the direction by adding 2: Buy '0' gives Long '2' and
// Sell '1' gives Short '3'. For a closing trade it is the reverse, as a sell closes a long.
#define THOST_FTDC_PD_Net '1'
#define THOST_FTDC_PD_Long '2'
#define THOST_FTDC_PD_Short '3'

typedef char TThostFtdcHedgeFlagType;
// There is no '4' in this set. The four values equal those of the client id type below, so a hedge
// code can be matched with a trading code directly.
#define THOST_FTDC_HF_Speculation '1'
#define THOST_FTDC_HF_Arbitrage '2'
#define THOST_FTDC_HF_Hedge '3'
#define THOST_FTDC_HF_MarketMaker '5'

typedef char TThostFtdcClientIDTypeType;
#define THOST_FTDC_CIDT_Speculation '1'
#define THOST_FTDC_CIDT_Arbitrage '2'
#define THOST_FTDC_CIDT_Hedge '3'
#define THOST_FTDC_CIDT_MarketMaker '5'

typedef char TThostFtdcOrderPriceTypeType;
#define THOST_FTDC_OPT_AnyPrice '1'
#define THOST_FTDC_OPT_LimitPrice '2'
#define THOST_FTDC_OPT_BestPrice '3'
#define THOST_FTDC_OPT_LastPrice '4'

typedef char TThostFtdcOffsetFlagType;
// CloseToday and CloseYesterday matter on exchanges that keep the two apart, such as SHFE and INE;
// a plain Close does not select today's lots there.
#define THOST_FTDC_OF_Open '0'
#define THOST_FTDC_OF_Close '1'
#define THOST_FTDC_OF_ForceClose '2'
#define THOST_FTDC_OF_CloseToday '3'
#define THOST_FTDC_OF_CloseYesterday '4'
#define THOST_FTDC_OF_ForceOff '5'
#define THOST_FTDC_OF_LocalForceClose '6'

typedef char TThostFtdcForceCloseReasonType;
#define THOST_FTDC_FCC_NotForceClose '0'
#define THOST_FTDC_FCC_LackDeposit '1'
#define THOST_FTDC_FCC_ClientOverPositionLimit '2'
#define THOST_FTDC_FCC_MemberOverPositionLimit '3'
#define THOST_FTDC_FCC_NotMultiple '4'
#define THOST_FTDC_FCC_Violation '5'
#define THOST_FTDC_FCC_Other '6'
#define THOST_FTDC_FCC_PersonDeliv '7'

typedef char TThostFtdcOrderTypeType;
#define THOST_FTDC_ORDT_Normal '0'
#define THOST_FTDC_ORDT_DeriveFromQuote '1'
#define THOST_FTDC_ORDT_DeriveFromCombination '2'
#define THOST_FTDC_ORDT_Combination '3'
#define THOST_FTDC_ORDT_ConditionalOrder '4'
#define THOST_FTDC_ORDT_Swap '5'

typedef char TThostFtdcTimeConditionType;
// Works together with the volume condition: IOC with AV fills what it can and cancels the rest,
// while IOC with CV fills completely or not at all.
#define THOST_FTDC_TC_IOC '1'
#define THOST_FTDC_TC_GFS '2'
#define THOST_FTDC_TC_GFD '3'
#define THOST_FTDC_TC_GTD '4'
#define THOST_FTDC_TC_GTC '5'
#define THOST_FTDC_TC_GFA '6'

typedef char TThostFtdcVolumeConditionType;
#define THOST_FTDC_VC_AV '1'
#define THOST_FTDC_VC_MV '2'
#define THOST_FTDC_VC_CV '3'

typedef char TThostFtdcContingentConditionType;
#define THOST_FTDC_CC_Immediately '1'
#define THOST_FTDC_CC_Touch '2'
#define THOST_FTDC_CC_TouchProfit '3'
#define THOST_FTDC_CC_ParkedOrder '4'

typedef char TThostFtdcActionFlagType;
// The values jump from '0' to '3'; nothing is defined for '1' and '2'.
#define THOST_FTDC_AF_Delete '0'
#define THOST_FTDC_AF_Modify '3'

typedef char TThostFtdcOrderSourceType;
#define THOST_FTDC_OSRC_Participant '0'
#define THOST_FTDC_OSRC_Administrator '1'

typedef char TThostFtdcTradeTypeType;
#define THOST_FTDC_TRDT_SplitCombination '#'
#define THOST_FTDC_TRDT_Common '0'
#define THOST_FTDC_TRDT_OptionsExecution '1'
#define THOST_FTDC_TRDT_OTC '2'
#define THOST_FTDC_TRDT_EFPDerived '3'
#define THOST_FTDC_TRDT_CombinationDerived '4'

typedef char TThostFtdcPriceSourceType;
#define THOST_FTDC_PSRC_LastPrice '0'
#define THOST_FTDC_PSRC_Buy '1'
#define THOST_FTDC_PSRC_Sell '2'

typedef char TThostFtdcTradeSourceType;
#define THOST_FTDC_TSRC_NORMAL '0'
#define THOST_FTDC_TSRC_QUERY '1'

typedef char TThostFtdcInstrumentStatusType;
#define THOST_FTDC_IS_BeforeTrading '0'
#define THOST_FTDC_IS_NoTrading '1'
// The spelling belongs to the interface. Correcting it would break code that uses the name.
#define THOST_FTDC_IS_Continous '2'
#define THOST_FTDC_IS_AuctionOrdering '3'
#define THOST_FTDC_IS_AuctionBalance '4'
#define THOST_FTDC_IS_AuctionMatch '5'
#define THOST_FTDC_IS_Closed '6'

typedef char TThostFtdcInstStatusEnterReasonType;
#define THOST_FTDC_IER_Automatic '1'
#define THOST_FTDC_IER_Manual '2'
#define THOST_FTDC_IER_Fuse '3'

typedef char TThostFtdcEnumBoolType;
// Characters, unlike the integer TThostFtdcBoolType. Both '0' and '1' are nonzero, so compare with
// the constant; a bare if on the field is true for False as well.
#define THOST_FTDC_EBL_False '0'
#define THOST_FTDC_EBL_True '1'

typedef char TThostFtdcMaxMarginSideAlgorithmType;
#define THOST_FTDC_MMSA_NO '0'
#define THOST_FTDC_MMSA_YES '1'

typedef char TThostFtdcOptionsTypeType;
#define THOST_FTDC_CP_CallOptions '1'
#define THOST_FTDC_CP_PutOptions '2'

typedef char TThostFtdcCombinationTypeType;
#define THOST_FTDC_COMBT_Future '0'
#define THOST_FTDC_COMBT_BUL '1'
#define THOST_FTDC_COMBT_BER '2'
#define THOST_FTDC_COMBT_STD '3'
#define THOST_FTDC_COMBT_STG '4'
#define THOST_FTDC_COMBT_PRT '5'
#define THOST_FTDC_COMBT_CLD '6'

typedef char TThostFtdcExecResultType;
// Success is '0', not NUL, and there is no '5'. A record that was merely zeroed therefore does not
// read as a success.
#define THOST_FTDC_OER_NoExec 'n'
#define THOST_FTDC_OER_Canceled 'c'
#define THOST_FTDC_OER_OK '0'
#define THOST_FTDC_OER_NoPosition '1'
#define THOST_FTDC_OER_NoDeposit '2'
#define THOST_FTDC_OER_NoParticipant '3'
#define THOST_FTDC_OER_NoClient '4'
#define THOST_FTDC_OER_NoInstrument '6'
#define THOST_FTDC_OER_NoRight '7'
#define THOST_FTDC_OER_InvalidVolume '8'
#define THOST_FTDC_OER_NoEnoughHistoryTrade '9'
#define THOST_FTDC_OER_Unknown 'a'

typedef char TThostFtdcActionTypeType;
#define THOST_FTDC_ACTP_Exec '1'
#define THOST_FTDC_ACTP_Abandon '2'

typedef char TThostFtdcForQuoteStatusType;
#define THOST_FTDC_FQST_Submitted 'a'
#define THOST_FTDC_FQST_Accepted 'b'
#define THOST_FTDC_FQST_Rejected 'c'

typedef char TThostFtdcExecOrderPositionFlagType;
#define THOST_FTDC_EOPF_Reserve '0'
#define THOST_FTDC_EOPF_UnReserve '1'

typedef char TThostFtdcExecOrderCloseFlagType;
#define THOST_FTDC_EOCF_AutoClose '0'
#define THOST_FTDC_EOCF_NotToClose '1'

typedef char TThostFtdcOptSelfCloseFlagType;
#define THOST_FTDC_OSCF_CloseSelfOptionPosition '1'
#define THOST_FTDC_OSCF_ReserveOptionPosition '2'
#define THOST_FTDC_OSCF_SellCloseSelfFuturePosition '3'
#define THOST_FTDC_OSCF_ReserveFuturePosition '4'

typedef char TThostFtdcBizTypeType;
#define THOST_FTDC_BZTP_Future '1'
#define THOST_FTDC_BZTP_Stock '2'

typedef char TThostFtdcAppTypeType;
#define THOST_FTDC_APP_TYPE_Investor '1'
#define THOST_FTDC_APP_TYPE_InvestorRelay '2'
#define THOST_FTDC_APP_TYPE_OperatorRelay '3'
#define THOST_FTDC_APP_TYPE_UnKnown '4'

typedef char TThostFtdcLoginModeType;
#define THOST_FTDC_LM_Trade '0'
#define THOST_FTDC_LM_Transfer '1'

typedef char TThostFtdcLastFragmentType;
// Yes is '0' and No is '1', the reverse of the EBL codes. The same holds for the YNI codes below.
#define THOST_FTDC_LF_Yes '0'
#define THOST_FTDC_LF_No '1'

typedef char TThostFtdcCustTypeType;
#define THOST_FTDC_CUSTT_Person '0'
#define THOST_FTDC_CUSTT_Institution '1'

typedef char TThostFtdcYesNoIndicatorType;
#define THOST_FTDC_YNI_Yes '0'
#define THOST_FTDC_YNI_No '1'

typedef char TThostFtdcFeePayFlagType;
#define THOST_FTDC_FPF_BEN '0'
#define THOST_FTDC_FPF_OUR '1'
#define THOST_FTDC_FPF_SHA '2'

typedef char TThostFtdcBankAccTypeType;
#define THOST_FTDC_BAT_BankBook '1'
#define THOST_FTDC_BAT_SavingCard '2'
#define THOST_FTDC_BAT_CreditCard '3'

typedef char TThostFtdcFutureAccTypeType;
#define THOST_FTDC_FAT_BankBook '1'
#define THOST_FTDC_FAT_SavingCard '2'
#define THOST_FTDC_FAT_CreditCard '3'

typedef char TThostFtdcPwdFlagType;
#define THOST_FTDC_BPWDF_NoCheck '0'
#define THOST_FTDC_BPWDF_BlankCheck '1'
#define THOST_FTDC_BPWDF_EncryptCheck '2'

typedef char TThostFtdcTransferStatusType;
#define THOST_FTDC_TRFS_Normal '0'
#define THOST_FTDC_TRFS_Repealed '1'

typedef char TThostFtdcAvailabilityFlagType;
#define THOST_FTDC_AVAF_Invalid '0'
#define THOST_FTDC_AVAF_Valid '1'
#define THOST_FTDC_AVAF_Repeal '2'

typedef char TThostFtdcOpenOrDestroyType;
// Here '1' is the open state and '0' the destroyed one, so the digits rank opposite to the LF and
// YNI codes.
#define THOST_FTDC_OOD_Open '1'
#define THOST_FTDC_OOD_Destroy '0'

#endif
