// Our thosttraderapi_se: the CTP trader API over the frames of ctp/CtpWire.h to a simulated
// front (lirano-broker). Each API object runs one thread that connects, reconnects, reads the
// front's frames and calls the program's callbacks, as the broker's own library does (a thread
// a released object leaves is kept for the next one: ctp/WorkerThreads.h). A request call on
// any thread sends its frame itself when nothing waits before it, and leaves what the socket
// does not take to that thread. No part of the program's platform is used here, so that a
// broker's genuine library can take this one's place.
#include <sys/eventfd.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ctp/CtpWire.h"
#include "ctp/CtpWireLists.h"
#include "ctp/FrontAddress.h"
#include "ctp/LinkSocket.h"
#include "ctp/ThostFtdcTraderApi.h"
#include "ctp/WorkerThreads.h"

namespace {

using ctpwire::FrontAddress;

// This limit serves three steps: opening a link, sending the hello, and a name server's whole
// exchange. The exchange gets a fresh limit once its link is open, so one attempt through a name
// server can spend the limit several times over.
constexpr int kConnectTimeoutMs = 3000;
// Counted from when the hello has been sent, not from when the connection began. It is looked at
// once per pass of Serve's loop, so an otherwise silent link can outlast it by up to about one
// kTickMs.
constexpr int kWelcomeTimeoutMs = 5000;
constexpr int kReconnectMs = 1000;  // the pause after a failed attempt or a lost link
constexpr int kTickMs = 200;        // how often an idle link looks at its heartbeats
constexpr int kFlowSaveMs = 250;    // the least time between two writes of the flow files

// OnFrontDisconnected reasons, as the interface defines them.
constexpr int kReadFailed = 0x1001;
// Reported when sending waiting bytes fails with anything but a full or interrupted socket. A
// request call that hits such a failure still returns 0, and the thread meets the error on its own
// next send.
constexpr int kWriteFailed = 0x1002;
constexpr int kHeartbeatTimeout = 0x2001;
// Covers both bytes the reader cannot accept as a frame and a well-formed frame that HandleFrame
// refuses because it came out of turn.
constexpr int kBadFrame = 0x2003;

const char kApiVersion[] = "v6.7.2_Lirano_stand-in";

// Formats into a fixed buffer, so a message longer than 511 bytes is cut, not overrun. The line
// goes out in a single fprintf call, which keeps lines from several threads whole.
void Trace(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fprintf(stderr, "thosttraderapi_se: %s\n", text);
}

// A flow folder as the program names it; backslashes (outside double-byte characters) become
// slashes. The flow files' names are appended to it as they are.
std::string FlowFolder(const char* path) {
    // A null path gives an empty string. No slash is added at the end: "flow\" becomes "flow/" and
    // yields "flow/Private.con", while "flow" yields "flowPrivate.con".
    std::string out;
    for (size_t i = 0; path && path[i]; ++i) {
        const unsigned char c = (unsigned char)path[i];
        // In double-byte encodings such as GBK the second byte can have the value of a backslash.
        // A lead byte therefore takes its successor with it unchanged; replacing that byte would
        // damage the folder's name. A lead byte at the very end has no successor and is copied by
        // the ordinary path below.
        if (c >= 0x81 && c <= 0xFE && path[i + 1]) {
            out += path[i];
            out += path[++i];
            continue;
        }
        out += c == '\\' ? '/' : path[i];
    }
    return out;
}

// Where a flow stopped: its trading day, the last sequence number delivered and the front's
// generation of its flows.
struct FlowPosition {
    // An empty day means that no place is known. It differs from the day a front's welcome
    // carries, so OnWelcome then starts the flow at sequence 0.
    char day[9] {};
    uint32_t sequence { 0 };
    uint32_t generation { 0 };
};

// Reads up to nine characters and stops at the first that is not a digit, so a shorter terminated
// text is refused before anything past its end is read. Only the form is checked: a month of 99
// would pass.
bool ValidDay(const char* day) {
    for (int i = 0; i < 8; ++i) {
        if (day[i] < '0' || day[i] > '9') return false;
    }
    return day[8] == 0;
}

// A flow file holds one line: "yyyymmdd sequence generation".
FlowPosition ReadFlow(const std::string& path) {
    // A missing, short or malformed file gives back this empty position. That is no error: the
    // next welcome simply starts the flow from 0.
    FlowPosition flow;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return flow;
    char day[16] = {};
    unsigned long sequence = 0, generation = 0;
    // The width 15 leaves room for the terminator in day[16]. The numbers are read as unsigned
    // long, which has 64 bits on 64-bit Linux, and are held against the 32-bit limit before the
    // casts below, so that a value too large is refused and not silently wrapped to a small
    // sequence.
    if (std::fscanf(f, "%15s %lu %lu", day, &sequence, &generation) == 3 && std::strlen(day) == 8 && ValidDay(day)
        && sequence <= 0xFFFFFFFFul && generation <= 0xFFFFFFFFul) {
        ctpwire::SetText(flow.day, day);
        flow.sequence = (uint32_t)sequence;
        flow.generation = (uint32_t)generation;
    }
    std::fclose(f);
    return flow;
}

// Writes beside the target and then renames over it. Rename replaces the name in one step, so a
// reader finds either the old text or the new one, and a failed write leaves the previous file as
// it was.
void WriteText(const std::string& path, const std::string& text) {
    const std::string temp = path + ".new";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) {
        Trace("cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return;
    }
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    // The order of the tests matters: fclose comes first so that the file is closed even when
    // fputs failed, and because buffered text may meet a full disk only there. The rename happens
    // only when both went well.
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0)
        Trace("cannot write %s: %s", path.c_str(), std::strerror(errno));
}

// Produces the form that ReadFlow parses; the two must change together. Sequence 120 of generation
// 3 gives the day followed by " 120 3".
std::string FlowLine(const FlowPosition& flow) {
    return ctpwire::Text(flow.day) + " " + std::to_string(flow.sequence) + " " + std::to_string(flow.generation) + "\n";
}

// The three files are replaced one by one, not as a unit. That is tolerable because each flow's
// line carries its own day and generation, which OnWelcome checks separately for each flow. The
// constructor reads back only the first two files.
void WriteFlowFiles(const std::string& folder, const FlowPosition& privateFlow, const FlowPosition& publicFlow) {
    WriteText(folder + "Private.con", FlowLine(privateFlow));
    WriteText(folder + "Public.con", FlowLine(publicFlow));
    WriteText(folder + "TradingDay.con", ctpwire::Text(privateFlow.day) + "\n");
}

}  // namespace

// One object is shared by the program's threads, the API's thread (Run) and the flow writer.
// Callbacks are made on the API's thread, and m_lock is never held during one: a callback may call
// a request, GetTradingDay or Release, each of which takes that non-recursive lock. The order is
// Register and Subscribe calls, Init, then requests once OnFrontConnected has come, and Release
// last, which ends the object's life.
class CLiranoTraderApi final : public CThostFtdcTraderApi {
public:
    explicit CLiranoTraderApi(const char* pszFlowPath);
    // Closes the descriptors only; it stops no thread. Both ways to it, Release and the end of
    // Run, first make sure that the flow writer has ended and that no Join call is still inside
    // the object.
    ~CLiranoTraderApi();

    void Release() override;
    void Init() override;
    int Join() override;
    const char* GetTradingDay() override;
    // Each call adds an address to the list and replaces none, so repeated calls build the
    // rotation that OpenNextLink walks through. Registering the same address twice gives it two
    // turns.
    void RegisterFront(char* pszFrontAddress) override { Register(pszFrontAddress, m_fronts); }
    void RegisterNameServer(char* pszNsAddress) override { Register(pszNsAddress, m_nameServers); }
    void RegisterFensUserInfo(CThostFtdcFensUserInfoField* pFensUserInfo) override;
    void RegisterSpi(CThostFtdcTraderSpi* pSpi) override;
    void SubscribePrivateTopic(THOST_TE_RESUME_TYPE nResumeType) override;
    void SubscribePublicTopic(THOST_TE_RESUME_TYPE nResumeType) override;

