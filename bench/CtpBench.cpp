// An order's trip through our thosttraderapi_se and lirano-broker, as a plain CTP program makes
// it: ReqOrderInsert to the first OnRtnOrder and to the OnRtnTrade of a crossing order, against
// a plain loopback TCP exchange of the same bytes in the same sends, in the same run; and a
// sustained 1,000 orders a second for 10 s (half crossing, half resting) with the returns' p99
// and the broker's CPU per order at the start and the end. The broker is the lirano-broker
// program beside this one, started for each bench on a free port.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchStation.h"
#include "ctp/CtpWire.h"
#include "ctp/ThostFtdcTraderApi.h"
#include "platform/core/Clock.h"
#include "tools/broker/BrokerInstruments.h"
#include "tools/station/InitialData.h"

namespace {

constexpr uint32_t kSeed = 7;
constexpr const char* kBroker = "9999";
constexpr const char* kUser = "10001";
constexpr const char* kPassword = "123456";

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// lirano-broker on a free loopback port, with an account rich enough for a day of orders.
class CBrokerProcess {
public:
    CBrokerProcess() {
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return;
        const std::string program = std::filesystem::path(std::string(self, (size_t)n)).parent_path() / "lirano-broker";
        m_log = std::filesystem::temp_directory_path() / ("lirano-bench-broker-" + std::to_string(getpid()) + ".log");
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            const std::string seed = std::to_string(kSeed);
            execl(program.c_str(), program.c_str(), "--port", "0", "--control-port", "0", "--seed", seed.c_str(), "--account",
                  "9999:10001:123456:::10000000000", "--log", m_log.c_str(), "--queries-per-second", "100", (char*)nullptr);
            _exit(127);
        }
        close(out[1]);
        // "lirano-broker: listening on 127.0.0.1:PORT, ..."
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) line += c;
        close(out[0]);
        const size_t at = line.find("127.0.0.1:");
        if (at != std::string::npos) m_port = std::atoi(line.c_str() + at + 10);
    }
    ~CBrokerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove(m_log, ignored);
    }
    int Port() const { return m_port; }
    // Nanoseconds the broker's thread has run (the scheduler's own count).
    long long CpuNs() const {
        FILE* f = std::fopen(("/proc/" + std::to_string(m_pid) + "/schedstat").c_str(), "r");
        if (!f) return 0;
        long long ns = 0;
        if (std::fscanf(f, "%lld", &ns) != 1) ns = 0;
        std::fclose(f);
        return ns;
    }

private:
    pid_t m_pid { -1 };
    int m_port { 0 };
    std::filesystem::path m_log;
};

// A plain CTP program's callbacks: the login steps, and when each order's first return and
// first trade came (indexed by its numeric reference).
class CBenchSpi : public CThostFtdcTraderSpi {
public:
    explicit CBenchSpi(size_t orders) : firstReturnNs(orders + 1), tradeNs(orders + 1) {}

    void OnFrontConnected() override { Signal(m_connected); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool last) override {
        if (last && (!info || info->ErrorID == 0)) Signal(m_loggedIn);
    }
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info, int, bool last) override {
        if (last && (!info || info->ErrorID == 0)) Signal(m_confirmed);
    }
    void OnRtnOrder(CThostFtdcOrderField* p) override {
        const long long now = NowNs();
        const size_t ref = (size_t)std::atoi(p->OrderRef);
        long long none = 0;
        if (ref > 0 && ref < firstReturnNs.size() && firstReturnNs[ref].compare_exchange_strong(none, now)) ++returns;
    }
    void OnRtnTrade(CThostFtdcTradeField* p) override {
        const long long now = NowNs();
        const size_t ref = (size_t)std::atoi(p->OrderRef);
        long long none = 0;
        if (ref > 0 && ref < tradeNs.size() && tradeNs[ref].compare_exchange_strong(none, now)) {
            ++trades;
            std::lock_guard<std::mutex> lock(m_lock);
            m_changed.notify_all();
        }
    }
    void OnErrRtnOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*) override { ++refused; }

    bool WaitConnected() { return Wait(m_connected); }
    bool WaitLoggedIn() { return Wait(m_loggedIn); }
    bool WaitConfirmed() { return Wait(m_confirmed); }
    bool WaitTrade(size_t ref, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return tradeNs[ref].load() != 0; });
    }

    std::vector<std::atomic<long long>> firstReturnNs, tradeNs;
    std::atomic<int> returns { 0 }, trades { 0 }, refused { 0 };

