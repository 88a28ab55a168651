#pragma once
// The frames between our CTP library and the simulated broker front (lirano-broker). The
// format is ours (see ctp/README.md); what it carries are the interface's own records, byte
// for byte in their published layout, tagged with the place of the call or callback they
// belong to in the interface's tables of virtual functions.
//
// Every frame is a 24-byte header and a body of at most kMaxBody bytes. A reader checks the
// header and that the body has exactly the size its kind and flags call for before anything
// of it is used; a frame that does not fit ends the link.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ctp/ThostFtdcUserApiStruct.h"

namespace ctpwire {

constexpr uint16_t kMagic = 0x5443;        // "CT"
constexpr uint32_t kMaxBody = 64 * 1024;   // the largest record is under 1 KB
constexpr uint32_t kVersion = 1;

// Link frames; requests are 0x100 + the call's slot in CThostFtdcTraderApi, callbacks 0x400 +
// the callback's slot in CThostFtdcTraderSpi.
enum : uint16_t {
    kHello = 1,       // library -> front: first frame of a link
    kWelcome = 2,     // front -> library: the link is up
    kHeartbeat = 3,   // either way while a link is idle
    kNameQuery = 4,   // library -> name server
    kNameAnswer = 5,  // name server -> library: the fronts to use
    kFlowStart = 6,   // front -> library: after a login, where the flows it serves start
};
constexpr uint16_t kRequestBase = 0x100;
constexpr uint16_t kCallbackBase = 0x400;
constexpr uint16_t RequestKind(int slot) { return uint16_t(kRequestBase + slot); }
constexpr uint16_t CallbackKind(int slot) { return uint16_t(kCallbackBase + slot); }

// Header flags.
enum : uint16_t {
    kLast = 0x1,       // bIsLast
    kHasRecord = 0x2,  // the body holds the kind's record (after the response info, if any)
    kHasInfo = 0x4,    // the body starts with a CThostFtdcRspInfoField
};

// The flow a callback belongs to; a flow frame carries its sequence number in the flow.
enum : uint8_t { kDialog = 0, kPrivateFlow = 1, kPublicFlow = 2 };

#pragma pack(push, 1)
struct FrameHeader {
    uint16_t magic;
    uint16_t kind;
    uint32_t bodyLength;
    int32_t requestId;
    uint16_t flags;
    uint8_t flow;
    uint8_t reserved1;
    uint32_t sequence;
    uint32_t reserved2;
};

// kHello: how the library picks up the private and public flows (THOST_TE_RESUME_TYPE) and
// where it stopped in each, by trading day, from its flow files.
struct HelloBody {
    uint32_t version;
    uint8_t privateMode;
    uint8_t publicMode;
    uint16_t reserved;
    char privateDay[9];
    char publicDay[9];
    uint16_t reserved2;
    uint32_t privateSequence;  // last one received
    uint32_t publicSequence;
    uint32_t flowGeneration;   // of the front that sent them (WelcomeBody)
};

// kWelcome: the front's number, trading day, heartbeat period and query limits, and which
// keeping of the flows it serves: a front that started its flows afresh (a simulator that was
// restarted) has another generation, and positions in the old flows mean nothing there.
struct WelcomeBody {
    int32_t frontId;
    char tradingDay[9];
    uint8_t reserved[3];
    uint32_t heartbeatSeconds;
    uint32_t queriesPerSecond;
    uint32_t queriesInFlight;
    uint32_t flowGeneration;
};

// kFlowStart: the sequence number after which each flow's returns to this login follow (the
// front's count so far for "from now on"), sent before the first of them. A library that
// takes the flows from now on resumes from here after a drop, not from the day's beginning.
struct FlowStartBody {
    uint32_t privateSequence;
    uint32_t publicSequence;
};

// kNameAnswer: a count and that many front addresses of kAddressLength bytes.
constexpr int kAddressLength = 64;
constexpr uint32_t kMaxAddresses = 16;
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == 24);
static_assert(sizeof(HelloBody) == 40);
static_assert(sizeof(WelcomeBody) == 32);
static_assert(sizeof(FlowStartBody) == 8);

// The slots of the calls and callbacks the library and the front carry (6.7.2 order).
namespace api {
enum Slot : int {
    ReqAuthenticate = 10, ReqUserLogin = 13, ReqUserLogout = 14, ReqUserPasswordUpdate = 15,
    ReqTradingAccountPasswordUpdate = 16, ReqOrderInsert = 23, ReqOrderAction = 26,
    ReqSettlementInfoConfirm = 28, ReqExecOrderInsert = 31, ReqExecOrderAction = 32,
    ReqForQuoteInsert = 33, ReqOptionSelfCloseInsert = 37, ReqOptionSelfCloseAction = 38,
    ReqQryOrder = 40, ReqQryTrade = 41, ReqQryInvestorPosition = 42, ReqQryTradingAccount = 43,
    ReqQryInvestor = 44, ReqQryTradingCode = 45, ReqQryInstrumentMarginRate = 46,
    ReqQryInstrumentCommissionRate = 47, ReqQryExchange = 48, ReqQryInstrument = 50,
    ReqQryDepthMarketData = 51, ReqQrySettlementInfo = 53, ReqQryNotice = 56,
    ReqQrySettlementInfoConfirm = 57, ReqQryOptionSelfClose = 79, ReqQryTransferSerial = 83,
    ReqQryAccountregister = 84, ReqQryContractBank = 85, ReqQryTradingNotice = 88,
    ReqQueryCFMMCTradingAccountToken = 91, ReqFromBankToFutureByFuture = 92,
    ReqFromFutureToBankByFuture = 93, ReqQueryBankAccountMoneyByFuture = 94,
};
}  // namespace api