    // Requests: those the front takes go out as frames; the others are answered "not supported".
    int ReqAuthenticate(CThostFtdcReqAuthenticateField* p, int id) override { return Request(ctpwire::api::ReqAuthenticate, p, id); }
    // Answered with success on the spot: nothing is sent to the front, the record is not looked
    // at, and no callback follows. The same holds for SubmitUserSystemInfo.
    int RegisterUserSystemInfo(CThostFtdcUserSystemInfoField*) override { return 0; }
    int SubmitUserSystemInfo(CThostFtdcUserSystemInfoField*) override { return 0; }
    int ReqUserLogin(CThostFtdcReqUserLoginField* p, int id) override { return Request(ctpwire::api::ReqUserLogin, p, id); }
    int ReqUserLogout(CThostFtdcUserLogoutField* p, int id) override { return Request(ctpwire::api::ReqUserLogout, p, id); }
    int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, int id) override { return Request(ctpwire::api::ReqUserPasswordUpdate, p, id); }
    int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* p, int id) override { return Request(ctpwire::api::ReqTradingAccountPasswordUpdate, p, id); }
    // Requests of this sort ignore their record, so even a null pointer gets the normal answer.
    // The return value is 0 while a link is up, and the refusal comes later through OnRspError
    // with the same request id.
    int ReqUserAuthMethod(CThostFtdcReqUserAuthMethodField*, int id) override { return Unsupported(id); }
    int ReqGenUserCaptcha(CThostFtdcReqGenUserCaptchaField*, int id) override { return Unsupported(id); }
    int ReqGenUserText(CThostFtdcReqGenUserTextField*, int id) override { return Unsupported(id); }
    int ReqUserLoginWithCaptcha(CThostFtdcReqUserLoginWithCaptchaField*, int id) override { return Unsupported(id); }
    int ReqUserLoginWithText(CThostFtdcReqUserLoginWithTextField*, int id) override { return Unsupported(id); }
    int ReqUserLoginWithOTP(CThostFtdcReqUserLoginWithOTPField*, int id) override { return Unsupported(id); }
    int ReqOrderInsert(CThostFtdcInputOrderField* p, int id) override { return Request(ctpwire::api::ReqOrderInsert, p, id); }
    int ReqParkedOrderInsert(CThostFtdcParkedOrderField*, int id) override { return Unsupported(id); }
    int ReqParkedOrderAction(CThostFtdcParkedOrderActionField*, int id) override { return Unsupported(id); }
    int ReqOrderAction(CThostFtdcInputOrderActionField* p, int id) override { return Request(ctpwire::api::ReqOrderAction, p, id); }
    int ReqQryMaxOrderVolume(CThostFtdcQryMaxOrderVolumeField*, int id) override { return Unsupported(id); }
    int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* p, int id) override { return Request(ctpwire::api::ReqSettlementInfoConfirm, p, id); }
    int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField*, int id) override { return Unsupported(id); }
    int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField*, int id) override { return Unsupported(id); }
    int ReqExecOrderInsert(CThostFtdcInputExecOrderField* p, int id) override { return Request(ctpwire::api::ReqExecOrderInsert, p, id); }
    int ReqExecOrderAction(CThostFtdcInputExecOrderActionField* p, int id) override { return Request(ctpwire::api::ReqExecOrderAction, p, id); }
    int ReqForQuoteInsert(CThostFtdcInputForQuoteField* p, int id) override { return Request(ctpwire::api::ReqForQuoteInsert, p, id); }
    int ReqQuoteInsert(CThostFtdcInputQuoteField*, int id) override { return Unsupported(id); }
    int ReqQuoteAction(CThostFtdcInputQuoteActionField*, int id) override { return Unsupported(id); }
    int ReqBatchOrderAction(CThostFtdcInputBatchOrderActionField*, int id) override { return Unsupported(id); }
    int ReqOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* p, int id) override { return Request(ctpwire::api::ReqOptionSelfCloseInsert, p, id); }
    int ReqOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField* p, int id) override { return Request(ctpwire::api::ReqOptionSelfCloseAction, p, id); }
    int ReqCombActionInsert(CThostFtdcInputCombActionField*, int id) override { return Unsupported(id); }
    int ReqQryOrder(CThostFtdcQryOrderField* p, int id) override { return Request(ctpwire::api::ReqQryOrder, p, id); }
    int ReqQryTrade(CThostFtdcQryTradeField* p, int id) override { return Request(ctpwire::api::ReqQryTrade, p, id); }
    int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* p, int id) override { return Request(ctpwire::api::ReqQryInvestorPosition, p, id); }
    int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* p, int id) override { return Request(ctpwire::api::ReqQryTradingAccount, p, id); }
    int ReqQryInvestor(CThostFtdcQryInvestorField* p, int id) override { return Request(ctpwire::api::ReqQryInvestor, p, id); }
    int ReqQryTradingCode(CThostFtdcQryTradingCodeField* p, int id) override { return Request(ctpwire::api::ReqQryTradingCode, p, id); }
    int ReqQryInstrumentMarginRate(CThostFtdcQryInstrumentMarginRateField* p, int id) override { return Request(ctpwire::api::ReqQryInstrumentMarginRate, p, id); }
    int ReqQryInstrumentCommissionRate(CThostFtdcQryInstrumentCommissionRateField* p, int id) override { return Request(ctpwire::api::ReqQryInstrumentCommissionRate, p, id); }
    int ReqQryExchange(CThostFtdcQryExchangeField* p, int id) override { return Request(ctpwire::api::ReqQryExchange, p, id); }
    int ReqQryProduct(CThostFtdcQryProductField*, int id) override { return Unsupported(id); }
    int ReqQryInstrument(CThostFtdcQryInstrumentField* p, int id) override { return Request(ctpwire::api::ReqQryInstrument, p, id); }
    int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField* p, int id) override { return Request(ctpwire::api::ReqQryDepthMarketData, p, id); }
    int ReqQryTraderOffer(CThostFtdcQryTraderOfferField*, int id) override { return Unsupported(id); }
    int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* p, int id) override { return Request(ctpwire::api::ReqQrySettlementInfo, p, id); }
    int ReqQryTransferBank(CThostFtdcQryTransferBankField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField*, int id) override { return Unsupported(id); }
    int ReqQryNotice(CThostFtdcQryNoticeField* p, int id) override { return Request(ctpwire::api::ReqQryNotice, p, id); }
    int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField* p, int id) override { return Request(ctpwire::api::ReqQrySettlementInfoConfirm, p, id); }
    int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField*, int id) override { return Unsupported(id); }
    int ReqQryCFMMCTradingAccountKey(CThostFtdcQryCFMMCTradingAccountKeyField*, int id) override { return Unsupported(id); }
    int ReqQryEWarrantOffset(CThostFtdcQryEWarrantOffsetField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorProductGroupMargin(CThostFtdcQryInvestorProductGroupMarginField*, int id) override { return Unsupported(id); }
    int ReqQryExchangeMarginRate(CThostFtdcQryExchangeMarginRateField*, int id) override { return Unsupported(id); }
    int ReqQryExchangeMarginRateAdjust(CThostFtdcQryExchangeMarginRateAdjustField*, int id) override { return Unsupported(id); }
    int ReqQryExchangeRate(CThostFtdcQryExchangeRateField*, int id) override { return Unsupported(id); }
    int ReqQrySecAgentACIDMap(CThostFtdcQrySecAgentACIDMapField*, int id) override { return Unsupported(id); }
    int ReqQryProductExchRate(CThostFtdcQryProductExchRateField*, int id) override { return Unsupported(id); }
    int ReqQryProductGroup(CThostFtdcQryProductGroupField*, int id) override { return Unsupported(id); }
    int ReqQryMMInstrumentCommissionRate(CThostFtdcQryMMInstrumentCommissionRateField*, int id) override { return Unsupported(id); }
    int ReqQryMMOptionInstrCommRate(CThostFtdcQryMMOptionInstrCommRateField*, int id) override { return Unsupported(id); }
    int ReqQryInstrumentOrderCommRate(CThostFtdcQryInstrumentOrderCommRateField*, int id) override { return Unsupported(id); }
    int ReqQrySecAgentTradingAccount(CThostFtdcQryTradingAccountField*, int id) override { return Unsupported(id); }
    int ReqQrySecAgentCheckMode(CThostFtdcQrySecAgentCheckModeField*, int id) override { return Unsupported(id); }
    int ReqQrySecAgentTradeInfo(CThostFtdcQrySecAgentTradeInfoField*, int id) override { return Unsupported(id); }
    int ReqQryOptionInstrTradeCost(CThostFtdcQryOptionInstrTradeCostField*, int id) override { return Unsupported(id); }
    int ReqQryOptionInstrCommRate(CThostFtdcQryOptionInstrCommRateField*, int id) override { return Unsupported(id); }
    int ReqQryExecOrder(CThostFtdcQryExecOrderField*, int id) override { return Unsupported(id); }
    int ReqQryForQuote(CThostFtdcQryForQuoteField*, int id) override { return Unsupported(id); }
    int ReqQryQuote(CThostFtdcQryQuoteField*, int id) override { return Unsupported(id); }
    int ReqQryOptionSelfClose(CThostFtdcQryOptionSelfCloseField* p, int id) override { return Request(ctpwire::api::ReqQryOptionSelfClose, p, id); }
    int ReqQryInvestUnit(CThostFtdcQryInvestUnitField*, int id) override { return Unsupported(id); }
    int ReqQryCombInstrumentGuard(CThostFtdcQryCombInstrumentGuardField*, int id) override { return Unsupported(id); }
    int ReqQryCombAction(CThostFtdcQryCombActionField*, int id) override { return Unsupported(id); }
    int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* p, int id) override { return Request(ctpwire::api::ReqQryTransferSerial, p, id); }
    int ReqQryAccountregister(CThostFtdcQryAccountregisterField* p, int id) override { return Request(ctpwire::api::ReqQryAccountregister, p, id); }
    int ReqQryContractBank(CThostFtdcQryContractBankField* p, int id) override { return Request(ctpwire::api::ReqQryContractBank, p, id); }
    int ReqQryParkedOrder(CThostFtdcQryParkedOrderField*, int id) override { return Unsupported(id); }
    int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField*, int id) override { return Unsupported(id); }
    int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField* p, int id) override { return Request(ctpwire::api::ReqQryTradingNotice, p, id); }
    int ReqQryBrokerTradingParams(CThostFtdcQryBrokerTradingParamsField*, int id) override { return Unsupported(id); }
    int ReqQryBrokerTradingAlgos(CThostFtdcQryBrokerTradingAlgosField*, int id) override { return Unsupported(id); }
    int ReqQueryCFMMCTradingAccountToken(CThostFtdcQueryCFMMCTradingAccountTokenField* p, int id) override { return Request(ctpwire::api::ReqQueryCFMMCTradingAccountToken, p, id); }
    int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* p, int id) override { return Request(ctpwire::api::ReqFromBankToFutureByFuture, p, id); }
    int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* p, int id) override { return Request(ctpwire::api::ReqFromFutureToBankByFuture, p, id); }
    int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* p, int id) override { return Request(ctpwire::api::ReqQueryBankAccountMoneyByFuture, p, id); }
    int ReqQryClassifiedInstrument(CThostFtdcQryClassifiedInstrumentField*, int id) override { return Unsupported(id); }
    int ReqQryCombPromotionParam(CThostFtdcQryCombPromotionParamField*, int id) override { return Unsupported(id); }
    int ReqQryRiskSettleInvstPosition(CThostFtdcQryRiskSettleInvstPositionField*, int id) override { return Unsupported(id); }
    int ReqQryRiskSettleProductStatus(CThostFtdcQryRiskSettleProductStatusField*, int id) override { return Unsupported(id); }
    int ReqQrySPBMFutureParameter(CThostFtdcQrySPBMFutureParameterField*, int id) override { return Unsupported(id); }
    int ReqQrySPBMOptionParameter(CThostFtdcQrySPBMOptionParameterField*, int id) override { return Unsupported(id); }
    int ReqQrySPBMIntraParameter(CThostFtdcQrySPBMIntraParameterField*, int id) override { return Unsupported(id); }
    int ReqQrySPBMInterParameter(CThostFtdcQrySPBMInterParameterField*, int id) override { return Unsupported(id); }
    int ReqQrySPBMPortfDefinition(CThostFtdcQrySPBMPortfDefinitionField*, int id) override { return Unsupported(id); }
    int ReqQrySPBMInvestorPortfDef(CThostFtdcQrySPBMInvestorPortfDefField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorPortfMarginRatio(CThostFtdcQryInvestorPortfMarginRatioField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorProdSPBMDetail(CThostFtdcQryInvestorProdSPBMDetailField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorCommoditySPMMMargin(CThostFtdcQryInvestorCommoditySPMMMarginField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorCommodityGroupSPMMMargin(CThostFtdcQryInvestorCommodityGroupSPMMMarginField*, int id) override { return Unsupported(id); }
    int ReqQrySPMMInstParam(CThostFtdcQrySPMMInstParamField*, int id) override { return Unsupported(id); }
    int ReqQrySPMMProductParam(CThostFtdcQrySPMMProductParamField*, int id) override { return Unsupported(id); }
    int ReqQrySPBMAddOnInterParameter(CThostFtdcQrySPBMAddOnInterParameterField*, int id) override { return Unsupported(id); }
    int ReqQryRCAMSCombProductInfo(CThostFtdcQryRCAMSCombProductInfoField*, int id) override { return Unsupported(id); }
    int ReqQryRCAMSInstrParameter(CThostFtdcQryRCAMSInstrParameterField*, int id) override { return Unsupported(id); }
    int ReqQryRCAMSIntraParameter(CThostFtdcQryRCAMSIntraParameterField*, int id) override { return Unsupported(id); }
    int ReqQryRCAMSInterParameter(CThostFtdcQryRCAMSInterParameterField*, int id) override { return Unsupported(id); }
    int ReqQryRCAMSShortOptAdjustParam(CThostFtdcQryRCAMSShortOptAdjustParamField*, int id) override { return Unsupported(id); }
    int ReqQryRCAMSInvestorCombPosition(CThostFtdcQryRCAMSInvestorCombPositionField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorProdRCAMSMargin(CThostFtdcQryInvestorProdRCAMSMarginField*, int id) override { return Unsupported(id); }
    int ReqQryRULEInstrParameter(CThostFtdcQryRULEInstrParameterField*, int id) override { return Unsupported(id); }
    int ReqQryRULEIntraParameter(CThostFtdcQryRULEIntraParameterField*, int id) override { return Unsupported(id); }
    int ReqQryRULEInterParameter(CThostFtdcQryRULEInterParameterField*, int id) override { return Unsupported(id); }
    int ReqQryInvestorProdRULEMargin(CThostFtdcQryInvestorProdRULEMarginField*, int id) override { return Unsupported(id); }

private:
    // The record's type sets how many bytes go into the frame, so R must be the very type that the
    // front expects for the slot. The pairing is made by hand in the request methods above.
    template <class R>
    int Request(int slot, R* pRecord, int nRequestId);
    int Unsupported(int nRequestId);
    void Register(const char* text, std::vector<FrontAddress>& list);
    void Wake();
    bool Stopping();
    // Sends what waits as far as the socket takes it; false when the socket failed. Under m_lock.
    bool SendWaiting();

    // The thread: links one after another until Release.
    void Run();
    int OpenNextLink();
    bool AskNameServer(const FrontAddress& server, FrontAddress& front);
    void Serve(int fd);
    bool SendHello(int fd);
    // The flag `up` belongs to Serve's stack and is set here by the welcome. It is the thread's
    // own view of the link and needs no lock, while m_up is the copy that other threads read under
    // m_lock.
    bool HandleFrame(const ctpwire::Frame& frame, bool& up);
    void OnWelcome(const ctpwire::Frame& frame);
    void OnFlowStart(const ctpwire::Frame& frame);
    void Dispatch(const ctpwire::Frame& frame);
    void DeliverLocal();
    void PublishFlows();
    void WriteFlowsLater();
    void StopFlowWriter();
    void Pause(int ms);

    template <class R>
    void Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(R*, CThostFtdcRspInfoField*, int, bool), const ctpwire::Frame& f);
    template <class R>
    void Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(R*), const ctpwire::Frame& f);
    template <class R>
    void Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(R*, CThostFtdcRspInfoField*), const ctpwire::Frame& f);
    void Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(CThostFtdcRspInfoField*, int, bool), const ctpwire::Frame& f);

    // Constant after construction, which is why the API's thread and the flow writer can both read
    // it without a lock.
    const std::string m_flowFolder;
    int m_wakeFd { -1 };  // bytes waiting to be sent and local answers for the thread
    int m_stopFd { -1 };  // set once by Release

    // Guards everything below that both the thread and the program's threads touch.
    std::mutex m_lock;
    // Signals two different conditions, m_finished turning true and m_joiners falling to 0.
    // Waiters for either may be asleep at once, hence notify_all wherever it is signalled.
    std::condition_variable m_changed;
    std::vector<FrontAddress> m_fronts, m_nameServers;
    CThostFtdcFensUserInfoField m_fensUser {};
    bool m_hasFensUser { false };
    // Read afresh under the lock before each callback or batch of local answers, so a change made
    // by RegisterSpi takes effect from the next one. The object does not own it; the program must
    // keep it alive while callbacks can still come.
    CThostFtdcTraderSpi* m_pSpi { nullptr };
    THOST_TE_RESUME_TYPE m_privateMode { THOST_TERT_NONE };  // not subscribed until asked
    THOST_TE_RESUME_TYPE m_publicMode { THOST_TERT_NONE };
    // True from the welcome until the link ends. While it is false, requests return -1 and nothing
    // is queued, so no request is carried over from one link to the next.
    bool m_up { false };
    // The link's socket while the thread serves it. A request goes out on the caller's thread
    // when nothing waits before it; the thread sends what waits (the rest of a send the socket
    // cut short, a heartbeat), so the bytes leave in order, under the lock.
    int m_linkFd { -1 };
    std::vector<uint8_t> m_out;             // bytes waiting for the socket to take them
    long long m_lastSentMs { 0 };           // when bytes last went out, for the heartbeats
    std::vector<int> m_unsupported;         // request ids owed a "not supported" answer
    // At most one query is open at a time. The flag falls with the last answer to m_queryRequestId
    // or with the end of the link.
    bool m_queryInFlight { false };
    int m_queryRequestId { 0 };
    std::deque<long long> m_querySends;     // milliseconds of the queries of the last second
    // Replaced by each welcome; 0 means no limit.
    uint32_t m_queriesPerSecond { 1 };
    char m_tradingDay[9] {};
    // The life of the object runs m_started, m_stopping, m_finished, and none of them is ever set
    // back. An object therefore serves a single Init and cannot be started again.
    bool m_started { false };
    bool m_stopping { false };
    bool m_finished { false };
    bool m_deleteOnExit { false };
    // Counts the calls inside Join. Deleting the object waits for 0, since a call that is just
    // waking up still needs m_lock and m_changed.
    int m_joiners { 0 };
    ctplink::CWorkerThread m_thread;

    // The thread's own.
    size_t m_nextFront { 0 };
    bool m_flowsStarted { false };  // a login was told where its flows start: later links resume
    uint32_t m_heartbeatSeconds { 10 };
    // Touched only by the constructor and, after Init, by the API's thread, so no lock guards
    // them. The writer sees copies, handed over by PublishFlows under m_flowLock.
    FlowPosition m_private, m_public;
    bool m_flowsChanged { false };  // since they were last handed to the writer

    // The flow files are written by a thread of their own, at most every kFlowSaveMs, so that no
    // return waits for the disk; the places at the end are written when the API's thread ends.
    // m_flowLock is never held together with m_lock.
    std::mutex m_flowLock;
    // Wakes the writer from two waits: the idle one, which ends for new places or for stopping,
    // and the pause between writes, which ends early only for stopping.
    std::condition_variable m_flowWake;
    FlowPosition m_savePrivate, m_savePublic;  // the places to write next
    bool m_saveDue { false };
    bool m_writerIdle { false };  // waiting for places to write, not pacing its writes
    bool m_writerStopping { false };
    ctplink::CWorkerThread m_flowWriter;
};

