// The client's start as a user meets it: the real client started in a fresh copy of the shipped
// program folder against a station serving 50,000 instruments, from the initial-data requests'
// send (the moment their bytes leave) to the instrument tables built, against a plain blocking
// read of the same exchange in the same run, from its requests' send to their last frame; and
// the time from the start to the requests. Three ways: a station whose replies are ready (the
// station simulator's, recorded once) and the benches' plain reader, with the client started in
// the bench's process and each time in a fresh process, which also tells the resident memory it
// keeps, before and after a burst it gave back; and a station and a reader that share no code
// with the program.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStation.h"
#include "bench/ClientStart.h"
#include "market/InitData.h"

extern char** environ;

namespace {

// A program started as a child process, its standard output read through a pipe (and its input
// written through one when asked); ended when the object goes.
class CChildProgram {
public:
    explicit CChildProgram(std::vector<std::string> args, bool bInput = false) {
        int out[2], in[2] = { -1, -1 };
        if (::pipe(out) != 0) return;
        if (bInput && ::pipe(in) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (bInput) {
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
            posix_spawn_file_actions_addclose(&actions, in[1]);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (bInput) ::close(in[0]);
        if (failed != 0) {
            m_pid = -1;
            ::close(out[0]);
            if (bInput) ::close(in[1]);
            return;
        }
        m_pOut = ::fdopen(out[0], "r");
        if (!m_pOut) ::close(out[0]);
        m_nInput = bInput ? in[1] : -1;
    }
    ~CChildProgram() {
        if (m_nInput >= 0) ::close(m_nInput);
        if (m_pid > 0 && !m_bEnded) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_pOut) std::fclose(m_pOut);
    }
    CChildProgram(const CChildProgram&) = delete;
    CChildProgram& operator=(const CChildProgram&) = delete;

    // The next line of its output; empty at its end.
    std::string ReadLine() {
        char line[256];
        return m_pOut && std::fgets(line, sizeof line, m_pOut) ? line : "";
    }
    bool WriteLine(const std::string& line) {
        const std::string text = line + "\n";
        return m_nInput >= 0 && ::write(m_nInput, text.data(), text.size()) == (ssize_t)text.size();
    }
    // Waits for the program to end: whether it ended with 0.
    bool Succeeded() {
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) return false;
        m_bEnded = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid { -1 };
    bool m_bEnded { false };
    FILE* m_pOut { nullptr };
    int m_nInput { -1 };
};

// A station program that tells its port on its first line, after its last ':' or ' '.
class CStationProgram : public CChildProgram {
public:
    explicit CStationProgram(std::vector<std::string> args) : CChildProgram(std::move(args)) {
        const std::string line = ReadLine();
        const size_t at = line.find_last_of(": ");
        if (at != std::string::npos) m_nPort = (UINT)std::strtoul(line.c_str() + at + 1, nullptr, 10);
    }
    UINT Port() const { return m_nPort; }

private:
    UINT m_nPort { 0 };
};

// `lirano-station --port 0 --instruments N`: "lirano-station: listening on 127.0.0.1:PORT".
CStationProgram StationSimulator(int nInstruments) {
    return CStationProgram({ LIRANO_STATION, "--port", "0", "--instruments", std::to_string(nInstruments), "--news-push", "0" });
}

// A station whose replies are ready: the simulator's stock and futures replies, recorded once,
// sent on each request as they are (with the request's requester and sequence) as fast as the
// socket takes them. The simulator builds each reply when asked, some 20 ms at 50,000
// instruments: a read from it would count that building on both sides.
class CReadyStation {
public:
    explicit CReadyStation(int nInstruments) {
        CStationProgram simulator = StationSimulator(nInstruments);
        CPlainClient plain;
        if (!simulator.Port() || !plain.Connect(simulator.Port())) return;
        for (WORD type : { (WORD)INIT_STOCK_REQUEST, (WORD)INIT_FUTURES_REPLY }) {
            BYTE request[19] = { LOBYTE(type), HIBYTE(type) };
            if (!plain.Request(request, (int)sizeof request)) return;
        }
        const bool read = plain.ReadFrames([&](const BYTE* p, DWORD n) {
            const WORD type = n >= 2 ? (WORD)(p[0] | p[1] << 8) : 0;
            if (type == INIT_STOCK_REPLY) AppendFrame(m_Stocks, p, (int)n);
            if (type == INIT_FUTURES_REPLY) AppendFrame(m_Futures, p, (int)n);
            return m_Stocks.empty() || m_Futures.empty();
        });
        if (!read) return;
        m_pStation = std::make_unique<CBenchStation>(
            [this](const BYTE* request, int length) -> const std::vector<BYTE>& {
                const WORD type = length >= 2 ? (WORD)(request[0] | request[1] << 8) : 0;
                if (type == INIT_STOCK_REQUEST || type == INIT_STOCK_SINCE_REQUEST) return m_Stocks;
                if (type == INIT_FUTURES_REPLY) return m_Futures;
                return m_None;  // the client's other requests go unanswered
            },
            true);
        if (!m_pStation->Start()) m_pStation.reset();
    }
    UINT Port() const { return m_pStation ? m_pStation->Port() : 0; }

private:
    std::vector<BYTE> m_Stocks, m_Futures, m_None;
    std::unique_ptr<CBenchStation> m_pStation;
};

// The plain side: a blocking socket that logs in as the link does, sends the two initial-data
// requests the frame sends after its login and reads until both replies are in (64 KiB a recv()
// call, walking the frames). The seconds from the requests' send to the last frame.
double PlainStart(UINT port) {
    CPlainClient plain;
    if (!plain.Connect(port)) return -1;
    const Clock::time_point sent = Clock::now();
    for (WORD type : { (WORD)INIT_STOCK_REQUEST, (WORD)INIT_FUTURES_REPLY }) {
        // The frame's 19 bytes: the request header, a zero byte, the stamp (0: all) and two zeros.
        BYTE request[19] = { LOBYTE(type), HIBYTE(type) };
        if (!plain.Request(request, (int)sizeof request)) return -1;
    }
    bool stocks = false, futures = false;
    const bool read = plain.ReadFrames([&](const BYTE* p, DWORD n) {
        const WORD type = n >= 2 ? (WORD)(p[0] | p[1] << 8) : 0;
        stocks |= type == INIT_STOCK_REPLY;
        futures |= type == INIT_FUTURES_REPLY;
        return !(stocks && futures);
    });
    return read ? Seconds(sent, Clock::now()) : -1;
}

// A station's first rounds are its slowest (its sockets' and its allocator's first blocks). Plain
// starts take them, so that neither side measured pays for them, the client least of all, which
// otherwise meets the station first in each round.
constexpr int kStationWarmStarts = 4;

// The most resident memory a cold start may keep, and what a burst it gave back may leave over it.
constexpr double kResidentTargetMiB = 95, kBurstKeptTargetX = 1.1;

// What the rounds of a start bench add up, and its counters: the client's time to the requests
// and from them to the tables, the plain side's time, their ratio beside the target; and, where
// measured, the resident memory after the start and after a burst given back.
struct StartRounds {
    double toRequests { 0 }, toTables { 0 }, plain { 0 }, resident { 0 }, afterBurst { 0 };