private:
    void Signal(bool& flag) {
        std::lock_guard<std::mutex> lock(m_lock);
        flag = true;
        m_changed.notify_all();
    }
    bool Wait(bool& flag) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return flag; });
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_connected { false }, m_loggedIn { false }, m_confirmed { false };
};

// The program: an API object logged in at the broker, with a fresh flow folder.
class CBenchClient {
public:
    CBenchClient(int port, size_t orders) : spi(orders) {
        m_folder = std::filesystem::temp_directory_path() / ("lirano-bench-flow-" + std::to_string(getpid()) + "/");
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        api = CThostFtdcTraderApi::CreateFtdcTraderApi(m_folder.string().c_str());
        api->RegisterSpi(&spi);
        api->SubscribePrivateTopic(THOST_TERT_QUICK);
        api->SubscribePublicTopic(THOST_TERT_QUICK);
        std::string front = "tcp://127.0.0.1:" + std::to_string(port);
        api->RegisterFront(&front[0]);
        api->Init();
    }
    ~CBenchClient() {
        api->Release();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    bool LogIn() {
        if (!spi.WaitConnected()) return false;
        CThostFtdcReqUserLoginField login {};
        ctpwire::SetText(login.BrokerID, kBroker);
        ctpwire::SetText(login.UserID, kUser);
        ctpwire::SetText(login.Password, kPassword);
        if (api->ReqUserLogin(&login, 1) != 0 || !spi.WaitLoggedIn()) return false;
        CThostFtdcSettlementInfoConfirmField confirm {};
        ctpwire::SetText(confirm.BrokerID, kBroker);
        ctpwire::SetText(confirm.InvestorID, kUser);
        return api->ReqSettlementInfoConfirm(&confirm, 2) == 0 && spi.WaitConfirmed();
    }
    // A one-lot buy of the contract at the price: the upper limit crosses (it trades at the
    // walk's price), the lower one rests.
    int Buy(const BrokerInstrument& in, double price, size_t ref) {
        CThostFtdcInputOrderField o {};
        ctpwire::SetText(o.BrokerID, kBroker);
        ctpwire::SetText(o.InvestorID, kUser);
        ctpwire::SetText(o.UserID, kUser);
        ctpwire::SetText(o.InstrumentID, in.id.c_str());
        ctpwire::SetText(o.OrderRef, std::to_string(ref).c_str());
        o.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
        o.Direction = THOST_FTDC_D_Buy;
        o.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
        o.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
        o.LimitPrice = price;
        o.VolumeTotalOriginal = 1;
        o.TimeCondition = THOST_FTDC_TC_GFD;
        o.VolumeCondition = THOST_FTDC_VC_AV;
        o.MinVolume = 1;
        o.ContingentCondition = THOST_FTDC_CC_Immediately;
        o.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
        return api->ReqOrderInsert(&o, (int)ref + 100);
    }

    CBenchSpi spi;
    CThostFtdcTraderApi* api { nullptr };

private:
    std::filesystem::path m_folder;
};

// The broker's rebar contract (the same listing for the same seed and day).
const BrokerInstrument* Rebar() {
    static CBrokerInstruments instruments = [] {
        CBrokerInstruments list;
        list.Load(CStationInitialData(kSeed, platform::Now()));
        return list;
    }();
    for (const BrokerInstrument& in : instruments.All()) {
        if (in.product == "rb" && in.productClass == THOST_FTDC_PC_Futures) return &in;
    }
    return nullptr;
}

// The plain exchange: a thread that answers each request of kRequestBytes with the sends the
// broker makes for a crossing order (the order's three returns and the trade), no delay.
class CPlainFront {
public:
    static constexpr size_t kRequestBytes = sizeof(ctpwire::FrameHeader) + sizeof(CThostFtdcInputOrderField);
    static constexpr size_t kOrderBytes = sizeof(ctpwire::FrameHeader) + sizeof(CThostFtdcOrderField);
    static constexpr size_t kTradeBytes = sizeof(ctpwire::FrameHeader) + sizeof(CThostFtdcTradeField);
    static constexpr size_t kAnswerBytes = 3 * kOrderBytes + kTradeBytes;