// The saved places are read here, before any thread exists. Whether they still hold is decided
// later, when the welcome names the front's day and generation.
CLiranoTraderApi::CLiranoTraderApi(const char* pszFlowPath) : m_flowFolder(FlowFolder(pszFlowPath)) {
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_private = ReadFlow(m_flowFolder + "Private.con");
    m_public = ReadFlow(m_flowFolder + "Public.con");
}

CLiranoTraderApi::~CLiranoTraderApi() {
    if (m_wakeFd >= 0) close(m_wakeFd);
    if (m_stopFd >= 0) close(m_stopFd);
}

void CLiranoTraderApi::Register(const char* text, std::vector<FrontAddress>& list) {
    FrontAddress address;
    std::string error;
    // Parsed before the lock is taken, so that only the list itself is touched under it. An
    // address that cannot be parsed is reported and dropped; the caller gets no return value to
    // tell it so.
    if (!ParseFrontAddress(text, address, error)) {
        Trace("ignored the address \"%s\": %s", text ? text : "", error.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    list.push_back(address);
}

void CLiranoTraderApi::RegisterFensUserInfo(CThostFtdcFensUserInfoField* pFensUserInfo) {
    if (!pFensUserInfo) return;
    std::lock_guard<std::mutex> lock(m_lock);
    // The record is copied, so the caller's may go out of scope at once. A second call replaces
    // the first, and the latest one is sent with each later name server query.
    m_fensUser = *pFensUserInfo;
    m_hasFensUser = true;
}

void CLiranoTraderApi::RegisterSpi(CThostFtdcTraderSpi* pSpi) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pSpi = pSpi;
}

void CLiranoTraderApi::SubscribePrivateTopic(THOST_TE_RESUME_TYPE nResumeType) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The mode takes effect with the next hello. A link already greeted keeps what it was told, so
    // the subscription belongs before Init.
    m_privateMode = nResumeType;
}

