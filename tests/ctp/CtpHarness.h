/*
 * Lets a test drive the trading API like a real program and look at what came back. CtpClient
 * sends a request under a fresh id; the API's thread calls RecordingSpi, which stores each
 * callback as a CtpEvent; the test's thread pumps the loop with WaitFor until the wanted event is
 * there. Because the front runs on that same loop, a test that blocks without pumping gets no
 * answers. CtpTest owns the front and the clients, and the order is always StartFront, NewClient,
 * Start, LogIn.
 */
#pragma once
// The simulated broker front on a free loopback port and clients of our thosttraderapi_se
// against it, in one process: the front runs on the test's event loop (pumped while a test
// waits), each client's callbacks arrive on its API's own thread and are recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ctp/CtpWire.h"
#include "ctp/ThostFtdcTraderApi.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "tools/broker/BrokerServer.h"

// One callback as it arrived.
struct CtpEvent {
    std::string name;
    // Stays 0 for callbacks that answer no request.
    int requestId { 0 };
    bool last { false };
    // Tells a callback that came without an info record from one whose info says error 0.
    bool hasInfo { false };
    int errorId { 0 };
    std::string errorMsg;
    int value { 0 };  // the reason or the seconds of the link callbacks
    // A byte copy of the callback's struct, empty when it passed a null pointer.
    std::vector<uint8_t> record;

    template <class R>
    R As() const {
        // A size that does not match gives a zeroed record, so asking for the wrong type shows up
        // as empty fields, not as an error.
        R r {};
        if (record.size() == sizeof(R)) std::memcpy(&r, record.data(), sizeof(R));
        return r;
    }
};

// Written by the API's thread and read by the test's, so the list is touched only under the lock
// and readers get copies.
class RecordingSpi : public CThostFtdcTraderSpi {
public:
    // What the callbacks delivered so far, under the lock.
    std::vector<CtpEvent> Events() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    std::vector<CtpEvent> Events(const std::string& name) {
        std::vector<CtpEvent> out;
        // Works on a snapshot. The lock is taken inside Events() and is not recursive, so this
        // method must not hold it as well.
        for (auto& e : Events()) {
            if (e.name == name) out.push_back(e);
        }
        return out;
    }
    int Count(const std::string& name) { return (int)Events(name).size(); }
    // The answers to one request, once its last one came.
    bool Answered(int requestId) {
        for (auto& e : Events()) {
            // The rfind at position 0 is a test for the prefix. OnRspError counts as an answer
            // too, while OnRtn and OnErrRtn callbacks do not.
            if (e.requestId == requestId && e.last && e.name.rfind("OnRsp", 0) == 0) return true;
        }
        return false;
    }
    std::vector<CtpEvent> Answers(int requestId) {
        std::vector<CtpEvent> out;
        for (auto& e : Events()) {
            if (e.requestId == requestId && e.name.rfind("OnRsp", 0) == 0) out.push_back(e);
        }
        return out;
    }
    // Drops the link events as well: afterwards CtpClient::Up is false until a new connect is
    // recorded, and LogIn waits for one.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
    }

    // The link callbacks have no request, so they are stored with id 0 and marked as last, with
    // their number in value.
    void OnFrontConnected() override { Add("OnFrontConnected", nullptr, nullptr, 0, true, 0); }
    void OnFrontDisconnected(int nReason) override { Add("OnFrontDisconnected", nullptr, nullptr, 0, true, nReason); }
    void OnHeartBeatWarning(int nTimeLapse) override { Add("OnHeartBeatWarning", nullptr, nullptr, 0, true, nTimeLapse); }
    void OnRspError(CThostFtdcRspInfoField* info, int id, bool last) override { Add("OnRspError", nullptr, info, id, last); }

