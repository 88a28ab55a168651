#pragma once
// The program's CTP callback object: the state of one account's CTP session, its requests, the
// throttled queries and their scheduler (CtpRequests.cpp), and the callbacks the API calls on
// its own thread (CtpCallbacks.cpp).
#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ctp/ThostFtdcTraderApi.h"
#include "market/Instrument.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"
#include "trading/book/TradeBook.h"

class ICtpTradeBar;
struct CtpTransferRequest;
struct OrderRecord;
struct ExerciseOrderRecord;

// Wanted queries: a bit per query that could not go out yet; the scheduler sends them.
enum : uint32_t {
    CTP_WANT_SETTLEMENT = 0x1,
    CTP_WANT_INVESTOR = 0x2,
    CTP_WANT_TRADING_CODE = 0x4,
    CTP_WANT_FUNDS = 0x8,
    CTP_WANT_POSITIONS = 0x10,
    CTP_WANT_MARGIN_RATE = 0x40,
    CTP_WANT_ORDERS = 0x80,
    CTP_WANT_TRADES = 0x100,
    CTP_WANT_NOTICE = 0x200,
    CTP_WANT_CFMMC_TOKEN = 0x1000,
    CTP_WANT_CONTRACT_BANKS = 0x2000,
    CTP_WANT_BANK_BALANCE = 0x4000,
    CTP_WANT_TRANSFER_SERIAL = 0x8000,
    CTP_WANT_BANK_TO_FUTURE = 0x10000,
    CTP_WANT_FUTURE_TO_BANK = 0x20000,
    CTP_WANT_BANK_REGISTRATION = 0x40000,
    CTP_WANT_TRADING_NOTICE = 0x80000,
    CTP_WANT_SELF_CLOSE = 0x100000,
};

// What a throttled query returns when it only set its wanted bit.
enum { CTP_QUERY_DEFERRED = 1 };
// How often a request refused for flow control is tried on the API's thread before the query
// is left to the scheduler.
enum { CTP_FLOW_RETRIES = 3 };

// Login state bits.
enum : BYTE {
    CTP_LOGIN_REFUSED_131 = 0x01,
    CTP_LOGIN_REFUSED_140 = 0x02,
    CTP_LOGIN_REFUSED_141 = 0x04,
    CTP_LOGIN_SENT = 0x20,
    CTP_LOGIN_PASSWORD_FAILED = 0x40,
    CTP_LOGIN_PASSWORD_CHANGED = 0x80,
};

// A bank account registered for transfers: the bank as the broker lists it, the account.
struct BankRegistrationRecord {
    char BrokerID[11];
    char BankID[4];
    char BankBrchID[5];
    char BankName[101];
    char BankAccount[41];
    BYTE bUsd;                    // the registration's currency is "USD"
};

// One option self-close request of the account as the front lists it.
struct OptionSelfCloseRecord {
    CodeItem code;                // market code in its first byte
    WORD brokerIndex;
    int16_t accountKey;
    char InstrumentID[31];
    int32_t Volume;
    char HedgeFlag;
    char OptSelfCloseFlag;
    char OrderSubmitStatus;
    char ExecResult;
    int32_t SequenceNo;
    int32_t FrontID;
    int32_t SessionID;
    char OptionSelfCloseRef[13];
    char InsertTime[9];
    char CancelTime[9];
};

// A self-close request of the self-hedge dialog.
struct OptionSelfCloseRequest {
    char instrumentId[31];
    int32_t volume;
    char hedgeFlag;
    char selfCloseFlag;
    char market;
};

// The account fields a session starts from.
struct CtpSessionAccount {
    BYTE brokerIndex { 0 };
    WORD accountKey { 0 };
    int16_t group { 0 };          // 0: a single account
    char accountId[19] {};
    char password[41] {};
    int32_t storedTradingDay { 0 };  // kept with the account ("AccountState")
    int32_t storedOrderRef { 0 };
};

// The exchange id of a market character; other characters leave the field as it is.
void ExchangeIdFromMarket(char* pszOut, char market);
// The CTP hedge flag of an order's flags byte; flags without one leave the output as it is.
void HedgeFlagFromOrderFlags(BYTE flags, char& out);

class CCtpTraderSpi : public CThostFtdcTraderSpi {
public:
    CCtpTraderSpi(const char* pszAuthCode, CThostFtdcTraderApi* pApi, const char* pszBrokerId, const CtpSessionAccount& account,
                  ICtpTradeBar* pTradeBar);
    virtual ~CCtpTraderSpi();
    CCtpTraderSpi(const CCtpTraderSpi&) = delete;
    CCtpTraderSpi& operator=(const CCtpTraderSpi&) = delete;