void CLiranoTraderApi::SubscribePublicTopic(THOST_TE_RESUME_TYPE nResumeType) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_publicMode = nResumeType;
}

void CLiranoTraderApi::Init() {
    std::lock_guard<std::mutex> lock(m_lock);
    // A second Init, or one after Release has begun, does nothing.
    if (m_started || m_stopping) return;
    m_started = true;
    // Assigned under the lock on purpose: Run takes m_lock in Stopping before it opens a link, so
    // no callback, and thus no Release from one, can run before m_thread holds its thread.
    m_thread = ctplink::CWorkerThread([this] { Run(); });
}

// Waits for the API's thread to end, which takes a Release from elsewhere. It must not be called
// from a callback: it would wait for the very thread it blocks. When it returns, the last flow
// places have been written, as Run sets m_finished after that.
int CLiranoTraderApi::Join() {
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_joiners;
    m_changed.wait(lock, [this] { return m_finished; });
    --m_joiners;
    // Release or Run may be waiting for the count to reach 0 before deleting the object.
    m_changed.notify_all();
    return 0;
}

// Has two endings. On another thread it waits for Run to finish and deletes the object itself.
// From a callback it cannot wait for its own thread, so it returns at once and Run deletes the
// object. Either way the pointer must not be used afterwards.
void CLiranoTraderApi::Release() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        if (!m_started) m_finished = true;
    }
    const uint64_t one = 1;
    // The count is never read back, so the descriptor stays readable for good. Every later poll on
    // it returns at once, which ends a wait in Pause or Serve wherever the thread happens to be.
    if (write(m_stopFd, &one, sizeof(one)) < 0) Trace("cannot signal the thread to stop");
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            // Released from a callback: the thread ends the object once the callback returns.
            std::lock_guard<std::mutex> lock(m_lock);
            // Set before this callback returns, so Run, which goes on only after it, is sure to
            // see the flag.
            m_deleteOnExit = true;
            m_thread.detach();
            return;
        }
        m_thread.join();
    }
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Run has already set m_finished and notified; this waits until the Join calls have left.
        // The lock is dropped at the end of the block because the mutex dies with the object.
        m_changed.wait(lock, [this] { return m_joiners == 0; });
    }
    delete this;
}