    CPlainFront() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (bind(m_listener, (sockaddr*)&a, sizeof a) != 0 || listen(m_listener, 1) != 0 || getsockname(m_listener, (sockaddr*)&a, &length) != 0)
            return;
        m_client = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(m_client, (sockaddr*)&a, sizeof a) != 0) return;
        m_server = accept(m_listener, nullptr, nullptr);
        const int one = 1;
        setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(m_server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CPlainFront() {
        if (m_client >= 0) shutdown(m_client, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        for (int fd : { m_client, m_server, m_listener }) {
            if (fd >= 0) close(fd);
        }
    }
    bool Ok() const { return m_server >= 0; }
    // One exchange: nanoseconds to the first return's bytes and to all of them.
    bool Exchange(long long& firstNs, long long& allNs) {
        std::vector<uint8_t> request(kRequestBytes, 1), answer(kAnswerBytes);
        const long long start = NowNs();
        if (send(m_client, request.data(), request.size(), MSG_NOSIGNAL) != (ssize_t)request.size()) return false;
        size_t got = 0;
        firstNs = 0;
        while (got < answer.size()) {
            const ssize_t n = recv(m_client, answer.data() + got, answer.size() - got, 0);
            if (n <= 0) return false;
            got += (size_t)n;
            if (!firstNs && got >= kOrderBytes) firstNs = NowNs() - start;
        }
        allNs = NowNs() - start;
        return true;
    }

private:
    void Serve() {
        std::vector<uint8_t> request(kRequestBytes), answer(kAnswerBytes, 2);
        for (;;) {
            size_t got = 0;
            while (got < request.size()) {
                const ssize_t n = recv(m_server, request.data() + got, request.size() - got, 0);
                if (n <= 0) return;
                got += (size_t)n;
            }
            const size_t sends[] = { kOrderBytes, kOrderBytes, kOrderBytes, kTradeBytes };
            size_t at = 0;
            for (size_t size : sends) {
                if (send(m_server, answer.data() + at, size, MSG_NOSIGNAL) != (ssize_t)size) return;
                at += size;
            }
        }
    }
    int m_listener { -1 }, m_client { -1 }, m_server { -1 };
    std::thread m_thread;
};

// One crossing order at a time through the library and the broker, each beside one plain
// exchange of the same bytes.
void BM_CtpOrderRoundTrip(benchmark::State& state) {
    constexpr size_t kOrders = 20000;
    CBrokerProcess broker;
    const BrokerInstrument* rb = Rebar();
    if (!broker.Port() || !rb) return state.SkipWithError("no broker");
    CBenchClient client(broker.Port(), kOrders);
    if (!client.LogIn()) return state.SkipWithError("no login");
    CPlainFront plain;
    if (!plain.Ok()) return state.SkipWithError("no plain exchange");
    std::vector<double> first, trade, plainFirst, plainAll;
    size_t ref = 0;
    for (auto _ : state) {
        if (++ref > kOrders) return state.SkipWithError("too many iterations");
        const long long start = NowNs();
        if (client.Buy(*rb, rb->UpperLimit(), ref) != 0 || !client.spi.WaitTrade(ref)) return state.SkipWithError("no trade");
        first.push_back((double)(client.spi.firstReturnNs[ref].load() - start) / 1e3);
        trade.push_back((double)(client.spi.tradeNs[ref].load() - start) / 1e3);
        long long f = 0, a = 0;
        if (!plain.Exchange(f, a)) return state.SkipWithError("plain exchange failed");
        plainFirst.push_back((double)f / 1e3);
        plainAll.push_back((double)a / 1e3);
    }
    state.counters["first_us"] = Percentile(first, 0.5);
    state.counters["first_p99_us"] = Percentile(first, 0.99);
    state.counters["trade_us"] = Percentile(trade, 0.5);
    state.counters["trade_p99_us"] = Percentile(trade, 0.99);
    state.counters["plain_first_us"] = Percentile(plainFirst, 0.5);
    state.counters["plain_all_us"] = Percentile(plainAll, 0.5);
    state.counters["plain_all_p99_us"] = Percentile(plainAll, 0.99);
    state.counters["first_x"] = Percentile(first, 0.5) / Percentile(plainFirst, 0.5);
    state.counters["first_target_x"] = 2;  // at most
    state.counters["trade_x"] = Percentile(trade, 0.5) / Percentile(plainAll, 0.5);
    state.counters["trade_target_x"] = 2;  // at most
}

BENCHMARK(BM_CtpOrderRoundTrip)->Iterations(2000)->Unit(benchmark::kMillisecond);

// 1,000 orders a second for 10 s, every other one crossing, the rest resting at the lower limit:
// the first return's and the trade's latency (p99 over the run) and the broker's CPU per order
// in the first and the last second.
void BM_CtpSustainedOrders(benchmark::State& state) {
    constexpr size_t kPerSecond = 1000, kSeconds = 10, kOrders = kPerSecond * kSeconds;
    for (auto _ : state) {
        CBrokerProcess broker;
        const BrokerInstrument* rb = Rebar();
        if (!broker.Port() || !rb) return state.SkipWithError("no broker");
        CBenchClient client(broker.Port(), kOrders);
        if (!client.LogIn()) return state.SkipWithError("no login");
        std::vector<long long> sent(kOrders + 1), cpu;
        const long long start = NowNs();
        for (size_t ref = 1; ref <= kOrders; ++ref) {
            const long long due = start + (long long)(ref - 1) * 1000000000LL / (long long)kPerSecond;
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due)));
            if (ref % kPerSecond == 1) cpu.push_back(broker.CpuNs());
            sent[ref] = NowNs();
            if (client.Buy(*rb, ref % 2 ? rb->UpperLimit() : rb->LowerLimit(), ref) != 0) return state.SkipWithError("order not sent");
        }
        // The last second's returns, then the broker's count for it.
        const long long deadline = NowNs() + 10000000000LL;
        while ((client.spi.returns < (int)kOrders || client.spi.trades < (int)(kOrders / 2)) && NowNs() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cpu.push_back(broker.CpuNs());
        if (client.spi.returns < (int)kOrders) return state.SkipWithError("returns missing");
        std::vector<double> first, trade;
        for (size_t ref = 1; ref <= kOrders; ++ref) {
            first.push_back((double)(client.spi.firstReturnNs[ref].load() - sent[ref]) / 1e6);
            if (const long long traded = client.spi.tradeNs[ref].load()) trade.push_back((double)(traded - sent[ref]) / 1e6);
        }
        state.counters["first_ms"] = Percentile(first, 0.5);
        state.counters["first_p99_ms"] = Percentile(first, 0.99);
        state.counters["first_max_ms"] = Percentile(first, 1.0);
        state.counters["trade_p99_ms"] = Percentile(trade, 0.99);
        state.counters["p99_target_ms"] = 5;  // at most
        const double startUs = (double)(cpu[1] - cpu[0]) / 1e3 / kPerSecond;
        const double endUs = (double)(cpu[kSeconds] - cpu[kSeconds - 1]) / 1e3 / kPerSecond;
        state.counters["cpu_us"] = (double)(cpu[kSeconds] - cpu[0]) / 1e3 / kOrders;
        state.counters["cpu_start_us"] = startUs;
        state.counters["cpu_end_us"] = endUs;
        state.counters["cpu_end_x"] = endUs / startUs;
        state.counters["cpu_target_x"] = 1.25;  // at most: flat over the run
        state.counters["refused"] = client.spi.refused.load();
    }
}

BENCHMARK(BM_CtpSustainedOrders)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