    void Report(benchmark::State& state, double target) const {
        const double n = (double)state.iterations();
        state.counters["to_requests_ms"] = toRequests / n * 1e3;
        state.counters["tables_ms"] = toTables / n * 1e3;
        state.counters["recv_ms"] = plain / n * 1e3;
        state.counters["times_recv"] = plain > 0 ? toTables / plain : 0;
        state.counters["target_x"] = target;  // at most
        if (resident <= 0) return;
        state.counters["resident_mib"] = resident / n;
        state.counters["resident_target_mib"] = kResidentTargetMiB;  // at most
        state.counters["burst_mib"] = afterBurst / n;
        state.counters["burst_kept_x"] = afterBurst / resident;
        state.counters["burst_target_x"] = kBurstKeptTargetX;  // at most
    }
};

// Runs the rounds: a client start (startClient fills its figures), then the plain side's exchange
// (plainStart answers its seconds, negative on failure), one after the other.
template <class StartFn, class PlainFn>
void RunRounds(benchmark::State& state, double target, StartFn startClient, PlainFn plainStart) {
    StartRounds rounds;
    for (auto _ : state) {
        ClientStartFigures figures;
        if (!startClient(&figures)) {
            state.SkipWithError("client did not build its tables");
            return;
        }
        state.SetIterationTime(figures.toRequests + figures.toTables);
        rounds.toRequests += figures.toRequests;
        rounds.toTables += figures.toTables;
        rounds.resident += figures.residentMiB;
        rounds.afterBurst += figures.afterBurstMiB;
        const double p = plainStart();
        if (p < 0) {
            state.SkipWithError("plain start failed");
            return;
        }
        rounds.plain += p;
    }
    rounds.Report(state, target);
}

// The rounds with the client started in the bench's own process, start after start, in a fresh
// program folder pointed at the station on the port.
template <class PlainFn>
void RunInProcessRounds(benchmark::State& state, double target, UINT port, PlainFn plainStart) {
    AnswerEveryDialog();
    RunRounds(
        state, target,
        [&](ClientStartFigures* figures) {
            state.PauseTiming();
            CProgramFolder folder(port);
            state.ResumeTiming();
            return StartClient(figures);
        },
        plainStart);
    StopAnsweringDialogs();
}

bool WarmStation(benchmark::State& state, UINT port) {
    if (!port) {
        state.SkipWithError("station did not start");
        return false;
    }
    for (int k = 0; k < kStationWarmStarts; ++k) {
        if (PlainStart(port) < 0) {
            state.SkipWithError("no plain start");
            return false;
        }
    }
    return true;
}

// The client started in the bench's own process, start after start.
void BM_ClientStart(benchmark::State& state) {
    CReadyStation station((int)state.range(0));
    if (!WarmStation(state, station.Port())) return;
    RunInProcessRounds(state, 1.2, station.Port(), [&] { return PlainStart(station.Port()); });
}

// The client started as a user starts the program: each time in a process of its own, whose
// first tables meet memory and code that no earlier start has touched; and the memory it keeps.
void BM_ClientStartCold(benchmark::State& state) {
    CReadyStation station((int)state.range(0));
    if (!WarmStation(state, station.Port())) return;
    RunRounds(
        state, 1.3,
        [&](ClientStartFigures* f) {
            CChildProgram client({ LIRANO_START_ONCE, std::to_string(station.Port()) });
            const std::string line = client.ReadLine();
            return client.Succeeded() && std::sscanf(line.c_str(), "%lf %lf %lf %lf", &f->toRequests, &f->toTables,
                                                     &f->residentMiB, &f->afterBurstMiB) == 4;
        },
        [&] { return PlainStart(station.Port()); });
}

// The client as in BM_ClientStart, against a station and a reader that share no code with the
// program (bench/IndependentPeer.cpp): the station holds the instruments the simulator gave and
// builds each reply when it is asked, the reader is a process of its own that, each round, logs
// in, asks for both replies and reads them. Both run from the bench's start to its end.
void BM_ClientStartIndependent(benchmark::State& state) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("lirano-startbench-" + std::to_string(::getpid()) + ".replies")).string();
    {
        CStationProgram simulator = StationSimulator((int)state.range(0));
        CChildProgram record({ LIRANO_INDEPENDENT_PEER, "record", std::to_string(simulator.Port()), file });
        if (!simulator.Port() || !record.Succeeded()) {
            state.SkipWithError("the simulator's replies were not recorded");
            return;
        }
    }
    CStationProgram station({ LIRANO_INDEPENDENT_PEER, "station", file });
    CChildProgram reader({ LIRANO_INDEPENDENT_PEER, "read", std::to_string(station.Port()) }, true);
    auto read = [&] {
        double seconds = -1;
        if (!reader.WriteLine("go") || std::sscanf(reader.ReadLine().c_str(), "%lf", &seconds) != 1) return -1.0;
        return seconds;
    };
    bool warm = station.Port() != 0;
    for (int k = 0; warm && k < kStationWarmStarts; ++k) warm = read() >= 0;
    std::filesystem::remove(file);
    if (!warm) {
        state.SkipWithError("the independent station did not answer");
        return;
    }
    RunInProcessRounds(state, 2.0, station.Port(), read);
}

void StartRoundsOf50k(benchmark::internal::Benchmark* bench) {
    bench->ArgName("instruments")->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
    bench->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ClientStart)->Apply(StartRoundsOf50k);
BENCHMARK(BM_ClientStartCold)->Apply(StartRoundsOf50k);
BENCHMARK(BM_ClientStartIndependent)->Apply(StartRoundsOf50k);

}  // namespace