const char* CLiranoTraderApi::GetTradingDay() {
    // A copy per calling thread: the day changes at each login on the API's thread.
    thread_local char day[9];
    std::lock_guard<std::mutex> lock(m_lock);
    // The returned pointer stays valid as long as the calling thread lives, but the thread's next
    // call overwrites the text. Before the first welcome the day is empty.
    std::memcpy(day, m_tradingDay, sizeof(day));
    return day;
}

bool CLiranoTraderApi::Stopping() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stopping;
}

// An eventfd adds up its writes, and one read takes them all, so several wakes may cost the thread
// a single pass. EAGAIN means that the counter is full; the descriptor is readable then anyway and
// no wake is lost.
void CLiranoTraderApi::Wake() {
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof(one)) < 0 && errno != EAGAIN) Trace("cannot wake the thread");
}

// Returns 0 when the frame was sent or queued, -1 for a null record or no link, -2 while another
// query is open, and -3 when the rate is used up. Zero says nothing of arrival: a frame still
// waiting when the link ends is dropped.
template <class R>
int CLiranoTraderApi::Request(int slot, R* pRecord, int nRequestId) {
    if (!pRecord) return -1;
    const uint16_t kind = ctpwire::RequestKind(slot);
    const bool query = ctpwire::RequestShapeOf(kind).query;
    // Encoded before the lock is taken, so that copying the record does not hold up other callers
    // or the thread.
    std::vector<uint8_t> frame = ctpwire::EncodeFrame(kind, nRequestId, 0, ctpwire::kDialog, 0, nullptr, pRecord, sizeof(R));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_up) return -1;
        if (query) {
            // Tested before the rate, so an open query always gives -2, even when the rate is used
            // up as well. Neither refusal records anything, so a caller that keeps trying does not
            // push its own turn back.
            if (m_queryInFlight) return -2;
            const long long now = ctplink::NowMs();
            while (!m_querySends.empty() && now - m_querySends.front() >= 1000) m_querySends.pop_front();
            // Times older than a second have just been dropped, so the size is the number of
            // queries in the running second. With a limit of 1 and a query noted at 5000 ms, one
            // at 5999 gets -3 and one at 6000 goes out.
            if (m_queriesPerSecond > 0 && m_querySends.size() >= m_queriesPerSecond) return -3;
            m_querySends.push_back(now);
            m_queryInFlight = true;
            m_queryRequestId = nRequestId;
        }
        // Appended even when it could go straight out, so there is a single path and frames cannot
        // overtake each other. If 300 bytes go in and the socket takes 100, the other 200 stay at
        // the front and the thread is woken. A second request then finds bytes waiting, queues
        // behind them and needs no wake, because the thread already watches for room.
        m_out.insert(m_out.end(), frame.begin(), frame.end());
        // Alone in the queue: out now, without waking the thread; what the socket does not
        // take, or its failure, is left to the thread.
        if (m_out.size() > frame.size() || (SendWaiting() && m_out.empty())) return 0;
    }
    Wake();
    return 0;
}

// True does not mean that all is sent: a full socket counts as success and leaves the bytes in
// m_out. Callers who need to know must look at m_out as well.
bool CLiranoTraderApi::SendWaiting() {
    if (m_out.empty()) return true;
    // MSG_DONTWAIT keeps a caller from blocking while it holds m_lock, and MSG_NOSIGNAL turns a
    // closed peer into an error return, where SIGPIPE would end the program.
    const ssize_t sent = send(m_linkFd, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    m_out.erase(m_out.begin(), m_out.begin() + sent);
    m_lastSentMs = ctplink::NowMs();
    return true;
}

int CLiranoTraderApi::Unsupported(int nRequestId) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_up) return -1;
        // Only the id is kept, and the answer comes from DeliverLocal on the API's thread. Calling
        // back from here would run the callback inside the program's own request call.
        m_unsupported.push_back(nRequestId);
    }
    Wake();
    return 0;
}

// A request this library does not carry is answered on the API's thread, as the front would.
void CLiranoTraderApi::DeliverLocal() {
    std::vector<int> ids;
    CThostFtdcTraderSpi* spi;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The swap empties the shared list in one step, so ids added during the callbacks land in
        // the next round, for which their own Wake has already been given.
        ids.swap(m_unsupported);
        spi = m_pSpi;
    }
    for (int id : ids) {
        CThostFtdcRspInfoField info {};
        info.ErrorID = 27;
        ctpwire::SetText(info.ErrorMsg, "CTP:不支持的功能");
        // Each answer is marked as the last one for its request, so the program need not wait for
        // more. Without a registered spi the ids are dropped.
        if (spi) spi->OnRspError(&info, id, true);
    }
}

// The writer starts before the first link and ends after the last one, so each place a link
// reaches has somewhere to go. m_finished is set only once the writer has ended: from then on Join
// returns, and this thread touches the object again only if it must delete it.
void CLiranoTraderApi::Run() {
    m_flowWriter = ctplink::CWorkerThread([this] { WriteFlowsLater(); });
    while (!Stopping()) {
        const int fd = OpenNextLink();
        if (fd >= 0) Serve(fd);
        // Avoids a pause after a stop. After any other end, be it a refused connection or a link
        // that worked for hours, the next attempt waits kReconnectMs.
        if (Stopping()) break;
        Pause(kReconnectMs);
    }
    StopFlowWriter();
    bool deleteSelf;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_finished = true;
        m_changed.notify_all();
        deleteSelf = m_deleteOnExit;
        // Only the self-deleting case waits here. In the other case the thread in Release does
        // this wait after joining this one.
        if (deleteSelf) m_changed.wait(lock, [this] { return m_joiners == 0; });
    }
    if (deleteSelf) delete this;
}

