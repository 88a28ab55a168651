/*
 * Lets a test see what a session sent through the CTP trader API and choose what each send
 * returns. The request overrides end in the private Call, which stores a FakeCall and takes one
 * entry from the result queue under m_lock, so a session thread may send while the test thread
 * reads. Calls and Names hand out copies, and As turns stored bytes back into a CTP record. Setup
 * methods such as RegisterFront and Init write public fields instead, without the lock. Nothing
 * here calls the registered spi, so a test that wants a response invokes it through the spi field.
 */
#pragma once
// A CTP API object for tests of the session: every request is recorded with its record's bytes
// and answered with the result the test set (0 unless told), nothing goes anywhere.
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "ctp/ThostFtdcTraderApi.h"

// One recorded request. It owns a copy of the bytes, so it stays valid after the sender's record,
// often a local variable, has gone.
struct FakeCall {
    std::string name;
    // The id the session passed; it stays 0 for the two system info calls, which have no id
    // parameter.
    int requestId { 0 };
    // The raw bytes of the request record. Empty when the request was made with a null pointer,
    // and also for the overrides that pass nullptr to Call and so keep only the name and id.
    std::vector<unsigned char> record;

    // Rebuilds the CTP record from the bytes, as in
    // Calls("ReqOrderInsert")[0].As<CThostFtdcInputOrderField>(). R must be a plain record that
    // can be filled by memcpy, and the caller must pick the type that fits the request name.
    template <class R>
    R As() const {
        // Value initialisation zeroes the record, so an empty or wrongly sized recording gives all
        // zero fields and not leftover stack data.
        R r {};
        // Only the size is compared, so another record type of the same length would be accepted
        // too. Copying with memcpy also avoids reading R through a byte pointer that may not be
        // aligned for it.
        if (record.size() == sizeof(R)) std::memcpy(&r, record.data(), sizeof(R));
        return r;
    }
};