    // ---- callbacks ----------------------------------------------------------------------
    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnRspAuthenticate(CThostFtdcRspAuthenticateField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspUserLogin(CThostFtdcRspUserLoginField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p, CThostFtdcRspInfoField* pInfo, int nRequestID,
                                           bool bIsLast) override;
    void OnRspOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspOrderAction(CThostFtdcInputOrderActionField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspExecOrderInsert(CThostFtdcInputExecOrderField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspExecOrderAction(CThostFtdcInputExecOrderActionField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspForQuoteInsert(CThostFtdcInputForQuoteField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* p, CThostFtdcRspInfoField* pInfo, int nRequestID,
                                    bool bIsLast) override;
    void OnRspQryOrder(CThostFtdcOrderField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryTrade(CThostFtdcTradeField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryInvestor(CThostFtdcInvestorField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryTradingCode(CThostFtdcTradingCodeField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* p, CThostFtdcRspInfoField* pInfo, int nRequestID,
                                      bool bIsLast) override;
    void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryNotice(CThostFtdcNoticeField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryOptionSelfClose(CThostFtdcOptionSelfCloseField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryTransferSerial(CThostFtdcTransferSerialField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryAccountregister(CThostFtdcAccountregisterField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspError(CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRtnOrder(CThostFtdcOrderField* p) override;
    void OnRtnTrade(CThostFtdcTradeField* p) override;
    void OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* p) override;
    void OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* p) override;
    void OnRtnExecOrder(CThostFtdcExecOrderField* p) override;
    void OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* p) override;
    void OnRtnOptionSelfClose(CThostFtdcOptionSelfCloseField* p) override;
    void OnErrRtnOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* p, CThostFtdcRspInfoField* pInfo) override;
    void OnErrRtnOptionSelfCloseAction(CThostFtdcOptionSelfCloseActionField* p, CThostFtdcRspInfoField* pInfo) override;
    void OnRspQryContractBank(CThostFtdcContractBankField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQryTradingNotice(CThostFtdcTradingNoticeField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* p) override;
    void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* p) override;
    void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* p) override;
    void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* p, CThostFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast) override;
    void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, CThostFtdcRspInfoField* pInfo, int nRequestID,
                                            bool bIsLast) override;

    // ---- login sequence -----------------------------------------------------------------
    int SendUserLogin();
    void CheckSettlementConfirmed();
    int ConfirmSettlement();
    // True for an error response (reported unless it is a login refusal to react to).
    bool CheckRspError(const CThostFtdcRspInfoField* pInfo, int nContext);

    // ---- requests (0 = sent) ------------------------------------------------------------
    // Takes the session's next order reference for the order, then sends it.
    int InsertOrder(OrderRecord& order);
    // The two halves: the order given the next reference, the session's front and session and
    // a TAS order its suffix; then the stamped order sent.
    void StampOrder(OrderRecord& order);
    int InsertStampedOrder(OrderRecord& order);
    int OrderAction(const OrderRecord& order, char actionFlag);
    int InsertExecOrder(ExerciseOrderRecord& record);
    int CancelExecOrder(ExerciseOrderRecord& record);
    int InsertForQuote(const char* pszInstrumentId);
    int InsertOptionSelfClose(const OptionSelfCloseRequest& request);
    // The request the user was shown, found again by its reference, front and session (the
    // list is rebuilt by every query's answer); -1 when it is no longer listed.
    int CancelOptionSelfClose(const OptionSelfCloseRecord& shown);
    int UpdateUserPassword(const char* pszOld, const char* pszNew);
    int UpdateAccountPassword(const char* pszOld, const char* pszNew, bool bUsd);
    void QueueMarginQuery(const char* pszInstrumentId);

    // ---- throttled queries and their scheduler ------------------------------------------
    int QuerySettlementInfo();
    int QueryInvestor();
    int QueryTradingCode();
    int QueryTradingAccount();
    int QueryPositions();
    int QueryNextMarginRate();
    int QueryOrders();
    int QueryTrades();
    int QueryNotice();
    int QueryCfmmcToken();
    int QueryContractBanks();
    int QueryBankBalance();
    int QueryTransferSerial();
    int TransferBankToFuture();
    int TransferFutureToBank();
    int QueryBankRegistration();
    int QueryTradingNotice();
    int QueryOptionSelfClose();
    // One wanted query per run, in the order the login needs them.
    void SendPendingQueries();

    void SfitRspQryOptionSelfClose(const CThostFtdcOptionSelfCloseField* pRecord);

    // ---- state ----------------------------------------------------------------------------
    char m_szAuthCode[17] {};           // terminal authentication code; empty: none
    CThostFtdcTraderApi* m_pApi;
    int32_t m_nFrontId { 0 };
    int32_t m_nSessionId { 0 };
    std::atomic<int32_t> m_nRequestId { 0 };  // the GUI thread's requests and the callbacks' both count on it
    int32_t m_nNextOrderRef { 0 };
    char m_szOrderRef[13] {};
    char m_szBrokerId[11] {};
    char m_szInvestorId[13] {};         // also the UserID and AccountID sent
    char m_szPassword[41] {};           // memory only; wiped with the session
    char m_szOneTimePassword[41] {};
    BYTE m_nBrokerIndex { 0 };
    WORD m_nAccountKey { 0 };
    ICtpTradeBar* m_pTradeBar;
    std::atomic<time_t> m_tLastSend { 0 };
    std::atomic<time_t> m_tOutstanding { 0 };  // 0: no query awaited
    std::atomic<time_t> m_tTokenRequest { 0 };
    char m_szLoginMessage[81] {};
    std::atomic<uint32_t> m_nWantedQueries { 0 };
    std::atomic<bool> m_bScheduling { false };  // a scheduler run is going
    std::atomic<BYTE> m_bPositionsLoaded { 0 };  // also marks a later login as a reconnection
    std::atomic<BYTE> m_bClosing { 0 };
    std::atomic<BYTE> m_bSettlementConfirmed { 0 };
    BYTE m_bConfirmedEarlier { 0 };
    std::atomic<int32_t> m_nConfirmSentDay { 0 };  // the trading day a settlement confirmation last left for
    std::atomic<BYTE> m_nLoginState { 0 };
    char m_szLastError[81] {};
    int32_t m_nLastErrorId { 0 };
    char m_szSettlementDay[10] {};      // the settlement the user asked to see; empty: the login's
    int32_t m_nTradingDay { 0 };
    int16_t m_nGroup { 0 };
    int32_t m_nStoredTradingDay { 0 };
    int32_t m_nStoredOrderRef { 0 };
    time_t m_tLoginTime { 0 };
    // The banks the callbacks list and the transfer window reads: under m_mtxBanks.
    std::vector<BankRegistrationRecord> m_arBankRegistrations;
    std::vector<std::string> m_arMarginQueue;
    CRankedMutex m_mtxMarginQueue { LOCK_MARGIN_QUEUE, "m_mtxMarginQueue" };
    int32_t m_nBankIndex { 0 };
    std::vector<CThostFtdcContractBankField> m_arContractBanks;
    CRankedMutex m_mtxBanks { LOCK_BANK_LISTS, "m_mtxBanks" };
    std::vector<OptionSelfCloseRecord> m_arSelfCloses;
    CRankedMutex m_mtxSelfCloses { LOCK_SELF_CLOSES, "m_mtxSelfCloses" };
    WORD m_nSelfCloseRows { 0 };
    time_t m_tSelfCloseQuery { 0 };
    int32_t m_nPositionRows { 0 };
    int32_t m_nOrderRows { 0 };
    int32_t m_nTradeRows { 0 };
    // The texts the callbacks collect over an answer's records, on the API's thread alone: a
    // query, sent from any thread, only marks its text to start afresh, and the answer's first
    // callback empties it (emptied by the query itself, it could lose the end of the answer
    // before, still being collected).
    int32_t m_nSettlementChunks { 0 };
    std::string m_strSettlement;        // settlement chunks being collected
    bool m_bHasSettlement { false };
    std::string m_strNotice;
    std::string m_strTradingNotice;
    std::string m_strTransferList;
    bool m_bHasTransferList { false };
    std::atomic<bool> m_bSettlementAsked { false };
    std::atomic<bool> m_bNoticeAsked { false };
    std::atomic<bool> m_bTradingNoticeAsked { false };
    std::atomic<bool> m_bTransferListAsked { false };

private:
    // Sends a throttled query: one outstanding at a time, sends at least two whole seconds
    // apart; a query that cannot go now keeps its wanted bit.
    int Throttled(uint32_t bit, const std::function<void()>& prepare, const std::function<int(int)>& send, bool bRetry = true);
    int CallWithRetry(uint32_t bit, const std::function<int(int)>& send);
    // A throttled query whose record names only the broker and the investor.
    template <class R>
    int InvestorQuery(uint32_t bit, int (CThostFtdcTraderApi::*call)(R*, int));
    void ClearOutstanding(bool bIsLast);
    void StampAndPost(int nKind);
    void PostEvent(WPARAM code, LPARAM lParam);
    void PostText(WPARAM code, const std::string& text);
    void LoginWaitText(const char* pszText);
    const char* NextOrderRefText();
    bool OwnInvestor(const char* pszInvestorId, size_t nSize) const;
    // The transfer window's request and a copy of the registration it chose.
    bool SelectedRegistration(CtpTransferRequest& request, BankRegistrationRecord& registration);
    int SendBankRequest(uint32_t bit, const char* pszTradeCode, int which);
};