// The deadline is fixed at the start, so wakes in between do not lengthen the pause. Only the stop
// signal cuts it short.
void CLiranoTraderApi::Pause(int ms) {
    const long long deadline = ctplink::NowMs() + ms;
    for (;;) {
        const long long left = deadline - ctplink::NowMs();
        if (left <= 0) return;
        pollfd fds[2] = { { m_stopFd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
        if (poll(fds, 2, (int)left) > 0) {
            if (fds[0].revents) return;
            uint64_t count;
            // A wake left over from the link that ended would keep the descriptor readable and
            // turn this loop into a busy one, so it is read away. Nothing is lost by that: local
            // answers were cleared together with the link.
            if (read(m_wakeFd, &count, sizeof(count)) < 0 && errno != EAGAIN) return;
        }
    }
}

// The next front in turn, or the one the next name server names; -1 when none answers.
int CLiranoTraderApi::OpenNextLink() {
    std::vector<FrontAddress> fronts, servers;
    {
        // The lists are copied because connecting can take seconds, during which the program must
        // still be able to register addresses and call requests.
        std::lock_guard<std::mutex> lock(m_lock);
        fronts = m_fronts;
        servers = m_nameServers;
    }
    FrontAddress front;
    // Any registered name server takes precedence, and the fronts registered directly are then not
    // tried at all. With three fronts and no name server the turns go 0, 1, 2, 0.
    if (!servers.empty()) {
        if (!AskNameServer(servers[m_nextFront++ % servers.size()], front)) return -1;
    } else if (!fronts.empty()) {
        front = fronts[m_nextFront++ % fronts.size()];
    } else {
        return -1;
    }
    std::string error;
    const int fd = ctplink::OpenLink(front, m_stopFd, kConnectTimeoutMs, error);
    if (fd < 0 && !Stopping()) Trace("no link to %s:%d: %s", front.host.c_str(), front.port, error.c_str());
    return fd;
}

// A name server answers the user's registration with the fronts to use; one of them is taken
// in turn, with the proxy of the name server's address.
bool CLiranoTraderApi::AskNameServer(const FrontAddress& server, FrontAddress& front) {
    std::string error;
    const int fd = ctplink::OpenLink(server, m_stopFd, kConnectTimeoutMs, error);
    if (fd < 0) {
        if (!Stopping()) Trace("no link to the name server %s:%d: %s", server.host.c_str(), server.port, error.c_str());
        return false;
    }
    std::vector<uint8_t> query;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        query = m_hasFensUser ? ctpwire::EncodeControl(ctpwire::kNameQuery, &m_fensUser, sizeof(m_fensUser))
                              : ctpwire::EncodeControl(ctpwire::kNameQuery, nullptr, 0);
    }
    // A single deadline covers sending the query and receiving header and body, so a server that
    // trickles its bytes cannot stretch the exchange.
    const long long deadline = ctplink::NowMs() + kConnectTimeoutMs;
    ctpwire::FrameHeader header {};
    std::vector<uint8_t> body;
    // The tests run in order and stop at the first failure. The length is held against kMaxBody
    // before the body is allocated, so a wrong header cannot ask for an arbitrary amount of
    // memory.
    bool ok = ctplink::SendAll(fd, query.data(), query.size(), m_stopFd, deadline)
              && ctplink::ReceiveExact(fd, &header, sizeof(header), m_stopFd, deadline) && header.magic == ctpwire::kMagic
              && header.kind == ctpwire::kNameAnswer && header.bodyLength <= ctpwire::kMaxBody;
    if (ok) {
        body.resize(header.bodyLength);
        ok = ctplink::ReceiveExact(fd, body.data(), body.size(), m_stopFd, deadline) && ctpwire::CheckFrame(header, body.data(), error);
    }
    close(fd);
    if (!ok) {
        if (!Stopping()) Trace("the name server %s:%d gave no usable answer %s", server.host.c_str(), server.port, error.c_str());
        return false;
    }
    uint32_t count = 0;
    std::memcpy(&count, body.data(), 4);
    std::vector<FrontAddress> fronts;
    for (uint32_t i = 0; i < count; ++i) {
        // One byte longer than the field and zeroed, so an address that fills its whole field
        // still ends in a terminator.
        char text[ctpwire::kAddressLength + 1] = {};
        std::memcpy(text, body.data() + 4 + i * ctpwire::kAddressLength, ctpwire::kAddressLength);
        FrontAddress a;
        // An entry that cannot be parsed is skipped and the rest stay usable; the attempt fails
        // only when none is left.
        if (ParseFrontAddress(text, a, error)) fronts.push_back(a);
    }
    if (fronts.empty()) return false;
    // OpenNextLink has already advanced the counter, so with three fronts listed the first attempt
    // takes index 1, the next 2, then 0.
    front = fronts[m_nextFront % fronts.size()];
    // These overwrite whatever the parsed address held: the front is reached through the same
    // proxy as the name server, or without one if the server had none.
    front.proxyKind = server.proxyKind;
    front.proxyHost = server.proxyHost;
    front.proxyPort = server.proxyPort;
    front.proxyUser = server.proxyUser;
    front.proxyPassword = server.proxyPassword;
    return true;
}

// Sent straight on the socket, not through m_out: m_linkFd is not set yet and m_up is false, so no
// other thread can be sending. It tells the front which flows are wanted and where each stopped.
bool CLiranoTraderApi::SendHello(int fd) {
    ctpwire::HelloBody hello {};
    hello.version = ctpwire::kVersion;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // After the first login the flows go on from where they stopped, whatever the start was.
        const auto mode = [this](THOST_TE_RESUME_TYPE m) {
            // An unsubscribed flow stays unsubscribed. Until a flow start has come, the mode asked
            // for is sent as it is, even on a second attempt; after it every hello says resume.
            // Otherwise a restart subscription would replay the whole day at each reconnect.
            return (uint8_t)(m == THOST_TERT_NONE || !m_flowsStarted ? m : THOST_TERT_RESUME);
        };
        hello.privateMode = mode(m_privateMode);
        hello.publicMode = mode(m_publicMode);
    }
    // A flow started again from its beginning is delivered again in full.
    if (hello.privateMode == THOST_TERT_RESTART) m_private.sequence = 0;
    // The position must go back too, not just the request: HandleFrame drops any sequence at or
    // below it, so replayed items 1 to 50 would all be lost against an old position of 50.
    if (hello.publicMode == THOST_TERT_RESTART) m_public.sequence = 0;
    std::memcpy(hello.privateDay, m_private.day, sizeof(hello.privateDay));
    std::memcpy(hello.publicDay, m_public.day, sizeof(hello.publicDay));
    hello.privateSequence = m_private.sequence;
    hello.publicSequence = m_public.sequence;
    // One generation stands for both flows, since OnWelcome gives the two the same value.
    hello.flowGeneration = m_private.generation;
    const std::vector<uint8_t> frame = ctpwire::EncodeControl(ctpwire::kHello, &hello, sizeof(hello));
    return ctplink::SendAll(fd, frame.data(), frame.size(), m_stopFd, ctplink::NowMs() + kConnectTimeoutMs);
}