// The CTP interface is abstract, so a test can create this object only while its pure virtual
// methods are overridden here; when the header gains a request, add an override in the same
// one-line form.
class CFakeTraderApi : public CThostFtdcTraderApi {
public:
    // Returns a copy made under the lock, so the test can walk it while the session goes on
    // sending. Requests that arrive later don't show up in it.
    std::vector<FakeCall> Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    // Keeps the requests with exactly this name, in the order they were sent. An unknown or
    // misspelt name gives an empty vector and no error.
    std::vector<FakeCall> Calls(const std::string& name) {
        std::vector<FakeCall> out;
        // Calls() takes and releases m_lock itself. Locking here as well would deadlock, since
        // std::mutex can't be taken twice by one thread.
        for (auto& c : Calls()) {
            if (c.name == name) out.push_back(c);
        }
        return out;
    }
    // The names alone in sending order, which suits a check of a whole sequence, such as
    // authentication before login.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& c : Calls()) out.push_back(c.name);
        return out;
    }
    // Forgets the recorded requests only. Results still queued stay queued and answer the next
    // requests, and the public fields keep their values.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
    }
    // The next requests answer these results in turn, then 0.
    void QueueResults(std::initializer_list<int> results) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Appends, so a second call adds its results after the ones not yet used. With {-2, 0, -3}
        // queued, the next three requests return -2, 0 and -3 and the fourth returns 0. The queue
        // is shared by all requests, whatever their name, so any extra request in between uses up
        // a result meant for a later one.
        m_results.insert(m_results.end(), results);
    }

    // What GetTradingDay reports; a test may assign another day before the session asks for it.
    std::string tradingDay { "20240612" };
    // Addresses in the order they were registered. Repeats are kept, so a test can also see a
    // double registration.
    std::vector<std::string> fronts, nameServers;
    // The last record given to RegisterFensUserInfo. It is all zero until then, which is why
    // fensRegistered exists: it tells a zero record that was registered from none at all.
    CThostFtdcFensUserInfoField fens {};
    bool fensRegistered { false };
    // The callback object the session registered, not owned here. Tests call its methods to play
    // the server's part, so it must still be alive when they do.
    CThostFtdcTraderSpi* spi { nullptr };
    bool initialised { false };
    // A count and not a flag, so a test can tell a single release from a repeated one.
    int released { 0 };

    // Unlike a real CTP API object, this one doesn't destroy itself on Release. It stays readable
    // for the test afterwards, and whoever created it must also destroy it.
    void Release() override { ++released; }
    // Starts no thread and reports no connection. A test continues the flow itself, for example by
    // calling OnFrontConnected on spi.
    void Init() override { initialised = true; }
    // Returns at once, as there is no API thread to wait for.
    int Join() override { return 0; }
    // The pointer leads into the tradingDay string, so it holds only until that string is changed
    // or this object is destroyed.
    const char* GetTradingDay() override { return tradingDay.c_str(); }
    // The text is copied into a std::string, so the caller may reuse its buffer at once. The
    // pointer must not be null.
    void RegisterFront(char* a) override { fronts.push_back(a); }
    void RegisterNameServer(char* a) override { nameServers.push_back(a); }
    void RegisterFensUserInfo(CThostFtdcFensUserInfoField* p) override {
        // Copies the whole record and needs a valid pointer; unlike the requests below, there is
        // no null case here.
        fens = *p;
        fensRegistered = true;
    }
    // Replaces any earlier pointer, so passing null detaches the callbacks.
    void RegisterSpi(CThostFtdcTraderSpi* p) override { spi = p; }
    // The resume type is dropped and no call is recorded, so neither subscription appears in
    // Names() or uses up a queued result.
    void SubscribePrivateTopic(THOST_TE_RESUME_TYPE) override {}
    void SubscribePublicTopic(THOST_TE_RESUME_TYPE) override {}

    // The pattern for requests whose content can be checked. Call takes a void pointer, so the
    // size has to be worked out here, where the type is still known. A null p gives size 0 and an
    // empty record; sizeof(*p) never reads through p.
    int ReqAuthenticate(CThostFtdcReqAuthenticateField* p, int id) override { return Call("ReqAuthenticate", p, p ? sizeof(*p) : 0, id); }
    // Has no request id, so 0 is recorded. It still goes through Call and therefore takes a queued
    // result, which counts when results are lined up for the login steps that follow.
    int RegisterUserSystemInfo(CThostFtdcUserSystemInfoField*) override { return Call("RegisterUserSystemInfo", nullptr, 0, 0); }
    int SubmitUserSystemInfo(CThostFtdcUserSystemInfoField*) override { return Call("SubmitUserSystemInfo", nullptr, 0, 0); }
    // The whole login record is kept, so a test can check its fields through
    // As<CThostFtdcReqUserLoginField>().
    int ReqUserLogin(CThostFtdcReqUserLoginField* p, int id) override { return Call("ReqUserLogin", p, p ? sizeof(*p) : 0, id); }
    int ReqUserLogout(CThostFtdcUserLogoutField* p, int id) override { return Call("ReqUserLogout", p, p ? sizeof(*p) : 0, id); }
    int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, int id) override { return Call("ReqUserPasswordUpdate", p, p ? sizeof(*p) : 0, id); }
    int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p, int id) override { return Call("ReqTradingAccountPasswordUpdate", p, p ? sizeof(*p) : 0, id); }
    // The pattern for requests recorded by name and id alone. The parameter is left unnamed and
    // its content dropped, so As on such a call gives a zeroed record whatever the session filled
    // in.
    int ReqUserAuthMethod(CThostFtdcReqUserAuthMethodField*, int id) override { return Call("ReqUserAuthMethod", nullptr, 0, id); }
    int ReqGenUserCaptcha(CThostFtdcReqGenUserCaptchaField*, int id) override { return Call("ReqGenUserCaptcha", nullptr, 0, id); }
    int ReqGenUserText(CThostFtdcReqGenUserTextField*, int id) override { return Call("ReqGenUserText", nullptr, 0, id); }
    int ReqUserLoginWithCaptcha(CThostFtdcReqUserLoginWithCaptchaField*, int id) override { return Call("ReqUserLoginWithCaptcha", nullptr, 0, id); }
    int ReqUserLoginWithText(CThostFtdcReqUserLoginWithTextField*, int id) override { return Call("ReqUserLoginWithText", nullptr, 0, id); }
    int ReqUserLoginWithOTP(CThostFtdcReqUserLoginWithOTPField*, int id) override { return Call("ReqUserLoginWithOTP", nullptr, 0, id); }
    // A nonzero queued result makes this send fail from the session's point of view, yet the order
    // is still recorded, so a test can check both what was tried and how the failure was handled.
    int ReqOrderInsert(CThostFtdcInputOrderField* p, int id) override { return Call("ReqOrderInsert", p, p ? sizeof(*p) : 0, id); }
    int ReqParkedOrderInsert(CThostFtdcParkedOrderField*, int id) override { return Call("ReqParkedOrderInsert", nullptr, 0, id); }
    int ReqParkedOrderAction(CThostFtdcParkedOrderActionField*, int id) override { return Call("ReqParkedOrderAction", nullptr, 0, id); }
    // Recorded under its own name and record type, so it must be read with
    // As<CThostFtdcInputOrderActionField>(), not with the type used for an insert.
    int ReqOrderAction(CThostFtdcInputOrderActionField* p, int id) override { return Call("ReqOrderAction", p, p ? sizeof(*p) : 0, id); }
    int ReqQryMaxOrderVolume(CThostFtdcQryMaxOrderVolumeField* p, int id) override { return Call("ReqQryMaxOrderVolume", p, p ? sizeof(*p) : 0, id); }
    int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, int id) override { return Call("ReqSettlementInfoConfirm", p, p ? sizeof(*p) : 0, id); }
    int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField*, int id) override { return Call("ReqRemoveParkedOrder", nullptr, 0, id); }
    int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField*, int id) override { return Call("ReqRemoveParkedOrderAction", nullptr, 0, id); }
    int ReqExecOrderInsert(CThostFtdcInputExecOrderField* p, int id) override { return Call("ReqExecOrderInsert", p, p ? sizeof(*p) : 0, id); }
    int ReqExecOrderAction(CThostFtdcInputExecOrderActionField* p, int id) override { return Call("ReqExecOrderAction", p, p ? sizeof(*p) : 0, id); }
    int ReqForQuoteInsert(CThostFtdcInputForQuoteField* p, int id) override { return Call("ReqForQuoteInsert", p, p ? sizeof(*p) : 0, id); }
    // The quote, batch and combination requests keep no content, while the option self-close pair
    // below does.
    int ReqQuoteInsert(CThostFtdcInputQuoteField*, int id) override { return Call("ReqQuoteInsert", nullptr, 0, id); }
    int ReqQuoteAction(CThostFtdcInputQuoteActionField*, int id) override { return Call("ReqQuoteAction", nullptr, 0, id); }
    int ReqBatchOrderAction(CThostFtdcInputBatchOrderActionField*, int id) override { return Call("ReqBatchOrderAction", nullptr, 0, id); }
    int ReqOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* p, int id) override { return Call("ReqOptionSelfCloseInsert", p, p ? sizeof(*p) : 0, id); }
    int ReqOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* p, int id) override { return Call("ReqOptionSelfCloseAction", p, p ? sizeof(*p) : 0, id); }
    int ReqCombActionInsert(CThostFtdcInputCombActionField*, int id) override { return Call("ReqCombActionInsert", nullptr, 0, id); }
    // The queries share the one result queue with the orders. A query that the session sends by
    // itself in the background also takes the next result, so queue results only once it is clear
    // which request comes next.
    int ReqQryOrder(CThostFtdcQryOrderField* p, int id) override { return Call("ReqQryOrder", p, p ? sizeof(*p) : 0, id); }
    int ReqQryTrade(CThostFtdcQryTradeField* p, int id) override { return Call("ReqQryTrade", p, p ? sizeof(*p) : 0, id); }
    int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* p, int id) override { return Call("ReqQryInvestorPosition", p, p ? sizeof(*p) : 0, id); }
    int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* p, int id) override { return Call("ReqQryTradingAccount", p, p ? sizeof(*p) : 0, id); }
    int ReqQryInvestor(CThostFtdcQryInvestorField* p, int id) override { return Call("ReqQryInvestor", p, p ? sizeof(*p) : 0, id); }
    int ReqQryTradingCode(CThostFtdcQryTradingCodeField* p, int id) override { return Call("ReqQryTradingCode", p, p ? sizeof(*p) : 0, id); }
    int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* p, int id) override { return Call("ReqQryInstrumentMarginRate", p, p ? sizeof(*p) : 0, id); }
    int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* p, int id) override { return Call("ReqQryInstrumentCommissionRate", p, p ? sizeof(*p) : 0, id); }
    int ReqQryExchange(CThostFtdcQryExchangeField* p, int id) override { return Call("ReqQryExchange", p, p ? sizeof(*p) : 0, id); }
    int ReqQryProduct(CThostFtdcQryProductField* p, int id) override { return Call("ReqQryProduct", p, p ? sizeof(*p) : 0, id); }
    int ReqQryInstrument(CThostFtdcQryInstrumentField* p, int id) override { return Call("ReqQryInstrument", p, p ? sizeof(*p) : 0, id); }
    int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* p, int id) override { return Call("ReqQryDepthMarketData", p, p ? sizeof(*p) : 0, id); }
    // Content is dropped for this query although its neighbours keep theirs, so look at the
    // override before relying on As for a query.
    int ReqQryTraderOffer(CThostFtdcQryTraderOfferField*, int id) override { return Call("ReqQryTraderOffer", nullptr, 0, id); }
    int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* p, int id) override { return Call("ReqQrySettlementInfo", p, p ? sizeof(*p) : 0, id); }
    int ReqQryTransferBank(CThostFtdcQryTransferBankField*, int id) override { return Call("ReqQryTransferBank", nullptr, 0, id); }
    int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField* p, int id) override { return Call("ReqQryInvestorPositionDetail", p, p ? sizeof(*p) : 0, id); }
    int ReqQryNotice(CThostFtdcQryNoticeField* p, int id) override { return Call("ReqQryNotice", p, p ? sizeof(*p) : 0, id); }
    int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* p, int id) override { return Call("ReqQrySettlementInfoConfirm", p, p ? sizeof(*p) : 0, id); }
    // From here to ReqQryInstrumentOrderCommRate a test can check that the query was sent and with
    // which id, but not what it asked for.
    int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField*, int id) override { return Call("ReqQryInvestorPositionCombineDetail", nullptr, 0, id); }
    int ReqQryCFMMCTradingAccountKey(CThostFtdcQryCFMMCTradingAccountKeyField*, int id) override { return Call("ReqQryCFMMCTradingAccountKey", nullptr, 0, id); }
    int ReqQryEWarrantOffset(CThostFtdcQryEWarrantOffsetField*, int id) override { return Call("ReqQryEWarrantOffset", nullptr, 0, id); }
    int ReqQryInvestorProductGroupMargin(CThostFtdcQryInvestorProductGroupMarginField*, int id) override { return Call("ReqQryInvestorProductGroupMargin", nullptr, 0, id); }
    int ReqQryExchangeMarginRate(CThostFtdcQryExchangeMarginRateField*, int id) override { return Call("ReqQryExchangeMarginRate", nullptr, 0, id); }
    int ReqQryExchangeMarginRateAdjust(CThostFtdcQryExchangeMarginRateAdjustField*, int id) override { return Call("ReqQryExchangeMarginRateAdjust", nullptr, 0, id); }
    int ReqQryExchangeRate(CThostFtdcQryExchangeRateField*, int id) override { return Call("ReqQryExchangeRate", nullptr, 0, id); }
    int ReqQrySecAgentACIDMap(CThostFtdcQrySecAgentACIDMapField*, int id) override { return Call("ReqQrySecAgentACIDMap", nullptr, 0, id); }
    int ReqQryProductExchRate(CThostFtdcQryProductExchRateField*, int id) override { return Call("ReqQryProductExchRate", nullptr, 0, id); }
    int ReqQryProductGroup(CThostFtdcQryProductGroupField*, int id) override { return Call("ReqQryProductGroup", nullptr, 0, id); }
    int ReqQryMMInstrumentCommissionRate(CThostFtdcQryMMInstrumentCommissionRateField*, int id) override { return Call("ReqQryMMInstrumentCommissionRate", nullptr, 0, id); }
    int ReqQryMMOptionInstrCommRate(CThostFtdcQryMMOptionInstrCommRateField*, int id) override { return Call("ReqQryMMOptionInstrCommRate", nullptr, 0, id); }
    int ReqQryInstrumentOrderCommRate(CThostFtdcQryInstrumentOrderCommRateField*, int id) override { return Call("ReqQryInstrumentOrderCommRate", nullptr, 0, id); }
    // Takes the same record type as ReqQryTradingAccount, so the bytes can't tell the two apart;
    // only the recorded name does.
    int ReqQrySecAgentTradingAccount(CThostFtdcQryTradingAccountField* p, int id) override { return Call("ReqQrySecAgentTradingAccount", p, p ? sizeof(*p) : 0, id); }
    int ReqQrySecAgentCheckMode(CThostFtdcQrySecAgentCheckModeField*, int id) override { return Call("ReqQrySecAgentCheckMode", nullptr, 0, id); }
    int ReqQrySecAgentTradeInfo(CThostFtdcQrySecAgentTradeInfoField*, int id) override { return Call("ReqQrySecAgentTradeInfo", nullptr, 0, id); }
    int ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField*, int id) override { return Call("ReqQryOptionInstrTradeCost", nullptr, 0, id); }
    int ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField*, int id) override { return Call("ReqQryOptionInstrCommRate", nullptr, 0, id); }
    int ReqQryExecOrder(CThostFtdcQryExecOrderField*, int id) override { return Call("ReqQryExecOrder", nullptr, 0, id); }
    int ReqQryForQuote(CThostFtdcQryForQuoteField*, int id) override { return Call("ReqQryForQuote", nullptr, 0, id); }
    int ReqQryQuote(CThostFtdcQryQuoteField*, int id) override { return Call("ReqQryQuote", nullptr, 0, id); }
    // Kept in full, unlike the exec order, for-quote and quote queries just above it.
    int ReqQryOptionSelfClose(CThostFtdcQryOptionSelfCloseField* p, int id) override { return Call("ReqQryOptionSelfClose", p, p ? sizeof(*p) : 0, id); }
    int ReqQryInvestUnit(CThostFtdcQryInvestUnitField*, int id) override { return Call("ReqQryInvestUnit", nullptr, 0, id); }
    int ReqQryCombInstrumentGuard(CThostFtdcQryCombInstrumentGuardField*, int id) override { return Call("ReqQryCombInstrumentGuard", nullptr, 0, id); }
    int ReqQryCombAction(CThostFtdcQryCombActionField*, int id) override { return Call("ReqQryCombAction", nullptr, 0, id); }
    int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* p, int id) override { return Call("ReqQryTransferSerial", p, p ? sizeof(*p) : 0, id); }
    int ReqQryAccountregister(CThostFtdcQryAccountregisterField* p, int id) override { return Call("ReqQryAccountregister", p, p ? sizeof(*p) : 0, id); }
    int ReqQryContractBank(CThostFtdcQryContractBankField* p, int id) override { return Call("ReqQryContractBank", p, p ? sizeof(*p) : 0, id); }
    int ReqQryParkedOrder(CThostFtdcQryParkedOrderField*, int id) override { return Call("ReqQryParkedOrder", nullptr, 0, id); }
    int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField*, int id) override { return Call("ReqQryParkedOrderAction", nullptr, 0, id); }
    int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* p, int id) override { return Call("ReqQryTradingNotice", p, p ? sizeof(*p) : 0, id); }
    int ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField*, int id) override { return Call("ReqQryBrokerTradingParams", nullptr, 0, id); }
    int ReqQryBrokerTradingAlgos(CThostFtdcQryBrokerTradingAlgosField*, int id) override { return Call("ReqQryBrokerTradingAlgos", nullptr, 0, id); }
    // This name and ReqQueryBankAccountMoneyByFuture begin with ReqQuery and not ReqQry.
    // Calls(name) compares whole names, so the spelling matters.
    int ReqQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* p, int id) override { return Call("ReqQueryCFMMCTradingAccountToken", p, p ? sizeof(*p) : 0, id); }
    // Both transfer directions use CThostFtdcReqTransferField, so a test must check the name to
    // know which way the money was to go.
    int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* p, int id) override { return Call("ReqFromBankToFutureByFuture", p, p ? sizeof(*p) : 0, id); }
    int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* p, int id) override { return Call("ReqFromFutureToBankByFuture", p, p ? sizeof(*p) : 0, id); }
    int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, int id) override { return Call("ReqQueryBankAccountMoneyByFuture", p, p ? sizeof(*p) : 0, id); }
    // From here to the last query only name and id are kept. To let a test inspect one of them,
    // name its parameter and pass it with its size as ReqQryOrder does; Call needs no change.
    int ReqQryClassifiedInstrument(CThostFtdcQryClassifiedInstrumentField*, int id) override { return Call("ReqQryClassifiedInstrument", nullptr, 0, id); }
    int ReqQryCombPromotionParam(CThostFtdcQryCombPromotionParamField*, int id) override { return Call("ReqQryCombPromotionParam", nullptr, 0, id); }
    int ReqQryRiskSettleInvstPosition(CThostFtdcQryRiskSettleInvstPositionField*, int id) override { return Call("ReqQryRiskSettleInvstPosition", nullptr, 0, id); }
    int ReqQryRiskSettleProductStatus(CThostFtdcQryRiskSettleProductStatusField*, int id) override { return Call("ReqQryRiskSettleProductStatus", nullptr, 0, id); }
    int ReqQrySPBMFutureParameter(CThostFtdcQrySPBMFutureParameterField*, int id) override { return Call("ReqQrySPBMFutureParameter", nullptr, 0, id); }
    int ReqQrySPBMOptionParameter(CThostFtdcQrySPBMOptionParameterField*, int id) override { return Call("ReqQrySPBMOptionParameter", nullptr, 0, id); }
    int ReqQrySPBMIntraParameter(CThostFtdcQrySPBMIntraParameterField*, int id) override { return Call("ReqQrySPBMIntraParameter", nullptr, 0, id); }
    int ReqQrySPBMInterParameter(CThostFtdcQrySPBMInterParameterField*, int id) override { return Call("ReqQrySPBMInterParameter", nullptr, 0, id); }
    int ReqQrySPBMPortfDefinition(CThostFtdcQrySPBMPortfDefinitionField*, int id) override { return Call("ReqQrySPBMPortfDefinition", nullptr, 0, id); }
    int ReqQrySPBMInvestorPortfDef(CThostFtdcQrySPBMInvestorPortfDefField*, int id) override { return Call("ReqQrySPBMInvestorPortfDef", nullptr, 0, id); }
    int ReqQryInvestorPortfMarginRatio(CThostFtdcQryInvestorPortfMarginRatioField*, int id) override { return Call("ReqQryInvestorPortfMarginRatio", nullptr, 0, id); }
    int ReqQryInvestorProdSPBMDetail(CThostFtdcQryInvestorProdSPBMDetailField*, int id) override { return Call("ReqQryInvestorProdSPBMDetail", nullptr, 0, id); }
    int ReqQryInvestorCommoditySPMMMargin(CThostFtdcQryInvestorCommoditySPMMMarginField*, int id) override { return Call("ReqQryInvestorCommoditySPMMMargin", nullptr, 0, id); }
    int ReqQryInvestorCommodityGroupSPMMMargin(CThostFtdcQryInvestorCommodityGroupSPMMMarginField*, int id) override { return Call("ReqQryInvestorCommodityGroupSPMMMargin", nullptr, 0, id); }
    int ReqQrySPMMInstParam(CThostFtdcQrySPMMInstParamField*, int id) override { return Call("ReqQrySPMMInstParam", nullptr, 0, id); }
    int ReqQrySPMMProductParam(CThostFtdcQrySPMMProductParamField*, int id) override { return Call("ReqQrySPMMProductParam", nullptr, 0, id); }
    int ReqQrySPBMAddOnInterParameter(CThostFtdcQrySPBMAddOnInterParameterField*, int id) override { return Call("ReqQrySPBMAddOnInterParameter", nullptr, 0, id); }
    int ReqQryRCAMSCombProductInfo(CThostFtdcQryRCAMSCombProductInfoField*, int id) override { return Call("ReqQryRCAMSCombProductInfo", nullptr, 0, id); }
    int ReqQryRCAMSInstrParameter(CThostFtdcQryRCAMSInstrParameterField*, int id) override { return Call("ReqQryRCAMSInstrParameter", nullptr, 0, id); }
    int ReqQryRCAMSIntraParameter(CThostFtdcQryRCAMSIntraParameterField*, int id) override { return Call("ReqQryRCAMSIntraParameter", nullptr, 0, id); }
    int ReqQryRCAMSInterParameter(CThostFtdcQryRCAMSInterParameterField*, int id) override { return Call("ReqQryRCAMSInterParameter", nullptr, 0, id); }
    int ReqQryRCAMSShortOptAdjustParam(CThostFtdcQryRCAMSShortOptAdjustParamField*, int id) override { return Call("ReqQryRCAMSShortOptAdjustParam", nullptr, 0, id); }
    int ReqQryRCAMSInvestorCombPosition(CThostFtdcQryRCAMSInvestorCombPositionField*, int id) override { return Call("ReqQryRCAMSInvestorCombPosition", nullptr, 0, id); }
    int ReqQryInvestorProdRCAMSMargin(CThostFtdcQryInvestorProdRCAMSMarginField*, int id) override { return Call("ReqQryInvestorProdRCAMSMargin", nullptr, 0, id); }
    int ReqQryRULEInstrParameter(CThostFtdcQryRULEInstrParameterField*, int id) override { return Call("ReqQryRULEInstrParameter", nullptr, 0, id); }
    int ReqQryRULEIntraParameter(CThostFtdcQryRULEIntraParameterField*, int id) override { return Call("ReqQryRULEIntraParameter", nullptr, 0, id); }
    int ReqQryRULEInterParameter(CThostFtdcQryRULEInterParameterField*, int id) override { return Call("ReqQryRULEInterParameter", nullptr, 0, id); }
    int ReqQryInvestorProdRULEMargin(CThostFtdcQryInvestorProdRULEMarginField*, int id) override { return Call("ReqQryInvestorProdRULEMargin", nullptr, 0, id); }

private:
    // The single point where a request is recorded and answered. Recording and taking the result
    // happen under one lock, so with several sending threads the order of m_calls is also the
    // order in which results were handed out.
    int Call(const char* name, const void* p, size_t size, int id) {
        std::lock_guard<std::mutex> lock(m_lock);
        FakeCall c;
        c.name = name;
        c.requestId = id;
        // Copies the bytes while the caller's record is still alive, as it may be gone once the
        // request returns. With a null p the record simply stays empty.
        if (p) c.record.assign((const unsigned char*)p, (const unsigned char*)p + size);
        m_calls.push_back(std::move(c));
        // The request is already recorded at this point, so the result has no influence on what
        // Calls() shows. An empty queue means success, which lets most tests queue nothing.
        if (m_results.empty()) return 0;
        const int r = m_results.front();
        m_results.pop_front();
        return r;
    }

    // Guards m_calls and m_results. It isn't recursive, so a method holding it must not call
    // Calls() or Call().
    std::mutex m_lock;
    std::vector<FakeCall> m_calls;
    std::deque<int> m_results;
};