namespace spi {
enum Slot : int {
    OnFrontConnected = 0, OnFrontDisconnected = 1, OnHeartBeatWarning = 2,
    OnRspAuthenticate = 3, OnRspUserLogin = 4, OnRspUserLogout = 5, OnRspUserPasswordUpdate = 6,
    OnRspTradingAccountPasswordUpdate = 7, OnRspOrderInsert = 11, OnRspOrderAction = 14,
    OnRspSettlementInfoConfirm = 16, OnRspExecOrderInsert = 19, OnRspExecOrderAction = 20,
    OnRspForQuoteInsert = 21, OnRspOptionSelfCloseInsert = 25, OnRspOptionSelfCloseAction = 26,
    OnRspQryOrder = 28, OnRspQryTrade = 29, OnRspQryInvestorPosition = 30,
    OnRspQryTradingAccount = 31, OnRspQryInvestor = 32, OnRspQryTradingCode = 33,
    OnRspQryInstrumentMarginRate = 34, OnRspQryInstrumentCommissionRate = 35,
    OnRspQryExchange = 36, OnRspQryInstrument = 38, OnRspQryDepthMarketData = 39,
    OnRspQrySettlementInfo = 41, OnRspQryNotice = 44, OnRspQrySettlementInfoConfirm = 45,
    OnRspQryExecOrder = 64, OnRspQryForQuote = 65, OnRspQryOptionSelfClose = 67,
    OnRspQryTransferSerial = 71, OnRspQryAccountregister = 72, OnRspError = 73,
    OnRtnOrder = 74, OnRtnTrade = 75, OnErrRtnOrderInsert = 76, OnErrRtnOrderAction = 77,
    OnRtnInstrumentStatus = 78, OnRtnTradingNotice = 80, OnRtnExecOrder = 82,
    OnErrRtnExecOrderInsert = 83, OnErrRtnExecOrderAction = 84, OnErrRtnForQuoteInsert = 85,
    OnRtnCFMMCTradingAccountToken = 90, OnRtnOptionSelfClose = 92,
    OnErrRtnOptionSelfCloseInsert = 93, OnErrRtnOptionSelfCloseAction = 94,
    OnRspQryContractBank = 97, OnRspQryTradingNotice = 100,
    OnRspQueryCFMMCTradingAccountToken = 103, OnRtnFromBankToFutureByFuture = 108,
    OnRtnFromFutureToBankByFuture = 109, OnRtnQueryBankBalanceByFuture = 112,
    OnErrRtnBankToFutureByFuture = 113, OnErrRtnFutureToBankByFuture = 114,
    OnErrRtnQueryBankBalanceByFuture = 117, OnRspFromBankToFutureByFuture = 120,
    OnRspFromFutureToBankByFuture = 121, OnRspQueryBankAccountMoneyByFuture = 122,
};
}  // namespace spi

// What a request kind carries: the size of its record (0: a kind the front does not take) and
// whether the interface counts it as a query (one in flight, a few a second).
struct RequestShape {
    uint32_t recordSize;
    bool query;
};
RequestShape RequestShapeOf(uint16_t kind);

// How a callback is shaped: an answer (record, info, request id, last), a pushed return
// (record), an error return (record and info) or the bare error answer (info, id, last).
enum class CallbackForm { kNone, kAnswer, kReturn, kErrorReturn, kError };
struct CallbackShape {
    uint32_t recordSize;
    CallbackForm form;
};
CallbackShape CallbackShapeOf(uint16_t kind);

// One frame taken apart; the body views stay valid until the reader is fed again.
struct Frame {
    FrameHeader header {};
    // Views into the reader's buffer, not aligned for the records: copy before use.
    const uint8_t* info { nullptr };
    const uint8_t* record { nullptr };
    uint32_t recordSize { 0 };
    const uint8_t* body { nullptr };
    uint32_t bodyLength { 0 };
};

// Assembles frames from a byte stream.
class FrameReader {
public:
    enum Result { kFrame, kNeedMore, kBad };
    void Feed(const uint8_t* data, size_t length);
    // kFrame with the next frame, kNeedMore, or kBad with the reason (the link must end).
    Result Next(Frame& frame, std::string& error);
    size_t Pending() const { return m_buffer.size() - m_start; }

private:
    std::vector<uint8_t> m_buffer;
    size_t m_start { 0 };
};

// Checks a complete frame's body against its kind and flags; false with the reason.
bool CheckFrame(const FrameHeader& header, const uint8_t* body, std::string& error);

// One frame's bytes. info and record may be null.
std::vector<uint8_t> EncodeFrame(uint16_t kind, int32_t requestId, uint16_t flags, uint8_t flow, uint32_t sequence,
                                 const CThostFtdcRspInfoField* info, const void* record, uint32_t recordSize);
std::vector<uint8_t> EncodeControl(uint16_t kind, const void* body, uint32_t length);

// Copies NUL-terminated text into a fixed field, cut to fit and always terminated.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < N; ++i) field[i] = text[i];
    for (; i < N; ++i) field[i] = 0;
}
// A fixed field as text: up to its first NUL, never past its end.
template <size_t N>
std::string Text(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field, n);
}

}  // namespace ctpwire