// Runs one link until it ends; a link that came up reports its end.
void CLiranoTraderApi::Serve(int fd) {
    bool up = false;
    // Stands for the exits that set no reason of their own, such as a failing poll. It reaches the
    // program only if the link had come up.
    int reason = kReadFailed;
    // A link that fails here was never announced, so it ends without a callback and before any
    // shared state is set.
    if (!SendHello(fd)) {
        close(fd);
        return;
    }
    ctpwire::FrameReader reader;
    const long long opened = ctplink::NowMs();
    long long lastReceived = opened;
    bool warned = false;
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set before the first frame is read, so that m_linkFd is valid by the time the welcome
        // sets m_up and lets requests send.
        m_linkFd = fd;
        m_lastSentMs = opened;
    }
    for (;;) {
        // POLLOUT is asked for only while bytes wait. A socket is writable nearly all the time,
        // and asking for it without need would make every poll return at once.
        bool waiting;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            waiting = !m_out.empty();
        }
        pollfd fds[3] = { { fd, (short)(POLLIN | (waiting ? POLLOUT : 0)), 0 }, { m_wakeFd, POLLIN, 0 }, { m_stopFd, POLLIN, 0 } };
        const int n = poll(fds, 3, kTickMs);
        // An interrupted poll leaves the revents at their initial 0, so the pass goes on to the
        // heartbeat checks without reading anything.
        if (n < 0 && errno != EINTR) break;
        if (fds[2].revents) {
            stopped = true;
            break;
        }
        if (fds[1].revents) {
            uint64_t count;
            // Read before the local answers are delivered: a wake that comes during the callbacks
            // leaves the descriptor readable again and brings another pass.
            if (read(m_wakeFd, &count, sizeof(count)) < 0 && errno != EAGAIN) Trace("cannot read the wake-up count");
            DeliverLocal();
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            uint8_t buffer[16384];
            const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                reason = kReadFailed;
                break;
            }
            if (got > 0) {
                // Any bytes count as a sign of life, not only heartbeats. Clearing the flag below
                // allows one new warning in the next silence.
                lastReceived = ctplink::NowMs();
                warned = false;
                reader.Feed(buffer, (size_t)got);
                ctpwire::Frame frame;
                std::string error;
                ctpwire::FrameReader::Result r;
                bool ended = false;
                // One read can bring several frames. They are handled in order, each callback
                // returning before the next frame is taken.
                while ((r = reader.Next(frame, error)) == ctpwire::FrameReader::kFrame) {
                    if (!HandleFrame(frame, up)) {
                        Trace("the front sent frame kind 0x%04x out of turn; the link is closed", frame.header.kind);
                        reason = kBadFrame;
                        ended = true;
                        break;
                    }
                    // The callback just made may have called Release, or another thread may have.
                    // The frames left in this batch are then not delivered.
                    if (Stopping()) {
                        stopped = true;
                        ended = true;
                        break;
                    }
                }
                if (!ended && r == ctpwire::FrameReader::kBad) {
                    Trace("bad frame from the front (%s); the link is closed", error.c_str());
                    reason = kBadFrame;
                    ended = true;
                }
                // Handed over once per read and after the callbacks, not per frame. The saved
                // places therefore never run ahead of what has been dispatched, even when the loop
                // above ended early.
                PublishFlows();
                if (ended) break;
            }
        }
        const long long now = ctplink::NowMs();
        const long long period = 1000LL * m_heartbeatSeconds;
        {
            // What waits goes out as far as the socket takes it: the rest of a request the socket
            // cut short, a heartbeat once nothing has gone out for a period.
            std::lock_guard<std::mutex> lock(m_lock);
            // Only when nothing is queued, because waiting bytes will show the front life by
            // themselves. With a period of 10 s and a request sent at second 4, the beat is due at
            // second 14.
            if (up && m_out.empty() && now - m_lastSentMs >= period) {
                const std::vector<uint8_t> beat = ctpwire::EncodeControl(ctpwire::kHeartbeat, nullptr, 0);
                m_out.insert(m_out.end(), beat.begin(), beat.end());
            }
            if (!SendWaiting()) {
                reason = kWriteFailed;
                break;
            }
        }
        // Before the welcome only the welcome timeout applies. The heartbeat rules below wait
        // until the front has told its period.
        if (!up) {
            if (now - opened > kWelcomeTimeoutMs) break;  // no front speaks on this link
            continue;
        }
        // Silence is measured in the front's period: with 10 s the warning comes after more than
        // 20 s and the link is given up after more than 30 s. The longer limit is tested first, so
        // a pass that finds both exceeded ends the link without a warning.
        if (now - lastReceived > 3 * period) {
            reason = kHeartbeatTimeout;
            break;
        }
        if (!warned && now - lastReceived > 2 * period) {
            warned = true;
            CThostFtdcTraderSpi* spi;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                spi = m_pSpi;
            }
            if (spi) spi->OnHeartBeatWarning((int)((now - lastReceived) / 1000));
        }
    }
    CThostFtdcTraderSpi* spi;
    {
        // No request sends on the socket once it is no longer the link's: its number may be
        // reused as soon as it closes.
        std::lock_guard<std::mutex> lock(m_lock);
        m_linkFd = -1;
        m_up = false;
        // Unsent requests, local answers owed and the open query end with the link; nothing is
        // repeated on the next one. The program learns of it from OnFrontDisconnected.
        m_out.clear();
        m_unsupported.clear();
        m_queryInFlight = false;
        spi = m_pSpi;
    }
    close(fd);
    // Called after the state is cleared, so a request made inside it gets -1. It is left out when
    // the link never came up and when the object is being released.
    if (up && !stopped && spi) spi->OnFrontDisconnected(reason);
}

void CLiranoTraderApi::OnWelcome(const ctpwire::Frame& frame) {
    ctpwire::WelcomeBody welcome;
    std::memcpy(&welcome, frame.body, sizeof(welcome));
    welcome.tradingDay[8] = 0;
    // A period of 0 would make each pass send a heartbeat and take the shortest silence for a
    // timeout, so the default is used for it.
    m_heartbeatSeconds = welcome.heartbeatSeconds > 0 ? welcome.heartbeatSeconds : 10;
    // A new trading day, or flows the front started afresh, start both flows again.
    for (FlowPosition* flow : { &m_private, &m_public }) {
        // Sequences count only within one day and one generation. Without the reset, a flow saved
        // at 500 would swallow the first 500 returns of the new numbering as repeats.
        if (std::strcmp(flow->day, welcome.tradingDay) != 0 || flow->generation != welcome.flowGeneration) {
            std::memcpy(flow->day, welcome.tradingDay, sizeof(flow->day));
            flow->sequence = 0;
            flow->generation = welcome.flowGeneration;
            m_flowsChanged = true;
        }
    }
    CThostFtdcTraderSpi* spi;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::memcpy(m_tradingDay, welcome.tradingDay, sizeof(m_tradingDay));
        m_queriesPerSecond = welcome.queriesPerSecond;
        m_querySends.clear();
        // Set before OnFrontConnected, so that the program can authenticate or log in from inside
        // that callback.
        m_up = true;
        spi = m_pSpi;
    }
    if (spi) spi->OnFrontConnected();
}

// False when the frame has no place on a link from a front.
bool CLiranoTraderApi::HandleFrame(const ctpwire::Frame& frame, bool& up) {
    const ctpwire::FrameHeader& h = frame.header;
    if (h.kind == ctpwire::kWelcome) {
        // A second welcome on the same link would reset its state midway, so it is refused and
        // Serve closes the link.
        if (up) return false;
        up = true;
        OnWelcome(frame);
        return true;
    }
    if (h.kind == ctpwire::kHeartbeat) return true;
    if (h.kind == ctpwire::kFlowStart && up) {
        OnFlowStart(frame);
        return true;
    }
    if (!up || h.kind < ctpwire::kCallbackBase) return false;
    const ctpwire::CallbackShape shape = ctpwire::CallbackShapeOf(h.kind);
    if ((shape.form == ctpwire::CallbackForm::kAnswer || shape.form == ctpwire::CallbackForm::kError) && (h.flags & ctpwire::kLast)) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Done before Dispatch, so the callback for the last answer already finds the query closed
        // and is not refused with -2. With a limit of 1, a query sent at 1000 ms and answered at
        // 1300 lets the next one go at 2300, not at 2000.
        if (m_queryInFlight && h.requestId == m_queryRequestId) {
            m_queryInFlight = false;
            // The front counted the query when it came, some time before this answer: the
            // second is counted from here, so that the next ones never come early for it.
            if (!m_querySends.empty()) m_querySends.back() = ctplink::NowMs();
        }
    }
    if (h.flow == ctpwire::kPrivateFlow || h.flow == ctpwire::kPublicFlow) {
        // A flow item already delivered (a replay that overlaps) is not delivered twice.
        FlowPosition& flow = h.flow == ctpwire::kPrivateFlow ? m_private : m_public;
        // With the position at 7, replayed items 5 to 7 are passed over and 8 is delivered. A
        // repeat is still a valid frame, hence true: the link stays open.
        if (h.sequence <= flow.sequence) return true;
        flow.sequence = h.sequence;
        m_flowsChanged = true;
    }
    if (h.kind == ctpwire::CallbackKind(ctpwire::spi::OnRspUserLogin) && frame.record) {
        CThostFtdcRspUserLoginField login;
        // Copied out of the frame because its bytes need not be aligned for the struct. The day is
        // stored before Dispatch, so GetTradingDay inside OnRspUserLogin already gives the login's
        // day; a text that is not eight digits leaves the welcome's day in place.
        std::memcpy(&login, frame.record, sizeof(login));
        char day[9];
        ctpwire::SetText(day, ctpwire::Text(login.TradingDay).c_str());
        std::lock_guard<std::mutex> lock(m_lock);
        if (ValidDay(day)) std::memcpy(m_tradingDay, day, sizeof(day));
    }
    Dispatch(frame);
    return true;
}