// One macro for each shape of callback: answers with info, id and last flag, returns with a record
// only, and error returns with record and info. #name stores the method's name, which is the
// string the tests search for.
#define LIRANO_RECORD_ANSWER(name, type) \
    void name(type* r, CThostFtdcRspInfoField* info, int id, bool last) override { Add(#name, r, info, id, last); }
#define LIRANO_RECORD_RETURN(name, type) \
    void name(type* r) override { Add(#name, r, nullptr, 0, true); }
#define LIRANO_RECORD_ERROR_RETURN(name, type) \
    void name(type* r, CThostFtdcRspInfoField* info) override { Add(#name, r, info, 0, true); }
    // A callback without a line here is not recorded, so waiting for it runs into the timeout. To
    // test a new one, add its line with the matching shape.
    LIRANO_RECORD_ANSWER(OnRspAuthenticate, CThostFtdcRspAuthenticateField)
    LIRANO_RECORD_ANSWER(OnRspUserLogin, CThostFtdcRspUserLoginField)
    LIRANO_RECORD_ANSWER(OnRspUserLogout, CThostFtdcUserLogoutField)
    LIRANO_RECORD_ANSWER(OnRspUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
    LIRANO_RECORD_ANSWER(OnRspOrderInsert, CThostFtdcInputOrderField)
    LIRANO_RECORD_ANSWER(OnRspOrderAction, CThostFtdcInputOrderActionField)
    LIRANO_RECORD_ANSWER(OnRspSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
    LIRANO_RECORD_ANSWER(OnRspQrySettlementInfo, CThostFtdcSettlementInfoField)
    LIRANO_RECORD_ANSWER(OnRspQryInvestorPosition, CThostFtdcInvestorPositionField)
    LIRANO_RECORD_ANSWER(OnRspQryTradingAccount, CThostFtdcTradingAccountField)
    LIRANO_RECORD_ANSWER(OnRspQryInstrument, CThostFtdcInstrumentField)
    LIRANO_RECORD_ANSWER(OnRspQryDepthMarketData, CThostFtdcDepthMarketDataField)
    LIRANO_RECORD_ANSWER(OnRspQryOrder, CThostFtdcOrderField)
    LIRANO_RECORD_ANSWER(OnRspQryTrade, CThostFtdcTradeField)
    LIRANO_RECORD_ANSWER(OnRspQryContractBank, CThostFtdcContractBankField)
    LIRANO_RECORD_ANSWER(OnRspQryInvestor, CThostFtdcInvestorField)
    LIRANO_RECORD_ANSWER(OnRspFromBankToFutureByFuture, CThostFtdcReqTransferField)
    LIRANO_RECORD_ANSWER(OnRspFromFutureToBankByFuture, CThostFtdcReqTransferField)
    LIRANO_RECORD_ANSWER(OnRspExecOrderInsert, CThostFtdcInputExecOrderField)
    LIRANO_RECORD_ANSWER(OnRspExecOrderAction, CThostFtdcInputExecOrderActionField)
    LIRANO_RECORD_ANSWER(OnRspForQuoteInsert, CThostFtdcInputForQuoteField)
    LIRANO_RECORD_ANSWER(OnRspOptionSelfCloseInsert, CThostFtdcInputOptionSelfCloseField)
    LIRANO_RECORD_RETURN(OnRtnExecOrder, CThostFtdcExecOrderField)
    LIRANO_RECORD_RETURN(OnRtnOptionSelfClose, CThostFtdcOptionSelfCloseField)
    LIRANO_RECORD_ERROR_RETURN(OnErrRtnExecOrderAction, CThostFtdcExecOrderActionField)
    LIRANO_RECORD_RETURN(OnRtnOrder, CThostFtdcOrderField)
    LIRANO_RECORD_RETURN(OnRtnTrade, CThostFtdcTradeField)
    LIRANO_RECORD_RETURN(OnRtnInstrumentStatus, CThostFtdcInstrumentStatusField)
    LIRANO_RECORD_RETURN(OnRtnTradingNotice, CThostFtdcTradingNoticeInfoField)
    LIRANO_RECORD_RETURN(OnRtnFromBankToFutureByFuture, CThostFtdcRspTransferField)
    LIRANO_RECORD_ERROR_RETURN(OnErrRtnOrderInsert, CThostFtdcInputOrderField)
    LIRANO_RECORD_ERROR_RETURN(OnErrRtnOrderAction, CThostFtdcOrderActionField)
#undef LIRANO_RECORD_ANSWER
#undef LIRANO_RECORD_RETURN
#undef LIRANO_RECORD_ERROR_RETURN

private:
    template <class R>
    void Add(const char* name, R* record, CThostFtdcRspInfoField* info, int id, bool last, int value = 0) {
        // Everything is copied at once, since the API's pointers are good only during the
        // callback.
        CtpEvent e;
        e.name = name;
        e.requestId = id;
        e.last = last;
        e.value = value;
        if (info) {
            e.hasInfo = true;
            e.errorId = info->ErrorID;
            e.errorMsg = ctpwire::Text(info->ErrorMsg);
        }
        // With R as void there is no sizeof, so this branch has to be discarded at compile time.
        if constexpr (!std::is_same_v<R, void>) {
            if (record) e.record.assign((const uint8_t*)record, (const uint8_t*)record + sizeof(R));
        }
        // The event is built before the lock is taken, so the test's thread is held up only for
        // the append.
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(std::move(e));
    }
    // R cannot be deduced from a bare nullptr, so calls without a record land here and go on as
    // Add<void>.
    void Add(const char* name, std::nullptr_t, CThostFtdcRspInfoField* info, int id, bool last, int value = 0) {
        Add<void>(name, nullptr, info, id, last, value);
    }

    std::mutex m_lock;
    std::vector<CtpEvent> m_events;
};

// Pumps the front's loop until done() holds (ten seconds at most).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) { return platform::PumpUntil(done, timeoutMs); }

// SetUp gives the front's first account these same values and LogIn sends them, so both sides
// agree without further setup.
constexpr const char* kBroker = "9999";
constexpr const char* kUser = "10001";
constexpr const char* kPassword = "123456";
constexpr const char* kAppId = "lirano_test_1.0";
constexpr const char* kAuthCode = "AUTHCODE0000001";

// One program's API object and its callbacks.
class CtpClient {
public:
    explicit CtpClient(std::string flowFolder) : m_flow(std::move(flowFolder)) {}
    // Release runs before the members are destroyed, so the API is gone before the spi it calls.
    ~CtpClient() { Release(); }

    void Start(UINT port, THOST_TE_RESUME_TYPE mode = THOST_TERT_RESUME) { Start("tcp://127.0.0.1:" + std::to_string(port), mode); }
    // Taken by value because RegisterFront wants a writable char pointer.
    void Start(std::string front, THOST_TE_RESUME_TYPE mode = THOST_TERT_RESUME) {
        // The spi, the topics and the front must be registered before Init, which starts the
        // connection. Starting the same client again needs a Release first, as api is overwritten
        // here.
        api = CThostFtdcTraderApi::CreateFtdcTraderApi(m_flow.c_str());
        api->RegisterSpi(&spi);
        api->SubscribePrivateTopic(mode);
        api->SubscribePublicTopic(mode);
        api->RegisterFront(&front[0]);
        api->Init();
    }
    void Release() {
        if (api) api->Release();
        // Cleared so that a second call, such as the destructor's, does nothing.
        api = nullptr;
    }
    // Ids start at 1, which leaves 0 to the events that belong to no request.
    int NextId() { return ++m_id; }

    // Connected, authenticated, logged in and the settlement confirmed; false at the first step
    // that failed.
    bool LogIn(const char* user = kUser, const char* password = kPassword) {
        const int connected = spi.Count("OnFrontConnected");
        // Either a new connect or a link that is already up will do. If the connect came before
        // this call, the count stays at 1 and only Up() ends the wait.
        if (!WaitFor([&] { return spi.Count("OnFrontConnected") > connected || Up(); })) return false;
        CThostFtdcReqAuthenticateField auth {};
        ctpwire::SetText(auth.BrokerID, kBroker);
        ctpwire::SetText(auth.UserID, user);
        ctpwire::SetText(auth.AppID, kAppId);
        ctpwire::SetText(auth.AuthCode, kAuthCode);
        // The front expects these steps in this order, so each one waits for its last answer
        // before the next is sent.
        if (!Succeeds([&](int id) { return api->ReqAuthenticate(&auth, id); })) return false;
        CThostFtdcReqUserLoginField login {};
        ctpwire::SetText(login.BrokerID, kBroker);
        ctpwire::SetText(login.UserID, user);
        ctpwire::SetText(login.Password, password);
        if (!Succeeds([&](int id) { return api->ReqUserLogin(&login, id); })) return false;
        CThostFtdcSettlementInfoConfirmField confirm {};
        ctpwire::SetText(confirm.BrokerID, kBroker);
        ctpwire::SetText(confirm.InvestorID, user);
        return Succeeds([&](int id) { return api->ReqSettlementInfoConfirm(&confirm, id); });
    }
    // Sends a request and waits for its last answer; false when it was not sent or answered with
    // an error.
    bool Succeeds(const std::function<int(int)>& send) {
        const int id = NextId();
        // A non-zero result means nothing went out, so there is no answer to wait for.
        if (send(id) != 0 || !WaitFor([&] { return spi.Answered(id); })) return false;
        // An answer can come in several parts, and an error in one of them fails the request.
        for (auto& e : spi.Answers(id)) {
            if (e.errorId != 0) return false;
        }
        return true;
    }
    // A query: tried again while the library holds it back (-2, -3); its answers.
    std::vector<CtpEvent> Query(const std::function<int(int)>& send) {
        // All tries share one id, since a query that was held back never reached the front.
        const int id = NextId();
        int result = -3;
        WaitFor([&] { return (result = send(id)) != -2 && result != -3; });
        // An empty result means the query was refused, stayed held back until the timeout or was
        // not answered. Error answers are returned with the rest, so unlike with Succeeds the
        // caller has to check errorId.
        if (result != 0 || !WaitFor([&] { return spi.Answered(id); })) return {};
        return spi.Answers(id);
    }
    bool Up() {
        auto events = spi.Events();
        // The newest link event decides: connect, disconnect, connect reads as up. Without one the
        // client counts as down.
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name == "OnFrontConnected") return true;
            if (it->name == "OnFrontDisconnected") return false;
        }
        return false;
    }

    // Null before Start and after Release.
    CThostFtdcTraderApi* api { nullptr };
    RecordingSpi spi;

private:
    std::string m_flow;
    int m_id { 0 };
};

CThostFtdcInputOrderField LimitOrder(const std::string& instrument, char direction, char offset, double price, int lots, int ref,
                                     const char* user = kUser);

// A broker front with the test account on a free port, its clock held at a trading morning.
class CtpTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The config the front starts with; a test may change it before StartFront.
    BrokerConfig config;
    void StartFront();
    // Clients with the same name share a flow folder. With the resume mode a later one then
    // continues from what the earlier one stored, so use another name for a fresh start.
    CtpClient& NewClient(const std::string& flowName = "a");
    // The API puts its file names straight after this path, so the slash at the end is needed.
    std::string FlowFolder(const std::string& name) const { return (m_dir / name).string() + "/"; }
    // The station's nearest rebar contract and its price at the held second.
    const BrokerInstrument& Rebar();
    double RebarPrice();
    // A plain socket connected to the front.
    int RawLink();

    // Declared before the clients, so that they are also destroyed first if TearDown has not
    // cleared them.
    std::unique_ptr<CBrokerServer> front;
    std::vector<std::unique_ptr<CtpClient>> clients;

private:
    std::filesystem::path m_dir;
};