// Where the front's returns to this login follow. A flow taken from now on goes on from there
// after a drop; a place behind what was delivered already changes nothing.
void CLiranoTraderApi::OnFlowStart(const ctpwire::Frame& frame) {
    ctpwire::FlowStartBody start;
    std::memcpy(&start, frame.body, sizeof(start));
    THOST_TE_RESUME_TYPE privateMode, publicMode;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        privateMode = m_privateMode;
        publicMode = m_publicMode;
    }
    const struct {
        THOST_TE_RESUME_TYPE mode;
        uint32_t sequence;
        FlowPosition& flow;
    } flows[] = { { privateMode, start.privateSequence, m_private }, { publicMode, start.publicSequence, m_public } };
    for (const auto& f : flows) {
        // Moves forward only. With the position at 0 and a start of 40 it becomes 40, so a later
        // resume does not bring items from before this login; with the position at 50 it stays at
        // 50.
        if (f.mode == THOST_TERT_NONE || f.sequence <= f.flow.sequence) continue;
        f.flow.sequence = f.sequence;
        m_flowsChanged = true;
    }
    // Never cleared again: from here on SendHello resumes each subscribed flow, whatever mode was
    // asked for.
    m_flowsStarted = true;
}

// Hands the flows' places to the writer when they changed.
void CLiranoTraderApi::PublishFlows() {
    if (!m_flowsChanged) return;
    m_flowsChanged = false;
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_flowLock);
        m_savePrivate = m_private;
        m_savePublic = m_public;
        m_saveDue = true;
        // Newer places simply replace those not yet written, since only the latest matter. A burst
        // of returns thus costs a few writes, not one each.
        wake = m_writerIdle;  // a writer pacing itself takes them when its pause ends
    }
    if (wake) m_flowWake.notify_one();
}

// The writer's thread. After a crash the files may be a moment behind, and a resumed flow
// repeats that moment's returns; a normal end writes the last places (StopFlowWriter).
void CLiranoTraderApi::WriteFlowsLater() {
    std::unique_lock<std::mutex> lock(m_flowLock);
    for (;;) {
        m_writerIdle = true;
        // Places that came during the pause make this condition true already, so the wait returns
        // at once and no wake is needed for them.
        m_flowWake.wait(lock, [this] { return m_saveDue || m_writerStopping; });
        m_writerIdle = false;
        if (m_writerStopping) return;
        // Copied under the lock and written without it, so that PublishFlows on the API's thread
        // never waits for the disk.
        const FlowPosition privateFlow = m_savePrivate, publicFlow = m_savePublic;
        m_saveDue = false;
        lock.unlock();
        WriteFlowFiles(m_flowFolder, privateFlow, publicFlow);
        lock.lock();
        // The predicate looks at stopping alone, so new places do not shorten the pause. At 250 ms
        // a steady stream of returns causes at most about four rounds of writing a second.
        m_flowWake.wait_for(lock, std::chrono::milliseconds(kFlowSaveMs), [this] { return m_writerStopping; });
    }
}

// Ends the writer and writes what it had not written yet, so that a resume after a normal end
// is exact.
void CLiranoTraderApi::StopFlowWriter() {
    PublishFlows();
    {
        std::lock_guard<std::mutex> lock(m_flowLock);
        m_writerStopping = true;
    }
    m_flowWake.notify_one();
    // A write in progress is finished first. After the join this thread alone uses the saved
    // places, which is why they are read below without the lock and why two threads never write
    // the same temporary file.
    if (m_flowWriter.joinable()) m_flowWriter.join();
    if (m_saveDue) WriteFlowFiles(m_flowFolder, m_savePrivate, m_savePublic);
    m_saveDue = false;
}

// For answers, where record and info may each be missing; a missing one reaches the program as a
// null pointer. The pointers lead to local copies that end with the callback, so the program must
// copy what it wants to keep.
template <class R>
void CLiranoTraderApi::Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(R*, CThostFtdcRspInfoField*, int, bool), const ctpwire::Frame& f) {
    R record;
    CThostFtdcRspInfoField info;
    if (f.record) std::memcpy(&record, f.record, sizeof(record));
    if (f.info) std::memcpy(&info, f.info, sizeof(info));
    (spi->*fn)(f.record ? &record : nullptr, f.info ? &info : nullptr, f.header.requestId, (f.header.flags & ctpwire::kLast) != 0);
}

// For returns that carry just a record. There is no test for a missing one here: this form depends
// on the check of the frame against its kind described at Dispatch.
template <class R>
void CLiranoTraderApi::Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(R*), const ctpwire::Frame& f) {
    R record;
    std::memcpy(&record, f.record, sizeof(record));
    (spi->*fn)(&record);
}

template <class R>
void CLiranoTraderApi::Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(R*, CThostFtdcRspInfoField*), const ctpwire::Frame& f) {
    R record;
    CThostFtdcRspInfoField info;
    std::memcpy(&record, f.record, sizeof(record));
    std::memcpy(&info, f.info, sizeof(info));
    (spi->*fn)(&record, &info);
}

// For error answers without a record; the info is taken as present, again on the strength of the
// reader's check.
void CLiranoTraderApi::Invoke(CThostFtdcTraderSpi* spi, void (CThostFtdcTraderSpi::*fn)(CThostFtdcRspInfoField*, int, bool), const ctpwire::Frame& f) {
    CThostFtdcRspInfoField info;
    std::memcpy(&info, f.info, sizeof(info));
    (spi->*fn)(&info, f.header.requestId, (f.header.flags & ctpwire::kLast) != 0);
}

// Calls the callback the frame names; the reader has checked its records against its kind.
void CLiranoTraderApi::Dispatch(const ctpwire::Frame& frame) {
    CThostFtdcTraderSpi* spi;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        spi = m_pSpi;
    }
    // Without a registered spi the frame is dropped here. HandleFrame has by then already advanced
    // the flow's position, so it is not kept for an spi registered later.
    if (!spi) return;
    switch (frame.header.kind) {
// The list macro makes one case for each callback, and the type of the member pointer picks the
// fitting Invoke overload. A new callback needs an entry in the list and, if its parameters have a
// new form, another overload. A kind without a case is ignored and the link goes on.
#define LIRANO_DISPATCH_CASE(name) \
    case ctpwire::CallbackKind(ctpwire::spi::name): Invoke(spi, &CThostFtdcTraderSpi::name, frame); break;
        LIRANO_CTP_CALLBACKS(LIRANO_DISPATCH_CASE)
#undef LIRANO_DISPATCH_CASE
    default: break;
    }
}

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath) {
    // The object belongs to the program until it calls Release, which sees to the deletion; it
    // must not be deleted directly.
    return new CLiranoTraderApi(pszFlowPath ? pszFlowPath : "");
}

const char* CThostFtdcTraderApi::GetApiVersion() { return kApiVersion; }
